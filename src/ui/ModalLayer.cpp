/*
 * Overlay layer that swallows mouse presses, releases, double clicks and wheel turns so nothing
 * beneath reacts. Once setKeyButtons has been called, Return or Enter clicks the default button,
 * or a focused button inside the layer, and Escape clicks the cancel button.
 */
#include "ui/ModalLayer.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include "ui/Accessibility.h"
#include "ui/Extensions.h"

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
}

void ModalLayer::keyPressEvent(QKeyEvent* event)
{
    // The keys a button of the layer leaves alone come here.
    const int key = m_answersKeys ? event->key() : 0;
    QAbstractButton* target = nullptr;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        target = m_defaultButton;
        // With no default button, Return goes to the focused button only when it belongs to this
        // layer, so a button elsewhere is never clicked.
        if (!target) {
            auto* focused = qobject_cast<QAbstractButton*>(focusWidget());
            target = focused && isAncestorOf(focused) ? focused : nullptr;
        }
    } else if (key == Qt::Key_Escape && m_cancelButton) {
        target = m_cancelButton;
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    // One press per key press: a key held down does not press again.
    if (target && !event->isAutoRepeat() && target->isEnabled() && target->isVisible())
        target->click();
    // Return, Enter and Escape are accepted even when no button is clicked, so they never travel
    // on to the parent.
    event->accept();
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
