/*
 * Implements a child widget that fills its rectangle, with rounded corners, with a linear
 * gradient. Each setter stores its value and repaints, and gradient() rebuilds the stops from the
 * current colours and locations at each paint. applyGradient creates the layer sized to the given
 * width, then lowers it beneath the view's other children.
 */
#include "ui/effects/GradientLayer.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

GradientLayer::GradientLayer(QWidget* parent) : QWidget(parent)
{
    // Mouse events pass through, and no background is painted, so only the gradient shows.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void GradientLayer::setColors(const QList<QColor>& colors)
{
    m_colors = colors;
    update();
}

void GradientLayer::setLocations(const std::optional<QList<double>>& locations)
{
    m_locations = locations;
    update();
}

void GradientLayer::setStartPoint(QPointF point)
{
    m_start = point;
    update();
}

void GradientLayer::setEndPoint(QPointF point)
{
    m_end = point;
    update();
}

void GradientLayer::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

QLinearGradient GradientLayer::gradient() const
{
    QLinearGradient gradient(m_start, m_end);
    // Start and end points are read in the unit square of whatever the gradient fills.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    const qsizetype n = m_colors.size();
    // Locations count only when there is exactly one per colour; otherwise the colours are spaced
    // evenly, so three colours sit at 0, 0.5 and 1.
    const bool placed = m_locations && m_locations->size() == n;
    for (qsizetype i = 0; i < n; ++i) {
        const double at = placed ? (*m_locations)[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        // Stops outside 0 to 1 are pinned to the ends.
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), m_colors[i]);
    }
    return gradient;
}

void GradientLayer::paintEvent(QPaintEvent*)
{
    // With no colours, or with an empty size, nothing is painted.
    if (m_colors.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    p.fillPath(shape, gradient());
}

namespace view {

GradientLayer* applyGradient(QWidget* view, const QList<QColor>& colors, const std::optional<QList<double>>& locations,
                             double width, double cornerRadius)
{
    if (!view)
        return nullptr;
    auto* layer = new GradientLayer(view);
    // The width is rounded and a negative one becomes 0. The height is the view's height now.
    layer->setGeometry(0, 0, qMax(0, qRound(width)), view->height());
    layer->setColors(colors);
    layer->setLocations(locations);
    layer->setCornerRadius(cornerRadius);
    layer->lower();
    layer->show();
    return layer;
}

}  // namespace view
