// The app as a whole: the launch sequence, the root view's first screens and the events it reacts
// to, with every remote place served by the in-process sandbox.

#include <QAbstractButton>
#include <QDBusVariant>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QAccessibleActionInterface>
#include <QClipboard>
#include <QTest>

#include "Sandbox.h"
#include "core/DefaultsKeys.h"
#include "ads/AdContext.h"
#include "ads/AdBannerView.h"
#include "ads/BannerView.h"
#include "ads/AdCardView.h"
#include "ads/AdSdk.h"
#include "ads/AdUnits.h"
#include "ads/NativeAdSdk.h"
#include "ads/NativeAdView_XMARK.h"
#include "ads/OpenAd.h"
#include "app/AppConfigViewModel.h"
#include "app/ConnectivityViews.h"
#include "app/ContentView.h"
#include "app/FerrowApp.h"
#include "app/MainView.h"
#include "app/SplashView.h"
#include "ads/IDFAView.h"
#include "app/WindowLifecycle.h"
#include "identity_ui/FakeGeneratorView.h"
#include "identity_ui/GenerateOptionsView.h"
#include "identity_ui/GeneratedResultsView.h"
#include "identity_ui/IdentityWidgets.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "mail_ui/EmailBuilderCardView.h"
#include "mail_ui/TMailView.h"
#include "numbers_ui/ExportRow.h"
#include "mail/MailViewModels.h"
#include "numbers/RequestViewModel.h"
#include "platform/AppLifecycle.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/RemoteAddresses.h"
#include "platform/SdkCallLog.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/indicators/CopiedView.h"
#include "support/AnimationClock.h"
#include "support/ConsoleCapture.h"
#include "support/JsonEdit.h"
#include "support/SandboxSites.h"
#include "support/Screenshot.h"
#include "support/SplashPixel.h"
#include "support/Keyboard.h"
#include "support/ReaderTree.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/media/LottieView.h"
#include "ui/motion/Motion.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/PlainLabel.h"
#include "ui/prompts/MailView.h"
#include "ui/prompts/SystemPrompts.h"
#include "core/ChosenNumbers.h"
#include "core/NotificationManager.h"
#include "numbers_ui/ChoosePhoneView.h"
#include "numbers_ui/ChatMessageCardView.h"
#include "numbers_ui/ConversationCardView.h"
#include "numbers_ui/ConversationView.h"
#include "numbers_ui/HomeMessagesView.h"
#include "numbers_ui/HomeView.h"
#include "numbers_ui/MessageCardView.h"
#include "numbers_ui/MessageStackType.h"
#include "numbers_ui/CountryCardView.h"
#include "numbers_ui/CountryList.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/PhoneCardView.h"
#include "numbers_ui/PhoneNumberView.h"
#include "settings_ui/HistoryView.h"
#include "settings_ui/SettingsView.h"
#include "settings_ui/GroupedList.h"
#include "ui/navigation/NavigationStack.h"
#include "support/Settle.h"

using namespace std::chrono_literals;
using platform::Remote;
namespace SdkCallLog = platform::SdkCallLog;

namespace {

// The entries of the log that start with one of `prefixes`, in order.
QStringList entriesStarting(const QStringList& prefixes)
{
    QStringList out;
    for (const QString& entry : SdkCallLog::entries())
        for (const QString& prefix : prefixes)
            if (entry.startsWith(prefix)) {
                out << entry;
                break;
            }
    return out;
}

int requestsFor(const sandbox::Sandbox& server, const QString& path)
{
    return static_cast<int>(server.requests().count(path));
}

// A returning user: `country` and `number` stored as the chosen ones.
void storeChosenNumber(const Country& country, const QString& number)
{
    platform::UserDefaults::standard().setData(defaults_key::chosenCountry,
                                               QJsonDocument(country.toJson()).toJson(QJsonDocument::Compact));
    platform::UserDefaults::standard().setData(defaults_key::chosenPhoneNumber,
                                               QJsonDocument(PhoneNumber(number).toJson()).toJson(QJsonDocument::Compact));
}

// The root view in a window of its own, shown and active, with the splash out of the way.
struct ShownContent {
    PhoneWindow window;
    ContentView* content = new ContentView;

    ShownContent()
    {
        window.setRootView(content);
        content->splash()->hide();
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    MainView* tabs() const { return qobject_cast<MainView*>(content->rootContent()); }
};

// A returning user whose history holds the current number and one other.
void storeChoiceAndHistory()
{
    RequestViewModel probe;
    QTRY_VERIFY(!probe.localCountries().isEmpty());
    const Country country = probe.localCountries().first();
    storeChosenNumber(country, QStringLiteral("+1 555 010 0001"));
    const double now = double(QDateTime::currentSecsSinceEpoch());
    QJsonArray history;
    history.append(History{country, PhoneNumber(QStringLiteral("+1 555 010 0001")), std::nullopt, now - 60}.toJson());
    history.append(History{country, PhoneNumber(QStringLiteral("+1 555 010 0002")), std::nullopt, now - 3600}.toJson());
    platform::UserDefaults::standard().setData(defaults_key::history, QJsonDocument(history).toJson(QJsonDocument::Compact));
}

// A returning user whose number is the sandbox's busiest: the United States' first.
void storeTheBusiestNumber()
{
    RequestViewModel probe;
    QTRY_VERIFY(!probe.localCountries().isEmpty());
    for (const Country& c : probe.localCountries())
        if (c.name == QStringLiteral("United States"))
            storeChosenNumber(c, QStringLiteral("+1 555 010 0001"));
}

// The app as a new launch finds it: no key pressed yet (a press of the mouse, as far as the
// focus rings are concerned).
void forgetTheKeyboard()
{
    keyboard::forget();
}

// Where the focus is looked at for its ring.
enum class RingCase { ShareSheet, NumberSheet, HistoryRow, CurrentNumberCard, FullScreenAd };

// Lets the ads arrive on the test clock, and closes what covers the screen meanwhile: the
// full-screen native ad and any ad card presented over it.
void settleAds(platform::dispatch::ManualClock& clock, PhoneWindow* window)
{
    for (int round = 0; round < 8; ++round) {
        clock.advance(1000ms);
        settle();
        QWidget* overlay = a11y::activeOverlay(window);
        if (auto* xmark = qobject_cast<NativeAdView_XMARK*>(overlay)) {
            xmark->closeMark()->click();
        } else if (auto* card = qobject_cast<ads::AdCardView*>(overlay)) {
            if (card->continueButton() && card->continueButton()->isVisible())
                card->continueButton()->click();
            else if (card->isCloseMarkShown())
                card->closeButton()->click();
            else
                clock.advance(6000ms);
        }
    }
    clock.advance(3000ms);
    settle();
}

// `app` shown and active, its splash's timeline run on `clock` to its end.
bool showPastTheSplash(FerrowApp& app, platform::dispatch::ManualClock& clock)
{
    app.show();
    app.window()->activateWindow();
    if (!QTest::qWaitForWindowActive(app.window()))
        return false;
    clock.advance(1500ms);
    clock.advance(1000ms);
    return true;
}

// A widget as a failure message names it: its name for readers (else its class) and where it
// stands in the window.
bool inside(const QWidget* outer, const QWidget* widget)
{
    return widget && (outer == widget || outer->isAncestorOf(widget));
}

QString describe(QWidget* widget)
{
    if (!widget)
        return QStringLiteral("nothing");
    const QRect frame(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
    QString name = QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    if (name.isEmpty())
        name = QString::fromLatin1(widget->metaObject()->className());
    return QStringLiteral("\"%1\" at %2,%3").arg(name.left(30)).arg(frame.x()).arg(frame.y());
}

// Whether `b` stands before `a` on screen as they stand now: above it, or beside it on the same
// line and leading.
bool standsBefore(QWidget* b, QWidget* a)
{
    const QRect fa(a->mapTo(a->window(), QPoint(0, 0)), a->size());
    const QRect fb(b->mapTo(b->window(), QPoint(0, 0)), b->size());
    if (fb.top() + fb.height() <= fa.top())
        return true;
    if (fa.top() + fa.height() <= fb.top())
        return false;
    return fb.center().x() < fa.center().x();
}

// A round of Tabs: the stops met, each once, with where they stood when they had the focus; each
// step that led up the screen (or back along a line); and the stops that were out of sight when
// they had the focus (scrolled away or cut off).
struct Round {
    QList<QWidget*> stops;
    QStringList shown;
    QStringList back;
    QStringList unseen;
    QStringList underBanner;
};

// Whether `stop`, scrolled by a list that runs under a shown banner, stands under that banner or
// less than the focus margin clear of it (a banner is a bar over the list like the others).
bool standsUnderABanner(QWidget* stop)
{
    QWidget* window = stop->window();
    for (auto* banner : window->findChildren<BannerView*>()) {
        QWidget* frame = banner->bannerFrame();
        if (!frame || !banner->isVisible() || banner->bannerOpacity() < 1 || inside(banner, stop))
            continue;
        const QRect covered(frame->mapTo(window, QPoint(0, 0)), frame->size());
        for (QWidget* w = stop->parentWidget(); w; w = w->parentWidget()) {
            auto* area = qobject_cast<QScrollArea*>(w);
            if (!area)
                continue;
            const QRect room(area->viewport()->mapTo(window, QPoint(0, 0)), area->viewport()->size());
            const QRect at(stop->mapTo(window, QPoint(0, 0)), stop->size());
            if (room.intersects(covered) && at.intersects(covered.adjusted(0, -view::kFocusMargin, 0, 0)))
                return true;
        }
    }
    return false;
}

// Goes round with Tab from where the focus is (from the start of the round when nowhere) until
// the focus comes back. Each step compares its two ends where they stand when the second one has
// the focus, so a list scrolled to what has the focus is compared as it shows. A round in the
// order the screen is drawn has one step back: from its last stop to its first; and each stop is
// in sight when it has the focus.
Round roundOfTabs(QWidget* window, int limit = 200)
{
    Round round;
    QWidget* previous = nullptr;
    for (int i = 0; i < limit; ++i) {
        keyboard::press(window, Qt::Key_Tab);
        settle();  // laid out again, as between two presses
        QWidget* now = QApplication::focusWidget();
        if (!now)
            break;
        if (previous && standsBefore(now, previous))
            round.back << describe(previous) + QStringLiteral(" -> ") + describe(now);
        if (!round.stops.isEmpty() && now == round.stops.first())
            return round;
        if (now->visibleRegion().isEmpty())
            round.unseen << describe(now);
        if (standsUnderABanner(now))
            round.underBanner << describe(now);
        round.stops << now;
        round.shown << describe(now);
        previous = now;
    }
    round.back << QStringLiteral("the round does not come back to its start");
    return round;
}

// How the journey without a mouse is made: keys alone, or a reader's press actions.
enum class Hands { Keyboard, Reader };

// Where a round of Tabs is looked at.
enum class Walk { NumberList, EMailBuilder, EMailInbox, Conversation, Senders, Recent, Identity, Settings };

}  // namespace

Q_DECLARE_METATYPE(RingCase)
Q_DECLARE_METATYPE(Walk)
Q_DECLARE_METATYPE(Tab)
Q_DECLARE_METATYPE(Hands)

class TestApp : public QObject {
    Q_OBJECT

    sandbox::Sandbox m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        animation::setEnabled(false);
    }

    void init()
    {
        platform::UserDefaults::standard().clear();
        platform::RemoteAddresses::reset();
        QVERIFY(useSandboxSites(m_server));
        QVERIFY(platform::RemoteAddresses::set(Remote::FakeNameService, m_server.urlFor("/fakename")));
        QVERIFY(platform::RemoteAddresses::set(Remote::MakerWebsite, m_server.urlFor("/web")));
        m_server.clearRequests();
        SdkCallLog::clear();
        // No ad loaded by an earlier test comes up by itself.
        ads::script::reset();
        OpenAd::resetSharedForTesting();
        MailServiceViewModel::resetSelectedEmailForTesting();
    }

    void theWindowTellsWhereTheAppStands()
    {
        using Phase = platform::AppLifecycle::State;
        platform::AppLifecycle& lifecycle = platform::AppLifecycle::instance();
        QWidget window;
        new WindowLifecycle(&window);
        QCOMPARE(lifecycle.state(), Phase::Inactive);  // not started until first shown
        QStringList seen;
        QObject listener;
        connect(&lifecycle, &platform::AppLifecycle::didBecomeActive, &listener, [&] { seen << "active"; });
        connect(&lifecycle, &platform::AppLifecycle::didEnterBackground, &listener, [&] { seen << "background"; });
        // The window system reports state changes on its own time: let each one land.
        const auto settle = [] { QTest::qWait(50); };

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        settle();
        window.showMinimized();
        QTRY_COMPARE(lifecycle.state(), Phase::Background);
        settle();
        window.showNormal();
        QTRY_COMPARE(lifecycle.state(), Phase::Active);
        settle();
        // Focus moving to another window is no trip to the background.
        QWidget other;
        other.show();
        other.activateWindow();
        settle();
        QCOMPARE(lifecycle.state(), Phase::Active);
        window.hide();
        QCOMPARE(lifecycle.state(), Phase::Background);
        window.show();
        QCOMPARE(lifecycle.state(), Phase::Active);
        settle();
        QCOMPARE(seen, (QStringList{"active", "background", "active", "background", "active"}));
    }

    void launchRunsTheDelegatesInOrderAndShowsTheChooserUnderTheSplash()
    {
        // A later launch: tracking was answered before, so the splash only waits and fades.
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        platform::dispatch::ManualClock clock;
        FerrowApp app;

        const QStringList launch = entriesStarting({"analytics.", "tasks.register", "push.", "attribution1.", "deeplink."});
        QCOMPARE(launch, (QStringList{
                             "analytics.configure",
                             "tasks.register com.altobay.Ferrow.fetching",
                             "tasks.register com.altobay.Ferrow.cleaning",
                             "push.setLogLevel 6",
                             "push.initialize",
                             "attribution1.setLogLevel info",
                             "attribution1.start",
                             launch.value(7),
                         }));
        QVERIFY(launch.value(7).startsWith("deeplink.instance"));

        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        ContentView* content = app.contentView();
        QVERIFY(content->splashIsPresented());
        // First run: no country yet, so the chooser stands under the splash.
        auto* chooser = qobject_cast<CustomNavigationView*>(content->rootContent());
        QVERIFY(chooser);
        QCOMPARE(chooser->title(), std::optional<QString>("Select Country"));
        QCOMPARE(chooser->placeHolder(), QString("Phone Code or Country..."));
        screenshot::save(app.window(), "app_launch_splash");

        // Showing the window is an activation: tracking is asked for again.
        QVERIFY(SdkCallLog::entries().contains("tracking.requestAuthorization"));

        clock.advance(1500ms);
        QVERIFY(content->splashIsPresented());  // fading
        clock.advance(1000ms);
        QVERIFY(!content->splashIsPresented());
        QTRY_VERIFY(!content->splash());

        // The search field feeds the chooser's search text; Cancel empties it.
        chooser->searchField()->setFocus();
        QTest::keyClicks(chooser->searchField(), "+44");
        QCOMPARE(content->searchTerm(), QString("+44"));
        screenshot::save(app.window(), "app_chooser");
        chooser->cancelButton()->click();
        QCOMPARE(content->searchTerm(), QString());
    }

    void theRootViewMakesTheAppWideModelsOnce()
    {
        MailServiceViewModel::resetSelectedEmailForTesting();
        platform::UserDefaults::standard().setString("selected_email", "kit.fox@example.com");
        ContentView content;
        // The stored address is loaded when the root view makes the mail model, before any screen.
        platform::UserDefaults::standard().setString("selected_email", "changed@example.com");
        QCOMPARE(MailServiceViewModel::selectedEmail(), std::optional<QString>("kit.fox@example.com"));
        QVERIFY(content.mailServiceVM()->mails().isEmpty());
        QCOMPARE(content.tMailAlertVM()->shouldPresent(), false);
        QCOMPARE(content.copyVM()->copied(), false);
        MailServiceViewModel::resetSelectedEmailForTesting();
    }

    void aStoredCountryShowsTheTabBarFromTheFirstFrame()
    {
        RequestViewModel probe;
        QTRY_VERIFY(!probe.localCountries().isEmpty());
        storeChosenNumber(probe.localCountries().first(), QStringLiteral("+1 555 010 0001"));
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Denied);

        PhoneWindow window;
        auto* content = new ContentView;
        window.setRootView(content);
        QVERIFY(qobject_cast<MainView*>(content->rootContent()));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        content->splash()->hide();
        screenshot::save(&window, "app_tabbar");
    }

    // The Identity tab in the whole app: generate, save, leave for another tab and come back, and
    // reopen the saved identity from the list.
    void anIdentityIsGeneratedSavedAndReopened()
    {
        RequestViewModel probe;
        QTRY_VERIFY(!probe.localCountries().isEmpty());
        storeChosenNumber(probe.localCountries().first(), QStringLiteral("+1 555 010 0001"));
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Denied);

        platform::dispatch::ManualClock clock;
        ShownContent shown;
        ContentView* content = shown.content;
        PhoneWindow& window = shown.window;
        MainView* main = shown.tabs();
        QVERIFY(main);
        QTest::mouseClick(main->tabItem(Tab::fakeGenerator), Qt::LeftButton);
        auto* tab = qobject_cast<FakeGeneratorView*>(main->screen(Tab::fakeGenerator));
        QVERIFY(tab);
        QVERIFY(tab->isVisible());

        tab->optionsView()->genderPicker()->segment(FakeGender::Female)->click();
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->fakeIdentity().has_value());
        QCOMPARE(requestsFor(m_server, "/fakename/english-united-states/female"), 1);
        clock.advance(FakeGeneratorView::kEnableDelay);
        QVERIFY(tab->body()->isEnabled());
        const FakeIdentity generated = *tab->fakeIdentity();
        QCOMPARE(generated.gender, FakeGender::Female);
        screenshot::save(&window, "app_identity_result");

        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        QTest::keyClicks(tab->saveDialogView()->nameField(), QStringLiteral("Journey"));
        QTest::mouseClick(tab->saveDialogView()->saveButton(), Qt::LeftButton);
        QCOMPARE(content->requestVM()->savedIdentities().size(), 1);
        clock.advance(2s);

        // Away to Messages, back to a new identity, then the saved one from the list.
        QTest::mouseClick(main->tabItem(Tab::home), Qt::LeftButton);
        QVERIFY(!tab->isVisible());
        QTest::mouseClick(main->tabItem(Tab::fakeGenerator), Qt::LeftButton);
        QVERIFY(tab->isVisible());
        QCOMPARE(tab->fakeIdentity(), std::optional(generated));
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);  // back to the options
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->fakeIdentity().has_value());
        clock.advance(FakeGeneratorView::kEnableDelay);
        QVERIFY(tab->fakeIdentity() != std::optional(generated));

        QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
        SavedIdentitiesView* list = tab->savedIdentitiesView();
        QVERIFY(list->isVisible());
        SavedIdentityMenuItemView* row = list->list()->rowWidget(0);
        QCOMPARE(row->nameLabel()->text(), QStringLiteral("Journey"));
        screenshot::save(&window, "app_identity_saved_list");
        QTest::mouseClick(row, Qt::LeftButton);
        QCOMPARE(tab->fakeIdentity(), std::optional(generated));
        QVERIFY(!list->isVisible());
        QCOMPARE(requestsFor(m_server, "/fakename/english-united-states/female"), 2);
        settle();
    }

    // A quick user with every move on: taps land on the new state while the old one still fades,
    // a change taken back mid-way lands where it was sent, and once everything has come to rest
    // no widget is left unseen and nothing lies over the screens.
    void aQuickUserWithMotionOn()
    {
        // A sandbox of its own, whose configuration has no ads: nothing comes over the screens.
        sandbox::Sandbox server;
        QVERIFY(server.start());
        QVERIFY(useSandboxSites(server));
        QVERIFY(platform::RemoteAddresses::set(Remote::FakeNameService, server.urlFor("/fakename")));
        server.setPage(QStringLiteral("/config/Pold/iOS/ferrow_config.json"),
                       QJsonDocument(AppConfiguration::adsOffPreset().toJson()).toJson(), "application/json");
        RequestViewModel probe;
        QTRY_VERIFY(!probe.localCountries().isEmpty());
        storeChosenNumber(probe.localCountries().first(), QStringLiteral("+1 555 010 0001"));
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Denied);
        animation::setEnabled(true);
        const auto off = qScopeGuard([] { animation::setEnabled(false); });
        platform::dispatch::ManualClock clock;
        AnimationClock frames;
        ShownContent shown;
        PhoneWindow& window = shown.window;
        ContentView* content = shown.content;
        MainView* main = shown.tabs();
        QVERIFY(main);
        const auto atRest = [&] {
            frames.settle();
            QVERIFY(window.findChildren<motion::TransitionLayer*>().isEmpty());
            for (QWidget* w : window.findChildren<QWidget*>())
                QVERIFY2(!w->isVisible() || w->mask().isEmpty() || w->mask().intersects(w->rect()),
                         qPrintable(w->metaObject()->className()));
        };

        // Messages: the switch sent back before it settles, and a sender opened meanwhile.
        auto* home = qobject_cast<HomeView*>(main->screen(Tab::home));
        QVERIFY(home);
        clock.advance(1000ms);  // the tab's first read, 0.1 s after it appeared
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->senderCard(QStringLiteral("Orbix")), 5000);
        QTest::mouseClick(home->tabButton(MessageStackType::RECENT), Qt::LeftButton);
        frames.advance(100ms);
        QTest::mouseClick(home->tabButton(MessageStackType::SENDERS), Qt::LeftButton);
        frames.advance(100ms);
        QTest::mouseClick(home->messagesView()->senderCard(QStringLiteral("Orbix")), Qt::LeftButton);
        RequestViewModel* hub = content->requestVM();
        QVERIFY(hub->conversation_isPresented());
        frames.advance(100ms);
        // Back, tapped through the window where it is drawn while the page still slides in; the
        // finger comes up three frames later, the slide having carried the button on meanwhile.
        QAbstractButton* back = content->findChild<ConversationView*>()->backButton();
        const QPoint at = back->mapTo(&window, back->rect().center());
        QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        frames.advance(48ms);
        QVERIFY(!back->rect().contains(back->mapFrom(&window, at)));
        QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
        atRest();
        QVERIFY(!hub->conversation_isPresented());
        QCOMPARE(home->messagesView()->shownList(), home->messagesView()->sendersList());
        QCOMPARE(home->panelValue(), 1.0);

        // Identity: generate, save under a name and reopen it, each tap before the last move ends.
        QTest::mouseClick(main->tabItem(Tab::fakeGenerator), Qt::LeftButton);
        auto* tab = qobject_cast<FakeGeneratorView*>(main->screen(Tab::fakeGenerator));
        QVERIFY(tab);
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->fakeIdentity().has_value());
        frames.advance(100ms);
        clock.advance(FakeGeneratorView::kEnableDelay);
        frames.advance(100ms);
        QTest::mouseClick(tab->saveButton(), Qt::LeftButton);
        frames.advance(100ms);
        QTest::keyClicks(tab->saveDialogView()->nameField(), QStringLiteral("Quick"));
        QTest::mouseClick(tab->saveDialogView()->saveButton(), Qt::LeftButton);
        QCOMPARE(hub->savedIdentities().size(), 1);
        frames.advance(100ms);
        clock.advance(2s);  // the check mark goes
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);  // back to the options
        frames.advance(100ms);
        QVERIFY(!tab->fakeIdentity());
        QTest::mouseClick(tab->generateButton(), Qt::LeftButton);
        QTRY_VERIFY(tab->fakeIdentity().has_value());
        clock.advance(FakeGeneratorView::kEnableDelay);
        frames.advance(100ms);
        QTest::mouseClick(tab->savedIdentitiesButton(), Qt::LeftButton);
        frames.advance(100ms);
        QTest::mouseClick(tab->savedIdentitiesView()->list()->rowWidget(0), Qt::LeftButton);
        atRest();
        QCOMPARE(tab->fakeIdentity(), std::optional(hub->savedIdentities().first().identity));
        QVERIFY(!tab->savedIdentitiesView()->isVisible());
        QVERIFY(tab->resultsView()->isVisible());
        settle();
    }

    void scrapingConfigurationFetchesCountriesOnlyWhileTheListIsEmpty_data()
    {
        QTest::addColumn<bool>("listsCountries");
        QTest::addColumn<int>("countryReads");
        QTest::newRow("countries arrived first: no second read") << true << 1;
        QTest::newRow("no countries found: read again") << false << 2;
    }
    void scrapingConfigurationFetchesCountriesOnlyWhileTheListIsEmpty()
    {
        QFETCH(bool, listsCountries);
        QFETCH(int, countryReads);
        sandbox::Sandbox server;
        QVERIFY(server.start());
        platform::RemoteAddresses::set(Remote::ConfigServer, server.urlFor("/config"));
        platform::RemoteAddresses::set(Remote::FirstSite, server.urlFor("/site1"));
        if (!listsCountries)
            server.setPage("/site1/en", "<html><body><p>Nothing here today.</p></body></html>");
        // The scraping configuration arrives well after the first country read has ended.
        server.setDelay("/config/Pold/Inboxly/scraping_config.json", 600);

        ContentView content;
        QSignalSpy scraping(content.appConfigVM(), &AppConfigViewModel::scrapingConfigChanged);
        QTRY_COMPARE_WITH_TIMEOUT(scraping.count(), 1, 5000);
        QTRY_COMPARE(requestsFor(server, "/site1/en"), countryReads);
        QTest::qWait(300);
        QCOMPARE(requestsFor(server, "/site1/en"), countryReads);
        QCOMPARE(content.requestVM()->countries().isEmpty(), !listsCountries);
    }

    void choosingANumberResetsTheBannerTap()
    {
        ContentView content;
        RequestViewModel* hub = content.requestVM();
        QTRY_VERIFY(!hub->localCountries().isEmpty());
        content.appConfigVM()->setBannerTapped(true);
        hub->chooseNumber(hub->localCountries().first(), PhoneNumber(QStringLiteral("+1 555 010 0001")), false);
        QCOMPARE(content.appConfigVM()->bannerTapped(), false);
        // Choosing the first number also swaps the chooser for the tab bar.
        QVERIFY(qobject_cast<MainView*>(content.rootContent()));
    }

    // A returning user, against the sandbox: once the configuration (native ads on, the banner
    // path) has arrived and the splash's consent step has let ads load, the full-screen ad lies
    // over the tabs. While it waits the tabs work; revealed, it keeps them; dismissed, it goes.
    void theFullScreenAdCoversTheTabsOnce()
    {
        RequestViewModel probe;
        QTRY_VERIFY(!probe.localCountries().isEmpty());
        storeChosenNumber(probe.localCountries().first(), QStringLiteral("+1 555 010 0001"));
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        ads::script::reset();
        OpenAd::resetSharedForTesting();

        platform::dispatch::ManualClock clock;
        PhoneWindow window;
        auto* content = new ContentView;
        window.setRootView(content);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* main = qobject_cast<MainView*>(content->rootContent());
        QVERIFY(main);
        QTRY_VERIFY_WITH_TIMEOUT(content->appConfigVM()->configuration().has_value(), 5000);
        NativeAdView_XMARK* overlay = main->findChild<NativeAdView_XMARK*>();
        QVERIFY(overlay);
        QCOMPARE(overlay->geometry(), main->rect());  // over the tabs and the tab bar
        QVERIFY(!overlay->content());  // ads may not load yet

        // The splash reads the answered tracking status, gathers consent, lets ads load and fades.
        for (int i = 0; i < 40 && (!content->appConfigVM()->canLoadAd() || content->splashIsPresented()); ++i)
            clock.advance(100ms);
        QVERIFY(content->appConfigVM()->canLoadAd());
        QVERIFY(!content->splashIsPresented());
        QTRY_VERIFY(!content->splash());
        QVERIFY(overlay->fallbackBanner());

        // Waiting: a click on a tab reaches it.
        const auto clickTab = [&](Tab tab) {
            QAbstractButton* item = main->tabItem(tab);
            QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, item->mapTo(&window, item->rect().center()));
            return content->requestVM()->selectedTab() == tab;
        };
        QVERIFY(clickTab(Tab::fakeGenerator));

        clock.advance(ads::kLoadDelay);  // the banner arrives
        QVERIFY(overlay->isSet());
        clock.advance(3000ms);
        QVERIFY(overlay->isTakingInput());
        QVERIFY(!clickTab(Tab::profile));
        clock.advance(4000ms);
        QVERIFY(overlay->showXMark());
        screenshot::save(&window, "app_fullscreen_ad_over_tabs");

        overlay->dismissButton()->click();
        QVERIFY(clickTab(Tab::tMail));
        clock.advance(2000ms);
        QVERIFY(!overlay->content());
        QVERIFY(clickTab(Tab::home));
        OpenAd::resetSharedForTesting();
    }

    // Where and when the ads are asked for, counted per ad unit by the ad stand-in, for a returning
    // user with an address against the sandbox, once the configuration (native ads on or off) is in
    // and ads may load. The tabs' screens are made when first shown: Messages at once (its anchored
    // banner, and ad rows among the senders while native ads are on), EMail and Identity only when
    // the user goes there (the inbox's banner and card, the Identity tab's banner: its card waits
    // for an identity). Each presentation of a conversation brings its own anchored banner and,
    // while native ads are on, its own inline banner. The full-screen ad's banner stands over the
    // tabs while native ads are on.
    void adsAreAskedForWhereTheirScreensShow_data()
    {
        QTest::addColumn<bool>("nativeAds");
        QTest::addColumn<bool>("otherTabs");
        QTest::newRow("native ads off, Messages only") << false << false;
        QTest::newRow("native ads off, every tab") << false << true;
        QTest::newRow("native ads on, Messages only") << true << false;
        QTest::newRow("native ads on, every tab") << true << true;
    }
    void adsAreAskedForWhereTheirScreensShow()
    {
        QFETCH(bool, nativeAds);
        QFETCH(bool, otherTabs);
        const QString configPath = QStringLiteral("/config") + AppConfigViewModel::kConfigurationPath;
        const platform::Result<QByteArray> served = platform::http::getUtf8(QUrl(m_server.urlFor(configPath)));
        QVERIFY(served);
        const QJsonObject config = QJsonDocument::fromJson(served.value()).object();
        m_server.setPage(configPath,
                         QJsonDocument(withChange(config, {"admob", "native_ad_enabled"}, nativeAds)).toJson(),
                         QByteArrayLiteral("application/json"));
        const auto restoreConfig = qScopeGuard(
            [&] { m_server.setPage(configPath, served.value(), QByteArrayLiteral("application/json")); });
        {
            RequestViewModel probe;
            QTRY_VERIFY(!probe.localCountries().isEmpty());
            storeChosenNumber(probe.localCountries().first(), QStringLiteral("+1 555 010 0001"));
        }
        platform::UserDefaults::standard().setString(defaults_key::selectedEmail, QStringLiteral("kit.fox@example.com"));
        MailServiceViewModel::resetSelectedEmailForTesting();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Denied);
        ads::script::reset();
        OpenAd::resetSharedForTesting();
        AdViewsState::shared() = AdViewsState{};  // no ad cached by the app of an earlier test
        const auto loads = [](const QString& unit) { return ads::script::loadCount(unit); };

        platform::dispatch::ManualClock clock;
        ShownContent shown;
        ContentView* content = shown.content;
        MainView* main = shown.tabs();
        QVERIFY(main);
        RequestViewModel* hub = content->requestVM();
        QTRY_VERIFY_WITH_TIMEOUT(content->appConfigVM()->configuration().has_value(), 5000);
        QCOMPARE(content->appConfigVM()->configuration()->admob.native_ad_enabled, nativeAds);
        clock.advance(100ms);  // the Messages tab's first read
        QTRY_VERIFY_WITH_TIMEOUT(!hub->senders().isEmpty(), 5000);
        settle();
        QCOMPARE(loads(ads::units::banner()), 0);  // not before ads may load

        content->appConfigVM()->loadAds();
        QCOMPARE(loads(ads::units::banner()), 1);  // the Messages tab's
        QCOMPARE(loads(ads::units::overlayBanner()), nativeAds ? 1 : 0);
        QCOMPARE(loads(ads::units::nativeRows()) > 0, nativeAds);
        QCOMPARE(loads(ads::units::nativeFullWidth()), 0);
        QCOMPARE(loads(ads::units::conversationBanner()), 0);
        QVERIFY(!main->screen(Tab::tMail) && !main->screen(Tab::fakeGenerator));

        if (otherTabs) {
            for (Tab tab : {Tab::tMail, Tab::fakeGenerator, Tab::profile, Tab::home})
                hub->setSelectedTab(tab);
            QVERIFY(main->screen(Tab::tMail) && main->screen(Tab::fakeGenerator));
        }
        const int tabBanners = 1 + (otherTabs ? 2 : 0);
        QCOMPARE(loads(ads::units::banner()), tabBanners);
        QCOMPARE(loads(ads::units::nativeFullWidth()), nativeAds && otherTabs ? 1 : 0);  // the inbox's card

        // A conversation opened twice.
        for (int presentation = 1; presentation <= 2; ++presentation) {
            hub->setSelectedConversation(hub->senders().value(nativeAds ? 1 : 0));
            hub->setConversation_isPresented(true);
            QCOMPARE(loads(ads::units::banner()), tabBanners + presentation);
            QCOMPARE(loads(ads::units::conversationBanner()), nativeAds ? presentation : 0);
            hub->setConversation_isPresented(false);
        }
        QCOMPARE(loads(ads::units::overlayBanner()), nativeAds ? 1 : 0);
        settle();
        OpenAd::resetSharedForTesting();
        MailServiceViewModel::resetSelectedEmailForTesting();
    }

    void everyActivationOffersTheAppOpenAd()
    {
        ads::script::reset();
        OpenAd::resetSharedForTesting();
        PhoneWindow window;
        auto* content = new ContentView;
        window.setRootView(content);
        content->splash()->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // An activation before any ad has loaded shows nothing.
        platform::AppLifecycle& lifecycle = platform::AppLifecycle::instance();
        lifecycle.setState(platform::AppLifecycle::State::Background);
        lifecycle.setState(platform::AppLifecycle::State::Active);
        QVERIFY(!OpenAd::openAdWasShown());

        ads::script::queueLoad(ads::units::appOpen(), ads::LoadOutcome{ads::LoadOutcome::Kind::Fill, {}, 0ms, {}});
        OpenAd::shared().loadAd();
        QTRY_VERIFY(OpenAd::shared().hasAd());
        lifecycle.setState(platform::AppLifecycle::State::Background);
        lifecycle.setState(platform::AppLifecycle::State::Active);
        QVERIFY(OpenAd::openAdWasShown());
        screenshot::save(&window, "app_open_ad");
        OpenAd::resetSharedForTesting();
    }

    // What a new user does, against the sandbox: the first launch shows the chooser with the
    // sandbox's countries in their sections; a search takes the screen and narrows them; a country
    // opens its numbers; a tap on one takes it and the tabs show (the chooser goes once the tap is
    // handled). The choice, the count and the history are there again after a restart, Settings
    // included, whose legal pages open on the sandbox's stand-in for the maker's website.
    void firstRunJourney()
    {
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        ChosenNumbers::resetForTesting();
        PhoneNumber taken;
        {
            auto app = std::make_unique<FerrowApp>();
            ContentView* content = app->contentView();
            {
                platform::dispatch::ManualClock clock;  // the splash's timeline
                app->show();
                QVERIFY(QTest::qWaitForWindowExposed(app->window()));
                clock.advance(1500ms);
                clock.advance(1000ms);
            }
            QTRY_VERIFY(!content->splash());
            auto* nav = qobject_cast<CustomNavigationView*>(content->rootContent());
            QVERIFY(nav);
            auto* chooser = qobject_cast<ChoosePhoneView*>(nav->rootView());
            QVERIFY(chooser);
            CountryListView* list = chooser->countryList();
            QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::List, 5000);
            QCOMPARE(list->shownSections(), (QList<Continents>{Continents::North_America, Continents::Europe}));
            QVERIFY(!nav->searchField()->hasFocus());
            screenshot::save(app->window(), "journey_chooser");

            QTest::mouseClick(nav->searchField(), Qt::LeftButton);
            QTest::keyClicks(nav->searchField(), "fra");
            QCOMPARE(content->searchTerm(), QString("fra"));
            QCOMPARE(list->shownSections(), QList<Continents>{Continents::Europe});
            QVERIFY(nav->isTitleBarHidden());
            QTRY_COMPARE(nav->searchBar()->mapTo(nav, QPoint(0, 0)).y(), 0);
            screenshot::save(app->window(), "journey_chooser_searching");
            CountryCardView* france = list->card(Continents::Europe, "France");
            QVERIFY(france && france->isVisible());
            QVERIFY(!list->card(Continents::Europe, "Germany")->isVisible());
            QTest::mouseClick(france, Qt::LeftButton);

            auto* numbers = qobject_cast<PhoneNumberView*>(nav->visibleView());
            QVERIFY(numbers);
            QVERIFY(numbers->firstSetup());
            QVERIFY(!nav->searchField()->hasFocus());  // the keyboard goes with the chooser
            QTRY_COMPARE_WITH_TIMEOUT(numbers->page(), PhoneNumberView::Page::List, 5000);
            QTRY_VERIFY_WITH_TIMEOUT(numbers->list()->model()->count() >= 1, 5000);
            screenshot::save(app->window(), "journey_numbers");
            NumberCardView* card = numbers->list()->rowWidget(0);
            taken = card->phone();
            const QPointer<QWidget> firstRun = nav;
            QTest::mouseClick(card, Qt::LeftButton);

            // The tabs, in place of the first-run screens, which go once the tap is handled.
            auto* tabs = qobject_cast<MainView*>(content->rootContent());
            QVERIFY(tabs);
            QTRY_VERIFY(!firstRun);
            QCOMPARE(content->findChildren<MainView*>().size(), 1);
            QCOMPARE(content->requestVM()->currentNumber(), std::optional(taken));
            QCOMPARE(content->requestVM()->currentCountry()->name, QString("France"));
            QCOMPARE(ChosenNumbers::shared().count(), 1);
            QCOMPARE(content->requestVM()->selectedTab(), Tab::home);
            screenshot::save(app->window(), "journey_tabs");
        }

        // A restart: the tabs from the first frame, with the same choice, count and history.
        ChosenNumbers::resetForTesting();
        FerrowApp again;
        ContentView* content = again.contentView();
        auto* tabs = qobject_cast<MainView*>(content->rootContent());
        QVERIFY(tabs);
        QCOMPARE(content->requestVM()->currentNumber(), std::optional(taken));
        QCOMPARE(ChosenNumbers::shared().count(), 1);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(again.window()));
        content->splash()->hide();
        QTRY_COMPARE(content->requestVM()->historyList().size(), 1);
        QCOMPARE(content->requestVM()->historyList().first().phoneNumber, std::optional(taken));

        tabs->tabItem(Tab::profile)->click();
        auto* settings = qobject_cast<SettingsView*>(tabs->screen(Tab::profile));
        QVERIFY(settings);
        settings->row("History")->click();
        auto* stack = qobject_cast<NavigationStack*>(tabs->page(Tab::profile));
        auto* history = qobject_cast<HistoryView*>(stack->visibleView());
        QVERIFY(history);
        QTRY_VERIFY(history->row(0));
        QCOMPARE(history->row(0)->entry().phoneNumber, std::optional(taken));
        screenshot::save(again.window(), "journey_history");
        stack->pop();

        // Every legal row opens a page the sandbox serves.
        QList<QUrl> opened;
        platform::Application::setOpener([&opened](const QUrl& url) {
            opened << url;
            return true;
        });
        const auto restoreOpener = qScopeGuard([] { platform::Application::setOpener({}); });
        for (const char* title : {"Privacy Policy", "Terms of Service", "EULA"})
            settings->row(title)->click();
        QCOMPARE(opened.size(), 3);
        for (const QUrl& url : opened) {
            QVERIFY2(url.toString().startsWith(m_server.urlFor("/web/")), qPrintable(url.toString()));
            const platform::Result<platform::http::Response> page = platform::http::get(url);
            QVERIFY(page.ok());
            QCOMPARE(page->status, 200);
        }
    }

    // A returning user reads SMS, against the sandbox and on the test clock: the tab lists the
    // chosen number's SMS by sender; an SMS that arrives shows at the top after the next tick, with
    // one notification and an unread badge, its long link whole in the recent list and in the
    // conversation; opening its conversation marks it seen and the badge goes. After a restart the
    // marks are still there.
    void messagesJourney()
    {
        const QString busiest = QStringLiteral("+1 555 010 0001");
        const QString newest = QStringLiteral("Zephyr: 771204 is your code. Or confirm at https://verify.example.com/c?token=") +
                               QString(240, QLatin1Char('Z'));
        // A message's text shows whole in `label`: every character on one of its lines, and the
        // label as high as they are.
        const auto showsWhole = [&newest](PlainLabel* label) {
            const wrapped::Lines& lines = label->lines();
            return label->text() == newest && !lines.cut && lines.count() > 5 && label->height() >= lines.height() &&
                   lines.lines.join(QString()).remove(QLatin1Char(' ')) == QString(newest).remove(QLatin1Char(' '));
        };
        {
            RequestViewModel probe;
            QTRY_VERIFY(!probe.localCountries().isEmpty());
            Country us;
            for (const Country& c : probe.localCountries())
                if (c.name == QStringLiteral("United States"))
                    us = c;
            storeChosenNumber(us, busiest);
        }
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        const qsizetype notifiedBefore = NotificationManager::shared().recorded().size();

        const auto tabOf = [](FerrowApp& app) {
            auto* tabs = qobject_cast<MainView*>(app.contentView()->rootContent());
            return tabs ? qobject_cast<HomeView*>(tabs->screen(Tab::home)) : nullptr;
        };
        const auto start = [](FerrowApp& app, platform::dispatch::ManualClock& clock) {
            app.show();
            QVERIFY(QTest::qWaitForWindowExposed(app.window()));
            clock.advance(1500ms);  // the splash, and the tab's first read 0.1 s after it appeared
            clock.advance(1000ms);
        };
        {
            platform::dispatch::ManualClock clock;
            FerrowApp app;
            start(app, clock);
            HomeView* home = tabOf(app);
            QVERIFY(home);
            RequestViewModel* hub = app.contentView()->requestVM();
            QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, 5000);
            HomeMessagesView* lists = home->messagesView();
            QTRY_VERIFY_WITH_TIMEOUT(lists->senderCard(QStringLiteral("Orbix")), 5000);
            QCOMPARE(lists->senderCard(QStringLiteral("Orbix"))->sender().messages.size(), 2);
            QCOMPARE(lists->senderCard(QStringLiteral("Orbix"))->badgeText(), std::optional<QString>(QStringLiteral("2")));
            QVERIFY(!lists->senderCard(QStringLiteral("Zephyr")));
            screenshot::save(app.window(), "journey_messages");

            QVERIFY(m_server.addMessage(QStringLiteral("15550100001"), QStringLiteral("Zephyr"), newest));
            clock.advance(10s);  // the tick, and its read 0.1 s later
            QTRY_COMPARE_WITH_TIMEOUT(hub->messages().first().content, newest, 5000);
            // The full-screen native ad has come over the tabs meanwhile: the user closes it.
            if (auto* overlay = app.contentView()->findChild<NativeAdView_XMARK*>(); overlay && overlay->showXMark())
                overlay->dismissButton()->click();
            QTRY_COMPARE_WITH_TIMEOUT(NotificationManager::shared().recorded().size(), notifiedBefore + 1, 5000);
            const LocalNotification notified = NotificationManager::shared().recorded().last();
            QCOMPARE(notified.title, QStringLiteral("Zephyr"));
            QCOMPARE(notified.body, QStringLiteral("New message...!"));
            QCOMPARE(lists->recentList()->model()->at(0).content, newest);
            ConversationCardView* zephyr = lists->senderCard(QStringLiteral("Zephyr"));
            QVERIFY(zephyr);
            QCOMPARE(zephyr->badgeText(), std::optional<QString>(QStringLiteral("1")));
            QCOMPARE(zephyr->messageText(), newest);
            screenshot::save(app.window(), "journey_new_sms");
            home->selectStackType(MessageStackType::RECENT);
            QTRY_VERIFY(lists->recentList()->isVisible());
            auto* card = qobject_cast<MessageCardView*>(lists->recentList()->rowWidgetAt(0));
            QVERIFY(card);
            QVERIFY(showsWhole(card->textLabel()));
            screenshot::save(app.window(), "journey_recent_long_link");
            home->selectStackType(MessageStackType::SENDERS);

            zephyr->click();
            QVERIFY(hub->conversation_isPresented());
            auto* conversation = app.contentView()->findChild<ConversationView*>();
            QVERIFY(conversation);
            QCOMPARE(conversation->messages().size(), 1);
            QCOMPARE(conversation->messages().first().content, newest);
            ChatMessageCardView* bubble = conversation->list()->rowWidget(0);
            QVERIFY(bubble);
            QVERIFY(showsWhole(bubble->textLabel()));
            QTRY_COMPARE(zephyr->badgeText(), std::optional<QString>());
            screenshot::save(app.window(), "journey_conversation");
            conversation->backButton()->click();
            QVERIFY(!hub->conversation_isPresented());
        }

        // A restart, with the store read back from its file.
        platform::UserDefaults::setStandardPath(platform::UserDefaults::standardPath());
        platform::dispatch::ManualClock clock;
        FerrowApp again;
        start(again, clock);
        HomeView* home = tabOf(again);
        QVERIFY(home);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->senderCard(QStringLiteral("Zephyr")), 5000);
        QCOMPARE(home->messagesView()->senderCard(QStringLiteral("Zephyr"))->badgeText(), std::optional<QString>());
        QCOMPARE(home->messagesView()->senderCard(QStringLiteral("Orbix"))->badgeText(),
                 std::optional<QString>(QStringLiteral("2")));
    }

    void firstRunPrompts_data()
    {
        QTest::addColumn<Hands>("hands");
        QTest::newRow("keyboard") << Hands::Keyboard;
        QTest::newRow("reader") << Hands::Reader;
    }
    // The first run by keyboard and as a reader meets it: the tracking prompt, which the app asks
    // for as it becomes active, is drawn over the pre-prompt the splash shows 1.5 s later, and it
    // is the one readers and the keyboard get; the pre-prompt waits under it and takes over once
    // it is answered. Each is answered, and the push prompt after them too: with Return, or with a
    // reader's press of the button found by its role and name, which hands the focus on alike.
    void firstRunPrompts()
    {
        QFETCH(Hands, hands);
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::NotDetermined);
        keyboard::forget();
        platform::dispatch::ManualClock clock;
        FerrowApp app;
        PhoneWindow* window = app.window();
        app.show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window));
        // Return on the focused `button`, or a reader's press of the button of its name.
        const auto answer = [&](QAbstractButton* button) {
            if (hands == Hands::Keyboard) {
                QCOMPARE(QApplication::focusWidget(), button);
                keyboard::press(window, Qt::Key_Return);
                return;
            }
            const QString name = QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name);
            const QList<reader::Node> found = reader::find(window, QAccessible::Button, name);
            QCOMPARE(found.size(), 1);
            QCOMPARE(found.first().widget(), button);
            found.first().iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        };
        auto* tracking = qobject_cast<prompts::SystemAlertView*>(a11y::activeOverlay(window));
        QVERIFY(tracking);
        QVERIFY(tracking->titleLabel()->text().contains(QStringLiteral("track your activity")));
        clock.advance(1500ms);
        auto* splash = qobject_cast<SplashView*>(app.contentView()->splash());
        QVERIFY(splash && splash->idfaView() && splash->idfaView()->isVisible());
        QAbstractButton* continueButton = splash->idfaView()->continueButton();

        QCOMPARE(a11y::activeOverlay(window), tracking);
        QVERIFY(tracking->isAncestorOf(QApplication::focusWidget()));
        QCOMPARE(reader::find(window, QAccessible::AlertMessage).size(), 1);
        QVERIFY(reader::reaches(window, tracking->button(QStringLiteral("Allow"))));
        QVERIFY(!reader::reaches(window, continueButton));
        if (hands == Hands::Keyboard) {
            for (QWidget* w : keyboard::tabRound(window, 3))  // round its two buttons, ending at "Allow"
                QVERIFY(tracking->isAncestorOf(w));
        }
        screenshot::save(window, "first_run_tracking_over_pre_prompt");

        answer(tracking->button(QStringLiteral("Allow")));
        QCOMPARE(QApplication::focusWidget(), continueButton);
        QVERIFY(reader::reaches(window, continueButton));
        QTRY_COMPARE(platform::TrackingPermission::shared().status(), platform::TrackingPermission::Status::Authorized);
        screenshot::save(window, "first_run_pre_prompt");

        answer(continueButton);
        QVERIFY(!splash->showIDFAAlert());
        for (int i = 0; i < 20 && !qobject_cast<prompts::SystemAlertView*>(a11y::activeOverlay(window)); ++i) {
            clock.advance(100ms);
            settle();
        }
        auto* push = qobject_cast<prompts::SystemAlertView*>(a11y::activeOverlay(window));
        QVERIFY(push);
        QCOMPARE(QApplication::focusWidget(), push->button(QStringLiteral("Allow")));
        answer(push->button(QStringLiteral("Allow")));
        QTRY_VERIFY(!push->isVisible());
        clock.advance(1000ms);
        clock.advance(1000ms);
        QTRY_VERIFY(!app.contentView()->splash());
        // The chooser that shows gets the focus on its first country, no search started.
        auto* nav = qobject_cast<CustomNavigationView*>(app.contentView()->rootContent());
        QVERIFY(nav);
        settle();
        QVERIFY(!nav->cancelButton()->isVisible());
        QVERIFY(!nav->searchField()->hasFocus());
        QVERIFY2(QApplication::focusWidget() && nav->isAncestorOf(QApplication::focusWidget()),
                 qPrintable(describe(QApplication::focusWidget())));
    }

    // A conversation opened from the keyboard covers the Messages tab for readers and the
    // keyboard: neither meets the tab's card, switch, rows nor the tab bar under it, Tab goes round
    // the conversation; Back gives the focus back to the sender's row.
    void theConversationCoversTheTab()
    {
        storeTheBusiestNumber();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        platform::dispatch::ManualClock clock;
        ShownContent shown;
        PhoneWindow& window = shown.window;
        ContentView* content = shown.content;
        auto* tabs = qobject_cast<MainView*>(content->rootContent());
        auto* home = qobject_cast<HomeView*>(tabs->screen(Tab::home));
        clock.advance(200ms);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->senderCard(QStringLiteral("Orbix")), 5000);
        ConversationCardView* orbix = home->messagesView()->senderCard(QStringLiteral("Orbix"));
        for (int i = 0; i < 60 && QApplication::focusWidget() != orbix; ++i)
            keyboard::press(&window, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), orbix);
        keyboard::press(&window, Qt::Key_Space);

        auto* conversation = content->findChild<ConversationView*>();
        QVERIFY(conversation && conversation->isVisible());
        QVERIFY(content->requestVM()->conversation_isPresented());
        QVERIFY(conversation->isAncestorOf(QApplication::focusWidget()));
        QVERIFY(a11y::showsFocusRing(QApplication::focusWidget()));
        QVERIFY(reader::reaches(&window, conversation->backButton()));
        for (QWidget* covered : {static_cast<QWidget*>(orbix), static_cast<QWidget*>(home->phoneCard()),
                                 static_cast<QWidget*>(home->tabButton(MessageStackType::RECENT)),
                                 static_cast<QWidget*>(tabs->tabBar())})
            QVERIFY2(!reader::reaches(&window, covered), covered->metaObject()->className());
        QVERIFY2(reader::problems(&window).isEmpty(), qPrintable(reader::report(&window)));
        for (QWidget* w : keyboard::tabRound(&window, 20))
            QVERIFY2(conversation->isAncestorOf(w), w->metaObject()->className());
        screenshot::save(&window, "conversation_by_keyboard");

        while (QApplication::focusWidget() != conversation->backButton())
            keyboard::press(&window, Qt::Key_Tab);
        keyboard::press(&window, Qt::Key_Space);
        QVERIFY(!content->requestVM()->conversation_isPresented());
        QCOMPARE(QApplication::focusWidget(), orbix);
        QVERIFY(reader::reaches(&window, tabs->tabBar()));
        QVERIFY(!reader::reaches(&window, conversation->backButton()));
    }

    void aCopyIsSaidOnTheScreenOnTop_data()
    {
        QTest::addColumn<bool>("inConversation");
        QTest::newRow("the number card on Messages") << false;
        QTest::newRow("a code in a conversation") << true;
    }
    // A copy is said to readers by the toast of the screen on top, once: on the tabs the root
    // view's, in the conversation the conversation's own, not the one it covers.
    void aCopyIsSaidOnTheScreenOnTop()
    {
        QFETCH(bool, inConversation);
        storeTheBusiestNumber();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        platform::dispatch::ManualClock clock;
        ShownContent shown;
        PhoneWindow& window = shown.window;
        auto* home = qobject_cast<HomeView*>(shown.tabs()->screen(Tab::home));
        clock.advance(200ms);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->senderCard(QStringLiteral("Orbix")), 5000);
        const auto alerts = [&window] { return reader::find(&window, QAccessible::AlertMessage, CopiedView::kText); };
        QVERIFY(alerts().isEmpty());

        QWidget* onTop = shown.content;
        if (inConversation) {
            home->messagesView()->senderCard(QStringLiteral("Orbix"))->click();
            onTop = shown.content->findChild<ConversationView*>();
            QVERIFY(onTop && onTop->isVisible());
            QAbstractButton* code = nullptr;
            for (auto* button : onTop->findChildren<QAbstractButton*>())
                if (button->isVisible()
                    && QRegularExpression(QStringLiteral("^\\d{3,}$"))
                           .match(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name))
                           .hasMatch())
                    code = button;
            QVERIFY(code);
            code->click();
        } else {
            home->phoneCard()->click();
        }
        const QList<reader::Node> said = alerts();
        QCOMPARE(said.size(), 1);
        QWidget* toast = said.first().widget()->parentWidget();
        QVERIFY(qobject_cast<CopiedView*>(toast));
        QVERIFY(onTop->isAncestorOf(toast));
        if (!inConversation)
            QVERIFY(!toast->parentWidget()->findChild<ConversationView*>(QString(), Qt::FindDirectChildrenOnly));
        clock.advance(2000ms);
        QVERIFY(alerts().isEmpty());
    }

    void theOfflineScreenCoversItsTabOnly_data()
    {
        QTest::addColumn<Tab>("tab");
        QTest::newRow("Messages") << Tab::home;
        QTest::newRow("EMail") << Tab::tMail;
        QTest::newRow("Identity") << Tab::fakeGenerator;
    }
    // Offline, each tab's offline screen covers the tab as every overlay covers what lies under
    // it: readers and Tab meet it and the tab bar, nothing of the tab under it, and the first
    // focus is its "Try again!".
    void theOfflineScreenCoversItsTabOnly()
    {
        QFETCH(Tab, tab);
        storeTheBusiestNumber();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Denied);
        for (Remote remote : {Remote::ConnectivityProbe, Remote::FirstSite, Remote::SecondSite})
            QVERIFY(platform::RemoteAddresses::set(remote, QStringLiteral("http://127.0.0.1:9")));
        platform::dispatch::ManualClock clock;
        ShownContent shown;
        PhoneWindow& window = shown.window;
        MainView* tabs = shown.tabs();
        QVERIFY(tabs);
        clock.advance(200ms);
        auto* home = qobject_cast<HomeView*>(tabs->screen(Tab::home));
        QTRY_VERIFY_WITH_TIMEOUT(home->offlineShown(), 5000);
        clock.advance(1500ms);
        if (home->offlineAlert()) {
            home->offlineAlert()->buttons().first()->click();
            QTRY_VERIFY(!home->offlineAlert());
        }
        if (tab != Tab::home)
            tabs->tabItem(tab)->click();

        QWidget* screen = tabs->screen(tab);
        QWidget* notice = nullptr;
        if (auto* mail = qobject_cast<TMailView*>(screen))
            notice = mail->offlineNotice();
        else if (auto* identity = qobject_cast<FakeGeneratorView*>(screen))
            notice = identity->offlineScreen();
        else
            notice = home->offlineView();
        QTRY_VERIFY(notice && notice->isVisible());
        QAbstractButton* tryAgain = nullptr;
        for (auto* button : notice->findChildren<QAbstractButton*>())
            if (button->text() == QStringLiteral("Try again!"))
                tryAgain = button;
        QVERIFY(tryAgain);
        QCOMPARE(QApplication::focusWidget(), tryAgain);

        // Readers: the notice and the tab bar, nothing of the tab under the notice.
        QVERIFY2(reader::reaches(&window, tryAgain), qPrintable(reader::dump(&window)));
        QVERIFY(reader::reaches(&window, tabs->tabItem(tab)));
        QStringList under;
        for (const reader::Node& node : reader::nodes(&window))
            if (QWidget* w = node.widget(); w && screen->isAncestorOf(w) && !inside(notice, w) && !w->isAncestorOf(notice))
                under << node.path + QLatin1Char(' ') + describe(w);
        QVERIFY2(under.isEmpty(), qPrintable(under.join(QLatin1Char('\n'))));
        QVERIFY2(reader::problems(&window).isEmpty(), qPrintable(reader::report(&window)));

        // Tab: round the notice and the tab bar.
        const QList<QWidget*> round = keyboard::tabRound(&window, 8);
        QVERIFY(round.contains(tabs->tabItem(tab)));
        QVERIFY(round.contains(tryAgain));
        for (QWidget* stop : round)
            QVERIFY2(!screen->isAncestorOf(stop) || inside(notice, stop), qPrintable(describe(stop)));
        screenshot::save(&window, QStringLiteral("offline_by_keyboard_%1").arg(QTest::currentDataTag()));
    }

    void everyTaskWithoutAMouse_data()
    {
        QTest::addColumn<Hands>("hands");
        QTest::newRow("keyboard") << Hands::Keyboard;
        QTest::newRow("reader") << Hands::Reader;
    }
    // A returning user does every task without a mouse, against the sandbox: a conversation
    // opened and closed, a code copied, a number chosen in another country (a page popped with
    // Escape on the way), an address built, an identity generated, saved and reopened, and every
    // ad that comes up answered. With the keyboard alone, the focus is never on nothing after a
    // step and never under what covers the screen; read through the accessibility tree, every
    // control acted on is reached by a reader, and nothing under an overlay is.
    void everyTaskWithoutAMouse()
    {
        QFETCH(Hands, hands);
        const bool keys = hands == Hands::Keyboard;
        storeTheBusiestNumber();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        keyboard::forget();
        platform::dispatch::ManualClock clock;
        FerrowApp app;
        PhoneWindow* window = app.window();
        ContentView* content = app.contentView();
        QVERIFY(showPastTheSplash(app, clock));
        auto* tabs = qobject_cast<MainView*>(content->rootContent());
        QVERIFY(tabs);
        RequestViewModel* hub = content->requestVM();
        QStringList lost;  // the steps after which the focus was nowhere, covered or nameless
        QString step;
        // After each step, by keys or a reader's presses alike, the focus is on something shown,
        // in reach and named for a reader: a reader is told where they are.
        const auto checkFocus = [&] {
            QWidget* focus = QApplication::focusWidget();
            if (!focus || a11y::isCovered(focus) || !focus->isVisible()
                || QAccessible::queryAccessibleInterface(focus)->text(QAccessible::Name).trimmed().isEmpty())
                lost << step + QStringLiteral(": ") + describe(focus);
        };
        // Presses `target` as the hands do: Tab to it and Return, or a reader's press action;
        // after answering an ad that stands over it.
        std::function<void(QAbstractButton*)> actBefore;
        std::function<bool(QAbstractButton*, const QString&)> act = [&](QAbstractButton* target, const QString& what) {
            if (actBefore && target)
                actBefore(target);
            step = what;
            if (!target) {
                lost << what + QStringLiteral(": no control");
                return false;
            }
            if (keys) {
                if (!keyboard::tabTo(window, target, 300)) {
                    lost << what + QStringLiteral(": not reached by Tab from ") + describe(QApplication::focusWidget());
                    return false;
                }
                keyboard::press(window, Qt::Key_Return);
            } else {
                if (!reader::reaches(window, target)) {
                    lost << what + QStringLiteral(": not reached by a reader");
                    return false;
                }
                QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
                const QPointer<QAbstractButton> pressed = target;
                iface->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
                // Qt's own buttons click a moment later, as a press that shows.
                for (int waited = 0; pressed && pressed->isDown() && waited < 2000; waited += 10)
                    QTest::qWait(10);
            }
            settle();
            checkFocus();
            return true;
        };
        // Escape, or the reader's press of the screen's back control.
        const auto goBack = [&](QAbstractButton* back, const QString& what) {
            step = what;
            if (keys) {
                keyboard::press(window, Qt::Key_Escape);
                settle();
                checkFocus();
                return true;
            }
            return act(back, what);
        };
        // Enters `text` in `field`: typed after Tab, or set whole by a reader through the field's
        // editable text, as a reader's text entry does.
        const auto type = [&](QLineEdit* field, const QString& text) {
            step = QStringLiteral("typing ") + text;
            if (keys) {
                if (!keyboard::tabTo(window, field, 300))
                    return false;
                QTest::keyClicks(field, text);
            } else {
                if (!reader::reaches(window, field))
                    return false;
                QAccessibleEditableTextInterface* editable = QAccessible::queryAccessibleInterface(field)->editableTextInterface();
                if (!editable)
                    return false;
                editable->replaceText(0, static_cast<int>(field->text().size()), text);
            }
            return field->text() == text;
        };
        // A tab chosen: Tab to the bar, the arrows to the tab and Return; or a reader's press.
        const auto chooseTab = [&](Tab tab, const QString& what) {
            if (!keys)
                return act(tabs->tabItem(tab), what);
            step = what;
            QWidget* bar = tabs->tabBar();
            for (int i = 0; i < 300 && !(QApplication::focusWidget() && bar->isAncestorOf(QApplication::focusWidget())); ++i)
                keyboard::press(window, Qt::Key_Tab);
            keyboard::press(window, Qt::Key_Home);
            for (int i = 0; i < 4 && QApplication::focusWidget() != tabs->tabItem(tab); ++i)
                keyboard::press(window, Qt::Key_Right);
            if (QApplication::focusWidget() != tabs->tabItem(tab))
                return false;
            keyboard::press(window, Qt::Key_Return);
            settle();
            checkFocus();
            return hub->selectedTab() == tab;
        };
        // Answers the ad in force, if one is: true when one was answered or is on its way to
        // being answerable.
        std::function<bool()> answerAd = [&] {
            QWidget* overlay = a11y::activeOverlay(window);
            if (auto* xmark = qobject_cast<NativeAdView_XMARK*>(overlay)) {
                if (xmark->dismissButton()->isVisible())
                    act(xmark->dismissButton(), QStringLiteral("Dismiss on the full-screen ad"));
                return true;
            }
            if (auto* card = qobject_cast<ads::AdCardView*>(overlay)) {
                // It came by itself: the focus is on what closes it (or on the card while that
                // waits), never on the advertiser's button.
                if (keys && QApplication::focusWidget() == card->callToActionButton())
                    lost << QStringLiteral("an ad came up with the focus on its call to action, after ") + step;
                if (card->continueButton() && card->continueButton()->isVisible())
                    act(card->continueButton(), QStringLiteral("the ad's Continue"));
                else if (card->isCloseMarkShown())
                    act(card->closeButton(), QStringLiteral("the ad's close mark"));
                return true;
            }
            return false;
        };
        // Lets the clock run, answering every ad that comes up meanwhile, and on until none is up.
        const auto answerAds = [&](std::chrono::milliseconds span) {
            for (auto ran = 0ms; ran < span || (ran < span + 30s && a11y::activeOverlay(window)
                                                && answerAd()); ran += 1000ms) {
                clock.advance(1000ms);
                settle();
                answerAd();
            }
            checkFocus();
        };
        actBefore = [&](QAbstractButton* target) {
            QWidget* overlay = a11y::activeOverlay(window);
            if (overlay && !overlay->isAncestorOf(target))
                answerAds(0ms);
        };

        auto* home = qobject_cast<HomeView*>(tabs->screen(Tab::home));
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, 5000);
        answerAds(20s);
        QVERIFY2(!a11y::activeOverlay(window), qPrintable(describe(a11y::activeOverlay(window)) + lost.join(QLatin1Char('\n'))));

        // Messages: a conversation opened, a code copied in it, closed with Escape.
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->senderCard(QStringLiteral("Orbix")), 5000);
        QAbstractButton* orbix = home->messagesView()->senderCard(QStringLiteral("Orbix"));
        if (keys) {
            // Return held down on the row, the window system repeating it as a release and a press
            // stamped alike: the conversation opens once and stays open.
            step = QStringLiteral("Return held on a sender");
            QVERIFY(keyboard::tabTo(window, orbix, 300));
            keyboard::hold(window, Qt::Key_Return, keyboard::Repeats::UnmarkedPairs);
            settle();
            checkFocus();
        } else {
            QVERIFY2(act(orbix, QStringLiteral("a sender")), qPrintable(lost.join(QLatin1Char('\n'))));
        }
        auto* conversation = content->findChild<ConversationView*>();
        QVERIFY(conversation && conversation->isVisible());
        QVERIFY(hub->conversation_isPresented());
        answerAds(3s);
        QVERIFY(!reader::reaches(window, tabs->tabBar()));
        QList<ExportChip*> chips = conversation->findChildren<ExportChip*>();
        QVERIFY(!chips.isEmpty());
        QGuiApplication::clipboard()->clear();
        if (keys) {
            // Space held on a chip, the repeats coming as presses without releases: one copy.
            step = QStringLiteral("Space held on a code chip");
            QVERIFY(keyboard::tabTo(window, chips.first(), 300));
            QSignalSpy copies(QGuiApplication::clipboard(), &QClipboard::dataChanged);
            keyboard::hold(window, Qt::Key_Space, keyboard::Repeats::PressesOnly);
            settle();
            checkFocus();
            QCOMPARE(copies.size(), 1);
        } else {
            QVERIFY2(act(chips.first(), QStringLiteral("a code chip")), qPrintable(lost.join(QLatin1Char('\n'))));
        }
        QCOMPARE(QGuiApplication::clipboard()->text(), chips.first()->chipText());
        clock.advance(3s);  // the toast goes
        QVERIFY2(goBack(conversation->backButton(), QStringLiteral("Escape in the conversation")), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY(!hub->conversation_isPresented());
        QCOMPARE(QApplication::focusWidget(), orbix);
        answerAds(3s);
        // The two lists of the tab, Recent and back to Senders.
        for (MessageStackType kind : {MessageStackType::RECENT, MessageStackType::SENDERS}) {
            QAbstractButton* list = home->tabButton(kind);
            QVERIFY2(act(list, list ? list->text() : QString()), qPrintable(lost.join(QLatin1Char('\n'))));
            QCOMPARE(QApplication::focusWidget(), list);
        }
        answerAds(2s);

        // Settings: another country's number, a page popped with Escape on the way.
        QVERIFY2(chooseTab(Tab::profile, QStringLiteral("the Settings tab")), qPrintable(lost.join(QLatin1Char('\n'))));
        QCOMPARE(hub->selectedTab(), Tab::profile);
        auto* settings = qobject_cast<SettingsView*>(tabs->screen(Tab::profile));

        // Contact us: a message typed, Tab leaving it; leaving the composer asks first, going back
        // keeps the message, and only "Delete Draft" drops it.
        QVERIFY2(act(settings->row(QStringLiteral("Contact us")), QStringLiteral("Contact us")), qPrintable(lost.join(QLatin1Char('\n'))));
        auto* composer = qobject_cast<MailView*>(presentation::presented(settings));
        QVERIFY(composer);
        QPlainTextEdit* body = composer->bodyField();
        const auto leaveComposer = [&](const QString& what) {
            return keys ? goBack(composer->cancelButton(), what) : act(composer->cancelButton(), what);
        };
        if (keys) {
            step = QStringLiteral("typing a message");
            QVERIFY(keyboard::tabTo(window, body, 20));
            QTest::keyClicks(body, QStringLiteral("Hello"));
            keyboard::press(window, Qt::Key_Tab);
            QVERIFY(!body->hasFocus());
        } else {
            QVERIFY(reader::reaches(window, body));
            QAccessible::queryAccessibleInterface(body)->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
            QVERIFY(body->hasFocus());
            QTest::keyClicks(body, QStringLiteral("Hello"));
        }
        QCOMPARE(body->toPlainText(), QStringLiteral("Hello"));
        QVERIFY(leaveComposer(QStringLiteral("leaving the composer")));
        QVERIFY(composer->discardQuestion());
        QVERIFY(keys ? goBack(composer->discardQuestion()->cancelButton(), QStringLiteral("back to the message"))
                     : act(composer->discardQuestion()->cancelButton(), QStringLiteral("back to the message")));
        QTRY_VERIFY(!composer->discardQuestion());
        QCOMPARE(body->toPlainText(), QStringLiteral("Hello"));
        QVERIFY(leaveComposer(QStringLiteral("leaving the composer again")));
        QVERIFY(composer->discardQuestion());
        QVERIFY2(act(composer->discardQuestion()->button(QStringLiteral("Delete Draft")), QStringLiteral("Delete Draft")), qPrintable(lost.join(QLatin1Char('\n'))));
        QTRY_VERIFY(!presentation::presented(settings));
        QCOMPARE(settings->mailResult(), std::optional<MailResult>(MailComposeResult::Cancelled));
        if (keys)
            QCOMPARE(QApplication::focusWidget(), settings->row(QStringLiteral("Contact us")));

        QVERIFY2(act(settings->row(QStringLiteral("Change phone number")), QStringLiteral("Change phone number")), qPrintable(lost.join(QLatin1Char('\n'))));
        auto* stack = qobject_cast<NavigationStack*>(tabs->page(Tab::profile));
        auto* countries = stack->visibleView()->findChild<CountryListView*>();
        QVERIFY(countries);
        QTRY_COMPARE_WITH_TIMEOUT(countries->page(), CountryListView::Page::List, 5000);
        answerAds(2s);
        QAbstractButton* france = countries->card(Continents::Europe, QStringLiteral("France"));
        QVERIFY2(act(france, QStringLiteral("France")), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY(qobject_cast<PhoneNumberView*>(stack->visibleView()));
        answerAds(2s);
        QVERIFY2(goBack(stack->backButton(), QStringLiteral("Escape on France's numbers")), qPrintable(lost.join(QLatin1Char('\n'))));
        QCOMPARE(stack->depth(), 2);
        QCOMPARE(QApplication::focusWidget(), france);
        QVERIFY2(act(france, QStringLiteral("France again")), qPrintable(lost.join(QLatin1Char('\n'))));
        auto* numbers = qobject_cast<PhoneNumberView*>(stack->visibleView());
        QVERIFY(numbers);
        QTRY_COMPARE_WITH_TIMEOUT(numbers->page(), PhoneNumberView::Page::List, 5000);
        answerAds(2s);
        QTRY_VERIFY_WITH_TIMEOUT(numbers->list()->rowWidget(0), 5000);
        const PhoneNumber taken = numbers->list()->rowWidget(0)->phone();
        QVERIFY2(act(numbers->list()->rowWidget(0), QStringLiteral("a number")), qPrintable(lost.join(QLatin1Char('\n'))));
        auto* sheet = qobject_cast<prompts::ActionSheetView*>(a11y::activeOverlay(window));
        QVERIFY2(sheet, qPrintable(describe(a11y::activeOverlay(window))));
        QVERIFY(!reader::reaches(window, numbers->list()->rowWidget(0)));
        QVERIFY2(act(sheet->button(QStringLiteral("Choose this Number")), QStringLiteral("Choose this Number")), qPrintable(lost.join(QLatin1Char('\n'))));
        answerAds(4s);
        QCOMPARE(hub->currentNumber(), std::optional(taken));
        QCOMPARE(hub->selectedTab(), Tab::home);
        // The focus comes to rest on the new number's card, as after the first choice.
        if (keys)
            QVERIFY2(QApplication::focusWidget() == home->phoneCard(), qPrintable(describe(QApplication::focusWidget())));

        // EMail: an address built.
        QVERIFY2(chooseTab(Tab::tMail, QStringLiteral("the EMail tab")), qPrintable(lost.join(QLatin1Char('\n'))));
        auto* mail = qobject_cast<TMailView*>(tabs->screen(Tab::tMail));
        QVERIFY(mail && mail->showsBuilder());
        answerAds(2s);
        auto* builder = mail->findChild<EmailBuilderCardView*>();
        QVERIFY(builder);
        QVERIFY2(type(builder->loginField(), QStringLiteral("journey")), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY2(act(builder->createButton(), QStringLiteral("Create")), qPrintable(lost.join(QLatin1Char('\n'))));
        QTRY_VERIFY_WITH_TIMEOUT(!mail->showsBuilder(), 5000);
        QVERIFY2(mail->addressText().startsWith(QStringLiteral("journey@")), qPrintable(mail->addressText()));
        answerAds(3s);

        // Identity: generated, saved under a name, a new one, and the saved one reopened.
        QVERIFY2(chooseTab(Tab::fakeGenerator, QStringLiteral("the Identity tab")), qPrintable(lost.join(QLatin1Char('\n'))));
        auto* identity = qobject_cast<FakeGeneratorView*>(tabs->screen(Tab::fakeGenerator));
        QVERIFY(identity);
        answerAds(2s);
        QVERIFY2(act(identity->generateButton(), QStringLiteral("Generate")), qPrintable(lost.join(QLatin1Char('\n'))));
        QTRY_VERIFY_WITH_TIMEOUT(identity->fakeIdentity().has_value(), 5000);
        answerAds(FakeGeneratorView::kEnableDelay + 2s);
        checkFocus();
        QCOMPARE(QApplication::focusWidget(), identity->generateButton());
        const FakeIdentity generated = *identity->fakeIdentity();
        QVERIFY2(act(identity->saveButton(), QStringLiteral("Save")), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY(identity->saveDialogView() && identity->saveDialogView()->isVisible());
        QVERIFY(!reader::reaches(window, identity->generateButton()));
        QVERIFY2(type(identity->saveDialogView()->nameField(), QStringLiteral("Journey")), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY2(act(identity->saveDialogView()->saveButton(), QStringLiteral("the dialog's Save")), qPrintable(lost.join(QLatin1Char('\n'))));
        QCOMPARE(hub->savedIdentities().size(), 1);
        answerAds(3s);
        QVERIFY2(act(identity->generateButton(), QStringLiteral("back to the options")), qPrintable(lost.join(QLatin1Char('\n'))));
        QVERIFY(!identity->fakeIdentity());
        answerAds(2s);
        QVERIFY2(act(identity->generateButton(), QStringLiteral("Generate again")), qPrintable(lost.join(QLatin1Char('\n'))));
        QTRY_VERIFY_WITH_TIMEOUT(identity->fakeIdentity().has_value(), 5000);
        answerAds(FakeGeneratorView::kEnableDelay + 2s);
        QVERIFY2(act(identity->savedIdentitiesButton(), QStringLiteral("Saved identities")), qPrintable(lost.join(QLatin1Char('\n'))));
        SavedIdentitiesView* saved = identity->savedIdentitiesView();
        QVERIFY(saved && saved->isVisible());
        QVERIFY2(act(saved->list()->rowWidget(0), QStringLiteral("the saved identity")), qPrintable(lost.join(QLatin1Char('\n'))));
        QCOMPARE(identity->fakeIdentity(), std::optional(generated));
        answerAds(3s);
        QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char('\n'))));
        screenshot::save(window, QStringLiteral("journey_without_a_mouse_%1").arg(QTest::currentDataTag()));
    }

    void focusRingsOnlyForTheKeyboard_data()
    {
        QTest::addColumn<RingCase>("place");
        QTest::addColumn<QString>("focus");  // the name of what holds the focus
        QTest::newRow("share sheet") << RingCase::ShareSheet << "Copy";
        QTest::newRow("number sheet") << RingCase::NumberSheet << "Choose this Number";
        QTest::newRow("History row on Settings") << RingCase::HistoryRow << "History";
        QTest::newRow("current-number card") << RingCase::CurrentNumberCard << "+1 555 010 0001";
        // The app-open ad comes by itself: its focus starts on "Continue", not on its offer.
        QTest::newRow("full-screen ad") << RingCase::FullScreenAd << "Continue";
    }
    // The focus lands on the same control whether the mouse or the keyboard led there, and only
    // the keyboard's way shows its ring: the first button of a sheet opened with a click, a row
    // of a tab chosen with a click, the card the window focuses at launch and an ad card that
    // comes up after a click show none; reached by Tab, Space and Return, each shows its ring, and
    // the ring is what tells the two renderings apart.
    void focusRingsOnlyForTheKeyboard()
    {
        QFETCH(RingCase, place);
        QFETCH(QString, focus);
        storeChoiceAndHistory();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        QImage rendered[2];
        for (const bool keyboard : {false, true}) {
            ads::script::reset();
            OpenAd::resetSharedForTesting();
            forgetTheKeyboard();  // as in a new launch
            ShownContent shown;
            PhoneWindow& window = shown.window;
            ContentView* content = shown.content;
            auto* tabs = qobject_cast<MainView*>(content->rootContent());
            QVERIFY(tabs);
            QTRY_COMPARE(content->requestVM()->historyList().size(), 2);
            const auto press = [&](Qt::Key key) { keyboard::press(&window, key); };
            // At least one Tab, then on to `target`.
            const auto tabTo = [&](QWidget* target) {
                int presses = 0;
                do
                    press(Qt::Key_Tab);
                while (QApplication::focusWidget() != target && ++presses < 80);
                return QApplication::focusWidget() == target;
            };
            // Opens `target`: a click, or Tab to it and Space.
            const auto open = [&](QAbstractButton* target) {
                if (!keyboard) {
                    QTest::mouseClick(target, Qt::LeftButton);
                    return true;
                }
                if (!tabTo(target))
                    return false;
                press(Qt::Key_Space);
                return true;
            };
            // Settings, chosen with a click on its tab or with the arrows and Return.
            const auto openSettings = [&] {
                if (!keyboard) {
                    QTest::mouseClick(tabs->tabItem(Tab::profile), Qt::LeftButton);
                    return true;
                }
                if (!tabTo(tabs->tabItem(Tab::home)))
                    return false;
                press(Qt::Key_End);
                press(Qt::Key_Return);
                return content->requestVM()->selectedTab() == Tab::profile;
            };
            // Made when its tab first shows.
            const auto settings = [&] { return qobject_cast<SettingsView*>(tabs->screen(Tab::profile)); };
            switch (place) {
            case RingCase::ShareSheet:
                QVERIFY(openSettings());
                QVERIFY(open(settings()->row(QStringLiteral("Share App"))));
                break;
            case RingCase::NumberSheet: {
                QVERIFY(openSettings());
                QVERIFY(open(settings()->row(QStringLiteral("History"))));
                auto* stack = qobject_cast<NavigationStack*>(tabs->page(Tab::profile));
                auto* history = qobject_cast<HistoryView*>(stack->visibleView());
                QVERIFY(history);
                QTRY_VERIFY(history->row(1));
                QVERIFY(open(history->row(1)));
                break;
            }
            case RingCase::HistoryRow:
                QVERIFY(openSettings());
                if (keyboard)
                    QVERIFY(tabTo(settings()->row(QStringLiteral("History"))));
                break;
            case RingCase::CurrentNumberCard:
                if (keyboard) {
                    auto* home = qobject_cast<HomeView*>(tabs->screen(Tab::home));
                    QVERIFY(tabTo(home->phoneCard()));
                }
                break;
            case RingCase::FullScreenAd: {
                if (keyboard)
                    press(Qt::Key_Tab);
                else
                    QTest::mouseClick(tabs->tabItem(Tab::home), Qt::LeftButton);
                // The app-open ad comes up by itself when the app becomes active again.
                ads::script::queueLoad(ads::units::appOpen(), ads::LoadOutcome{ads::LoadOutcome::Kind::Fill, {}, 0ms,
                                                                                ads::MobileAds::shared().catalogue().first()});
                OpenAd::shared().loadAd();
                QTRY_VERIFY(OpenAd::shared().hasAd());
                platform::AppLifecycle& lifecycle = platform::AppLifecycle::instance();
                lifecycle.setState(platform::AppLifecycle::State::Background);
                lifecycle.setState(platform::AppLifecycle::State::Active);
                QVERIFY(qobject_cast<ads::AdCardView*>(a11y::activeOverlay(&window)));
                break;
            }
            }
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused);
            QCOMPARE(QAccessible::queryAccessibleInterface(focused)->text(QAccessible::Name), focus);
            QCOMPARE(a11y::showsFocusRing(focused), keyboard);
            rendered[keyboard] = focused->grab().toImage();
            screenshot::save(&window, QStringLiteral("focus_%1_%2").arg(QTest::currentDataTag(), keyboard ? "keyboard" : "mouse"));
            presentation::dismiss(tabs);
            OpenAd::resetSharedForTesting();
        }
        QVERIFY(rendered[0] != rendered[1]);
    }

    void tabGoesDownEachScreen_data()
    {
        QTest::addColumn<Walk>("walk");
        QTest::addColumn<int>("ads");  // the ads the screen shows at least: banners and native cards' buttons
        QTest::newRow("a country's numbers") << Walk::NumberList << 1;
        QTest::newRow("EMail builder") << Walk::EMailBuilder << 1;
        QTest::newRow("EMail inbox") << Walk::EMailInbox << 2;
        QTest::newRow("conversation") << Walk::Conversation << 2;
        QTest::newRow("Messages, senders") << Walk::Senders << 4;
        QTest::newRow("Messages, recent") << Walk::Recent << 2;
        QTest::newRow("Identity") << Walk::Identity << 2;
        QTest::newRow("Settings") << Walk::Settings << 0;
    }
    // A round of Tabs goes down each screen as it is drawn, once its ads have arrived (the
    // full-screen ads that come up meanwhile closed): the banners after what stands above them,
    // the native ads where they stand among the rows and controls, a pushed screen and a covering
    // page before the tab bar; and every ad the screen shows is met on the way.
    void tabGoesDownEachScreen()
    {
        QFETCH(Walk, walk);
        QFETCH(int, ads);
        storeTheBusiestNumber();
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        platform::dispatch::ManualClock clock;
        FerrowApp app;
        PhoneWindow* window = app.window();
        QVERIFY(showPastTheSplash(app, clock));
        auto* tabs = qobject_cast<MainView*>(app.contentView()->rootContent());
        QVERIFY(tabs);
        auto* home = qobject_cast<HomeView*>(tabs->screen(Tab::home));
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, 5000);
        settleAds(clock, window);

        QWidget* screen = home;
        switch (walk) {
        case Walk::NumberList: {
            tabs->tabItem(Tab::profile)->click();
            qobject_cast<SettingsView*>(tabs->screen(Tab::profile))->row("Change phone number")->click();
            auto* stack = qobject_cast<NavigationStack*>(tabs->page(Tab::profile));
            auto* countries = stack->visibleView()->findChild<CountryListView*>();
            QVERIFY(countries);
            QTRY_COMPARE_WITH_TIMEOUT(countries->page(), CountryListView::Page::List, 5000);
            countries->card(Continents::North_America, "United States")->click();
            auto* numbers = qobject_cast<PhoneNumberView*>(stack->visibleView());
            QVERIFY(numbers);
            QTRY_COMPARE_WITH_TIMEOUT(numbers->page(), PhoneNumberView::Page::List, 5000);
            screen = stack;
            break;
        }
        case Walk::EMailBuilder: {
            tabs->tabItem(Tab::tMail)->click();
            auto* mail = qobject_cast<TMailView*>(tabs->screen(Tab::tMail));
            QVERIFY(mail && mail->showsBuilder());
            screen = mail;
            break;
        }
        case Walk::EMailInbox: {
            tabs->tabItem(Tab::tMail)->click();
            auto* mail = qobject_cast<TMailView*>(tabs->screen(Tab::tMail));
            QVERIFY(mail);
            mail->setEmail(QStringLiteral("walk@example.com"));
            QTRY_VERIFY(!mail->showsBuilder());
            screen = mail;
            break;
        }
        case Walk::Conversation:
            home->messagesView()->senderCard(QStringLiteral("Orbix"))->click();
            screen = app.contentView()->findChild<ConversationView*>();
            QVERIFY(screen && a11y::activeOverlay(window) == screen);
            break;
        case Walk::Senders:
            break;
        case Walk::Recent:
            home->tabButton(MessageStackType::RECENT)->click();
            break;
        case Walk::Identity: {
            tabs->tabItem(Tab::fakeGenerator)->click();
            auto* identity = qobject_cast<FakeGeneratorView*>(tabs->screen(Tab::fakeGenerator));
            QVERIFY(identity);
            identity->generateButton()->click();
            QTRY_VERIFY(identity->fakeIdentity().has_value());
            clock.advance(FakeGeneratorView::kEnableDelay);
            screen = identity;
            break;
        }
        case Walk::Settings:
            tabs->tabItem(Tab::profile)->click();
            screen = tabs->screen(Tab::profile);
            break;
        }
        settleAds(clock, window);
        QList<QWidget*> shownAds;
        for (QWidget* ad : screen->findChildren<QWidget*>())
            if ((qobject_cast<ads::AssetButton*>(ad) || qobject_cast<ads::AdBannerView*>(ad)) && ad->isVisible()
                && ad->focusPolicy() != Qt::NoFocus)
                shownAds << ad;
        QVERIFY2(shownAds.size() >= ads, qPrintable(QString::number(shownAds.size())));

        // From nowhere, as at the start of a screen.
        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        const Round round = roundOfTabs(window);
        const QString met = round.shown.join(QStringLiteral("\n  "));
        QVERIFY2(round.back.size() == 1, qPrintable(round.back.join(QStringLiteral("\n")) + QStringLiteral("\nround:\n  ") + met));
        QVERIFY2(round.unseen.isEmpty(), qPrintable(round.unseen.join(QStringLiteral("\n"))));
        QVERIFY2(round.underBanner.isEmpty(), qPrintable(QStringLiteral("under the banner:\n  ") + round.underBanner.join(QStringLiteral("\n  "))));
        for (QWidget* ad : std::as_const(shownAds))
            QVERIFY2(round.stops.contains(ad), qPrintable(describe(ad) + QStringLiteral(" not met in\n  ") + met));
        screenshot::save(window, QStringLiteral("tab_round_%1").arg(QTest::currentDataTag()));
    }

    // The desktop's colour scheme, as its portal announces it, sets the appearance, and the
    // window shows it: dark where dark is preferred, light otherwise; a value that is no number
    // changes nothing.
    void theAppearanceFollowsTheDesktop()
    {
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        platform::dispatch::ManualClock clock;  // the splash stays up
        setAppearance(Appearance::Light);
        FerrowApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        const auto shown = [&] { return splashBackground(app.window()); };
        QCOMPARE(shown(), themeColors().background.light);

        struct Step {
            QVariant value;
            Appearance appearance;
        };
        const QList<Step> steps{
            {1u, Appearance::Dark},  {2u, Appearance::Light},   {1u, Appearance::Dark},
            {0u, Appearance::Light}, {1u, Appearance::Dark},    {QStringLiteral("light"), Appearance::Dark},
            {9u, Appearance::Light},
        };
        ConsoleCapture console;
        for (const Step& step : steps) {
            app.desktopColorScheme()->settingChanged(platform::DesktopColorScheme::kNamespace,
                                                     platform::DesktopColorScheme::kKey, QDBusVariant(step.value));
            QCOMPARE(appearance(), step.appearance);
            QCOMPARE(shown(), themeColors().background.resolved(step.appearance));
        }
        QCOMPARE(console.lines().size(), 1);  // the one that is no number
        setAppearance(Appearance::Light);
    }
};

QTEST_MAIN(TestApp)
#include "tst_app.moc"
