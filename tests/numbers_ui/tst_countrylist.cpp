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
#include "numbers_ui/PhoneNumberView.h"
#include "numbers_ui/SearchBar.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/Assets.h"
#include "ui/CustomNavigationView.h"
#include "ui/NavigationStack.h"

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

// The sections a term shows, as "Continent: name, name".
QStringList sectionsFor(const QList<Country>& countries, const QString& term)
{
    QStringList out;
    for (Continents continent : allContinents()) {
        QStringList names;
        for (const Country& c : countryFilter(countries, term, continentKey(continent)))
            names << c.name;
        if (!names.isEmpty())
            out << sectionHeaderTitle(continent) + QStringLiteral(": ") + names.join(QStringLiteral(", "));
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
    // case, as typed; a country whose continent text names no continent key ("North_America")
    // stands in no section but still counts against "Opps!".
    void searchRules_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QStringList>("sections");
        QTest::addColumn<bool>("noResults");
        QTest::newRow("empty") << QString()
                               << QStringList{"NORTH AMERICA: United States, Canada, Mexico", "EUROPE: Germany"} << false;
        QTest::newRow("part of a code") << "+5" << QStringList{"NORTH AMERICA: Mexico"} << false;
        QTest::newRow("capitals") << "GER" << QStringList{"EUROPE: Germany"} << false;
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
                                       make("Mexico", "+52", "North America"), make("Germany", "+49", "Europe"),
                                       make("Weird", "+999", "North_America")};
        QCOMPARE(sectionsFor(countries, term), sections);
        QCOMPARE(showsNoResults(countries, term), noResults);
        QCOMPARE(sectionHeaderTitle(Continents::North_America), QStringLiteral("NORTH AMERICA"));
        QCOMPARE(sectionHeaderTitle(Continents::South_America), QStringLiteral("SOUTH AMERICA"));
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

    // Typing narrows the sections without making or deleting a row: rejected rows hide and come
    // back as the same widgets; a continent left empty hides its heading; a term that matches
    // nothing shows "Opps!" with the term in quotes. The line along a block starts at its first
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
        };
        const QList<Step> steps{
            {"an", {Continents::North_America, Continents::Europe}, {"France", "Germany"}, false},
            {"+4", {Continents::Europe}, {"United Kingdom", "Germany", "Sweden"}, false},
            {"zz", {}, {}, true},
            {"", all, {"United Kingdom", "France", "Germany", "Sweden"}, false},
        };
        for (const Step& step : steps) {
            c.term.setValue(step.term);
            QCOMPARE(list->shownSections(), step.sections);
            QCOMPARE(visibleCountries(list, Continents::Europe), step.europe);
            QCOMPARE(!list->noResultsView()->isHidden(), step.noResults);
            if (step.noResults) {
                const QList<QLabel*> labels = list->noResultsView()->findChildren<QLabel*>();
                QStringList texts;
                for (QLabel* label : labels)
                    texts << label->text();
                QCOMPARE(texts, (QStringList{"Opps!", "No results found for:", "'zz'"}));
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
    }

    // While there are no countries: the spinner during the read; the error notice once a read
    // ended with nothing while online, whose "Try Again" reads again; the offline notice over
    // the spinner while offline, whose "Try again!" only checks while still offline and reads
    // once back online. The picker does the same (its own "Try again!" is heard too).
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
        QVERIFY(f.checkOnline());
        CountryListView* list = nullptr;
        std::unique_ptr<Chooser> chooser;
        if (picker) {
            auto* view = new CountriesView(f.env());
            f.show(new NavigationStack(view, QStringLiteral("Select a country")));
            list = view->countryList();
        } else {
            chooser = std::make_unique<Chooser>(f);
            list = chooser->view->countryList();
        }
        QCOMPARE(list->page(), CountryListView::Page::Loading);
        QVERIFY(!list->offlineShown());
        screenshot::save(f.window.get(), picker ? QString() : QStringLiteral("chooser_loading"));

        // The read ends with nothing: the error notice and its retry.
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::Error, NumbersFixture::kWait);
        auto* error = qobject_cast<Error404View*>(list->errorView());
        QVERIFY(error);
        QCOMPARE(error->titleLabel()->text(), QStringLiteral("Unknow Error!"));
        screenshot::save(f.window.get(), picker ? QString() : QStringLiteral("chooser_error"));
        f.server.removePage(QStringLiteral("/site1/en"));
        f.server.clearRequests();
        f.server.setPage(QStringLiteral("/site1/en"), empty);  // still nothing
        error->button()->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::Loading, NumbersFixture::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::Error, NumbersFixture::kWait);
        QCOMPARE(f.server.requests().count(QStringLiteral("/site1/en")), 1);

        // Offline: the notice over it all; its retry only checks while offline.
        // (The probe only connects: a closed port is no network.)
        platform::RemoteAddresses::set(platform::Remote::ConnectivityProbe, QStringLiteral("http://127.0.0.1:9"));
        InternetViewModel::resetForTesting();
        f.internet->checkConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!f.internet->isConnected(), NumbersFixture::kWait);
        QVERIFY(list->offlineShown());
        QCOMPARE(list->page(), CountryListView::Page::Loading);
        auto* offline = qobject_cast<NoInternetView*>(list->offlineView());
        QVERIFY(offline);
        f.server.clearRequests();
        offline->tryAgainButton()->click();
        settle();
        QVERIFY(list->offlineShown());
        QVERIFY(!f.server.requests().contains(QStringLiteral("/site1/en")));

        // Back online, with countries on the site: "Try again!" reads them and the list shows.
        platform::RemoteAddresses::set(platform::Remote::ConnectivityProbe, f.server.urlFor(QStringLiteral("/probe")));
        f.server.removePage(QStringLiteral("/site1/en"));
        sandbox::Sandbox fresh;  // the sandbox's own country page, served again
        QVERIFY(fresh.start());
        InternetViewModel::resetForTesting();
        platform::RemoteAddresses::set(platform::Remote::FirstSite, fresh.urlFor(QStringLiteral("/site1")));
        offline->tryAgainButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(list->page(), CountryListView::Page::List, NumbersFixture::kWait);
        QVERIFY(!list->offlineShown());
        QVERIFY(!list->shownSections().isEmpty());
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
        f.banner = &NumbersFixture::bannerSlot;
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

    // The backdrop: both maps as wide as the view, keeping their proportions, the first ending
    // where the upper half ends and the second starting 80 points lower. The tap-to-toggle label
    // flips its flag on each tap, so two taps leave it as it was.
    void dottedMapAndToggle()
    {
        DottedMapHeader map;
        map.resize(390, 844);
        const QSize upperOwn = assets::imageSize(QStringLiteral("map_dotted_2"));
        const QSize lowerOwn = assets::imageSize(QStringLiteral("map_dotted"));
        QVERIFY(!upperOwn.isEmpty() && !lowerOwn.isEmpty());
        const QRectF upper = map.upperMapRect();
        const QRectF lower = map.lowerMapRect();
        QCOMPARE(upper.width(), 390.0);
        QCOMPARE(lower.width(), 390.0);
        QVERIFY(qAbs(upper.height() - 390.0 * upperOwn.height() / upperOwn.width()) < 0.01);
        QCOMPARE(upper.bottom(), (844 - 80) / 2.0);
        QCOMPARE(lower.top(), (844 - 80) / 2.0 + 80);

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
