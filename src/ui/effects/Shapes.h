#pragma once

#include <QFlags>
#include <QPainterPath>
#include <QRectF>

// Shapes that views fill or clip to. Each answers one question: its outline in a given rectangle.
// Neither interpolates between two of its values; a new value simply gives a new outline.

// A rectangle whose chosen corners are rounded; the others stay square. The radius is capped at
// half the rectangle's shorter side, as a rounded rectangle's corners can be no larger.
struct RoundedCorner {
    enum Corner {
        topLeft = 1,
        topRight = 2,
        bottomLeft = 4,
        bottomRight = 8,
        allCorners = topLeft | topRight | bottomLeft | bottomRight,
    };
    Q_DECLARE_FLAGS(Corners, Corner)

    double radius = 0;
    Corners corners = allCorners;

    QPainterPath path(const QRectF& rect) const;
};
Q_DECLARE_OPERATORS_FOR_FLAGS(RoundedCorner::Corners)

// A bar whose top edge steps down by `tabHeight` near the middle, the two levels joined by a
// curve. With value 0 the left part lies lower, with value 1 the right part. Only the rectangle's
// size counts: the outline starts at (0, 0), whatever the rectangle's origin. The outline is made
// of two open subpaths, each closed when filled (non-zero winding).
struct MainHomeShape {
    double value = 0;

    // The depth of the step, which is also the height of the tab labels above the bar.
    static constexpr double tabHeight = 46;

    QPainterPath path(const QRectF& rect) const;
};

