#pragma once

#include <QByteArray>
#include <QPropertyAnimation>
#include <QVariant>
#include <QVariantAnimation>

#include <functional>

// The app's animation curves. A spring is described the way designers tune one: its response
// (the period of the undamped oscillation, in seconds) and its damping fraction (1 = no overshoot,
// below 1 = a little). The animation runs until the spring has settled to within 0.1 %.
struct Spring {
    double response = 0.7;
    double dampingFraction = 0.9;

    // The spring of short-lived feedback: response 0.7, damping fraction 0.9.
    static Spring standard() { return {0.7, 0.9}; }

    // Where the spring stands `seconds` after release, from 0 (start) towards 1 (target).
    double value(double seconds) const;
    // How long it takes to settle, in milliseconds (at least 1).
    int settleMilliseconds() const;

    bool operator==(const Spring&) const = default;
};

// A value animation that moves along a spring instead of an easing curve.
class SpringAnimation : public QVariantAnimation {
    Q_OBJECT
public:
    explicit SpringAnimation(Spring spring, QObject* parent = nullptr);
    Spring spring() const { return m_spring; }

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    Spring m_spring;
};

// A property animation that moves along a spring.
class SpringPropertyAnimation : public QPropertyAnimation {
    Q_OBJECT
public:
    SpringPropertyAnimation(QObject* target, const QByteArray& property, Spring spring, QObject* parent = nullptr);
    Spring spring() const { return m_spring; }

protected:
    QVariant interpolated(const QVariant& from, const QVariant& to, qreal progress) const override;

private:
    Spring m_spring;
};

namespace animation {

// Whether changes animate. Tests and screenshots switch animations off, so every change lands at
// once; the app leaves them on.
bool enabled();
void setEnabled(bool on);

// Moves `target`'s `property` to `to` along `spring`, replacing any animation of that property
// still running. With animations off, the property is set at once. Returns the animation, owned by
// `target` and deleted when it stops, or null when the value was set at once.
QPropertyAnimation* spring(QObject* target, const QByteArray& property, const QVariant& to,
                           Spring spring = Spring::standard());

// The same along a straight line of `milliseconds`, with `curve`.
QPropertyAnimation* linear(QObject* target, const QByteArray& property, const QVariant& to, int milliseconds,
                           QEasingCurve curve = QEasingCurve::Linear);

}  // namespace animation
