#include "ui/motion/Animation.h"

#include "ui/onscreen/OnScreen.h"

#include <QColor>
#include <QMetaObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

namespace {

double angularFrequency(const Spring& s)
{
    return 2 * std::numbers::pi / std::max(s.response, 1e-3);
}

// A value as the numbers a spring moves one by one; false for a kind of value it cannot split.
bool split(const QVariant& value, QList<double>& out)
{
    out.clear();
    switch (value.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        out << value.toDouble();
        return true;
    case QMetaType::QPoint:
    case QMetaType::QPointF: {
        const QPointF p = value.toPointF();
        out << p.x() << p.y();
        return true;
    }
    case QMetaType::QSize:
    case QMetaType::QSizeF: {
        const QSizeF s = value.toSizeF();
        out << s.width() << s.height();
        return true;
    }
    case QMetaType::QRect:
    case QMetaType::QRectF: {
        const QRectF r = value.toRectF();
        out << r.x() << r.y() << r.width() << r.height();
        return true;
    }
    case QMetaType::QColor: {
        const QColor c = value.value<QColor>().toRgb();
        out << c.redF() << c.greenF() << c.blueF() << c.alphaF();
        return true;
    }
    default:
        return false;
    }
}

// The numbers back as a value of the kind of `like` (whole numbers rounded).
QVariant compose(const QVariant& like, const QList<double>& c)
{
    switch (like.metaType().id()) {
    case QMetaType::Int:
        return int(std::lround(c.at(0)));
    case QMetaType::UInt:
        return uint(std::lround(std::max(0.0, c.at(0))));
    case QMetaType::LongLong:
        return qlonglong(std::llround(c.at(0)));
    case QMetaType::ULongLong:
        return qulonglong(std::llround(std::max(0.0, c.at(0))));
    case QMetaType::Double:
        return c.at(0);
    case QMetaType::Float:
        return float(c.at(0));
    case QMetaType::QPoint:
        return QPointF(c.at(0), c.at(1)).toPoint();
    case QMetaType::QPointF:
        return QPointF(c.at(0), c.at(1));
    case QMetaType::QSize:
        return QSizeF(c.at(0), c.at(1)).toSize();
    case QMetaType::QSizeF:
        return QSizeF(c.at(0), c.at(1));
    case QMetaType::QRect:
        return QRectF(c.at(0), c.at(1), c.at(2), c.at(3)).toRect();
    case QMetaType::QRectF:
        return QRectF(c.at(0), c.at(1), c.at(2), c.at(3));
    case QMetaType::QColor: {
        const auto channel = [&](int i) { return float(std::clamp(c.at(i), 0.0, 1.0)); };
        return QColor::fromRgbF(channel(0), channel(1), channel(2), channel(3));
    }
    default:
        return like;
    }
}

// One step of `dt` seconds of a damped spring of natural frequency `omega` and damping fraction
// `zeta` on `x` (the distance from the target) and `v` (the speed): exact for a spring that holds
// still over the step.
void step(double& x, double& v, double dt, double omega, double zeta)
{
    if (dt <= 0)
        return;
    if (zeta < 1.0) {
        const double omegaD = omega * std::sqrt(1.0 - zeta * zeta);
        const double e = std::exp(-zeta * omega * dt);
        const double c = std::cos(omegaD * dt);
        const double s = std::sin(omegaD * dt);
        const double x1 = e * (x * c + (v + zeta * omega * x) / omegaD * s);
        const double v1 = e * (v * c - (zeta * omega * v + omega * omega * x) / omegaD * s);
        x = x1;
        v = v1;
        return;
    }
    // Critically damped (and, for simplicity, anything stiffer).
    const double e = std::exp(-omega * dt);
    const double b = v + omega * x;
    const double x1 = e * (x + b * dt);
    const double v1 = e * (v - omega * b * dt);
    x = x1;
    v = v1;
}

// Puts the end value at once (`land`); the animation skips every later step and ends on the next
// turn of the event loop (ending it from inside its own step would step it again).
void landNow(QVariantAnimation* anim, bool& landed, const std::function<void()>& land)
{
    landed = true;
    land();
    QMetaObject::invokeMethod(anim, [anim] { anim->setCurrentTime(anim->totalDuration()); }, Qt::QueuedConnection);
}

// Whether an animation of `widget` takes its step at `currentTime`. Once the widget is off screen,
// it lands (landNow).
bool stepsOnScreen(QVariantAnimation* anim, bool& offScreen, const QWidget* widget, const std::function<void()>& land,
                   int currentTime)
{
    if (!offScreen && anim->state() == QAbstractAnimation::Running && !animation::onScreen(widget))
        landNow(anim, offScreen, land);
    return !offScreen || currentTime >= anim->duration();
}

}  // namespace

// ---- Spring ----

double Spring::stiffness() const
{
    const double omega = angularFrequency(*this);
    return omega * omega;
}

double Spring::damping() const
{
    return 2 * std::max(0.0, dampingFraction) * angularFrequency(*this);
}

double Spring::value(double t) const
{
    if (t <= 0)
        return 0;
    double x = -1;
    double v = 0;
    step(x, v, t, angularFrequency(*this), std::max(0.0, dampingFraction));
    return 1.0 + x;
}

int Spring::settleMilliseconds() const
{
    const double omega = angularFrequency(*this);
    const double zeta = std::clamp(dampingFraction, 0.05, 1.0);
    // The envelope e^(-ζωt) falls below 0.1 %; a critically damped spring needs a little longer
    // for its (1 + ωt) factor.
    double seconds = std::log(1000.0) / (zeta * omega);
    if (zeta >= 1.0)
        seconds *= 1.35;
    return std::max(1, static_cast<int>(std::lround(seconds * 1000)));
}

// ---- SpringTrack ----

namespace animation::detail {

void SpringTrack::takeOver(QList<double> velocity, std::optional<Spring> previous)
{
    m_startVelocity = std::move(velocity);
    m_previous = m_spring.blendDuration > 0 && previous && *previous != m_spring ? previous : std::nullopt;
    m_seconds = -1;
}

bool SpringTrack::startsAtRest() const
{
    return !m_previous && std::all_of(m_startVelocity.cbegin(), m_startVelocity.cend(), [](double v) { return v == 0; });
}

int SpringTrack::durationMs() const
{
    const double blend = m_previous ? m_spring.blendDuration : 0.0;
    return m_spring.settleMilliseconds() + static_cast<int>(std::lround(blend * 1000));
}

void SpringTrack::advance(const QVariant& from, const QVariant& to, double seconds) const
{
    if (m_seconds < 0 || seconds < m_seconds || from != m_from || to != m_to) {
        QList<double> a;
        QList<double> b;
        if (!split(from, a) || !split(to, b) || a.size() != b.size()) {
            m_offset.clear();
            m_velocity.clear();
            m_seconds = -1;
            return;
        }
        m_from = from;
        m_to = to;
        m_offset.resize(a.size());
        for (qsizetype i = 0; i < a.size(); ++i)
            m_offset[i] = a.at(i) - b.at(i);
        m_velocity = m_startVelocity.size() == a.size() ? m_startVelocity : QList<double>(a.size(), 0.0);
        m_seconds = 0;
    }
    const auto stepAll = [this](double dt, double omega, double zeta) {
        for (qsizetype i = 0; i < m_offset.size(); ++i)
            step(m_offset[i], m_velocity[i], dt, omega, zeta);
    };
    const double omega = angularFrequency(m_spring);
    const double zeta = std::max(0.0, m_spring.dampingFraction);
    if (m_previous) {
        // While blending, short steps, each with the response and damping of its middle.
        const double blend = m_spring.blendDuration;
        constexpr double kBlendStep = 0.004;
        while (m_seconds < std::min(seconds, blend)) {
            const double dt = std::min({kBlendStep, seconds - m_seconds, blend - m_seconds});
            const double f = std::clamp((m_seconds + dt / 2) / blend, 0.0, 1.0);
            Spring mid = *m_previous;
            mid.response += (m_spring.response - mid.response) * f;
            mid.dampingFraction += (m_spring.dampingFraction - mid.dampingFraction) * f;
            stepAll(dt, angularFrequency(mid), std::max(0.0, mid.dampingFraction));
            m_seconds += dt;
        }
    }
    if (seconds > m_seconds) {
        stepAll(seconds - m_seconds, omega, zeta);
        m_seconds = seconds;
    }
}

QVariant SpringTrack::valueAt(const QVariant& from, const QVariant& to, double seconds) const
{
    if (seconds * 1000 >= durationMs())
        return to;
    advance(from, to, seconds);
    if (m_seconds < 0)
        return {};
    QList<double> target;
    split(to, target);
    for (qsizetype i = 0; i < target.size(); ++i)
        target[i] += m_offset.at(i);
    return compose(to, target);
}

QList<double> SpringTrack::velocityAt(const QVariant& from, const QVariant& to, double seconds) const
{
    if (seconds * 1000 >= durationMs())
        return {};
    advance(from, to, seconds);
    return m_seconds < 0 ? QList<double>() : m_velocity;
}

// Where an animation that moves along `track` stands at `progress` of `durationMs`; `straight`
// gives the value for a kind the spring cannot split, from how far the spring has gone.
QVariant springInterpolated(const SpringTrack& track, const QVariant& from, const QVariant& to, qreal progress,
                            int durationMs, const std::function<QVariant(qreal)>& straight)
{
    if (progress >= 1.0)
        return to;
    const double seconds = progress * durationMs / 1000.0;
    const QVariant value = track.valueAt(from, to, seconds);
    if (value.isValid())
        return value;
    return straight(track.spring().value(seconds));
}

}  // namespace animation::detail

namespace {

// What the two spring animations share: taking over from a running one of their kind, at its
// speed, and their own speed now.
template <class Animation>
void takeOverSpring(Animation& self, animation::detail::SpringTrack& track, const Animation& running)
{
    track.takeOver(running.velocity(), running.spring());
    self.setDuration(track.durationMs());
}

QList<double> springVelocity(const QVariantAnimation& self, const animation::detail::SpringTrack& track)
{
    return track.velocityAt(self.startValue(), self.endValue(), self.currentTime() / 1000.0);
}

}  // namespace

// ---- SpringAnimation ----

SpringAnimation::SpringAnimation(Spring spring, QObject* parent) : QVariantAnimation(parent), m_track(spring)
{
    setDuration(m_track.durationMs());
}

void SpringAnimation::takeOver(const SpringAnimation& running)
{
    takeOverSpring(*this, m_track, running);
}

QList<double> SpringAnimation::velocity() const
{
    return springVelocity(*this, m_track);
}

QVariant SpringAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    return animation::detail::springInterpolated(m_track, from, to, progress, duration(), [&](qreal t) {
        return QVariantAnimation::interpolated(from, to, t);
    });
}

// ---- PropertyAnimation ----

PropertyAnimation::PropertyAnimation(QObject* target, const QByteArray& property, QObject* parent)
    : QPropertyAnimation(target, property, parent)
{
}

void PropertyAnimation::updateCurrentTime(int currentTime)
{
    QObject* target = targetObject();
    const auto land = [this, target] { target->setProperty(propertyName().constData(), endValue()); };
    if (target && !m_landed && currentTime >= m_landFromMs && currentTime < duration())
        landNow(this, m_landed, land);
    if (!target || !stepsOnScreen(this, m_landed, animation::widgetOf(target), land, currentTime))
        return;
    QPropertyAnimation::updateCurrentTime(currentTime);
}

// ---- SpringPropertyAnimation ----

SpringPropertyAnimation::SpringPropertyAnimation(QObject* target, const QByteArray& property, Spring spring,
                                                 QObject* parent)
    : PropertyAnimation(target, property, parent), m_track(spring)
{
    setDuration(m_track.durationMs());
}

void SpringPropertyAnimation::takeOver(const SpringPropertyAnimation& running)
{
    takeOverSpring(*this, m_track, running);
}

void SpringPropertyAnimation::landOnceDrawnAsAtRest(const std::function<bool(double progress)>& drawsAsAtRest)
{
    if (!m_track.startsAtRest())
        return;
    // Back from the end in short steps, while every moment draws as the rest does.
    constexpr int kStepMs = 4;
    const Spring spring = m_track.spring();
    int from = duration();
    for (int ms = duration(); ms >= 0 && drawsAsAtRest(spring.value(ms / 1000.0)); ms -= kStepMs)
        from = ms;
    landFrom(from);
}

QList<double> SpringPropertyAnimation::velocity() const
{
    return springVelocity(*this, m_track);
}

QVariant SpringPropertyAnimation::interpolated(const QVariant& from, const QVariant& to, qreal progress) const
{
    return animation::detail::springInterpolated(m_track, from, to, progress, duration(), [&](qreal t) {
        return QPropertyAnimation::interpolated(from, to, t);
    });
}

namespace animation {

namespace {

std::atomic<bool> g_enabled{true};

const char* const kValueKey = "animation.key";

// One running animation per target and property: a new one takes over from where the old one
// stands (and, spring to spring, at its speed). Animations are children of their target, so they
// go with it.
QPropertyAnimation* start(QObject* target, const QByteArray& property, const QVariant& to, QPropertyAnimation* anim)
{
    const auto running = target->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation* other : running) {
        if (other == anim || other->targetObject() != target || other->propertyName() != property)
            continue;
        auto* spring = qobject_cast<SpringPropertyAnimation*>(anim);
        auto* previous = qobject_cast<SpringPropertyAnimation*>(other);
        if (spring && previous && other->state() == QAbstractAnimation::Running)
            spring->takeOver(*previous);
        other->stop();  // deletes it: every animation here is started DeleteWhenStopped
    }
    anim->setStartValue(target->property(property.constData()));
    anim->setEndValue(to);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

bool setsAtOnce(QObject* target)
{
    if (!enabled())
        return true;
    // An object outside any widget (a model, a value holder) is animated: nothing tells whether
    // it is seen.
    QWidget* widget = widgetOf(target);
    return widget && !onScreen(widget);
}

// A value animation that applies nothing more once its owner is off screen, but its end value.
class OwnedSpringAnimation : public SpringAnimation {
public:
    OwnedSpringAnimation(Spring spring, QWidget* owner) : SpringAnimation(spring, owner), m_owner(owner) {}

protected:
    void updateCurrentTime(int currentTime) override
    {
        if (stepsOnScreen(this, m_offScreen, m_owner, [this] { emit valueChanged(endValue()); }, currentTime))
            SpringAnimation::updateCurrentTime(currentTime);
    }

private:
    QWidget* m_owner;
    bool m_offScreen = false;
};

}  // namespace

bool enabled()
{
    return g_enabled.load();
}

void setEnabled(bool on)
{
    g_enabled.store(on);
}

bool onScreen(const QWidget* widget)
{
    return OnScreen::check(widget);
}

QWidget* widgetOf(QObject* object)
{
    for (QObject* o = object; o; o = o->parent())
        if (o->isWidgetType())
            return static_cast<QWidget*>(o);
    return nullptr;
}

QPropertyAnimation* spring(QObject* target, const QByteArray& property, const QVariant& to, Spring s)
{
    if (!target)
        return nullptr;
    if (setsAtOnce(target)) {
        // A running animation of the property would overwrite the value on its next step.
        for (QPropertyAnimation* other : target->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
            if (other->targetObject() == target && other->propertyName() == property)
                other->stop();
        target->setProperty(property.constData(), to);
        return nullptr;
    }
    return start(target, property, to, new SpringPropertyAnimation(target, property, s, target));
}

SpringAnimation* spring(QWidget* owner, const QByteArray& key, const QVariant& from, const QVariant& to,
                        std::function<void(const QVariant&)> apply, Spring s)
{
    if (!owner)
        return nullptr;
    QVariant start = from;
    SpringAnimation* previous = nullptr;
    for (SpringAnimation* other : owner->findChildren<SpringAnimation*>(Qt::FindDirectChildrenOnly)) {
        if (other->property(kValueKey).toByteArray() != key)
            continue;
        if (other->state() == QAbstractAnimation::Running) {
            start = other->currentValue();
            previous = other;
        }
        // Stopped without reaching its end: it applies nothing more.
        other->disconnect();
        other->stop();
    }
    if (setsAtOnce(owner)) {
        apply(to);
        return nullptr;
    }
    auto* anim = new OwnedSpringAnimation(s, owner);
    anim->setProperty(kValueKey, key);
    if (previous)
        anim->takeOver(*previous);
    anim->setStartValue(start);
    anim->setEndValue(to);
    QObject::connect(anim, &QVariantAnimation::valueChanged, owner, std::move(apply));
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    return anim;
}

QPropertyAnimation* linear(QObject* target, const QByteArray& property, const QVariant& to, int milliseconds,
                           QEasingCurve curve)
{
    if (!target)
        return nullptr;
    if (milliseconds <= 0 || setsAtOnce(target)) {
        for (QPropertyAnimation* other : target->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly))
            if (other->targetObject() == target && other->propertyName() == property)
                other->stop();
        target->setProperty(property.constData(), to);
        return nullptr;
    }
    auto* anim = new PropertyAnimation(target, property, target);
    anim->setDuration(milliseconds);
    anim->setEasingCurve(curve);
    return start(target, property, to, anim);
}

}  // namespace animation
