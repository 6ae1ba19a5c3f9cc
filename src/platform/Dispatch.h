#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

namespace platform::dispatch {

// The main queue is the Qt event loop of the application's thread; the global queue is the
// shared thread pool. Every step that lands on the main queue names a context object: when
// that object is gone by then, the step is dropped.

// Runs `step` on the main queue, after the events already queued there.
void onMain(QPointer<QObject> context, std::function<void()> step);

// Runs `step` on the global queue. It may run at once on another thread.
void onGlobal(std::function<void()> step);

// Runs `step` on the main queue after `delay`.
void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> step);

// Runs `work` on the global queue and hands its result to `done` on the main queue, unless
// `context` is gone by then.
template <class Work, class Done>
void async(QObject* context, Work work, Done done)
{
    QPointer<QObject> guard(context);
    onGlobal([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = work();
        onMain(guard, [guard, done = std::move(done), result = std::move(result)]() mutable {
            if (guard)
                done(std::move(result));
        });
    });
}

}  // namespace platform::dispatch
