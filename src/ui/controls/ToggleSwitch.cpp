/*
 * Implements a checkable button whose toggled signal springs the knobPosition property toward 0 or
 * 1. Each step of that spring goes through setKnobPosition, which clamps the value and repaints.
 * paintEvent derives everything from m_knob: it blends the track from the system fill to the tint
 * and slides the knob between its two ends. Setting the state while hidden still animates, since
 * every toggle starts the spring.
 */
#include "ui/controls/ToggleSwitch.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"

namespace {

constexpr qreal kKnobInset = 2;

}  // namespace

// The tint starts as the system green.
ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent), m_tint(systemColors().green)
{
    setCheckable(true);
    setFixedSize(kSize);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    a11y::setRole(this, QAccessible::CheckBox);
    connect(this, &QAbstractButton::toggled, this,
            [this](bool on) { animation::spring(this, "knobPosition", on ? 1.0 : 0.0, Spring{0.35, 0.85}); });
    view::followAppearance(this, [this] { update(); });
}

void ToggleSwitch::setTint(const AppearanceColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void ToggleSwitch::setKnobPosition(qreal position)
{
    // Any value outside 0 to 1 is held at the nearest end.
    m_knob = std::clamp(position, 0.0, 1.0);
    update();
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset makes the 51×31 track 50×30, giving a radius of 15.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = track.height() / 2;
    // The track blends from the fill to the tint as the knob travels.
    const QColor off = systemColors().fill.resolved();
    const QColor on = m_tint.resolved();
    QColor fill = on;
    // Each channel is interpolated linearly: at knob 0.5 the track is halfway between the fill and
    // the tint.
    fill.setRedF(off.redF() + (on.redF() - off.redF()) * m_knob);
    fill.setGreenF(off.greenF() + (on.greenF() - off.greenF()) * m_knob);
    fill.setBlueF(off.blueF() + (on.blueF() - off.blueF()) * m_knob);
    fill.setAlphaF(off.alphaF() + (on.alphaF() - off.alphaF()) * m_knob);
    // Set before anything is drawn, so the track, the knob and the focus ring all fade together.
    if (!isEnabled())
        p.setOpacity(0.5);
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    p.fillPath(path, fill);

    const qreal side = track.height() - 2 * kKnobInset;
    // Knob side is 30 − 4 = 26, and x runs from 2.5 to 22.5, keeping a 2 px gap from the track's
    // end at both positions.
    const qreal x = track.left() + kKnobInset + (track.width() - 2 * kKnobInset - side) * m_knob;
    const QRectF knob(x, track.top() + kKnobInset, side, side);
    p.setPen(Qt::NoPen);
    // A faint copy 1 px lower acts as the knob's shadow.
    p.setBrush(QColor(0, 0, 0, 30));
    p.drawEllipse(knob.translated(0, 1));
    p.setBrush(Qt::white);
    p.drawEllipse(knob);
    // The focus ring uses the resolved tint.
    a11y::paintFocusRing(p, this, QRectF(rect()), radius, on);
}
