#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QPointF>
#include <QPixmap>
#include <QSize>
#include <QString>

#include <functional>

class QPainter;

// What the number screens' cards draw the same way many times over (their rounded frames, the
// flags, the signal icons) is drawn once per look and kept in the process's pixmap cache, so a
// list of cards paints each of them as a copy: an antialiased path or an emoji drawn on every
// paint costs far more than the rest of a card.

// The pixmap kept under `key`, `size` points large at the density `dpr`; `draw` paints it (in
// points, on a transparent ground) the first time it is asked for.
QPixmap cachedPixmap(const QString& key, QSize size, qreal dpr, const std::function<void(QPainter&)>& draw);

// The rounded frame of a card: a fill inside one rounded outline and a 1-point line along
// another.
struct CardFrame {
    QColor fill;
    qreal fillRadius = 0;
    QColor stroke;
    qreal strokeRadius = 0;

    // Paints the frame over the rectangle (0, 0, size).
    void paint(QPainter& painter, QSize size) const;
};

