#pragma once

#include <QFocusEvent>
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

// A control that shows its focus ring only while the focus came from the keyboard (Tab, Shift+Tab,
// a shortcut), not after a tap, and not when a window hands out its first focus. Focus handed back
// (by the window, or by an overlay that closes) shows as it did before.
template <class Base>
class KeyboardFocusRing : public Base {
public:
    using Base::Base;

protected:
    bool showsFocusRing() const { return this->hasFocus() && m_fromKeyboard; }

    void focusInEvent(QFocusEvent* event) override
    {
        switch (event->reason()) {
        case Qt::TabFocusReason:
        case Qt::BacktabFocusReason:
        case Qt::ShortcutFocusReason:
            m_fromKeyboard = true;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::OtherFocusReason:
            break;  // the focus comes back as it left
        default:
            m_fromKeyboard = false;
            break;
        }
        Base::focusInEvent(event);
    }

private:
    bool m_fromKeyboard = false;
};

// Draws `text` into `box` in `font` and `color`, wrapped at word boundaries (anywhere in a word
// too long for a line), on at most `maxLines` lines; the last line shown ends in "…" when text is
// left over. Lines start at the box's top-left. Returns the height used.
qreal drawWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                  int maxLines, Qt::Alignment alignment = Qt::AlignLeft);
// The height drawWrapped() takes for `text` `width` points wide.
qreal wrappedHeight(const QString& text, const QFont& font, qreal width, int maxLines);

// Whether the user's last input was a key press rather than a press of the mouse or a touch: a
// view that takes the place of another moves the keyboard focus into itself only for a keyboard
// user. Watches the application's input from its first call on.
bool lastInputWasKeyboard();

// Shows `next` in `pages` in place of the page on show. Focus inside the page going away is let go;
// for a keyboard user it moves to the first control of `next`.
void switchPage(QStackedLayout* pages, QWidget* next);

}  // namespace mailui
