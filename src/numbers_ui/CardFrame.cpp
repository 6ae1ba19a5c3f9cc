/*
 * Keeps pre-drawn pixmaps in QPixmapCache under the caller's key plus size and pixel ratio. The
 * card frame is painted through it, so a frame with the same colours, radii and size is drawn once
 * and copied afterwards.
 */
#include "numbers_ui/CardFrame.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include "core/Theme.h"
#include "ui/view/Geometry.h"

QPixmap cachedPixmap(const QString& key, QSize size, qreal dpr, const std::function<void(QPainter&)>& draw)
{
    // A 358 by 80 frame at ratio 2 is stored under its key followed by "@358x80x2".
    const QString full = key + QStringLiteral("@%1x%2x%3").arg(size.width()).arg(size.height()).arg(dpr);
    QPixmap pixmap;
    if (QPixmapCache::find(full, &pixmap))
        return pixmap;
    // The pixmap holds size times ratio pixels (716 by 160 in that case), and setDevicePixelRatio
    // lets draw work in points.
    pixmap = QPixmap(size * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    {
        QPainter p(&pixmap);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        draw(p);
    }
    QPixmapCache::insert(full, pixmap);
    return pixmap;
}

void CardFrame::paint(QPainter& painter, QSize size) const
{
    if (size.isEmpty())
        return;
    const QString key = QStringLiteral("card-frame:%1/%2:%3/%4")
                            .arg(fill.rgba(), 0, 16)
                            .arg(fillRadius)
                            .arg(stroke.rgba(), 0, 16)
                            .arg(strokeRadius);
    const QPixmap frame = cachedPixmap(key, size, view::pixelRatio(painter), [&](QPainter& p) {
        const QRectF box(QPointF(0, 0), QSizeF(size));
        QPainterPath inside;
        inside.addRoundedRect(box, fillRadius, fillRadius);
        p.fillPath(inside, fill);
        QPainterPath edge;
        // The half-point inset keeps the 1-point line wholly inside the box, centred on pixel rows
        // at ratio 1.
        edge.addRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), strokeRadius, strokeRadius);
        p.strokePath(edge, QPen(stroke, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    });
    painter.drawPixmap(QPointF(0, 0), frame);
}

