#pragma once

#include <QCoreApplication>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/Dispatch.h"

namespace platform {

// One system prompt of a kind at a time. While a prompt is up, further requests show no second
// one: they wait, and every request hears the answer of the prompt that is up. Each kind of
// prompt (tracking, push, rating) keeps one gate. Main thread.
//
// `Reply` is what the prompt hands back (the user's choice, or none when it went away unanswered),
// `Result` what the waiting requests hear. Requests hear it later, on the main queue, never from
// inside the call that asked.
template <class Reply, class Result>
class PromptGate {
public:
    // Takes the prompt's reply; the first call counts, later ones (and calls after the gate is
    // gone) do nothing.
    using Answer = std::function<void(Reply)>;
    // Shows the prompt, handing it `answer`, and returns whether it could be shown.
    using Show = std::function<bool(const Answer& answer)>;
    using Completion = std::function<void(Result)>;
    // Turns the prompt's reply into the result, storing it where it belongs. Runs once a prompt.
    using Settle = std::function<Result(const Reply&)>;

    enum class Outcome {
        Shown,     // a prompt came up for this request (it may have been answered already)
        Waiting,   // one was up already: the request waits for its answer
        NotShown,  // none could be shown: the requests that waited hear `unshown`
    };

    // `unshown` is what the requests hear when no prompt could be shown.
    PromptGate(Settle settle, Result unshown) : m_shared(std::make_shared<Shared>())
    {
        m_shared->settle = std::move(settle);
        m_shared->unshown = std::move(unshown);
    }
    PromptGate(const PromptGate&) = delete;
    PromptGate& operator=(const PromptGate&) = delete;

    // Whether a prompt is up and waiting for its answer.
    bool isPrompting() const { return m_shared->prompting; }

    // Puts `completion` (it may be empty) among those waiting for the answer and, when no prompt
    // is up, shows one through `show`.
    Outcome request(const Show& show, Completion completion = {})
    {
        m_shared->waiting.push_back(std::move(completion));
        if (m_shared->prompting)
            return Outcome::Waiting;
        m_shared->prompting = true;

        auto answered = std::make_shared<bool>(false);
        const Answer answer = [weak = std::weak_ptr<Shared>(m_shared), answered](Reply reply) {
            const std::shared_ptr<Shared> shared = weak.lock();
            if (!shared || *answered)
                return;
            *answered = true;
            shared->finish(shared->settle(reply));
        };
        const bool shown = show && show(answer);
        // A prompt that could not be shown stores nothing, so the next request asks again.
        if (!shown && !*answered) {
            *answered = true;
            m_shared->finish(m_shared->unshown);
        }
        return shown ? Outcome::Shown : Outcome::NotShown;
    }

    // Hands `result` to `completion` later, on the main queue; an empty completion is skipped.
    static void completeLater(Completion completion, Result result)
    {
        if (!completion)
            return;
        dispatch::onMain(QCoreApplication::instance(),
                         [completion = std::move(completion), result = std::move(result)] { completion(result); });
    }

private:
    struct Shared {
        Settle settle;
        Result unshown{};
        bool prompting = false;
        std::vector<Completion> waiting;

        void finish(const Result& result)
        {
            prompting = false;
            for (Completion& completion : std::exchange(waiting, {}))
                completeLater(std::move(completion), result);
        }
    };

    std::shared_ptr<Shared> m_shared;
};

}  // namespace platform
