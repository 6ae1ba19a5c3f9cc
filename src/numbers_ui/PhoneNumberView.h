#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/view/Binding.h"
#include "ui/lists/KeyedRowView.h"

class NumberCardView;
class QStackedLayout;

// The free numbers of one country, to take one. Each time the screen is shown it asks the hub for
// the country's numbers (the first website's, then again with the second website's below them);
// until the first answer comes it shows "Fetching numbers...", an empty answer shows the error
// notice with "Try Again", and otherwise one card per number under the banner slot. Answers that
// come after the screen is gone are dropped.
//
// A tap on a card gives a soft haptic and then, by the free quota:
//   - first-setup mode (the first-run chooser): the number is taken at once, without asking; the
//     root view then shows the tab bar in place of the whole first-run screens, and this screen
//     shows nothing more;
//   - later (the country picker): the confirmation sheet, whose "Choose this Number" takes the
//     number, switches to the Messages tab, pops this screen and counts towards the pop-up ad
//     (2 seconds later); or, with the free numbers used up and rewarded ads on, the limit alert,
//     whose "Watch" plays the rewarded video (or grants one more number at once).
class PhoneNumberView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 600;
    static constexpr int kErrorLift = 60;
    static constexpr int kInterstitialDelaySeconds = 2;

    PhoneNumberView(NumbersEnvironment env, Binding<std::optional<Country>> country, bool firstSetup,
                    QWidget* parent = nullptr);
    ~PhoneNumberView() override;

    bool firstSetup() const { return m_firstSetup; }
    // The numbers last delivered; none until the first answer.
    const std::optional<QList<PhoneNumber>>& phones() const { return m_phones; }
    const std::optional<PhoneNumber>& selectedPhone() const { return m_selectedPhone; }
    // Whether the first-run choice has been made here.
    bool ranMainView() const { return m_runMainView; }

    enum class Page { Loading, Error, List, Done };
    Page page() const;
    QWidget* errorView() const { return m_error; }
    KeyedRowView<PhoneNumber, NumberCardView>* list() const { return m_list; }
    QWidget* banner() const { return m_banner; }
    // The card of a number, once made.
    NumberCardView* card(const QString& number) const;

    // Asks the hub for the country's numbers; what comes replaces the list shown.
    void fetchNumbers();
    // An answer of the hub: it replaces the list shown.
    void numbersArrived(const QList<PhoneNumber>& numbers);
    // What a tap on a number's card does.
    void tapNumber(const PhoneNumber& phone);

    // Re-applies the state: the page, the cards.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void confirmChoice(const Country& country);

    NumbersEnvironment m_env;
    Binding<std::optional<Country>> m_country;
    const bool m_firstSetup;
    std::optional<QList<PhoneNumber>> m_phones;
    std::optional<PhoneNumber> m_selectedPhone;
    bool m_runMainView = false;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_loaderPage = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_error = nullptr;
    QWidget* m_listPage = nullptr;
    QWidget* m_donePage = nullptr;
    KeyedListModel<PhoneNumber>* m_model = nullptr;
    KeyedRowView<PhoneNumber, NumberCardView>* m_list = nullptr;
    QWidget* m_banner = nullptr;
};
