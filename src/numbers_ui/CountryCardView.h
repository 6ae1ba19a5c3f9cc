#pragma once

#include "ui/controls/CardButton.h"

#include <functional>

#include "numbers/Records.h"
#include "numbers_ui/CountryFlag.h"

// One row of the country lists: the country's flag, its name and its dialling code on a rounded
// card, the whole card one button that runs `tapHandler` once per tap (or Space, or Enter). The
// texts are the country's own, drawn as plain text in the label colour of the theme. Readers
// meet a button named by the country, described by its dialling code.
class CountryCardView : public CardButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 42;  // the flag and 6 points above and below
    static constexpr int kLeadingPadding = 6;
    static constexpr int kCornerRadius = 6;
    static constexpr int kSpacing = 8;

    CountryCardView(Country country, std::function<void()> tapHandler, QWidget* parent = nullptr);

    const Country& country() const { return m_country; }
    void setCountry(const Country& country);
    void setTapHandler(std::function<void()> tapHandler) { m_tapHandler = std::move(tapHandler); }

    QSize sizeHint() const override;
    // Where the flag, the name and the code are drawn.
    QRectF flagRect() const;
    QRectF nameRect() const;
    QRectF prefixRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Country m_country;
    std::function<void()> m_tapHandler;
    CountryFlag m_flag;
};
