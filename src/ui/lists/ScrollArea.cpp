/*
 * Builds a frameless scroll area with no scroll bars that takes no focus and leaves its viewport
 * unfilled, so the parent shows through.
 */
#include "ui/lists/ScrollArea.h"

#include <QScrollArea>

namespace view {

QScrollArea* transparentScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content widget is resized to use the viewport's space.
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

}  // namespace view
