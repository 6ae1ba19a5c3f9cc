#include "core/InternetViewModel.h"

#include "platform/Dispatch.h"
#include "platform/Reachability.h"
#include "platform/RemoteAddresses.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>
#include <QUrl>

#include <optional>

namespace {

using Clock = std::chrono::steady_clock;

struct LastAnswer {
    QUrl address;
    Clock::time_point when;
    bool connected = false;
};

QMutex g_answerMutex;
std::optional<LastAnswer> g_lastAnswer;

bool probeConnectivity()
{
    const QUrl address = platform::RemoteAddresses::base(platform::Remote::ConnectivityProbe);
    {
        QMutexLocker lock(&g_answerMutex);
        if (g_lastAnswer && g_lastAnswer->address == address
            && Clock::now() - g_lastAnswer->when < InternetViewModel::kAnswerLifetime)
            return g_lastAnswer->connected;
    }
    const bool connected = platform::Reachability::isReachable(
        platform::Reachability::probe(address, InternetViewModel::kProbeTimeout));
    QMutexLocker lock(&g_answerMutex);
    g_lastAnswer = LastAnswer{address, Clock::now(), connected};
    return connected;
}

}  // namespace

InternetViewModel::InternetViewModel(QObject* parent) : QObject(parent) {}

InternetViewModel& InternetViewModel::shared()
{
    static InternetViewModel* const instance = [] {
        auto* model = new InternetViewModel;
        if (const QCoreApplication* app = QCoreApplication::instance())
            model->moveToThread(app->thread());
        return model;
    }();
    return *instance;
}

void InternetViewModel::resetForTesting()
{
    QMutexLocker lock(&g_answerMutex);
    g_lastAnswer.reset();
}

bool InternetViewModel::isConnected() const
{
    return m_isConnected;
}

bool InternetViewModel::checkConnection()
{
    const bool connected = probeConnectivity();
    platform::dispatch::onMainNowOrQueued(this, [this, connected] { publish(connected); });
    return connected;
}

void InternetViewModel::publish(bool connected)
{
    if (m_isConnected == connected)
        return;
    m_isConnected = connected;
    emit isConnectedChanged(connected);
}
