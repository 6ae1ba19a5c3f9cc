/*
 * Implements the small drawn widgets of the Identity tab. Each one paints itself from its stored
 * settings and resolves theme colours at paint time; the ones with appearance-dependent state hook
 * view::followAppearance to refresh or repaint. GradientButton keeps an optional DropShadow in
 * step with the corner radius it draws. TapToCopyText measures, sizes and paints through the same
 * wrapped::Cache call, so layout and drawing agree. RoundedPicture caches its loaded image per
 * name and density. Setters that change a size call updateGeometry; the others only call update.
 */
#include "identity_ui/IdentityWidgets.h"

#include "ui/controls/ProgressView.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "core/Fonts.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/effects/SoftShadow.h"

namespace {

// Pictures are drawn at twice the size at least, so they stay sharp in a picture taken at a higher
// density than the screen's.
qreal density(const QWidget* widget)
{
    // Example: a 1× screen gives 2, and a 3× screen gives 3.
    return std::max<qreal>(widget->devicePixelRatioF(), 2);
}


}  // namespace

// ---- GradientButton ----

GradientButton::GradientButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_leading(themeColors().mainDarkColor), m_trailing(themeColors().mainLightColor)
{
    setText(title);
    setFont(styleFont(TextStyle::Body, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    m_spinner = new ActivityIndicator(this);
    m_spinner->setColor(QColor(Qt::white));
    m_spinner->hide();
    // There is no immediate refresh here: no shadow exists to recolour until setShadow runs.
    view::followAppearance(this, [this] { refresh(); });
}

void GradientButton::setColors(const AppearanceColor& leading, const AppearanceColor& trailing)
{
    m_leading = leading;
    m_trailing = trailing;
    update();
}

void GradientButton::setCornerRadius(std::optional<double> radius)
{
    // An unchanged radius skips both the shadow update and the repaint.
    if (radius == m_radius)
        return;
    m_radius = radius;
    updateShadowShape();
    update();
}

void GradientButton::setSymbol(const QString& symbol, int side)
{
    m_symbol = symbol;
    m_symbolSide = side;
    update();
}

void GradientButton::setBusy(bool busy)
{
    // The spinner is a child widget drawn over the fill; paintEvent leaves out the title and
    // symbol while it is shown.
    m_spinner->setVisible(busy);
    update();
}

bool GradientButton::isBusy() const
{
    // isHidden is used instead of isVisible, so the busy state is reported correctly even while
    // the button itself is not yet shown.
    return !m_spinner->isHidden();
}

void GradientButton::setShadow(const AppearanceColor& color, double opacity, double radius, double offsetY)
{
    m_shadowColor = color;
    m_shadowOpacity = opacity;
    // The shadow's corners start at the radius the button draws at its current size;
    // updateShadowShape keeps them in step afterwards.
    view::dropShadow(this, color.resolved(), radius, QSizeF(0, offsetY), static_cast<float>(opacity),
                     radiusFor(QRectF(rect())));
}

void GradientButton::updateShadowShape()
{
    // The shadow takes the shape the button draws: its corners follow every resize and radius.
    DropShadow* shadow = m_shadowColor ? DropShadow::of(this) : nullptr;
    const double radius = radiusFor(QRectF(rect()));
    // Only a button given a shadow through setShadow looks one up. The shadow is reset only when
    // the radius really changed, and it keeps its colour, blur and offset.
    if (shadow && shadow->cornerRadius() != radius) {
        shadow->set(shadow->color(), shadow->radius(), shadow->offset(), radius);
        setProperty("cornerRadius", radius);
    }
}

void GradientButton::setDrawOpacity(qreal opacity)
{
    // qFuzzyCompare avoids a repaint for tiny floating-point differences.
    if (qFuzzyCompare(opacity, m_drawOpacity))
        return;
    m_drawOpacity = opacity;
    update();
}

void GradientButton::refresh()
{
    if (m_shadowColor) {
        // Re-resolves the stored shadow colour for the appearance now in force, at the opacity
        // passed to setShadow.
        if (DropShadow* shadow = DropShadow::of(this))
            shadow->setColor(withOpacity(m_shadowColor->resolved(), m_shadowOpacity));
    }
    update();
}

QSize GradientButton::sizeHint() const
{
    // This is the text width plus 20 on each side, at a fixed height of 40: a title 100 wide asks
    // for 140 × 40.
    return {fontMetrics().horizontalAdvance(text()) + 40, 40};
}

double GradientButton::radiusFor(const QRectF& r) const
{
    // Example at 140 × 40: no radius gives 20, a capsule; a radius of 8 gives 8; a radius of 30 is
    // held to 20. A square 40 × 40 button with no radius becomes a circle.
    const double capsule = std::min(r.width(), r.height()) / 2;
    return m_radius ? std::min(*m_radius, capsule) : capsule;
}

void GradientButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    // A resize changes the capsule radius, so the shadow shape is redone here; the spinner is then
    // centred at its own size hint.
    updateShadowShape();
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}

void GradientButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    // When pressed, the button draws at 70% of its draw opacity.
    p.setOpacity(m_drawOpacity * (isDown() ? 0.7 : 1.0));
    const QRectF r(rect());
    const double radius = radiusFor(r);
    QLinearGradient gradient(r.topLeft(), r.topRight());
    // The gradient always runs left to right, so in a right-to-left layout the ends swap to keep
    // the leading colour on the leading edge.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    gradient.setColorAt(0, (rtl ? m_trailing : m_leading).resolved());
    gradient.setColorAt(1, (rtl ? m_leading : m_trailing).resolved());
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, gradient);
    // While busy, only the fill and the focus ring are painted; the spinner child shows on top.
    if (!isBusy()) {
        if (!m_symbol.isEmpty()) {
            const QSize side(m_symbolSide, m_symbolSide);
            // The symbol is drawn white and centred at its side length, rendered at density() so
            // it stays sharp.
            const QPixmap symbol = assets::symbol(m_symbol, Qt::white, side, density(this));
            p.drawPixmap(QRect(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side), symbol);
        } else {
            p.setPen(Qt::white);
            const int room = std::max(0, width() - 2 * static_cast<int>(radius) / 2 - 16);
            // The title is drawn white on one line, cut with an ellipsis when it is wider than the
            // room computed above.
            p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(text(), Qt::ElideRight, room));
        }
    }
    a11y::paintFocusRing(p, this, r, radius, themeColors().accentColor.resolved());
}

// ---- TapToCopyText ----

TapToCopyText::TapToCopyText(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Height for width lets layouts give a wrapped text the height of its lines.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_textColor = systemColors().label.resolved();
}

void TapToCopyText::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void TapToCopyText::setMaxLines(int lines)
{
    // Negative counts are clamped to 0, which means no line limit.
    m_maxLines = std::max(0, lines);
    // The line limit changes the height, so layouts are told to ask again.
    updateGeometry();
}

void TapToCopyText::setPadding(int padding)
{
    m_padding = std::max(0, padding);
    updateGeometry();
}

void TapToCopyText::setCapsule(std::optional<QColor> color)
{
    m_capsule = std::move(color);
    update();
}

void TapToCopyText::setTextColor(const QColor& color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    update();
}

void TapToCopyText::setShownText(const QString& text)
{
    // Unchanged text returns early, without touching the readers' name.
    if (text == this->text())
        return;
    setText(text);
    a11y::name(this, text);
    updateGeometry();
    update();
}

QStringList TapToCopyText::linesFor(int width) const
{
    // linesFor, heightForWidth and paintEvent all ask the cache with the same text, font, inner
    // width and line limit, so the lines measured are the lines drawn.
    return m_lines.lines(text(), font(), width - 2 * m_padding, m_maxLines).lines;
}

int TapToCopyText::heightForWidth(int width) const
{
    return m_lines.lines(text(), font(), width - 2 * m_padding, m_maxLines).height() + 2 * m_padding;
}

QSize TapToCopyText::sizeHint() const
{
    // This is the natural unwrapped width rounded up, plus padding on both sides and one pixel:
    // 57.3 with padding 10 gives 58 + 20 + 1 = 79. The height is whatever that width wraps to.
    const int w = static_cast<int>(std::ceil(wrapped::naturalWidth(text(), font()))) + 2 * m_padding + 1;
    return {w, heightForWidth(w)};
}

QSize TapToCopyText::minimumSizeHint() const
{
    // At least three average characters wide and one line high, both inside the padding.
    return {2 * m_padding + fontMetrics().averageCharWidth() * 3, fontMetrics().height() + 2 * m_padding};
}

void TapToCopyText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // When pressed, everything, the capsule included, draws at 60%.
    if (isDown())
        p.setOpacity(0.6);
    const QRectF r(rect());
    if (m_capsule) {
        QPainterPath capsule;
        // A radius of half the shorter side keeps the background a capsule at any size.
        const double radius = std::min(r.height(), r.width()) / 2;
        capsule.addRoundedRect(r, radius, radius);
        p.fillPath(capsule, *m_capsule);
    }
    p.setPen(m_textColor);
    p.setFont(font());
    const QRect box = rect().adjusted(m_padding, m_padding, -m_padding, -m_padding);
    const wrapped::Lines& lines = m_lines.lines(text(), font(), width() - 2 * m_padding, m_maxLines);
    wrapped::paint(p, lines, QRectF(box), m_alignment);
    // The focus ring follows the capsule's radius, or rounds by 6 when there is no capsule.
    a11y::paintFocusRing(p, this, r, m_capsule ? std::min(r.height(), r.width()) / 2 : 6,
                         themeColors().accentColor.resolved());
}

// ---- TagView ----

namespace {
constexpr int kTagVertical = 6;
constexpr int kTagHorizontal = 8;
}  // namespace

TagView::TagView(QWidget* parent) : QWidget(parent)
{
    setFont(styleFont(TextStyle::Caption2));
    // Fixed vertically, so the tag stays one line tall.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TagView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    a11y::name(this, text);
    updateGeometry();
    update();
}

QSize TagView::sizeHint() const
{
    // This is the text width plus 8 on each side and one pixel, by the line height plus 6 above
    // and below.
    return {fontMetrics().horizontalAdvance(m_text) + 2 * kTagHorizontal + 1,
            fontMetrics().height() + 2 * kTagVertical};
}

void TagView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // The whole tag draws at half opacity, and the fill is the label colour at 10% beneath that,
    // so about 5% in effect.
    p.setOpacity(0.5);
    const QRectF r(rect());
    const QColor label = systemColors().label.resolved();
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, withOpacity(label, 0.1));
    p.setPen(label);
    // Text is elided inside the 8-point side insets, so a long tag ends in an ellipsis.
    const QRect text = rect().adjusted(kTagHorizontal, 0, -kTagHorizontal, 0);
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, fontMetrics().elidedText(m_text, Qt::ElideRight, text.width()));
}

// ---- Decoration ----

Decoration::Decoration(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    // Taps pass through to whatever lies beneath, and a11y::hide keeps the widget from readers.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::hide(this);
}

// ---- RoundedPicture ----

RoundedPicture::RoundedPicture(int side, double radius, QWidget* parent) : Decoration(side, parent), m_radius(radius) {}

void RoundedPicture::setName(const QString& name)
{
    if (name == m_name)
        return;
    // Clearing the cache forces a reload under the new name at the next paint.
    m_name = name;
    m_cache = QImage();
    update();
}

void RoundedPicture::paintEvent(QPaintEvent*)
{
    const qreal dpr = density(this);
    // The image loads on the first paint, after a name change, or when the density changes, for
    // example on a move to another screen. It loads at the size the widget has at that moment.
    if (m_cache.isNull() || m_cache.devicePixelRatio() != dpr)
        m_cache = assets::image(m_name, size(), dpr);
    // A name with no image draws nothing; the cache stays null, so every later paint tries to load
    // it again.
    if (m_cache.isNull())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    // Clipping to the rounded square cuts the image's corners.
    p.setClipPath(clip);
    p.drawImage(QRectF(rect()), m_cache);
}

// ---- IdentityOverlay ----

IdentityOverlay::IdentityOverlay(std::optional<AppearanceColor> backdrop, QWidget* parent)
    : ModalLayer(parent), m_backdrop(std::move(backdrop))
{
    view::followAppearance(this, [this] { update(); });
}

void IdentityOverlay::paintEvent(QPaintEvent*)
{
    // With no backdrop nothing is painted, so whatever lies under the layer shows through.
    if (m_backdrop)
        QPainter(this).fillRect(rect(), m_backdrop->resolved());
}

namespace identity_ui {

AppearanceColor systemBackground()
{
    return {Qt::white, Qt::black};
}

}  // namespace identity_ui
