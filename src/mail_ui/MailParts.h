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

// Draws `text` into `box` in `font` and `color`, wrapped at word boundaries (anywhere in a word
// too long for a line), on at most `maxLines` lines; the last line shown ends in "…" when text is
// left over. Lines start at the box's top-left. Returns the height used.
qreal drawWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                  int maxLines, Qt::Alignment alignment = Qt::AlignLeft);
// The height drawWrapped() takes for `text` `width` points wide.
qreal wrappedHeight(const QString& text, const QFont& font, qreal width, int maxLines);

// Shows `next` in `pages` in place of the page on show. Focus inside the page going away is let go;
// for a keyboard user (a11y::keyboardFocusShown()) it moves to the first control of `next`.
void switchPage(QStackedLayout* pages, QWidget* next);

// Fades `view` in from transparent, the way a change made inside the default animation shows; at
// once while animations are off. A view that carries a graphics effect already is left as it is.
void fadeIn(QWidget* view);

}  // namespace mailui
