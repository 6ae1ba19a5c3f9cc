#pragma once

#include <QByteArray>
#include <QList>
#include <QPropertyAnimation>
#include <QVariant>
#include <QVariantAnimation>

#include <functional>
#include <limits>
#include <optional>

class QWidget;

// The app's animation curves. A spring is described the way designers tune one: its response
// (the period of the undamped oscillation, in seconds) and its damping fraction (1 = no overshoot,
// below 1 = a little). The animation runs until the spring has settled to within 0.1 %.
struct Spring {
    double response = 0.7;
    double dampingFraction = 0.9;
    // When this spring takes over a value that another spring is still moving, its response and
    // damping blend from the other's to its own over this many seconds (0: at once).
    double blendDuration = 0;

    // The spring of state changes and short-lived feedback: response 0.7, damping fraction 0.9.
    static Spring standard() { return {0.7, 0.9}; }

    // The same spring as a mass of 1 on a spring of this stiffness with this damping coefficient.
    double stiffness() const;
    double damping() const;

    // Where the spring stands `seconds` after release, from 0 (start) towards 1 (target).
    double value(double seconds) const;
    // How long it takes to settle, in milliseconds (at least 1).
    int settleMilliseconds() const;

    bool operator==(const Spring&) const = default;
};

namespace animation::detail {

// The path of a value moved by a spring: each of its numbers (a point's x and y, a colour's four
// channels...) moves from where it starts towards its target at the speed it starts with. Steps are
// worked out exactly for a spring that holds still, and in short steps while a takeover blends.
class SpringTrack {
public:
    explicit SpringTrack(Spring spring = Spring::standard()) : m_spring(spring) {}

    Spring spring() const { return m_spring; }
    // Starts with this speed (per second, one number per component) from a spring that was
    // moving the value before, which this one blends from over its blend duration.
    void takeOver(QList<double> velocity, std::optional<Spring> previous);
    // How long the path is, in milliseconds.
    int durationMs() const;
    // Whether the path starts at rest on its own spring (it takes over no speed or spring).
    bool startsAtRest() const;
    // The value at `seconds` on the way from `from` to `to`; `to` from the end on.
    QVariant valueAt(const QVariant& from, const QVariant& to, double seconds) const;
    // The speed there, one number per component (empty for a value the spring cannot split).
    QList<double> velocityAt(const QVariant& from, const QVariant& to, double seconds) const;

private:
    void advance(const QVariant& from, const QVariant& to, double seconds) const;

    Spring m_spring;
    std::optional<Spring> m_previous;
    QList<double> m_startVelocity;
    // Where the path was last worked out to, so each frame takes one step on from the last.
    mutable QVariant m_from;
    mutable QVariant m_to;
    mutable double m_seconds = -1;
    mutable QList<double> m_offset;  // from the target
    mutable QList<double> m_velocity;
};

// Where an animation that moves along `track` stands at `progress` of `durationMs`; `straight`
// gives the value for a kind the spring cannot split, from how far the spring has gone.
QVariant springInterpolated(const SpringTrack& track, const QVariant& from, const QVariant& to, qreal progress,
                            int durationMs, const std::function<QVariant(qreal)>& straight);

}  // namespace animation::detail

// A value animation that moves along a spring instead of an easing curve.
class SpringAnimation : public QVariantAnimation {
    Q_OBJECT
public:
    explicit SpringAnimation(Spring spring, QObject* parent = nullptr);
    Spring spring() const { return m_track.spring(); }
    // Takes over from `running` (same kind of value): from its speed, blending from its spring.
    void takeOver(const SpringAnimation& running);
    QList<double> velocity() const;

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    animation::detail::SpringTrack m_track;
};

// A property animation of the kit: it moves the property only while its widget (the target, or
// the widget the target belongs to) is on screen; once that widget leaves the screen, the
// property goes to its end value and the animation ends.
class PropertyAnimation : public QPropertyAnimation {
    Q_OBJECT
public:
    PropertyAnimation(QObject* target, const QByteArray& property, QObject* parent = nullptr);

protected:
    void updateCurrentTime(int currentTime) override;
    // From this moment on (ms from the start) the animation lands as it does off screen.
    void landFrom(int milliseconds) { m_landFromMs = milliseconds; }

private:
    bool m_landed = false;
    int m_landFromMs = std::numeric_limits<int>::max();
};

// A property animation that moves along a spring.
class SpringPropertyAnimation : public PropertyAnimation {
    Q_OBJECT
public:
    SpringPropertyAnimation(QObject* target, const QByteArray& property, Spring spring, QObject* parent = nullptr);
    Spring spring() const { return m_track.spring(); }
    // Takes over from `running` (the same property): from its speed, blending from its spring.
    void takeOver(const SpringPropertyAnimation& running);
    QList<double> velocity() const;

    // A spring's long tail moves its value by less than a drawing shows (a level of opacity, a
    // pixel): this lands the animation (the end value at once, and it ends) from the first moment
    // after which `drawsAsAtRest(progress)` holds all the way, where progress goes from 0 (the
    // start value) to 1 (the end value) as the spring does. The tail then wakes nothing. Only a
    // path that starts at rest is landed so: one that took over another's speed runs its length.
    void landOnceDrawnAsAtRest(const std::function<bool(double progress)>& drawsAsAtRest);

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    animation::detail::SpringTrack m_track;
};

namespace animation {

// Whether changes animate. Tests and screenshots switch animations off, so every change lands at
// once; the app leaves them on.
bool enabled();
void setEnabled(bool on);

// Whether `widget` is on screen, as OnScreen tells it (shown, in a shown window that is not
// minimised, in no view drawn clear). What is not on screen animates nothing: its changes land at
// once and no timer runs for them.
bool onScreen(const QWidget* widget);
// The widget an object belongs to: itself, or its nearest widget ancestor (null for none).
QWidget* widgetOf(QObject* object);

// Moves `target`'s `property` to `to` along `spring`, taking over from any animation of that
// property still running (from where it stands, at its speed). With animations off, or with the
// target's widget off screen, the property is set at once. Returns the animation, owned by
// `target` and deleted when it stops, or null when the value was set at once.
QPropertyAnimation* spring(QObject* target, const QByteArray& property, const QVariant& to,
                           Spring spring = Spring::standard());

// The same for a value that is not a property: `apply` gets every step and the end value. `key`
// names the value among those of `owner`; a new spring of the same key takes over the running
// one, which then applies nothing more. Off screen, `apply(to)` runs at once and null is returned.
SpringAnimation* spring(QWidget* owner, const QByteArray& key, const QVariant& from, const QVariant& to,
                        std::function<void(const QVariant&)> apply, Spring spring = Spring::standard());

// Moves `target`'s `property` to `to` along a straight line of `milliseconds`, with `curve`.
QPropertyAnimation* linear(QObject* target, const QByteArray& property, const QVariant& to, int milliseconds,
                           QEasingCurve curve = QEasingCurve::Linear);

}  // namespace animation
