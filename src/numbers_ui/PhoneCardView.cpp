/*
 * Draws the current-number card and keeps its height fitted to its width. `refresh` reads the
 * country and number from the request view model whenever either changes, lays the number into the
 * country's mask, gives that masked text to the QR child, then fits the height and repaints. The
 * height comes from the masked number wrapped into the room beside the code: `cardHeight` asks the
 * cached `numberLines`, and `followHeight` applies the result on each refresh and resize. The flag
 * is drawn once per flag and pixel density into a pixmap that every paint then copies.
 */
#include "numbers_ui/PhoneCardView.h"

#include "ui/effects/SoftShadow.h"

#include <QPainter>
#include <QPainterPath>

#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/QRCodeGeneratorView.h"
#include "ui/text/WrappedText.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/accessibility/Focus.h"

namespace {

// The single-line card height: 2 × 10 + 70 = 90 points, the code square with its padding above and
// below.
constexpr int kCardHeight = 2 * PhoneCardView::kPadding + PhoneCardView::kQRSize;
constexpr int kBorder = 1;  // the card stands 1 point in from its frame on every side

QFont flagFont()
{
    return systemFont(14);
}

QFont nameFont()
{
    return systemFont(10, QFont::Light);
}

QFont numberFont()
{
    return systemFont(25, QFont::Bold);
}

QFont hintFont()
{
    return systemFont(10, QFont::Light);
}

}  // namespace

PhoneCardView::PhoneCardView(RequestViewModel* requestVM, CopyViewModel* copyVM, QWidget* parent)
    : CardButton(parent), m_requestVM(requestVM), m_copyVM(copyVM)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // At this point `m_masked` is still empty, so the number is one line and the height is 90 + 2
    // × 1 = 92; `refresh` below corrects it through `followHeight`.
    setFixedHeight(sizeHint().height());
    // Must exist before `refresh()` runs below, which sets its content and visibility.
    m_qr = new QRCodeGeneratorView(QString(), Qt::white, kQRSize, kQRCornerRadius, this);
    connect(this, &QAbstractButton::clicked, this, &PhoneCardView::copyNumber);
    if (m_requestVM) {
        connect(m_requestVM, &RequestViewModel::currentCountryChanged, this, &PhoneCardView::refresh);
        connect(m_requestVM, &RequestViewModel::currentNumberChanged, this, &PhoneCardView::refresh);
    }
    refresh();
}

QSize PhoneCardView::sizeHint() const
{
    return {390, cardHeight(390) + 2 * kBorder};
}

QRectF PhoneCardView::cardRect() const
{
    // The card starts one border in from the side padding and one point from the top; its width
    // shrinks with the view's.
    return QRectF(horizontalPadding + kBorder, kBorder, cardWidth(width()), cardHeight(width()));
}

qreal PhoneCardView::cardWidth(int width)
{
    // Clamped at zero so a view narrower than its padding gives an empty card rather than a
    // negative width.
    return std::max<qreal>(0, width - 2 * (horizontalPadding + kBorder));
}

// The number's lines in the room the column has beside the code: it wraps rather than being cut.
const wrapped::Lines& PhoneCardView::numberLines(int width) const
{
    // The wrap width is held at 1 or more, because the room can be zero or negative in a very
    // narrow view.
    return m_numberLines.lines(m_masked, numberFont(), std::max(1, int(numberRoom(width))));
}

qreal PhoneCardView::numberRoom(int width)
{
    // The card width less both paddings (20), the code (70) and an 8-point gap: cardWidth − 98.
    // `paintEvent` uses the same right edge, so the two must change together.
    return cardWidth(width) - 2 * kPadding - kQRSize - 8;
}

// As high as the code with its padding; a number that takes more than one line makes the card
// grow so that the column stands whole above the hint in the bottom corner.
int PhoneCardView::cardHeight(int width) const
{
    const wrapped::Lines& lines = numberLines(width);
    // A number on one line keeps the fixed 90-point card.
    if (lines.count() <= 1)
        return kCardHeight;
    const qreal column = QFontMetricsF(flagFont()).height() + lines.height();
    const qreal hint = QFontMetricsF(hintFont()).height();
    // The column stands from the top, then a 4-point gap, the hint and the bottom padding. With a
    // 70-point column and a 12-point hint, ceil(10 + 70 + 4 + 12 + 10) = 106, which beats 90; the
    // card is never lower than 90.
    return std::max(kCardHeight, int(std::ceil(kPadding + column + 4 + hint + kPadding)));
}

bool PhoneCardView::showsNumberWhole() const
{
    const wrapped::Lines& lines = numberLines(width());
    // Whole means the wrapper neither cut the text nor made any line wider than the room.
    return !lines.cut && lines.widest <= numberRoom(width());
}

void PhoneCardView::followHeight()
{
    const int height = cardHeight(width()) + 2 * kBorder;
    // Only a real change of height resets the fixed height, so a resize that leaves the height
    // alone does not lay the parent out again.
    if (height != this->height())
        setFixedHeight(height);
}

const PhoneCardView::FlagPicture& PhoneCardView::flagPicture(qreal dpr) const
{
    const QString flag = countryFlag();
    // The cached picture is reused while both the flag text and the density match.
    if (m_flag.dpr == dpr && m_flag.flag == flag)
        return m_flag;
    // A flag is shaped from a colour font: measured and drawn here once, then only copied.
    const QFontMetricsF metrics(flagFont());
    m_flag.flag = flag;
    m_flag.dpr = dpr;
    m_flag.width = metrics.horizontalAdvance(flag);
    m_flag.height = metrics.height();
    // The box is one point wider than the measured advance, which leaves room at the glyph's right
    // edge.
    const QSizeF box(m_flag.width + 1, m_flag.height);
    // Sized in device pixels, then given the ratio, so the pixmap draws at its size in points and
    // stays sharp on dense screens.
    m_flag.picture = QPixmap((box * dpr).toSize());
    m_flag.picture.setDevicePixelRatio(dpr);
    m_flag.picture.fill(Qt::transparent);
    // With no flag the pixmap stays transparent but keeps the font's height, so the column below
    // keeps its place.
    if (!flag.isEmpty()) {
        QPainter p(&m_flag.picture);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        p.setPen(Qt::white);
        p.setFont(flagFont());
        p.drawText(QRectF(QPointF(0, 0), box), Qt::AlignLeft | Qt::AlignVCenter, flag);
    }
    ++m_flagLayouts;
    return m_flag;
}

QString PhoneCardView::countryFlag() const
{
    return m_country ? m_country->icon : QString();
}

QString PhoneCardView::countryTitle() const
{
    return m_country ? m_country->name.toUpper() : QString();
}

QString PhoneCardView::maskedNumber() const
{
    return m_masked;
}

void PhoneCardView::refresh()
{
    // Without a view model the card has no country and shows nothing.
    m_country = m_requestVM ? m_requestVM->currentCountry() : std::nullopt;
    const QString number =
        m_requestVM && m_requestVM->currentNumber() ? m_requestVM->currentNumber()->number : QString();
    // Without a country the masked text is empty, so the QR child gets no content and the card
    // stays empty.
    m_masked = m_country ? StringEx::applyingMask(number, m_country->format, QLatin1Char('X')) : QString();
    m_qr->setContent(m_masked);
    followHeight();
    m_qr->setVisible(m_country.has_value());
    // A disabled card takes neither taps nor keys, so an empty card can never reach `copyNumber`.
    setEnabled(m_country.has_value());
    a11y::name(this, m_masked.isEmpty() ? tr("No number") : m_masked,
               m_country ? m_country->name + QStringLiteral(". ") + tr("Tap to copy!") : QString());
    update();
}

void PhoneCardView::copyNumber()
{
    // Nothing to copy is no copy: no toast for an empty clipboard.
    if (!m_requestVM || !m_requestVM->currentNumber() || !m_copyVM)
        return;
    // The raw number is copied, not the masked text the card shows.
    m_copyVM->copy(m_requestVM->currentNumber()->number);
}

bool PhoneCardView::hitButton(const QPoint& pos) const
{
    // Taps in the side padding outside the card do not press it.
    return cardRect().contains(pos);
}

void PhoneCardView::resizeEvent(QResizeEvent* event)
{
    CardButton::resizeEvent(event);
    followHeight();
    const QRectF card = cardRect();
    // The code sits in the card's top-right corner, inside the padding; it moves with the width,
    // and `followHeight` runs first because a new height does not move it.
    m_qr->move(int(card.right() - kPadding - kQRSize), int(card.top() + kPadding));
}

void PhoneCardView::paintShadow(QPainter& painter, QPointF cardOrigin)
{
    // An empty or hidden card casts no shadow.
    if (!m_country || !isVisible())
        return;
    softshadow::paint(painter, QRectF(cardOrigin, cardRect().size()), softshadow::CornerRadii::all(kCornerRadius),
                      QColor(0, 0, 0, int(0.2 * 255)), 4, QPointF(0, 4));
}

void PhoneCardView::paintEvent(QPaintEvent*)
{
    // Without a country nothing is drawn, not even the card's outline.
    if (!m_country)
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A pressed card is dimmed.
    if (isDown())
        p.setOpacity(0.7);
    const QRectF card = cardRect();
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);

    p.fillPath(shape, QColor(255, 255, 255, int(0.12 * 255)));
    p.setPen(QPen(QColor(255, 255, 255, int(0.2 * 255)), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // The text column, centred beside the code.
    const FlagPicture& flag = flagPicture(devicePixelRatioF());
    const wrapped::Lines& lines = numberLines(width());
    const qreal columnHeight = flag.height + lines.height();
    const qreal left = card.left() + kPadding;
    // The same right edge `numberRoom` measures, 8 points left of the code.
    const qreal right = card.right() - kPadding - kQRSize - 8;
    // Centred beside the code; a number on several lines stands from the top, above the hint.
    qreal y = card.top() + kPadding + (lines.count() <= 1 ? (kQRSize - columnHeight) / 2 : 0);
    p.setPen(Qt::white);
    p.drawPixmap(QPointF(left, y), flag.picture);
    p.setFont(nameFont());
    // The 4-point gap after the flag is left out when there is no flag, so the name starts at the
    // left edge.
    const qreal nameLeft = left + flag.width + (flag.flag.isEmpty() ? 0 : 4);
    p.drawText(QRectF(nameLeft, y, std::max<qreal>(0, right - nameLeft), flag.height),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(nameFont()).elidedText(countryTitle(), Qt::ElideRight, std::max<qreal>(0, right - nameLeft)));
    y += flag.height;
    p.setFont(numberFont());
    wrapped::paint(p, lines, QRectF(left, y, std::max<qreal>(0, right - left), lines.height()));

    // The hint over the bottom leading corner.
    const QFontMetricsF hintMetrics(hintFont());
    p.setFont(hintFont());
    p.setPen(QColor(255, 255, 255, int(0.5 * 255)));
    // The hint box spans half the card's width and sits on the bottom padding.
    p.drawText(QRectF(card.left() + kPadding, card.bottom() - kPadding - hintMetrics.height(),
                      card.width() / 2, hintMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, tr("Tap to copy!"));

    a11y::paintFocusRing(p, this, card, kCornerRadius, Qt::white);
}
