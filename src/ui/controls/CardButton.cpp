#include "ui/controls/CardButton.h"

#include <QKeyEvent>

#include "ui/view/Appearance.h"

CardButton::CardButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    // Reached by Tab; a tap presses it without taking the focus from where it is, as on a phone.
    setFocusPolicy(Qt::TabFocus);
    view::followAppearance(this, [this] { update(); });
}

void CardButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
