// A country's number list and the free quota: the quota rule, the number card's texts, flag and
// signal level, the first-run choice taken at once, the later choice through the confirmation
// sheet or the limit alert and its rewarded video, the error notice with its retry, and answers
// that come after the screen is gone.

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <set>

#include "NumbersFixture.h"
#include "ads/PopUpAd.h"
#include "core/Theme.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/NumberPrompts.h"
#include "numbers_ui/NumberQuota.h"
#include "numbers_ui/PhoneNumberView.h"
#include "numbers_ui/SuggestedNumbersView.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/prompts/CustomAlertView.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/prompts/SystemPrompts.h"

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(NumberTapOutcome)

namespace {

Country country(const QString& name, const QString& prefix, const QString& format)
{
    Country c;
    c.name = name;
    c.prefix = prefix;
    c.format = format;
    return c;
}

// A country's number list pushed on a stack, as the picker (or the chooser) opens it.
struct NumberList {
    std::optional<Country> country;
    NavigationStack* stack = nullptr;
    PhoneNumberView* view = nullptr;

    NumberList(NumbersFixture& f, const Country& c, bool firstSetup)
    {
        country = c;
        stack = new NavigationStack(new QWidget, QStringLiteral("Select a country"));
        f.show(stack);
        view = new PhoneNumberView(f.env(), Binding<std::optional<Country>>([this] { return country; }, {}), firstSetup);
        stack->push(view, c.name.toUpper());
    }

    bool waitForList(int count)
    {
        bool ok = false;
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(view->page(), PhoneNumberView::Page::List, NumbersFixture::kWait);
            QTRY_COMPARE_WITH_TIMEOUT(view->list()->model()->count(), count, NumbersFixture::kWait);
            ok = true;
        }();
        return ok;
    }

    NumberCardView* card(int row) const { return view->list()->rowWidget(row); }
};

prompts::ActionSheetView* shownSheet(QWidget* over)
{
    return qobject_cast<prompts::ActionSheetView*>(presentation::presented(over));
}

CustomAlertView* shownAlert(QWidget* over)
{
    return qobject_cast<CustomAlertView*>(presentation::presented(over));
}

}  // namespace

class TestNumberList : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        setAppearance(Appearance::Light);
        PopUpAd::resetSharedForTesting();
    }
    void cleanupTestCase()
    {
        setAppearance(Appearance::Light);
        PopUpAd::resetSharedForTesting();
    }

    // "Simular Numbers" lays each card as wide as its number: long national numbers show whole and
    // two of them can be told apart, at every window width.
    void suggestedCardsShowTheirNumbersWhole()
    {
        const Country uk{QStringLiteral("United Kingdom"), QStringLiteral("united-kingdom"), QStringLiteral("+44"),
                         QStringLiteral("europe"), QString(), QStringLiteral("+44 XXXX XXXXXX")};
        const QList<PhoneNumber> numbers{PhoneNumber(QStringLiteral("+447700900123")), PhoneNumber(QStringLiteral("+447700900456")),
                                         PhoneNumber(QStringLiteral("+4477009"))};
        for (const int width : {320, 390, 430}) {
            QWidget window;
            window.resize(width, 844);
            auto* layout = new QVBoxLayout(&window);
            auto* suggestions = new SuggestedNumbersView([](const PhoneNumber&) {});
            layout->addWidget(suggestions);
            suggestions->setNumbers(uk, numbers, numbers.first());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QCOMPARE(suggestions->cards().size(), 3);
            for (NumberCardView* card : suggestions->cards()) {
                QVERIFY2(card->showsNumberWhole(), qPrintable(QStringLiteral("%1 at %2").arg(card->numberText()).arg(width)));
                QCOMPARE(card->width(), card->sizeHint().width());
                QCOMPARE(card->height(), SuggestedNumbersView::kRowHeight);
            }
            // The short number's card is as wide as the column it stands in needs, not as a long one.
            QVERIFY(suggestions->cards().at(2)->width() < suggestions->cards().at(0)->width());
        }
    }

    // The one rule for every offered number.
    void quotaRule_data()
    {
        QTest::addColumn<bool>("firstSetup");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rewardAds");
        QTest::addColumn<NumberTapOutcome>("outcome");
        QTest::newRow("under the limit") << false << 2 << true << NumberTapOutcome::ConfirmationSheet;
        QTest::newRow("at the limit, rewarded ads on") << false << 3 << true << NumberTapOutcome::LimitAlert;
        QTest::newRow("at the limit, rewarded ads off") << false << 3 << false << NumberTapOutcome::ConfirmationSheet;
        QTest::newRow("over the limit, rewarded ads on") << false << 4 << true << NumberTapOutcome::LimitAlert;
        QTest::newRow("first run, whatever the count") << true << 7 << true << NumberTapOutcome::TakeAtOnce;
    }
    void quotaRule()
    {
        QFETCH(bool, firstSetup);
        QFETCH(int, count);
        QFETCH(bool, rewardAds);
        QFETCH(NumberTapOutcome, outcome);
        QCOMPARE(numberTapOutcome(firstSetup, count, Constants::numbersLimit, rewardAds), outcome);
    }

    // What the card shows: the dialling code taken off the start of the masked number only, the
    // flag named after the country, a signal level of 2 to 5 that stays for the card's life.
    void numberCard_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("shown");
        QTest::newRow("code at the start") << "+1" << "+X XXX XXX XXXX" << "+1 212 555 0101" << " 212 555 0101";
        QTest::newRow("code without +, not at the start") << "44" << "+XX XXXX XXXXXX" << "+44 7441 234544"
                                                          << "+44 7441 234544";
        QTest::newRow("code also inside the number") << "+7" << "+X XXX XXX XX XX" << "+7 977 777 77 17"
                                                     << " 977 777 77 17";
        QTest::newRow("no code in the masked number") << "+33" << "X XX XX XX XX" << "6 39 98 03 33"
                                                      << "6 39 98 03 33";
    }
    void numberCard()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, format);
        QFETCH(QString, number);
        QFETCH(QString, shown);
        const Country c = country(QStringLiteral("United States"), prefix, format);
        QCOMPARE(NumberCardView::numberText(c, PhoneNumber(number)), shown);
    }

    void cardFlagAndSignal()
    {
        QCOMPARE(CountryFlag::imageName(QStringLiteral("United States")), QStringLiteral("united-states"));
        QCOMPARE(CountryFlag::imageName(QStringLiteral("Puerto Rico")), QStringLiteral("puerto-rico"));
        QCOMPARE(CountryFlag::imageName(QStringLiteral("Bosnia and Herzegovina")),
                 QStringLiteral("bosnia-and-herzegovina"));

        std::set<int> levels;
        for (int i = 0; i < 200; ++i) {
            NumberCardView card(country(QStringLiteral("Puerto Rico"), QStringLiteral("+1"), QString()),
                                PhoneNumber(QStringLiteral("+1 787 555 0101")));
            levels.insert(card.signalLevel());
        }
        QCOMPARE(levels, (std::set<int>{2, 3, 4, 5}));

        NumberCardView card(country(QStringLiteral("Puerto Rico"), QStringLiteral("+1"), QStringLiteral("+X XXX XXX XXXX")),
                            PhoneNumber(QStringLiteral("+1 787 555 0101")));
        card.resize(358, NumberCardView::kHeight);
        QCOMPARE(card.flagName(), QStringLiteral("puerto-rico"));
        const int level = card.signalLevel();
        const QImage first = card.grab().toImage();
        card.setPhone(PhoneNumber(QStringLiteral("+1 787 555 0101")));  // a refetch brings it again
        card.repaint();
        QCOMPARE(card.signalLevel(), level);
        QCOMPARE(card.grab().toImage(), first);
    }

    // The first run takes the tapped number at once, counts it, and asks nothing: no sheet, no
    // alert, no pop-up ad, whatever the count.
    void firstRunTakesTheNumberAtOnce()
    {
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        ChosenNumbers::shared().setCount(5);
        NumberList list(f, f.country(QStringLiteral("United States")), true);
        QVERIFY(list.waitForList(5));
        const PhoneNumber tapped = list.card(1)->phone();
        QTest::mouseClick(list.card(1), Qt::LeftButton);
        QCOMPARE(f.hub->currentNumber(), std::optional(tapped));
        QCOMPARE(f.hub->currentCountry()->name, QStringLiteral("United States"));
        QCOMPARE(ChosenNumbers::shared().count(), 6);
        QVERIFY(!presentation::presented(list.view));
        QVERIFY(f.interstitials.isEmpty());
        QCOMPARE(list.view->page(), PhoneNumberView::Page::Done);
        QCOMPARE(platform::Haptics::count(platform::Haptics::Impact::Soft), 1);
    }

    // Later, under the quota: the sheet titled with the masked number; "Choose this Number" takes
    // it, pops the list, selects the Messages tab 0.2 s later and asks for the pop-up ad with a
    // delay of 2 s. Cancel takes nothing. With rewarded ads off the quota is not enforced.
    void laterChoiceThroughTheSheet_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("rewardAds");
        QTest::newRow("under the limit") << 2 << true;
        QTest::newRow("at the limit, rewarded ads off") << 3 << false;
    }
    void laterChoiceThroughTheSheet()
    {
        QFETCH(int, count);
        QFETCH(bool, rewardAds);
        NumbersFixture f;
        AppConfiguration config = AppConfiguration::adsOnPreset();
        config.admob.reward_ad_enabled = rewardAds;
        Constants::setAppConfiguration(config);
        QVERIFY(f.waitForCountries());
        f.hub->setSelectedTab(Tab::profile);
        ChosenNumbers::shared().setCount(count);
        NumberList list(f, f.country(QStringLiteral("United States")), false);
        QVERIFY(list.waitForList(5));
        const PhoneNumber tapped = list.card(0)->phone();

        // Cancel first: nothing is taken.
        list.card(0)->click();
        prompts::ActionSheetView* sheet = shownSheet(list.view);
        QVERIFY(sheet);
        sheet->cancelButton()->click();
        QTRY_VERIFY(!presentation::presented(list.view));
        QVERIFY(!f.hub->currentNumber());

        list.card(0)->click();
        sheet = shownSheet(list.view);
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("That's a lovely number \n") + tapped.number);
        QCOMPARE(sheet->messageLabel()->text(), QStringLiteral("Just confirm your choice"));
        QCOMPARE(sheet->buttons().first()->text(), QStringLiteral("Choose this Number"));
        if (count == 2)
            screenshot::save(f.window.get(), QStringLiteral("number_confirmation"));

        platform::dispatch::ManualClock clock;
        sheet->buttons().first()->click();
        QTRY_COMPARE(f.hub->currentNumber(), std::optional(tapped));
        QCOMPARE(ChosenNumbers::shared().count(), count + 1);
        QCOMPARE(f.interstitials, QList<int>{2});
        QCOMPARE(list.stack->depth(), 1);
        QCOMPARE(f.hub->selectedTab(), Tab::profile);
        clock.advance(200ms);
        QCOMPARE(f.hub->selectedTab(), Tab::home);
    }

    // At the limit with rewarded ads on: the limit alert with its cover instead of the sheet.
    // "Watch" with no video ready grants one more number at once: the next tap opens the sheet,
    // and after that choice the alert comes back. "Cancel" only closes it.
    void limitAlertAndTheRewardedVideo()
    {
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        f.onRewardedAd = [] { PopUpAd::shared().showRewardedAd(); };
        ChosenNumbers::shared().setCount(3);
        NumberList list(f, f.country(QStringLiteral("United States")), false);
        QVERIFY(list.waitForList(5));

        list.card(2)->click();
        CustomAlertView* alert = shownAlert(list.view);
        QVERIFY(alert);
        QVERIFY(!shownSheet(list.view));
        QCOMPARE(alert->item().image, std::optional<QString>(QStringLiteral("limit_cover")));
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("LIMIT REACHED"));
        QCOMPARE(alert->subtitleLabel()->text(), QStringLiteral("Watch a video to increase\nphone numbers limit"));
        QCOMPARE(alert->cardRect().height(), 260);
        screenshot::save(f.window.get(), QStringLiteral("limit_alert"));
        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("limit_alert_dark"));
        setAppearance(Appearance::Light);

        alert->cancelButton()->click();
        QTRY_VERIFY(!presentation::presented(list.view));
        QCOMPARE(f.rewardedAds, 0);

        list.card(2)->click();
        alert = shownAlert(list.view);
        QVERIFY(alert);
        alert->mainButton()->click();
        QTRY_VERIFY(!presentation::presented(list.view));
        QCOMPARE(f.rewardedAds, 1);
        QCOMPARE(ChosenNumbers::shared().count(), Constants::numbersLimit - 1);

        // The alert does not open the sheet by itself: the user taps again.
        list.card(2)->click();
        prompts::ActionSheetView* sheet = shownSheet(list.view);
        QVERIFY(sheet);
        sheet->buttons().first()->click();
        QTRY_COMPARE(ChosenNumbers::shared().count(), 3);
        QTRY_COMPARE(list.stack->depth(), 1);
    }

    // A country without readable numbers: "Unknow Error!" 60 points above the middle; "Try Again"
    // reads again and the notice stays until the answer comes. Answers grow the list in place:
    // the first website's numbers, then the second's below them.
    void errorNoticeAndTryAgain()
    {
        const QString page = QStringLiteral("/site1/en/countries/united-states");
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        const platform::Result<QByteArray> original = platform::http::getUtf8(QUrl(f.server.urlFor(page)));
        QVERIFY(original);
        f.server.setPage(page, QByteArrayLiteral("\xff\xfe not a page"));
        f.placeBanners();
        NumberList list(f, f.country(QStringLiteral("United States")), false);
        QTRY_COMPARE_WITH_TIMEOUT(list.view->page(), PhoneNumberView::Page::Error, NumbersFixture::kWait);
        auto* error = qobject_cast<Error404View*>(list.view->errorView());
        QVERIFY(error);
        QCOMPARE(error->titleLabel()->text(), QStringLiteral("Unknow Error!"));
        QCOMPARE(error->subtitleLabel()->text(),
                 QStringLiteral("Please check your internet connection, or change the country and try again."));
        QCOMPARE(error->button()->text(), QStringLiteral("Try Again"));
        const QPoint centre = error->mapTo(list.view, error->rect().center());
        QVERIFY(qAbs(centre.y() - (list.view->height() / 2 - PhoneNumberView::kErrorLift)) <= 2);

        f.server.setPage(page, original.value());
        f.server.setDelay(page, 300);
        QList<int> sizes;
        connect(list.view->list()->model(), &KeyedListModelBase::published, list.view,
                [&] { sizes << list.view->list()->model()->count(); });
        error->button()->click();
        QCOMPARE(list.view->page(), PhoneNumberView::Page::Error);
        // The first website's numbers, then the second's below them.
        QTRY_COMPARE_WITH_TIMEOUT(sizes, (QList<int>{3, 5}), NumbersFixture::kWait);
        QWidget* first = list.card(0);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(list.card(row)->phone().website, std::optional(WebsiteService::SMS24));
        QCOMPARE(list.card(4)->phone().website, std::optional(WebsiteService::T_P_N));

        // Shown again: the list stays until the new answer, whose numbers update the same cards.
        list.view->hide();
        list.view->show();
        QCOMPARE(list.view->page(), PhoneNumberView::Page::List);
        settle();
        QTest::qWait(400);
        settle();
        QCOMPARE(list.card(0), first);
        // The banner slot stands under the list, at the bottom of the screen.
        QVERIFY(list.view->banner());
        QCOMPARE(list.view->banner()->mapTo(list.view, QPoint(0, 60)).y(), list.view->height());
        QCOMPARE(list.view->list()->mapTo(list.view, QPoint(0, list.view->list()->height())).y(), list.view->height() - 60);
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
        screenshot::save(f.window.get(), QStringLiteral("number_list"));
        setAppearance(Appearance::Dark);
        screenshot::save(f.window.get(), QStringLiteral("number_list_dark"));
        setAppearance(Appearance::Light);
    }

    // A screen popped before its numbers arrive hears nothing of them, while a screen still
    // there does; the read itself goes on and the hub still publishes the current country's
    // numbers.
    void answersAfterThePopAreDropped()
    {
        NumbersFixture f;
        QVERIFY(f.waitForCountries());
        // The country is the current one, so the hub publishes what the read finds.
        const Country us = f.country(QStringLiteral("United States"));
        f.hub->chooseNumber(us, PhoneNumber(QStringLiteral("+1 555 010 0009")), false);
        f.server.setDelay(QStringLiteral("/site1/en/countries/united-states"), 300);
        NumberList list(f, us, false);
        QPointer<PhoneNumberView> view = list.view;
        int heardByThePopped = 0;
        int heardByTheOther = 0;
        auto popped = std::make_unique<QObject>();
        QObject other;
        f.hub->fetchPhoneNumbers(us, popped.get(), [&](const QList<PhoneNumber>&) { ++heardByThePopped; });
        f.hub->fetchPhoneNumbers(us, &other, [&](const QList<PhoneNumber>&) { ++heardByTheOther; });
        list.stack->pop();
        popped.reset();
        QTRY_VERIFY(!view);
        QSignalSpy numbers(f.hub.get(), &RequestViewModel::currentCountryNumbersChanged);
        QTRY_VERIFY_WITH_TIMEOUT(numbers.count() > 0, NumbersFixture::kWait);  // the read did end
        QTRY_VERIFY_WITH_TIMEOUT(heardByTheOther > 0, NumbersFixture::kWait);
        settle();
        QCOMPARE(heardByThePopped, 0);
    }

    // The number's prompts follow the appearance while they are shown: the sheet's cards and the
    // limit alert's card turn dark with light text, and back.
    void promptsFollowTheAppearance()
    {
        NumbersFixture f;
        auto* screen = new QWidget;
        f.show(screen);
        // How light a card is beside its text, and how light the text's strongest ink is.
        const auto looks = [&f](QWidget* card, QWidget* text) {
            const QImage shown = f.window->grab().toImage();
            const QRect area(card->mapTo(f.window.get(), QPoint(0, 0)), card->size());
            const int ground = shown.pixelColor(area.left() + 6, area.center().y()).lightness();
            const QRect words(text->mapTo(f.window.get(), QPoint(0, 0)), text->size());
            int ink = ground;
            for (int y = words.top(); y <= words.bottom(); ++y) {
                for (int x = words.left(); x <= words.right(); ++x) {
                    const int l = shown.pixelColor(x, y).lightness();
                    if (qAbs(l - ground) > qAbs(ink - ground))
                        ink = l;
                }
            }
            return std::pair(ground, ink);
        };
        prompts::ActionSheetView* sheet = presentNumberConfirmation(
            screen, country("Germany", "+49", "+XX XXX XXXXXXX"), QStringLiteral("+49 151 2345678"), {});
        QVERIFY(sheet);
        QCOMPARE(sheet->titleLabel()->text(), QStringLiteral("That's a lovely number \n+49 151 2345678"));
        for (const Appearance appearance : {Appearance::Dark, Appearance::Light}) {
            setAppearance(appearance);
            const bool dark = appearance == Appearance::Dark;
            for (QWidget* card : {static_cast<QWidget*>(sheet->card()), sheet->cancelCard()}) {
                const auto [ground, ink] = looks(card, card == sheet->card() ? static_cast<QWidget*>(sheet->titleLabel())
                                                                             : static_cast<QWidget*>(sheet->cancelButton()));
                QVERIFY2(dark ? ground < 70 : ground > 200, qPrintable(QString::number(ground)));
                QVERIFY2(dark ? ink > ground + 60 : ink < ground - 60, qPrintable(QString::number(ink)));
            }
            screenshot::save(f.window.get(), dark ? QStringLiteral("number_confirmation_dark") : QStringLiteral("number_confirmation"));
        }
        sheet->cancel();
        QTRY_VERIFY(!presentation::presented(screen));

        CustomAlertView* alert = presentLimitAlert(screen, true, {});
        QVERIFY(alert);
        for (const Appearance appearance : {Appearance::Dark, Appearance::Light}) {
            setAppearance(appearance);
            const bool dark = appearance == Appearance::Dark;
            const auto [ground, ink] = looks(alert->card(), alert->titleLabel());
            QVERIFY2(dark ? ground < 70 : ground > 200, qPrintable(QString::number(ground)));
            QVERIFY2(dark ? ink > ground + 60 : ink < ground - 60, qPrintable(QString::number(ink)));
            screenshot::save(f.window.get(), dark ? QStringLiteral("number_limit_dark") : QStringLiteral("number_limit"));
        }
    }
};

QTEST_MAIN(TestNumberList)
#include "tst_numberlist.moc"
