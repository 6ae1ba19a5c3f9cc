#pragma once

#include <QWidget>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"

class CountryLink;
class CountryListView;
class SearchBar;
class State;

// The country picker that Settings pushes ("Select a country"): the hub's countries in their
// continent sections under a search field, with the banner slot below. A tap on a country opens
// its numbers (taken under the free quota, with confirmation) and counts towards the pop-up ad,
// shown one second later when due. While there are no countries it shows the spinner, the error
// notice or the offline notice with their retry (see CountryListView). Each time it is shown it
// checks the connection; it starts no fetch of its own otherwise.
class CountriesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kInterstitialDelaySeconds = 1;

    explicit CountriesView(NumbersEnvironment env, QWidget* parent = nullptr);

    CountryListView* countryList() const { return m_list; }
    SearchBar* searchBar() const { return m_searchBar; }
    QWidget* banner() const { return m_banner; }
    QString searchTerm() const;
    CountryLink* link() const { return m_link; }

    // What a tap on a country's card does.
    void openCountry(const Country& country);

protected:
    void showEvent(QShowEvent* event) override;

private:
    NumbersEnvironment m_env;
    State* m_searchTerm = nullptr;
    CountryLink* m_link = nullptr;
    SearchBar* m_searchBar = nullptr;
    CountryListView* m_list = nullptr;
    QWidget* m_banner = nullptr;
};
