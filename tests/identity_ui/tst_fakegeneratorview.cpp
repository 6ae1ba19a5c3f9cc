// The Identity tab against the sandbox's fake-name service: its faces and busy states on the test
// clock, failures, saving and reopening identities, the offline screen, the SSN card, the interlude
// before Generate, plain text from the service, and what readers meet in each state.
#include "TabFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QScrollBar>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollArea>

#include "ads/BannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/AdUnits.h"
#include "ads/AdViewFixture.h"
#include "ads/NativeAdController.h"
#include "core/Constants.h"
#include "core/Theme.h"
#include "identity_ui/GenerateOptionsView.h"
#include "identity_ui/GeneratedResultsView.h"
#include "identity_ui/NativeWithGenerateButton.h"
#include "identity_ui/SSNIsValidAlertView.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/AnimationClock.h"
#include "support/ConsoleCapture.h"
#include "support/JsonEdit.h"
#include "support/Keyboard.h"
#include "support/LayoutFaults.h"
#include "support/Pixels.h"
#include "support/ReaderTree.h"
#include "support/SandboxSites.h"
#include "support/Screenshot.h"
#include "support/SwitchableProbe.h"
#include "ui/motion/Animation.h"
#include "ui/controls/Buttons.h"
#include "ui/media/LottieView.h"  // complete for the check mark's pointer to it
#include "ui/indicators/SavedCheckMarkView.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/controls/PickerLabelView.h"

using namespace std::chrono_literals;
using platform::Haptics::Impact;

namespace {

const QString kMalePath = QStringLiteral("/fakename/english-united-states/male");

// A reply of the service, with `replace` patched over its keys (a null value removes the key).
QByteArray replyJson(const QJsonObject& replace = {})
{
    QJsonObject o{
        {"name", "Mara Quillon"},   {"maiden_name", "Ashdown"},    {"address", "12 Larch Row, Fennick"},
        {"latitude", 40.7128},      {"longitude", -74.006},         {"birth_data", "1990-03-15"},
        {"phone_h", "555-010-3001"}, {"phone_w", "555-020-3002"},   {"email_u", "mara.q"},
        {"email_d", "example.com"}, {"username", "maraq90"},        {"useragent", "Mozilla/5.0"},
        {"company", "Larchworks"},  {"height", 180},                {"weight", 75.5},
        {"blood", "O+"},            {"eye", "Hazel"},               {"hair", "Brown, Wavy"},
        {"sport", "Rowing"},
    };
    return QJsonDocument(patched(o, replace)).toJson(QJsonDocument::Compact);
}

// Saves the window as it is now in the light and the dark appearance.
void shoot(QWidget* window, const QString& name)
{
    if (screenshot::folder().isEmpty())
        return;
    for (Appearance a : {Appearance::Light, Appearance::Dark}) {
        setAppearance(a);
        QCoreApplication::processEvents();
        screenshot::save(window, name + (a == Appearance::Light ? QStringLiteral("_light") : QStringLiteral("_dark")));
    }
    setAppearance(Appearance::Light);
}

void chooseMale(TabFixture& f)
{
    f.tab->optionsView()->genderPicker()->segment(FakeGender::Male)->click();
}

// The tab's own dialogs.
enum class Dialog { Save, SavedList, Ssn };

// Generates and lets every delayed step run: the result face, idle.
void generateAndSettle(TabFixture& f, platform::dispatch::ManualClock& clock)
{
    f.generate();
    clock.advance(FakeGeneratorView::kEnableDelay);
    // The new identity's longer lines are laid out on the next turn of the loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

}  // namespace

Q_DECLARE_METATYPE(Dialog)
Q_DECLARE_METATYPE(Appearance)

class TestFakeGeneratorView : public QObject {
    Q_OBJECT

    sandbox::Sandbox m_server;
    QString base() const { return m_server.urlFor(QStringLiteral("/fakename")); }
    // The requests the fake-name service has had.
    QStringList asked() const { return m_server.requests().filter(QRegularExpression(QStringLiteral("^/fakename/"))); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        animation::setEnabled(false);
    }

    void init()
    {
        platform::UserDefaults::standard().clear();
        // The hub's own start-up reads go to the sandbox too.
        QVERIFY(useSandboxSites(m_server));
        platform::Haptics::resetCounts();
        m_server.clearRequests();
        m_server.setFakeNameSeed(1);
    }

    void aNewTabShowsTheOptions()
    {
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        QCOMPARE(tab->genederSelection(), FakeGender::Random);
        QCOMPARE(tab->nameSetSelection(), FakeNameSet::English);
        QCOMPARE(tab->countrySelection(), FakeCountry::UnitedStates);
        QCOMPARE(tab->generateButton()->text(), QStringLiteral("Generate"));
        QVERIFY(tab->optionsView()->isVisible());
        QVERIFY(!tab->resultColumn()->isVisible());
        QVERIFY(!tab->hintLabel()->isVisible());
        for (QWidget* overlay : {static_cast<QWidget*>(tab->saveDialogView()), static_cast<QWidget*>(tab->savedIdentitiesView()),
                                 tab->ssnOverlay(), tab->offlineScreen()})
            QVERIFY(!overlay->isVisible());
        QVERIFY(!tab->interlude());
        QCOMPARE(reader::report(f.window.get()), QString());
        shoot(f.window.get(), "identity_options");
    }

    // The options and a result at every window width: no text or icon stands over another and
    // no label is cut.
    void facesLayOutAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("result");
        for (const int width : {320, 390, 430}) {
            QTest::addRow("options, %d", width) << width << false;
            QTest::addRow("result, %d", width) << width << true;
        }
    }
    void facesLayOutAtEveryWidth()
    {
        QFETCH(int, width);
        QFETCH(bool, result);
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        f.window->resize(width, screenshot::kPhoneSize.height());
        if (result) {
            chooseMale(f);
            generateAndSettle(f, clock);
            QVERIFY(f.tab->resultColumn()->isVisible());
        }
        settle();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // The gender segments' titles are there for the check to see.
        if (!result)
            for (FakeGender gender : allFakeGenders())
                QVERIFY(layoutfaults::labelShowing(f.tab->optionsView()->genderPicker()->segment(gender), displayText(gender)));
        screenshot::save(f.window.get(), QStringLiteral("identity-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-"))));
        const QStringList faults = layoutfaults::faults(f.window.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // The identity shows with the answer; the card and the two buttons 0.7 s later; taps are taken
    // again 1.0 s after the answer; the pop-up ad counts the answer at once.
    void generatingFollowsItsTimeline()
    {
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        // The answer waits a little, so the busy state stays for its pictures.
        for (const char* gender : {"male", "female"})
            m_server.setDelay(QStringLiteral("/fakename/english-united-states/") + QLatin1String(gender), 300);

        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        // Requesting: the options stay, the body takes no taps, the button is a capsule with a spinner.
        QVERIFY(tab->disableGenerating());
        QVERIFY(!tab->body()->isEnabled());
        QVERIFY(tab->generateButton()->isBusy());
        QCOMPARE(tab->generateButton()->cornerRadius(), std::nullopt);
        QVERIFY(!tab->fakeIdentity());
        shoot(f.window.get(), "identity_busy");

        settle();  // the answer is in: t
        for (const char* gender : {"male", "female"})
            m_server.setDelay(QStringLiteral("/fakename/english-united-states/") + QLatin1String(gender), 0);
        QVERIFY(tab->fakeIdentity());
        QCOMPARE(f.interstitials, QList<int>{1});
        QVERIFY(tab->resultColumn()->isVisible());
        QVERIFY(!tab->optionsView()->isVisible());
        QVERIFY(!tab->showSaveButton());
        QVERIFY(tab->resultsView()->isHidden());
        QVERIFY(!tab->body()->isEnabled());
        // The two buttons lie under the circular one: out of reach of taps, focus and readers.
        for (QWidget* hidden : {static_cast<QWidget*>(tab->saveButton()), static_cast<QWidget*>(tab->savedIdentitiesButton())}) {
            QVERIFY(hidden->testAttribute(Qt::WA_TransparentForMouseEvents));
            QCOMPARE(hidden->focusPolicy(), Qt::NoFocus);
            QVERIFY(!reader::reaches(f.window.get(), hidden));
        }
        // Random was drawn as Male or Female for the request, and the identity carries that; the
        // tag shows the option chosen.
        const QStringList requests = asked();
        QCOMPARE(requests.size(), 1);
        const QString gender = requests.first().section(QLatin1Char('/'), -1);
        QVERIFY(gender == QLatin1String("male") || gender == QLatin1String("female"));
        QCOMPARE(requests.first(), QStringLiteral("/fakename/english-united-states/") + gender);
        QCOMPARE(rawValue(tab->fakeIdentity()->gender), gender);
        QCOMPARE(tab->resultsView()->conditions(), (QStringList{"Random", "English", "United States"}));

        clock.advance(699ms);
        QVERIFY(!tab->showSaveButton());
        clock.advance(1ms);  // t + 0.7 s
        QVERIFY(tab->showSaveButton());
        QVERIFY(tab->resultsView()->isVisible());
        QVERIFY(tab->saveButton()->geometry().right() < tab->generateButton()->geometry().left());
        QVERIFY(!tab->saveButton()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!tab->body()->isEnabled());
        clock.advance(299ms);
        QVERIFY(!tab->body()->isEnabled());
        clock.advance(1ms);  // t + 1.0 s
        QVERIFY(tab->body()->isEnabled());
        QVERIFY(!tab->disableGenerating());
        QCOMPARE(f.interstitials, QList<int>{1});
        QCOMPARE(reader::report(f.window.get()), QString());
        // What readers hear of the button: its name and description on each face, its own.
        const auto heard = [tab] {
            QAccessibleInterface* button = QAccessible::queryAccessibleInterface(tab->generateButton());
            return QStringList{button->text(QAccessible::Name), button->text(QAccessible::Description)};
        };
        QCOMPARE(heard(), (QStringList{"New Identity", "Back to the options"}));

        // The circular button goes back to the options as last chosen and counts an action.
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QVERIFY(!tab->fakeIdentity());
        QVERIFY(!tab->showSaveButton());
        QVERIFY(tab->optionsView()->isVisible());
        QCOMPARE(tab->genederSelection(), FakeGender::Random);
        QCOMPARE(f.interstitials, (QList<int>{1, 1}));
        QCOMPARE(heard(), (QStringList{"Generate", ""}));
    }

    void failuresKeepTheOptions_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("base");  // empty: the sandbox's
        QTest::newRow("a measure sent as text") << replyJson({{"height", "170"}}) << 200 << "";
        QTest::newRow("a missing key") << replyJson({{"sport", QJsonValue::Null}}) << 200 << "";
        QTest::newRow("an HTML 500 page") << QByteArray("<html><body>500 Internal Server Error</body></html>") << 500 << "";
        QTest::newRow("a base that does not parse") << QByteArray() << 0 << "http://exa mple.invalid";
    }
    void failuresKeepTheOptions()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, base);
        if (!body.isEmpty())
            m_server.setPage(kMalePath, body, "application/json", status);
        TabFixture f(base.isEmpty() ? this->base() : base);
        FakeGeneratorView* tab = f.tab;
        chooseMale(f);

        ConsoleCapture console;
        f.generate();
        m_server.removePage(kMalePath);
        // One line, one answer without an identity, the options as they were.
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().startsWith(QStringLiteral("Failed to generate new identity: ")));
        QCOMPARE(f.interstitials, QList<int>{1});
        QVERIFY(!tab->fakeIdentity());
        QVERIFY(!tab->disableGenerating());
        QVERIFY(tab->body()->isEnabled());
        QCOMPARE(tab->generateButton()->text(), QStringLiteral("Failed! Change something & try again"));
        QVERIFY(!tab->generateButton()->isBusy());
        QCOMPARE(tab->genederSelection(), FakeGender::Male);
        if (QTest::currentDataTag() == QLatin1String("a missing key"))
            shoot(f.window.get(), "identity_failed");

        // Another country keeps the text; the next tap clears it and shows the spinner at once.
        tab->optionsView()->countryMenu()->menu()->actions().at(2)->trigger();
        QCOMPARE(tab->countrySelection(), FakeCountry::Canada);
        QCOMPARE(tab->generateButton()->text(), QStringLiteral("Failed! Change something & try again"));
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QCOMPARE(tab->generateButtonTitle(), QStringLiteral("Generate"));
        QVERIFY(tab->generateButton()->isBusy());
        settle();
    }

    // The titles drawn in white on the app's gradient (Generate, the save dialog's Save, the
    // saved list's OK) read at 3 : 1 or better in either appearance, as drawn.
    void titlesReadOnTheGradient_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::Light;
        QTest::newRow("dark") << Appearance::Dark;
    }
    void titlesReadOnTheGradient()
    {
        QFETCH(Appearance, appearance);
        const auto light = qScopeGuard([] { setAppearance(Appearance::Light); });
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        setAppearance(appearance);
        const auto check = [](QAbstractButton* button) {
            const double drawn = pixels::drawnTitleContrast(button);
            qInfo("\"%s\": %.2f : 1", qPrintable(button->text()), drawn);
            QVERIFY2(drawn >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(button->text()).arg(drawn)));
        };
        check(tab->generateButton());
        generateAndSettle(f, clock);
        f.requestVM.saveIdentity(QStringLiteral("Trip"), *tab->fakeIdentity());
        tab->refresh();
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        check(tab->saveDialogView()->saveButton());
        QTest::keyClick(tab->saveDialogView(), Qt::Key_Escape);  // closes the dialog
        QVERIFY(!tab->saveDialog());
        QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
        check(tab->savedIdentitiesView()->okButton());
    }

    // Save with a name, see it first in the list with its age, reopen it, and find it after a
    // restart; an empty name does nothing.
    void savingAndReopening()
    {
        platform::dispatch::ManualClock clock;
        std::optional<FakeIdentity> saved;
        {
            TabFixture f(base());
            FakeGeneratorView* tab = f.tab;
            chooseMale(f);
            generateAndSettle(f, clock);
            // Nothing saved yet: the list button takes no taps and is faint.
            QVERIFY(!tab->savedIdentitiesButton()->isEnabled());
            QCOMPARE(tab->savedIdentitiesButton()->drawOpacity(), 0.2);

            QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
            QVERIFY(tab->saveDialog());
            SaveIdentityAlertView* dialog = tab->saveDialogView();
            QVERIFY(dialog->isVisible());
            QCOMPARE(reader::report(f.window.get()), QString());
            platform::Haptics::resetCounts();
            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            QVERIFY(dialog->isVisible());  // an empty name does nothing
            QCOMPARE(platform::Haptics::count(Impact::Soft), 0);
            QVERIFY(f.requestVM.savedIdentities().isEmpty());

            dialog->nameField()->setFocus();
            QTest::keyClicks(dialog->nameField(), QStringLiteral("Trip"));
            QCOMPARE(tab->saveNameText(), QStringLiteral("Trip"));
            shoot(f.window.get(), "identity_save_dialog");
            // A tap off the field ends editing.
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
            QVERIFY(!dialog->nameField()->hasFocus());

            QTest::mouseClick(dialog->saveButton(), Qt::LeftButton);
            QCOMPARE(platform::Haptics::count(Impact::Soft), 1);
            QVERIFY(!tab->saveDialog());
            QVERIFY(!dialog->isVisible());
            QCOMPARE(tab->saveNameText(), QString());
            QVERIFY(tab->savedCheckMarkAnimation());
            QVERIFY(tab->savedCheckMark()->isVisible());
            QCOMPARE(f.requestVM.savedIdentities().size(), 1);
            QCOMPARE(f.requestVM.savedIdentities().first().name, QStringLiteral("Trip"));
            saved = tab->fakeIdentity();
            QCOMPARE(f.requestVM.savedIdentities().first().identity, *saved);
            clock.advance(2s);  // the check mark clears itself
            QVERIFY(!tab->savedCheckMarkAnimation());

            QVERIFY(tab->savedIdentitiesButton()->isEnabled());
            QCOMPARE(tab->savedIdentitiesButton()->drawOpacity(), 1.0);
            QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
            SavedIdentitiesView* list = tab->savedIdentitiesView();
            QVERIFY(list->isVisible());
            auto* row = list->list()->rowWidget(0);
            QVERIFY(row);
            QCOMPARE(row->nameLabel()->text(), QStringLiteral("Trip"));
            QCOMPARE(row->fullNameLabel()->text(), saved->full_name);
            QCOMPARE(row->dateLabel()->text(), QStringLiteral("now"));
            QCOMPARE(reader::report(f.window.get()), QString());
            shoot(f.window.get(), "identity_saved_list");
            QTest::mouseClick(list->okButton(), Qt::LeftButton);
            QVERIFY(!list->isVisible());
        }

        // After a restart the list is read back when the tab comes into view; a row reopens its
        // identity without a request.
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        QCOMPARE(f.requestVM.savedIdentities().size(), 1);
        chooseMale(f);
        generateAndSettle(f, clock);
        QVERIFY(tab->fakeIdentity() != saved);
        const qsizetype before = asked().size();
        QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
        auto* row = tab->savedIdentitiesView()->list()->rowWidget(0);
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(tab->fakeIdentity(), saved);
        QVERIFY(!tab->showSavedIdentities());
        QVERIFY(!tab->savedIdentitiesView()->isVisible());
        QCOMPARE(tab->resultsView()->fakeIdentity(), *saved);
        QVERIFY(tab->showSaveButton());
        QCOMPARE(asked().size(), before);
    }

    // Every gap of the tab and its dialogs as the layout adds it up: 8 between the items of a stack,
    // 16 of padding, and the paddings and spacers each item carries (at 390 x 844).
    void gapsAddUpAsDrawn()
    {
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        QCOMPARE(f.window->size(), QSize(390, 844));
        const auto frame = [tab](const QWidget* w) { return QRect(w->mapTo(tab, QPoint(0, 0)), w->size()); };
        const auto gap = [&](const QWidget* above, const QWidget* below) {
            return frame(below).top() - (frame(above).bottom() + 1);
        };
        QList<std::tuple<const char*, int, int>> gaps;  // what, measured, as drawn

        // Options: the sheet's padding, the stack's spacing and the action bar's padding.
        gaps.append({"menus to Generate", gap(tab->optionsView()->nameSetMenu(), tab->generateButton()), 16 + 8 + 16});

        generateAndSettle(f, clock);
        GeneratedResultsView* results = tab->resultsView();
        // The action bar, the first item now: its padding and 20 more; then the stack's spacing.
        gaps.append({"top to the circular buttons", frame(tab->generateButton()).top() - frame(tab->scrollArea()).top(),
                     16 + 20});
        gaps.append({"circular buttons to the title", gap(tab->generateButton(), tab->resultsTitle()), 16 + 8});
        // Name and address: the stack's spacing and the address's 12 on top.
        gaps.append({"name to address", gap(results->nameButton(), results->addressButton()), 8 + 12});
        // Address to the first section: the column's 20, the 20 spacer, the column's 20.
        gaps.append({"address to the first section", gap(results->addressButton(), results->sections().first()),
                     20 + 20 + 20});

        // The save dialog: the card's padding and the title's 30; the stack's spacing and the buttons' 50.
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        SaveIdentityAlertView* dialog = tab->saveDialogView();
        gaps.append({"dialog top to title", frame(dialog->titleLabel()).top() - frame(dialog->card()).top(), 20 + 30});
        gaps.append({"name field to Save", gap(dialog->nameField(), dialog->saveButton()), 8 + 50});
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);

        // The saved list: the stack's spacing between rows.
        for (const QString& name : {QStringLiteral("One"), QStringLiteral("Two")})
            f.requestVM.saveIdentity(name, *tab->fakeIdentity());
        QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
        auto* rows = tab->savedIdentitiesView()->list();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        gaps.append({"saved rows", gap(rows->rowWidget(0), rows->rowWidget(1)), 8});

        QStringList wrong;
        for (const auto& [what, measured, drawn] : gaps)
            if (measured != drawn)
                wrong << QStringLiteral("%1: %2, not %3").arg(QLatin1String(what)).arg(measured).arg(drawn);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void menuCardsShowTheirWholeRing_data()
    {
        QTest::addColumn<bool>("nameSet");  // else the country
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("Name Set, light") << true << Appearance::Light;
        QTest::newRow("Country, light") << false << Appearance::Light;
        QTest::newRow("Name Set, dark") << true << Appearance::Dark;
        QTest::newRow("Country, dark") << false << Appearance::Dark;
    }
    // A menu card reached by Tab shows its focus ring whole, round the card's edge over the card
    // and its shadow: at the middle of each side, not only at the corners.
    void menuCardsShowTheirWholeRing()
    {
        QFETCH(bool, nameSet);
        QFETCH(Appearance, appearance);
        setAppearance(appearance);
        const auto light = qScopeGuard([] { setAppearance(Appearance::Light); });
        TabFixture f(base());
        OptionMenuButton* menu = nameSet ? f.tab->optionsView()->nameSetMenu() : f.tab->optionsView()->countryMenu();
        for (int i = 0; i < 20 && QApplication::focusWidget() != menu; ++i)
            keyboard::press(f.window.get(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), menu);
        QVERIFY(a11y::showsFocusRing(menu));

        const QRect box(menu->face()->mapTo(f.window.get(), menu->face()->boxGeometry().topLeft()),
                        menu->face()->boxGeometry().size());
        const QImage shot = f.window->grab().toImage();
        const QColor accent = a11y::focusRingEdgeColor(themeColors().accentColor.resolved());
        const QList<QPoint> sides{{box.center().x(), box.top() + 1}, {box.center().x(), box.bottom() - 1},
                                  {box.left() + 1, box.center().y()}, {box.right() - 1, box.center().y()}};
        QStringList off;
        const qreal dpr = shot.devicePixelRatio();
        for (const QPoint& at : sides) {
            const QColor seen = shot.pixelColor(QPoint(qRound(at.x() * dpr), qRound(at.y() * dpr)));
            if (qAbs(seen.red() - accent.red()) + qAbs(seen.green() - accent.green()) + qAbs(seen.blue() - accent.blue()) > 60)
                off << QStringLiteral("%1,%2: %3").arg(at.x()).arg(at.y()).arg(seen.name());
        }
        QVERIFY2(off.isEmpty(), qPrintable(accent.name() + QStringLiteral(" wanted; ") + off.join(QStringLiteral(", "))));
        shoot(f.window.get(), QStringLiteral("identity_ring_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("_")).replace(QLatin1Char(' '), QLatin1Char('_'))));
    }

    // The offline screen covers the options, never a shown identity; its retry checks again.
    void offlineCoversOnlyTheOptions()
    {
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        f.setOnline(false);
        QVERIFY(tab->offlineScreen()->isVisible());
        QVERIFY(!reader::reaches(f.window.get(), tab->generateButton()));
        QCOMPARE(reader::report(f.window.get()), QString());
        shoot(f.window.get(), "identity_offline");
        f.online = true;
        QTest::mouseClick(static_cast<NoInternetView*>(tab->offlineScreen())->tryAgainButton(), Qt::LeftButton);
        QVERIFY(!tab->offlineScreen()->isVisible());

        generateAndSettle(f, clock);
        f.setOnline(false);
        QVERIFY(!tab->offlineScreen()->isVisible());
    }

    // Back online, one tap on "Try again!" uncovers the options: the check probes afresh rather
    // than answer from the probe that said offline.
    void tryAgainUncoversOnceTheNetworkIsBack()
    {
        platform::dispatch::ManualClock clock;  // the offline answer stays fresh
        SwitchableProbe probe;
        probe.setOnline(false);
        InternetViewModel probed;  // the probe's answer, as on a desktop without an account
        probed.checkConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!probed.isConnected(), 5000);
        TabFixture f(base(), [&probed](FakeGeneratorView::Environment& env) { env.internetVM = &probed; });
        FakeGeneratorView* tab = f.tab;
        QVERIFY(tab->offlineScreen()->isVisible());

        probe.setOnline(true);
        QTest::mouseClick(static_cast<NoInternetView*>(tab->offlineScreen())->tryAgainButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!tab->offlineScreen()->isVisible(), 5000);
        QVERIFY(reader::reaches(f.window.get(), tab->generateButton()));
        QCOMPARE(clock.now(), 0ms);
    }

    void ssnCardShowsAnyResultItIsGiven()
    {
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        generateAndSettle(f, clock);
        const ValidSSN result{QStringLiteral("078-05-1120"), QStringLiteral("New York, a place with a very long name"),
                              QStringLiteral("1936"), QStringLiteral("1937"), QStringLiteral("88"),
                              QStringLiteral("This number is valid and was issued in the state shown below, long ago")};
        tab->setValidSSNItem(result);
        QVERIFY(tab->ssnOverlay()->isVisible());
        SSNIsValidAlertView* card = tab->ssnAlert();
        QVERIFY(card->isVisible());
        QCOMPARE(card->rowValues().at(1)->text(), result.issuance_location);
        // The verdict wraps to two lines at most; a row value keeps to one.
        const QStringList verdict = card->verdictLabel()->lines().lines;
        QCOMPARE(verdict.size(), 2);
        QCOMPARE(card->rowValues().at(1)->lines().count(), 1);
        QCOMPARE(reader::report(f.window.get()), QString());
        shoot(f.window.get(), "identity_ssn_alert");

        // The save dialog takes precedence while it is open.
        tab->saveButton()->click();
        QVERIFY(tab->saveDialogView()->isVisible());
        QVERIFY(!tab->ssnOverlay()->isVisible());
        tab->saveDialogView()->cancelButton()->click();
        QVERIFY(tab->ssnOverlay()->isVisible());

        QTest::mouseClick(card->doneButton(), Qt::LeftButton);
        QVERIFY(!tab->validSSNItem());
        QVERIFY(!tab->ssnOverlay()->isVisible());
        card->doneButton()->click();  // a second tap finds it empty
        QVERIFY(!tab->validSSNItem());
    }

    void dialogKeysPressTheirButtons_data()
    {
        QTest::addColumn<Dialog>("dialog");
        QTest::addColumn<QString>("focus");  // the button the focus is put on; empty: where it starts
        QTest::addColumn<QString>("typed");  // in the name field first
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("outcome");  // saved, cancelled, open, restored or closed
        const QString start;
        QTest::newRow("save, Return in the field") << Dialog::Save << start << "Trip" << Qt::Key_Return << "saved";
        QTest::newRow("save, Enter in the field") << Dialog::Save << start << "Trip" << Qt::Key_Enter << "saved";
        QTest::newRow("save, Return without a name") << Dialog::Save << start << "" << Qt::Key_Return << "open";
        QTest::newRow("save, Escape in the field") << Dialog::Save << start << "Trip" << Qt::Key_Escape << "cancelled";
        QTest::newRow("save, Return on Cancel") << Dialog::Save << "Cancel" << "Trip" << Qt::Key_Return << "saved";
        QTest::newRow("save, Space on Cancel") << Dialog::Save << "Cancel" << "Trip" << Qt::Key_Space << "cancelled";
        QTest::newRow("save, Escape on Save") << Dialog::Save << "Save" << "Trip" << Qt::Key_Escape << "cancelled";
        QTest::newRow("list, Return on a row") << Dialog::SavedList << start << "" << Qt::Key_Return << "restored";
        QTest::newRow("list, Escape on a row") << Dialog::SavedList << start << "" << Qt::Key_Escape << "closed";
        QTest::newRow("list, Return on OK") << Dialog::SavedList << "OK" << "" << Qt::Key_Return << "closed";
        QTest::newRow("list, Enter on OK") << Dialog::SavedList << "OK" << "" << Qt::Key_Enter << "closed";
        QTest::newRow("SSN card, Return") << Dialog::Ssn << start << "" << Qt::Key_Return << "closed";
        QTest::newRow("SSN card, Enter") << Dialog::Ssn << start << "" << Qt::Key_Enter << "closed";
        QTest::newRow("SSN card, Escape") << Dialog::Ssn << start << "" << Qt::Key_Escape << "closed";
        QTest::newRow("SSN card, Space") << Dialog::Ssn << start << "" << Qt::Key_Space << "closed";
    }
    // The tab's dialogs answer the keys of every alert of the app: Return and Enter press the
    // default button (Save; in the saved list, what has the focus), Escape the cancel button
    // (Cancel; the list's OK; the SSN card's only button), Space the focused button; one press
    // each, however the focus came there.
    void dialogKeysPressTheirButtons()
    {
        QFETCH(Dialog, dialog);
        QFETCH(QString, focus);
        QFETCH(QString, typed);
        QFETCH(Qt::Key, key);
        QFETCH(QString, outcome);
        platform::dispatch::ManualClock clock;
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        generateAndSettle(f, clock);
        std::optional<FakeIdentity> kept = tab->fakeIdentity();
        QVERIFY(kept);

        QWidget* layer = nullptr;
        QList<QAbstractButton*> buttons;
        switch (dialog) {
        case Dialog::Save:
            tab->saveButton()->click();
            layer = tab->saveDialogView();
            QCOMPARE(QApplication::focusWidget(), tab->saveDialogView()->nameField());
            QTest::keyClicks(tab->saveDialogView()->nameField(), typed);
            buttons = {tab->saveDialogView()->saveButton(), tab->saveDialogView()->cancelButton()};
            break;
        case Dialog::SavedList:
            // Another identity than the one on the tab, to be brought back.
            kept->full_name = QStringLiteral("Ida Kept");
            f.requestVM.saveIdentity(QStringLiteral("Kept"), *kept);
            tab->savedIdentitiesButton()->click();
            layer = tab->savedIdentitiesView();
            QCOMPARE(QApplication::focusWidget(), tab->savedIdentitiesView()->list()->rowWidget(0));
            buttons = {tab->savedIdentitiesView()->okButton()};
            break;
        case Dialog::Ssn:
            tab->setValidSSNItem(ValidSSN{QStringLiteral("078-05-1120"), QStringLiteral("New York"), QStringLiteral("1936"),
                                          QStringLiteral("1937"), QStringLiteral("88"), QStringLiteral("Valid")});
            layer = tab->ssnOverlay();
            QCOMPARE(QApplication::focusWidget(), tab->ssnAlert()->doneButton());
            break;
        }
        QVERIFY(layer->isVisible());
        if (!focus.isEmpty()) {
            const auto named = std::find_if(buttons.cbegin(), buttons.cend(),
                                            [&](QAbstractButton* b) { return b->text() == focus; });
            QVERIFY(named != buttons.cend());
            (*named)->setFocus(Qt::TabFocusReason);
        }
        const std::optional<FakeIdentity> shown = tab->fakeIdentity();
        keyboard::press(f.window.get(), key);
        QCoreApplication::sendPostedEvents();

        const QList<IdentityHistory> saved = f.requestVM.savedIdentities();
        if (dialog == Dialog::Save) {
            QCOMPARE(tab->saveDialog(), outcome == QLatin1String("open"));
            QCOMPARE(saved.size(), outcome == QLatin1String("saved") ? 1 : 0);
            if (outcome == QLatin1String("saved"))
                QCOMPARE(saved.first().name, typed);
            // Cancel keeps the name for the next opening.
            QCOMPARE(tab->saveNameText(), outcome == QLatin1String("saved") ? QString() : typed);
        } else if (dialog == Dialog::SavedList) {
            QVERIFY(!tab->showSavedIdentities());
            QVERIFY(!layer->isVisible());
            QCOMPARE(tab->fakeIdentity(), outcome == QLatin1String("restored") ? kept : shown);
            QCOMPARE(saved.size(), 1);
        } else {
            QVERIFY(!tab->validSSNItem());
            QVERIFY(!layer->isVisible());
        }
    }

    void generateFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("interlude");
        QTest::addColumn<bool>("fails");
        QTest::newRow("at once") << false << false;
        QTest::newRow("after the interlude") << true << false;
        QTest::newRow("a failure") << false << true;
    }
    // Generate pressed with Return: the interlude's countdown ignores Escape, its own Generate
    // takes Return; while the identity comes the focus waits on what stays enabled, and once it
    // is in (or failed) the focus is back on Generate, never on nothing.
    void generateFromTheKeyboard()
    {
        QFETCH(bool, interlude);
        QFETCH(bool, fails);
        if (fails)
            m_server.setPage(kMalePath, QByteArray("<html><body>500</body></html>"), "text/html", 500);
        const auto restore = qScopeGuard([this] { m_server.removePage(kMalePath); });
        platform::dispatch::ManualClock clock;
        TabFixture f(base(), [&](FakeGeneratorView::Environment& env) { env.nativeBeforeGenerateEnabled = interlude; });
        FakeGeneratorView* tab = f.tab;
        chooseMale(f);
        f.window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.window.get()));
        QVERIFY(keyboard::tabTo(f.window.get(), tab->generateButton(), 40));
        keyboard::press(f.window.get(), Qt::Key_Return);
        if (interlude) {
            QVERIFY(tab->interlude());
            keyboard::press(f.window.get(), Qt::Key_Escape);
            QVERIFY(tab->interlude() && tab->showNativeBeforeGenerate());
            clock.advance(5s);
            QVERIFY(tab->interlude()->showGenerateBtn());
            QCOMPARE(QApplication::focusWidget(), tab->interlude()->generateButton());
            keyboard::press(f.window.get(), Qt::Key_Return);
            QTRY_VERIFY(!tab->interlude());
            clock.advance(400ms);
        }
        QVERIFY(tab->disableGenerating());
        QVERIFY(QApplication::focusWidget());
        QTRY_VERIFY(tab->fakeIdentity().has_value() || tab->generateButtonTitle() != FakeGeneratorView::kGenerateTitle);
        QCOMPARE(tab->fakeIdentity().has_value(), !fails);
        clock.advance(FakeGeneratorView::kEnableDelay);
        settle();
        QVERIFY(!tab->disableGenerating());
        QCOMPARE(QApplication::focusWidget(), tab->generateButton());
        QVERIFY(a11y::showsFocusRing(tab->generateButton()));
    }

    // With the switch on, Generate first shows the interlude; its buttons take nothing until they
    // show, and one Generate starts one request 0.4 s later however often it is tapped.
    void interludeBeforeGenerate()
    {
        platform::dispatch::ManualClock clock;
        TabFixture f(base(), [](FakeGeneratorView::Environment& env) { env.nativeBeforeGenerateEnabled = true; });
        FakeGeneratorView* tab = f.tab;
        chooseMale(f);
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        NativeWithGenerateButton* interlude = tab->interlude();
        QVERIFY(interlude);
        QVERIFY(interlude->isVisible());
        QVERIFY(!tab->disableGenerating());
        QVERIFY(!interlude->showGenerateBtn());
        QCOMPARE(interlude->adArea()->height(), NativeWithGenerateButton::kAdMinimumHeight);
        // Hidden buttons take no input.
        const QRect hiddenAt = interlude->generateButton()->geometry();
        QTest::mouseClick(interlude, Qt::LeftButton, {}, hiddenAt.center());
        interlude->generateButton()->click();
        interlude->cancelButton()->click();
        QVERIFY(tab->interlude());
        QCOMPARE(reader::report(f.window.get()), QString());
        clock.advance(2500ms);
        QCOMPARE(interlude->seconds(), 2.5);
        shoot(f.window.get(), "identity_interlude_countdown");

        clock.advance(2500ms);
        QVERIFY(interlude->showGenerateBtn());
        QCOMPARE(interlude->seconds(), 5.0);
        // In place: 100 points lower than while hidden.
        QCOMPARE(interlude->generateButton()->geometry().top(), hiddenAt.top() + 50);
        QCOMPARE(reader::report(f.window.get()), QString());
        shoot(f.window.get(), "identity_interlude_buttons");

        QTest::mouseClick(interlude->generateButton(), Qt::LeftButton);
        interlude->generateButton()->click();
        interlude->generateButton()->click();
        QCOMPARE(platform::Haptics::count(Impact::Soft), 1);
        QVERIFY(!tab->showNativeBeforeGenerate());
        QTRY_VERIFY(!tab->interlude());
        clock.advance(399ms);
        QVERIFY(!tab->disableGenerating());
        clock.advance(1ms);
        QVERIFY(tab->disableGenerating());
        settle();
        clock.advance(1s);
        QVERIFY(tab->fakeIdentity());
        QCOMPARE(asked(), QStringList{kMalePath});

        // Cancel closes it without a request.
        tab->generateButton()->click();  // back to the options
        tab->generateButton()->click();
        QVERIFY(tab->interlude());
        clock.advance(5s);
        QTest::mouseClick(tab->interlude()->cancelButton(), Qt::LeftButton);
        QVERIFY(!tab->showNativeBeforeGenerate());
        clock.advance(1s);
        settle();
        QVERIFY(!tab->disableGenerating());
        QCOMPARE(asked().size(), 1);
    }

    // The result face keeps 400 points for its native ad while native ads are on; the card shows
    // at the first tick after the placement has loaded anywhere, and never once it failed first.
    void nativeAdAreaOfTheResultFace_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QList<NativeAdState>>("states");  // the shared state at each tick
        QTest::addColumn<bool>("shown");
        using S = NativeAdState;
        QTest::newRow("loaded after a wait") << true << QList<S>{S::none, S::none, S::loaded} << true;
        QTest::newRow("not loaded") << true << QList<S>{S::none, S::none} << false;
        QTest::newRow("failed, then loaded") << true << QList<S>{S::failed, S::loaded} << false;
        QTest::newRow("native ads off") << false << QList<S>{S::loaded} << false;
    }
    void nativeAdAreaOfTheResultFace()
    {
        QFETCH(bool, enabled);
        QFETCH(QList<NativeAdState>, states);
        QFETCH(bool, shown);
        AppConfiguration configuration = AppConfiguration::adsOnPreset();
        configuration.admob.native_ad_enabled = enabled;
        Constants::setAppConfiguration(configuration);
        platform::dispatch::ManualClock clock;
        AdViewsState adState;
        State canLoadAd(false);  // no request: the test sets the shared state itself
        State tapped(false);
        AdContext ads;
        ads.canLoadAd = Binding<bool>::of(&canLoadAd);
        ads.bannerTapped = Binding<bool>::of(&tapped);
        ads.configuration = Binding<std::optional<AppConfiguration>>::constant(configuration);
        ads.state = &adState;
        TabFixture f(base(), [&](FakeGeneratorView::Environment& env) { env.ads = ads; });
        FakeGeneratorView* tab = f.tab;
        QVERIFY(tab->bannerSlot());
        chooseMale(f);
        generateAndSettle(f, clock);
        QCOMPARE(tab->nativeArea()->isVisible(), enabled);
        QCOMPARE(tab->nativeAdCard() != nullptr, enabled);
        if (enabled)
            QVERIFY(tab->nativeArea()->height() >= FakeGeneratorView::kNativeAreaHeight);
        for (NativeAdState state : states) {
            adState.native.nativeAdStates[NativeAdType::IDENTITY_HOME] = state;
            clock.advance(FakeGeneratorView::kNativeTick);
        }
        QCOMPARE(tab->nativeArea()->isVisible() && tab->nativeAreaOpacity() == 1.0, shown);
        if (enabled)
            QVERIFY(tab->resultsView()->geometry().top() > tab->nativeArea()->geometry().top() + FakeGeneratorView::kNativeAreaHeight);
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
    }

    // The result face's ad area fades in along its spring when its ad arrives: half-way it stands
    // between clear and opaque, and it lands at 1.
    void theNativeAreaFadesInAlongItsSpring()
    {
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        ads::script::reset();
        platform::dispatch::ManualClock clock;
        const adtest::WallClockOnTestClock wallClock(clock);
        const auto restore = qScopeGuard([] {
            animation::setEnabled(false);
            ads::script::reset();
        });
        adtest::AdHost host;
        host.setCanLoadAd(true);
        AdViewsState adState;
        TabFixture f(base(), [&](FakeGeneratorView::Environment& env) { env.ads = host.context(&adState); });
        FakeGeneratorView* tab = f.tab;
        ads::script::queueLoad(ads::units::nativeFullWidth(),
                               ads::LoadOutcome{ads::LoadOutcome::Kind::Fill, {}, 5s, adtest::sampleNativeAd()});
        AnimationClock frames;
        animation::setEnabled(true);
        chooseMale(f);
        generateAndSettle(f, clock);
        frames.settle();
        QVERIFY(tab->nativeAdCard());
        QCOMPARE(tab->nativeAreaOpacity(), 0.0);

        clock.advance(5s);
        clock.advance(FakeGeneratorView::kNativeTick);
        frames.advance(160ms);
        QVERIFY2(strictlyBetween(0, tab->nativeAreaOpacity(), 1), qPrintable(QString::number(tab->nativeAreaOpacity())));
        QVERIFY(OnScreen::check(tab->nativeArea()));
        frames.settle();
        QCOMPARE(tab->nativeAreaOpacity(), 1.0);
    }

    // The result face's card belongs to its column: nothing is asked for on the options face; the
    // card comes, and asks for its ad, when an identity shows. Each identity that shows brings a
    // new card, which shows the slot's ad while it is at most 99 s old and asks again after that.
    // A switch turned off while it shows takes the card away.
    void theResultCardComesWithEachIdentity()
    {
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        ads::script::reset();
        platform::dispatch::ManualClock clock;
        const adtest::WallClockOnTestClock wallClock(clock);
        const auto restore = qScopeGuard([] {
            Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
            ads::script::reset();
        });
        adtest::AdHost host;
        host.setCanLoadAd(true);
        AdViewsState adState;
        TabFixture f(base(), [&](FakeGeneratorView::Environment& env) { env.ads = host.context(&adState); });
        FakeGeneratorView* tab = f.tab;
        const auto loads = [] { return ads::script::loadCount(ads::units::nativeFullWidth()); };
        QVERIFY(!tab->nativeAdCard());
        QCOMPARE(loads(), 0);

        chooseMale(f);
        generateAndSettle(f, clock);
        QVERIFY(tab->fakeIdentity());
        const QPointer<NativeAdCardView> first = tab->nativeAdCard();
        QVERIFY(first);
        QCOMPARE(first->item().id, QStringLiteral("fake_generator"));
        QCOMPARE(loads(), 1);
        clock.advance(ads::kLoadDelay);
        clock.advance(FakeGeneratorView::kNativeTick);
        QCOMPARE(tab->nativeAreaOpacity(), 1.0);
        QCOMPARE(first->nativeAdState(), NativeAdState::loaded);
        shoot(f.window.get(), QStringLiteral("identity_result_native_ad"));

        tab->generateButton()->click();  // back to the options
        generateAndSettle(f, clock);
        QVERIFY(!first);
        QVERIFY(tab->nativeAdCard());
        QCOMPARE(loads(), 1);  // within 99 s: the same ad

        clock.advance(100s);
        tab->generateButton()->click();
        generateAndSettle(f, clock);
        QVERIFY(tab->nativeAdCard());
        QCOMPARE(loads(), 2);

        AppConfiguration off = AppConfiguration::adsOnPreset();
        off.admob.native_ad_enabled = false;
        host.publish(off);
        QVERIFY(!tab->nativeAdCard());
        QVERIFY(!tab->nativeArea()->isVisible());
        QCOMPARE(loads(), 2);
    }

    void interludeHoldsItsNativeAd()
    {
        platform::dispatch::ManualClock clock;
        AdViewsState adState;
        AdContext ads;
        ads.state = &adState;
        TabFixture f(base(), [&](FakeGeneratorView::Environment& env) {
            env.ads = ads;
            env.nativeBeforeGenerateEnabled = true;
        });
        QTest::mouseClick(f.tab->generateButton(), Qt::LeftButton);
        NativeWithGenerateButton* interlude = f.tab->interlude();
        QVERIFY(interlude->adCard());
        QCOMPARE(interlude->adCard()->item().adType, NativeAdType::IDENTITY_AFTER_BUTTON);
        QCOMPARE(interlude->adCard()->item().id, QStringLiteral("fake_generator_after_btn"));
        QVERIFY(interlude->adArea()->height() >= NativeWithGenerateButton::kAdMinimumHeight);
    }

    // An answer that arrives after the tab has gone is dropped.
    void anAnswerForAGoneTabIsDropped()
    {
        m_server.setDelay(kMalePath, 300);
        TabFixture f(base());
        chooseMale(f);
        QTest::mouseClick(f.tab->generateButton(), Qt::LeftButton);
        f.window.reset();
        settle();
        QTRY_COMPARE(asked().size(), 1);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        settle();
        QVERIFY(f.interstitials.isEmpty());
        m_server.setDelay(kMalePath, 0);
    }

    // What the service sends is shown and copied as the characters it is; a long name wraps, a
    // long value is cut after two lines but copied whole.
    void serviceTextIsPlainAndLongTextWraps()
    {
        platform::dispatch::ManualClock clock;
        const QString name = QStringLiteral("<b>Maximiliana</b> Theodora Wilhelmina Featherstonehaugh-Cholmondeley");
        const QString agent = QStringLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like "
                                             "Gecko) Chrome/120.0.0.0 Safari/537.36 Edg/120.0.0.0 <i>extra</i>");
        m_server.setPage(kMalePath,
                         replyJson({{"name", name},
                                    {"address", "1200 Extraordinarily Long Boulevard Name, Apartment 4815, "
                                                "Fennick-upon-Larchwater, United States"},
                                    {"useragent", agent}}),
                         "application/json");
        TabFixture f(base());
        FakeGeneratorView* tab = f.tab;
        chooseMale(f);
        generateAndSettle(f, clock);
        m_server.removePage(kMalePath);

        GeneratedResultsView* results = tab->resultsView();
        QCOMPARE(results->nameButton()->text(), QStringLiteral("<b>Maximiliana</b>\nTheodora Wilhelmina Featherstonehaugh-Cholmondeley"));
        QVERIFY(results->nameButton()->linesFor(results->nameButton()->width()).size() >= 3);
        IDExtraInfoCardView* agentRow = results->sections().at(3)->rows().at(2);
        QCOMPARE(agentRow->titleLabel()->text(), QStringLiteral("Browser user agent"));
        const QStringList lines = agentRow->valueButton()->linesFor(agentRow->valueButton()->width());
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines.last().endsWith(QChar(0x2026)));
        agentRow->valueButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), agent);
        results->nameButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), name);
        shoot(f.window.get(), "identity_result");
        tab->scrollArea()->verticalScrollBar()->setValue(tab->scrollArea()->verticalScrollBar()->maximum());
        shoot(f.window.get(), "identity_result_scrolled");

        // A saved name is plain text too.
        tab->saveButton()->click();
        tab->saveDialogView()->nameField()->setText(QString());
        QTest::keyClicks(tab->saveDialogView()->nameField(), QStringLiteral("<i>Work</i>"));
        tab->saveDialogView()->saveButton()->click();
        tab->savedIdentitiesButton()->click();
        auto* row = tab->savedIdentitiesView()->list()->rowWidget(0);
        QCOMPARE(row->nameLabel()->text(), QStringLiteral("<i>Work</i>"));
        QCOMPARE(row->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(row->fullNameLabel()->textFormat(), Qt::PlainText);
    }
};

QTEST_MAIN(TestFakeGeneratorView)
#include "tst_fakegeneratorview.moc"
