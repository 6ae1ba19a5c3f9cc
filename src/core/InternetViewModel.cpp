#include "core/InternetViewModel.h"

#include "platform/Dispatch.h"
#include "platform/RemoteAddresses.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>

#include <utility>

namespace {

// The probes of the connectivity-probe address, shared by every instance: the last answer,
// and whether a probe is in flight with the instances waiting for its answer.
struct Probes {
    struct Answer {
        QUrl address;
        bool connected = false;
        bool fresh = false;  // younger than the answer's lifetime
        quint64 serial = 0;
    };

    QMutex mutex;
    std::optional<Answer> last;
    quint64 answers = 0;
    bool inFlight = false;
    // A fresh check was asked for while the probe in flight ran: its answer may be older than
    // that request, so another probe follows it.
    bool probeAfter = false;
    QList<QPointer<InternetViewModel>> waiting;
};

// Never destroyed: a probe may still answer while the process exits.
Probes& probes()
{
    static Probes* const state = new Probes;
    return *state;
}

QUrl probeAddress()
{
    return platform::RemoteAddresses::base(platform::Remote::ConnectivityProbe);
}

}  // namespace

InternetViewModel::InternetViewModel(QObject* parent) : InternetViewModel(&platform::Reachability::systemFlags, parent)
{
}

InternetViewModel::InternetViewModel(SystemState system, QObject* parent) : QObject(parent), m_system(std::move(system))
{
}

InternetViewModel& InternetViewModel::shared()
{
    static InternetViewModel* const instance = platform::dispatch::movedToMainThread(new InternetViewModel);
    return *instance;
}

void InternetViewModel::resetForTesting()
{
    QMutexLocker lock(&probes().mutex);
    probes().last.reset();
}

bool InternetViewModel::isConnected() const
{
    return m_isConnected;
}

bool InternetViewModel::checkConnection()
{
    const bool connected = answer(true);
    // Published as the answer stands when it lands: a probe may have answered meanwhile, and
    // its answer must not be overwritten by this older one.
    platform::dispatch::onMainNowOrQueued(this, [this] { publish(answer(false)); });
    return connected;
}

void InternetViewModel::checkConnectionAfresh(QObject* context, std::function<void(bool connected)> answered)
{
    const QUrl address = probeAddress();
    if (const std::optional<platform::Reachability::Flags> known = m_system ? m_system(address) : std::nullopt) {
        const bool connected = platform::Reachability::isReachable(*known);
        publish(connected);
        if (context && answered)
            answered(connected);
        return;
    }
    m_freshChecks.append({context, std::move(answered)});
    Probes& state = probes();
    QMutexLocker lock(&state.mutex);
    if (!state.waiting.contains(this))
        state.waiting.append(this);
    if (state.inFlight) {
        state.probeAfter = true;
        return;
    }
    state.inFlight = true;
    lock.unlock();
    startProbe(address);
}

void InternetViewModel::answerFreshChecks()
{
    const QList<FreshCheck> checks = std::exchange(m_freshChecks, {});
    const bool connected = m_isConnected;
    for (const FreshCheck& check : checks) {
        if (check.context && check.answered)
            check.answered(connected);
    }
}

bool InternetViewModel::answer(bool probeWhenDue)
{
    const QUrl address = probeAddress();
    if (const std::optional<platform::Reachability::Flags> known = m_system ? m_system(address) : std::nullopt)
        return platform::Reachability::isReachable(*known);

    Probes& state = probes();
    QMutexLocker lock(&state.mutex);
    const bool answered = state.last && state.last->address == address;
    // Until a probe of this address has answered, the network counts as there.
    const bool connected = answered ? state.last->connected : true;
    if (!probeWhenDue || (answered && state.last->fresh))
        return connected;
    if (!state.waiting.contains(this))
        state.waiting.append(this);
    if (state.inFlight)
        return connected;
    state.inFlight = true;
    lock.unlock();
    startProbe(address);
    return connected;
}

void InternetViewModel::startProbe(const QUrl& address)
{
    platform::dispatch::onGlobal([address] {
        const bool connected =
            platform::Reachability::isReachable(platform::Reachability::probe(address, kProbeTimeout));
        platform::dispatch::onMain(QCoreApplication::instance(),
                                   [address, connected] { probeAnswered(address, connected); });
    });
}

void InternetViewModel::probeAnswered(const QUrl& address, bool connected)
{
    Probes& state = probes();
    QList<QPointer<InternetViewModel>> waiting;
    quint64 serial = 0;
    bool probeAgain = false;
    const QUrl current = probeAddress();
    {
        QMutexLocker lock(&state.mutex);
        serial = ++state.answers;
        state.last = Probes::Answer{address, connected, true, serial};
        // The address was changed while the probe ran (those waiting asked about the new one), or
        // a fresh check was asked for meanwhile: probe once more before answering them.
        probeAgain = (current != address || state.probeAfter) && !state.waiting.isEmpty();
        state.probeAfter = false;
        if (!probeAgain) {
            state.inFlight = false;
            waiting.swap(state.waiting);
        }
    }
    platform::dispatch::after(kAnswerLifetime, QCoreApplication::instance(), [serial] {
        Probes& expiring = probes();
        QMutexLocker lock(&expiring.mutex);
        if (expiring.last && expiring.last->serial == serial)
            expiring.last->fresh = false;
    });
    if (probeAgain) {
        startProbe(current);
        return;
    }
    for (const QPointer<InternetViewModel>& model : std::as_const(waiting)) {
        if (!model)
            continue;
        model->publish(model->answer(false));
        if (model)
            model->answerFreshChecks();
    }
}

void InternetViewModel::publish(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    emit isConnectedChanged(connected);
}
