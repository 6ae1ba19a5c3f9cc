// Starting the app while it runs: the second start says so and goes, leaving the first one
// running; after the first one was killed, the next start runs.
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTest>

namespace {

// The test's own home (set per test), every remote address at a closed loopback port.
QProcessEnvironment appEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    for (const char* name : {"FERROW_CONFIG_URL", "FERROW_SITE1_URL", "FERROW_SITE2_URL", "FERROW_FAKENAME_URL",
                             "FERROW_MAIL_URL", "FERROW_PROBE_URL", "FERROW_WEB_URL"})
        env.insert(QString::fromLatin1(name), closed);
    env.remove(QStringLiteral("FERROW_DEFAULTS_PATH"));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    return env;
}

// The process that holds the app's lock, as its lock file names it.
qint64 lockHolder()
{
    QFile lock(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/Ferrow/defaults.json.lock"));
    if (!lock.open(QIODevice::ReadOnly))
        return 0;
    return lock.readLine().trimmed().toLongLong();
}

}  // namespace

class TestSecondLaunch : public QObject {
    Q_OBJECT

    void start(QProcess& app)
    {
        app.setProcessEnvironment(appEnvironment());
        app.start(QStringLiteral(FERROW_PROGRAM), QStringList{});
        QVERIFY(app.waitForStarted());
    }

    static void stop(QProcess& app)
    {
        app.kill();
        app.waitForFinished();
    }

private Q_SLOTS:
    void aSecondStartLeavesTheFirstRunning()
    {
        QProcess first;
        start(first);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first.processId(), 20000);

        QProcess second;
        start(second);
        QVERIFY(second.waitForFinished(20000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.readAllStandardOutput(), QByteArray("Ferrow is already running; showing its window\n"));
        QCOMPARE(first.state(), QProcess::Running);
        QCOMPARE(lockHolder(), first.processId());

        // Killed, the first start leaves its lock behind; it does not stop the next one.
        stop(first);
        QProcess third;
        start(third);
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), third.processId(), 20000);
        QCOMPARE(third.state(), QProcess::Running);
        stop(third);
    }
};

QTEST_GUILESS_MAIN(TestSecondLaunch)
#include "tst_secondlaunch.moc"
