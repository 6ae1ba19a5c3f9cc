#include "platform/TrackingPermission.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

#include "platform/Dispatch.h"
#include "platform/SdkCallLog.h"
#include "platform/UserDefaults.h"

namespace platform {

namespace {

TrackingPermission::PromptPresenter& presenterSlot()
{
    static TrackingPermission::PromptPresenter presenter;
    return presenter;
}

void completeLater(TrackingPermission::Completion completion, TrackingPermission::Status status)
{
    if (!completion)
        return;
    dispatch::onMain(QCoreApplication::instance(), [completion = std::move(completion), status] { completion(status); });
}

TrackingPermission::Status statusFromText(const QString& text)
{
    using Status = TrackingPermission::Status;
    for (Status s : {Status::Restricted, Status::Denied, Status::Authorized}) {
        if (text == TrackingPermission::statusName(s))
            return s;
    }
    return Status::NotDetermined;
}

}  // namespace

struct TrackingPermission::State {
    UserDefaults* defaults = nullptr;
    bool prompting = false;
    std::vector<Completion> waiting;

    UserDefaults& store() const { return defaults ? *defaults : UserDefaults::standard(); }
};

TrackingPermission& TrackingPermission::shared()
{
    static TrackingPermission* permission = new TrackingPermission;  // lives as long as the process
    return *permission;
}

TrackingPermission::TrackingPermission(UserDefaults* defaults) : m_state(std::make_shared<State>())
{
    m_state->defaults = defaults;
}

TrackingPermission::~TrackingPermission() = default;

TrackingPermission::Status TrackingPermission::status() const
{
    return statusFromText(m_state->store().string(kStatusKey).value_or(QString()));
}

void TrackingPermission::setStatus(Status status)
{
    if (status == Status::NotDetermined)
        m_state->store().remove(kStatusKey);
    else
        m_state->store().setString(kStatusKey, statusName(status));
}

bool TrackingPermission::isPrompting() const
{
    return m_state->prompting;
}

void TrackingPermission::requestAuthorization(Completion completion)
{
    SdkCallLog::append(QStringLiteral("tracking.requestAuthorization"));
    const Status current = status();
    if (current != Status::NotDetermined) {
        completeLater(std::move(completion), current);
        return;
    }
    m_state->waiting.push_back(std::move(completion));
    if (m_state->prompting)
        return;

    const PromptPresenter presenter = presenterSlot();
    std::weak_ptr<State> weak = m_state;
    auto answered = std::make_shared<bool>(false);
    const Answer answer = [weak, answered](std::optional<bool> allowed) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || *answered)
            return;
        *answered = true;
        Status result = Status::NotDetermined;
        if (allowed) {
            result = *allowed ? Status::Authorized : Status::Denied;
            state->store().setString(kStatusKey, statusName(result));
        }
        state->prompting = false;
        for (Completion& waiting : std::exchange(state->waiting, {}))
            completeLater(std::move(waiting), result);
    };

    m_state->prompting = true;
    const bool shown = presenter && presenter(answer);
    if (shown) {
        SdkCallLog::append(QStringLiteral("tracking.prompt"));
        return;
    }
    // Nobody could ask: nothing is stored, so the next request asks again.
    if (*answered)
        return;
    *answered = true;
    m_state->prompting = false;
    for (Completion& waiting : std::exchange(m_state->waiting, {}))
        completeLater(std::move(waiting), Status::NotDetermined);
}

TrackingPermission::PromptPresenter TrackingPermission::setPromptPresenter(PromptPresenter presenter)
{
    return std::exchange(presenterSlot(), std::move(presenter));
}

QString TrackingPermission::statusName(Status status)
{
    switch (status) {
    case Status::NotDetermined:
        return QStringLiteral("notDetermined");
    case Status::Restricted:
        return QStringLiteral("restricted");
    case Status::Denied:
        return QStringLiteral("denied");
    case Status::Authorized:
        return QStringLiteral("authorized");
    }
    return QStringLiteral("notDetermined");
}

}  // namespace platform
