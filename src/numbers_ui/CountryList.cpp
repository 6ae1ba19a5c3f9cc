/*
 * Shows the hub's countries as continent sections of cards filtered by a search term, on one of
 * three stacked pages (loader, list, error) with an offline notice over them. refresh reads the
 * countries, the connection and the fetch state; a changed country list is turned into entries,
 * one per continent a country lies in, published to the keyed model, and the term applied again.
 * applyTerm sets the no-results footer, marks each section's first and last matching row for the
 * side line, then refilters. retry asks afresh for the connection and, once online, fetches again.
 */
#include "numbers_ui/CountryList.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/InternetViewModel.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/CentredPage.h"
#include "numbers_ui/CountryCardView.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "ui/controls/ProgressView.h"

namespace {

constexpr int kSectionSpacing = 30;  // between the hint line and the sections, and between sections
constexpr int kNoResultsTop = 200;

// The one search rule: a country matches a lower-cased term when its lower-cased dialling code or
// name contains it; "" matches every country.
bool matchesLowered(const QString& lowerPrefix, const QString& lowerName, const QString& lowerTerm)
{
    return lowerTerm.isEmpty() || lowerPrefix.contains(lowerTerm) || lowerName.contains(lowerTerm);
}

bool matchesTerm(const Country& c, const QString& lowerTerm)
{
    // CountryEntry stores its texts lowered once, so its matches skips this step.
    return matchesLowered(c.prefix.toLower(), c.name.toLower(), lowerTerm);
}

QString sectionOf(const CountryEntry& entry)
{
    // The section key is the continent's raw value; the header factory parses it back into a
    // continent.
    return rawValue(entry.continent);
}

// Rows are told apart by continent and by what the country is; a country listed twice under one
// continent is told apart by its place.
QString keyOf(const CountryEntry& entry)
{
    // Fields are joined with the 0x1f separator, so name "A" with prefix "BC" cannot give the same
    // key as name "AB" with prefix "C".
    const QChar sep(0x1f);
    const Country& c = entry.country;
    return rawValue(entry.continent) + sep + c.name + sep + c.prefix + sep + c.domain + sep + c.continent + sep +
           c.icon + sep + c.format;
}

// A continent's heading over its cards.
class SectionHeader : public QWidget {
public:
    explicit SectionHeader(Continents continent, QWidget* parent = nullptr) : QWidget(parent)
    {
        auto* column = new QVBoxLayout(this);
        // The bottom margin equals the row gap, so the heading stands as far above the first card
        // as the cards stand apart.
        column->setContentsMargins(0, 0, 0, CountryRow::kGap);
        m_label = new PlainLabel(sectionHeaderTitle(continent), this);
        m_label->setFont(systemFont(18, QFont::Light));
        m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        a11y::setRole(m_label, QAccessible::Heading);
        a11y::name(m_label, m_label->text());
        column->addWidget(m_label);
        view::keepTextColor(m_label, [] { return withOpacity(themeColors().labelColor.resolved(), 0.75); });
    }

private:
    QLabel* m_label;
};

// "Opps!" and "No results found for: 'term'", far down under the hint line; an alert for readers.
class NoResultsView : public QWidget {
public:
    explicit NoResultsView(QWidget* parent = nullptr) : QWidget(parent)
    {
        a11y::setRole(this, QAccessible::AlertMessage);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, kNoResultsTop, 0, 0);
        column->setSpacing(8);
        m_title = new PlainLabel(tr("Opps!"), this);
        m_title->setFont(styleFont(TextStyle::Title2, QFont::Bold));
        m_title->setAlignment(Qt::AlignHCenter);
        column->addWidget(m_title);
        auto* row = new QWidget(this);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(5);
        m_found = new PlainLabel(tr("No results found for:"), row);
        m_found->setFont(systemFont(12, QFont::Light));
        m_term = new PlainLabel(row);
        m_term->setFont(systemFont(14, QFont::Bold));
        line->addStretch(1);
        line->addWidget(m_found, 0, Qt::AlignVCenter);
        line->addWidget(m_term, 0, Qt::AlignVCenter);
        line->addStretch(1);
        column->addWidget(row);
        for (QLabel* label : {m_title, m_found, m_term})
            view::keepTextColor(label, [] { return themeColors().labelColor.resolved(); });
    }

    QLabel* termLabel() const { return m_term; }

private:
    QLabel* m_title;
    QLabel* m_found;
    QLabel* m_term;
};

}  // namespace

// ---- the search rules

bool showsNoResults(const QList<Country>& countries, const QString& term)
{
    // An empty term never shows the notice, even when there are no countries.
    if (term.isEmpty())
        return false;
    const QString lowerTerm = term.toLower();
    // Tested on the countries, not the entries, so a country listed under several continents
    // counts once.
    return std::none_of(countries.cbegin(), countries.cend(),
                        [&lowerTerm](const Country& c) { return matchesTerm(c, lowerTerm); });
}

QString sectionHeaderTitle(Continents continent)
{
    // Each underscore becomes a blank before upper-casing: "a_b" reads "A B".
    return rawValue(continent).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

CountryEntry::CountryEntry(Continents c, Country from)
    : continent(c), country(std::move(from)), name(country.name.toLower()), prefix(country.prefix.toLower())
{
}

bool CountryEntry::matches(const QString& lowerTerm) const
{
    return matchesLowered(prefix, name, lowerTerm);
}

QList<CountryEntry> countryEntries(const QList<Country>& countries)
{
    QList<CountryEntry> entries;
    // Continents outside and countries inside, so entries come grouped in allContinents' order,
    // each block in the hub's order; markBlockEdges relies on these contiguous blocks.
    for (Continents continent : allContinents()) {
        for (const Country& country : countries) {
            if (country.liesIn(continent))
                entries.append(CountryEntry(continent, country));
        }
    }
    return entries;
}

// ---- CountryRow

CountryRow::CountryRow(QWidget* parent) : QWidget(parent)
{
    // An empty country and no handler until the list's bind step gives the row an entry.
    m_card = new CountryCardView(Country{}, {}, this);
    // Each row is a card plus the gap under it, so cards stand kGap apart with no list spacing.
    setFixedHeight(CountryCardView::kHeight + kGap);
    view::followAppearance(this, [this] { update(); });
}

void CountryRow::setBlockEdges(bool first, bool last)
{
    if (first == m_first && last == m_last)
        return;
    m_first = first;
    m_last = last;
    update();
}

void CountryRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The card is inset by horizontalPadding on both sides, leaving the left strip for the line; a
    // row narrower than twice the padding gives the card zero width.
    const int inset = int(horizontalPadding);
    m_card->setGeometry(inset, 0, std::max(0, width() - 2 * inset), CountryCardView::kHeight);
}

void CountryRow::paintEvent(QPaintEvent*)
{
    // The line runs through the gaps between the cards, so the rows of a block draw one line.
    const qreal top = m_first ? kLineInset : 0;
    // A block's first row starts the line kLineInset down its card, its last row ends it
    // kLineInset above the card's bottom, and rows between run it over their whole height.
    const qreal bottom = m_last ? CountryCardView::kHeight - kLineInset : height();
    if (bottom <= top)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(themeColors().labelColor.resolved(), 0.5));
    // A 1-point-wide bar at the row's left edge, filled with rounded ends.
    p.drawRoundedRect(QRectF(0, top, 1, bottom - top), 0.5, 0.5);
}

// ---- CountryListView

CountryListView::CountryListView(NumbersEnvironment env, QWidget* header, std::function<void(const Country&)> onPick,
                                 QWidget* parent)
    : QWidget(parent), m_env(std::move(env)), m_onPick(std::move(onPick))
{
    m_pages = new QStackedLayout(this);

    auto* loader = new ProgressView(tr("Fetching Available Countries..."));
    loader->setLabelStyle(TextStyle::Caption);
    m_loader = loader;
    m_loaderPage = centredPage(m_loader, kLoaderLift);
    m_pages->addWidget(m_loaderPage);

    m_model = new KeyedListModel<CountryEntry>(keyOf, this);
    m_model->setSectionOf(sectionOf);
    m_list = new KeyedRowView<CountryEntry, CountryRow>(
        m_model, [](const CountryEntry&) { return new CountryRow; },
        [this](CountryRow& row, const CountryEntry& entry) {
            const QString key = keyOf(entry);
            // Edges come from the sets markBlockEdges last filled, so a row bound after a search
            // still gets its line ends right.
            row.setBlockEdges(m_blockFirst.contains(key), m_blockLast.contains(key));
            row.card()->setCountry(entry.country);
            // Captures a copy of the country, so the tap reports the country bound at that moment.
            row.card()->setTapHandler([this, country = entry.country] {
                if (m_onPick)
                    m_onPick(country);
            });
        });
    m_list->setAccessibleName(tr("Countries"));
    m_list->setSpacing(0);
    // The last row of a section already ends with its gap, so taking kGap off here leaves sections
    // kSectionSpacing (30) apart.
    m_list->setSectionSpacing(kSectionSpacing - CountryRow::kGap);
    m_list->setListMargins(QMargins(int(horizontalPadding), 0, int(horizontalPadding), int(horizontalPadding)));
    m_list->setMaximumRowWidth(kMaximumWidth);
    m_list->setEstimatedRowHeight(CountryCardView::kHeight + CountryRow::kGap);
    m_list->setSectionHeaders([](const QString& section) -> QWidget* {
        // A section name that parses to no continent gets no header.
        const std::optional<Continents> continent = continentsFromRaw(section);
        return continent ? new SectionHeader(*continent) : nullptr;
    });
    if (header)
        m_list->setHeaderWidget(header);
    auto* noResults = new NoResultsView;
    m_noResults = noResults;
    m_noResultsTerm = noResults->termLabel();
    m_noResults->hide();
    m_list->setFooterWidget(m_noResults);
    // The filter reads m_lowerTerm when called, so applyTerm sets it before refiltering.
    m_list->setFilter([this](const CountryEntry& entry) { return entry.matches(m_lowerTerm); });
    m_pages->addWidget(m_list);

    m_error = m_env.makeErrorView(tr("Unknow Error!"), tr("Please check your internet connection and try again."),
                                  tr("Try Again"), [this] { retry(); });
    m_errorPage = centredPage(m_error, kLoaderLift);
    m_error->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    m_pages->addWidget(m_errorPage);

    // Made over this view; setOfflineCover may later move it onto the whole screen.
    m_offline = m_env.makeOfflineOverlay(this, [this] { retry(); });

    if (RequestViewModel* hub = m_env.requestVM) {
        connect(hub, &RequestViewModel::countriesChanged, this, &CountryListView::refresh);
        connect(hub, &RequestViewModel::fetchingCountriesChanged, this, &CountryListView::refresh);
        connect(hub, &RequestViewModel::countriesFetchEnded, this, &CountryListView::refresh);
    }
    if (InternetViewModel* internet = m_env.internetVM)
        connect(internet, &InternetViewModel::isConnectedChanged, this, &CountryListView::refresh);
    refresh();
}

CountryListView::~CountryListView() = default;

void CountryListView::refresh()
{
    applyCountries();
    const bool connected = m_env.internetVM && m_env.internetVM->isConnected();
    const bool fetching = m_env.requestVM && m_env.requestVM->fetchingCountries();
    QWidget* page = m_list;
    // With countries the list shows whatever the connection; empty, the error page shows only when
    // online and no fetch runs, else the loader. Offline and empty gives the loader with the
    // offline notice over it.
    if (m_countries.isEmpty())
        page = connected && !fetching ? m_errorPage : m_loaderPage;
    if (m_pages->currentWidget() != page)
        m_pages->setCurrentWidget(page);
    showOverlay(m_offline, !connected && m_countries.isEmpty());
}

void CountryListView::applyCountries()
{
    const QList<Country> countries = m_env.requestVM ? m_env.requestVM->countries() : QList<Country>();
    // An unchanged list skips the republish, so signals about the fetch state or the connection
    // leave rows and filter alone.
    if (countries == m_countries)
        return;
    m_countries = countries;
    m_model->publish(countryEntries(m_countries));
    applyTerm();
}

void CountryListView::setSearchTerm(const QString& term)
{
    if (term == m_term)
        return;
    m_term = term;
    applyTerm();
}

void CountryListView::applyTerm()
{
    m_lowerTerm = m_term.toLower();
    // The footer is shown or hidden before the rows are placed again, so one placing takes both.
    const bool none = showsNoResults(m_countries, m_term);
    // The term shows quoted: "fr" reads 'fr'. The accessible name is rebuilt each time, so readers
    // hear the current term.
    m_noResultsTerm->setText(QStringLiteral("'%1'").arg(m_term));
    a11y::name(m_noResults, tr("Opps!"), tr("No results found for:") + QLatin1Char(' ') + m_noResultsTerm->text());
    // The alert comes only on the change from hidden to shown; a new term while the notice stays
    // up only changes its text.
    if (none && m_noResults->isHidden())
        a11y::alert(m_noResults);  // shown, and said as it appears
    else if (!none && !m_noResults->isHidden())
        m_noResults->hide();
    // Edges are marked before refilter, so the rows it places already carry the right line ends.
    markBlockEdges();
    m_list->refilter();
}

// Each continent's first and last card that the search leaves, for the line along the block:
// kept for rows made later, and set on the rows made already.
void CountryListView::markBlockEdges()
{
    m_blockFirst.clear();
    m_blockLast.clear();
    const int rows = m_model->count();
    // Each pass covers one block: blockEnd stops at the first row of another section.
    for (int blockStart = 0; blockStart < rows;) {
        int blockEnd = blockStart;
        const QString section = m_model->sectionAt(blockStart);
        while (blockEnd < rows && m_model->sectionAt(blockEnd) == section)
            ++blockEnd;
        int first = -1;
        int last = -1;
        for (int row = blockStart; row < blockEnd; ++row) {
            // Say rows 4 to 9 form a block and only 5 and 7 match: 5 is first, 7 is last, and no
            // other row of the block carries an edge.
            if (m_model->at(row).matches(m_lowerTerm)) {
                if (first < 0)
                    first = row;
                last = row;
            }
        }
        // A block with no match adds no keys, and all its rows get false edges.
        if (first >= 0) {
            m_blockFirst.insert(keyOf(m_model->at(first)));
            m_blockLast.insert(keyOf(m_model->at(last)));
        }
        for (int row = blockStart; row < blockEnd; ++row) {
            if (CountryRow* widget = m_list->rowWidget(row))
                widget->setBlockEdges(row == first, row == last);
        }
        blockStart = blockEnd;
    }
}

void CountryListView::retry()
{
    // Without an internet model a retry does nothing.
    if (!m_env.internetVM)
        return;
    // Not the last answer, which said offline: the network may well be back since.
    m_env.internetVM->checkConnectionAfresh(this, [this](bool connected) {
        // Still offline: nothing is fetched and the pages stay as they are.
        if (!connected)
            return;
        if (m_env.requestVM)
            m_env.requestVM->fetchCountries();
        // Refreshed right after asking for the fetch, so the page follows the new fetch state at
        // once.
        refresh();
    });
}

void CountryListView::setOfflineCover(QWidget* screen)
{
    if (!m_offline || !screen)
        return;
    // The notice's visibility is carried across the reparent, since setParent hides a widget.
    const bool shown = !m_offline->isHidden();
    m_offline->setParent(screen);  // the notice follows its new parent's size
    showOverlay(m_offline, shown);
}

CountryListView::Page CountryListView::page() const
{
    QWidget* current = m_pages->currentWidget();
    if (current == m_list)
        return Page::List;
    return current == m_errorPage ? Page::Error : Page::Loading;
}

bool CountryListView::offlineShown() const
{
    return m_offline && !m_offline->isHidden();
}

CountryCardView* CountryListView::card(Continents continent, const QString& countryName) const
{
    for (int row = 0; row < m_model->count(); ++row) {
        const CountryEntry& entry = m_model->at(row);
        // The first entry with that continent and exact name decides; null when its row widget
        // does not exist or nothing matches.
        if (entry.continent == continent && entry.country.name == countryName) {
            CountryRow* widget = m_list->rowWidget(row);
            return widget ? widget->card() : nullptr;
        }
    }
    return nullptr;
}

QList<Continents> CountryListView::shownSections() const
{
    QList<Continents> out;
    for (Continents continent : allContinents()) {
        QWidget* header = m_list->sectionHeaderWidget(rawValue(continent));
        // Returned in allContinents' order; a section counts only when its header exists and is
        // not hidden.
        if (header && !header->isHidden())
            out.append(continent);
    }
    return out;
}
