/*
 * Draws a toast overlay that follows the model's copied flag. The constructor fills the parent,
 * builds a hidden announcer child and connects the model's two signals. refresh() starts a spring
 * on the "presence" property, which reaches setPresence(); that stores the value, decides
 * visibility and repaints. paintEvent draws the shadow, gradient shape, symbol and text at
 * toastRect(), faded by presence. The announcer is moved to toastRect() whenever the width or top
 * inset changes, so it stays over the toast.
 */
#include "ui/indicators/CopiedView.h"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>

#include "ui/motion/Animation.h"
#include "ui/assets/Assets.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/view/Geometry.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/effects/SoftShadow.h"
#include "core/Fonts.h"
#include "ui/effects/SoftShadow.h"

namespace {

constexpr int kSymbolSide = 20;
constexpr int kSymbolGap = 8;
constexpr qreal kCornerRadius = 4;

QFont toastFont()
{
    return styleFont(TextStyle::Body);
}

QPainterPath toastShape(const QSizeF& size)
{
    QPainterPath p;
    p.addRoundedRect(QRectF(QPointF(0, 0), size), kCornerRadius, kCornerRadius);
    return p;
}

}  // namespace

CopiedView::CopiedView(CopyViewModel* copyVM, QWidget* parent) : QWidget(parent), m_model(copyVM)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view::fillParent(this);
    m_announcer = new QWidget(this);
    m_announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::setRole(m_announcer, QAccessible::AlertMessage);
    a11y::name(m_announcer, kText);
    if (m_model) {
        connect(m_model, &CopyViewModel::copiedChanged, this, &CopiedView::refresh);
        connect(m_model, &CopyViewModel::copyMade, this, &CopiedView::announce);
    }
    // Starts in the model's current state with no spring: presence jumps straight to 1 or 0.
    m_shown = m_model && m_model->copied();
    m_presence = m_shown ? 1 : 0;
    m_announcer->hide();  // shown by each copy
    setVisible(m_shown);
}

void CopiedView::announce()
{
    // A hidden or covered view says nothing, so readers hear only a toast that can be seen.
    if (!isVisible() || a11y::isCovered(this))
        return;
    // Shown anew by the alert, so that it is said again for a copy made while the toast is up.
    m_announcer->setGeometry(toastRect());
    a11y::alert(m_announcer);
}

void CopiedView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_announcer->setGeometry(toastRect());
}

void CopiedView::setTopInset(int inset)
{
    // A negative inset is clamped to 0, so the toast never starts above the view's top edge.
    m_topInset = std::max(0, inset);
    m_announcer->setGeometry(toastRect());
    update();
}

void CopiedView::refresh()
{
    const bool shown = m_model && m_model->copied();
    // An unchanged flag returns early, so a repeated signal does not restart a spring already
    // under way.
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (!shown)
        m_announcer->hide();  // fading out, the toast is no longer there to read
    if (shown) {
        // Raising first keeps the toast above siblings added after this view.
        raise();
        show();
    }
    animation::spring(this, "presence", shown ? 1.0 : 0.0, Spring::standard());
}

void CopiedView::setPresence(qreal presence)
{
    m_presence = presence;
    // A spring overshoots a little around 0 on its way out; below a trace it is gone.
    setVisible(m_shown || m_presence > 0.002);
    update();
}

QSize CopiedView::toastSize() const
{
    const QFontMetrics fm(toastFont());
    // The content height is the larger of the symbol and a text line: with a 17-point line it is
    // 20, giving a toast 40 high.
    const int content = std::max(kSymbolSide, fm.height());
    return {2 * kPadding + kSymbolSide + kSymbolGap + fm.horizontalAdvance(kText), 2 * kPadding + content};
}

QRect CopiedView::toastRect() const
{
    const QSize s = toastSize();
    // Centred across the view: a width of 400 and a toast of 180 put its left edge at 110.
    return {(width() - s.width()) / 2, m_topInset, s.width(), s.height()};
}

void CopiedView::paintEvent(QPaintEvent*)
{
    // Clamped because the spring can pass either end; a value at or below 0 paints nothing.
    const qreal opacity = std::clamp<qreal>(m_presence, 0, 1);
    if (opacity <= 0)
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity);

    // It fades in and out where it stands.
    const QRect toast = toastRect();
    p.translate(toast.topLeft());
    const QSizeF size(toast.size());

    // The symbol is rendered at the device pixel ratio, so it stays sharp on high-density screens.
    const qreal dpr = view::pixelRatio(p);
    softshadow::paint(p, QRectF(QPointF(0, 0), size), softshadow::CornerRadii::all(kCornerRadius),
                      QColor(0, 0, 0, qRound(0.12 * 255)), 6, QPointF(0, 12));

    // Teal at the bottom-leading corner to a soft green at the top-trailing corner.
    QLinearGradient gradient(QPointF(0, size.height()), QPointF(size.width(), 0));
    gradient.setColorAt(0, QColor(14, 210, 180));
    gradient.setColorAt(1, QColor::fromRgbF(0.609938f, 0.854902f, 0.478431f));
    p.fillPath(toastShape(size), gradient);

    const QPixmap symbol =
        assets::symbol(QStringLiteral("checkmark.seal.fill"), Qt::white, QSize(kSymbolSide, kSymbolSide), dpr);
    const qreal symbolTop = (size.height() - kSymbolSide) / 2;
    p.drawPixmap(QRectF(kPadding, symbolTop, kSymbolSide, kSymbolSide), symbol, QRectF(symbol.rect()));

    p.setFont(toastFont());
    p.setPen(Qt::white);
    // The text gets the width left after both paddings, the symbol and the gap.
    const QRectF textRect(kPadding + kSymbolSide + kSymbolGap, 0, size.width() - 2 * kPadding - kSymbolSide - kSymbolGap,
                          size.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, kText);
}
