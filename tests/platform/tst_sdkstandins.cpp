// The stand-ins for the platform services and SDKs the desktop lacks: credentials, the call log,
// background tasks, the gate of the permission prompts, tracking and push permission, store review
// and opening URLs.
#include "platform/AnalyticsSdks.h"
#include "platform/Application.h"
#include "platform/BackgroundTasks.h"
#include "platform/PromptGate.h"
#include "platform/PushSdk.h"
#include "platform/SdkCallLog.h"
#include "platform/SdkSettings.h"
#include "platform/StoreReview.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"
#include "support/ConsoleCapture.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>

using namespace platform;
using Status = TrackingPermission::Status;

namespace {

// Delivers posted events without running a full event loop. Delivering one event can post another,
// such as a callback that queues the next step, so it makes five passes to let such short chains
// finish.
void drain()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::sendPostedEvents();
}

// A prompt the test answers by hand.
struct ScriptedPrompt {
    // How many times the presenter accepted a prompt.
    int shown = 0;
    // When false, the presenter refuses, as it would with no window to show a prompt in.
    bool canShow = true;
    // The answer callback of the prompt on screen, kept until the test calls answer.
    std::function<void(std::optional<bool>)> pending;

    // Returns a presenter that refuses when canShow is false; otherwise it counts the prompt,
    // keeps the callback and reports it as shown. The lambda captures this, so the ScriptedPrompt
    // must outlive any presenter installed from it; cleanup removes the installed presenters.
    std::function<bool(std::function<void(std::optional<bool>)>)> presenter()
    {
        return [this](std::function<void(std::optional<bool>)> answer) {
            if (!canShow)
                return false;
            ++shown;
            pending = std::move(answer);
            return true;
        };
    }
    // pending is emptied before the callback runs, so a callback that shows a new prompt stores
    // its new answer and does not have it cleared afterwards.
    void answer(std::optional<bool> value) { std::exchange(pending, {})(value); }
};

// The environment variables that hold the SDK credentials; init and cleanup unset each one, so a
// value from the shell or from another test cannot leak in.
const char* const kCredentialVariables[] = {sdksettings::kPushAppIdVariable, sdksettings::kAttributionOneGuidVariable,
                                            sdksettings::kDeepLinkTokenVariable,
                                            sdksettings::kAttributionThreeKeyVariable,
                                            sdksettings::kAttributionThreeSecretVariable};

}  // namespace

class TestSdkStandIns : public QObject {
    Q_OBJECT

private:
    // One temporary folder for the whole test object, removed with it; per-test files inside it
    // are named after the test, so tests do not share files.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init()
    {
        // Rows of a data-driven test share the function name and therefore this file, which is why
        // the clear on the next line is needed.
        UserDefaults::setStandardPath(m_dir.filePath(QStringLiteral("defaults-%1.json").arg(QTest::currentTestFunction())));
        UserDefaults::standard().clear();
        SdkCallLog::clear();
        Analytics::reset();
        AttributionOne::reset();
        DeepLinkAttribution::reset();
        AttributionThree::reset();
        for (const char* variable : kCredentialVariables)
            qunsetenv(variable);
    }

    // Runs after every test: it removes the presenters, the permission store, the clock source and
    // the opener. Those were lambdas capturing the finished test's locals, and later code must not
    // call them.
    void cleanup()
    {
        TrackingPermission::setPromptPresenter({});
        PushSdk::setPromptPresenter({});
        PushSdk::setPermissionStore({});
        StoreReview::setPromptPresenter({});
        wallclock::setSource({});
        Application::setOpener({});
        Application::clearStoreLinks();
        for (const char* variable : kCredentialVariables)
            qunsetenv(variable);
        // The store writes later; its folder goes with the test object.
        UserDefaults::standard().synchronize();
    }

    // --- credentials ---

    void credentialsAreEmptyUntilSetAndReadAtRunTime()
    {
        // Credentials are read from the environment on every call, not cached: empty before the
        // variable is set, the set value while it exists, empty again after it is unset.
        QCOMPARE(sdksettings::pushAppId(), QString());
        QCOMPARE(sdksettings::attributionThreeSecret(), QString());
        // Surrounding spaces and the trailing newline are trimmed from the value that is read.
        qputenv(sdksettings::kPushAppIdVariable, "  0f9a7c1e-2b3d-4e5f-8a9b-0c1d2e3f4a5b \n");
        QCOMPARE(sdksettings::pushAppId(), QStringLiteral("0f9a7c1e-2b3d-4e5f-8a9b-0c1d2e3f4a5b"));
        qunsetenv(sdksettings::kPushAppIdVariable);
        QCOMPARE(sdksettings::pushAppId(), QString());
    }

    // Each credential reaches the SDK that needs it, as the comparisons show, but appears neither
    // in the SDK call log nor on the console.
    void credentialsReachTheSdksButNeverTheLogs()
    {
        const QString appId = QStringLiteral("0f9a7c1e-2b3d-4e5f-8a9b-0c1d2e3f4a5b");
        const QString guid = QStringLiteral("guid-XYZ-1234");
        const QString token = QStringLiteral("d41d8cd98f00b204e9800998ecf8427e");
        const QString key = QStringLiteral("key_0123456789abcde");
        const QString secret = QStringLiteral("9ed8c4b7f0fce179af2af2a292eaa124");
        ConsoleCapture console;

        PushSdk push;
        push.setLogLevel(6);
        push.initialize(appId, std::nullopt);
        AttributionOne::start(guid);
        // instance returns the object it creates, and lastInstance points to the most recent one,
        // which is how the token is checked below.
        DeepLinkAttribution::instance(token, QStringLiteral("ferrow"), std::nullopt);
        // make returns nullopt when a credential is missing, so the check guards the dereference.
        std::optional<AttributionThree::Config> config = AttributionThree::Config::make(key, secret);
        QVERIFY(config);
        AttributionThree::start(*config);

        QCOMPARE(push.appId(), appId);
        QCOMPARE(AttributionOne::guid(), guid);
        QCOMPARE(DeepLinkAttribution::lastInstance()->token(), token);
        // started() lists every configuration that was started; the last one is this one.
        QCOMPARE(AttributionThree::started().last().apiSecret(), secret);

        // All log entries and console lines are joined into one text, so a single search per
        // credential covers both.
        const QString everything = SdkCallLog::entries().join(u'\n') + u'\n' + console.lines().join(u'\n');
        // The call itself is still logged; the entry is exactly the call name, without the app id.
        QVERIFY(SdkCallLog::entries().contains(QStringLiteral("push.initialize")));
        for (const QString& credential : {appId, guid, token, key, secret})
            QVERIFY2(!everything.contains(credential), qPrintable(credential));
    }

    // Both key and secret are required, and a key of only spaces counts as missing.
    void attributionThreeRefusesMissingCredentials_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<bool>("made");
        QTest::newRow("both") << "key_0123456789abcde" << "9ed8c4b7f0fce179af2af2a292eaa124" << true;
        QTest::newRow("no key") << "" << "9ed8c4b7f0fce179af2af2a292eaa124" << false;
        QTest::newRow("no secret") << "key_0123456789abcde" << "" << false;
        QTest::newRow("blank key") << "   " << "9ed8c4b7f0fce179af2af2a292eaa124" << false;
        QTest::newRow("neither") << "" << "" << false;
    }

    void attributionThreeRefusesMissingCredentials()
    {
        QFETCH(QString, key);
        QFETCH(QString, secret);
        QFETCH(bool, made);
        QCOMPARE(AttributionThree::Config::make(key, secret).has_value(), made);
    }

    void deepLinkTellsNoOptionsFromEmptyOptions()
    {
        QVERIFY(!DeepLinkAttribution::lastInstance());
        DeepLinkAttribution::instance(QStringLiteral("t"), QStringLiteral("ferrow"), std::nullopt);
        QVERIFY(!DeepLinkAttribution::lastInstance()->launchOptions());
        const DeepLinkAttribution& empty =
            DeepLinkAttribution::instance(QStringLiteral("t"), QStringLiteral("ferrow"), QVariantHash{});
        QVERIFY(empty.launchOptions().has_value());
        QVERIFY(empty.launchOptions()->isEmpty());
        QCOMPARE(SdkCallLog::entries(), (QStringList{QStringLiteral("deeplink.instance ferrow none"),
                                                     QStringLiteral("deeplink.instance ferrow options(0)")}));
    }

    // --- background tasks ---

    void backgroundSubmissionsAreKeptAndTheFailureSwitchRefusesThem()
    {
        // A task can be registered once, and never with an empty handler. Submitting for the same
        // task replaces its pending request, and the failure switch refuses submissions without
        // touching the pending list.
        BackgroundTasks scheduler;
        // A handler that completes its task at once, with success.
        auto noop = [](const std::shared_ptr<BackgroundTask>& task) { task->setTaskCompleted(true); };
        QVERIFY(scheduler.registerTask(QStringLiteral("a.refresh"), noop));
        QVERIFY(scheduler.registerTask(QStringLiteral("a.processing"), noop));
        QVERIFY(!scheduler.registerTask(QStringLiteral("a.refresh"), noop));  // once only
        // An empty handler is refused, so the task stays unregistered.
        QVERIFY(!scheduler.registerTask(QStringLiteral("a.other"), {}));

        // A fixed instant, so the earliest-begin dates compare exactly.
        const QDateTime at = QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC);
        // submit returns nullopt on success and the error text on refusal.
        QCOMPARE(scheduler.submit(AppRefreshRequest{QStringLiteral("a.refresh"), at}), std::nullopt);
        // The two flags are, in order, requiresNetworkConnectivity and requiresExternalPower,
        // matching the checks further down.
        QCOMPARE(scheduler.submit(ProcessingRequest{QStringLiteral("a.processing"), at.addSecs(5), false, true}),
                 std::nullopt);
        // A second request for the same task replaces the first.
        QCOMPARE(scheduler.submit(AppRefreshRequest{QStringLiteral("a.refresh"), at.addSecs(60)}), std::nullopt);
        // The processing request now comes first: the replacing refresh request went to the end of
        // the list rather than taking the old one's place.
        const QList<BackgroundTasks::Request> pending = scheduler.pendingRequests();
        QCOMPARE(pending.size(), 2);
        QCOMPARE(pending[0].identifier, QStringLiteral("a.processing"));
        QCOMPARE(pending[0].kind, BackgroundTasks::Kind::Processing);
        QVERIFY(!pending[0].requiresNetworkConnectivity);
        QVERIFY(pending[0].requiresExternalPower);
        QCOMPARE(pending[1].kind, BackgroundTasks::Kind::AppRefresh);
        QCOMPARE(pending[1].earliestBeginDate, at.addSecs(60));

        // An unregistered identifier is refused with a message that names it.
        const std::optional<QString> unknown = scheduler.submit(AppRefreshRequest{QStringLiteral("a.unknown"), at});
        QVERIFY(unknown && unknown->contains(QStringLiteral("a.unknown")));

        // While the switch is set, every submission fails with exactly this text.
        scheduler.setSubmissionError(QStringLiteral("Background work is switched off"));
        QCOMPARE(scheduler.submit(ProcessingRequest{QStringLiteral("a.processing"), at, false, false}),
                 std::optional<QString>(QStringLiteral("Background work is switched off")));
        // The refused request did not replace the pending processing request, which still has its
        // earlier date.
        QCOMPARE(scheduler.pendingRequests()[0].earliestBeginDate, at.addSecs(5));  // the refused one left no trace
        scheduler.setSubmissionError(std::nullopt);
        // Clearing the switch makes submissions succeed again.
        QCOMPARE(scheduler.submit(ProcessingRequest{QStringLiteral("a.processing"), at, false, false}), std::nullopt);
    }

    void runTaskHandsTheHandlerATaskAndRecordsItsCompletion()
    {
        // runTask calls the registered handler with a new task, removes that task's pending
        // request, records the task and returns it. Its completion is recorded once, with success
        // or failure.
        BackgroundTasks scheduler;
        std::shared_ptr<BackgroundTask> kept;
        // This handler keeps the task without completing it, like work that goes on after the
        // handler returns.
        scheduler.registerTask(QStringLiteral("a.later"), [&](const std::shared_ptr<BackgroundTask>& task) { kept = task; });
        scheduler.registerTask(QStringLiteral("a.now"),
                               [](const std::shared_ptr<BackgroundTask>& task) { task->setTaskCompleted(true); });
        // Only "a.now" has a pending request; "a.later" runs without one.
        scheduler.submit(AppRefreshRequest{QStringLiteral("a.now"), std::nullopt});

        const std::shared_ptr<BackgroundTask> now = scheduler.runTask(QStringLiteral("a.now"));
        QVERIFY(now && now->isCompleted());
        QCOMPARE(now->success(), std::optional<bool>(true));
        QVERIFY(scheduler.pendingRequests().isEmpty());  // the run took its request

        const std::shared_ptr<BackgroundTask> later = scheduler.runTask(QStringLiteral("a.later"));
        // runTask returns the same task object the handler received.
        QCOMPARE(later, kept);
        QVERIFY(!later->isCompleted());
        later->setTaskCompleted(false);
        later->setTaskCompleted(true);  // only the first call counts
        // The first call reported failure, so the later success is ignored.
        QCOMPARE(later->success(), std::optional<bool>(false));
        // runTasks holds every task run so far, here one per identifier.
        QCOMPARE(scheduler.runTasks().size(), 2);
        // An unregistered identifier gives a null task, and no handler runs.
        QVERIFY(!scheduler.runTask(QStringLiteral("a.missing")));
        QVERIFY(SdkCallLog::entries().contains(QStringLiteral("tasks.completed a.now success")));
        QVERIFY(SdkCallLog::entries().contains(QStringLiteral("tasks.completed a.later failure")));
    }

    // --- tracking permission ---

    void trackingAnswerIsStoredAndHoldsAcrossLaunches_data()
    {
        // Prompt answers and the status each must produce: allow gives Authorized, refuse gives
        // Denied, and closing without an answer leaves NotDetermined.
        QTest::addColumn<std::optional<bool>>("answer");
        QTest::addColumn<Status>("status");
        QTest::newRow("allow") << std::optional<bool>(true) << Status::Authorized;
        QTest::newRow("ask not to track") << std::optional<bool>(false) << Status::Denied;
        QTest::newRow("closed unanswered") << std::optional<bool>() << Status::NotDetermined;
    }

    void trackingAnswerIsStoredAndHoldsAcrossLaunches()
    {
        QFETCH(std::optional<bool>, answer);
        QFETCH(Status, status);
        // A file named after the data row, so each row starts with no stored status.
        const QString path = m_dir.filePath(QStringLiteral("tracking-%1.json").arg(QTest::currentDataTag()));
        ScriptedPrompt prompt;
        TrackingPermission::setPromptPresenter(prompt.presenter());
        QList<Status> heard;
        {
            // Inner scope: the first launch's store and permission are destroyed before the second
            // launch reads the file, which holds the answer by then without an explicit
            // synchronize.
            UserDefaults defaults(path);
            TrackingPermission permission(&defaults);
            QCOMPARE(permission.status(), Status::NotDetermined);
            // The second request comes while the first prompt is still up, so it joins that prompt
            // instead of showing another.
            permission.requestAuthorization([&](Status s) { heard << s; });
            permission.requestAuthorization([&](Status s) { heard << s; });  // while the prompt is up
            QCOMPARE(prompt.shown, 1);
            prompt.answer(answer);
            QVERIFY(heard.isEmpty());  // never from inside the call
            // Both waiting callbacks are delivered through posted events and hear the same status.
            drain();
            QCOMPARE(heard, (QList<Status>{status, status}));
        }
        // The next launch reads the same file.
        UserDefaults reread(path);
        // A second launch on the same file.
        TrackingPermission again(&reread);
        QCOMPARE(again.status(), status);
        again.requestAuthorization([&](Status s) { heard << s; });
        // A stored Authorized or Denied answer is not asked again. NotDetermined is not kept as an
        // answer, so the prompt shows a second time and is answered here.
        QCOMPARE(prompt.shown, status == Status::NotDetermined ? 2 : 1);
        if (status == Status::NotDetermined)
            prompt.answer(true);
        drain();
        // The third callback arrives whether the status came from the file or from the new prompt.
        QCOMPARE(heard.size(), 3);
    }

    // With no presenter, or one that cannot show, the request answers NotDetermined, stores no
    // status, and leaves no prompt marked as on screen.
    void trackingWithoutAPromptStaysUndetermined()
    {
        TrackingPermission permission;
        std::optional<Status> heard;
        permission.requestAuthorization([&](Status s) { heard = s; });
        drain();
        QCOMPARE(heard, std::optional<Status>(Status::NotDetermined));
        // Nothing was answered, so the standard store gets no status key.
        QVERIFY(!UserDefaults::standard().contains(TrackingPermission::kStatusKey));

        ScriptedPrompt prompt;
        prompt.canShow = false;  // no window
        TrackingPermission::setPromptPresenter(prompt.presenter());
        heard.reset();
        permission.requestAuthorization([&](Status s) { heard = s; });
        drain();
        QCOMPARE(heard, std::optional<Status>(Status::NotDetermined));
        // A refused presentation must not leave the permission stuck waiting for a prompt that was
        // never shown.
        QVERIFY(!permission.isPrompting());
    }

    // --- the gate of the permission prompts ---

    // One prompt at a time; everyone who asked hears its answer, once, later; a reply that comes
    // again, or after the gate is gone, changes nothing.
    void promptGateShowsOnePromptAndEveryoneHearsItsAnswer()
    {
        using Gate = PromptGate<std::optional<bool>, QString>;
        int settled = 0;
        // The gate takes a function that turns a reply into the result and a result for a request
        // whose prompt could not be shown. The counter shows how many replies were settled.
        auto gate = std::make_unique<Gate>(
            [&](const std::optional<bool>& reply) {
                ++settled;
                // nullopt gives "none", true gives "yes", false gives "no".
                return reply ? (*reply ? QStringLiteral("yes") : QStringLiteral("no")) : QStringLiteral("none");
            },
            QStringLiteral("unshown"));
        ScriptedPrompt prompt;
        QStringList heard;
        const auto hear = [&](const QString& result) { heard << result; };

        // The first request shows the prompt; the second, made while it is up, waits for the same
        // answer.
        QCOMPARE(gate->request(prompt.presenter(), hear), Gate::Outcome::Shown);
        QCOMPARE(gate->request(prompt.presenter(), hear), Gate::Outcome::Waiting);
        QVERIFY(gate->isPrompting());
        QCOMPARE(prompt.shown, 1);
        // A copy of the answer callback is kept because answer() empties pending; calling the copy
        // again replays the same prompt's reply.
        Gate::Answer first = prompt.pending;
        prompt.answer(true);
        first(false);  // the same prompt answering again
        QVERIFY(heard.isEmpty());  // never from inside the call
        drain();
        // Both requests hear the first reply, "yes"; the repeated false reply settled nothing.
        QCOMPARE(heard, (QStringList{"yes", "yes"}));
        QCOMPARE(settled, 1);
        QVERIFY(!gate->isPrompting());

        // Nothing could be shown: the request hears so, and the next one asks again.
        prompt.canShow = false;
        // With nothing shown, the request hears the "unshown" result, and no prompt is left marked
        // as up.
        QCOMPARE(gate->request(prompt.presenter(), hear), Gate::Outcome::NotShown);
        prompt.canShow = true;
        QCOMPARE(gate->request(prompt.presenter(), hear), Gate::Outcome::Shown);
        // The gate goes while its prompt is up: the late reply reaches nobody.
        Gate::Answer late = prompt.pending;
        // Destroying the gate while its prompt is up leaves the request shown just before it
        // without any answer.
        gate.reset();
        // The late reply after the gate is gone settles nothing and reaches no one, so heard ends
        // with only the "unshown" from the refused request.
        late(true);
        drain();
        QCOMPARE(heard, (QStringList{"yes", "yes", "unshown"}));
        QCOMPARE(settled, 1);
    }

    // --- push permission ---

    void pushPromptShowsOnceAndSendsARefusedUserToSettings()
    {
        // stored plays the role of the saved permission, read and written through the getter and
        // setter pair given to the SDK.
        std::optional<bool> stored;
        PushSdk::setPermissionStore({[&] { return stored; }, [&](bool granted) { stored = granted; }});
        ScriptedPrompt prompt;
        PushSdk::setPromptPresenter(prompt.presenter());
        PushSdk push;
        QList<bool> heard;

        // With nothing stored, the prompt shows. The first argument decides whether a refused user
        // is sent to the settings, which matters only once a refusal is stored.
        push.promptForPushNotifications(true, [&](bool accepted) { heard << accepted; });
        QCOMPARE(prompt.shown, 1);
        prompt.answer(false);
        drain();
        QCOMPARE(stored, std::optional<bool>(false));
        QCOMPARE(heard, QList<bool>{false});
        // Refusing in the prompt itself does not count as an opening of the settings.
        QCOMPARE(push.settingsOpenings(), 0);  // answering is not being sent to the settings

        // With a refusal stored, no prompt shows. The call with true opens the settings once, the
        // call with false does not, and both hear false.
        push.promptForPushNotifications(true, [&](bool accepted) { heard << accepted; });
        push.promptForPushNotifications(false, [&](bool accepted) { heard << accepted; });
        drain();
        QCOMPARE(prompt.shown, 1);
        QCOMPARE(push.settingsOpenings(), 1);
        QCOMPARE(heard, (QList<bool>{false, false, false}));
        QCOMPARE(SdkCallLog::entries().count(QStringLiteral("push.openSettings")), 1);

        // Granted outside the prompt: the next call hears true with neither a prompt nor a trip to
        // the settings.
        stored = true;  // allowed later in the settings
        push.promptForPushNotifications(true, [&](bool accepted) { heard << accepted; });
        drain();
        QCOMPARE(heard.last(), true);
        QCOMPARE(push.settingsOpenings(), 1);
    }

    // Closing the prompt without an answer completes the request once, with false, and writes
    // nothing to the permission store.
    void pushPromptClosedUnansweredStoresNothing()
    {
        std::optional<bool> stored;
        PushSdk::setPermissionStore({[&] { return stored; }, [&](bool granted) { stored = granted; }});
        ScriptedPrompt prompt;
        PushSdk::setPromptPresenter(prompt.presenter());
        PushSdk push;
        int completions = 0;
        push.promptForPushNotifications(true, [&](bool accepted) {
            QVERIFY(!accepted);
            ++completions;
        });
        prompt.answer(std::nullopt);
        drain();
        QCOMPARE(completions, 1);
        QCOMPARE(stored, std::nullopt);
    }

    // --- opening URLs ---

    void openUrlFollowsTheSchemeRules_data()
    {
        // For each URL: whether openURL hands it to the opener, whether it is recorded as a store
        // link instead, and whether composeMail accepts it.
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("storeLink");
        QTest::addColumn<bool>("mailed");  // taken as a composed mail
        // http and https with a host are opened, whatever the case of the scheme. The store review
        // scheme is recorded but not opened. A missing host, file, javascript and custom schemes
        // are refused, and mailto is left to composeMail.
        QTest::newRow("https") << "https://example.org/ferrow/privacy-policy/" << true << false << false;
        QTest::newRow("http upper case") << "HTTP://EXAMPLE.ORG/eula/" << true << false << false;
        QTest::newRow("store review") << "itms-apps://store.example/app/id1?mt=8&action=write-review" << false << true
                                      << false;
        QTest::newRow("no host") << "https:///path" << false << false << false;
        QTest::newRow("file") << "file:///etc/passwd" << false << false << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false << false << false;
        QTest::newRow("mail") << "mailto:someone@example.org?subject=Hi" << false << false << true;
        QTest::newRow("custom scheme") << "ferrow://open" << false << false << false;
    }

    void openUrlFollowsTheSchemeRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, opened);
        QFETCH(bool, storeLink);
        QFETCH(bool, mailed);
        QList<QUrl> handed;
        // The opener records the URL and reports success, so the outcome measures Application's
        // own decision, not the opener's.
        Application::setOpener([&](const QUrl& u) {
            handed << u;
            return true;
        });
        QCOMPARE(Application::openURL(QUrl(url)), opened);
        QCOMPARE(handed.size(), opened ? 1 : 0);
        // A store link is recorded without reaching the opener, which is why that row expects no
        // handed URL.
        QCOMPARE(Application::storeLinks(), storeLink ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});

        // Only a mailto: address goes to the mail client.
        handed.clear();
        // composeMail uses the same opener, for mailto addresses only.
        QCOMPARE(Application::composeMail(QUrl(url)), mailed);
        QCOMPARE(handed, mailed ? QList<QUrl>{QUrl(url)} : QList<QUrl>{});
    }

    // --- store review ---

    void storeReviewShowsAtMostOnceADay()
    {
        // The clock source returns now by reference, so moving now moves the time StoreReview
        // sees.
        QDateTime now(QDate(2025, 5, 10), QTime(9, 0), Qt::UTC);
        wallclock::setSource([&] { return now; });
        int shown = 0;
        bool canShow = true;
        // This presenter answers 4 at once and reports the prompt as shown, or refuses while
        // canShow is false.
        StoreReview::setPromptPresenter([&](QObject*, const StoreReview::Answer& answer) {
            if (!canShow)
                return false;
            ++shown;
            answer(4);
            return true;
        });
        const QString path = m_dir.filePath(QStringLiteral("review.json"));
        UserDefaults defaults(path);
        StoreReview review(&defaults);

        // The first request shows the prompt.
        QVERIFY(review.requestReview(nullptr));
        now = now.addSecs(3600);
        // An hour after the prompt, the request is refused.
        QVERIFY(!review.requestReview(nullptr));
        now = now.addSecs(23 * 3600 - 1);  // one second short of a day after the prompt
        QVERIFY(!review.requestReview(nullptr));
        {
            // A new launch remembers the last prompt.
            QVERIFY(defaults.synchronize());
            // A new store and StoreReview on the synchronized file also refuse, so the time of the
            // last prompt is kept on disk.
            UserDefaults reread(path);
            StoreReview relaunched(&reread);
            QVERIFY(!relaunched.requestReview(nullptr));
        }
        // Now exactly a day after the prompt, so a new prompt is due.
        now = now.addSecs(1);
        canShow = false;  // no window: not shown, and the day does not start again
        QVERIFY(!review.requestReview(nullptr));
        canShow = true;
        // The refused presentation did not count as a prompt, so the next request at the same
        // moment shows one.
        QVERIFY(review.requestReview(nullptr));
        now = now.addDays(-3);  // the clock was set back
        // The clock is now earlier than the last prompt, and the request still shows, so a clock
        // set back does not block prompting.
        QVERIFY(review.requestReview(nullptr));

        // Three prompts were shown: the first request, the one after the refused presentation, and
        // the one after the clock moved back.
        QCOMPARE(shown, 3);
        // requestCount counts the six requests made on this object; the relaunched object's
        // request is not included.
        QCOMPARE(review.requestCount(), 6);
        QCOMPARE(review.shownCount(), 3);
        QCOMPARE(review.answers(), (QList<std::optional<int>>{4, 4, 4}));
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI and runs every test slot of the
// class.
QTEST_GUILESS_MAIN(TestSdkStandIns)
#include "tst_sdkstandins.moc"
