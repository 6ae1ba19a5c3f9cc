#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {

class UserDefaults;

// The user's permission for the app to track them across other companies' apps and websites, as
// the system would keep it. The answer is stored in the user defaults, so it holds across
// launches. The prompt itself is the UI layer's: it installs a presenter (setPromptPresenter).
// Main thread.
class TrackingPermission {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };

    static inline const QString kStatusKey = QStringLiteral("tracking_authorization_status");

    using Completion = std::function<void(Status)>;
    // Hands the user's choice on once: true for "Allow", false for "Ask App Not to Track", none
    // when the prompt went away unanswered (its window closed).
    using Answer = std::function<void(std::optional<bool> allowed)>;
    // Shows the prompt and returns true, or returns false when it cannot be shown (no window).
    using PromptPresenter = std::function<bool(Answer)>;

    // The app's permission, over the standard user defaults.
    static TrackingPermission& shared();

    // A permission over `defaults` (tests); null means the standard user defaults.
    explicit TrackingPermission(UserDefaults* defaults = nullptr);
    ~TrackingPermission();
    TrackingPermission(const TrackingPermission&) = delete;
    TrackingPermission& operator=(const TrackingPermission&) = delete;

    // The stored answer; not determined until the user answered.
    Status status() const;

    // Asks the user when the status is not determined and stores the answer; otherwise answers
    // with the stored status. `completion` always runs later, on the main queue. Requests made
    // while the prompt is up wait for the same answer. Without a presenter, or when the prompt
    // cannot be shown or goes away unanswered, the status stays not determined and that is what
    // the completion gets.
    void requestAuthorization(Completion completion);

    // Changes the stored status the way the system's settings do (restricted by a device policy,
    // changed by the user later).
    void setStatus(Status status);

    // Whether the prompt is up and waiting for the user.
    bool isPrompting() const;

    // Installs the prompt of the UI layer for every permission; returns the one in place.
    static PromptPresenter setPromptPresenter(PromptPresenter presenter);

    static QString statusName(Status status);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace platform
