/*
 * Animates Qt properties with a spring curve or an easing curve. Spring gives the step response of
 * a damped oscillator and an estimate of the time it takes to settle; both animation classes use
 * that time as their duration and map elapsed time through the response. The animation namespace
 * keeps one animation per target and property, or sets the value at once when animations are off
 * or have no duration.
 */
#include "ui/Animation.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

double Spring::value(double t) const
{
    if (t <= 0)
        return 0;
    // The response is floored at 1 ms so the division cannot be by zero; negative damping counts
    // as none.
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    const double zeta = std::max(0.0, dampingFraction);
    // For response 0.5 and damping 1, ω ≈ 12.57; at t = 0.5 s, ωt ≈ 6.28 and the value is 1 −
    // e^−6.28 × 7.28 ≈ 0.986.
    if (zeta >= 1.0) {
        // Critically damped (and, for simplicity, anything stiffer): no overshoot.
        return 1.0 - std::exp(-omega * t) * (1.0 + omega * t);
    }
    const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
    const double envelope = std::exp(-zeta * omega * t);
    // Underdamped: the value can pass 1 before settling.
    return 1.0 - envelope * (std::cos(omegaD * t) + (zeta * omega / omegaD) * std::sin(omegaD * t));
}

int Spring::settleMilliseconds() const
{
    const double omega = 2 * std::numbers::pi / std::max(response, 1e-3);
    // Damping is clamped to at least 0.05 so an undamped spring still gets a finite duration.
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // The envelope e^(-ζωt) falls below 0.1 %; a critically damped spring needs a little longer
    // for its (1 + ωt) factor.
    double seconds = std::log(1000.0) / (zeta * omega);
    if (zeta >= 1.0)
        seconds *= 1.35;
    // For response 0.5 and damping 1: ln 1000 / 12.57 ≈ 0.55 s, times 1.35 ≈ 742 ms. The result is
    // never below 1 ms.
    return std::max(1, static_cast<int>(std::lround(seconds * 1000)));
}

SpringAnimation::SpringAnimation(Spring spring, QObject* parent)
    : QVariantAnimation(parent), m_spring(spring)
{
    setDuration(m_spring.settleMilliseconds());
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    // At the end the exact target is returned, since the spring is only near 1 after its settle
    // time.
    if (progress >= 1.0)
        return to;
    // Progress is turned back into elapsed seconds for the spring; a value above 1 makes the base
    // interpolation overshoot the target.
    return QVariantAnimation::interpolated(from, to, m_spring.value(progress * duration() / 1000.0));
}

SpringPropertyAnimation::SpringPropertyAnimation(QObject* target, const QByteArray& property, Spring spring,
                                                 QObject* parent)
    : QPropertyAnimation(target, property, parent), m_spring(spring)
{
    setDuration(m_spring.settleMilliseconds());
}

QVariant SpringPropertyAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    if (progress >= 1.0)
        return to;
    return QPropertyAnimation::interpolated(from, to, m_spring.value(progress * duration() / 1000.0));
}

namespace animation {

namespace {

std::atomic<bool> g_enabled{true};

// One running animation per target and property: a new one takes over from where the old one
// stands. Animations are children of their target, so they go with it.
QPropertyAnimation* start(QObject* target, const QByteArray& property, const QVariant& to, QPropertyAnimation* anim)
{
    const auto running = target->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation* other : running) {
        // The new animation is already a child of target, so it is excluded by pointer.
        if (other != anim && other->targetObject() == target && other->propertyName() == property)
            other->stop();  // deletes it: every animation here is started DeleteWhenStopped
    }
    // Starting from the property's current value lets the new animation continue from wherever a
    // stopped one left the target.
    anim->setStartValue(target->property(property.constData()));
    anim->setEndValue(to);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

}  // namespace

bool enabled()
{
    return g_enabled.load();
}

void setEnabled(bool on)
{
    g_enabled.store(on);
}

QPropertyAnimation* spring(QObject* target, const QByteArray& property, const QVariant& to, Spring s)
{
    if (!target)
        return nullptr;
    // With animations off the property jumps to the target and the caller gets null.
    if (!enabled()) {
        target->setProperty(property.constData(), to);
        return nullptr;
    }
    return start(target, property, to, new SpringPropertyAnimation(target, property, s, target));
}

QPropertyAnimation* linear(QObject* target, const QByteArray& property, const QVariant& to, int milliseconds,
                           QEasingCurve curve)
{
    if (!target)
        return nullptr;
    if (!enabled() || milliseconds <= 0) {
        target->setProperty(property.constData(), to);
        return nullptr;
    }
    auto* anim = new QPropertyAnimation(target, property, target);
    anim->setDuration(milliseconds);
    anim->setEasingCurve(curve);
    return start(target, property, to, anim);
}

}  // namespace animation
