#pragma once

#include <QWidget>

#include <optional>

#include "ui/effects/Shapes.h"

// The theme's background colour filling the view's rectangle, in the appearance in force when it
// paints. Screens put it behind their content; its owner gives it its frame.
//
// `edges` names the sides on which a phone lets the colour run on under the system bars (the
// safe area). A desktop window has no safe area, so the colour always fills exactly the view's
// own rectangle; the edges are kept for owners that lay the view out themselves.
class CustomBackgroundView : public QWidget {
    Q_OBJECT
public:
    explicit CustomBackgroundView(std::optional<Qt::Edges> edges = std::nullopt, QWidget* parent = nullptr);

    const std::optional<Qt::Edges>& edges() const { return m_edges; }

    // Paints the colour only inside `shape` (antialiased), for a card with rounded corners. None
    // (the default) fills the whole rectangle.
    void setClipShape(std::optional<RoundedCorner> shape);
    const std::optional<RoundedCorner>& clipShape() const { return m_clip; }

    // The outline the colour fills, in the view's own coordinates.
    QPainterPath fillPath() const;

    // Repaints in the appearance in force now.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<Qt::Edges> m_edges;
    std::optional<RoundedCorner> m_clip;
};
