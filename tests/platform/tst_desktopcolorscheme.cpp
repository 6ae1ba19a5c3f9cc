// The desktop's colour scheme: how the portal's values read, which announcements count, and, where
// a D-Bus daemon is installed, the reading and following through a portal of our own on a private
// session bus.

#include <QDBusConnection>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include "platform/DesktopColorScheme.h"
#include "support/ConsoleCapture.h"
#include "support/FakePortal.h"

using platform::DesktopColorScheme;
using Scheme = DesktopColorScheme::Scheme;

namespace {

// Checks how DesktopColorScheme turns portal values into a scheme, which settingChanged
// announcements it publishes, and, where a dbus-daemon exists, the whole path from start() through
// a FakePortal on a private bus. The data rows pass raw and nested QDBusVariant values to
// fromPortalValue; the announcement test drives settingChanged directly with no bus; the portal
// test must set the session bus address before start() so the app side reaches the private daemon.
QVariant wrapped(const QVariant& value, int times)
{
    QVariant v = value;
    // Each pass nests the previous value one layer deeper, so wrapped(1u, 2) holds a QDBusVariant
    // inside a QDBusVariant around 1u; times of 0 returns the value as given.
    for (int i = 0; i < times; ++i)
        v = QVariant::fromValue(QDBusVariant(v));
    return v;
}

}  // namespace

class TestDesktopColorScheme : public QObject {
    Q_OBJECT

private slots:
    void portalValuesRead_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<std::optional<Scheme>>("scheme");
        // An empty optional stands for a value that gives no scheme at all, unlike NoPreference.
        const auto none = std::optional<Scheme>();
        QTest::newRow("0: no preference") << QVariant(0u) << std::optional(Scheme::NoPreference);
        QTest::newRow("1: dark") << QVariant(1u) << std::optional(Scheme::PreferDark);
        QTest::newRow("2: light") << QVariant(2u) << std::optional(Scheme::PreferLight);
        // A number outside 0 to 2 still reads as NoPreference rather than as no scheme.
        QTest::newRow("undefined number") << QVariant(7u) << std::optional(Scheme::NoPreference);
        QTest::newRow("signed number") << QVariant(1) << std::optional(Scheme::PreferDark);
        QTest::newRow("wrapped once") << wrapped(2u, 1) << std::optional(Scheme::PreferLight);
        QTest::newRow("wrapped twice, as the read call answers") << wrapped(1u, 2) << std::optional(Scheme::PreferDark);
        // Two layers are unwrapped, but four are refused.
        QTest::newRow("wrapped deeper than any portal") << wrapped(1u, 4) << none;
        QTest::newRow("text") << QVariant(QStringLiteral("dark")) << none;
        QTest::newRow("wrapped text") << wrapped(QStringLiteral("1"), 2) << none;
        QTest::newRow("fraction") << QVariant(1.0) << none;
        QTest::newRow("nothing") << QVariant() << none;
    }
    void portalValuesRead()
    {
        QFETCH(QVariant, value);
        QFETCH(std::optional<Scheme>, scheme);
        QCOMPARE(DesktopColorScheme::fromPortalValue(value), scheme);
    }

    // Only the colour scheme counts, and only a change is published; a value that is no number
    // leaves the scheme as it was, with a console line.
    void announcementsChangeTheSchemeOnlyWhenItChanges()
    {
        // Driven without start(), so only the direct settingChanged calls below can change the
        // scheme.
        DesktopColorScheme desktop;
        QSignalSpy published(&desktop, &DesktopColorScheme::schemeChanged);
        ConsoleCapture console;
        const QString ns = DesktopColorScheme::kNamespace;
        const QString key = DesktopColorScheme::kKey;

        desktop.settingChanged(ns, key, QDBusVariant(1u));
        // The repeat carries the same value, so it publishes nothing; the other key and the other
        // namespace below are ignored, leaving one publication.
        desktop.settingChanged(ns, key, QDBusVariant(1u));
        desktop.settingChanged(ns, QStringLiteral("accent-color"), QDBusVariant(2u));
        desktop.settingChanged(QStringLiteral("org.gnome.desktop.interface"), key, QDBusVariant(2u));
        QCOMPARE(published.count(), 1);
        QCOMPARE(desktop.scheme(), std::optional(Scheme::PreferDark));
        QVERIFY(console.lines().isEmpty());

        // A string leaves PreferDark in place and writes exactly one console line.
        desktop.settingChanged(ns, key, QDBusVariant(QStringLiteral("light")));
        QCOMPARE(desktop.scheme(), std::optional(Scheme::PreferDark));
        QCOMPARE(console.lines().size(), 1);

        // A real change after the rejected value publishes again, carrying NoPreference.
        desktop.settingChanged(ns, key, QDBusVariant(0u));
        QCOMPARE(published.count(), 2);
        QCOMPARE(published.last().first().value<Scheme>(), Scheme::NoPreference);
    }

    // Start-up reads the scheme, and changes the portal announces are followed, through a portal
    // of our own on a bus of our own.
    void readsAndFollowsAPortal()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            QSKIP("no D-Bus daemon installed");
        QProcess daemon;
        // --print-address=1 writes the bus address to standard output, which readLine takes as its
        // first line.
        daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                     QStringLiteral("--print-address=1")});
        QVERIFY(daemon.waitForStarted(5000));
        QVERIFY(daemon.waitForReadyRead(5000));
        const QString address = QString::fromUtf8(daemon.readLine()).trimmed();
        QVERIFY(!address.isEmpty());
        // The app's side finds the bus where a desktop session puts it; nothing here has used the
        // session bus before.
        qputenv("DBUS_SESSION_BUS_ADDRESS", address.toUtf8());

        {
            // A second, named connection plays the portal on the same private bus, apart from the
            // app's session connection.
            QDBusConnection portalSide = QDBusConnection::connectToBus(address, QStringLiteral("fake-portal"));
            QVERIFY(portalSide.isConnected());
            FakePortal portal;
            QVERIFY(portalSide.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                              QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
            QVERIFY(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

            DesktopColorScheme desktop;
            QSignalSpy published(&desktop, &DesktopColorScheme::schemeChanged);
            // The start-up read takes PreferDark from the fake portal, and that read is itself
            // published, making the first of the three signals counted below.
            desktop.start();
            QTRY_COMPARE(desktop.scheme(), std::optional(Scheme::PreferDark));

            portal.change(DesktopColorScheme::kNamespace, DesktopColorScheme::kKey, 2);
            QTRY_COMPARE(desktop.scheme(), std::optional(Scheme::PreferLight));
            // The accent-color change is ignored, so only light and no-preference add to the
            // start-up publication.
            portal.change(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 1);
            portal.change(DesktopColorScheme::kNamespace, DesktopColorScheme::kKey, 0);
            QTRY_COMPARE(desktop.scheme(), std::optional(Scheme::NoPreference));
            QCOMPARE(published.count(), 3);

            // Unregistered while the portal object still lives, before the block destroys it.
            portalSide.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        }
        // Dropped only after the block ends, so the connection object and the portal are gone
        // first.
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
        // The daemon runs with --nofork and is killed here, then awaited for up to five seconds.
        daemon.kill();
        daemon.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestDesktopColorScheme)
#include "tst_desktopcolorscheme.moc"
