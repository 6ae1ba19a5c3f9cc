#pragma once

#include <QAbstractButton>

#include "core/Theme.h"

// An on/off switch drawn the way a phone draws one: a rounded track, filled with the tint while
// on and with the system fill while off, and a white knob that stands at the end of its state. It
// is a checkable button: a click or Space flips it, `toggled` tells of every change, and readers
// meet it as a check box with its state. A ring in the tint shows the keyboard focus.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(qreal knobPosition READ knobPosition WRITE setKnobPosition)
public:
    static constexpr QSize kSize{51, 31};

    explicit ToggleSwitch(QWidget* parent = nullptr);

    void setTint(const AppearanceColor& tint);

    QSize sizeHint() const override { return kSize; }

    // Where the knob stands, from 0 (off) to 1 (on); moves along a spring after each change.
    qreal knobPosition() const { return m_knob; }
    void setKnobPosition(qreal position);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppearanceColor m_tint;
    qreal m_knob = 0;
};
