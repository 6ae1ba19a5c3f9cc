#pragma once

#include <QDBusConnection>
#include <QFlags>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QDBusPendingCallWatcher;

// One local notification as the app raised it.
struct LocalNotification {
    QString identifier;
    QString title;
    QString body;
    QString soundName;  // the file name of the app's resource played with it

    friend bool operator==(const LocalNotification&, const LocalNotification&) = default;
};

// The app's local notifications. They go to the desktop's notification service over the
// session D-Bus (org.freedesktop.Notifications); when there is no session bus, or the service
// refuses or does not answer, they are kept in the app's own list instead.
//
// The app uses the one instance shared(). Every D-Bus call is asynchronous, so the service
// may even live in this process.
//
// What went to the desktop is remembered in the user defaults until it is cleared, so that a
// later launch can clear it too, but only on the very service that gave the ids (the same bus and
// the same service connection on it): another one (after a new login, or a restart of the
// service) hands the same numbers to other applications' notifications.
class NotificationManager : public QObject {
    Q_OBJECT

public:
    enum class AuthorizationOption { Alert = 0x1, Sound = 0x2, Badge = 0x4 };
    Q_DECLARE_FLAGS(AuthorizationOptions, AuthorizationOption)

    enum class AuthorizationStatus { NotDetermined, Granted, Denied };

    // The user's answer, a boolean in the user defaults; absent until the user was asked.
    static inline const QString kSoundName = QStringLiteral("swiftsound.wav");
    static inline const QString kSoundResource = QStringLiteral(":/resources/swiftsound.wav");
    static inline const QString kAppName = QStringLiteral("Ferrow");
    // A notification is handed on this long after it was scheduled.
    static constexpr std::chrono::milliseconds kDeliveryDelay{300};

    using AuthorizationCompletion = std::function<void(bool granted, std::optional<QString> error)>;

    // The app's instance, made on first use (safe from any thread) and living on the main
    // thread for the rest of the process. Making it clears what was delivered earlier, by this
    // launch and by the ones before, from the main queue after the current work.
    static NotificationManager& shared();

    // An instance of its own, delivering over `bus` (tests; the app uses shared()). Like
    // shared(), it clears the delivered notifications from the main queue once made.
    explicit NotificationManager(QObject* parent = nullptr);
    explicit NotificationManager(const QDBusConnection& bus, QObject* parent = nullptr);

    // Raises a notification with `title` and `body` and the app's sound, kDeliveryDelay from
    // now. A notification with the same identifier already on the desktop is replaced. Safe
    // from any thread; reports nothing. While the user has refused notifications it is only
    // recorded.
    void scheduleNotification(const QString& identifier, const QString& title, const QString& body);

    // Hands the user's answer to `completion`, always later from the main queue (never from
    // inside this call). Until the user has been asked, notifications count as granted.
    void requestAuthorization(AuthorizationOptions options, AuthorizationCompletion completion);
    AuthorizationStatus authorizationStatus() const;
    // Stores the user's answer when the app asks for it.
    void setAuthorization(bool granted);

    // Closes the notifications this instance put on the desktop, and those the store remembers
    // of earlier launches that are still on the same service, and empties the app's own list.
    // Main thread.
    void clearDelivered();

    // Hands `notification` to the desktop at once (or to the app's own list). Main thread;
    // from another thread it is passed to the main queue.
    void addRequest(const LocalNotification& notification);

    // Every notification scheduled on this instance, in order (thread-safe).
    QList<LocalNotification> recorded() const;
    // The notifications kept in the app, because the desktop could not take them (main thread).
    QList<LocalNotification> inAppNotifications() const;

    // Where the sound is written for the notification service to play: a file under the
    // runtime folder, else the cache folder; empty when it cannot be written.
    static QString soundFilePath();

signals:
    // A notification was scheduled (emitted on the scheduling thread).
    void notificationScheduled(const LocalNotification& notification);
    // The desktop's service accepted a notification under `serverId`.
    void notificationDelivered(const LocalNotification& notification, uint serverId);
    // A notification went to the app's own list.
    void notificationKeptInApp(const LocalNotification& notification);
    void deliveredCleared();

private:
    struct Delivered;

    void sendToDesktop(const LocalNotification& notification);
    void closeOnDesktop(uint serverId);
    // Closes `earlier`'s ids but those in `closed`, once the bus and the service's owner are
    // known to be the ones that gave them.
    void closeEarlier(const Delivered& earlier, const QList<uint>& closed);
    // Keeps `serverId`, given by the service connection `server`, for a later launch to clear.
    void rememberDelivered(const QString& server, uint serverId);
    // Runs `then` with the bus's id (empty when the bus does not say), asking the bus once.
    void withBusId(std::function<void(const QString&)> then);
    void notify(const LocalNotification& notification);
    void keepInApp(const LocalNotification& notification);

    QDBusConnection m_bus;
    mutable QMutex m_recordMutex;
    QList<LocalNotification> m_recorded;
    QList<LocalNotification> m_inApp;
    // Desktop ids of what this instance delivered, by identifier.
    QHash<QString, uint> m_serverIds;
    // Whether the service takes markup in the body; unknown until it said.
    std::optional<bool> m_bodyMarkup;
    std::optional<QString> m_busId;
    QList<std::function<void(const QString&)>> m_waitingForBusId;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(NotificationManager::AuthorizationOptions)
Q_DECLARE_METATYPE(LocalNotification)
