#pragma once

#include "ui/motion/Animation.h"
#include "ui/effects/Shapes.h"
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

class QGraphicsOpacityEffect;

// How a view fades, and how it polls while it is on screen (OnScreen). GUI thread only.
//
// Fades a view: an opacity from 0 to 1, kept in an opacity effect that is dropped again at 1 (so a
// view at full opacity costs nothing extra). While the view is fully transparent it takes no input:
// clicks reach whatever lies under it and the keyboard passes it by, as on a phone. The fader is a
// child of its view; fadeTo() fades it along a spring.
//
// A view at rest at opacity 0 is drawn clear (OnScreen::setClear): nothing in it is on screen. A
// fade in progress is not clear, whichever way it goes: a fade-in from 0 moves on its spring from
// its first frame, and what moves inside the view moves with it.
class Fader : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE applyOpacity)
public:
    explicit Fader(QWidget* view, qreal opacity = 1.0);

    qreal opacity() const { return m_opacity; }
    // Sets the opacity at once (a fade in progress stops where it stands first).
    void setOpacity(qreal opacity);
    // Moves the opacity to `opacity` along `spring`, taking over from a fade in progress; at once
    // where the view is not on screen.
    void fadeTo(qreal opacity, Spring spring = Spring::standard());
    // Whether the view is clear enough to take no input.
    bool isTransparent() const { return m_opacity < kInputThreshold; }

    // Below this the view takes no input (a phone's hit-test threshold).
    static constexpr qreal kInputThreshold = 0.01;

signals:
    // The view has become clear enough to take no input, or opaque enough to take it again.
    void transparencyChanged(bool transparent);

private:
    void applyOpacity(qreal opacity);
    // Marks the view clear while it rests fully transparent.
    void updateClear();

    QWidget* m_view;
    QGraphicsOpacityEffect* m_effect = nullptr;
    qreal m_opacity = 1.0;
    QPointer<QPropertyAnimation> m_fade;
    bool m_startingFade = false;
};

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
