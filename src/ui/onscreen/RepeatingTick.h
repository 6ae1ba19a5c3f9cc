#pragma once

#include <QObject>
#include <QWidget>

#include <chrono>
#include <functional>

// GUI thread only.
// Runs `step` every `interval` on the main queue (through the dispatch layer, so a test clock
// drives it) from start() until stop(); the first run comes one interval after start(). Starting a
// running tick changes nothing. A step may stop the tick; then nothing more is scheduled.
//
// A tick made with whileOnScreen() is a view's poll: between start() and stop() it runs only while
// its view is on screen (OnScreen), rests while it is not, and goes on when the view shows again,
// its next run one interval later.
class RepeatingTick : public QObject {
    Q_OBJECT
public:
    RepeatingTick(std::chrono::milliseconds interval, std::function<void()> step, QObject* parent);
    // A tick of `view` (its parent) that follows whether the view is on screen.
    static RepeatingTick* whileOnScreen(QWidget* view, std::chrono::milliseconds interval, std::function<void()> step);

    void start();
    void stop();
    // Started and not stopped since: the tick runs, or rests while its view is off screen.
    bool isStarted() const { return m_started; }
    // Whether steps are being scheduled now.
    bool isRunning() const { return m_running; }

private:
    void apply();
    void schedule();

    std::chrono::milliseconds m_interval;
    std::function<void()> m_step;
    bool m_started = false;
    bool m_onScreen = true;  // a tick that follows no view is always free to run
    bool m_running = false;
    // Steps already scheduled cannot be taken back; each run has its own number, and a step of an
    // earlier run does nothing.
    quint64 m_run = 0;
};
