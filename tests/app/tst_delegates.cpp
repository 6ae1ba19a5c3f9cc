// The app's delegates: the launch sequence, background submissions, scene connection and
// activation, and the system prompts they lead to.
#include "support/SampleScreen.h"
#include "app/AppDelegate.h"
#include "core/NotificationManager.h"
#include "app/SceneDelegate.h"
#include "platform/AnalyticsSdks.h"
#include "platform/AppLifecycle.h"
#include "platform/BackgroundTasks.h"
#include "platform/Dispatch.h"
#include "platform/PushSdk.h"
#include "platform/SdkCallLog.h"
#include "platform/SdkSettings.h"
#include "platform/StoreReview.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"
#include "ui/prompts/SystemPrompts.h"
#include "support/ConsoleCapture.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;
using platform::AppLifecycle;
using platform::AttributionThree;
using platform::BackgroundTasks;
namespace SdkCallLog = platform::SdkCallLog;
using platform::TrackingPermission;
namespace sdksettings = platform::sdksettings;

namespace {

// Builds a sample settings screen with five rows, so the prompt tests have a populated window to
// show alerts over and to screenshot.
QWidget* settingsScreen()
{
    return new SampleScreen(QStringLiteral("Settings"), {QStringLiteral("History"), QStringLiteral("Country"),
                                                         QStringLiteral("New message notifications"),
                                                         QStringLiteral("Share the app"), QStringLiteral("Rate us")});
}


// Fixed values that setCredentials puts in the environment; the launch and scene tests compare
// what the SDKs received against these and check that none of them reaches a log or the console.
const QString kAppId = QStringLiteral("6b1f0c2a-93de-4c1b-a0f4-2f7d9e3c5a10");
const QString kGuid = QStringLiteral("g7Qz-run-4411");
const QString kToken = QStringLiteral("5d41402abc4b2a76b9719d911017c592");
const QString kKey = QStringLiteral("ab_cd_0123456789fed");
const QString kSecret = QStringLiteral("721bbe675ae2c7beffda6611cb870c33");
// Identifiers of the two background tasks; launch registers both, and entering the background
// submits an app-refresh request under kCleaning and a processing request under kFetching.
const QString kFetching = QStringLiteral("com.altobay.Ferrow.fetching");
const QString kCleaning = QStringLiteral("com.altobay.Ferrow.cleaning");

// Sets all five credential variables from their constants when on is true, or removes all five
// when it is false; init turns them on and cleanup turns them off, so no test inherits another's
// environment.
void setCredentials(bool on)
{
    // Pairs each settings variable name with the value the tests expect the matching SDK to end up
    // with.
    const std::pair<const char*, QString> all[] = {{sdksettings::kPushAppIdVariable, kAppId},
                                                   {sdksettings::kAttributionOneGuidVariable, kGuid},
                                                   {sdksettings::kDeepLinkTokenVariable, kToken},
                                                   {sdksettings::kAttributionThreeKeyVariable, kKey},
                                                   {sdksettings::kAttributionThreeSecretVariable, kSecret}};
    for (const auto& [variable, value] : all) {
        if (on)
            qputenv(variable, value.toUtf8());
        else
            qunsetenv(variable);
    }
}

// Delivers posted events twelve times over, so that events posted while earlier ones are being
// handled also get through before a test checks the outcome.
void drain()
{
    for (int i = 0; i < 12; ++i)
        QCoreApplication::sendPostedEvents();
}


// Returns the first child of type T under window that is visible, or nullptr if there is none,
// which lets tests tell whether a prompt is still showing after it has been answered.
template <class T>
T* visible(QWidget* window)
{
    for (T* view : window->findChildren<T*>()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

}  // namespace

// Covers the launch, background, scene and system-prompt behaviour of the app delegates, each test
// starting from the state init sets up.
class TestDelegates : public QObject {
    Q_OBJECT

private:
    // Holds one defaults file per test function and is removed together with the test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Turns animation off once for the whole run, before any test shows a window.
    void initTestCase() { animation::setEnabled(false); }

    // Points the shared defaults at a fresh file and empties it. Then it resets the call log, the
    // background scheduler and both attribution singletons, so nothing carries over between tests.
    // Credentials are switched on last.
    void init()
    {
        // The file is named after the running test, so launchSequence, for example, keeps its
        // store in launchSequence.json inside the temporary directory.
        platform::UserDefaults::setStandardPath(m_dir.filePath(QStringLiteral("%1.json").arg(QTest::currentTestFunction())));
        platform::UserDefaults::standard().clear();
        SdkCallLog::clear();
        BackgroundTasks::shared().reset();
        AttributionThree::reset();
        platform::DeepLinkAttribution::reset();
        setCredentials(true);
    }

    // Undoes what tests may change globally. The app state goes back to Active so that the next
    // test's state changes start from the same place.
    void cleanup()
    {
        setCredentials(false);
        prompts::uninstallSystemPrompts();
        platform::PushSdk::setPermissionStore({});
        platform::wallclock::setSource({});
        AppLifecycle::instance().setState(AppLifecycle::State::Active);
        // Delivers whatever the test left posted before the defaults store is flushed.
        drain();
        // The store writes later; its folder goes with the test object.
        platform::UserDefaults::standard().synchronize();
    }

    // --- launch ---

    void launchSequence_data()
    {
        // The options are optional so that no options at all and an empty map can be told apart;
        // the deep link entry reads none for the first and options(0) for the second.
        QTest::addColumn<std::optional<QVariantMap>>("options");
        QTest::addColumn<QString>("deepLinkEntry");
        QTest::newRow("no options") << std::optional<QVariantMap>() << "deeplink.instance ferrow none";
        QTest::newRow("empty options") << std::optional<QVariantMap>(QVariantMap{}) << "deeplink.instance ferrow options(0)";
        QTest::newRow("a URL") << std::optional<QVariantMap>(QVariantMap{{QStringLiteral("url"), QUrl(QStringLiteral("https://example.org/x"))}})
                               << "deeplink.instance ferrow options(1)";
    }

    // Checks the exact order of SDK calls during launch: analytics, the two task registrations,
    // push, the first attribution SDK, and finally the deep link SDK, whose entry depends on the
    // data row.
    void launchSequence()
    {
        QFETCH(std::optional<QVariantMap>, options);
        QFETCH(QString, deepLinkEntry);
        ConsoleCapture console;
        AppDelegate delegate;
        // didFinishLaunching must return true for every row, including when no options are given.
        QVERIFY(delegate.didFinishLaunching(options));

        QCOMPARE(SdkCallLog::entries(), (QStringList{QStringLiteral("analytics.configure"),
                                                     QStringLiteral("tasks.register ") + kFetching,
                                                     QStringLiteral("tasks.register ") + kCleaning,
                                                     QStringLiteral("push.setLogLevel 6"),
                                                     QStringLiteral("push.initialize"),
                                                     QStringLiteral("attribution1.setLogLevel info"),
                                                     QStringLiteral("attribution1.start"),
                                                     deepLinkEntry}));
        // Each SDK got its credential from the settings, and no log holds one.
        QCOMPARE(platform::PushSdk::shared().appId(), kAppId);
        QCOMPARE(platform::AttributionOne::guid(), kGuid);
        // The call log and the captured console are joined into one text, so that one search per
        // credential covers both.
        const QString logs = SdkCallLog::entries().join(u'\n') + console.lines().join(u'\n');
        for (const QString& credential : {kAppId, kGuid, kToken})
            QVERIFY2(!logs.contains(credential), qPrintable(credential));
    }

    // Checks that the launch options reach the deep link SDK with the same keys and values, now as
    // a hash, along with the app name and the token from the environment.
    void launchOptionsReachTheDeepLinkSdkAsTheyCame()
    {
        AppDelegate delegate;
        const QVariantMap options{{QStringLiteral("url"), QUrl(QStringLiteral("https://example.org/x"))},
                                  {QStringLiteral("source"), QStringLiteral("mail")}};
        delegate.didFinishLaunching(options);
        const std::optional<platform::DeepLinkAttribution> deepLink = platform::DeepLinkAttribution::lastInstance();
        QVERIFY(deepLink && deepLink->launchOptions());
        QCOMPARE(*deepLink->launchOptions(),
                 (QVariantHash{{QStringLiteral("url"), QUrl(QStringLiteral("https://example.org/x"))},
                               {QStringLiteral("source"), QStringLiteral("mail")}}));
        QCOMPARE(deepLink->appName(), QStringLiteral("ferrow"));
        QCOMPARE(deepLink->token(), kToken);
    }

    // Runs each registered task by identifier and checks that the handler installed at launch
    // reported success.
    void backgroundTasksMarkThemselvesComplete()
    {
        AppDelegate delegate;
        delegate.didFinishLaunching();
        for (const QString& identifier : {kFetching, kCleaning}) {
            const std::shared_ptr<platform::BackgroundTask> task = BackgroundTasks::shared().runTask(identifier);
            QVERIFY(task);
            QCOMPARE(task->success(), std::optional<bool>(true));
        }
    }

    // --- background ---

    void enteringTheBackgroundSubmitsBothRequests_data()
    {
        // When launched is false, only kFetching is registered by hand, so the refresh submission
        // under kCleaning finds no registered task.
        QTest::addColumn<bool>("launched");
        QTest::addColumn<QString>("error");  // the scheduler's failure switch; empty: off
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("pending");

        const QString off = QStringLiteral("Background work is switched off");
        // Pending identifiers are expected in submission order, cleaning before fetching.
        QTest::newRow("both accepted") << true << QString() << QStringList{} << QStringList{kCleaning, kFetching};
        QTest::newRow("both refused") << true << off
                                      << QStringList{QStringLiteral("Could not schedule app refresh: ") + off,
                                                     QStringLiteral("Could not schedule image fetch: ") + off}
                                      << QStringList{};
        // Only the processing task registered: the refresh fails, the fetch still goes in.
        QTest::newRow("first refused") << false << QString()
                                       << QStringList{QStringLiteral("Could not schedule app refresh: No background task "
                                                                     "is registered under \"%1\".")
                                                          .arg(kCleaning)}
                                       << QStringList{kFetching};
    }

    // Checks that entering the background submits both requests in order whatever the outcome. It
    // also checks what the console reports for each refusal and the begin dates of the requests
    // that were accepted.
    void enteringTheBackgroundSubmitsBothRequests()
    {
        QFETCH(bool, launched);
        QFETCH(QString, error);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, pending);

        const QDateTime now(QDate(2025, 6, 1), QTime(8, 30), Qt::UTC);
        // With the clock frozen at now, the refresh request must begin no earlier than 120 seconds
        // later and the processing request 60 seconds later.
        platform::wallclock::setSource([now] { return now; });
        AppDelegate delegate;
        // Without launch, only the processing task exists, and its handler completes at once.
        if (launched)
            delegate.didFinishLaunching();
        else
            BackgroundTasks::shared().registerTask(kFetching, [](const auto& task) { task->setTaskCompleted(true); });
        if (!error.isEmpty())
            BackgroundTasks::shared().setSubmissionError(error);
        // The log is cleared after setup, so only calls caused by the state change are compared.
        SdkCallLog::clear();
        ConsoleCapture console;

        // The switch to Background is what triggers the submissions; no delegate method is called
        // directly.
        AppLifecycle::instance().setState(AppLifecycle::State::Background);

        QCOMPARE(SdkCallLog::entries(), (QStringList{QStringLiteral("tasks.submit appRefresh ") + kCleaning,
                                                     QStringLiteral("tasks.submit processing ") + kFetching}));
        QCOMPARE(console.lines(), lines);
        QStringList identifiers;
        for (const BackgroundTasks::Request& request : BackgroundTasks::shared().pendingRequests()) {
            identifiers << request.identifier;
            if (request.kind == BackgroundTasks::Kind::AppRefresh) {
                QCOMPARE(request.identifier, kCleaning);
                QCOMPARE(request.earliestBeginDate, now.addSecs(120));
            } else {
                QCOMPARE(request.identifier, kFetching);
                QCOMPARE(request.earliestBeginDate, now.addSecs(60));
                QVERIFY(!request.requiresNetworkConnectivity);
                QVERIFY(!request.requiresExternalPower);
            }
        }
        QCOMPARE(identifiers, pending);
        // The failure switch lives on the shared scheduler, so it is cleared before the test ends.
        BackgroundTasks::shared().setSubmissionError(std::nullopt);
    }

    // --- scene ---

    void sceneConnect_data()
    {
        // The console line and the delayed event depend on whether the scene came with a universal
        // link; without credentials nothing starts and nothing is printed.
        QTest::addColumn<bool>("withActivity");
        QTest::addColumn<bool>("credentials");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("starts");
        QTest::addColumn<QStringList>("eventsAfter4s");
        QTest::newRow("universal link") << true << true << QStringList{QStringLiteral("jjjjjj 2")} << 1 << QStringList{};
        QTest::newRow("plain") << false << true << QStringList{QStringLiteral("jjjjjj 3")} << 1
                               << QStringList{QStringLiteral("sng_share")};
        QTest::newRow("universal link, no credentials") << true << false << QStringList{} << 0 << QStringList{};
        QTest::newRow("plain, no credentials") << false << false << QStringList{} << 0 << QStringList{};
    }

    // Connects a scene through the app delegate, with or without a user activity, and checks the
    // third attribution SDK's start configuration. It also checks the timing of any delayed event
    // and that activation is observed.
    void sceneConnect()
    {
        QFETCH(bool, withActivity);
        QFETCH(bool, credentials);
        QFETCH(QStringList, lines);
        QFETCH(int, starts);
        QFETCH(QStringList, eventsAfter4s);
        setCredentials(credentials);
        // Scheduled work runs only when the test advances this clock, so the delay boundary can be
        // probed exactly.
        platform::dispatch::ManualClock clock;
        ConsoleCapture console;
        PhoneWindow window;
        AppDelegate app;

        const platform::UserActivity link{QStringLiteral("browsingWeb"), QUrl(QStringLiteral("https://example.org/open/42"))};
        SceneConnectionOptions options;
        if (withActivity)
            options.userActivities = {link};
        SceneDelegate* scene = app.connectScene(&window, options);
        // The scene delegate is parented to the window and is freed with it.
        QCOMPARE(scene->parent(), &window);

        QCOMPARE(console.lines(), lines);
        const QList<AttributionThree::Config> started = AttributionThree::started();
        QCOMPARE(started.size(), starts);
        if (starts) {
            const AttributionThree::Config& config = started.first();
            // The start configuration carries the link only when the scene came with one.
            QCOMPARE(config.userActivity, withActivity ? std::optional(link) : std::nullopt);
            QCOMPARE(config.waitForTrackingAuthorizationTimeout, 120);
            QVERIFY(config.skAdNetworkEnabled);
            QCOMPARE(AttributionThree::customUserId(), QStringLiteral("custom_user_id"));
            QCOMPARE(config.apiKey(), kKey);
            // The API key is checked by value, while the secret must appear in neither the console
            // nor the call log.
            QVERIFY(!console.lines().join(u' ').contains(kSecret));
            QVERIFY(!SdkCallLog::entries().join(u' ').contains(kSecret));
        }
        // Advancing 3999 ms and then 1 ms pins the delay at exactly 4000 ms; the further 60 s
        // shows the event is sent only once.
        clock.advance(3999ms);
        QVERIFY(AttributionThree::sentEvents().isEmpty());
        clock.advance(1ms);
        QCOMPARE(AttributionThree::sentEvents(), eventsAfter4s);
        clock.advance(60s);
        QCOMPARE(AttributionThree::sentEvents(), eventsAfter4s);

        // Whatever was started, activation is listened to.
        SdkCallLog::clear();
        // Inactive then Active is one activation, which must cause exactly one tracking request
        // even when the start was skipped for lack of credentials.
        AppLifecycle::instance().setState(AppLifecycle::State::Inactive);
        AppLifecycle::instance().setState(AppLifecycle::State::Active);
        QCOMPARE(SdkCallLog::entries().count(QStringLiteral("tracking.requestAuthorization")), 1);
    }

    // Checks that exactly one of several opened URLs is handed to a start, and that an empty list
    // still starts with no URL. Without credentials neither URLs nor activities start anything;
    // once credentials are back, an activity starts with that activity.
    void openedUrlsHandOnExactlyOne()
    {
        PhoneWindow window;
        SceneDelegate scene;
        const QList<platform::OpenURLContext> contexts{{QUrl(QStringLiteral("https://example.org/a"))},
                                                       {QUrl(QStringLiteral("https://example.org/b"))},
                                                       {QUrl(QStringLiteral("ferrow://c"))}};
        scene.openURLContexts(&window, contexts);
        QCOMPARE(AttributionThree::started().size(), 1);
        const std::optional<QUrl> handed = AttributionThree::started().first().openedUrl;
        QVERIFY(handed);
        // Which of the three URLs is chosen is left open; it only has to be one of them.
        QCOMPARE(std::count_if(contexts.cbegin(), contexts.cend(), [&](const auto& c) { return c.url == *handed; }), 1);

        scene.openURLContexts(&window, {});
        QCOMPARE(AttributionThree::started().size(), 2);
        QCOMPARE(AttributionThree::started().last().openedUrl, std::nullopt);

        setCredentials(false);
        scene.openURLContexts(&window, contexts);
        const platform::UserActivity link{QStringLiteral("browsingWeb"), QUrl(QStringLiteral("https://example.org/l"))};
        scene.continueUserActivity(&window, link);
        // The count stays at two because both calls made without credentials were skipped.
        QCOMPARE(AttributionThree::started().size(), 2);

        setCredentials(true);
        scene.continueUserActivity(&window, link);
        QCOMPARE(AttributionThree::started().size(), 3);
        QCOMPARE(AttributionThree::started().last().userActivity, std::optional(link));
    }

    // Checks that each return to Active asks for tracking once, even after a second willConnectTo
    // and after the user has denied.
    void everyActivationAsksForTracking()
    {
        PhoneWindow window;
        AppDelegate app;
        SceneDelegate* scene = app.connectScene(&window);
        // A count of two after two background-and-active cycles shows the repeated connect added
        // no second observer.
        scene->willConnectTo(&window, {});  // connecting again adds no second observer
        SdkCallLog::clear();
        for (int i = 0; i < 2; ++i) {
            AppLifecycle::instance().setState(AppLifecycle::State::Background);
            AppLifecycle::instance().setState(AppLifecycle::State::Active);
        }
        QCOMPARE(SdkCallLog::entries().count(QStringLiteral("tracking.requestAuthorization")), 2);
        // Answered or not, it asks again.
        TrackingPermission::shared().setStatus(TrackingPermission::Status::Denied);
        // The status is already Denied here, yet this activation must still ask.
        AppLifecycle::instance().setState(AppLifecycle::State::Inactive);
        AppLifecycle::instance().setState(AppLifecycle::State::Active);
        QCOMPARE(SdkCallLog::entries().count(QStringLiteral("tracking.requestAuthorization")), 3);
    }

    // --- the system prompts ---

    void trackingPromptStoresTheAnswer()
    {
        // Makes authorization requests appear as alerts in a visible window; cleanup uninstalls
        // them again.
        prompts::installSystemPrompts();
        PhoneWindow window;
        window.setRootView(settingsScreen());
        window.show();
        std::optional<TrackingPermission::Status> heard;
        TrackingPermission::shared().requestAuthorization([&](TrackingPermission::Status s) { heard = s; });
        auto* prompt = visible<prompts::SystemAlertView>(&window);
        QVERIFY(prompt);
        // The title is shown as plain text, so markup in it would not be rendered.
        QCOMPARE(prompt->titleLabel()->textFormat(), Qt::PlainText);
        QVERIFY(prompt->titleLabel()->text().contains(QStringLiteral("track your activity")));
        screenshot::save(&window, QStringLiteral("prompt-tracking"));

        prompt->button(QStringLiteral("Allow"))->click();
        // The answer arrives only once posted events are delivered, not during the click itself.
        QVERIFY(!heard);
        drain();
        QCOMPARE(heard, std::optional(TrackingPermission::Status::Authorized));
        QVERIFY(!visible<prompts::SystemAlertView>(&window));
        QCOMPARE(TrackingPermission::shared().status(), TrackingPermission::Status::Authorized);
    }

    // With no window to show the prompt in, the request answers NotDetermined and stores nothing
    // in the defaults.
    void trackingPromptNeedsAWindow()
    {
        prompts::installSystemPrompts();
        std::optional<TrackingPermission::Status> heard;
        TrackingPermission::shared().requestAuthorization([&](TrackingPermission::Status s) { heard = s; });
        drain();
        QCOMPARE(heard, std::optional(TrackingPermission::Status::NotDetermined));
        QVERIFY(!platform::UserDefaults::standard().contains(TrackingPermission::kStatusKey));
    }

    // Checks that denying the push prompt sets the notification service's status to Denied. Asking
    // again then shows no prompt, answers false and opens the settings instead.
    void pushPromptAnswerIsTheNotificationAuthorisation()
    {
        prompts::installSystemPrompts();
        AppDelegate app;  // connects the push answer to the notification service
        PhoneWindow window;
        window.setRootView(settingsScreen());
        window.show();
        std::optional<bool> heard;
        platform::PushSdk::shared().promptForPushNotifications(true, [&](bool accepted) { heard = accepted; });
        auto* prompt = visible<prompts::SystemAlertView>(&window);
        QVERIFY(prompt);
        screenshot::save(&window, QStringLiteral("prompt-push"));
        // The label uses a typographic apostrophe (U+2019), so a plain apostrophe would not find
        // the button.
        prompt->button(QStringLiteral("Don\u2019t Allow"))->click();
        drain();
        QCOMPARE(heard, std::optional(false));
        QCOMPARE(NotificationManager::shared().authorizationStatus(), NotificationManager::AuthorizationStatus::Denied);

        // Asked again: no prompt, off to the settings.
        heard.reset();
        platform::PushSdk::shared().promptForPushNotifications(true, [&](bool accepted) { heard = accepted; });
        QVERIFY(!visible<prompts::SystemAlertView>(&window));
        drain();
        QCOMPARE(heard, std::optional(false));
        QVERIFY(SdkCallLog::entries().contains(QStringLiteral("push.openSettings")));
    }

    // Checks that Submit stays disabled until a star is picked and that the answer is recorded. A
    // second request made right afterwards must be refused.
    void ratingPromptTakesStars()
    {
        prompts::installSystemPrompts();
        PhoneWindow window;
        window.setRootView(settingsScreen());
        window.show();
        // A separate defaults file for the review, kept apart from the shared store.
        platform::UserDefaults defaults(m_dir.filePath(QStringLiteral("rating.json")));
        platform::StoreReview review(&defaults);
        QVERIFY(review.requestReview(&window));
        auto* prompt = visible<prompts::SystemAlertView>(&window);
        QVERIFY(prompt);
        QAbstractButton* submit = prompt->button(QStringLiteral("Submit"));
        QVERIFY(!submit->isEnabled());
        auto* stars = prompt->findChild<prompts::StarRatingView*>();
        QVERIFY(stars);
        // starRect takes a zero-based index, so clicking the centre of star 3 gives a rating of 4.
        QTest::mouseClick(stars, Qt::LeftButton, {}, stars->starRect(3).center());
        QCOMPARE(stars->rating(), 4);
        QVERIFY(submit->isEnabled());
        screenshot::save(&window, QStringLiteral("prompt-rating"));
        submit->click();
        drain();
        QCOMPARE(review.answers(), (QList<std::optional<int>>{4}));
        QVERIFY(!visible<prompts::SystemAlertView>(&window));
        // The second request, made straight after the first, returns false.
        QVERIFY(!review.requestReview(&window));  // not again the same day
    }
};

// Builds the application and runs every private slot above as a test, with init and cleanup around
// each one.
QTEST_MAIN(TestDelegates)
#include "tst_delegates.moc"
