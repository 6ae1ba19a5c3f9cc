#include "ui/ModalLayer.h"

#include <QMouseEvent>
#include <QWheelEvent>

#include "ui/Accessibility.h"
#include "ui/Extensions.h"

ModalLayer::ModalLayer(QWidget* parent) : QWidget(parent)
{
    view::fillParent(this);
    a11y::makeModal(this);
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
