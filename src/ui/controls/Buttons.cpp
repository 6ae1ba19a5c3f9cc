/*
 * Paints the app's two button kinds with QPainter, reading colours from the appearance each time
 * they paint. GradientCapsuleButton fills a capsule with the main gradient and centres its white
 * title. Its optional shadow is made by setSoftShadow and recoloured by refresh, which the
 * constructor registers with view::followAppearance. TextButton draws only its title in its tint,
 * and fades it or fills a highlight while pressed. Both finish each paint with
 * a11y::paintFocusRing, so the ring is drawn over the content.
 */
#include "ui/controls/Buttons.h"

#include "ui/accessibility/Accessibility.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/effects/SoftShadow.h"
#include "core/Fonts.h"

GradientCapsuleButton::GradientCapsuleButton(const QString& title, QWidget* parent) : QAbstractButton(parent)
{
    setText(title);
    setFont(styleFont(TextStyle::Body, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    view::followAppearance(this, [this] { refresh(); });
}

void GradientCapsuleButton::setGradientDirection(GradientDirection direction)
{
    if (direction == m_direction)
        return;
    m_direction = direction;
    update();
}

void GradientCapsuleButton::setSoftShadow(qreal radius, QPointF offset, qreal alpha)
{
    // Coloured by refresh(), which follows the appearance.
    view::dropShadow(this, Qt::black, radius, QSizeF(offset.x(), offset.y()), 1, kHeight / 2.0);
    // An alpha outside 0 to 1 is clamped, so 1.4 becomes 1.0.
    m_shadowAlpha = std::clamp(alpha, 0.0, 1.0);
    refresh();
}

void GradientCapsuleButton::refresh()
{
    // The shadow is recoloured only after setSoftShadow has stored an alpha; before that, refresh
    // just repaints.
    if (m_shadowAlpha) {
        if (DropShadow* shadow = DropShadow::of(this))
            shadow->setColor(withOpacity(themeColors().mainDarkColor.resolved(), *m_shadowAlpha));
    }
    update();
}

QSize GradientCapsuleButton::sizeHint() const
{
    // kHeight adds the two rounded ends, each half the height wide: a 100 px title asks for
    // 146×46.
    return {fontMetrics().horizontalAdvance(text()) + kHeight, kHeight};
}

void GradientCapsuleButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isDown())
        p.setOpacity(0.7);
    const QRectF r(rect());
    // BottomToTop runs the gradient from the bottom-left corner up to the top-left; any other
    // direction runs it from left to right.
    const QLinearGradient gradient = m_direction == GradientDirection::BottomToTop
                                         ? mainGradient(r.bottomLeft(), r.topLeft())
                                         : mainGradient(r.topLeft(), r.topRight());
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, gradient);
    p.setPen(Qt::white);
    // The rounded ends are no room for the title.
    const int room = std::max(0, width() - height());
    // The text is centred in the full rectangle but elided to `room`: a 200×46 button gives the
    // title at most 154 px.
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, fontMetrics().elidedText(text(), Qt::ElideRight, room));
    a11y::paintFocusRing(p, this, r, r.height() / 2, themeColors().accentColor.resolved());
}

TextButton::TextButton(const QString& title, QWidget* parent) : TextButton(title, styleFont(TextStyle::Body), parent) {}

TextButton::TextButton(const QString& title, const QFont& font, QWidget* parent)
    : QAbstractButton(parent), m_tint(defaultTint())
{
    setText(title);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    view::followAppearance(this, [this] { update(); });
}

void TextButton::setTint(const AppearanceColor& tint)
{
    if (tint == m_tint)
        return;
    m_tint = tint;
    update();
}

void TextButton::setPressedOpacity(qreal opacity)
{
    m_pressedOpacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

void TextButton::setPressedHighlight(std::optional<AppearanceColor> color)
{
    m_highlight = std::move(color);
    update();
}

void TextButton::setHorizontalPadding(int padding)
{
    m_padding = std::max(0, padding);
    updateGeometry();
    update();
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF fm(font());
    // The extra pixel after rounding up keeps the title from being elided at exactly its hint
    // width; the padding counts on both sides.
    return {static_cast<int>(std::ceil(fm.horizontalAdvance(text()))) + 1 + 2 * m_padding,
            static_cast<int>(std::ceil(fm.height()))};
}

void TextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // When disabled, the title is grey whatever the tint, but the focus ring below still uses the
    // tint.
    QColor color = isEnabled() ? m_tint.resolved() : systemColors().gray.resolved();
    if (isDown()) {
        if (m_highlight)
            p.fillRect(rect(), m_highlight->resolved());
        else
            color = withOpacity(color, m_pressedOpacity);
    }
    p.setPen(color);
    const QRect box = rect().adjusted(m_padding, 0, -m_padding, 0);
    const QFontMetricsF fm(font());
    // The title is elided only when its advance is wider than the box between the paddings.
    const QString shown = fm.horizontalAdvance(text()) <= box.width() ? text() : fm.elidedText(text(), Qt::ElideRight, box.width());
    p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, shown);
    a11y::paintFocusRing(p, this, QRectF(rect()), 4, m_tint.resolved());
}
