#pragma once

// A widget of one plain colour that counts how often it is painted: what a frame of a fade or a
// transition draws again shows in the counts.

#include <QColor>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

class Painted : public QWidget {
public:
    Painted(QColor fill, QWidget* parent) : QWidget(parent), color(fill) {}
    QColor color;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter(this).fillRect(rect(), color);
    }
};

// What of `widget` is painted from now on: the region of every paint event it gets. A child of
// the widget, it goes with it.
class PaintRecorder : public QObject {
public:
    explicit PaintRecorder(QWidget* widget) : QObject(widget) { widget->installEventFilter(this); }
    QRegion painted;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }
};
