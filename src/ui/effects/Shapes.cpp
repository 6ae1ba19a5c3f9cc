/*
 * Builds outlines for views to fill or clip. RoundedCorner::path walks a normalized rectangle
 * clockwise from the top-left, replacing each chosen corner with a quarter-circle arc.
 * MainHomeShape::path draws its bar from (0, 0) as two open subpaths, a body and a curved step,
 * under the winding fill rule.
 */
#include "ui/effects/Shapes.h"

#include <algorithm>

QPainterPath RoundedCorner::path(const QRectF& rect) const
{
    const QRectF r = rect.normalized();
    const double x = r.left();
    const double y = r.top();
    const double right = r.right();
    const double bottom = r.bottom();
    // The radius is capped at half the shorter side: a 100×30 rectangle with radius 20 gets 15, so
    // the arcs' box is 30.
    const double rad = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2);
    const double d = 2 * rad;
    // A zero radius makes every corner square, whatever the flags say.
    auto rounded = [&](Corner c) { return rad > 0 && corners.testFlag(c); };

    // Clockwise from the top-left corner; each rounded corner is a quarter circle.
    QPainterPath p;
    if (rounded(topLeft)) {
        p.moveTo(x, y + rad);
        // A sweep of −90 from 180° runs from the left side up to the top edge, keeping the walk
        // clockwise on screen.
        p.arcTo(QRectF(x, y, d, d), 180, -90);
    } else {
        p.moveTo(x, y);
    }
    if (rounded(topRight)) {
        p.lineTo(right - rad, y);
        p.arcTo(QRectF(right - d, y, d, d), 90, -90);
    } else {
        p.lineTo(right, y);
    }
    if (rounded(bottomRight)) {
        p.lineTo(right, bottom - rad);
        p.arcTo(QRectF(right - d, bottom - d, d, d), 0, -90);
    } else {
        p.lineTo(right, bottom);
    }
    if (rounded(bottomLeft)) {
        p.lineTo(x + rad, bottom);
        p.arcTo(QRectF(x, bottom - d, d, d), 270, -90);
    } else {
        p.lineTo(x, bottom);
    }
    // Closing joins the left side back to the starting point.
    p.closeSubpath();
    return p;
}

QPainterPath MainHomeShape::path(const QRectF& rect) const
{
    const double w = rect.width();
    const double h = rect.height();
    const double v = value;
    constexpr double depth = tabHeight;
    const double mid = w / 2;

    QPainterPath p;
    // Winding fill lets the two open subpaths fill together.
    p.setFillRule(Qt::WindingFill);
    // At exactly 0 the left part sits 46 px down. At 400 px wide the step's curve runs from x 240
    // at the top to x 160 at the lower level.
    if (v == 0) {
        p.moveTo(0, depth);
        p.lineTo(0, h);
        p.lineTo(w, h);
        p.lineTo(w, 0);
        p.lineTo(mid + 40, 0);

        p.moveTo(mid + 40, 0);
        p.cubicTo(QPointF(mid - 40, 0), QPointF(mid - 10, depth), QPointF(mid - 40, depth));
        p.lineTo(0, depth);
    } else {
        p.moveTo(0, 0);
        p.lineTo(0, h);
        p.lineTo(w, h);
        p.lineTo(w, depth * v);
        p.lineTo(mid + 40, depth * v);

        p.moveTo((mid + 40) * v, depth * v);
        p.cubicTo(QPointF((mid + 10) * v, depth * v), QPointF((mid + 40) * v, 0), QPointF(mid - 40, 0));
        p.lineTo(0, 0);
    }
    return p;
}
