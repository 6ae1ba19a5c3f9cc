#include "core/InternetViewModel.h"

#include "platform/Dispatch.h"
#include "platform/Reachability.h"
#include "platform/RemoteAddresses.h"
#include "support/Settle.h"
#include "support/SilentPort.h"
#include "support/SwitchableProbe.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <memory>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

// A port on 127.0.0.1 that nobody listens on.
quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    return server.serverPort();
}

void probeAt(quint16 port)
{
    QVERIFY(RemoteAddresses::set(Remote::ConnectivityProbe, QStringLiteral("http://127.0.0.1:%1").arg(port)));
}

// Has the probe address probed, so that the next checks answer from the probe's answer.
void probeNow()
{
    InternetViewModel().checkConnection();
    settle();
}

constexpr qint64 kWellUnderAFrameMs = 50;

}  // namespace

class TestInternet : public QObject {
    Q_OBJECT

private slots:
    void init() { InternetViewModel::resetForTesting(); }
    void cleanup()
    {
        settle();
        RemoteAddresses::reset();
    }

    void flagRule_data()
    {
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<bool>("reachable");
        using namespace Reachability;
        QTest::newRow("nothing") << quint32(0) << false;
        QTest::newRow("reachable") << quint32(Reachable) << true;
        QTest::newRow("reachable, connection required") << quint32(Reachable | ConnectionRequired) << false;
        QTest::newRow("required, on demand") << quint32(Reachable | ConnectionRequired | ConnectionOnDemand) << true;
        QTest::newRow("required, on traffic") << quint32(Reachable | ConnectionRequired | ConnectionOnTraffic) << true;
        QTest::newRow("required, on demand, intervention")
            << quint32(Reachable | ConnectionRequired | ConnectionOnDemand | InterventionRequired) << false;
        QTest::newRow("on traffic only") << quint32(ConnectionOnTraffic) << false;
        QTest::newRow("required, on demand, not reachable") << quint32(ConnectionRequired | ConnectionOnDemand) << false;
        QTest::newRow("reachable, on demand, intervention")
            << quint32(Reachable | ConnectionOnDemand | InterventionRequired) << true;
        QTest::newRow("reachable, intervention") << quint32(Reachable | InterventionRequired) << true;
        QTest::newRow("required only") << quint32(ConnectionRequired) << false;
    }
    void flagRule()
    {
        QFETCH(quint32, flags);
        QFETCH(bool, reachable);
        QCOMPARE(Reachability::isReachable(flags), reachable);
    }

    void probeOutcomes()
    {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        const quint16 closed = closedPort();
        SilentPort silent;
        QVERIFY(silent.port() != 0);

        QCOMPARE(Reachability::probe(QStringLiteral("127.0.0.1"), listening.serverPort()), Reachability::Flags(Reachability::Reachable));
        QCOMPARE(Reachability::probe(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(listening.serverPort()))),
                 Reachability::Flags(Reachability::Reachable));

        QElapsedTimer clock;
        clock.start();
        QCOMPARE(Reachability::probe(QStringLiteral("127.0.0.1"), closed), Reachability::Flags(0));
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));

        // An unanswered handshake is given up at the timeout, not the system's minutes.
        clock.restart();
        QCOMPARE(Reachability::probe(QStringLiteral("127.0.0.1"), silent.port(), 300ms), Reachability::Flags(0));
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 900, qPrintable(QString::number(clock.elapsed())));

        QCOMPARE(Reachability::probe(QUrl(QStringLiteral("http:///path"))), Reachability::Flags(0));
    }

    // What the system itself knows decides at once, without a probe; what it does not know is
    // left to the probe (assumed connected until the probe answers).
    void systemAccountComesFirst_data()
    {
        QTest::addColumn<int>("system");  // flags, or -1: the system does not know
        QTest::addColumn<bool>("probeListens");
        QTest::addColumn<bool>("first");
        QTest::addColumn<bool>("settled");
        using namespace Reachability;
        QTest::newRow("online, dead probe") << int(Reachable) << false << true << true;
        QTest::newRow("offline, live probe") << 0 << true << false << false;
        QTest::newRow("connection required") << int(Reachable | ConnectionRequired) << true << false << false;
        QTest::newRow("on demand") << int(Reachable | ConnectionRequired | ConnectionOnDemand) << false << true << true;
        QTest::newRow("unknown, dead probe") << -1 << false << true << false;
        QTest::newRow("unknown, live probe") << -1 << true << true << true;
    }
    void systemAccountComesFirst()
    {
        QFETCH(int, system);
        QFETCH(bool, probeListens);
        QFETCH(bool, first);
        QFETCH(bool, settled);
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        probeAt(probeListens ? listening.serverPort() : closedPort());
        int probesSeen = 0;
        connect(&listening, &QTcpServer::newConnection, &listening, [&] { ++probesSeen; });

        InternetViewModel model([system](const QUrl&) -> std::optional<Reachability::Flags> {
            if (system < 0)
                return std::nullopt;
            return Reachability::Flags(system);
        });
        QCOMPARE(model.checkConnection(), first);
        QCOMPARE(model.isConnected(), first);
        settle();
        QCoreApplication::processEvents();  // the listening server's own events
        QCOMPARE(model.isConnected(), settled);
        QCOMPARE(model.checkConnection(), settled);
        QCOMPARE(probesSeen, system < 0 && probeListens ? 1 : 0);
    }

    // The desktop's account speaks for the internet, not for this machine: a probe address
    // here is always asked itself (a sandbox on this machine answers whatever the network).
    void systemAccountLeavesThisMachineToTheProbe_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("IPv4 loopback") << QStringLiteral("http://127.0.0.1:8080/probe");
        QTest::newRow("other loopback") << QStringLiteral("http://127.1.2.3");
        QTest::newRow("IPv6 loopback") << QStringLiteral("http://[::1]:8080");
        QTest::newRow("localhost") << QStringLiteral("https://LocalHost:1");
        QTest::newRow("under localhost") << QStringLiteral("http://sandbox.localhost");
        QTest::newRow("no host") << QStringLiteral("http:///probe");
    }
    void systemAccountLeavesThisMachineToTheProbe()
    {
        QFETCH(QString, address);
        QCOMPARE(Reachability::systemFlags(QUrl(address)), std::nullopt);
    }

    void checkAnswersAtOnceAndPublishesRealChanges()
    {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        SilentPort silent;
        QVERIFY(silent.port() != 0);
        InternetViewModel model;
        QSignalSpy changes(&model, &InternetViewModel::isConnectedChanged);
        QVERIFY(!model.isConnected());

        probeAt(closedPort());
        probeNow();
        QVERIFY(!model.checkConnection());
        QCOMPARE(changes.count(), 0);

        probeAt(listening.serverPort());
        probeNow();
        QVERIFY(model.checkConnection());
        QVERIFY(model.isConnected());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.last().first().toBool(), true);
        QVERIFY(model.checkConnection());
        QCOMPARE(changes.count(), 1);

        // Nothing is known of the unanswering address yet: the check answers at once, and the
        // probe's answer follows once it has given up.
        probeAt(silent.port());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(model.checkConnection());
        QVERIFY2(clock.elapsed() < kWellUnderAFrameMs, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(changes.wait(5000));
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().toBool(), false);
        QVERIFY(!model.checkConnection());

        // The shared instance keeps its own answer.
        QVERIFY(!InternetViewModel::shared().isConnected());
    }

    // While the probe hangs, a burst of checks from the main thread and from others each
    // answer at once, share the one probe in flight, and hear the answer.
    void deadProbeNeverBlocks()
    {
        SilentPort silent;
        QVERIFY(silent.port() != 0);
        probeAt(silent.port());
        InternetViewModel model;
        InternetViewModel other;
        QSignalSpy changes(&model, &InternetViewModel::isConnectedChanged);

        std::atomic<qint64> slowestNs{0};
        std::atomic<int> offline{0};
        const auto checkTimed = [&](InternetViewModel& target) {
            QElapsedTimer clock;
            clock.start();
            if (!target.checkConnection())
                ++offline;
            const qint64 took = clock.nsecsElapsed();
            qint64 seen = slowestNs.load();
            while (took > seen && !slowestNs.compare_exchange_weak(seen, took)) {
            }
        };
        std::vector<std::unique_ptr<QThread>> workers;
        for (int i = 0; i < 4; ++i) {
            workers.emplace_back(QThread::create([&, i] {
                for (int n = 0; n < 25; ++n)
                    checkTimed(i % 2 ? model : other);
            }));
            workers.back()->start();
        }
        for (int n = 0; n < 25; ++n)
            checkTimed(model);
        for (const auto& worker : workers)
            QVERIFY(worker->wait(5000));

        QVERIFY2(slowestNs.load() < kWellUnderAFrameMs * 1000000,
                 qPrintable(QStringLiteral("%1 ms").arg(slowestNs.load() / 1e6)));
        QCOMPARE(offline.load(), 0);  // nothing known yet: connected
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);

        // The address changes while the dead one is probed: a check of the new one waits for
        // the probe in flight, and the new address is probed once the dead one is given up.
        probeAt(closedPort());
        checkTimed(model);
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 1);
        QVERIFY(slowestNs.load() < kWellUnderAFrameMs * 1000000);

        QTRY_VERIFY_WITH_TIMEOUT(!model.isConnected(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!other.isConnected(), 5000);
        QCOMPARE(changes.count(), 2);  // connected at once, then the probe's answer
        QCOMPARE(changes.last().first().toBool(), false);
        QVERIFY(!model.checkConnection());
        QVERIFY(!other.checkConnection());
    }

    void instancesAreIndependent()
    {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        probeAt(listening.serverPort());

        InternetViewModel rootModel;
        InternetViewModel& shared = InternetViewModel::shared();
        QCOMPARE(&shared, &InternetViewModel::shared());
        QVERIFY(!shared.isConnected());
        QVERIFY(rootModel.checkConnection());
        QVERIFY(!shared.isConnected());

        InternetViewModel other;
        QVERIFY(other.checkConnection());
        QVERIFY(!shared.isConnected());
        // The probe's answer reaches only the instances that checked.
        settle();
        QVERIFY(rootModel.isConnected());
        QVERIFY(!shared.isConnected());
    }

    // A burst of checks within the answer's lifetime probes once.
    void recentAnswerIsReused()
    {
        dispatch::ManualClock time;
        auto listening = std::make_unique<QTcpServer>();
        QVERIFY(listening->listen(QHostAddress::LocalHost));
        const quint16 port = listening->serverPort();
        probeAt(port);
        InternetViewModel model;
        QVERIFY(model.checkConnection());
        settle();
        listening.reset();
        QVERIFY(model.checkConnection());
        settle();
        QVERIFY(model.isConnected());  // no second probe, which would have found the port closed

        time.advance(InternetViewModel::kAnswerLifetime);
        QVERIFY(model.checkConnection());  // the old answer, while a new probe runs
        settle();
        QVERIFY(!model.isConnected());
        QVERIFY(!model.checkConnection());
    }

    // A retry asks afresh: a probe although the last answer is still fresh, and one more when a
    // probe was already under way (it may have been sent before the network came back). The
    // answer is published before the caller hears it; a caller that is gone hears nothing.
    void aRetryChecksAfresh()
    {
        dispatch::ManualClock time;  // the offline answer stays fresh throughout
        SwitchableProbe probe;
        probe.setOnline(false);
        InternetViewModel model;
        model.checkConnection();
        settle();
        QVERIFY(!model.isConnected());
        probe.setOnline(true);
        QVERIFY(!model.checkConnection());  // the last answer, still fresh

        QList<bool> heard;
        const auto hear = [&](bool connected) {
            heard << connected;
            QCOMPARE(model.isConnected(), connected);  // published first
        };
        model.checkConnectionAfresh(&model, hear);
        QVERIFY(heard.isEmpty());  // the probe answers later
        settle();
        QCOMPARE(heard, QList<bool>{true});

        // A probe that set out while the network was off is followed by another.
        probe.setOnline(false);
        time.advance(InternetViewModel::kAnswerLifetime);
        heard.clear();
        QVERIFY(model.checkConnection());  // the old answer, while a probe sets out
        model.checkConnectionAfresh(&model, hear);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));  // it found the network off
        probe.setOnline(true);
        settle();
        QCOMPARE(heard, QList<bool>{true});

        // A caller gone before the answer hears nothing.
        auto gone = std::make_unique<QObject>();
        bool called = false;
        model.checkConnectionAfresh(gone.get(), [&](bool) { called = true; });
        gone.reset();
        settle();
        QVERIFY(!called);

        // What the system knows answers at once, without a probe.
        InternetViewModel told([](const QUrl&) { return std::optional<Reachability::Flags>(Reachability::Flags(0)); });
        bool answer = true;
        told.checkConnectionAfresh(&told, [&](bool connected) { answer = connected; });
        QVERIFY(!answer);
    }

    void checkFromAnotherThreadPublishesOnMain()
    {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        probeAt(listening.serverPort());
        InternetViewModel model;
        QThread* publishedOn = nullptr;
        connect(&model, &InternetViewModel::isConnectedChanged, &model,
                [&] { publishedOn = QThread::currentThread(); }, Qt::DirectConnection);
        bool answer = false;
        std::unique_ptr<QThread> worker(QThread::create([&] { answer = model.checkConnection(); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QVERIFY(answer);
        QTRY_VERIFY(model.isConnected());
        QCOMPARE(publishedOn, QThread::currentThread());
    }

    // A check from another thread whose publication lands after the probe's answer does not put
    // the older answer back.
    void laterProbeAnswerIsNotOverwritten()
    {
        probeAt(closedPort());
        InternetViewModel model;
        QVERIFY(model.checkConnection());  // nothing known yet; a probe starts
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));  // its answer waits on the main queue
        bool answer = false;
        std::unique_ptr<QThread> worker(QThread::create([&] { answer = model.checkConnection(); }));
        worker->start();
        QVERIFY(worker->wait(5000));
        QVERIFY(answer);  // the probe's answer has not landed yet
        QCoreApplication::sendPostedEvents();
        QVERIFY(!model.isConnected());
        QVERIFY(!model.checkConnection());
    }
};

QTEST_GUILESS_MAIN(TestInternet)
#include "tst_internet.moc"
