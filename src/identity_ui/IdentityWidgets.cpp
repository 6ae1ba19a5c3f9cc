#include "identity_ui/IdentityWidgets.h"

#include "ui/ProgressView.h"

#include <QFocusEvent>
#include <QGraphicsOpacityEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "core/Fonts.h"
#include "ui/Accessibility.h"
#include "ui/Animation.h"
#include "ui/Assets.h"
#include "ui/Extensions.h"
#include "ui/SoftShadow.h"

namespace {

// Pictures are drawn at twice the size at least, so they stay sharp in a picture taken at a higher
// density than the screen's.
qreal density(const QWidget* widget)
{
    return std::max<qreal>(widget->devicePixelRatioF(), 2);
}


}  // namespace

// ---- LineCache ----

const QStringList& LineCache::lines(const QString& text, const QFont& font, int width, int maxLines) const
{
    constexpr qsizetype kWidthsKept = 4;
    if (text != m_text || maxLines != m_maxLines || font != m_font) {
        m_text = text;
        m_font = font;
        m_maxLines = maxLines;
        m_entries.clear();
    }
    for (const Entry& e : std::as_const(m_entries))
        if (e.width == width)
            return e.lines;
    if (m_entries.size() == kWidthsKept)
        m_entries.removeFirst();
    m_entries.append({width, identity_ui::layoutLines(text, font, width, maxLines)});
    return m_entries.last().lines;
}

// ---- GradientButton ----

GradientButton::GradientButton(const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_leading(themeColors().mainDarkColor), m_trailing(themeColors().mainLightColor)
{
    setText(title);
    setFont(styleFont(TextStyle::Body, QFont::Bold));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    identity_ui::trackFocusReason(this);
    m_spinner = new ActivityIndicator(this);
    m_spinner->setColor(QColor(Qt::white));
    m_spinner->hide();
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
    if (radius == m_radius)
        return;
    m_radius = radius;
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
    m_spinner->setVisible(busy);
    update();
}

bool GradientButton::isBusy() const
{
    return !m_spinner->isHidden();
}

void GradientButton::setShadow(const AppearanceColor& color, double opacity, double radius, double offsetY)
{
    m_shadowColor = color;
    m_shadowOpacity = opacity;
    view::dropShadow(this, color.resolved(), radius, QSizeF(0, offsetY), static_cast<float>(opacity),
                     radiusFor(QRectF(rect())));
}

void GradientButton::setDrawOpacity(qreal opacity)
{
    if (qFuzzyCompare(opacity, m_drawOpacity))
        return;
    m_drawOpacity = opacity;
    update();
}

void GradientButton::refresh()
{
    if (m_shadowColor) {
        if (DropShadow* shadow = DropShadow::of(this))
            shadow->setColor(withOpacity(m_shadowColor->resolved(), m_shadowOpacity));
    }
    update();
}

QSize GradientButton::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 40, 40};
}

double GradientButton::radiusFor(const QRectF& r) const
{
    const double capsule = std::min(r.width(), r.height()) / 2;
    return m_radius ? std::min(*m_radius, capsule) : capsule;
}

void GradientButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    const QSize spinner = m_spinner->sizeHint();
    m_spinner->setGeometry(QRect(QPoint((width() - spinner.width()) / 2, (height() - spinner.height()) / 2), spinner));
}

void GradientButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setOpacity(m_drawOpacity * (isDown() ? 0.7 : 1.0));
    const QRectF r(rect());
    const double radius = radiusFor(r);
    QLinearGradient gradient(r.topLeft(), r.topRight());
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    gradient.setColorAt(0, (rtl ? m_trailing : m_leading).resolved());
    gradient.setColorAt(1, (rtl ? m_leading : m_trailing).resolved());
    QPainterPath shape;
    shape.addRoundedRect(r, radius, radius);
    p.fillPath(shape, gradient);
    if (!isBusy()) {
        if (!m_symbol.isEmpty()) {
            const QSize side(m_symbolSide, m_symbolSide);
            const QPixmap symbol = assets::symbol(m_symbol, Qt::white, side, density(this));
            p.drawPixmap(QRect(QPoint((width() - side.width()) / 2, (height() - side.height()) / 2), side), symbol);
        } else {
            p.setPen(Qt::white);
            const int room = std::max(0, width() - 2 * static_cast<int>(radius) / 2 - 16);
            p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine,
                       fontMetrics().elidedText(text(), Qt::ElideRight, room));
        }
    }
    if (identity_ui::showsFocusRing(this))
        a11y::paintFocusRing(p, r, radius, themeColors().accentColor.resolved());
}

// ---- TapToCopyText ----

TapToCopyText::TapToCopyText(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    identity_ui::trackFocusReason(this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
    m_maxLines = std::max(0, lines);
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
    if (text == this->text())
        return;
    setText(text);
    a11y::name(this, text);
    updateGeometry();
    update();
}

QStringList TapToCopyText::linesFor(int width) const
{
    return m_lines.lines(text(), font(), width - 2 * m_padding, m_maxLines);
}

int TapToCopyText::heightForWidth(int width) const
{
    const qsizetype count = std::max<qsizetype>(1, linesFor(width).size());
    return static_cast<int>(count) * fontMetrics().lineSpacing() + 2 * m_padding;
}

QSize TapToCopyText::sizeHint() const
{
    int widest = 0;
    for (const QString& line : text().split(QLatin1Char('\n')))
        widest = std::max(widest, fontMetrics().horizontalAdvance(line));
    const int w = widest + 2 * m_padding + 1;
    return {w, heightForWidth(w)};
}

QSize TapToCopyText::minimumSizeHint() const
{
    return {2 * m_padding + fontMetrics().averageCharWidth() * 3, fontMetrics().lineSpacing() + 2 * m_padding};
}

void TapToCopyText::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isDown())
        p.setOpacity(0.6);
    const QRectF r(rect());
    if (m_capsule) {
        QPainterPath capsule;
        const double radius = std::min(r.height(), r.width()) / 2;
        capsule.addRoundedRect(r, radius, radius);
        p.fillPath(capsule, *m_capsule);
    }
    p.setPen(m_textColor);
    p.setFont(font());
    const QRect box = rect().adjusted(m_padding, m_padding, -m_padding, -m_padding);
    identity_ui::paintLines(p, linesFor(width()), box, m_alignment);
    if (identity_ui::showsFocusRing(this))
        a11y::paintFocusRing(p, r, m_capsule ? std::min(r.height(), r.width()) / 2 : 6,
                             themeColors().accentColor.resolved());
}

// ---- LinesLabel ----

LinesLabel::LinesLabel(int maxLines, QWidget* parent) : QWidget(parent), m_maxLines(maxLines)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    a11y::setRole(this, QAccessible::StaticText);
    m_color = systemColors().label.resolved();
}

void LinesLabel::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    a11y::name(this, text);
    updateGeometry();
    update();
}

void LinesLabel::setTextAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void LinesLabel::setTextColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

QStringList LinesLabel::linesFor(int width) const
{
    return m_lines.lines(m_text, font(), width, m_maxLines);
}

int LinesLabel::heightForWidth(int width) const
{
    return static_cast<int>(std::max<qsizetype>(1, linesFor(width).size())) * fontMetrics().lineSpacing();
}

QSize LinesLabel::sizeHint() const
{
    const int w = fontMetrics().horizontalAdvance(m_text) + 1;
    return {w, heightForWidth(w)};
}

QSize LinesLabel::minimumSizeHint() const
{
    return {0, fontMetrics().lineSpacing()};
}

void LinesLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(m_color);
    p.setFont(font());
    identity_ui::paintLines(p, linesFor(width()), rect(), m_alignment);
}

// ---- TagView ----

namespace {
constexpr int kTagVertical = 6;
constexpr int kTagHorizontal = 8;
}  // namespace

TagView::TagView(QWidget* parent) : QWidget(parent)
{
    setFont(styleFont(TextStyle::Caption2));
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
    return {fontMetrics().horizontalAdvance(m_text) + 2 * kTagHorizontal + 1,
            fontMetrics().height() + 2 * kTagVertical};
}

void TagView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    p.setOpacity(0.5);
    const QRectF r(rect());
    const QColor label = systemColors().label.resolved();
    QPainterPath capsule;
    capsule.addRoundedRect(r, r.height() / 2, r.height() / 2);
    p.fillPath(capsule, withOpacity(label, 0.1));
    p.setPen(label);
    const QRect text = rect().adjusted(kTagHorizontal, 0, -kTagHorizontal, 0);
    p.drawText(text, Qt::AlignCenter | Qt::TextSingleLine, fontMetrics().elidedText(m_text, Qt::ElideRight, text.width()));
}

// ---- Decoration ----

Decoration::Decoration(int side, QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::hide(this);
}

// ---- RoundedPicture ----

RoundedPicture::RoundedPicture(int side, double radius, QWidget* parent) : Decoration(side, parent), m_radius(radius) {}

void RoundedPicture::setName(const QString& name)
{
    if (name == m_name)
        return;
    m_name = name;
    m_cache = QImage();
    update();
}

void RoundedPicture::paintEvent(QPaintEvent*)
{
    const qreal dpr = density(this);
    if (m_cache.isNull() || m_cache.devicePixelRatio() != dpr)
        m_cache = assets::image(m_name, size(), dpr);
    if (m_cache.isNull())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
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
    if (m_backdrop)
        QPainter(this).fillRect(rect(), m_backdrop->resolved());
}

namespace identity_ui {

namespace {

const char kKeyboardFocus[] = "identityKeyboardFocus";

// Whether the focus was last moved by the keyboard. Focus that code moves (into an overlay that
// has just opened, say) keeps the way it was moved before: a ring after a Tab, none after a tap.
bool g_keyboardFocus = false;

class FocusReasonNote : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            switch (static_cast<QFocusEvent*>(event)->reason()) {
            case Qt::TabFocusReason:
            case Qt::BacktabFocusReason:
            case Qt::ShortcutFocusReason:
                g_keyboardFocus = true;
                break;
            case Qt::MouseFocusReason:
            case Qt::ActiveWindowFocusReason:
            case Qt::PopupFocusReason:
                g_keyboardFocus = false;
                break;
            default:
                break;
            }
            watched->setProperty(kKeyboardFocus, g_keyboardFocus);
        }
        return false;
    }
};

}  // namespace

void trackFocusReason(QWidget* control)
{
    static FocusReasonNote note;
    control->installEventFilter(&note);
}

bool showsFocusRing(const QWidget* control)
{
    return control->hasFocus() && control->property(kKeyboardFocus).toBool();
}

QStringList layoutLines(const QString& text, const QFont& font, int width, int maxLines)
{
    const int room = std::max(1, width);
    const QFontMetrics metrics(font);
    QStringList lines;
    // Each paragraph (the text's own line breaks) is laid out on its own.
    const QStringList paragraphs = text.split(QLatin1Char('\n'));
    for (qsizetype para = 0; para < paragraphs.size(); ++para) {
        const QString& paragraph = paragraphs.at(para);
        QTextLayout layout(paragraph, font);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(room);
            if (maxLines > 0 && lines.size() == maxLines - 1) {
                // The last line allowed takes the rest of the text, cut with "…" when it is longer.
                QString rest = paragraph.mid(line.textStart());
                for (qsizetype more = para + 1; more < paragraphs.size(); ++more)
                    rest += QLatin1Char(' ') + paragraphs.at(more);
                lines << metrics.elidedText(rest, Qt::ElideRight, room);
                layout.endLayout();
                return lines;
            }
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            while (piece.endsWith(QLatin1Char(' ')))
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines << QString();
    }
    return lines;
}

void paintLines(QPainter& painter, const QStringList& lines, const QRect& box, Qt::Alignment alignment)
{
    const int spacing = painter.fontMetrics().lineSpacing();
    const int block = static_cast<int>(lines.size()) * spacing;
    int y = alignment & Qt::AlignVCenter ? box.top() + (box.height() - block) / 2 : box.top();
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask;
    for (const QString& line : lines) {
        painter.drawText(QRect(box.left(), y, box.width(), spacing), int(horizontal | Qt::AlignVCenter), line);
        y += spacing;
    }
}

void fade(QWidget* widget, bool visible)
{
    QSizePolicy policy = widget->sizePolicy();
    if (!policy.retainSizeWhenHidden()) {
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    if (!visible) {
        widget->setGraphicsEffect(nullptr);
        widget->hide();
        return;
    }
    if (!widget->isHidden())
        return;
    widget->show();
    if (!animation::enabled())
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0);
    widget->setGraphicsEffect(effect);
    if (QPropertyAnimation* in = animation::spring(effect, "opacity", 1.0))
        QObject::connect(in, &QAbstractAnimation::finished, widget, [widget, effect] {
            if (widget->graphicsEffect() == effect)
                widget->setGraphicsEffect(nullptr);
        });
}

AppearanceColor systemBackground()
{
    return {Qt::white, Qt::black};
}

}  // namespace identity_ui
