/*
 * Shows the app's local notifications on the desktop through the freedesktop notification service
 * over D-Bus. A notification stays inside the app when the bus, the service or the call fails.
 * scheduleNotification records a notification at once; after kDeliveryDelay, on the main thread,
 * addRequest checks the stored authorization, and sendToDesktop asks the service for its
 * capabilities before notify sends the notification. The ids the service returns are kept per
 * identifier, so a later notification with the same identifier replaces the shown one. They are
 * also stored with the bus id and the service's unique name, so the next launch can close them
 * only if that same service still runs.
 */
#include "core/NotificationManager.h"
#include "core/DefaultsKeys.h"

#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QVariantMap>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The well-known name, object path and interface of the desktop notification specification; every
// call to the service goes to these three.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// How long the service may take to answer before the notification stays in the app.
constexpr int kCallTimeoutMs = 5000;
// The bus itself, asked for its id and for who owns the notification service now.
const QString kBusService = QStringLiteral("org.freedesktop.DBus");
const QString kBusPath = QStringLiteral("/org/freedesktop/DBus");
const QString kBusInterface = QStringLiteral("org.freedesktop.DBus");
// The newest this many delivered ids are remembered for the next launch.
constexpr qsizetype kMaxRemembered = 64;

// Writes the bundled sound into `folder` unless an identical copy is already there.
QString writeSound(const QString& folder)
{
    // An empty folder means the standard location is unavailable; the empty result makes the
    // caller try its next location.
    if (folder.isEmpty())
        return {};
    QFile resource(NotificationManager::kSoundResource);
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = resource.readAll();
    const QString dir = folder + QStringLiteral("/Ferrow");
    const QString path = dir + QLatin1Char('/') + NotificationManager::kSoundName;
    QFile existing(path);
    // The whole content is compared, so an identical file is reused without writing, while a
    // different or truncated file is replaced.
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return path;
    existing.close();
    if (!QDir().mkpath(dir))
        return {};
    // QSaveFile writes to a temporary file and renames it on commit, so a failed or short write
    // never leaves a partial sound file behind.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        platform::Console::print(QStringLiteral("Notification sound could not be written to %1").arg(path));
        return {};
    }
    return path;
}

}  // namespace

// The notifications delivered and not cleared yet, as the store keeps them: the ids the service
// gave, on the bus with the id `bus`, from the connection `server` (its unique name there).
struct NotificationManager::Delivered {
    QString bus;
    QString server;
    QList<uint> ids;

    // Gives nothing when the key is absent or the record lacks a bus or a server; text that is not
    // JSON parses to an empty object and so also gives nothing.
    static std::optional<Delivered> fromStore()
    {
        const std::optional<QString> text = platform::UserDefaults::standard().string(defaults_key::deliveredNotifications);
        if (!text)
            return std::nullopt;
        const QJsonObject record = QJsonDocument::fromJson(text->toUtf8()).object();
        Delivered d{record.value(QStringLiteral("bus")).toString(), record.value(QStringLiteral("server")).toString(), {}};
        for (const QJsonValue& id : record.value(QStringLiteral("ids")).toArray()) {
            const double n = id.toDouble(0);
            // Only whole numbers from 1 to the uint maximum are kept; 0, -1, 3.5 and non-numbers
            // such as "7" (read as 0) are dropped.
            if (n >= 1 && n <= std::numeric_limits<uint>::max() && n == std::floor(n))
                d.ids.append(static_cast<uint>(n));
        }
        if (d.bus.isEmpty() || d.server.isEmpty())
            return std::nullopt;
        return d;
    }

    void store() const
    {
        QJsonArray list;
        // Each id goes in as a qint64, so every uint value is written exactly as a JSON number.
        for (const uint id : ids)
            list.append(qint64(id));
        const QJsonObject record{{QStringLiteral("bus"), bus}, {QStringLiteral("server"), server}, {QStringLiteral("ids"), list}};
        platform::UserDefaults::standard().setString(defaults_key::deliveredNotifications,
                                                     QString::fromUtf8(QJsonDocument(record).toJson(QJsonDocument::Compact)));
    }
};

NotificationManager& NotificationManager::shared()
{
    static NotificationManager* const instance = platform::dispatch::movedToMainThread(new NotificationManager);
    return *instance;
}

NotificationManager::NotificationManager(QObject* parent)
    : NotificationManager(QDBusConnection::sessionBus(), parent)
{
}

NotificationManager::NotificationManager(const QDBusConnection& bus, QObject* parent)
    : QObject(parent), m_bus(bus)
{
    // Registered so that LocalNotification can travel through queued signal connections.
    qRegisterMetaType<LocalNotification>();
    // Handed to the main thread through dispatch::onMain, so the cleanup of the previous launch
    // runs there after construction.
    platform::dispatch::onMain(this, [this] { clearDelivered(); });
}

QString NotificationManager::soundFilePath()
{
    // Resolved once per process, trying the runtime folder first, then the cache folder; if both
    // fail, the path stays empty and no sound hint is sent.
    static const QString path = [] {
        QString written = writeSound(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation));
        if (written.isEmpty())
            written = writeSound(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation));
        return written;
    }();
    return path;
}

void NotificationManager::scheduleNotification(const QString& identifier, const QString& title, const QString& body)
{
    const LocalNotification notification{identifier, title, body, kSoundName};
    {
        // Locked because this method may be called from any thread while recorded() reads the
        // list.
        QMutexLocker lock(&m_recordMutex);
        m_recorded.append(notification);
    }
    emit notificationScheduled(notification);

    // The delay counts from this call, whichever thread it came from.
    const auto due = std::chrono::steady_clock::now() + kDeliveryDelay;
    platform::dispatch::onMain(this, [this, notification, due] {
        // The remaining time is measured when the main thread runs this. For example, if the block
        // runs 300 ms after the call, the timer waits the delay minus 300 ms, and if the delay has
        // already passed, the clamp makes it 0.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
        platform::dispatch::after(std::max(left, std::chrono::milliseconds(0)), this,
                                  [this, notification] { addRequest(notification); });
    });
}

void NotificationManager::requestAuthorization(AuthorizationOptions options, AuthorizationCompletion completion)
{
    // The answer covers every option alike.
    Q_UNUSED(options);
    // Only a stored refusal counts as denied; NotDetermined is reported as granted, and the
    // completion gets no error.
    const bool granted = authorizationStatus() != AuthorizationStatus::Denied;
    platform::dispatch::onMain(this, [granted, completion = std::move(completion)] {
        if (completion)
            completion(granted, std::nullopt);
    });
}

NotificationManager::AuthorizationStatus NotificationManager::authorizationStatus() const
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // An absent key means the question was never answered.
    if (!defaults.contains(defaults_key::notificationAuthorization))
        return AuthorizationStatus::NotDetermined;
    return defaults.boolValue(defaults_key::notificationAuthorization) ? AuthorizationStatus::Granted : AuthorizationStatus::Denied;
}

void NotificationManager::setAuthorization(bool granted)
{
    platform::UserDefaults::standard().setBool(defaults_key::notificationAuthorization, granted);
}

void NotificationManager::clearDelivered()
{
    // Without a bus nothing is closed on the desktop, but the in-app lists are still emptied and
    // deliveredCleared is still emitted.
    if (m_bus.isConnected()) {
        // Copied before the clear below and passed on, so ids closed here are not closed a second
        // time from the stored record.
        const QList<uint> own = m_serverIds.values();
        for (const uint serverId : own)
            closeOnDesktop(serverId);
        // What is remembered goes from the store now; it is closed once the service that gave
        // it is known to be the one running.
        platform::UserDefaults& defaults = platform::UserDefaults::standard();
        if (defaults.contains(defaults_key::deliveredNotifications)) {
            const std::optional<Delivered> earlier = Delivered::fromStore();
            // Removed before the asynchronous check, so a record that does not read, or whose
            // service does not match, is also dropped.
            defaults.remove(defaults_key::deliveredNotifications);
            if (earlier)
                closeEarlier(*earlier, own);
            else
                platform::Console::print(QStringLiteral("Ignoring the stored list of delivered notifications: it does not read"));
        }
    }
    m_serverIds.clear();
    m_inApp.clear();
    emit deliveredCleared();
}

void NotificationManager::closeOnDesktop(uint serverId)
{
    QDBusMessage close = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("CloseNotification"));
    close << serverId;
    // Sent without waiting for a reply; a failure is not reported.
    m_bus.asyncCall(close, kCallTimeoutMs);
}

void NotificationManager::closeEarlier(const Delivered& earlier, const QList<uint>& closed)
{
    withBusId([this, earlier, closed](const QString& busId) {
        // An empty id means GetId failed. A different id means another bus session, where the
        // stored ids would name other notifications.
        if (busId.isEmpty() || busId != earlier.bus)
            return;
        QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, QStringLiteral("GetNameOwner"));
        ask << kService;
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMs), this);
        connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, earlier, closed](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QString> owner = *call;
            // A restarted service has a new unique name, so the stored ids would belong to the old
            // process and are skipped.
            if (owner.isError() || owner.value() != earlier.server)
                return;
            for (const uint id : earlier.ids) {
                if (!closed.contains(id))
                    closeOnDesktop(id);
            }
        });
    });
}

void NotificationManager::rememberDelivered(const QString& server, uint serverId)
{
    withBusId([server, serverId](const QString& busId) {
        // Nothing is stored while the bus id or the sender's name is unknown.
        if (busId.isEmpty() || server.isEmpty())
            return;
        std::optional<Delivered> delivered = Delivered::fromStore();
        // A different bus or service starts a fresh record. For example, stored server ":1.40"
        // against sender ":1.52" drops every old id.
        if (!delivered || delivered->bus != busId || delivered->server != server)
            delivered = Delivered{busId, server, {}};  // what another service gave is gone with it
        if (delivered->ids.contains(serverId))
            return;  // a notification replaced in place
        delivered->ids.append(serverId);
        // Keeps the newest kMaxRemembered ids: with 65 ids, the one at the front is removed.
        if (delivered->ids.size() > kMaxRemembered)
            delivered->ids.remove(0, delivered->ids.size() - kMaxRemembered);
        delivered->store();
    });
}

void NotificationManager::withBusId(std::function<void(const QString&)> then)
{
    // Once GetId has answered, the answer is reused, including the empty string left by an error.
    if (m_busId) {
        then(*m_busId);
        return;
    }
    m_waitingForBusId.append(std::move(then));
    // Only the first waiting caller sends GetId; later callers queue up until that one reply comes
    // back.
    if (m_waitingForBusId.size() > 1)
        return;  // asked already
    const QDBusMessage ask = QDBusMessage::createMethodCall(kBusService, kBusPath, kBusInterface, QStringLiteral("GetId"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QString> id = *call;
        // An error is cached as an empty string, so later calls answer at once and each callback
        // treats it as unknown.
        m_busId = id.isError() ? QString() : id.value();
        // The list is emptied before the callbacks run, so each waiting callback runs exactly
        // once.
        for (const auto& waiting : std::exchange(m_waitingForBusId, {}))
            waiting(*m_busId);
    });
}

void NotificationManager::addRequest(const LocalNotification& notification)
{
    // Re-posted to the main thread, where m_serverIds, m_bodyMarkup and m_inApp are changed.
    if (!platform::dispatch::isMainThread()) {
        platform::dispatch::onMain(this, [this, notification] { addRequest(notification); });
        return;
    }
    // A refusal silently drops what would have been shown.
    if (authorizationStatus() == AuthorizationStatus::Denied)
        return;
    sendToDesktop(notification);
}

void NotificationManager::sendToDesktop(const LocalNotification& notification)
{
    if (!m_bus.isConnected()) {
        keepInApp(notification);
        return;
    }
    // Set only after a successful GetCapabilities reply, so after an error the next notification
    // asks again.
    if (m_bodyMarkup) {
        notify(notification);
        return;
    }
    const QDBusMessage ask = QDBusMessage::createMethodCall(kService, kPath, kInterface,
                                                            QStringLiteral("GetCapabilities"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(ask, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notification](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        const QDBusPendingReply<QStringList> reply = *call;
        if (reply.isError()) {
            keepInApp(notification);
            return;
        }
        // Stored before notify, which reads it to decide on escaping.
        m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
        notify(notification);
    });
}

void NotificationManager::notify(const LocalNotification& notification)
{
    QVariantMap hints;
    const QString sound = soundFilePath();
    if (!sound.isEmpty())
        hints.insert(QStringLiteral("sound-file"), sound);
    // A service that reads markup in the body would take our text for markup.
    const QString body = m_bodyMarkup.value_or(false) ? notification.body.toHtmlEscaped() : notification.body;

    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    // Notify's arguments in order: app name, the id to replace (0 asks for a new notification), an
    // empty icon, summary, body, no actions, hints, and -1 for the service's default timeout.
    call << kAppName << m_serverIds.value(notification.identifier, 0u) << QString() << notification.title << body
         << QStringList() << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, kCallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, notification](QDBusPendingCallWatcher* pending) {
        pending->deleteLater();
        const QDBusPendingReply<uint> reply = *pending;
        if (reply.isError()) {
            platform::Console::print(QStringLiteral("Notification not shown on the desktop: %1").arg(reply.error().message()));
            keepInApp(notification);
            return;
        }
        // Stored per identifier, so the next notification with this identifier passes this id and
        // replaces the shown one.
        m_serverIds.insert(notification.identifier, reply.value());
        // The reply's sender is the service's unique bus name, which the next launch compares
        // before closing these ids.
        rememberDelivered(reply.reply().service(), reply.value());
        emit notificationDelivered(notification, reply.value());
    });
}

void NotificationManager::keepInApp(const LocalNotification& notification)
{
    // At most one in-app entry per identifier: a repeat overwrites the earlier entry in place.
    auto same = std::find_if(m_inApp.begin(), m_inApp.end(), [&](const LocalNotification& kept) {
        return kept.identifier == notification.identifier;
    });
    if (same != m_inApp.end())
        *same = notification;
    else
        m_inApp.append(notification);
    emit notificationKeptInApp(notification);
}

QList<LocalNotification> NotificationManager::recorded() const
{
    QMutexLocker lock(&m_recordMutex);
    // Returns a copy taken under the lock, so callers on any thread get a consistent list.
    return m_recorded;
}

QList<LocalNotification> NotificationManager::inAppNotifications() const
{
    return m_inApp;
}
