#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>

#include "platform/AnalyticsSdks.h"

class PhoneWindow;

// What a scene is connected with: the universal links (user activities) and the URLs the app
// was opened for.
struct SceneConnectionOptions {
    QList<platform::UserActivity> userActivities;
    QList<platform::OpenURLContext> urlContexts;
};

// The delegate of one scene (a phone window): it starts the third attribution SDK when the scene
// connects, hands it the URLs and user activities the app is opened with, and asks for tracking
// permission each time the app becomes active. GUI thread.
class SceneDelegate : public QObject {
    Q_OBJECT
public:
    // The user id the attribution SDK is given; the same for every user.
    static inline const QString kCustomUserId = QStringLiteral("custom_user_id");
    // Seconds the attribution SDK waits for the tracking answer.
    static constexpr int kWaitForTrackingAuthorizationTimeout = 120;
    // How long after a plain connect the share event is sent.
    static constexpr std::chrono::seconds kShareEventDelay{4};
    static inline const QString kShareEvent = QStringLiteral("sng_share");

    explicit SceneDelegate(QObject* parent = nullptr);

    // The window of the scene; the app leaves it empty.
    QPointer<PhoneWindow> window;

    // Starts the attribution SDK (with the scene's user activity when it has one; otherwise
    // followed by the share event kShareEventDelay later) and starts listening for activation.
    void willConnectTo(PhoneWindow* scene, const SceneConnectionOptions& options);
    void sceneDidDisconnect(PhoneWindow*) {}
    void sceneDidBecomeActive(PhoneWindow*) {}
    void sceneWillResignActive(PhoneWindow*) {}
    void sceneWillEnterForeground(PhoneWindow*) {}
    void sceneDidEnterBackground(PhoneWindow*) {}

    // A configuration of the third attribution SDK from the app's credentials; none when the SDK
    // refuses them (either is missing).
    std::optional<platform::AttributionThree::Config> makeAttributionConfig();

    // Asks for tracking permission; the answer is not looked at.
    void didBecomeActiveNotification();

    // A universal link: the SDK is started with it.
    void continueUserActivity(PhoneWindow* scene, const platform::UserActivity& activity);
    // URLs the app is asked to open: the SDK is started with one of them (none for an empty list).
    void openURLContexts(PhoneWindow* scene, const QList<platform::OpenURLContext>& contexts);

    void sendShareEvent();
};
