#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>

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

// A shadow kept between paints: `get` makes it again (with `make`) only when the size or the
// density it is asked for differs from the last, or after `clear()` (a new look, a new shape).
class Cached {
public:
    template <class Make>
    const Shadow& get(QSizeF size, qreal dpr, Make&& make)
    {
        if (m_shadow.image.isNull() || m_size != size || m_dpr != dpr) {
            m_shadow = make();
            m_size = size;
            m_dpr = dpr;
        }
        return m_shadow;
    }
    void clear() { m_shadow = {}; }

private:
    Shadow m_shadow;
    QSizeF m_size;
    qreal m_dpr = 0;
};

}  // namespace softshadow
