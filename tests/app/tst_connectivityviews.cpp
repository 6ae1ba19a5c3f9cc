// The offline notice and the error notice: a new retry token and one soft haptic per tap, the
// texts shown as given, the action run once per tap, and their look.

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "support/Pixels.h"
#include "support/SampleScreen.h"
#include "ui/assets/BundledPicture.h"
#include "app/ConnectivityViews.h"
#include "platform/Haptics.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/effects/CustomBackgroundView.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"
#include "ui/effects/VisualEffectView.h"

using platform::Haptics::Impact;

namespace {


// The owner of a retry token: the value and how often it changed.
struct TokenOwner {
    // Starts as the null UUID; seen records each value after a change, never the initial one.
    State state{QVariant::fromValue(QUuid())};
    QList<QUuid> seen;

    TokenOwner()
    {
        // The state itself is the connection context, so the lambda is dropped when the owner
        // goes.
        QObject::connect(&state, &State::valueChanged, &state, [this] { seen << state.value().toUuid(); });
    }
    // The binding the notice writes each new token into.
    Binding<QUuid> binding() { return Binding<QUuid>::of(&state); }
};

}  // namespace

class TestConnectivityViews : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        animation::setEnabled(false);
        // Haptic counts start at zero in every test.
        platform::Haptics::resetCounts();
    }

    // Each tap gives a new token and one soft haptic, so two taps in a row are two retries.
    void tryAgainGivesANewTokenEachTap()
    {
        TokenOwner owner;
        NoInternetView view(owner.binding());
        view.resize(screenshot::kPhoneSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QTest::mouseClick(view.tryAgainButton(), Qt::LeftButton);
        QCOMPARE(owner.seen.size(), 1);
        QCOMPARE(platform::Haptics::count(Impact::Soft), 1);
        QTest::mouseClick(view.tryAgainButton(), Qt::LeftButton);
        QCOMPARE(owner.seen.size(), 2);
        QCOMPARE(platform::Haptics::count(Impact::Soft), 2);
        // Both tokens are real UUIDs, and they differ, so two taps in a row count as two retries.
        QVERIFY(!owner.seen[0].isNull());
        QVERIFY(!owner.seen[1].isNull());
        QVERIFY(owner.seen[0] != owner.seen[1]);
        // No other kind of haptic.
        for (Impact other : {Impact::Light, Impact::Medium, Impact::Heavy, Impact::Rigid})
            QCOMPARE(platform::Haptics::count(other), 0);
    }

    // The owner may remove the notice as soon as it hears of the new token.
    void ownerMayRemoveTheNoticeOnTheToken()
    {
        TokenOwner owner;
        // Heap-allocated and without a parent, so the owner may delete it; QPointer turns null
        // when that happens.
        auto* view = new NoInternetView(owner.binding());
        QPointer<NoInternetView> guard = view;
        // The view is deleted inside the notification caused by its own tap; the test passes only
        // if the click returns normally and the token was still recorded once.
        QObject::connect(&owner.state, &State::valueChanged, &owner.state, [guard] { delete guard.data(); });
        view->tryAgainButton()->click();
        QVERIFY(guard.isNull());
        QCOMPARE(owner.seen.size(), 1);
    }

    void offlineLook()
    {
        TokenOwner owner;
        NoInternetView view(owner.binding());
        view.resize(screenshot::kPhoneSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The blur pane covers the whole notice.
        QCOMPARE(view.backdrop()->geometry(), view.rect());
        QCOMPARE(view.backdrop()->style(), BlurStyle::Regular);
        QCOMPARE(view.picture()->name(), QStringLiteral("no_internet"));
        QCOMPARE(view.picture()->height(), NoInternetView::kPictureHeight);
        QCOMPARE(view.titleLabel()->text(), QStringLiteral("Whoops!"));
        QCOMPARE(view.messageLabel()->text(), QStringLiteral("Please check your connection\nand try again"));
        QCOMPARE(view.tryAgainButton()->text(), QStringLiteral("Try again!"));
        QCOMPARE(view.tryAgainButton()->size(), NoInternetView::kButtonSize);
        // Picture, title, message and button from top to bottom, 20 points apart, in the middle.
        const int gap = view.titleLabel()->y() - view.picture()->geometry().bottom() - 1;
        QCOMPARE(gap, NoInternetView::kSpacing);
        QVERIFY(view.messageLabel()->y() > view.titleLabel()->y());
        QVERIFY(view.tryAgainButton()->y() > view.messageLabel()->y());
        // The button's centre lines up horizontally with the notice's centre.
        QCOMPARE(view.tryAgainButton()->mapTo(&view, view.tryAgainButton()->rect().center()).x(), view.rect().center().x());
    }

    // "Try again!" is white on the app's gradient: as drawn, it reads at 3 : 1 or better in
    // either appearance.
    void tryAgainReadsOnTheGradient_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::Light;
        QTest::newRow("dark") << Appearance::Dark;
    }
    void tryAgainReadsOnTheGradient()
    {
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        // Restores the light appearance even when a check below fails.
        const auto light = qScopeGuard([] { setAppearance(Appearance::Light); });
        TokenOwner owner;
        NoInternetView view(owner.binding());
        view.resize(screenshot::kPhoneSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The contrast is measured on the pixels actually drawn, not on the theme colours.
        const double drawn = pixels::drawnTitleContrast(view.tryAgainButton());
        qInfo("\"Try again!\": %.2f : 1", drawn);
        QVERIFY2(drawn >= 3.0, qPrintable(QString::number(drawn)));
    }

    // The pane blurs the screen behind the notice, not a background of the notice's own.
    void theScreenShowsThroughTheBlur()
    {
        // A screen that paints itself red (its palette stays the default one).
        class RedScreen : public QWidget {
        protected:
            // Paints red directly while its palette stays the default, so any red in the blur can
            // only come from this screen.
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::red); }
        };
        TokenOwner owner;
        RedScreen screen;
        screen.resize(screenshot::kPhoneSize);
        auto* offline = new NoInternetView(owner.binding(), &screen);
        offline->setGeometry(screen.rect());
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Refreshed after the screen is shown, so the pane blurs what is actually on screen.
        offline->backdrop()->refresh();
        const QColor seen = offline->backdrop()->grab().toImage().pixelColor(20, 20);
        // Red must exceed green and blue by more than 60 each.
        QVERIFY2(seen.red() > seen.green() + 60 && seen.red() > seen.blue() + 60, qPrintable(seen.name()));
    }

    void errorShowsItsTextsVerbatim_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("button");
        QTest::newRow("plain") << QStringLiteral("No numbers available") << QStringLiteral("Try another country")
                               << QStringLiteral("Go back");
        // Tags and a link must come through as literal characters.
        QTest::newRow("markup stays text") << QStringLiteral("<b>x</b>") << QStringLiteral("<a href=\"https://x.invalid\">tap</a> & <i>y</i>")
                                           << QStringLiteral("<b>Retry</b>");
        // Null strings are accepted and shown as empty.
        QTest::newRow("empty texts") << QString() << QString() << QString();
    }
    // The texts as given, as plain text; the action runs once per tap.
    void errorShowsItsTextsVerbatim()
    {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, button);
        int runs = 0;
        Error404View view(title, subtitle, button, [&runs] { ++runs; });
        view.resize(screenshot::kPhoneSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.titleLabel()->text(), title);
        QCOMPARE(view.subtitleLabel()->text(), subtitle);
        QCOMPARE(view.button()->text(), button);
        QCOMPARE(view.titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(view.subtitleLabel()->textFormat(), Qt::PlainText);
        // The subtitle opens no links, even when its text holds one.
        QVERIFY(!view.subtitleLabel()->openExternalLinks());

        QCOMPARE(runs, 0);
        QTest::mouseClick(view.button(), Qt::LeftButton);
        QCOMPARE(runs, 1);
        QTest::mouseClick(view.button(), Qt::LeftButton);
        QCOMPARE(runs, 2);
        // Tapping elsewhere runs nothing.
        QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseClick(view.titleLabel(), Qt::LeftButton);
        QCOMPARE(runs, 2);
    }

    void errorLook()
    {
        Error404View view(QStringLiteral("No numbers"), QStringLiteral("This country has no free numbers right now."),
                          QStringLiteral("Try Again"), [] {});
        view.resize(screenshot::kPhoneSize);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.picture()->name(), QStringLiteral("ic_angry_cat"));
        // No template colour: the picture is drawn in its own colours.
        QVERIFY(!view.picture()->templateColor().has_value());
        QCOMPARE(view.picture()->size(), QSize(Error404View::kPictureSide, Error404View::kPictureSide));
        // 80 points in from either side.
        QCOMPARE(view.subtitleLabel()->x(), Error404View::kSidePadding);
        QCOMPARE(view.subtitleLabel()->width(), view.width() - 2 * Error404View::kSidePadding);
        // 4 points apart, with 20 more above the title and above the button.
        QCOMPARE(view.titleLabel()->y() - view.picture()->geometry().bottom() - 1, Error404View::kSpacing);
        // The 20 points above the title are the title's own top margin, not a layout gap.
        QCOMPARE(view.titleLabel()->contentsMargins().top(), Error404View::kTopPadding);
        QCOMPARE(view.subtitleLabel()->y() - view.titleLabel()->geometry().bottom() - 1, Error404View::kSpacing);
        // Above the button the gap is the spacing plus that same top padding.
        QCOMPARE(view.button()->y() - view.subtitleLabel()->geometry().bottom() - 1,
                 Error404View::kSpacing + Error404View::kTopPadding);
        const QFontMetrics metrics(view.button()->font());
        // The button is its text's width plus 80 and the font's height plus 28.
        QCOMPARE(view.button()->size(), QSize(metrics.horizontalAdvance(QStringLiteral("Try Again")) + 80, metrics.height() + 28));
        QVERIFY(view.button()->font().bold());
    }

    void screenshots()
    {
        // Runs only when a screenshot folder is set, and saves images without checking them.
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");
        TokenOwner owner;
        PhoneWindow window;
        auto* screen = new SampleScreen;
        screen->setHighlightBand(320, 140);
        window.setRootView(screen);
        auto* offline = new NoInternetView(owner.binding(), screen);
        offline->setGeometry(screen->rect());
        offline->show();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        offline->backdrop()->refresh();
        screenshot::save(&window, QStringLiteral("offline-over-content"));
        // After the switch, the notice and the screen repaint, and the backdrop is refreshed last,
        // so the dark shot blurs the dark content.
        setAppearance(Appearance::Dark);
        offline->refresh();
        screen->update();
        offline->backdrop()->refresh();
        screenshot::save(&window, QStringLiteral("offline-over-content-dark"));
        setAppearance(Appearance::Light);

        // On the screen background, where its owner shows it.
        CustomBackgroundView host;
        host.resize(screenshot::kPhoneSize);
        auto* error = new Error404View(QStringLiteral("No numbers found"),
                                       QStringLiteral("We could not find any free numbers for this country. Please try again later."),
                                       QStringLiteral("Try Again"), [] {}, &host);
        error->setGeometry(host.rect());
        screenshot::save(&host, QStringLiteral("error-404"));
    }
};

QTEST_MAIN(TestConnectivityViews)
#include "tst_connectivityviews.moc"
