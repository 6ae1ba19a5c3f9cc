#pragma once

#include <QPainter>
#include <QRectF>
#include <QString>
#include <QWidget>

#include "core/Theme.h"

class QFont;
class QStackedLayout;

// Small pieces the EMail tab's views share.
namespace mailui {

// The default padding of a phone's layouts, in points.
inline constexpr int kPadding = 16;
// The default spacing between the items of a stack.
inline constexpr int kSpacing = 8;

// The colour of a divider line.
QColor dividerColor();

// A divider: a hairline across the view (or down it, when the view is taller than wide), in the
// divider colour. The owner gives it its frame; it is one point thick in the other direction.
class Divider : public QWidget {
public:
    explicit Divider(Qt::Orientation orientation, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation m_orientation;
};

// Shows `next` in `pages` in place of the page on show. Focus inside the page going away is let go;
// for a keyboard user (a11y::keyboardFocusShown()) it moves to the first control of `next`.
void switchPage(QStackedLayout* pages, QWidget* next);

}  // namespace mailui
