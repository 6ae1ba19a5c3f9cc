// One running copy per settings store: a later copy tells the running one to show itself and
// goes; a lock left by a copy that crashed does not stand in the way.
#include "platform/SingleInstance.h"
#include "support/ConsoleCapture.h"

#include <QDateTime>
#include <QFile>
#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using platform::SingleInstance;
using Claim = SingleInstance::Claim;

class TestSingleInstance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aLaterCopyAsksTheRunningOneToShowAndGoes()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("Ferrow/defaults.json"));
        SingleInstance running(store);
        QCOMPARE(running.claim(), Claim::Running);
        QSignalSpy shown(&running, &SingleInstance::showRequested);

        ConsoleCapture console;
        for (int start = 1; start <= 2; ++start) {
            // The same store reached by another spelling of its path is the same store.
            SingleInstance later(start == 1 ? store : dir.filePath(QStringLiteral("Ferrow/../Ferrow/defaults.json")));
            QCOMPARE(later.claim(), Claim::Told);
            QTRY_COMPARE(shown.count(), start);
        }
        QCOMPARE(console.lines(), QStringList(2, QStringLiteral("Ferrow is already running; showing its window")));
    }

    // However long the running copy has run, its lock stays its own.
    void anOldLockOfARunningCopyHolds()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("defaults.json"));
        SingleInstance running(store);
        QCOMPARE(running.claim(), Claim::Running);
        QFile lock(running.lockPath());
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(lock.setFileTime(QDateTime::currentDateTimeUtc().addDays(-3), QFileDevice::FileModificationTime));
        lock.close();
        ConsoleCapture console;
        QCOMPARE(SingleInstance(store).claim(), Claim::Told);
    }

    void copiesOfOtherStoresDoNotMeet()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        SingleInstance first(one.filePath(QStringLiteral("defaults.json")));
        SingleInstance second(two.filePath(QStringLiteral("defaults.json")));
        QCOMPARE(first.claim(), Claim::Running);
        QCOMPARE(second.claim(), Claim::Running);
        QVERIFY(first.serverName() != second.serverName());
    }

    // Only a short "show" is acted on; anything else on the socket is dropped.
    void otherRequestsAreIgnored_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("another word") << QByteArray("quit\n");
        QTest::newRow("show, then more") << QByteArray("show\nshow\n");
        QTest::newRow("a long line") << QByteArray(4096, 's');
        QTest::newRow("show without its end") << QByteArray("show");
    }
    void otherRequestsAreIgnored()
    {
        QFETCH(QByteArray, request);
        QTemporaryDir dir;
        SingleInstance running(dir.filePath(QStringLiteral("defaults.json")));
        QCOMPARE(running.claim(), Claim::Running);
        QSignalSpy shown(&running, &SingleInstance::showRequested);
        QLocalSocket socket;
        socket.connectToServer(running.serverName());
        QVERIFY(socket.waitForConnected(2000));
        socket.write(request);
        QVERIFY(socket.waitForBytesWritten(2000));
        // The running copy closes the connection once it has its answer, or after a while.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, 5000);
        QCOMPARE(shown.count(), 0);
    }

    // A copy killed while running leaves its lock file and its socket behind; the next start
    // takes both over.
    void whatACrashedCopyLeftIsTakenOver()
    {
        QTemporaryDir dir;
        const QString store = dir.filePath(QStringLiteral("defaults.json"));
        SingleInstance next(store);

        // A lock file as a copy writes it, naming a process that has ended.
        QByteArray contents;
        {
            QLockFile probe(dir.filePath(QStringLiteral("probe.lock")));
            QVERIFY(probe.lock());
            QFile file(dir.filePath(QStringLiteral("probe.lock")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            contents = file.readAll();
        }
        QProcess ended;
        ended.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("exit 0")});
        QVERIFY(ended.waitForStarted());
        const qint64 pid = ended.processId();
        QVERIFY(ended.waitForFinished());
        contents = QByteArray::number(pid) + contents.mid(contents.indexOf('\n'));
        QFile lock(next.lockPath());
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(contents);
        lock.close();
        if (next.serverName().contains(QLatin1Char('/'))) {
            QFile socketLeftover(next.serverName());
            QVERIFY(socketLeftover.open(QIODevice::WriteOnly));
        }

        QCOMPARE(next.claim(), Claim::Running);
        QSignalSpy shown(&next, &SingleInstance::showRequested);
        ConsoleCapture console;
        QCOMPARE(SingleInstance(store).claim(), Claim::Told);
        QTRY_COMPARE(shown.count(), 1);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
