/*
 * Shows one country's free numbers on a stacked layout of four pages: loading, error, list and
 * done. `refresh` picks the page from two pieces of state, whether the first-run choice has been
 * made and the last answer. Each show calls `fetchNumbers`, and every answer goes through
 * `numbersArrived` to `refresh`, which publishes it into a keyed model. The keyed row view makes
 * or updates one card per number from that model. A tap on a card reaches `tapNumber`, which acts
 * on the outcome the quota gives; the confirmation path ends in `confirmChoice`.
 */
#include "numbers_ui/PhoneNumberView.h"

#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/CentredPage.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/NumberPrompts.h"
#include "numbers_ui/NumberQuota.h"
#include "platform/Haptics.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/controls/ProgressView.h"

PhoneNumberView::PhoneNumberView(NumbersEnvironment env, Binding<std::optional<Country>> country, bool firstSetup,
                                 QWidget* parent)
    : QWidget(parent), m_env(std::move(env)), m_country(std::move(country)), m_firstSetup(firstSetup)
{
    m_pages = new QStackedLayout(this);

    m_loaderPage = centredPage(new ProgressView(tr("Fetching numbers...")), 0);
    m_pages->addWidget(m_loaderPage);

    // The error notice's button fetches again for the same country.
    m_error = m_env.makeErrorView(tr("Unknow Error!"),
                                  tr("Please check your internet connection, or change the country and try again."),
                                  tr("Try Again"), [this] { fetchNumbers(); });
    m_error->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_errorPage = centredPage(m_error, kErrorLift);
    m_pages->addWidget(m_errorPage);

    m_listPage = new QWidget;
    auto* column = new QVBoxLayout(m_listPage);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // A fetch that brings a listed number again (with a new id) updates its card in place.
    m_model = new KeyedListModel<PhoneNumber>(NumberCardView::rowKey, this);
    m_list = new KeyedRowView<PhoneNumber, NumberCardView>(
        m_model,
        [this](const PhoneNumber& phone) {
            // A card made while there is no country gets a default `Country`.
            auto* card = new NumberCardView(m_country.get().value_or(Country{}), phone);
            // The tap reads the card's phone at the time of the tap, so a card updated in place by
            // the updater below reports its new phone.
            connect(card, &QAbstractButton::clicked, this, [this, card] { tapNumber(card->phone()); });
            return card;
        },
        [this](NumberCardView& card, const PhoneNumber& phone) {
            // The updater refreshes an existing card with the current country and the new record
            // instead of rebuilding it.
            card.setCountry(m_country.get().value_or(Country{}));
            card.setPhone(phone);
        });
    m_list->setAccessibleName(tr("Numbers"));
    m_list->setSpacing(8);
    m_list->setListMargins(QMargins(int(horizontalPadding), int(horizontalPadding), int(horizontalPadding),
                                    int(horizontalPadding)));
    m_list->setMaximumRowWidth(kMaximumWidth);
    m_list->setEstimatedRowHeight(NumberCardView::kHeight);
    column->addWidget(m_list, 1);
    // With no banner the list takes the whole page.
    m_banner = m_env.makeBanner();
    if (m_banner)
        column->addWidget(m_banner);
    m_pages->addWidget(m_listPage);

    // After the first-run choice the root view takes the whole first-run branch down; until then
    // the screen shows only the background.
    m_donePage = new QWidget;
    m_pages->addWidget(m_donePage);

    // With no answer yet this shows the loading page.
    refresh();
}

PhoneNumberView::~PhoneNumberView() = default;

void PhoneNumberView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Every showing fetches again, until the first-run choice is made here.
    if (!m_runMainView)
        fetchNumbers();
}

void PhoneNumberView::fetchNumbers()
{
    const std::optional<Country> country = m_country.get();
    // Without a country or a hub no request is made, and the page shown stays as it is.
    if (!country || !m_env.requestVM)
        return;
    // What is shown stays until the answer replaces it.
    m_env.requestVM->fetchPhoneNumbers(*country, this,
                                       [this](const QList<PhoneNumber>& list) { numbersArrived(list); });
}

void PhoneNumberView::numbersArrived(const QList<PhoneNumber>& numbers)
{
    // An empty answer also replaces the last one, and it leads to the error page.
    m_phones = numbers;
    refresh();
}

void PhoneNumberView::refresh()
{
    // The done page wins over everything; then an answer chooses error or list; with no answer the
    // loader stays.
    QWidget* page = m_loaderPage;
    if (m_runMainView)
        page = m_donePage;
    else if (m_phones)
        page = m_phones->isEmpty() ? m_errorPage : m_listPage;
    // Only a non-empty answer is published, so an empty one leaves the earlier cards in the model
    // behind the error page.
    if (m_phones && !m_phones->isEmpty())
        m_model->publish(*m_phones);
    if (m_pages->currentWidget() != page)
        m_pages->setCurrentWidget(page);
}

PhoneNumberView::Page PhoneNumberView::page() const
{
    QWidget* current = m_pages->currentWidget();
    if (current == m_donePage)
        return Page::Done;
    if (current == m_listPage)
        return Page::List;
    // Any other page, the loader, counts as Loading.
    return current == m_errorPage ? Page::Error : Page::Loading;
}

NumberCardView* PhoneNumberView::card(const QString& number) const
{
    // A linear search by the number's text; the first matching row's card is returned.
    for (int row = 0; row < m_model->count(); ++row) {
        if (m_model->at(row).number == number)
            return m_list->rowWidget(row);
    }
    return nullptr;
}

void PhoneNumberView::tapNumber(const PhoneNumber& phone)
{
    const std::optional<Country> country = m_country.get();
    // Taps are ignored without a country and after the first-run choice has been made.
    if (!country || m_runMainView)
        return;
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
    // Kept for `confirmChoice`, which runs later from the sheet.
    m_selectedPhone = phone;
    switch (numberTapOutcome(m_firstSetup)) {
    case NumberTapOutcome::TakeAtOnce:
        // The root view swaps the first-run screens for the tab bar in this call; it deletes
        // them later, once this tap has been handled.
        if (m_env.requestVM)
            m_env.requestVM->chooseNumber(*country, phone, false);
        // Shows the done page, and also stops later showings from fetching again.
        m_runMainView = true;
        refresh();
        break;
    case NumberTapOutcome::ConfirmationSheet: {
        // The sheet's callback checks this guard first, so it does nothing if the screen is gone
        // by then.
        const QPointer<PhoneNumberView> self(this);
        presentNumberConfirmation(this, *country, phone.number, [self, country = *country] {
            if (self)
                self->confirmChoice(country);
        });
        break;
    }
    case NumberTapOutcome::LimitAlert: {
        // The alert's action holds its own copy of the environment rather than a pointer to this
        // screen.
        const NumbersEnvironment env = m_env;
        presentLimitAlert(this, true, [env] { env.rewardedAd(); });
        break;
    }
    }
}

void PhoneNumberView::confirmChoice(const Country& country)
{
    // Without a selected number the confirmation does nothing.
    if (!m_selectedPhone)
        return;
    // From here on only this local copy is read, never a member, including for the ad call after
    // the pop.
    const NumbersEnvironment env = m_env;
    if (env.requestVM)
        env.requestVM->chooseNumber(country, *m_selectedPhone, true);
    // Pops only when this screen is the top view of an enclosing navigation stack.
    if (NavigationStack* stack = NavigationStack::enclosing(this); stack && stack->visibleView() == this)
        stack->pop();
    // Counts towards the pop-up ad, 2 seconds later.
    env.interstitialIfDue(kInterstitialDelaySeconds);
}
