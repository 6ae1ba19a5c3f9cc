/*
 * Drives a repeating step through one-shot dispatches, each scheduling the next after the step
 * runs. apply() runs or rests the tick according to started && on screen, and each change of state
 * gets a fresh run number. Pending dispatches from an older run find the number changed and do
 * nothing.
 */
#include "ui/onscreen/RepeatingTick.h"

#include "platform/Dispatch.h"
#include "ui/onscreen/OnScreen.h"

RepeatingTick::RepeatingTick(std::chrono::milliseconds interval, std::function<void()> step, QObject* parent)
    : QObject(parent), m_interval(interval), m_step(std::move(step))
{
}

RepeatingTick* RepeatingTick::whileOnScreen(QWidget* view, std::chrono::milliseconds interval,
                                            std::function<void()> step)
{
    auto* tick = new RepeatingTick(interval, std::move(step), view);
    // follow() calls the lambda at once, so m_onScreen holds the view's current state before
    // start(). The tick is the context, so updates stop when it dies.
    OnScreen::follow(view, tick, [tick](bool onScreen) {
        tick->m_onScreen = onScreen;
        tick->apply();
    });
    return tick;
}

void RepeatingTick::start()
{
    m_started = true;
    apply();
}

void RepeatingTick::stop()
{
    m_started = false;
    apply();
}

void RepeatingTick::apply()
{
    const bool run = m_started && m_onScreen;
    if (run == m_running)
        return;
    m_running = run;
    // For example, if the tick is stopped and started within one interval, the pending dispatch
    // carries the old number, finds m_run two higher and returns. The new run waits a full
    // interval.
    ++m_run;
    if (run)
        schedule();
}

void RepeatingTick::schedule()
{
    const quint64 run = m_run;
    platform::dispatch::after(m_interval, this, [this, run] {
        if (run != m_run || !m_running)
            return;
        // The step may delete the tick; the QPointer shows whether `this` still exists before
        // members are read again.
        const QPointer<RepeatingTick> self(this);
        m_step();
        // The step may have stopped the tick, started it afresh or taken its owner down.
        if (self && run == m_run && m_running)
            schedule();
    });
}
