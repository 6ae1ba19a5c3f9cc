#pragma once

#include <QObject>
#include <QPointer>

#include <optional>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"

class PhoneNumberView;
class QWidget;
class State;

// The way from a country screen to a country's numbers: the country tapped last, and the flag
// `isPresented` that pushes the country's number list onto the screen's navigation stack while
// it is true (titled with the country's name in capitals). Going back ends it: the flag turns
// false when the number list is popped. The number list reads the country through a binding.
// Its tap-to-toggle label (toggleOnTap) is made with it and belongs to the screen.
class CountryLink : public QObject {
    Q_OBJECT
public:
    CountryLink(QWidget* screen, NumbersEnvironment env, bool firstSetup);

    // Keeps `country` and sets the flag, unless another screen stands over `screen` already (a
    // second tap while the numbers slide in, say). Whether it did.
    bool open(const Country& country);

    bool isPresented() const;
    const std::optional<Country>& country() const { return m_country; }
    // The number list pushed now, or null.
    PhoneNumberView* pushed() const;

private:
    void present();

    QWidget* m_screen;
    NumbersEnvironment m_env;
    const bool m_firstSetup;
    std::optional<Country> m_country;
    State* m_isPresented = nullptr;
    QPointer<PhoneNumberView> m_pushed;
};
