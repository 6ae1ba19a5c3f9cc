#include "platform/Reachability.h"

#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QHash>
#include <QHostAddress>
#include <QNetworkInformation>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::Reachability {

bool isReachable(Flags flags)
{
    const bool reachable = flags & Reachable;
    const bool required = flags & ConnectionRequired;
    const bool automatic = (flags & ConnectionOnTraffic) || (flags & ConnectionOnDemand);
    if (automatic && reachable && required)
        return !(flags & InterventionRequired);
    if (automatic)
        return reachable;
    return reachable && !required;
}

namespace {

using Clock = std::chrono::steady_clock;

// One probe in flight, shared by its helper thread and every caller waiting for it.
struct Attempt {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    Flags flags = 0;
};

// Milliseconds left until `deadline`, at least 0.
int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// One non-blocking connection attempt to `address`, given up at `deadline`.
bool connectsBefore(const addrinfo& address, Clock::time_point deadline)
{
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                            address.ai_protocol);
    if (fd < 0)
        return false;
    bool connected = false;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) {
        connected = true;
    } else if (errno == EINPROGRESS) {
        pollfd entry{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&entry, 1, millisecondsLeft(deadline));
        } while (ready < 0 && errno == EINTR);
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
        }
    }
    ::close(fd);
    return connected;
}

// Runs on the helper thread: resolves the host and tries its addresses in turn until one
// accepts or the deadline passes.
Flags run(const QByteArray& host, const QByteArray& port, Clock::time_point deadline)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* list = nullptr;
    if (::getaddrinfo(host.constData(), port.constData(), &hints, &list) != 0 || !list)
        return 0;
    bool connected = false;
    for (const addrinfo* entry = list; entry && !connected && Clock::now() < deadline; entry = entry->ai_next)
        connected = connectsBefore(*entry, deadline);
    ::freeaddrinfo(list);
    return connected ? Flags(Reachable) : Flags(0);
}

// Probes still running, by "host:port". Never destroyed: a helper thread stuck in a lookup
// may still reach it while the process exits.
struct InFlight {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<Attempt>> attempts;
};

InFlight& inFlight()
{
    static InFlight* const registry = new InFlight;
    return *registry;
}

}  // namespace

Flags probe(const QString& host, quint16 port, std::chrono::milliseconds timeout)
{
    if (host.isEmpty() || port == 0)
        return 0;
    const auto deadline = Clock::now() + timeout;
    const QString key = host + QLatin1Char(':') + QString::number(port);

    std::shared_ptr<Attempt> attempt;
    {
        InFlight& registry = inFlight();
        std::lock_guard lock(registry.mutex);
        attempt = registry.attempts.value(key).lock();
        if (!attempt) {
            attempt = std::make_shared<Attempt>();
            registry.attempts.insert(key, attempt);
            // The thread owns a share of the attempt and nothing else, so it may outlive this
            // call (and a slow resolver) safely.
            auto work = [attempt, key, name = host.toUtf8(), service = QByteArray::number(port), deadline] {
                const Flags flags = run(name, service, deadline);
                {
                    InFlight& owner = inFlight();
                    std::lock_guard inFlightLock(owner.mutex);
                    auto it = owner.attempts.find(key);
                    if (it != owner.attempts.end() && it->lock() == attempt)
                        owner.attempts.erase(it);
                }
                std::lock_guard attemptLock(attempt->mutex);
                attempt->flags = flags;
                attempt->done = true;
                attempt->finished.notify_all();
            };
            try {
                std::thread(std::move(work)).detach();
            } catch (const std::system_error&) {
                // No thread to be had: count the target as unreachable this time.
                registry.attempts.remove(key);
                return 0;
            }
        }
    }

    std::unique_lock lock(attempt->mutex);
    attempt->finished.wait_until(lock, deadline, [&] { return attempt->done; });
    return attempt->done ? attempt->flags : 0;
}

Flags probe(const QUrl& address, std::chrono::milliseconds timeout)
{
    const QString host = address.host();
    if (host.isEmpty())
        return 0;
    const int fallback = address.scheme().compare(QLatin1String("http"), Qt::CaseInsensitive) == 0 ? 80 : 443;
    const int port = address.port(fallback);
    if (port <= 0 || port > 65535)
        return 0;
    return probe(host, static_cast<quint16>(port), timeout);
}

namespace {

using SystemReachability = QNetworkInformation::Reachability;

// The system's reachability as its backend last reported it, written on the main thread and
// read from any. Unknown until a backend is loaded, and for good when none is available.
std::atomic<SystemReachability> g_systemReachability{SystemReachability::Unknown};
std::atomic<bool> g_systemLoadStarted{false};

// Main thread: the platform's default backend, else any that reports reachability.
void loadSystemBackend()
{
    if (!QNetworkInformation::loadDefaultBackend()
        && !QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability))
        return;
    QNetworkInformation* info = QNetworkInformation::instance();
    if (!info)
        return;
    g_systemReachability = info->reachability();
    QObject::connect(info, &QNetworkInformation::reachabilityChanged, info,
                     [](SystemReachability reachability) { g_systemReachability = reachability; });
}

void startSystemBackend()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_systemLoadStarted.exchange(true))
        return;
    dispatch::onMainNowOrQueued(app, loadSystemBackend);
}

bool isOnThisMachine(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
        || host.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive))
        return true;
    return QHostAddress(host).isLoopback();
}

}  // namespace

std::optional<Flags> systemFlags(const QUrl& target)
{
    // An address without a host reaches nothing, whatever the network: the probe says so.
    if (target.host().isEmpty() || isOnThisMachine(target.host()))
        return std::nullopt;
    startSystemBackend();
    switch (g_systemReachability.load()) {
    case SystemReachability::Online:
        return Flags(Reachable);
    case SystemReachability::Disconnected:
    case SystemReachability::Local:
        return Flags(0);
    case SystemReachability::Site:
    case SystemReachability::Unknown:
        break;
    }
    return std::nullopt;
}

}  // namespace platform::Reachability
