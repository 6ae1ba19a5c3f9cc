#pragma once

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QObject;

namespace platform {

class UserDefaults;

// The store's rating prompt. The system decides whether a request shows anything: here at most
// one prompt a day, the time of the last one kept in the user defaults (so it holds across
// launches). The prompt itself is the UI layer's (setPromptPresenter); what the user picked goes
// nowhere but the record kept for tests. Main thread.
class StoreReview {
public:
    static inline const QString kLastPromptKey = QStringLiteral("store_review_last_prompt");
    static constexpr std::chrono::hours kMinimumInterval{24};

    // Hands the user's rating on once: 1 to 5 stars, or none for "Not Now".
    using Answer = std::function<void(std::optional<int> stars)>;
    // Shows the prompt over `scene` (null: the app's scene) and returns true, or returns false
    // when it cannot be shown.
    using PromptPresenter = std::function<bool(QObject* scene, Answer)>;

    static StoreReview& shared();

    // A prompt over `defaults` (tests); null means the standard user defaults.
    explicit StoreReview(UserDefaults* defaults = nullptr);
    ~StoreReview();
    StoreReview(const StoreReview&) = delete;
    StoreReview& operator=(const StoreReview&) = delete;

    // Asks for the prompt in `scene`. Shows it unless one was shown less than a day ago (by the
    // wall clock) or the prompt cannot be shown; returns whether it was shown.
    bool requestReview(QObject* scene);

    int requestCount() const;
    int shownCount() const;
    // The answers given so far, in order.
    QList<std::optional<int>> answers() const;

    static PromptPresenter setPromptPresenter(PromptPresenter presenter);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

}  // namespace platform
