// The country lists: the search rules, the sections filtered without remaking their rows, what
// shows while there are no countries (spinner, error, offline) with the retry, the first-run
// chooser and the country picker opening a country's numbers, the picker's search field, and the
// dotted-map backdrop.

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "NumbersFixture.h"
#include "core/Theme.h"
#include "numbers_ui/ChoosePhoneView.h"
#include "numbers_ui/CountriesView.h"
#include "numbers_ui/CountryCardView.h"
#include "numbers_ui/CountryLink.h"
#include "numbers_ui/CountryList.h"
#include "numbers_ui/DottedMapHeader.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/PhoneNumberView.h"
#include "numbers_ui/SearchBar.h"
#include "platform/Dispatch.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "support/SwitchableProbe.h"
#include "ui/assets/Assets.h"
#include "ui/assets/BundledPicture.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/controls/ProgressView.h"

using namespace std::chrono_literals;

namespace {

Country make(const QString& name, const QString& prefix, const QString& continent)
{
    Country c;
    c.name = name;
    c.prefix = prefix;
    c.continent = continent;
    c.domain = QStringLiteral("/en/countries/") + name.toLower();
    return c;
}

// The sections a term shows, as "CONTINENT: name, name": the list's rows that match the term,
// under their headings.
QStringList sectionsFor(const QList<Country>& countries, const QString& term)
{
    QStringList out;
    QString heading;
    for (const CountryEntry& entry : countryEntries(countries)) {
        if (!entry.matches(term.toLower()))
            continue;
        const QString title = sectionHeaderTitle(entry.continent);
        if (title != heading)
            out << title + QStringLiteral(": ") + entry.country.name;
        else
            out.last() += QStringLiteral(", ") + entry.country.name;
        heading = title;
    }
    return out;
}

// The chooser as the root view shows it: in the navigation view with search, which feeds the
// search text the chooser reads.
struct Chooser {
    State term{QString()};
    CustomNavigationView* nav = nullptr;
    ChoosePhoneView* view = nullptr;

    explicit Chooser(NumbersFixture& f)
    {
        view = new ChoosePhoneView(f.env(), Binding<QString>::of(&term));
        nav = new CustomNavigationView(
            view, QStringLiteral("Phone Code or Country..."), QStringLiteral("Select Country"),
            [this] { term.setValue(QString()); }, [this](const QString& text) { term.setValue(text); });
        f.show(nav);
    }
};

// Saves the window as it draws now in light and in dark (only with FERROW_SCREENSHOTS set).
void saveBoth(QWidget* window, const QString& name)
{
    if (name.isEmpty())
        return;
    screenshot::save(window, name);
    setAppearance(Appearance::Dark);
    screenshot::save(window, name + QStringLiteral("_dark"));
    setAppearance(Appearance::Light);
}

QStringList visibleCountries(CountryListView* list, Continents continent)
{
    QStringList out;
    auto* rows = list->list();
    for (int i = 0; i < rows->model()->count(); ++i) {
        const CountryEntry& entry = rows->model()->at(i);
        CountryRow* row = rows->rowWidget(i);
        if (entry.continent == continent && row && !row->isHidden())
            out << entry.country.name;
    }
    return out;
}

}  // namespace

class TestCountryList : public QObject {
    Q_OBJECT

private slots:
    void init() { setAppearance(Appearance::Light); }
    void cleanupTestCase() { setAppearance(Appearance::Light); }

    // The search rules, on a small catalogue: the term matches codes and names in any letter
    // case, as typed; a country stands under every continent its continent text names, in any
    // letter case, and one whose text names no continent key ("North_America") stands in no
    // section but still counts against "Opps!".
    void searchRules_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("noResults");
        QTest::newRow("empty") << QString()
                               << QStringList{"NORTH AMERICA: United States, Canada, Mexico", "SOUTH AMERICA: Peru",
                                              "EUROPE: Germany, Turkey", "ASIA: Turkey"}
                               << false;
        QTest::newRow("part of a code") << "+5" << QStringList{"NORTH AMERICA: Mexico", "SOUTH AMERICA: Peru"} << false;
        QTest::newRow("capitals") << "GER" << QStringList{"EUROPE: Germany"} << false;
        QTest::newRow("two continents") << "tur" << QStringList{"EUROPE: Turkey", "ASIA: Turkey"} << false;
        QTest::newRow("leading blank kept") << " ger" << QStringList{} << true;
        QTest::newRow("only the sectionless country") << "99" << QStringList{} << false;
        QTest::newRow("nothing") << "zz" << QStringList{} << true;
    }
    void searchRules()
    {
        QFETCH(QString, term);
        QFETCH(QStringList, sections);
        QFETCH(bool, noResults);
        const QList<Country> countries{make("United States", "+1", "North America"), make("Canada", "+1", "North America"),
                                       make("Mexico", "+52", "North America"),       make("Germany", "+49", "Europe"),
                                       make("Weird", "+999", "North_America"),       make("Peru", "+51", "south america"),
                                       make("Turkey", "+90", "Europe, Asia")};
        QCOMPARE(sectionsFor(countries, term), sections);
        QCOMPARE(showsNoResults(countries, term), noResults);
    }

    // The whole card is the button: a tap on the padding or between the name and the code runs
    // the handler once. The name is outside text: an "&" in it makes no keyboard shortcut.
    void countryCard()
    {
        int taps = 0;
        CountryCardView card(make("Trinidad & Tobago", "+1868", "North America"), [&taps] { ++taps; });
        card.resize(358, CountryCardView::kHeight);
        card.show();
        for (const QPoint at : {QPoint(2, 2), QPoint(card.width() / 2 + 60, CountryCardView::kHeight / 2),
                                QPoint(card.width() - 3, CountryCardView::kHeight - 3)})
            QTest::mouseClick(&card, Qt::LeftButton, {}, at);
        QCOMPARE(taps, 3);
        QVERIFY(card.shortcut().isEmpty());
        QCOMPARE(card.accessibleName(), QStringLiteral("Trinidad & Tobago"));
        QTest::keyClick(&card, Qt::Key_T, Qt::AltModifier);
        QCOMPARE(taps, 3);
        QTest::keyClick(&card, Qt::Key_Return);
        QCOMPARE(taps, 4);
        QCOMPARE(CountryFlag::imageName(card.country().name), QStringLiteral("trinidad-&-tobago"));
    }

    // A flag fills its 45 by 30 frame on both kinds of card: no system blue and nothing of the
    // card shows inside the frame around a drawn flag; a country without a flag picture shows
    // the blue frame.
    void flagsFillTheirFrame_data()
    {
        QTest::addColumn<bool>("numberCard");
        QTest::addColumn<QString>("country");
        QTest::addColumn<bool>("hasPicture");
        for (const bool numberCard : {false, true}) {
            const char* kind = numberCard ? "number card" : "country card";
            for (const char* name : {"United States", "Germany", "United Kingdom", "Canada"})
                QTest::addRow("%s, %s", kind, name) << numberCard << QString::fromLatin1(name) << true;
            QTest::addRow("%s, no picture", kind) << numberCard << QStringLiteral("Atlantis") << false;
        }
    }
    void flagsFillTheirFrame()
    {
        QFETCH(bool, numberCard);
        QFETCH(QString, country);
        QFETCH(bool, hasPicture);
        const Country c = make(country, QStringLiteral("+1"), QStringLiteral("North America"));
        std::unique_ptr<QWidget> card;
        if (numberCard)
            card = std::make_unique<NumberCardView>(c, PhoneNumber(QStringLiteral("+1 555 010 0001")));
        else
            card = std::make_unique<CountryCardView>(c, [] {});
        card->resize(358, CountryCardView::kHeight);
        const QImage shown = card->grab().toImage();
        // The frame: 6 points in, centred on the height; its rounded corners left out.
        const QRect frame(CountryCardView::kLeadingPadding, (CountryCardView::kHeight - 30) / 2, 45, 30);
        const QRect inside = frame.adjusted(2, 2, -2, -2);
        const QColor blue = systemColors().blue.resolved();
        const QColor cardColour = shown.pixelColor(frame.left() - 2, frame.center().y());
        int blues = 0;
        int cardPixels = 0;
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            for (int x = inside.left(); x <= inside.right(); ++x) {
                const QColor at = shown.pixelColor(x, y);
                blues += at.rgba() == blue.rgba();
                cardPixels += at.rgba() == cardColour.rgba();
            }
        }
        if (hasPicture) {
            QCOMPARE(blues, 0);
            QCOMPARE(cardPixels, 0);
        } else {
            QCOMPARE(blues, inside.width() * inside.height());
        }
    }

    // Typing narrows the sections without making or deleting a row: rejected rows hide and come
    // back as the same widgets; a continent left empty hides its heading; a term that matches
    // nothing shows "Opps!" with the term in quotes, said to readers once as it appears (not
    // again while the term still matches nothing). The line along a block starts at its first
    // shown card and ends at its last.
    void searchHidesRowsInPlace()
    {
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        Chooser c(f);
        CountryListView* list = c.view->countryList();
        QTRY_COMPARE(list->page(), CountryListView::Page::List);
        const QList<Continents> all{Continents::North_America, Continents::Europe};
        QCOMPARE(list->shownSections(), all);
        QCOMPARE(visibleCountries(list, Continents::North_America), (QStringList{"United States", "Canada"}));
        QCOMPARE(visibleCountries(list, Continents::Europe),
                 (QStringList{"United Kingdom", "France", "Germany", "Sweden"}));
        const int made = list->list()->madeRowCount();
        QList<QWidget*> rows;
        for (int i = 0; i < list->list()->model()->count(); ++i)
            rows << list->list()->rowWidget(i);
        screenshot::save(f.window.get(), QStringLiteral("chooser_sections"));

        struct Step {
            QString term;
            QList<Continents> sections;
            QStringList europe;
            bool noResults;
            int said;  // the times "Opps!" has been said so far
        };
        const QList<Step> steps{
            {"an", {Continents::North_America, Continents::Europe}, {"France", "Germany"}, false, 0},
            {"+4", {Continents::Europe}, {"United Kingdom", "Germany", "Sweden"}, false, 0},
            {"zzz", {}, {}, true, 1},
            {"zz", {}, {}, true, 1},
            {"", all, {"United Kingdom", "France", "Germany", "Sweden"}, false, 1},
        };
        reader::Heard heard;
        for (const Step& step : steps) {
            c.term.setValue(step.term);
            QCOMPARE(list->shownSections(), step.sections);
            QCOMPARE(visibleCountries(list, Continents::Europe), step.europe);
            QCOMPARE(!list->noResultsView()->isHidden(), step.noResults);
            QCOMPARE(heard.count(list->noResultsView(), QAccessible::Alert), step.said);
            QCOMPARE(reader::find(f.window.get(), QAccessible::AlertMessage, QStringLiteral("Opps!")).size(), step.noResults ? 1 : 0);
            if (step.noResults) {
                const QList<QLabel*> labels = list->noResultsView()->findChildren<QLabel*>();
                QStringList texts;
                for (QLabel* label : labels)
                    texts << label->text();
                QCOMPARE(texts, (QStringList{"Opps!", "No results found for:", QStringLiteral("'%1'").arg(step.term)}));
                // The hint line stays above it all.
                QVERIFY(!c.view->hintLine()->isHidden());
                screenshot::save(f.window.get(), QStringLiteral("chooser_no_results"));
            }
            if (step.term == u"an") {
                const auto edges = [&](const QString& name) {
                    auto* row = static_cast<CountryRow*>(list->card(Continents::Europe, name)->parentWidget());
                    return std::pair(row->isFirstOfBlock(), row->isLastOfBlock());
                };
                QCOMPARE(edges("France"), std::pair(true, false));
                QCOMPARE(edges("Germany"), std::pair(false, true));
            }
        }
        QCOMPARE(list->list()->madeRowCount(), made);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(list->list()->rowWidget(i), rows.at(i));
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));

        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("chooser_sections_dark"));
        c.term.setValue(QStringLiteral("zz"));
        screenshot::save(f.window.get(), QStringLiteral("chooser_no_results_dark"));
        c.term.setValue(QString());

        // Typed into the navigation's field, the search takes the screen: the chooser gets the
        // room of the title and the bar, and has it back after Cancel.
        const auto chooserTop = [&c] { return c.view->mapTo(c.nav, QPoint(0, 0)).y(); };
        const int atRest = chooserTop();
        QTest::mouseClick(c.nav->searchField(), Qt::LeftButton);
        QTest::keyClicks(c.nav->searchField(), QStringLiteral("an"));
        QTRY_COMPARE(chooserTop(), atRest - 96);
        QCOMPARE(visibleCountries(list, Continents::Europe), (QStringList{"France", "Germany"}));
        screenshot::save(f.window.get(), QStringLiteral("chooser_searching_dark"));
        setAppearance(Appearance::Light);
        screenshot::save(f.window.get(), QStringLiteral("chooser_searching"));
        QTest::mouseClick(c.nav->cancelButton(), Qt::LeftButton);
        QTRY_COMPARE(chooserTop(), atRest);
        QCOMPARE(c.term.value().toString(), QString());
        QCOMPARE(visibleCountries(list, Continents::Europe), (QStringList{"United Kingdom", "France", "Germany", "Sweden"}));
    }

    // While there are no countries: the spinner during the read; the error notice once a read
    // ended with nothing while online, whose "Try Again" reads again; the offline notice over
    // the spinner while offline (over the whole picker, banner included, its content in the
    // middle), whose "Try again!" only checks while still offline and, once the network is back,
    // checks afresh (not from the probe that said offline) and reads at once.
    void noCountries_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::newRow("chooser") << false;
        QTest::newRow("picker") << true;
    }
    void noCountries()
    {
        QFETCH(bool, picker);
        const QByteArray empty = QByteArrayLiteral("<html><body><p>Nothing here today.</p></body></html>");
        NumbersFixture f([&](sandbox::Sandbox& s) {
            s.setPage(QStringLiteral("/site1/en"), empty);
            s.setDelay(QStringLiteral("/site1/en"), 400);
        });
        f.placeBanners();
        platform::dispatch::ManualClock clock;  // every answer of the probe stays fresh
        SwitchableProbe probe;
        QVERIFY(f.checkOnline());
        CountryListView* list = nullptr;
        QWidget* screen = nullptr;
        std::unique_ptr<Chooser> chooser;
        if (picker) {
            auto* view = new CountriesView(f.env());
            f.show(new NavigationStack(view, QStringLiteral("Select a country")));
            list = view->countryList();
            screen = view;
        } else {
            chooser = std::make_unique<Chooser>(f);
            list = chooser->view->countryList();
            screen = chooser->view;
        }
        QCOMPARE(list->page(), CountryListView::Page::Loading);
        QVERIFY(!list->offlineShown());
        saveBoth(f.window.get(), picker ? QStringLiteral("picker_loading") : QStringLiteral("chooser_loading"));

        // The read ends with nothing: the error notice and its retry.
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::Error, NumbersFixture::kWait);
        auto* error = qobject_cast<Error404View*>(list->errorView());
        QVERIFY(error);
        QCOMPARE(error->titleLabel()->text(), QStringLiteral("Unknow Error!"));
        saveBoth(f.window.get(), picker ? QString() : QStringLiteral("chooser_error"));
        f.server.removePage(QStringLiteral("/site1/en"));
        f.server.clearRequests();
        f.server.setPage(QStringLiteral("/site1/en"), empty);  // still nothing
        error->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::Loading, NumbersFixture::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::Error, NumbersFixture::kWait);
        QCOMPARE(f.server.requests().count(QStringLiteral("/site1/en")), 1);

        // Offline: the notice over it all; its retry only checks while offline.
        probe.setOnline(false);
        f.internet->checkConnectionAfresh(f.internet.get(), {});
        QTRY_VERIFY_WITH_TIMEOUT(!f.internet->isConnected(), NumbersFixture::kWait);
        QVERIFY(list->offlineShown());
        QCOMPARE(list->page(), CountryListView::Page::Loading);
        auto* offline = qobject_cast<NoInternetView*>(list->offlineView());
        QVERIFY(offline);
        QCOMPARE(QRect(offline->mapTo(screen, QPoint(0, 0)), offline->size()), screen->rect());
        const QRect picture(offline->picture()->mapTo(screen, QPoint(0, 0)), offline->picture()->size());
        QAbstractButton* tryAgain = offline->tryAgainButton();
        const QRect button(tryAgain->mapTo(screen, QPoint(0, 0)), tryAgain->size());
        QVERIFY(qAbs((picture.top() + button.bottom()) / 2.0 - screen->height() / 2.0) <= 1);
        saveBoth(f.window.get(), picker ? QStringLiteral("picker_offline") : QStringLiteral("chooser_offline"));
        f.server.clearRequests();
        tryAgain->click();
        settle();
        QVERIFY(list->offlineShown());
        QVERIFY(!f.server.requests().contains(QStringLiteral("/site1/en")));

        // Back online, with countries on the site: one "Try again!" reads them and the list shows.
        probe.setOnline(true);
        f.server.removePage(QStringLiteral("/site1/en"));
        sandbox::Sandbox fresh;  // the sandbox's own country page, served again
        QVERIFY(fresh.start());
        platform::RemoteAddresses::set(platform::Remote::FirstSite, fresh.urlFor(QStringLiteral("/site1")));
        tryAgain->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::List, NumbersFixture::kWait);
        QVERIFY(!list->offlineShown());
        QVERIFY(!list->shownSections().isEmpty());
        QCOMPARE(clock.now(), 0ms);
    }

    // A tap on a card keeps the country and pushes its numbers: in first-setup mode from the
    // chooser, in later mode from the picker, which also counts the pick towards the pop-up ad
    // (each pick, the same country twice included). Going back ends the link.
    void aTappedCountryOpensItsNumbers_data()
    {
        QTest::addColumn<bool>("picker");
        QTest::newRow("chooser") << false;
        QTest::newRow("picker") << true;
    }
    void aTappedCountryOpensItsNumbers()
    {
        QFETCH(bool, picker);
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        NavigationStack* stack = nullptr;
        CountryListView* list = nullptr;
        CountryLink* link = nullptr;
        QWidget* screen = nullptr;
        std::unique_ptr<Chooser> chooser;
        if (picker) {
            auto* view = new CountriesView(f.env());
            stack = new NavigationStack(view, QStringLiteral("Settings"));
            f.show(stack);
            list = view->countryList();
            link = view->link();
            screen = view;
        } else {
            chooser = std::make_unique<Chooser>(f);
            stack = chooser->nav;
            list = chooser->view->countryList();
            link = chooser->view->link();
            screen = chooser->view;
        }
        QTRY_COMPARE(list->page(), CountryListView::Page::List);
        // The link's label takes no space.
        QWidget* label = nullptr;
        for (QWidget* child : screen->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (child->size().isEmpty() && child->maximumSize() == QSize(0, 0))
                label = child;
        QVERIFY(label);

        for (int pick = 1; pick <= 2; ++pick) {
            CountryCardView* card = list->card(Continents::Europe, QStringLiteral("France"));
            QVERIFY(card);
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(card->width() - 40, card->height() / 2));
            QCOMPARE(stack->depth(), 2);
            auto* numbers = qobject_cast<PhoneNumberView*>(stack->visibleView());
            QVERIFY(numbers);
            QCOMPARE(numbers->firstSetup(), !picker);
            QCOMPARE(stack->screenTitleLabel()->text(), QStringLiteral("FRANCE"));
            QCOMPARE(link->country()->name, QStringLiteral("France"));
            QVERIFY(link->isPresented());
            // A second tap while the numbers stand on top opens nothing more.
            card->click();
            QCOMPARE(stack->depth(), 2);
            QCOMPARE(f.interstitials, picker ? QList<int>(pick, 1) : QList<int>());
            stack->backButton()->click();
            QTRY_VERIFY(!link->isPresented());
            QCOMPARE(stack->depth(), 1);
        }
    }

    // The picker's search field: no clear button before the first tap, whatever the text; a tap
    // starts the editing with one soft haptic (every tap does); the clear button first empties
    // the text and keeps the editing, then ends it and lets the keyboard go.
    void pickerSearchField()
    {
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        f.placeBanners();
        auto* view = new CountriesView(f.env());
        f.show(new NavigationStack(view, QStringLiteral("Select a country")));
        QTRY_COMPARE(view->countryList()->page(), CountryListView::Page::List);
        QVERIFY(view->banner());
        QCOMPARE(view->banner()->mapTo(view, QPoint(0, 60)).y(), view->height());
        SearchBar* bar = view->searchBar();
        QCOMPARE(bar->field()->placeholderText(), QStringLiteral("Phone Code or Country..."));
        screenshot::save(f.window.get(), QStringLiteral("picker"));

        QTest::keyClicks(bar->field(), QStringLiteral("fr"));
        QCOMPARE(view->searchTerm(), QStringLiteral("fr"));
        QCOMPARE(view->countryList()->shownSections(), QList<Continents>{Continents::Europe});
        QVERIFY(!bar->isEditing());
        QVERIFY(bar->clearButton()->isHidden());

        using platform::Haptics::Impact;
        QTest::mouseClick(bar->field(), Qt::LeftButton);
        QTest::mouseClick(bar->field(), Qt::LeftButton);
        QCOMPARE(platform::Haptics::count(Impact::Soft), 2);
        QVERIFY(bar->isEditing());
        QVERIFY(!bar->clearButton()->isHidden());
        QVERIFY(bar->field()->hasFocus());
        screenshot::save(f.window.get(), QStringLiteral("picker_searching"));

        bar->clearButton()->click();
        QCOMPARE(view->searchTerm(), QString());
        QCOMPARE(view->countryList()->shownSections().size(), 2);
        QVERIFY(bar->isEditing());
        QVERIFY(bar->field()->hasFocus());
        bar->clearButton()->click();
        QVERIFY(!bar->isEditing());
        QVERIFY(bar->clearButton()->isHidden());
        QVERIFY(!bar->field()->hasFocus());
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));

        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("picker_dark"));
    }

    // The chooser as it first shows, reading its countries: the spinner with its caption whole
    // on one line, and behind it the dotted maps, drawn as wide as the screen and centred on the
    // whole screen (not on the part under the search field): the 80-point gap between them lies
    // around the screen's middle. Their dots go from the light colour at the top of a map to the
    // dark one at its bottom.
    void loadingChooser()
    {
        NumbersFixture f([](sandbox::Sandbox& s) { s.setDelay(QStringLiteral("/site1/en"), 3000); });
        QVERIFY(f.checkOnline());
        Chooser c(f);
        CountryListView* list = c.view->countryList();
        QCOMPARE(list->page(), CountryListView::Page::Loading);
        QLabel* caption = static_cast<ProgressView*>(list->loader())->label();
        QCOMPARE(caption->text(), QStringLiteral("Fetching Available Countries..."));
        QVERIFY(caption->isVisible());
        QCOMPARE(caption->height(), caption->fontMetrics().height());  // one line
        QVERIFY(caption->width() >= caption->fontMetrics().horizontalAdvance(caption->text()));

        const QImage screen = f.window->grab().toImage();
        QCOMPARE(screen.size(), screenshot::kPhoneSize);
        // A dot is the gradient over the background: far bluer than it is green, as nothing
        // else on this screen is.
        const auto isDot = [](QColor colour) { return colour.blue() - colour.green() > 25; };
        QList<int> rows;  // the rows that hold dots
        int leftmost = screen.width();
        int rightmost = -1;
        for (int y = 0; y < screen.height(); ++y) {
            bool any = false;
            for (int x = 0; x < screen.width(); ++x) {
                if (!isDot(screen.pixelColor(x, y)))
                    continue;
                any = true;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
            if (any)
                rows << y;
        }
        QVERIFY(rows.size() > 100);
        QVERIFY2(leftmost < 10 && rightmost > screen.width() - 10, qPrintable(QStringLiteral("dots from %1 to %2").arg(leftmost).arg(rightmost)));
        // The widest run of rows without a dot between the first and the last is the gap.
        int gapTop = 0;
        int gapBottom = 0;
        for (int i = 1; i < rows.size(); ++i) {
            if (rows.at(i) - rows.at(i - 1) > gapBottom - gapTop) {
                gapTop = rows.at(i - 1);
                gapBottom = rows.at(i);
            }
        }
        QVERIFY2(qAbs((gapTop + gapBottom) / 2.0 - screen.height() / 2.0) <= 3,
                 qPrintable(QStringLiteral("gap %1..%2").arg(gapTop).arg(gapBottom)));
        QVERIFY(gapBottom - gapTop >= DottedMapHeader::kGap);
        const auto meanGreen = [&](int from, int to) {
            qint64 sum = 0;
            qint64 count = 0;
            for (int y = from; y < to; ++y) {
                for (int x = 0; x < screen.width(); ++x) {
                    const QColor at = screen.pixelColor(x, y);
                    if (isDot(at)) {
                        sum += at.green();
                        ++count;
                    }
                }
            }
            return count ? double(sum) / count : 0.0;
        };
        QVERIFY(meanGreen(rows.first(), rows.first() + 12) > meanGreen(gapTop - 12, gapTop + 1) + 10);
    }

    // The tints and the tap-to-toggle label.
    void tintsAndToggle()
    {
        // The tints keep the view's own shape and give it the gradient: orange from top to bottom,
        // the main colours from the light one at the trailing edge to the dark one at the leading.
        struct Block : QWidget {
            void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(QRect(0, 0, width(), height() / 2), Qt::white); }
        };
        const auto colourAt = [](QWidget* view, QPoint at) { return view->grab().toImage().pixelColor(at); };
        Block orange;
        orange.resize(100, 100);
        tintWithOrangeGradient(&orange);
        QVERIFY(qAbs(colourAt(&orange, {50, 0}).green() - 195) <= 4);
        QVERIFY(qAbs(colourAt(&orange, {50, 49}).green() - 162) <= 6);  // halfway down the gradient
        QCOMPARE(colourAt(&orange, {50, 80}).alpha(), 0);                // nothing drawn there: nothing tinted
        Block main;
        main.resize(100, 100);
        tintWithMainGradient(&main);
        const QColor leading = colourAt(&main, {0, 10});
        const QColor trailing = colourAt(&main, {99, 10});
        QVERIFY(qAbs(leading.red() - themeColors().mainDarkColor.resolved().red()) <= 4);
        QVERIFY(qAbs(trailing.red() - themeColors().mainLightColor.resolved().red()) <= 4);

        State flag(false);
        QWidget host;
        QWidget* toggle = toggleOnTap(Binding<bool>::of(&flag), &host);
        QCOMPARE(toggle->sizeHint().isEmpty() || toggle->size().isEmpty(), true);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(flag.value().toBool(), true);
        QTest::mouseClick(toggle, Qt::LeftButton);
        QCOMPARE(flag.value().toBool(), false);
    }
};

QTEST_MAIN(TestCountryList)
#include "tst_countrylist.moc"
