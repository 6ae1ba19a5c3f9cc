/*
 * Keeps the push SDK's settings per instance and asks the user for notification permission. An
 * answer already stored is given back without a prompt; otherwise the request goes to a
 * PromptGate, which shows the prompt through the presenter. The presenter and the permission store
 * live in process-wide slots that the static setters swap, so they apply to every instance. Log
 * level, app id and the settings count live in each instance's State. Calls are recorded in
 * SdkCallLog.
 */
#include "platform/PushSdk.h"

#include <utility>

#include "platform/PromptGate.h"
#include "platform/SdkCallLog.h"

namespace platform {

namespace {

PushSdk::PromptPresenter& presenterSlot()
{
    static PushSdk::PromptPresenter presenter;
    return presenter;
}

PushSdk::PermissionStore& storeSlot()
{
    static PushSdk::PermissionStore store;
    return store;
}

// The answer of this process when no store was set.
std::optional<bool>& memoryAnswer()
{
    static std::optional<bool> answer;
    return answer;
}

// Uses the store's reader only when one is set; otherwise it uses the in-memory answer, which
// writeAnswer fills when no writer is set.
std::optional<bool> readAnswer()
{
    const PushSdk::PermissionStore& store = storeSlot();
    return store.read ? store.read() : memoryAnswer();
}

void writeAnswer(bool granted)
{
    const PushSdk::PermissionStore& store = storeSlot();
    if (store.write)
        store.write(granted);
    else
        memoryAnswer() = granted;
}

using Gate = PromptGate<std::optional<bool>, bool>;

}  // namespace

struct PushSdk::State {
    int logLevel = 0;
    bool initialized = false;
    QString appId;
    // Counts stored refusals that were met with fallbackToSettings.
    int settingsOpenings = 0;
    // The user's choice is stored; a prompt that went away unanswered stores nothing and counts
    // as a refusal.
    Gate gate{[](const std::optional<bool>& accepted) {
                  if (accepted)
                      writeAnswer(*accepted);
                  return accepted.value_or(false);
              },
              false};
};

PushSdk& PushSdk::shared()
{
    static PushSdk* sdk = new PushSdk;  // lives as long as the process
    return *sdk;
}

PushSdk::PushSdk() : m_state(std::make_shared<State>()) {}

PushSdk::~PushSdk() = default;

void PushSdk::setLogLevel(int level)
{
    m_state->logLevel = level;
    SdkCallLog::append(QStringLiteral("push.setLogLevel %1").arg(level));
}

int PushSdk::logLevel() const
{
    return m_state->logLevel;
}

void PushSdk::initialize(const QString& appId, const std::optional<QVariantMap>& launchOptions)
{
    m_state->appId = appId;
    m_state->initialized = true;
    SdkCallLog::append(launchOptions ? QStringLiteral("push.initialize options") : QStringLiteral("push.initialize"));
}

bool PushSdk::isInitialized() const
{
    return m_state->initialized;
}

QString PushSdk::appId() const
{
    return m_state->appId;
}

int PushSdk::settingsOpenings() const
{
    return m_state->settingsOpenings;
}

void PushSdk::promptForPushNotifications(bool fallbackToSettings, std::function<void(bool accepted)> completion)
{
    SdkCallLog::append(fallbackToSettings ? QStringLiteral("push.promptForPushNotifications fallbackToSettings")
                                          : QStringLiteral("push.promptForPushNotifications"));
    // Any stored answer, true or false, skips both the prompt and the gate.
    if (const std::optional<bool> answered = readAnswer()) {
        // Only a stored refusal with fallbackToSettings counts a settings opening. For example, a
        // stored false with fallback true takes settingsOpenings from 0 to 1, and the completion
        // still gets false.
        if (!*answered && fallbackToSettings) {
            ++m_state->settingsOpenings;
            SdkCallLog::append(QStringLiteral("push.openSettings"));
        }
        Gate::completeLater(std::move(completion), *answered);
        return;
    }
    const PromptPresenter presenter = presenterSlot();
    // An empty presenter counts as a prompt that cannot be shown.
    const auto show = [&presenter](const Answer& answer) { return presenter && presenter(answer); };
    // push.prompt is logged only when the gate reports the prompt as shown.
    if (m_state->gate.request(show, std::move(completion)) == Gate::Outcome::Shown)
        SdkCallLog::append(QStringLiteral("push.prompt"));
}

PushSdk::PromptPresenter PushSdk::setPromptPresenter(PromptPresenter presenter)
{
    // Returns the previous presenter, so a caller can put it back.
    return std::exchange(presenterSlot(), std::move(presenter));
}

PushSdk::PermissionStore PushSdk::setPermissionStore(PermissionStore store)
{
    // Returns the previous store, so a caller can put it back.
    return std::exchange(storeSlot(), std::move(store));
}

}  // namespace platform
