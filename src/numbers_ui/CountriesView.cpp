/*
 * Builds the country picker: a background filling the page, and a column with the country list
 * (the search bar as its header) over the environment's banner when it makes one. The search term
 * lives in one State, and a watch passes each change to the list, which filters itself. A pick
 * goes through the link, and only a pick the link accepts asks for the pop-up ad.
 */
#include "numbers_ui/CountriesView.h"

#include <QVBoxLayout>

#include "core/InternetViewModel.h"
#include "numbers_ui/CountryLink.h"
#include "numbers_ui/CountryList.h"
#include "numbers_ui/SearchBar.h"
#include "ui/view/Binding.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"

CountriesView::CountriesView(NumbersEnvironment env, QWidget* parent) : QWidget(parent), m_env(std::move(env))
{
    auto* background = new CustomBackgroundView(Qt::Edges(Qt::TopEdge | Qt::BottomEdge | Qt::LeftEdge | Qt::RightEdge), this);
    view::fillParent(background);

    m_searchTerm = new State(QString(), this);
    m_searchBar = new SearchBar(Binding<QString>::of(m_searchTerm));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_list = new CountryListView(m_env, m_searchBar, [this](const Country& country) { openCountry(country); });
    column->addWidget(m_list, 1);
    m_banner = m_env.makeBanner();
    if (m_banner)
        column->addWidget(m_banner);
    // Offline, the notice covers the whole picker, the banner included, and stands in its middle.
    m_list->setOfflineCover(this);

    m_link = new CountryLink(this, m_env, false);
    Binding<QString>::of(m_searchTerm).watch(this, [this] { m_list->setSearchTerm(searchTerm()); });
}

QString CountriesView::searchTerm() const
{
    return m_searchTerm->value().toString();
}

void CountriesView::openCountry(const Country& country)
{
    // open refuses while another screen stands over this one, so a repeated tap neither pushes
    // twice nor counts again towards the ad.
    if (m_link->open(country))
        m_env.interstitialIfDue(kInterstitialDelaySeconds);
}

void CountriesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The list hears the answer through isConnectedChanged and picks its page again.
    if (m_env.internetVM)
        m_env.internetVM->checkConnection();
}
