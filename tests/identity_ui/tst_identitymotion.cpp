// How the Identity tab moves, on the test clock: the options and result faces turn into each other
// (the titles and the Generate button fly, the rest cross-fades), the two circular buttons slide
// out from under Generate as the identity card fades in, the save dialog's Save and the saved
// list's OK grow out of the buttons that opened them and back, and the SSN card closes with its
// spring. Each change is read at its start, mid-way and at rest.
#include "TabFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "identity_ui/GenerateOptionsView.h"
#include "identity_ui/GeneratedResultsView.h"
#include "identity_ui/SSNIsValidAlertView.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/AnimationClock.h"
#include "support/SandboxSites.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Motion.h"
#include "ui/effects/SoftShadow.h"

using namespace std::chrono_literals;

namespace {

// Where `widget` stands in the tab, the namespace its matched elements fly in.
QRectF frameIn(const QWidget* widget, const QWidget* tab)
{
    return QRectF(QRect(widget->mapTo(tab, QPoint(0, 0)), widget->size()));
}

struct Expected {
    QString id;
    QRectF from;
    QWidget* to;
};

// The flights the change just made: each leaves its `from` frame, is mid-way after 160 ms, and at
// rest its `to` stands in its place, drawn by itself again.
void checkFlights(AnimationClock& clock, FakeGeneratorView* tab, const QList<Expected>& expected)
{
    QPointer<motion::TransitionLayer> layer = motion::runningTransition(tab);
    QVERIFY(layer);
    QCOMPARE(layer->flights().size(), expected.size());
    for (const Expected& e : expected) {
        const auto flight = std::find_if(layer->flights().cbegin(), layer->flights().cend(),
                                         [&](const motion::TransitionLayer::Flight& f) { return f.id == e.id; });
        QVERIFY2(flight != layer->flights().cend(), qPrintable(e.id));
        QCOMPARE(layer->flightFrame(e.id), e.from);
        QCOMPARE(flight->to, frameIn(e.to, tab));
    }
    clock.advance(160ms);
    for (const Expected& e : expected)
        QVERIFY2(strictlyBetween(e.from, layer->flightFrame(e.id), frameIn(e.to, tab)), qPrintable(e.id));
    clock.settle();
    QVERIFY(!layer);
    for (const Expected& e : expected) {
        QVERIFY(e.to->isVisible());
        QVERIFY(!motion::isConcealed(e.to));
    }
}

// Clicks `target` through the window, where it stands, the way a person's click finds its widget.
bool clickReaches(QWidget* target)
{
    QSignalSpy clicked(target, SIGNAL(clicked(bool)));
    QWidget* window = target->window();
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, target->mapTo(window, target->rect().center()));
    return clicked.count() == 1;
}

// The most opaque pixel `widget` paints now.
int mostOpaque(QWidget* widget)
{
    const QImage image = widget->grab().toImage();
    int most = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            most = std::max(most, qAlpha(image.pixel(x, y)));
    return most;
}

// The cross-fade over the tab: the old look at full opacity, then part-way, then gone.
void checkCrossFade(AnimationClock& clock, FakeGeneratorView* tab)
{
    QPointer<motion::TransitionLayer> layer = motion::runningTransition(tab);
    QVERIFY(layer);
    QCOMPARE(layer->oldLookOpacity(), 1.0);
    clock.advance(160ms);
    QVERIFY(layer->oldLookOpacity() > 0.0 && layer->oldLookOpacity() < 1.0);
    clock.settle();
    QVERIFY(!layer);
}

}  // namespace

class TestIdentityMotion : public QObject {
    Q_OBJECT

    sandbox::Sandbox m_server;
    QString base() const { return m_server.urlFor(QStringLiteral("/fakename")); }

private Q_SLOTS:
    void initTestCase() { QVERIFY(m_server.start()); }

    void init()
    {
        animation::setEnabled(true);
        platform::UserDefaults::standard().clear();
        QVERIFY(useSandboxSites(m_server));
    }

    void cleanup() { animation::setEnabled(false); }

    // Generate: the options title turns into the results title and the wide button into the
    // circular one, over a cross-fade; 0.7 s later the card fades in and the two buttons slide out
    // from under the circular one. The circular button turns it all back.
    void facesTurnIntoEachOther()
    {
        platform::dispatch::ManualClock delays;
        AnimationClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        const QRectF optionsTitle = frameIn(tab->optionsView()->titleLabel(), tab);
        const QRectF wide = frameIn(tab->generateButton(), tab);

        f.generate();  // the answer comes at once: the change to the spinner gives way to the result
        QVERIFY(tab->resultsTitle()->isVisible());
        QVERIFY(!tab->optionsView()->isVisible());
        checkFlights(clock, tab,
                     {{QStringLiteral("title_id"), optionsTitle, tab->resultsTitle()},
                      {QStringLiteral("generate_button"), wide, tab->generateButton()}});

        // The reveal: the buttons start under the circular one and slide out; the card fades in.
        QVERIFY(!tab->resultsView()->isVisible());
        const int under = tab->generateButton()->x();
        delays.advance(FakeGeneratorView::kRevealDelay);
        QVERIFY(tab->resultsView()->isVisible());
        QPointer<motion::TransitionLayer> reveal = motion::runningTransition(tab);
        QVERIFY(reveal);
        QCOMPARE(reveal->oldLookOpacity(), 1.0);
        QCOMPARE(tab->saveButton()->x(), under);
        QCOMPARE(tab->savedIdentitiesButton()->x(), under);
        clock.advance(160ms);
        QVERIFY(reveal->oldLookOpacity() > 0.0 && reveal->oldLookOpacity() < 1.0);
        const int out = under - (FakeGeneratorView::kCircleSize + 8);
        QVERIFY2(strictlyBetween(under, tab->saveButton()->x(), out), qPrintable(QString::number(tab->saveButton()->x())));
        QVERIFY(strictlyBetween(under, tab->savedIdentitiesButton()->x(), out - (FakeGeneratorView::kCircleSize + 8)));
        clock.settle();
        QVERIFY(!reveal);
        QCOMPARE(tab->saveButton()->x(), out);
        QCOMPARE(tab->savedIdentitiesButton()->x(), out - (FakeGeneratorView::kCircleSize + 8));
        delays.advance(FakeGeneratorView::kEnableDelay);

        // Back to the options.
        const QRectF resultsTitle = frameIn(tab->resultsTitle(), tab);
        const QRectF circle = frameIn(tab->generateButton(), tab);
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QVERIFY(tab->optionsView()->isVisible());
        checkFlights(clock, tab,
                     {{QStringLiteral("title_id"), resultsTitle, tab->optionsView()->titleLabel()},
                      {QStringLiteral("generate_button"), circle, tab->generateButton()}});
    }

    // The save dialog's Save grows out of the tab's save button and flies back into it, fading,
    // when the dialog closes; the saved list's OK does the same with the saved-identities button.
    void overlaysGrowOutOfTheirButtons()
    {
        platform::dispatch::ManualClock delays;
        AnimationClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        f.generate();
        delays.advance(FakeGeneratorView::kEnableDelay);
        clock.settle();
        f.requestVM.saveIdentity(QStringLiteral("Trip"), *tab->fakeIdentity());

        const QRectF save = frameIn(tab->saveButton(), tab);
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        SaveIdentityAlertView* dialog = tab->saveDialogView();
        QVERIFY(dialog->isVisible());
        checkFlights(clock, tab, {{QStringLiteral("save_button_id"), save, dialog->saveButton()}});
        const QRectF dialogSave = frameIn(dialog->saveButton(), tab);
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        QVERIFY(!dialog->isVisible());
        QPointer<motion::TransitionLayer> closing = motion::runningTransition(tab);
        QVERIFY(closing);
        QCOMPARE(closing->flights().size(), 1);
        QVERIFY(closing->flights().first().toLook.isNull());  // it fades as it lands
        checkFlights(clock, tab, {{QStringLiteral("save_button_id"), dialogSave, tab->saveButton()}});

        const QRectF history = frameIn(tab->savedIdentitiesButton(), tab);
        QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
        SavedIdentitiesView* list = tab->savedIdentitiesView();
        QVERIFY(list->isVisible());
        checkFlights(clock, tab, {{QStringLiteral("history_button_id"), history, list->okButton()}});
        const QRectF ok = frameIn(list->okButton(), tab);
        QTest::mouseClick(list->okButton(), Qt::LeftButton);
        QVERIFY(!list->isVisible());
        checkFlights(clock, tab, {{QStringLiteral("history_button_id"), ok, tab->savedIdentitiesButton()}});
    }

    // The new state takes taps from the first moment: a tap that lands while a button flies to
    // its place reaches it there, at any moment of the flight.
    void tapsDuringAFlightReachTheButtonFlyingThere_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("after");
        for (const int after : {0, 200, 400, 600}) {
            for (const char* button : {"generate", "dialog save", "list ok"})
                QTest::addRow("%s %d ms", button, after) << QString::fromLatin1(button) << after;
        }
    }
    void tapsDuringAFlightReachTheButtonFlyingThere()
    {
        QFETCH(QString, button);
        QFETCH(int, after);
        platform::dispatch::ManualClock delays;
        AnimationClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        f.generate();
        delays.advance(FakeGeneratorView::kEnableDelay);
        clock.settle();
        f.requestVM.saveIdentity(QStringLiteral("Trip"), *tab->fakeIdentity());
        tab->refresh();

        QWidget* target = nullptr;
        if (button == QLatin1String("generate")) {
            QTest::mouseClick(tab->generateButton(), Qt::LeftButton);  // back to the options
            target = tab->generateButton();
        } else if (button == QLatin1String("dialog save")) {
            QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
            target = tab->saveDialogView()->saveButton();
        } else {
            QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
            target = tab->savedIdentitiesView()->okButton();
        }
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(tab);
        QVERIFY(layer);
        clock.advance(std::chrono::milliseconds(after));
        QVERIFY(layer);
        QVERIFY(clickReaches(target));
    }

    // Generate's shadow flies with it: while the button flies to its place its shadow draws
    // nothing there, the flying snapshot carries it, and it stands under the button once it lands.
    void generateShadowFliesWithTheButton()
    {
        platform::dispatch::ManualClock delays;
        AnimationClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        f.generate();
        delays.advance(FakeGeneratorView::kEnableDelay);
        clock.settle();
        GradientButton* generate = tab->generateButton();
        DropShadow* shadow = DropShadow::of(generate);
        QVERIFY(shadow);
        QVERIFY(mostOpaque(shadow) > 0);

        QTest::mouseClick(generate, Qt::LeftButton);  // back to the options: the circle turns wide
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(tab);
        QVERIFY(layer);
        const QMargins around(generate->x() - shadow->x(), generate->y() - shadow->y(),
                              shadow->geometry().right() - generate->geometry().right(),
                              shadow->geometry().bottom() - generate->geometry().bottom());
        for (const motion::TransitionLayer::Flight& flight : layer->flights()) {
            if (flight.id == QLatin1String("generate_button"))
                QCOMPARE(flight.toMargins, around);
        }
        for (int step = 0; step < 3; ++step) {
            QCOMPARE(mostOpaque(shadow), 0);
            clock.advance(160ms);
        }
        clock.settle();
        QVERIFY(!layer);
        QVERIFY(mostOpaque(shadow) > 0);
    }

    // "DONE" empties the result inside the spring: the card and its blur fade out over the tab.
    void ssnCardClosesWithItsSpring()
    {
        AnimationClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        ValidSSN result;
        result.ssn = QStringLiteral("123-45-6789");
        result.valid = QStringLiteral("Valid");
        tab->setValidSSNItem(result);
        QVERIFY(tab->ssnOverlay()->isVisible());
        clock.settle();
        QTest::mouseClick(tab->ssnAlert()->doneButton(), Qt::LeftButton);
        QVERIFY(!tab->validSSNItem());
        QVERIFY(!tab->ssnOverlay()->isVisible());
        checkCrossFade(clock, tab);
    }

    // A tab that is not on screen changes at once: no layer, no timer.
    void aTabOffScreenChangesAtOnce()
    {
        AnimationClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        f.window->hide();
        f.generate();
        QVERIFY(tab->fakeIdentity());
        QVERIFY(!motion::runningTransition(tab));
        QVERIFY(!motion::isConcealed(tab->resultsTitle()));
    }
};

QTEST_MAIN(TestIdentityMotion)
#include "tst_identitymotion.moc"
