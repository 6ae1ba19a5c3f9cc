/*
 * Starts the third attribution SDK from a scene's connection, user-activity and URL callbacks.
 * Each callback builds a fresh configuration with makeAttributionConfig, adds what it was given
 * and starts the SDK, and does nothing when no configuration can be made. willConnectTo also ties
 * app activation to a tracking-permission request.
 */
#include "app/SceneDelegate.h"

#include <QCoreApplication>

#include "platform/AppLifecycle.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/SdkSettings.h"
#include "platform/TrackingPermission.h"
#include "ui/navigation/PhoneWindow.h"

using platform::AttributionThree;

SceneDelegate::SceneDelegate(QObject* parent) : QObject(parent) {}

std::optional<AttributionThree::Config> SceneDelegate::makeAttributionConfig()
{
    std::optional<AttributionThree::Config> config =
        AttributionThree::Config::make(platform::sdksettings::attributionThreeKey(),
                                       platform::sdksettings::attributionThreeSecret());
    if (!config)
        return std::nullopt;
    config->waitForTrackingAuthorizationTimeout = kWaitForTrackingAuthorizationTimeout;
    config->skAdNetworkEnabled = true;
    config->conversionValuesUpdated = [](int) {};
    // Set on every call, before any start, so each configuration path gives the SDK the same user
    // id.
    AttributionThree::setCustomUserId(kCustomUserId);
    // Deep links are not acted on: what they carry is read and dropped.
    QPointer<SceneDelegate> self = this;
    // The handler holds a guarded pointer: once the delegate is gone, or when no parameters
    // arrive, it returns at once.
    config->linksHandler = [self](const std::optional<AttributionThree::LinkParameters>& parameters) {
        if (!self || !parameters)
            return;
        [[maybe_unused]] const QUrl deepLink = parameters->deepLink;
        [[maybe_unused]] const QString passthrough = parameters->passthrough;
        [[maybe_unused]] const bool deferred = parameters->isDeferred;
        [[maybe_unused]] const QVariantMap urlParameters = parameters->urlParameters;
    };
    return config;
}

void SceneDelegate::willConnectTo(PhoneWindow*, const SceneConnectionOptions& options)
{
    const std::optional<platform::UserActivity> activity =
        options.userActivities.isEmpty() ? std::nullopt : std::optional(options.userActivities.first());
    // A configuration is built here only when there is an activity. Otherwise, or when that build
    // fails, the else branch builds one again, so an activity with refused credentials ends with
    // no start at all.
    std::optional<AttributionThree::Config> config = activity ? makeAttributionConfig() : std::nullopt;
    if (activity && config) {
        config->userActivity = activity;
        AttributionThree::start(*config);
        platform::Console::print(QStringLiteral("jjjjjj 2"));
    } else if (std::optional<AttributionThree::Config> plain = makeAttributionConfig()) {
        AttributionThree::start(*plain);
        // Only a start without a user activity schedules the share event, kShareEventDelay (4 s)
        // later.
        platform::dispatch::after(kShareEventDelay, this, [this] { sendShareEvent(); });
        platform::Console::print(QStringLiteral("jjjjjj 3"));
    }
    // One observer per delegate, however often its scene connects.
    connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::didBecomeActive, this,
            &SceneDelegate::didBecomeActiveNotification, Qt::UniqueConnection);
}

void SceneDelegate::didBecomeActiveNotification()
{
    platform::TrackingPermission::shared().requestAuthorization([](platform::TrackingPermission::Status) {});
}

void SceneDelegate::continueUserActivity(PhoneWindow*, const platform::UserActivity& activity)
{
    std::optional<AttributionThree::Config> config = makeAttributionConfig();
    if (!config)
        return;
    config->userActivity = activity;
    AttributionThree::start(*config);
}

void SceneDelegate::openURLContexts(PhoneWindow*, const QList<platform::OpenURLContext>& contexts)
{
    std::optional<AttributionThree::Config> config = makeAttributionConfig();
    if (!config)
        return;
    // Only the first context's URL is used; an empty list still starts the SDK, with no opened
    // URL.
    if (!contexts.isEmpty())
        config->openedUrl = contexts.first().url;
    AttributionThree::start(*config);
}

void SceneDelegate::sendShareEvent()
{
    AttributionThree::sendEvent(kShareEvent);
}
