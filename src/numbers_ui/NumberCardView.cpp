/*
 * Draws one number card and keeps its accessible name current. The constructor and the setters
 * store the country and phone, then updateName refreshes the name, geometry and paint. Painting
 * sets out flag, prefix, number and signal icon from left to right. numberLeft and numberRoom give
 * the number's start and width, so sizeHint, showsNumberWhole and paintEvent all agree on them.
 * The signal icons are tinted and drawn through a pixmap cache.
 */
#include "numbers_ui/NumberCardView.h"

#include <QPainter>
#include <QRandomGenerator>

#include <cmath>

#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/accessibility/Focus.h"

namespace {

constexpr qreal kClipRadius = 4;
constexpr qreal kStrokeRadius = 6;

QFont prefixFont()
{
    return systemFont(20, QFont::Black);
}

QFont numberFont()
{
    return systemFont(20, QFont::Light);
}

}  // namespace

namespace {

// A bundled picture drawn as a template in `tint`, fitted into `box`.
void paintTinted(QPainter& painter, const QString& name, const QRectF& box, const QColor& tint)
{
    const QSize size = box.size().toSize();
    const qreal dpr = view::pixelRatio(painter);
    // The key holds the picture name and the tint in hex, so each colour of a picture gets its own
    // entry.
    const QPixmap picture = cachedPixmap(QStringLiteral("tinted:%1:%2").arg(name).arg(tint.rgba(), 0, 16), size, dpr,
                                         [&](QPainter& p) {
        const QSizeF own(assets::imageSize(name));
        if (own.isEmpty())
            return;
        // Example: a 26×26 box and a 40×20 picture give 26×13, drawn 6.5 down from the box's top.
        const QSizeF fitted = own.scaled(QSizeF(size), Qt::KeepAspectRatio);
        // expandedTo asks for at least 1×1 even when scaling rounds a side down to 0.
        const QImage image = assets::tintedImage(name, fitted.toSize().expandedTo(QSize(1, 1)), dpr, tint);
        if (image.isNull())
            return;
        p.drawImage(QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                    image);
    });
    painter.drawPixmap(box.topLeft(), picture);
}

}  // namespace

NumberCardView::NumberCardView(Country country, PhoneNumber phone, QWidget* parent)
    : CardButton(parent),
      m_country(std::move(country)),
      m_phone(std::move(phone)),
      m_signalLevel(randomSignalLevel())
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    m_flag.setCountryName(m_country.name);
    updateName();
}

int NumberCardView::randomSignalLevel()
{
    // The upper bound is exclusive, so the level is 2, 3, 4 or 5.
    return QRandomGenerator::global()->bounded(2, 6);
}

QString NumberCardView::rowKey(const PhoneNumber& phone)
{
    // A phone with no website gets an empty website part, so the same number on two websites has
    // two keys.
    const QString website = phone.website ? rawValue(*phone.website) : QString();
    return website + QChar(0x1f) + phone.number;
}

QString NumberCardView::numberText(const Country& country, const PhoneNumber& phone)
{
    QString text = StringEx::applyingMask(phone.number, country.format, QLatin1Char('X'));
    // Example: prefix "+1" and masked "+1 555 0100" give " 555 0100"; an empty prefix leaves the
    // text whole.
    if (!country.prefix.isEmpty() && text.startsWith(country.prefix))
        text.remove(0, country.prefix.size());
    return text;
}

void NumberCardView::setCountry(const Country& country)
{
    // Equal input does nothing, so there is no relayout and no repaint.
    if (country == m_country)
        return;
    m_country = country;
    m_flag.setCountryName(country.name);
    updateName();
}

void NumberCardView::setPhone(const PhoneNumber& phone)
{
    if (phone == m_phone)
        return;
    m_phone = phone;
    updateName();
}

void NumberCardView::updateName()
{
    // simplified() drops the blank left after the code and closes up runs of blanks, so the name
    // reads "+1 555 0100".
    const QString shown = (m_country.prefix + numberText()).simplified();
    a11y::name(this, shown, m_country.name);
    updateGeometry();
    update();
}

qreal NumberCardView::prefixWidth() const
{
    return QFontMetricsF(prefixFont()).horizontalAdvance(m_country.prefix);
}

qreal NumberCardView::numberLeft() const
{
    // The number starts after 6, the flag, 8, 10 and the prefix's width, with 8 more only when
    // there is a prefix.
    return kLeadingPadding + CountryFlag::kWidth + kSpacing + kPrefixPadding + prefixWidth() +
           (m_country.prefix.isEmpty() ? 0 : kSpacing);
}

qreal NumberCardView::numberRoom() const
{
    const qreal signalLeft = width() - horizontalPadding - kSignalSide;
    // Never below 0 when the card is too narrow to fit the number at all.
    return std::max<qreal>(0, signalLeft - kSpacing - numberLeft());
}

bool NumberCardView::showsNumberWhole() const
{
    return QFontMetricsF(numberFont()).horizontalAdvance(numberText()) <= numberRoom();
}

// As wide as its content: the flag, the code, the whole number, the least gap before the signal
// icon, and the icon with its padding.
QSize NumberCardView::sizeHint() const
{
    const qreal numberWidth = QFontMetricsF(numberFont()).horizontalAdvance(numberText());
    return {int(std::ceil(numberLeft() + numberWidth + kSpacing + kSignalSide + horizontalPadding)), kHeight};
}

void NumberCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QColor label = themeColors().labelColor.resolved();
    // A pressed card is drawn at 60% opacity.
    if (isDown())
        p.setOpacity(0.6);

    const QRectF box(rect());
    CardFrame{withOpacity(themeColors().cardColor.resolved(), 0.5), kClipRadius, withOpacity(label, 0.12), kStrokeRadius}
        .paint(p, size());

    const qreal x = kLeadingPadding;
    m_flag.paint(p, QRectF(x, (height() - int(CountryFlag::kHeight)) / 2, CountryFlag::kWidth, CountryFlag::kHeight));

    const qreal signalLeft = width() - horizontalPadding - kSignalSide;
    p.setPen(label);
    p.setFont(prefixFont());
    p.drawText(QRectF(x + CountryFlag::kWidth + kSpacing + kPrefixPadding, 0, prefixWidth() + 1, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_country.prefix);
    p.setFont(numberFont());
    const qreal room = numberRoom();
    // The same font and room as showsNumberWhole, so the "…" appears when that test fails.
    p.drawText(QRectF(numberLeft(), 0, room, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(numberFont()).elidedText(numberText(), Qt::ElideRight, room));

    // The icon's left edge is floored to a whole pixel.
    const QRectF signal(std::floor(signalLeft), (height() - kSignalSide) / 2, kSignalSide, kSignalSide);
    // The full icon at 10% opacity serves as the track; the level's icon in teal is drawn over it.
    paintTinted(p, QStringLiteral("ic_signal"), signal, withOpacity(label, 0.1));
    paintTinted(p, QStringLiteral("ic_signal_") + QString::number(m_signalLevel), signal, themeColors().tealColor);


    // The focus ring is drawn last, so it lies on top of the card.
    a11y::paintFocusRing(p, this, box, kStrokeRadius, themeColors().accentColor.resolved());
}

