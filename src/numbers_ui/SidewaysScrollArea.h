#pragma once

#include <QScrollArea>
#include <QWheelEvent>

// A strip that scrolls sideways: no frame, no scroll bars, the ground behind it showing through.
// A vertical turn of the wheel belongs to the list around the strip and goes on to it.
class SidewaysScrollArea : public QScrollArea {
public:
    explicit SidewaysScrollArea(QWidget* parent = nullptr) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport()->setAutoFillBackground(false);
        // No Tab stop of its own (it would show no focus mark): Tab goes to what it holds.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void wheelEvent(QWheelEvent* event) override
    {
        if (event->angleDelta().x() == 0) {
            event->ignore();
            return;
        }
        QScrollArea::wheelEvent(event);
    }
};
