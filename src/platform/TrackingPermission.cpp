/*
 * Keeps the tracking permission as a status name under kStatusKey and asks the user only while
 * none is stored. requestAuthorization logs the call and answers a stored decision through the
 * gate's completeLater. Otherwise it passes the shared presenter and the completion to the gate.
 * The gate's handler turns an answer into Authorized or Denied and stores that, while a missing
 * answer stores nothing. status() reads the text back, so an absent key or a name it does not know
 * counts as not determined.
 */
#include "platform/TrackingPermission.h"

#include <utility>

#include "platform/PromptGate.h"
#include "platform/SdkCallLog.h"
#include "platform/UserDefaults.h"

namespace platform {

namespace {

TrackingPermission::PromptPresenter& presenterSlot()
{
    static TrackingPermission::PromptPresenter presenter;
    return presenter;
}

// NotDetermined is left out of the loop because it is the result for any text that matches none of
// the three names.
TrackingPermission::Status statusFromText(const QString& text)
{
    using Status = TrackingPermission::Status;
    for (Status s : {Status::Restricted, Status::Denied, Status::Authorized}) {
        if (text == TrackingPermission::statusName(s))
            return s;
    }
    return Status::NotDetermined;
}

using Gate = PromptGate<std::optional<bool>, TrackingPermission::Status>;

}  // namespace

struct TrackingPermission::State {
    UserDefaults* defaults = nullptr;
    // The user's choice is stored; a prompt that went away unanswered leaves it not determined.
    Gate gate{[this](const std::optional<bool>& allowed) {
                  // Nothing is stored, so the next request prompts again.
                  if (!allowed)
                      return Status::NotDetermined;
                  const Status result = *allowed ? Status::Authorized : Status::Denied;
                  store().setString(kStatusKey, statusName(result));
                  return result;
              },
              Status::NotDetermined};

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
    // An absent key reads as a null string, which matches no name and so gives NotDetermined.
    return statusFromText(m_state->store().string(kStatusKey).value_or(QString()));
}

void TrackingPermission::setStatus(Status status)
{
    // NotDetermined removes the key instead of storing its name; status() reads both the same way.
    if (status == Status::NotDetermined)
        m_state->store().remove(kStatusKey);
    else
        m_state->store().setString(kStatusKey, statusName(status));
}

bool TrackingPermission::isPrompting() const
{
    return m_state->gate.isPrompting();
}

void TrackingPermission::requestAuthorization(Completion completion)
{
    SdkCallLog::append(QStringLiteral("tracking.requestAuthorization"));
    // Example: after setStatus(Denied), the completion gets Denied later and no prompt is shown.
    const Status current = status();
    if (current != Status::NotDetermined) {
        Gate::completeLater(std::move(completion), current);
        return;
    }
    const PromptPresenter presenter = presenterSlot();
    // A missing presenter counts as a prompt that could not be shown, so the gate gives the
    // completion NotDetermined.
    const auto show = [&presenter](const Answer& answer) { return presenter && presenter(answer); };
    if (m_state->gate.request(show, std::move(completion)) == Gate::Outcome::Shown)
        SdkCallLog::append(QStringLiteral("tracking.prompt"));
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
    // Reached only by a value outside the four enumerators, such as one cast from an integer.
    return QStringLiteral("notDetermined");
}

}  // namespace platform
