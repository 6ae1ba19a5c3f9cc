#pragma once

#include <QHash>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

#include "numbers/Records.h"

class NumberCardView;
class PlainLabel;
class QGridLayout;
class QScrollArea;

// "Simular Numbers" under the senders: other numbers of the current country, two rows of number
// cards that scroll sideways, each card as wide as its number and each a tap away from being taken. The view shows only while the
// numbers, less the current number, are not empty (the current number still has its card among
// the others then). Cards are made once per number and kept while it is listed; a tap runs
// `onTap` with the card's number.
class SuggestedNumbersView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 44;
    static constexpr int kColumnSpacing = 10;
    static constexpr int kRows = 2;

    explicit SuggestedNumbersView(std::function<void(const PhoneNumber&)> onTap, QWidget* parent = nullptr);

    // The numbers to offer, of `country`, with the current number (none without one).
    void setNumbers(const std::optional<Country>& country, const QList<PhoneNumber>& numbers,
                    const std::optional<PhoneNumber>& current);

    // Whether the section has anything to offer (it hides itself otherwise).
    bool offersNumbers() const { return m_offers; }
    // The cards in order.
    QList<NumberCardView*> cards() const;
    NumberCardView* card(const QString& number) const;
    PlainLabel* title() const { return m_title; }

    // Re-applies the title's colour.
    void refresh();

private:
    std::function<void(const PhoneNumber&)> m_onTap;
    std::optional<Country> m_country;
    QList<PhoneNumber> m_numbers;
    bool m_offers = false;
    PlainLabel* m_title = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_grid = nullptr;
    QGridLayout* m_gridLayout = nullptr;
    QHash<QString, NumberCardView*> m_cards;  // by number's key
    QList<QString> m_order;
};
