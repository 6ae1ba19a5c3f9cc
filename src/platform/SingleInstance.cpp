#include "platform/SingleInstance.h"

#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <memory>

namespace platform {

namespace {

const QByteArray kShow = QByteArrayLiteral("show\n");
constexpr qint64 kMaxRequest = 16;  // "show\n" and a little room; anything longer is not ours
constexpr int kRequestTimeoutMs = 2000;
constexpr int kReachTimeoutMs = 3000;  // the running copy may be a moment from listening
constexpr qsizetype kMaxSocketPath = 100;  // a local socket's path must stay short

// The store's file with its folder resolved, so that two spellings of one place are one key.
QString resolvedStorePath(const QString& storePath)
{
    const QFileInfo file(storePath);
    const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? file.absoluteFilePath() : folder + QLatin1Char('/') + file.fileName();
}

// "ferrow-<hash of the store's path>" in the user's runtime folder; the bare name (which the
// system places in its own folder) when there is no runtime folder or the path would be too long.
QString serverNameFor(const QString& storePath)
{
    const QByteArray hash = QCryptographicHash::hash(resolvedStorePath(storePath).toUtf8(), QCryptographicHash::Sha256);
    const QString name = QStringLiteral("ferrow-") + QString::fromLatin1(hash.toHex().left(16));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return name;
    const QString path = runtime + QLatin1Char('/') + name;
    return path.size() <= kMaxSocketPath ? path : name;
}

}  // namespace

SingleInstance::SingleInstance(const QString& storePath, QObject* parent)
    : QObject(parent),
      m_lockPath(storePath + QStringLiteral(".lock")),
      m_serverName(serverNameFor(storePath)),
      m_lock(m_lockPath)
{
    // The lock is held for as long as the app runs: only a holder that no longer runs makes it
    // stale, never its age.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_server)
        m_server->close();
}

SingleInstance::Claim SingleInstance::claim()
{
    UserDefaults::makeStoreFolder(m_lockPath);
    if (m_lock.tryLock(0)) {
        UserDefaults::keepPrivate(m_lockPath);
        listen();
        return Claim::Running;
    }
    const QString app = Bundle::main().displayName();
    if (m_lock.error() != QLockFile::LockFailedError) {
        Console::print(QStringLiteral("%1 could not take its lock %2; running without it").arg(app, m_lockPath));
        return Claim::Running;
    }
    QString error;
    if (!tellRunningCopy(&error)) {
        Console::print(QStringLiteral("%1 is already running, but could not be reached: %2").arg(app, error));
        return Claim::Unreachable;
    }
    Console::print(QStringLiteral("%1 is already running; showing its window").arg(app));
    return Claim::Told;
}

void SingleInstance::listen()
{
    // Only the holder of the lock gets here, so a socket left by a copy that crashed is removed
    // safely.
    QLocalServer::removeServer(m_serverName);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_serverName)) {
        Console::print(QStringLiteral("A later start cannot reach this copy: %1").arg(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

void SingleInstance::serve(QLocalSocket* socket)
{
    // One short request per connection; a connection that says something else, or nothing for
    // a while, is closed.
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(kRequestTimeoutMs, socket, [socket] { socket->abort(); });
    auto received = std::make_shared<QByteArray>();
    const auto read = [this, socket, received] {
        if (received->size() >= kMaxRequest)
            return;  // answered already
        received->append(socket->read(kMaxRequest - received->size()));
        if (!received->contains('\n') && received->size() < kMaxRequest)
            return;
        const bool show = *received == kShow;
        received->resize(kMaxRequest);
        socket->disconnectFromServer();
        if (show)
            emit showRequested();
    };
    connect(socket, &QLocalSocket::readyRead, socket, read);
    if (socket->bytesAvailable() > 0)
        read();
}

bool SingleInstance::tellRunningCopy(QString* error) const
{
    QLocalSocket socket;
    const QDeadlineTimer until(kReachTimeoutMs);
    for (;;) {
        socket.connectToServer(m_serverName);
        if (socket.waitForConnected(static_cast<int>(qMax<qint64>(until.remainingTime(), 1))))
            break;
        if (until.hasExpired()) {
            *error = socket.errorString();
            return false;
        }
        QThread::msleep(50);
    }
    socket.write(kShow);
    if (!socket.waitForBytesWritten(kRequestTimeoutMs)) {
        *error = socket.errorString();
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kRequestTimeoutMs);
    return true;
}

}  // namespace platform
