#include "ui/prompts/ModalLayer.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "ui/accessibility/Accessibility.h"
#include "ui/view/Geometry.h"

ModalLayer::ModalLayer(QWidget* parent) : QWidget(parent)
{
    view::fillParent(this);
    a11y::makeModal(this);
}

void ModalLayer::setKeyButtons(QAbstractButton* defaultButton, QAbstractButton* cancelButton)
{
    m_defaultButton = defaultButton;
    m_cancelButton = cancelButton;
    m_answersKeys = true;
    a11y::setDefaultButton(this, defaultButton);
}

void ModalLayer::keyPressEvent(QKeyEvent* event)
{
    // The keys a button of the layer leaves alone come here.
    if (!m_answersKeys || !modal::pressDialogKey(this, event, m_defaultButton, m_cancelButton))
        QWidget::keyPressEvent(event);
}

bool modal::pressDialogKey(QWidget* dialog, QKeyEvent* event, QAbstractButton* defaultButton,
                           QAbstractButton* cancelButton)
{
    const int key = event->key();
    QAbstractButton* target = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        target = defaultButton && defaultButton->isEnabled() && defaultButton->isVisible() ? defaultButton : nullptr;
        if (!target) {
            auto* focused = qobject_cast<QAbstractButton*>(dialog->focusWidget());
            target = focused && dialog->isAncestorOf(focused) ? focused : nullptr;
        }
    } else if (key == Qt::Key_Escape && cancelButton) {
        target = cancelButton;
    } else {
        return false;
    }
    // One press per key press: a key held down does not press again.
    if (target && !event->isAutoRepeat() && target->isEnabled() && target->isVisible())
        target->click();
    event->accept();
    return true;
}

void ModalLayer::mousePressEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalLayer::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalLayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
}

void ModalLayer::wheelEvent(QWheelEvent* event)
{
    event->accept();
}
