/*
 * The store's rating prompt, rate-limited by a last-prompt time kept in the user defaults.
 * requestReview counts each request and refuses while a prompt is up or while the stored time is
 * under kMinimumInterval old. Otherwise it hands the process-wide presenter to the gate, and
 * stores the time only when the gate reports the prompt shown. State holds the counters, the
 * recorded answers and the gate, whose handler clamps a given rating to 1..5 and appends it.
 */
#include "platform/StoreReview.h"

#include <algorithm>
#include <utility>

#include "platform/PromptGate.h"
#include "platform/SdkCallLog.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"

namespace platform {

namespace {
// Every StoreReview shares this one presenter, a function-local static made on first use.
StoreReview::PromptPresenter& presenterSlot()
{
    static StoreReview::PromptPresenter presenter;
    return presenter;
}

using Gate = PromptGate<std::optional<int>, std::optional<int>>;
}  // namespace

struct StoreReview::State {
    UserDefaults* defaults = nullptr;
    int requests = 0;
    int shown = 0;
    QList<std::optional<int>> answers;
    // What the user picked is only recorded; nobody waits for it.
    Gate gate{[this](std::optional<int> stars) {
                  // A rating of 7 is recorded as 5 and 0 as 1; no rating is recorded as none.
                  if (stars)
                      stars = std::clamp(*stars, 1, 5);
                  answers.append(stars);
                  return stars;
              },
              std::nullopt};

    // Without injected defaults, the standard store is looked up on each use.
    UserDefaults& store() const { return defaults ? *defaults : UserDefaults::standard(); }
};

StoreReview& StoreReview::shared()
{
    static StoreReview* review = new StoreReview;  // lives as long as the process
    return *review;
}

StoreReview::StoreReview(UserDefaults* defaults) : m_state(std::make_shared<State>())
{
    m_state->defaults = defaults;
}

StoreReview::~StoreReview() = default;

bool StoreReview::requestReview(QObject* scene)
{
    ++m_state->requests;
    SdkCallLog::append(QStringLiteral("storereview.requestReview"));
    // A prompt that is up already is all the user sees.
    if (m_state->gate.isPrompting())
        return false;

    // Example: last prompt at 1000, now 50000; since is 49000, under the interval's 86400 seconds,
    // so the request is refused.
    const qint64 now = wallclock::now().toSecsSinceEpoch();
    UserDefaults& store = m_state->store();
    if (store.contains(kLastPromptKey)) {
        const qint64 since = now - store.integer(kLastPromptKey);
        const qint64 interval = std::chrono::duration_cast<std::chrono::seconds>(kMinimumInterval).count();
        // A last prompt in the future (the clock was set back) does not hold the next one off.
        if (since >= 0 && since < interval)
            return false;
    }

    // A copy of the slot, which the lambda below captures by reference for the length of this
    // call.
    const PromptPresenter presenter = presenterSlot();
    if (!presenter)
        return false;
    const auto show = [&presenter, scene](const Answer& answer) { return presenter(scene, answer); };
    if (m_state->gate.request(show) != Gate::Outcome::Shown)
        return false;
    // Stored only after a shown prompt, so a presenter that failed leaves the next request free to
    // try at once.
    store.setInteger(kLastPromptKey, now);
    ++m_state->shown;
    SdkCallLog::append(QStringLiteral("storereview.prompt"));
    return true;
}

int StoreReview::requestCount() const
{
    return m_state->requests;
}

int StoreReview::shownCount() const
{
    return m_state->shown;
}

QList<std::optional<int>> StoreReview::answers() const
{
    return m_state->answers;
}

StoreReview::PromptPresenter StoreReview::setPromptPresenter(PromptPresenter presenter)
{
    // Returns the presenter it replaced, so the caller can put it back.
    return std::exchange(presenterSlot(), std::move(presenter));
}

}  // namespace platform
