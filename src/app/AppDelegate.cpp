/*
 * Wires the app's launch: the constructor bridges the push SDK's permission prompt to
 * NotificationManager and hooks background entry. At launch, analytics is configured, both
 * background-task handlers are registered, and the push, attribution and deep-link SDKs are
 * started. Each entry into the background submits an app-refresh request and a processing request
 * again. Each registered handler only marks its task complete, so the scheduled tasks do no work
 * of their own.
 */
#include "app/AppDelegate.h"

#include <QVariantHash>

#include "core/NotificationManager.h"
#include "platform/AnalyticsSdks.h"
#include "platform/AppLifecycle.h"
#include "platform/BackgroundTasks.h"
#include "platform/Console.h"
#include "platform/PushSdk.h"
#include "platform/SdkSettings.h"
#include "platform/WallClock.h"
#include "ui/navigation/PhoneWindow.h"

using platform::BackgroundTasks;

namespace {

// A task's work is done as soon as it starts: say so, or the scheduler would count the task as
// still running.
void completeAtOnce(const std::shared_ptr<platform::BackgroundTask>& task)
{
    task->setTaskCompleted(true);
}

}  // namespace

AppDelegate::AppDelegate(QObject* parent) : QObject(parent)
{
    connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::didEnterBackground, this,
            &AppDelegate::applicationDidEnterBackground);
    // The push prompt's answer is the notification service's authorisation.
    platform::PushSdk::setPermissionStore({
        []() -> std::optional<bool> {
            // Maps the three-state authorisation to an optional answer: NotDetermined gives
            // nullopt, meaning the user has not answered yet.
            switch (NotificationManager::shared().authorizationStatus()) {
            case NotificationManager::AuthorizationStatus::Granted:
                return true;
            case NotificationManager::AuthorizationStatus::Denied:
                return false;
            case NotificationManager::AuthorizationStatus::NotDetermined:
                break;
            }
            return std::nullopt;
        },
        [](bool granted) { NotificationManager::shared().setAuthorization(granted); },
    });
}

QString AppDelegate::attributionOneGuid()
{
    return platform::sdksettings::attributionOneGuid();
}

bool AppDelegate::didFinishLaunching(const std::optional<QVariantMap>& launchOptions)
{
    platform::Analytics::configure();
    registerBackgroundTasks();

    platform::PushSdk& push = platform::PushSdk::shared();
    push.setLogLevel(kPushLogLevel);
    push.initialize(platform::sdksettings::pushAppId(), std::nullopt);

    platform::AttributionOne::setLogLevel(platform::AttributionOne::LogLevel::Info);
    platform::AttributionOne::start(attributionOneGuid());

    platform::DeepLinkAttribution::LaunchOptions options;
    if (launchOptions) {
        // The launch options are copied key by key into the hash form that LaunchOptions takes;
        // with no launch options, the default options are used.
        QVariantHash dictionary;
        for (auto it = launchOptions->cbegin(); it != launchOptions->cend(); ++it)
            dictionary.insert(it.key(), it.value());
        options = dictionary;
    }
    // Called for the setup it performs with the token, the app name and the options; the instance
    // it returns is not kept.
    platform::DeepLinkAttribution::instance(platform::sdksettings::deepLinkToken(), kDeepLinkAppName, options);
    // Launch is always reported as finished, whatever the SDKs did.
    return true;
}

SceneDelegate* AppDelegate::connectScene(PhoneWindow* scene, const SceneConnectionOptions& options)
{
    auto* delegate = new SceneDelegate(scene);
    // The delegate is told about the connection before it is returned to the caller.
    delegate->willConnectTo(scene, options);
    return delegate;
}

void AppDelegate::applicationDidEnterBackground()
{
    // Requests are submitted again on every entry into the background, not once at launch.
    scheduleAppRefresh();
    scheduleImageFetch();
}

void AppDelegate::registerBackgroundTasks()
{
    BackgroundTasks& scheduler = BackgroundTasks::shared();
    // Both identifiers get the same handler, which only marks the task complete.
    scheduler.registerTask(fetchingKey, completeAtOnce);
    scheduler.registerTask(cleaningKey, completeAtOnce);
}

void AppDelegate::scheduleAppRefresh()
{
    platform::AppRefreshRequest request;
    request.identifier = cleaningKey;
    // The earliest start is now plus kAppRefreshDelay; a refused submission is only printed, and
    // the next entry into the background tries again.
    request.earliestBeginDate = platform::wallclock::now().addSecs(kAppRefreshDelay.count());
    if (const std::optional<QString> error = BackgroundTasks::shared().submit(request))
        platform::Console::print(QStringLiteral("Could not schedule app refresh: ") + *error);
}

void AppDelegate::scheduleImageFetch()
{
    platform::ProcessingRequest request;
    request.identifier = fetchingKey;
    // The processing request asks for neither network nor external power, so the scheduler may run
    // it under either condition.
    request.requiresNetworkConnectivity = false;
    request.requiresExternalPower = false;
    request.earliestBeginDate = platform::wallclock::now().addSecs(kImageFetchDelay.count());
    if (const std::optional<QString> error = BackgroundTasks::shared().submit(request))
        platform::Console::print(QStringLiteral("Could not schedule image fetch: ") + *error);
}
