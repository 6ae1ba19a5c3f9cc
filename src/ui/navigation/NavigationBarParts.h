#pragma once

// The small pieces the navigation bars are drawn with, shared by NavigationStack and the search
// bar of CustomNavigationView. Screens use its SymbolView for their one-colour symbols too.

#include <QAbstractButton>
#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/assets/Assets.h"
#include "ui/text/PlainLabel.h"
#include "core/Theme.h"

namespace navigation_detail {

// Heights and margins of the bars, in points.
inline constexpr int kStandardBarHeight = 44;  // the bar of a pushed screen; empty above a large title
inline constexpr int kLargeTitleHeight = 52;   // the large title row
inline constexpr int kSideMargin = 16;

inline QColor labelColor()
{
    return systemColors().label.resolved();
}

inline QColor secondaryLabelColor()
{
    return systemColors().secondaryLabel.resolved();
}

// The bar buttons' colour: the kit's default tint.
inline QColor tintColor()
{
    return defaultTint().resolved();
}

// The density symbols are drawn at: the screen's, and twice the size at least, so they stay sharp
// in a picture taken at a higher density than the screen's.
inline qreal symbolDensity(const QWidget* w)
{
    return std::max<qreal>(w->devicePixelRatioF(), 2);
}

// A one-line label that ends in "…" when its text does not fit, instead of widening the window.
// Its text is always plain text.
class ElidingLabel : public PlainLabel {
public:
    explicit ElidingLabel(QWidget* parent) : PlainLabel(parent) {}

    QSize minimumSizeHint() const override { return {0, QLabel::minimumSizeHint().height()}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(font());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect r = contentsRect();
        p.drawText(r, static_cast<int>(alignment()), fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
    }
};

// A borderless button drawn as a symbol and/or a text in one colour, dimmed while pressed, the
// way bar buttons look on a phone. Tab reaches it (a ring in its colour shows the focus), but a tap
// does not take the focus, so tapping it leaves the focus where it is.
class PlainButton : public QAbstractButton {
public:
    // `spacing` is the room between the symbol's box and the text; negative where the symbol's
    // box has room of its own on that side.
    PlainButton(QString symbolName, QSize symbolSize, QWidget* parent, int spacing = 5)
        : QAbstractButton(parent), m_symbolName(std::move(symbolName)), m_symbolSize(symbolSize), m_spacing(spacing)
    {
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setColor(const QColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        m_symbol = QPixmap();
        QAbstractButton::update();
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(font());
        int w = 0;
        int h = fm.height();
        if (hasSymbol()) {
            w += m_symbolSize.width();
            h = std::max(h, m_symbolSize.height());
        }
        if (!text().isEmpty())
            w += (w > 0 ? m_spacing : 0) + fm.horizontalAdvance(text());
        return {w + 2 * kPadding, h + 2 * kPadding};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        a11y::paintFocusRing(p, this, QRectF(rect()), 6, m_color);
        if (isDown())
            p.setOpacity(0.3);
        else if (!isEnabled())
            p.setOpacity(0.4);
        int x = kPadding;
        if (hasSymbol()) {
            const qreal dpr = symbolDensity(this);
            if (m_symbol.isNull() || !qFuzzyCompare(m_symbol.devicePixelRatio(), dpr))
                m_symbol = assets::symbol(m_symbolName, m_color, m_symbolSize, dpr);
            const int y = (height() - m_symbolSize.height()) / 2;
            p.drawPixmap(QRect(QPoint(x, y), m_symbolSize), m_symbol);
            x += m_symbolSize.width() + m_spacing;
        }
        if (!text().isEmpty()) {
            p.setFont(font());
            p.setPen(m_color);
            const QRect r(x, 0, width() - x, height());
            p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
                       fontMetrics().elidedText(text(), Qt::ElideRight, r.width()));
        }
    }

private:
    static constexpr int kPadding = 4;

    // A symbol that is not bundled (yet) is left out rather than drawn as a gap.
    bool hasSymbol() const { return !m_symbolName.isEmpty() && assets::hasSymbol(m_symbolName); }

    QString m_symbolName;
    QSize m_symbolSize;
    int m_spacing = 5;
    QColor m_color = Qt::black;
    QPixmap m_symbol;
};

// A symbol of the bundled set, drawn in one colour at the screen's pixel density. Draws nothing
// while the symbol is not bundled. It is decoration: readers do not see it.
class SymbolView : public QWidget {
public:
    SymbolView(QString name, QSize size, QWidget* parent) : QWidget(parent), m_name(std::move(name))
    {
        setFixedSize(size);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        a11y::hide(this);
    }

    void setColor(const QColor& color)
    {
        if (color == m_color)
            return;
        m_color = color;
        m_pixmap = QPixmap();
        QWidget::update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!assets::hasSymbol(m_name))
            return;
        const qreal dpr = symbolDensity(this);
        if (m_pixmap.isNull() || !qFuzzyCompare(m_pixmap.devicePixelRatio(), dpr))
            m_pixmap = assets::symbol(m_name, m_color, size(), dpr);
        QPainter p(this);
        p.drawPixmap(rect(), m_pixmap);
    }

private:
    QString m_name;
    QColor m_color = Qt::gray;
    QPixmap m_pixmap;
};

}  // namespace navigation_detail
