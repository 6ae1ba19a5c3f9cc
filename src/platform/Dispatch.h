#pragma once

#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <vector>

namespace platform::dispatch {

// The main queue is the Qt event loop of the application's thread; the global queue is the
// shared thread pool. Every step that lands on the main queue names a context object: when
// that object is gone by then, the step is dropped.

// Runs `step` on the main queue, after the events already queued there.
void onMain(QPointer<QObject> context, std::function<void()> step);

// Runs `step` on the main thread while `context` lives: at once when called there, else queued
// on the main queue like onMain.
void onMainNowOrQueued(QPointer<QObject> context, std::function<void()> step);

// Whether the calling thread is the main thread (false before the application object exists).
bool isMainThread();

// Gives `object` (one without a parent) to the main thread, when the application object exists,
// and returns it: how a process-wide instance made on first use, on whichever thread asked first,
// comes to live on the main thread.
void moveToMainThread(QObject* object);
template <class T>
T* movedToMainThread(T* object)
{
    moveToMainThread(object);
    return object;
}

// Runs `step` on the global queue. It may run at once on another thread.
void onGlobal(std::function<void()> step);

// Runs `step` on the main queue after `delay`.
void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> step);

// A clock for tests of timed behaviour. While one exists, every `after` step waits for the
// clock to be advanced instead of for real time. Main thread only; one at a time.
class ManualClock {
public:
    ManualClock();
    ~ManualClock();
    ManualClock(const ManualClock&) = delete;
    ManualClock& operator=(const ManualClock&) = delete;

    // Moves time forward by `by`, running every step that falls due on the way, in order of due
    // time (steps due at the same moment in the order they were scheduled). Steps scheduled while
    // advancing run too when they fall within the span. Queued main-queue events are delivered
    // before each step, as a real event loop would.
    void advance(std::chrono::milliseconds by);
    // Time advanced since the clock was made.
    std::chrono::milliseconds now() const { return m_now; }
    // Steps still waiting (those whose context is gone included).
    int pending() const;

private:
    friend void after(std::chrono::milliseconds, QObject*, std::function<void()>);
    struct Step {
        std::chrono::milliseconds due;
        quint64 order;
        QPointer<QObject> context;
        std::function<void()> run;
    };
    void schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> step);

    std::chrono::milliseconds m_now{0};
    quint64 m_order = 0;
    std::vector<Step> m_steps;
};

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
