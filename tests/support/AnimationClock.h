#pragma once

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QEvent>
#include <QRectF>

#include <algorithm>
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
    // animation joins the timer, or ends when its view left the screen, on the next turn of the
    // event loop) and deleting what ended.
    void advance(std::chrono::milliseconds by)
    {
        for (qint64 left = by.count(); left > 0; left -= kFrame.count()) {
            // An animation started since joins Qt's timer in two posted steps.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents();
            // Time runs only while Qt's timer runs the driver: an idle stretch would reach the
            // next animation as one long first step.
            if (isRunning()) {
                m_elapsed += std::min<qint64>(left, kFrame.count());
                advanceAnimation();
            }
            QCoreApplication::sendPostedEvents();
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

// Whether `x` lies strictly between `a` and `b` (any value, when they are equal): where a value
// moving from one to the other stands mid-way.
inline bool strictlyBetween(double a, double x, double b)
{
    return a == b || (std::min(a, b) < x && x < std::max(a, b));
}

// The same for each edge and side of a frame.
inline bool strictlyBetween(const QRectF& a, const QRectF& x, const QRectF& b)
{
    return strictlyBetween(a.x(), x.x(), b.x()) && strictlyBetween(a.y(), x.y(), b.y()) &&
           strictlyBetween(a.width(), x.width(), b.width()) && strictlyBetween(a.height(), x.height(), b.height());
}
