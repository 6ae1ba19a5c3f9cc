#pragma once

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/lists/KeyedRowView.h"

class CountryCardView;
class QLabel;
class QStackedLayout;

// ---- The search rules of the country lists ----

// Whether the "no results" block shows: the term is not "" and no country at all (whatever its
// continent) has a dialling code or a name that contains it.
bool showsNoResults(const QList<Country>& countries, const QString& term);

// A continent's heading: its name with "_" as a blank, in capitals ("NORTH AMERICA").
QString sectionHeaderTitle(Continents continent);

// ---- The list ----

// One row of the list: a country under one continent (a country whose continent text names two
// continents stands under both), with its searched texts lower-cased once.
struct CountryEntry {
    Continents continent = Continents::North_America;
    Country country;
    QString name;    // lower-cased
    QString prefix;  // lower-cased

    CountryEntry() = default;
    CountryEntry(Continents c, Country from);
    bool matches(const QString& lowerTerm) const;
    bool operator==(const CountryEntry& other) const { return continent == other.continent && country == other.country; }
};

// The rows of the list: the continents in their order, and under each the countries that lie in
// it (Country::liesIn) in the order given. A term then shows the rows whose entry matches it
// (CountryEntry::matches, with the term lower-cased): the dialling code or the name contains the
// term as typed (a leading blank is searched for); no other field is searched.
QList<CountryEntry> countryEntries(const QList<Country>& countries);

// A row: the country's card, inset on both sides, and the hairline that runs down the leading
// edge of its continent's block of cards (it stops short of the block's first and last card).
class CountryRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 8;       // under each card
    static constexpr int kLineInset = 26;  // how far short of the block's ends the line stops

    explicit CountryRow(QWidget* parent = nullptr);

    CountryCardView* card() const { return m_card; }
    // Whether this row opens or closes its block, as the search leaves it.
    void setBlockEdges(bool first, bool last);
    bool isFirstOfBlock() const { return m_first; }
    bool isLastOfBlock() const { return m_last; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    CountryCardView* m_card = nullptr;
    bool m_first = false;
    bool m_last = false;
};

// The countries of the numbers hub in their continent sections, for the first-run chooser and
// the country picker, with what stands in while there are none:
//   - while the hub reads its country list: a spinner, "Fetching Available Countries...";
//   - when the read is over and nothing came while online: the error notice, whose button checks
//     the connection and, when online, asks the hub for the countries again;
//   - offline with no countries: the offline notice over it all; "Try again!" does the same;
//   - otherwise the list: `header` above the sections (a hint line, a search field), the
//     continents in their order, each with its heading and its cards, and "Opps!" under them when
//     the search term matches no country at all.
// The rows are made once per country and continent and kept; a new term only hides and shows
// them. A tap on a card runs `onPick` with its country.
class CountryListView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaximumWidth = 600;
    static constexpr int kLoaderLift = 60;

    CountryListView(NumbersEnvironment env, QWidget* header, std::function<void(const Country&)> onPick,
                    QWidget* parent = nullptr);
    ~CountryListView() override;

    // Narrows the sections to `term`, exactly as typed.
    void setSearchTerm(const QString& term);
    const QString& searchTerm() const { return m_term; }

    // Checks the connection afresh (not from the last answer) and, once it answers online, asks
    // the hub for its countries: the retry of the error and offline notices.
    void retry();

    // Lays the offline notice over the whole of `screen` (an ancestor of this list, with what
    // stands beside the list) instead of over the list alone.
    void setOfflineCover(QWidget* screen);

    enum class Page { Loading, List, Error };
    Page page() const;
    bool offlineShown() const;
    QWidget* offlineView() const { return m_offline; }
    QWidget* errorView() const { return m_error; }
    QWidget* loader() const { return m_loader; }
    KeyedRowView<CountryEntry, CountryRow>* list() const { return m_list; }
    QWidget* noResultsView() const { return m_noResults; }
    // The card of a country under a continent, once made.
    CountryCardView* card(Continents continent, const QString& countryName) const;
    // The continents whose headings show now, in order.
    QList<Continents> shownSections() const;

    // Re-applies the hub's countries and the page that the state calls for.
    void refresh();

private:
    void applyCountries();
    void applyTerm();
    void markBlockEdges();

    NumbersEnvironment m_env;
    std::function<void(const Country&)> m_onPick;
    QString m_term;
    QString m_lowerTerm;
    QList<Country> m_countries;
    QSet<QString> m_blockFirst;  // keys of the rows that open and close their block now
    QSet<QString> m_blockLast;

    QStackedLayout* m_pages = nullptr;
    QWidget* m_loaderPage = nullptr;
    QWidget* m_loader = nullptr;
    QWidget* m_errorPage = nullptr;
    QWidget* m_error = nullptr;
    KeyedListModel<CountryEntry>* m_model = nullptr;
    KeyedRowView<CountryEntry, CountryRow>* m_list = nullptr;
    QWidget* m_noResults = nullptr;
    QLabel* m_noResultsTerm = nullptr;
    QPointer<QWidget> m_offline;
};
