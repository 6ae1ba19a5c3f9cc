#include "platform/PushSdk.h"

#include <QCoreApplication>

#include <utility>
#include <vector>

#include "platform/Dispatch.h"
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

void completeLater(std::function<void(bool)> completion, bool accepted)
{
    if (!completion)
        return;
    dispatch::onMain(QCoreApplication::instance(), [completion = std::move(completion), accepted] { completion(accepted); });
}

}  // namespace

struct PushSdk::State {
    int logLevel = 0;
    bool initialized = false;
    QString appId;
    int settingsOpenings = 0;
    bool prompting = false;
    std::vector<std::function<void(bool)>> waiting;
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
    if (const std::optional<bool> answered = readAnswer()) {
        if (!*answered && fallbackToSettings) {
            ++m_state->settingsOpenings;
            SdkCallLog::append(QStringLiteral("push.openSettings"));
        }
        completeLater(std::move(completion), *answered);
        return;
    }

    m_state->waiting.push_back(std::move(completion));
    if (m_state->prompting)
        return;

    std::weak_ptr<State> weak = m_state;
    auto answered = std::make_shared<bool>(false);
    const Answer answer = [weak, answered](std::optional<bool> accepted) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || *answered)
            return;
        *answered = true;
        if (accepted)
            writeAnswer(*accepted);
        state->prompting = false;
        for (auto& waiting : std::exchange(state->waiting, {}))
            completeLater(std::move(waiting), accepted.value_or(false));
    };

    m_state->prompting = true;
    const PromptPresenter presenter = presenterSlot();
    if (presenter && presenter(answer)) {
        SdkCallLog::append(QStringLiteral("push.prompt"));
        return;
    }
    if (*answered)
        return;
    // No prompt could be shown: nothing is stored, so the user is asked another time.
    *answered = true;
    m_state->prompting = false;
    for (auto& waiting : std::exchange(m_state->waiting, {}))
        completeLater(std::move(waiting), false);
}

PushSdk::PromptPresenter PushSdk::setPromptPresenter(PromptPresenter presenter)
{
    return std::exchange(presenterSlot(), std::move(presenter));
}

PushSdk::PermissionStore PushSdk::setPermissionStore(PermissionStore store)
{
    return std::exchange(storeSlot(), std::move(store));
}

}  // namespace platform
