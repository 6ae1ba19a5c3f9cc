/*
 * Shows a country's numbers as cards in a two-row grid inside a sideways strip, and hides itself
 * when nothing besides the current number is offered. setNumbers rebuilds only when the country or
 * the list changes. It reuses cards by their row key, creates the missing ones, deletes those no
 * longer listed, and lays out the grid again only when the key order changed. A card's click
 * reports the card's phone through onTap.
 */
#include "numbers_ui/SuggestedNumbersView.h"

#include <QGridLayout>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/SidewaysScrollArea.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"

SuggestedNumbersView::SuggestedNumbersView(std::function<void(const PhoneNumber&)> onTap, QWidget* parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, int(horizontalPadding), 0, 0);
    column->setSpacing(6);
    m_title = new PlainLabel(tr("Simular Numbers"));
    m_title->setFont(styleFont(TextStyle::Title3, QFont::Bold));
    m_title->setContentsMargins(int(horizontalPadding), 0, int(horizontalPadding), 0);
    column->addWidget(m_title);

    m_scroll = new SidewaysScrollArea;
    // Two rows of 44 plus one gap of 6 give a height of 94.
    m_scroll->setFixedHeight(kRows * kRowHeight + (kRows - 1) * 6);
    a11y::name(m_scroll, tr("Simular Numbers"));
    m_grid = new QWidget;
    m_grid->setAutoFillBackground(false);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(int(horizontalPadding) + 10, 0, int(horizontalPadding), 0);
    m_gridLayout->setHorizontalSpacing(kColumnSpacing);
    m_gridLayout->setVerticalSpacing(6);
    m_gridLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(m_grid);
    m_grid->setAutoFillBackground(false);  // the scroll area turns it on
    column->addWidget(m_scroll);

    // Starts hidden; setNumbers shows it once something is offered.
    hide();
    refresh();
    view::followAppearance(this, [this] { refresh(); });
}

void SuggestedNumbersView::refresh()
{
    view::setTextColor(m_title, themeColors().labelColor.resolved());
}

void SuggestedNumbersView::setNumbers(const std::optional<Country>& country, const QList<PhoneNumber>& numbers,
                                      const std::optional<PhoneNumber>& current)
{
    // An offer needs a country and some number other than the current one: [A] with current A
    // offers nothing, while [A, B] offers.
    bool offers = false;
    if (country) {
        for (const PhoneNumber& phone : numbers) {
            if (!current || phone.number != current->number) {
                offers = true;
                break;
            }
        }
    }
    // Without a country the list counts as empty, so every card is deleted.
    const QList<PhoneNumber> shown = country ? numbers : QList<PhoneNumber>();
    if (country != m_country || shown != m_numbers) {
        m_country = country;
        m_numbers = shown;
        QHash<QString, NumberCardView*> kept;
        QList<QString> order;
        for (const PhoneNumber& phone : m_numbers) {
            const QString key = NumberCardView::rowKey(phone);
            if (kept.contains(key))
                continue;  // a number listed twice gets one card
            // take removes a reused card from m_cards, so whatever remains there afterwards is
            // exactly the set of cards to delete.
            NumberCardView* card = m_cards.take(key);
            if (card) {
                card->setCountry(*m_country);
                card->setPhone(phone);
            } else {
                card = new NumberCardView(*m_country, phone, m_grid);
                card->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // as wide as its number
                card->setFixedHeight(kRowHeight);
                // The phone is read at click time, so a reused card reports its updated number.
                connect(card, &QAbstractButton::clicked, this, [this, card] {
                    if (m_onTap)
                        m_onTap(card->phone());
                });
            }
            kept.insert(key, card);
            order.append(key);
        }
        qDeleteAll(m_cards);
        m_cards = kept;
        // When the order is unchanged the grid stays as it is, since setPhone has already updated
        // the reused cards in place.
        if (order != m_order) {
            m_order = order;
            for (NumberCardView* card : std::as_const(m_cards))
                m_gridLayout->removeWidget(card);
            for (int i = 0; i < m_order.size(); ++i)
                m_gridLayout->addWidget(m_cards.value(m_order.at(i)), i % kRows, i / kRows, Qt::AlignCenter);
        }
    }
    m_offers = offers;
    // setVisible is called only when the visibility has to flip.
    if (isHidden() == offers)
        setVisible(offers);
}

QList<NumberCardView*> SuggestedNumbersView::cards() const
{
    QList<NumberCardView*> out;
    for (const QString& key : m_order)
        out.append(m_cards.value(key));
    return out;
}

NumberCardView* SuggestedNumbersView::card(const QString& number) const
{
    // This searches linearly by raw number rather than by row key, returning the first match or
    // null when there is none.
    for (NumberCardView* card : std::as_const(m_cards))
        if (card->phone().number == number)
            return card;
    return nullptr;
}
