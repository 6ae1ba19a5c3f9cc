#include "core/InternetViewModel.h"

#include "platform/Reachability.h"
#include "platform/RemoteAddresses.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QThread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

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

// A port on 127.0.0.1 that takes no new connections and does not refuse them either: its
// accept queue is full and never drained, so further handshakes go unanswered.
class SilentPort {
public:
    SilentPort()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
            m_fillers.push_back(fd);
        }
        QThread::msleep(50);
    }
    ~SilentPort()
    {
        for (int fd : m_fillers)
            ::close(fd);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    quint16 m_port = 0;
    std::vector<int> m_fillers;
};

void probeAt(quint16 port)
{
    QVERIFY(RemoteAddresses::set(Remote::ConnectivityProbe, QStringLiteral("http://127.0.0.1:%1").arg(port)));
}

}  // namespace

class TestInternet : public QObject {
    Q_OBJECT

private slots:
    void init() { InternetViewModel::resetForTesting(); }
    void cleanup() { RemoteAddresses::reset(); }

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

    void checkIsBoundedAndPublishesRealChanges()
    {
        QTcpServer listening;
        QVERIFY(listening.listen(QHostAddress::LocalHost));
        SilentPort silent;
        InternetViewModel model;
        QSignalSpy changes(&model, &InternetViewModel::isConnectedChanged);
        QVERIFY(!model.isConnected());

        probeAt(closedPort());
        QVERIFY(!model.checkConnection());
        QCOMPARE(changes.count(), 0);

        probeAt(listening.serverPort());
        QVERIFY(model.checkConnection());
        QVERIFY(model.isConnected());
        QCOMPARE(changes.count(), 1);
        QCOMPARE(changes.last().first().toBool(), true);
        QVERIFY(model.checkConnection());
        QCOMPARE(changes.count(), 1);

        probeAt(silent.port());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!model.checkConnection());
        QVERIFY2(clock.elapsed() < 1300, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(changes.count(), 2);
        QCOMPARE(changes.last().first().toBool(), false);

        // The shared instance keeps its own answer.
        QVERIFY(!InternetViewModel::shared().isConnected());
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
    }

    // A burst of checks within the answer's lifetime probes once.
    void recentAnswerIsReused()
    {
        auto listening = std::make_unique<QTcpServer>();
        QVERIFY(listening->listen(QHostAddress::LocalHost));
        const quint16 port = listening->serverPort();
        probeAt(port);
        InternetViewModel model;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(model.checkConnection());
        listening.reset();
        QVERIFY(model.checkConnection());
        QVERIFY(clock.elapsed() < InternetViewModel::kAnswerLifetime.count());
        QTest::qWait(int(InternetViewModel::kAnswerLifetime.count() - clock.elapsed()) + 50);
        QVERIFY(!model.checkConnection());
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
};

QTEST_GUILESS_MAIN(TestInternet)
#include "tst_internet.moc"
