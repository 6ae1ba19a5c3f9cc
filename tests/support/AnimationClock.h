#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>

#include <chrono>

// Drives Qt's animations on the test's own clock: while one exists, every animation (property
// animations, springs, transitions) stands still until the test advances it, frame by frame, so a
// test reads a value at an exact moment and never waits on real time. Main thread only; one at a
// time.
class AnimationClock : public QAnimationDriver {
public:
    // Frames of about 60 per second, as a screen shows them.
    static constexpr std::chrono::milliseconds kFrame{16};

    AnimationClock() { install(); }
    ~AnimationClock() override { uninstall(); }

    using QAnimationDriver::advance;

    // Moves time on by `by` in frames, delivering between frames what the animations post (an
    // animation ends on the next turn of the event loop when its view left the screen).
    void advance(std::chrono::milliseconds by)
    {
        // Animations started since the last step join the timer first (it is told so by an event).
        QCoreApplication::sendPostedEvents();
        const qint64 end = m_elapsed + by.count();
        while (m_elapsed < end) {
            m_elapsed = std::min<qint64>(end, m_elapsed + kFrame.count());
            advanceAnimation();
            QCoreApplication::sendPostedEvents();
            // What ended goes (views of a finished transition delete themselves).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // Long enough for any spring of the app to come to rest.
    void settle() { advance(std::chrono::milliseconds(3000)); }

    qint64 elapsed() const override { return m_elapsed; }

protected:
    // Qt's timer counts on from where the driver starts: each run starts at 0.
    void start() override
    {
        m_elapsed = 0;
        QAnimationDriver::start();
    }

private:
    qint64 m_elapsed = 0;
};
