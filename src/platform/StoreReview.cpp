#include "platform/StoreReview.h"

#include <algorithm>
#include <utility>

#include "platform/SdkCallLog.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"

namespace platform {

namespace {
StoreReview::PromptPresenter& presenterSlot()
{
    static StoreReview::PromptPresenter presenter;
    return presenter;
}
}  // namespace

struct StoreReview::State {
    UserDefaults* defaults = nullptr;
    int requests = 0;
    int shown = 0;
    bool showing = false;
    QList<std::optional<int>> answers;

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
    if (m_state->showing)
        return false;

    const qint64 now = wallclock::now().toSecsSinceEpoch();
    UserDefaults& store = m_state->store();
    if (store.contains(kLastPromptKey)) {
        const qint64 since = now - store.integer(kLastPromptKey);
        const qint64 interval = std::chrono::duration_cast<std::chrono::seconds>(kMinimumInterval).count();
        // A last prompt in the future (the clock was set back) does not hold the next one off.
        if (since >= 0 && since < interval)
            return false;
    }

    const PromptPresenter presenter = presenterSlot();
    if (!presenter)
        return false;
    std::weak_ptr<State> weak = m_state;
    auto answered = std::make_shared<bool>(false);
    const Answer answer = [weak, answered](std::optional<int> stars) {
        const std::shared_ptr<State> state = weak.lock();
        if (!state || *answered)
            return;
        *answered = true;
        state->showing = false;
        if (stars)
            stars = std::clamp(*stars, 1, 5);
        state->answers.append(stars);
    };
    m_state->showing = true;
    if (!presenter(scene, answer)) {
        m_state->showing = false;
        return false;
    }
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
    return std::exchange(presenterSlot(), std::move(presenter));
}

}  // namespace platform
