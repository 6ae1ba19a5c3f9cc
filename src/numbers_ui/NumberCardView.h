#pragma once

#include "numbers/Records.h"
#include "numbers_ui/CountryFlag.h"
#include "ui/controls/CardButton.h"

// The card of one offered number: the country's flag, its dialling code in heavy type, the
// number in the country's display mask without the dialling code, and a signal-strength icon.
// The card has no action of its own: its host connects `clicked` (a tap anywhere on it, Space or
// Enter) to what a tap does. The signal level is drawn once, when the card is made (2 to 5), and
// stays for the card's life. Readers meet a button named by the number as shown.
class NumberCardView : public CardButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;
    static constexpr int kLeadingPadding = 6;
    static constexpr int kPrefixPadding = 10;
    static constexpr int kSpacing = 8;
    static constexpr int kSignalSide = 26;

    NumberCardView(Country country, PhoneNumber phone, QWidget* parent = nullptr);

    const Country& country() const { return m_country; }
    const PhoneNumber& phone() const { return m_phone; }
    void setCountry(const Country& country);
    void setPhone(const PhoneNumber& phone);

    // The number as the card shows it: laid into the country's mask, with the dialling code taken
    // off its start (the blank after it stays). A masked number that does not start with the code
    // is shown whole.
    static QString numberText(const Country& country, const PhoneNumber& phone);
    QString numberText() const { return numberText(m_country, m_phone); }
    // The flag picture's name.
    QString flagName() const { return m_flag.name(); }
    int signalLevel() const { return m_signalLevel; }
    // A level drawn uniformly from 2, 3, 4 and 5.
    static int randomSignalLevel();

    // The identity of a number's card in a list: the same number of the same website keeps its
    // card, though every fetch gives it a new id.
    static QString rowKey(const PhoneNumber& phone);

    // As wide as the flag, the code and the whole number with the signal icon take.
    QSize sizeHint() const override;
    // Whether the number shows whole on the card as it stands (it ends in "…" when it has too
    // little room).
    bool showsNumberWhole() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateName();
    qreal prefixWidth() const;
    qreal numberLeft() const;
    qreal numberRoom() const;

    Country m_country;
    PhoneNumber m_phone;
    CountryFlag m_flag;
    const int m_signalLevel;
};
