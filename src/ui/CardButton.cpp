#include "ui/CardButton.h"

#include "ui/Extensions.h"

CardButton::CardButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a tap presses it without taking the focus from where it is, as on a phone.
    setFocusPolicy(Qt::TabFocus);
    view::followAppearance(this, [this] { update(); });
}
