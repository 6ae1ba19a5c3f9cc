/*
 * Fills the parent and is marked modal for readers as soon as it is constructed. Every mouse
 * button event and wheel event that reaches it is accepted, so none travels on to the parent.
 * Return, Enter and Escape are answered only after setKeyButtons.
 */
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
    m_cancelButton = cancelButton;
    // Until this flag is set, keyPressEvent passes every key to QWidget.
    m_answersKeys = true;
    a11y::setDefaultButton(this, defaultButton);
}

void ModalLayer::keyPressEvent(QKeyEvent* event)
{
    // The keys a button of the layer leaves alone come here.
    if (!m_answersKeys || !a11y::pressDialogKey(this, event, a11y::defaultButton(this), m_cancelButton))
        QWidget::keyPressEvent(event);
}

void ModalLayer::mousePressEvent(QMouseEvent* event)
{
    // Accepting the event keeps it from propagating to the widgets underneath.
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
