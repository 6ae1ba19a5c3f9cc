/*
 * Moves work between the main thread's event loop and the global thread pool. Steps bound for the
 * main thread carry a QPointer guard and are dropped if their context is gone. While a ManualClock
 * exists, registered through a file-level pointer by its constructor, after() hands its steps to
 * that clock. advance() then runs them by due time and scheduling order, delivering posted events
 * between them.
 */
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace platform::dispatch {

void onMain(QPointer<QObject> guard, std::function<void()> step)
{
    // The guard is read on the main thread, where the context can only be deleted, so a
    // context destroyed before the step runs is seen as gone. The step is posted to the
    // application object rather than to the context itself, which another thread must not
    // dereference.
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no main queue, so the step is silently dropped.
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [guard, step = std::move(step)] {
            if (guard)
                step();
        },
        Qt::QueuedConnection);
}

bool isMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void onMainNowOrQueued(QPointer<QObject> context, std::function<void()> step)
{
    if (isMainThread()) {
        // On the main thread the step runs synchronously, ahead of anything already queued.
        if (context)
            step();
        return;
    }
    onMain(std::move(context), std::move(step));
}

void moveToMainThread(QObject* object)
{
    if (const QCoreApplication* app = QCoreApplication::instance())
        object->moveToThread(app->thread());
}

void onGlobal(std::function<void()> step)
{
    QThreadPool::globalInstance()->start(std::move(step));
}

namespace {
ManualClock* g_manualClock = nullptr;
}

void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> step)
{
    // A null context drops the step at once, since the timer needs an object to bind it to.
    if (!context)
        return;
    if (g_manualClock) {
        g_manualClock->schedule(delay, context, std::move(step));
        return;
    }
    QTimer::singleShot(delay, context, std::move(step));
}

ManualClock::ManualClock()
{
    // Only one clock may exist at a time; a second would take over the pointer.
    Q_ASSERT(!g_manualClock);
    g_manualClock = this;
}

ManualClock::~ManualClock()
{
    // Only the registered clock clears the pointer, so destroying any other clock leaves it in
    // place.
    if (g_manualClock == this)
        g_manualClock = nullptr;
}

void ManualClock::schedule(std::chrono::milliseconds delay, QObject* context, std::function<void()> step)
{
    // Negative delays count as zero, and the order number breaks ties. With now at 100, after(-5)
    // and then after(0) are both due at 100 and run in that order.
    m_steps.push_back(Step{m_now + std::max(delay, std::chrono::milliseconds(0)), m_order++, context, std::move(step)});
}

int ManualClock::pending() const
{
    return static_cast<int>(m_steps.size());
}

void ManualClock::advance(std::chrono::milliseconds by)
{
    const std::chrono::milliseconds end = m_now + std::max(by, std::chrono::milliseconds(0));
    for (;;) {
        // Each round starts by delivering posted events, so work the previous step queued runs
        // before the next timed step.
        QCoreApplication::sendPostedEvents();
        auto next = std::min_element(m_steps.begin(), m_steps.end(), [](const Step& a, const Step& b) {
            return a.due != b.due ? a.due < b.due : a.order < b.order;
        });
        if (next == m_steps.end() || next->due > end)
            break;
        // The step is moved out and erased before it runs, because running it may schedule more
        // steps and reallocate m_steps.
        Step step = std::move(*next);
        m_steps.erase(next);
        // While a step runs, now() reads its due time, so steps it schedules are due relative to
        // that time.
        m_now = step.due;
        // A step whose context was deleted is consumed without running.
        if (step.context)
            step.run();
    }
    m_now = end;
    QCoreApplication::sendPostedEvents();
}

}  // namespace platform::dispatch
