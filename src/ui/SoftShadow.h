#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>

// A soft drop shadow painted by hand, for views that draw their own content (and so cannot use a
// graphics effect, or animate their opacity in the painter). `radius` is the shadow's blur radius
// in points, the standard deviation of its Gaussian fall-off.
namespace softshadow {

struct Shadow {
    QImage image;    // the shadow, at the device pixel ratio it was made for
    QPointF origin;  // where its top-left corner goes, in the shape's coordinates (offset included)
};

// The shadow of `shape` filled in `color` (alpha included), blurred by `radius` and moved by
// `offset`, drawn at `dpr` device pixels per point.
Shadow make(const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset, qreal dpr);

}  // namespace softshadow
