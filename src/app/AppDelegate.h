#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <optional>

#include "app/SceneDelegate.h"

class PhoneWindow;

// The application's delegate: at launch it starts the analytics, push and attribution SDKs and
// registers the background tasks; on entering the background it submits the tasks' requests; it
// gives every connecting scene a SceneDelegate.
//
// Made once per process, on the GUI thread. It listens to platform::AppLifecycle for entering
// the background, and connects the push SDK's permission answer to the notification service.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    const QString gcmMessageIDKey = QStringLiteral("gcm.message_id");
    // The background processing task.
    const QString fetchingKey = QStringLiteral("com.altobay.Ferrow.fetching");
    // The background app-refresh task.
    const QString cleaningKey = QStringLiteral("com.altobay.Ferrow.cleaning");

    static constexpr int kPushLogLevel = 6;
    static inline const QString kDeepLinkAppName = QStringLiteral("ferrow");
    static constexpr std::chrono::seconds kAppRefreshDelay{120};
    static constexpr std::chrono::seconds kImageFetchDelay{60};

    explicit AppDelegate(QObject* parent = nullptr);

    // The launch sequence; `launchOptions` is none when the app was launched without any.
    // Always true.
    bool didFinishLaunching(const std::optional<QVariantMap>& launchOptions = std::nullopt);

    // A new SceneDelegate for `scene`, owned by it, already told that the scene connected.
    SceneDelegate* connectScene(PhoneWindow* scene, const SceneConnectionOptions& options = {});

    // Submits the app-refresh request, then the processing request.
    void applicationDidEnterBackground();

    void registerBackgroundTasks();
    void scheduleAppRefresh();
    void scheduleImageFetch();

    // The first attribution SDK's GUID, made at run time from the app's setting.
    static QString attributionOneGuid();
};
