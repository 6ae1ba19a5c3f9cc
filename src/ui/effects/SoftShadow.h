#pragma once

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPointF>
#include <QPointer>
#include <QSizeF>
#include <QWidget>

class QPainter;

// Soft drop shadows painted by hand: `radius` is a shadow's blur radius in points, the standard
// deviation of its Gaussian fall-off.
namespace softshadow {

// The radii of a rounded rectangle's corners, in points.
struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    static CornerRadii all(qreal radius) { return {radius, radius, radius, radius}; }
    bool operator==(const CornerRadii&) const = default;
};

// The rounded rectangle `rect` with `corners` (each cut to half the shorter side), each corner a
// quarter circle.
QPainterPath roundedRect(const QRectF& rect, const CornerRadii& corners);

// Paints under `painter` the shadow of the rounded rectangle `rect`: the shape filled in `color`
// (alpha included), blurred by `radius` and moved by `offset`, at the pixel density the painter
// paints at. Every size is painted from the nine pieces of one blur, made once per corner radii,
// blur radius, colour and density and kept until the appearance changes; a shape too short (or too
// narrow) for middle pieces is blurred once per such height (or width).
void paint(QPainter& painter, const QRectF& rect, const CornerRadii& corners, const QColor& color, qreal radius,
           QPointF offset);

// How far a shadow of `radius` reaches beyond its shape, in points.
qreal reach(qreal radius);

// The blurs paint() has made in this process.
quint64 blursMade();

// A shadow of any shape, made for one size; for shapes that are not rounded rectangles.
struct Shadow {
    QImage image;    // the shadow, at the device pixel ratio it was made for
    QPointF origin;  // where its top-left corner goes, in the shape's coordinates (offset included)
};

// The shadow of `shape` filled in `color` (alpha included), blurred by `radius` and moved by
// `offset`, drawn at `dpr` device pixels per point.
Shadow make(const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset, qreal dpr);

// A shadow of a shape that is not a rounded rectangle, kept between paints: `get` makes it again
// (with `make`) only when the size or the density it is asked for differs from the last, or after
// `clear()` (a new look, a new shape).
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

// The shadow of a view, as view::dropShadow gives it: a rounded rectangle the view's size (its
// corner radius), drawn under the view in the view's parent, beyond the view's bounds. It follows
// the view: where it stands, whether it shows, where it stacks, its parent; it takes no input and
// is nothing to readers.
class DropShadow : public QWidget {
    Q_OBJECT

public:
    // The shadow of `view`, or null.
    static DropShadow* of(const QWidget* view);

    QWidget* view() const { return m_view; }

    // The colour, its alpha included (a shadow's opacity is its colour's).
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    QPointF offset() const { return m_offset; }
    qreal cornerRadius() const { return m_cornerRadius; }
    void set(const QColor& color, qreal radius, QPointF offset, qreal cornerRadius);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend DropShadow* makeDropShadow(QWidget* view);
    explicit DropShadow(QWidget* view);
    // Takes the view's place, size, visibility and stacking again.
    void follow();

    QPointer<QWidget> m_view;
    QColor m_color = Qt::black;
    qreal m_radius = 0;
    QPointF m_offset;
    qreal m_cornerRadius = 0;
};

// The view's shadow, made when it has none.
DropShadow* makeDropShadow(QWidget* view);

namespace view {

// Gives `view` a soft shadow drawn outside its bounds: the view's rectangle rounded by `cornerRadius`,
// in `color` at `opacity`, blurred by `radius` (a phone's shadow radius) and moved by `offset`.
// Called again, it changes the shadow the view has. Returns the shadow (DropShadow::of(view) finds
// it again), a widget under the view in the view's parent that follows it. `cornerRadius` is also
// recorded on the view (property "cornerRadius") for views that paint their own rounded background.
DropShadow* dropShadow(QWidget* view, const QColor& color, double radius, QSizeF offset, float opacity,
                       double cornerRadius);

}  // namespace view
