#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

// Stand-in for the push-notification SDK: it records the app's calls in the SDK call log and
// asks the user for notification permission through the UI layer's prompt. Main thread.
class PushSdk {
public:
    // Hands the user's choice on once: true for "Allow", false for "Don't Allow", none when the
    // prompt went away unanswered (its window closed; nothing is stored then).
    using Answer = std::function<void(std::optional<bool> accepted)>;
    // Shows the prompt and returns true, or returns false when it cannot be shown (no window).
    using PromptPresenter = std::function<bool(Answer)>;
    // Where the user's answer lives: `read` gives none until the user answered. The app keeps it
    // where its notification service reads it; until a store is set, answers are kept in memory.
    struct PermissionStore {
        std::function<std::optional<bool>()> read;
        std::function<void(bool granted)> write;
    };

    static PushSdk& shared();

    PushSdk();
    ~PushSdk();
    PushSdk(const PushSdk&) = delete;
    PushSdk& operator=(const PushSdk&) = delete;

    void setLogLevel(int level);
    int logLevel() const;

    // `appId` is the app's account with the push service; it is kept, never logged.
    void initialize(const QString& appId, const std::optional<QVariantMap>& launchOptions);
    bool isInitialized() const;
    QString appId() const;

    // Asks for notification permission. Not asked before: the prompt is shown once and the answer
    // stored. Granted before: true at once. Refused before: with `fallbackToSettings` the user is
    // sent to the system's settings (recorded; a desktop has no such page), and the answer is
    // false either way. Without a prompt that can be shown, false and nothing stored. The
    // completion runs once, later, on the main queue; requests made while the prompt is up get
    // the same answer.
    void promptForPushNotifications(bool fallbackToSettings, std::function<void(bool accepted)> completion);

    // How often the user was sent to the settings.
    int settingsOpenings() const;

    static PromptPresenter setPromptPresenter(PromptPresenter presenter);
    static PermissionStore setPermissionStore(PermissionStore store);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace platform
