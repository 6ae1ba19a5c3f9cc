// The app as a whole: the launch sequence, the root view's first screens and the events it reacts
// to, with every remote place served by the in-process sandbox.

#include <QAbstractButton>
#include <QDBusVariant>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include "Sandbox.h"
#include "core/DefaultsKeys.h"
#include "ads/AdSdk.h"
#include "ads/AdUnits.h"
#include "ads/NativeAdView_XMARK.h"
#include "ads/OpenAd.h"
#include "app/AppConfigViewModel.h"
#include "app/ContentView.h"
#include "app/FerrowApp.h"
#include "app/MainView.h"
#include "app/SplashView.h"
#include "app/WindowLifecycle.h"
#include "identity_ui/FakeGeneratorView.h"
#include "identity_ui/GenerateOptionsView.h"
#include "identity_ui/GeneratedResultsView.h"
#include "identity_ui/IdentityWidgets.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "mail/MailViewModels.h"
#include "numbers/RequestViewModel.h"
#include "platform/AppLifecycle.h"
#include "platform/Dispatch.h"
#include "platform/RemoteAddresses.h"
#include "platform/SdkCallLog.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "ui/CopyViewModel.h"
#include "support/AnimationClock.h"
#include "support/ConsoleCapture.h"
#include "support/SandboxSites.h"
#include "support/Screenshot.h"
#include "ui/Animation.h"
#include "ui/CustomNavigationView.h"
#include "ui/LottieView.h"
#include "ui/Motion.h"
#include "ui/PhoneWindow.h"
#include "core/ChosenNumbers.h"
#include "core/NotificationManager.h"
#include "numbers_ui/ChoosePhoneView.h"
#include "numbers_ui/ConversationCardView.h"
#include "numbers_ui/ConversationView.h"
#include "numbers_ui/HomeMessagesView.h"
#include "numbers_ui/HomeView.h"
#include "numbers_ui/CountryCardView.h"
#include "numbers_ui/CountryList.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/PhoneNumberView.h"
#include "settings_ui/HistoryView.h"
#include "settings_ui/SettingsView.h"
#include "settings_ui/GroupedList.h"
#include "ui/NavigationStack.h"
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

// `content` in `window`, shown, with the splash out of the way: the tabs of a returning user (null
// when they do not show).
MainView* showTabs(PhoneWindow& window, ContentView* content)
{
    window.setRootView(content);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    content->splash()->hide();
    return qobject_cast<MainView*>(content->rootContent());
}

}  // namespace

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
        m_server.clearRequests();
        SdkCallLog::clear();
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
        PhoneWindow window;
        auto* content = new ContentView;
        MainView* main = showTabs(window, content);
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
        PhoneWindow window;
        auto* content = new ContentView;
        MainView* main = showTabs(window, content);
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
        content->findChild<ConversationView*>()->backButton()->click();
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
    // sandbox's countries in their sections; a search narrows them; a country opens its numbers;
    // a tap on one takes it and the tabs show (the chooser goes once the tap is handled). The
    // choice, the count and the history are there again after a restart, Settings included.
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
    }

    // A returning user reads SMS, against the sandbox and on the test clock: the tab lists the
    // chosen number's SMS by sender; an SMS that arrives shows at the top after the next tick, with
    // one notification and an unread badge; opening its conversation marks it seen and the badge
    // goes. After a restart the marks are still there.
    void messagesJourney()
    {
        const QString busiest = QStringLiteral("+1 555 010 0001");
        const QString newest = QStringLiteral("Zephyr: 771204 is your code.");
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

            zephyr->click();
            QVERIFY(hub->conversation_isPresented());
            auto* conversation = app.contentView()->findChild<ConversationView*>();
            QVERIFY(conversation);
            QCOMPARE(conversation->messages().size(), 1);
            QCOMPARE(conversation->messages().first().content, newest);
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
        // The splash's background, beside its icon.
        const QPoint besideTheIcon(4, app.window()->height() / 2);
        const auto shown = [&] {
            return app.window()->grab().toImage().pixelColor(besideTheIcon * app.window()->devicePixelRatioF());
        };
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
