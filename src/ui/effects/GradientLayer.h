#pragma once

#include <QColor>
#include <QLinearGradient>
#include <QList>
#include <QPointF>
#include <QWidget>

#include <optional>

// A gradient drawn under a view's other content, as made by `view::applyGradient`.
class GradientLayer : public QWidget {
    Q_OBJECT
public:
    explicit GradientLayer(QWidget* parent);

    void setColors(const QList<QColor>& colors);
    // Stops between 0 and 1, one per colour; none spreads the colours evenly.
    void setLocations(const std::optional<QList<double>>& locations);
    // The direction in the layer's unit square; top (0.5, 0) to bottom (0.5, 1) by default.
    void setStartPoint(QPointF point);
    void setEndPoint(QPointF point);
    void setCornerRadius(double radius);

    QList<QColor> colors() const { return m_colors; }
    std::optional<QList<double>> locations() const { return m_locations; }
    double cornerRadius() const { return m_cornerRadius; }
    // The gradient the layer paints, in the unit square of whatever it fills (object mode); for a
    // view that draws the layer's fill itself.
    QLinearGradient gradient() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_colors;
    std::optional<QList<double>> m_locations;
    QPointF m_start{0.5, 0.0};
    QPointF m_end{0.5, 1.0};
    double m_cornerRadius = 0;
};

namespace view {

// Puts a gradient under all of `view`'s content: `width` wide and as high as the view is now (it is
// not resized later), with rounded corners of `cornerRadius`. Returns the layer, owned by `view`,
// for the caller to adjust (its direction, say).
GradientLayer* applyGradient(QWidget* view, const QList<QColor>& colors, const std::optional<QList<double>>& locations,
                             double width, double cornerRadius);

}  // namespace view
