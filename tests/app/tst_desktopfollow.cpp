// The running app follows the desktop's colour scheme: a whole app on a session bus of its own,
// with a desktop portal of the test's own on it, set up as a desktop session sets it up (the
// accessibility bridge has the session bus connection in use before the app starts).

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "Sandbox.h"
#include "app/FerrowApp.h"
#include "core/Theme.h"
#include "platform/DesktopColorScheme.h"
#include "platform/Dispatch.h"
#include "platform/TrackingPermission.h"
#include "support/FakePortal.h"
#include "support/SandboxSites.h"
#include "support/SplashPixel.h"
#include "ui/navigation/PhoneWindow.h"

using platform::DesktopColorScheme;

namespace {

const QString kPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// A session bus of the test's own, started before the application so that everything in the
// process finds it where a desktop session puts it.
QProcess* g_daemon = nullptr;
QString g_address;

bool startBus()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return false;
    g_daemon = new QProcess;
    g_daemon->start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
    if (!g_daemon->waitForStarted(5000) || !g_daemon->waitForReadyRead(5000))
        return false;
    g_address = QString::fromUtf8(g_daemon->readLine()).trimmed();
    if (g_address.isEmpty())
        return false;
    qputenv("DBUS_SESSION_BUS_ADDRESS", g_address.toUtf8());
    return true;
}

}  // namespace

class TestDesktopFollow : public QObject {
    Q_OBJECT

    sandbox::Sandbox m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        QVERIFY(useSandboxSites(m_server));
    }

    // Each change the portal announces shows in the window within a second, both ways.
    void aRunningAppFollowsTheDesktopsColourScheme()
    {
        if (g_address.isEmpty())
            QSKIP("no D-Bus daemon installed");
        QDBusConnection portalSide = QDBusConnection::connectToBus(g_address, QStringLiteral("fake-portal"));
        QVERIFY(portalSide.isConnected());
        FakePortal portal;
        portal.colorScheme = 0;
        QVERIFY(portalSide.registerObject(kPortalPath, &portal,
                                          QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));
        QVERIFY(portalSide.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));

        // As the accessibility bridge does on the main thread when the application starts: it
        // watches for the accessibility bus and asks whether it is there.
        QDBusConnection session = QDBusConnection::sessionBus();
        QVERIFY(session.isConnected());
        QDBusServiceWatcher watcher(QStringLiteral("org.a11y.Bus"), session, QDBusServiceWatcher::WatchForRegistration);
        QVERIFY(!session.interface()->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value());

        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
        platform::dispatch::ManualClock clock;  // the splash stays up
        setAppearance(Appearance::Light);
        FerrowApp app;
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(app.window()));
        QTRY_VERIFY(app.desktopColorScheme()->scheme().has_value());
        QCOMPARE(appearance(), Appearance::Light);

        struct Step {
            uint value;
            Appearance appearance;
        };
        for (const Step& step : {Step{1, Appearance::Dark}, Step{2, Appearance::Light}, Step{1, Appearance::Dark},
                                 Step{0, Appearance::Light}}) {
            portal.change(DesktopColorScheme::kNamespace, DesktopColorScheme::kKey, step.value);
            QTRY_COMPARE_WITH_TIMEOUT(appearance(), step.appearance, 1000);
            QCOMPARE(splashBackground(app.window()), themeColors().background.resolved(step.appearance));
        }
        setAppearance(Appearance::Light);
        portalSide.unregisterObject(kPortalPath);
    }
};

int main(int argc, char* argv[])
{
    const bool bus = startBus();
    QApplication application(argc, argv);
    TestDesktopFollow test;
    const int status = QTest::qExec(&test, argc, argv);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-portal"));
    if (bus) {
        g_daemon->kill();
        g_daemon->waitForFinished(5000);
    }
    delete g_daemon;
    return status;
}

#include "tst_desktopfollow.moc"
