/*
 * Draws one country card and turns its taps into calls of the handler. setCountry swaps the
 * country in place, so a list can reuse one card for another row. The three rects are worked out
 * from the current size and texts at each paint: the flag from the left, the code from the right,
 * and the name in what lies between.
 */
#include "numbers_ui/CountryCardView.h"

#include <QPainter>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"

namespace {

QFont nameFont()
{
    return systemFont(18);
}

QFont prefixFont()
{
    return systemFont(15, QFont::Black);
}

}  // namespace

CountryCardView::CountryCardView(Country country, std::function<void()> tapHandler, QWidget* parent)
    : CardButton(parent), m_tapHandler(std::move(tapHandler))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    // Through a copy: the handler may well take this card's list down.
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A card made without a handler, as CountryRow makes its cards before binding them, does
        // nothing on a tap.
        if (const std::function<void()> run = m_tapHandler)
            run();
    });
    setCountry(country);
}

void CountryCardView::setCountry(const Country& country)
{
    m_country = country;
    m_flag.setCountryName(country.name);
    a11y::name(this, country.name, country.prefix);
    update();
}

QSize CountryCardView::sizeHint() const
{
    return {300, kHeight};
}

QRectF CountryCardView::flagRect() const
{
    // Centred with integer division: at the 42-point height, (42 - 30) / 2 gives 6, so the flag's
    // corner stays on whole points as CountryFlag::paint expects.
    return {kLeadingPadding, qreal((height() - int(CountryFlag::kHeight)) / 2), CountryFlag::kWidth, CountryFlag::kHeight};
}

QRectF CountryCardView::prefixRect() const
{
    const qreal w = QFontMetricsF(prefixFont()).horizontalAdvance(m_country.prefix);
    // As wide as the code's text in the heavy 15-point font, ending horizontalPadding short of the
    // right edge.
    return {width() - horizontalPadding - w, 0, w, qreal(height())};
}

QRectF CountryCardView::nameRect() const
{
    const qreal left = flagRect().right() + kSpacing;
    const qreal right = prefixRect().left() - kSpacing;
    // Clamped at zero: with a long code on a narrow card, right can fall left of left, and the
    // name then gets no room and is elided away.
    return {left, 0, std::max<qreal>(0, right - left), qreal(height())};
}

void CountryCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QColor label = themeColors().labelColor.resolved();
    // A pressed card paints everything after this, the focus ring included, at 60% opacity.
    if (isDown())
        p.setOpacity(0.6);
    CardFrame{withOpacity(themeColors().cardColor.resolved(), 0.5), kCornerRadius, withOpacity(label, 0.12), kCornerRadius}
        .paint(p, size());

    m_flag.paint(p, flagRect());

    p.setPen(label);
    p.setFont(nameFont());
    const QRectF name = nameRect();
    p.drawText(name, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(nameFont()).elidedText(m_country.name, Qt::ElideRight, name.width()));
    p.setFont(prefixFont());
    p.drawText(prefixRect(), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_country.prefix);

    a11y::paintFocusRing(p, this, QRectF(rect()), kCornerRadius, themeColors().accentColor.resolved());
}

