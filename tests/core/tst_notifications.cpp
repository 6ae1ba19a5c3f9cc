/*
 * Tests NotificationManager: the bundled sound's WAV header and its copy in the runtime folder,
 * keeping notifications in the app when no session bus exists, the authorization answer kept in
 * user defaults, clearing of delivered notifications once per instance, and delivery over D-Bus.
 * For desktop delivery each test starts its own dbus-daemon through PrivateBus, puts a
 * FakeNotificationService on it with startService, and hands the manager a second connection to
 * that bus, so every Notify and CloseNotification the manager sends lands in the service's lists
 * for checking. Before each test, init points UserDefaults at a file in a temporary home and
 * clears it, so neither an authorization answer nor a record of delivered ids carries over between
 * tests. Tests that need dbus-daemon skip when it cannot be found or started.
 */
#include "core/NotificationManager.h"
#include "core/DefaultsKeys.h"

#include "platform/UserDefaults.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <memory>

using platform::UserDefaults;

namespace {

// Reads the bundled sound as raw bytes; on an open failure the empty array makes
// soundIsAShortChime fail at its size check instead of reading header bytes out of range.
QByteArray soundResource()
{
    QFile file(NotificationManager::kSoundResource);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds a little-endian 32-bit value from the four bytes starting at `at`, each cast through
// quint8 first so a byte above 0x7F does not sign-extend into the higher bits; bytes 0x22 0x56
// 0x00 0x00 give 0x5622, which is 22050. The caller keeps at + 3 inside the array.
quint32 le32(const QByteArray& bytes, int at)
{
    return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16
           | quint32(quint8(bytes[at + 3])) << 24;
}

// The 16-bit form of le32: bytes 0x10 0x00 give 16.
quint16 le16(const QByteArray& bytes, int at)
{
    return quint16(quint8(bytes[at]) | quint8(bytes[at + 1]) << 8);
}

// A stand-in for the desktop's notification service, answering on a private bus.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // One Notify call as received, with every argument except the icon, so tests can compare what
    // the manager sent.
    struct Call {
        QString appName;
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
        int timeout = 0;
    };

    // Returned unchanged by GetCapabilities; a test sets it before the manager is made, which is
    // how desktopDelivery drives the choice between a plain and an escaped body.
    QStringList capabilities;
    // Every Notify, in arrival order, replacements included.
    QList<Call> calls;
    // Ids passed to CloseNotification in arrival order; tests sort them before comparing since the
    // order of the closes is not fixed.
    QList<uint> closed;

public slots:
    // Exported through ExportAllSlots, so each slot name is the D-Bus method name the manager
    // calls.
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString& appName, uint replacesId, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        Q_UNUSED(icon);
        calls.append({appName, replacesId, summary, body, actions, hints, timeout});
        // A replacing call gets back the id it replaced; a new one gets 100 plus the count after
        // appending. Replacements also append, so in desktopDelivery the calls go new (101),
        // replace (101), new (100 + 3 = 103).
        return replacesId ? replacesId : uint(100 + calls.size());
    }
    void CloseNotification(uint id) { closed.append(id); }
};

// A D-Bus daemon of the test's own, stopped with the object.
class PrivateBus {
public:
    // Finds dbus-daemon, writes a session config that listens on a socket in the temporary folder,
    // starts the daemon and takes the first line it prints as the bus address; any missing step
    // returns false so the caller skips.
    bool start()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        // Without a valid temporary folder there is nowhere for the config file or the socket.
        if (daemon.isEmpty() || !m_dir.isValid())
            return false;
        QFile config(m_dir.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        // The policy lets any connection send anywhere and own any name, so the service side can
        // take the notifications name and the app side can call it without further rules.
        config.write(QStringLiteral(
                         "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                         "<busconfig>\n"
                         "  <type>session</type>\n"
                         "  <listen>unix:dir=%1</listen>\n"
                         "  <auth>EXTERNAL</auth>\n"
                         "  <policy context=\"default\">\n"
                         "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                         "    <allow eavesdrop=\"true\"/>\n"
                         "    <allow own=\"*\"/>\n"
                         "  </policy>\n"
                         "</busconfig>\n")
                         .arg(m_dir.path())
                         .toUtf8());
        config.close();
        // --nofork keeps the daemon itself as the child process, so terminate in the destructor
        // stops the bus; --print-address writes the address on stdout for the loop below.
        m_process.start(daemon, {QStringLiteral("--config-file=") + config.fileName(), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address")});
        if (!m_process.waitForStarted(5000))
            return false;
        QElapsedTimer clock;
        clock.start();
        // Polls for up to five seconds in 100 ms steps for a whole line; a daemon that prints
        // nothing leaves the address empty and start fails.
        while (!m_process.canReadLine() && clock.elapsed() < 5000)
            m_process.waitForReadyRead(100);
        m_address = QString::fromUtf8(m_process.readLine()).trimmed();
        return !m_address.isEmpty();
    }
    // Drops every named connection before stopping the daemon; otherwise a later test asking for
    // the same name, such as "service" in each row of earlierLaunchesAreCleared, would be handed
    // the old connection to a dead bus.
    ~PrivateBus()
    {
        for (const QString& name : m_connections)
            QDBusConnection::disconnectFromBus(name);
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(5000);
        }
    }
    // Remembers the name for teardown. Asking again for a name already in use returns the existing
    // connection, which is how the restart case reaches the old service's connection.
    QDBusConnection connect(const QString& name)
    {
        m_connections.append(name);
        return QDBusConnection::connectToBus(m_address, name);
    }

private:
    // Holds the config file and the bus socket, and is removed when the object goes.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_address;
    QStringList m_connections;
};

// Puts `service` on `bus` as the desktop's notification service, over the connection `connection`.
bool startService(PrivateBus& bus, const QString& connection, FakeNotificationService* service)
{
    // Opened through bus.connect so the destructor disconnects it with the rest.
    QDBusConnection side = bus.connect(connection);
    // The object is registered before the name is taken, and the && skips taking the name when the
    // object could not be registered.
    return side.registerObject(QStringLiteral("/org/freedesktop/Notifications"), service, QDBusConnection::ExportAllSlots)
           && side.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

// Values in the a{sv} hints can arrive wrapped in QDBusVariant; this unwraps them so the
// sound-file hint reads as a string, and any other value passes through.
QVariant unwrapped(const QVariant& value)
{
    return value.userType() == qMetaTypeId<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}

}  // namespace

class TestNotifications : public QObject {
    Q_OBJECT

private:
    // Lives for the whole test case; each init points the defaults file into it.
    QTemporaryDir m_home;

private slots:
    // Requiring no session bus makes a default-made manager take the path without a bus, which
    // keptInAppWithoutBus, scheduleFromAnotherThread and authorization rely on to keep
    // notifications in the app.
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
    }

    void init()
    {
        UserDefaults::setStandardPath(m_home.filePath(QStringLiteral("defaults.json")));
        // Each test starts with no authorization answer and no record of delivered ids.
        UserDefaults::standard().clear();
    }

    void soundIsAShortChime()
    {
        const QByteArray wav = soundResource();
        // The offsets below assume the 44-byte header layout; more than 44 bytes means at least
        // one data byte follows it.
        QVERIFY(wav.size() > 44);
        QVERIFY(wav.size() < 40 * 1024);
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(le16(wav, 20), quint16(1));      // PCM
        QCOMPARE(le16(wav, 22), quint16(1));      // mono
        QCOMPARE(le32(wav, 24), quint32(22050));  // sample rate
        QCOMPARE(le16(wav, 34), quint16(16));     // bits per sample
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        const quint32 dataSize = le32(wav, 40);
        QCOMPARE(qsizetype(dataSize), wav.size() - 44);
        // Data bytes divided by two bytes per mono 16-bit sample and by 22050 samples a second
        // give the length in seconds, so under half a second means under 22050 data bytes.
        QVERIFY(dataSize / 2.0 / 22050 < 0.5);

        // The service is handed a copy in the runtime folder.
        const QString path = NotificationManager::soundFilePath();
        // The copy handed to the service must sit directly under the runtime folder.
        QVERIFY(path.startsWith(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + u'/'));
        QFile copy(path);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), wav);
    }

    // Without a session bus every notification stays in the app, after the delivery delay.
    void keptInAppWithoutBus_data()
    {
        QTest::addColumn<QStringList>("identifiers");
        QTest::addColumn<QStringList>("kept");
        QTest::newRow("one") << QStringList{"a"} << QStringList{"a"};
        QTest::newRow("distinct identifiers") << QStringList{"a", "b"} << QStringList{"a", "b"};
        // Scheduling a, b, a keeps two entries in first-seen order, with a holding the third
        // call's content.
        QTest::newRow("same identifier replaces") << QStringList{"a", "b", "a"} << QStringList{"a", "b"};
    }
    void keptInAppWithoutBus()
    {
        QFETCH(QStringList, identifiers);
        QFETCH(QStringList, kept);
        NotificationManager manager;
        QSignalSpy scheduled(&manager, &NotificationManager::notificationScheduled);
        QSignalSpy keptSpy(&manager, &NotificationManager::notificationKeptInApp);
        QElapsedTimer clock;
        clock.start();

        QList<LocalNotification> expected;
        for (int i = 0; i < identifiers.size(); ++i) {
            const QString title = QStringLiteral("Sender %1").arg(i);
            manager.scheduleNotification(identifiers[i], title, QStringLiteral("New message...!"));
            // recorded() keeps every schedule, replaced ones included, so this list grows by one
            // per call even when the identifier repeats.
            expected.append({identifiers[i], title, QStringLiteral("New message...!"), QStringLiteral("swiftsound.wav")});
        }
        QCOMPARE(manager.recorded(), expected);
        QCOMPARE(scheduled.count(), identifiers.size());
        QCOMPARE(scheduled.first().first().value<LocalNotification>(), expected.first());
        // Right after scheduling nothing is kept yet; keeping waits for the delivery delay.
        QVERIFY(manager.inAppNotifications().isEmpty());

        QTRY_COMPARE(keptSpy.count(), identifiers.size());
        // Checks that keeping came no sooner than 280 ms after the first schedule.
        QVERIFY2(clock.elapsed() >= 280, qPrintable(QString::number(clock.elapsed())));
        QStringList keptIds;
        for (const LocalNotification& n : manager.inAppNotifications())
            keptIds.append(n.identifier);
        QCOMPARE(keptIds, kept);
        // A replaced entry holds the latest content.
        for (const LocalNotification& n : manager.inAppNotifications())
            QCOMPARE(n, expected[identifiers.lastIndexOf(n.identifier)]);
    }

    void scheduleFromAnotherThread()
    {
        NotificationManager manager;
        QThread* keptOn = nullptr;
        // DirectConnection runs the lambda on the emitting thread, so keptOn records which thread
        // emitted, not the thread that owns the receiver.
        connect(&manager, &NotificationManager::notificationKeptInApp, &manager,
                [&] { keptOn = QThread::currentThread(); }, Qt::DirectConnection);
        std::unique_ptr<QThread> worker(QThread::create(
            [&] { manager.scheduleNotification(QStringLiteral("w"), QStringLiteral("Bank"), QStringLiteral("Code")); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        // Recording happens within the worker's call, before the delivery delay has passed.
        QCOMPARE(manager.recorded().size(), 1);
        QTRY_COMPARE(manager.inAppNotifications().size(), 1);
        QCOMPARE(keptOn, QThread::currentThread());
    }

    void authorization_data()
    {
        // An invalid value means setAuthorization is never called, leaving the answer
        // undetermined.
        QTest::addColumn<QVariant>("stored");  // invalid: never asked
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<int>("kept");
        QTest::newRow("not asked") << QVariant() << int(NotificationManager::AuthorizationStatus::NotDetermined) << true << 1;
        QTest::newRow("allowed") << QVariant(true) << int(NotificationManager::AuthorizationStatus::Granted) << true << 1;
        QTest::newRow("refused") << QVariant(false) << int(NotificationManager::AuthorizationStatus::Denied) << false << 0;
    }
    void authorization()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, status);
        QFETCH(bool, granted);
        QFETCH(int, kept);
        NotificationManager manager;
        if (stored.isValid())
            manager.setAuthorization(stored.toBool());
        // The answer is kept in the user defaults file.
        QVERIFY(UserDefaults::standard().synchronize());
        // A second store read freshly from the file shows what was written to disk, not only what
        // is held in memory.
        UserDefaults reread(UserDefaults::standard().path());
        QCOMPARE(reread.contains(defaults_key::notificationAuthorization), stored.isValid());
        QCOMPARE(int(manager.authorizationStatus()), status);

        int calls = 0;
        // Seeded with the opposite of the expected answer and a non-empty error, so the checks
        // below prove the callback overwrote both.
        bool answer = !granted;
        std::optional<QString> error = QStringLiteral("unset");
        QThread* calledOn = nullptr;
        manager.requestAuthorization(NotificationManager::AuthorizationOption::Alert | NotificationManager::AuthorizationOption::Sound
                                         | NotificationManager::AuthorizationOption::Badge,
                                     [&](bool g, std::optional<QString> e) {
                                         ++calls;
                                         answer = g;
                                         error = e;
                                         calledOn = QThread::currentThread();
                                     });
        QCOMPARE(calls, 0);  // never from inside the request
        QTRY_COMPARE(calls, 1);
        QCOMPARE(answer, granted);
        QCOMPARE(error, std::nullopt);
        QCOMPARE(calledOn, QThread::currentThread());
        // Asking does not record an answer in the user's name.
        QCOMPARE(UserDefaults::standard().contains(defaults_key::notificationAuthorization), stored.isValid());

        // A refusal drops the notification; it is still recorded.
        manager.scheduleNotification(QStringLiteral("x"), QStringLiteral("T"), QStringLiteral("B"));
        // The delivery delay plus a 200 ms margin; a refused manager keeps nothing, an
        // undetermined or granted one keeps one.
        QTest::qWait(int(NotificationManager::kDeliveryDelay.count()) + 200);
        QCOMPARE(manager.recorded().size(), 1);
        QCOMPARE(manager.inAppNotifications().size(), kept);
    }

    // Making the instance clears what was delivered, after the current work rather than inside.
    void creationClearsDelivered()
    {
        // Built with the manager's own sound name, as a scheduled notification would be.
        const LocalNotification earlier{QStringLiteral("old"), QStringLiteral("T"), QStringLiteral("B"),
                                        NotificationManager::kSoundName};
        NotificationManager manager;
        QSignalSpy cleared(&manager, &NotificationManager::deliveredCleared);
        // Added before the queued clear has run, so it is visible now and removed once the event
        // loop turns.
        manager.addRequest(earlier);
        QCOMPARE(manager.inAppNotifications().size(), 1);
        QCOMPARE(cleared.count(), 0);
        QTRY_COMPARE(cleared.count(), 1);
        QVERIFY(manager.inAppNotifications().isEmpty());

        // The shared instance, made once whichever threads ask first.
        NotificationManager* fromWorker = nullptr;
        // The worker and the main thread race to make the shared instance; both must get one
        // object, owned by the main thread.
        std::unique_ptr<QThread> worker(QThread::create([&] { fromWorker = &NotificationManager::shared(); }));
        worker->start();
        NotificationManager& shared = NotificationManager::shared();
        QVERIFY(worker->wait(5000));
        QCOMPARE(fromWorker, &shared);
        QCOMPARE(shared.thread(), QThread::currentThread());
        shared.addRequest(earlier);
        QCOMPARE(shared.inAppNotifications().size(), 1);
        QTRY_VERIFY(shared.inAppNotifications().isEmpty());
        QTest::qWait(50);
        // Added after the shared instance's one clear has run, so it must stay.
        shared.addRequest(earlier);
        QTest::qWait(50);
        QCOMPARE(shared.inAppNotifications().size(), 1);  // cleared once, not on every use
    }

    // Delivery to a notification service on a bus of the test's own.
    void desktopDelivery_data()
    {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("sentBody");
        QTest::newRow("plain text body") << QStringList{"body", "sound"} << QStringLiteral("Tom & <b>Jerry</b>");
        // With body-markup offered, the ampersand and angle brackets are sent as entities; without
        // it the body goes out unchanged.
        QTest::newRow("markup body is escaped")
            << QStringList{"body", "body-markup"} << QStringLiteral("Tom &amp; &lt;b&gt;Jerry&lt;/b&gt;");
    }
    void desktopDelivery()
    {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, sentBody);
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        FakeNotificationService service;
        service.capabilities = capabilities;
        QVERIFY(startService(bus, QStringLiteral("fake-service"), &service));

        // The manager talks over its own connection, separate from the one the service was
        // registered on.
        NotificationManager manager(bus.connect(QStringLiteral("app-side")));
        QSignalSpy delivered(&manager, &NotificationManager::notificationDelivered);
        manager.scheduleNotification(QStringLiteral("id-1"), QStringLiteral("Alice <3"), QStringLiteral("Tom & <b>Jerry</b>"));
        QTRY_COMPARE(service.calls.size(), 1);
        const FakeNotificationService::Call& call = service.calls.first();
        QCOMPARE(call.appName, QStringLiteral("Ferrow"));
        QCOMPARE(call.replacesId, 0u);
        QCOMPARE(call.summary, QStringLiteral("Alice <3"));
        QCOMPARE(call.body, sentBody);
        QVERIFY(call.actions.isEmpty());
        // A timeout of -1 asks the service for its default expiry.
        QCOMPARE(call.timeout, -1);
        QFile sound(unwrapped(call.hints.value(QStringLiteral("sound-file"))).toString());
        QVERIFY(sound.open(QIODevice::ReadOnly));
        QCOMPARE(sound.readAll(), soundResource());

        QTRY_COMPARE(delivered.count(), 1);
        // The second argument of notificationDelivered is the id the service returned.
        QCOMPARE(delivered.first().at(1).toUInt(), 101u);
        QVERIFY(manager.inAppNotifications().isEmpty());

        // The same identifier replaces the notification on the desktop; another adds one.
        manager.scheduleNotification(QStringLiteral("id-1"), QStringLiteral("Alice"), QStringLiteral("again"));
        QTRY_COMPARE(service.calls.size(), 2);
        QCOMPARE(service.calls[1].replacesId, 101u);
        manager.scheduleNotification(QStringLiteral("id-2"), QStringLiteral("Bob"), QStringLiteral("hi"));
        QTRY_COMPARE(service.calls.size(), 3);
        QCOMPARE(service.calls[2].replacesId, 0u);
        QTRY_COMPARE(delivered.count(), 3);

        manager.clearDelivered();
        // Three deliveries leave two desktop ids, since the replacement reused 101.
        QTRY_COMPARE(service.closed.size(), 2);
        std::sort(service.closed.begin(), service.closed.end());
        QCOMPARE(service.closed, (QList<uint>{101u, 103u}));
    }

    // What one launch put on the desktop, the next one clears at its first use, but only on the
    // service that gave the ids: after a restart of the service, or on another bus (a new login),
    // the same numbers may be other applications' notifications. Either way the store lets go.
    void earlierLaunchesAreCleared_data()
    {
        QTest::addColumn<QString>("between");  // what happens between the two launches
        QTest::addColumn<bool>("closed");
        // The same service still owns the ids, so both must be closed.
        QTest::newRow("the same service") << "nothing" << true;
        QTest::newRow("the service restarted") << "restart" << false;
        QTest::newRow("another bus") << "other bus" << false;
        QTest::newRow("an unreadable record") << "garbled" << false;
    }
    void earlierLaunchesAreCleared()
    {
        QFETCH(QString, between);
        QFETCH(bool, closed);
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        auto service = std::make_unique<FakeNotificationService>();
        QVERIFY(startService(bus, QStringLiteral("service"), service.get()));
        // Parses the record kept under deliveredNotifications; a missing or unparsable string
        // gives an empty object and so an empty list.
        const auto storedIds = [] {
            const QJsonObject record = QJsonDocument::fromJson(
                UserDefaults::standard().string(defaults_key::deliveredNotifications).value_or(QString()).toUtf8()).object();
            QList<uint> ids;
            for (const QJsonValue& id : record.value(QStringLiteral("ids")).toArray())
                ids.append(uint(id.toInteger()));
            return ids;
        };

        {
            NotificationManager first(bus.connect(QStringLiteral("launch-1")));
            QSignalSpy delivered(&first, &NotificationManager::notificationDelivered);
            first.scheduleNotification(QStringLiteral("a"), QStringLiteral("Orbix"), QStringLiteral("New message...!"));
            first.scheduleNotification(QStringLiteral("b"), QStringLiteral("Kettlo"), QStringLiteral("New message...!"));
            QTRY_COMPARE(delivered.count(), 2);
            // Retried, since the store may be written after the delivered signal.
            QTRY_COMPARE(storedIds(), (QList<uint>{101u, 102u}));
            // A notification replaced in place is remembered once.
            first.scheduleNotification(QStringLiteral("a"), QStringLiteral("Orbix"), QStringLiteral("again"));
            QTRY_COMPARE(delivered.count(), 3);
            // Gives a late write time to show; the replacement reused 101 and must not add it
            // twice.
            QTest::qWait(50);
            QCOMPARE(storedIds(), (QList<uint>{101u, 102u}));
        }  // the app quits, its notifications still on the desktop
        // Destroying the manager leaves its notifications open on the desktop.
        QVERIFY(service->closed.isEmpty());

        platform::UserDefaults& store = UserDefaults::standard();
        if (between == u"restart") {
            // Asking for "service" again returns the registered connection, through which the old
            // service gives up its name and object.
            QDBusConnection old = bus.connect(QStringLiteral("service"));
            QVERIFY(old.unregisterService(QStringLiteral("org.freedesktop.Notifications")));
            old.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
            // The new service starts with no calls, so its ids repeat the stored numbers; closing
            // them would hit notifications this app never sent there.
            service = std::make_unique<FakeNotificationService>();  // it numbers from 101 again
            QVERIFY(startService(bus, QStringLiteral("service-restarted"), service.get()));
        } else if (between == u"other bus") {
            QJsonObject record = QJsonDocument::fromJson(store.string(defaults_key::deliveredNotifications)->toUtf8()).object();
            // Only the bus field changes and the ids stay, so the bus mismatch alone must stop the
            // closes.
            record.insert(QStringLiteral("bus"), QStringLiteral("0123456789abcdef0123456789abcdef"));
            store.setString(defaults_key::deliveredNotifications, QString::fromUtf8(QJsonDocument(record).toJson()));
        } else if (between == u"garbled") {
            // Cut-off JSON, so the ids cannot be read.
            store.setString(defaults_key::deliveredNotifications, QStringLiteral("{\"ids\": [101, "));
        }

        NotificationManager second(bus.connect(QStringLiteral("launch-2")));
        QSignalSpy cleared(&second, &NotificationManager::deliveredCleared);
        QTRY_COMPARE(cleared.count(), 1);
        // In every row the record is dropped once the clear has run.
        QVERIFY(!store.contains(defaults_key::deliveredNotifications));
        if (closed) {
            QTRY_COMPARE(service->closed.size(), 2);
            std::sort(service->closed.begin(), service->closed.end());
            QCOMPARE(service->closed, (QList<uint>{101u, 102u}));
        } else {
            // A fixed wait, because the check is that nothing arrives.
            QTest::qWait(200);
            QVERIFY(service->closed.isEmpty());
        }

        // The second launch remembers what it delivers, for the service it runs against.
        QSignalSpy delivered(&second, &NotificationManager::notificationDelivered);
        second.scheduleNotification(QStringLiteral("c"), QStringLiteral("Voltra"), QStringLiteral("New message...!"));
        QTRY_COMPARE(delivered.count(), 1);
        // The new record holds only the id just delivered by the current service.
        QTRY_COMPARE(storedIds(), QList<uint>{delivered.first().at(1).toUInt()});
    }

    void serviceMissingKeepsInApp()
    {
        PrivateBus bus;
        if (!bus.start())
            QSKIP("dbus-daemon is not available");
        // A bus with no notification service, so delivery fails and the notification is kept in
        // the app.
        NotificationManager manager(bus.connect(QStringLiteral("lonely")));
        manager.scheduleNotification(QStringLiteral("id"), QStringLiteral("T"), QStringLiteral("B"));
        QTRY_COMPARE(manager.inAppNotifications().size(), 1);
        QCOMPARE(manager.inAppNotifications().first().title, QStringLiteral("T"));
    }
};

// Runs the tests on a QCoreApplication; the moc include builds the Q_OBJECT classes defined in
// this file.
QTEST_GUILESS_MAIN(TestNotifications)
#include "tst_notifications.moc"
