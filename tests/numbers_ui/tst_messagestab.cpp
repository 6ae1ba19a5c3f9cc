// The Messages tab against the sandbox: when it asks for the current number's SMS (on the test
// clock), the offline alert and notice with their retry, the rows it keeps across refreshes, the
// hub's native-ad placeholders as ad rows, the suggested numbers of the current country with the
// sheet and the limit alert, the current number's card, the layout switch, and how it all looks.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QTest>

#include "HomeFixture.h"
#include "MessageSamples.h"
#include "ads/BannerView.h"
#include "ads/LocalBannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"
#include "core/Theme.h"
#include "numbers_ui/ConversationCardView.h"
#include "numbers_ui/ExportRow.h"
#include "numbers_ui/HomeMessagesView.h"
#include "numbers_ui/HomeView.h"
#include "numbers_ui/MessageCardView.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/PhoneCardView.h"
#include "numbers_ui/QRCodeGeneratorView.h"
#include "numbers_ui/SuggestedNumbersView.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "support/AnimationClock.h"
#include "support/ReaderTree.h"
#include "support/LayoutFaults.h"
#include "support/Pixels.h"
#include "ui/text/PlainLabel.h"
#include "ui/view/Appearance.h"
#include "support/Screenshot.h"
#include "support/SwitchableProbe.h"
#include "ui/motion/Animation.h"
#include "ui/prompts/CustomAlertView.h"
#include "ui/motion/Motion.h"
#include "ui/prompts/SystemPrompts.h"

using namespace std::chrono_literals;

namespace {

Message sms(const QString& sender, const QString& content)
{
    return sampleMessage(sender, content, websiteTime(QDateTime::currentDateTimeUtc()));
}

// The made row widgets of a list, in order.
QList<QWidget*> madeRows(KeyedRowViewBase* list, int count)
{
    QList<QWidget*> rows;
    for (int row = 0; row < count; ++row)
        rows << list->rowWidgetAt(row);
    return rows;
}

void saveBoth(QWidget* window, const QString& name)
{
    screenshot::save(window, name);
    setAppearance(Appearance::Dark);
    screenshot::save(window, name + QStringLiteral("_dark"));
    setAppearance(Appearance::Light);
}

}  // namespace

class TestMessagesTab : public QObject {
    Q_OBJECT

private slots:
    void init() { setAppearance(Appearance::Light); }
    void cleanupTestCase() { setAppearance(Appearance::Light); }

    // Online: one read when the tab appears with no messages, one more at every 10-second tick;
    // a new number empties the list at once (the loader shows) and is read without waiting for the
    // timer. Each appearance counts towards the store review.
    void readsOnAppearanceEveryTickAndOnANewNumber()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        platform::dispatch::ManualClock clock;
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        QCOMPARE(home->listPage(), HomeView::ListPage::Loader);
        QCOMPARE(f.reviews, 1);
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.hub->messages().size(), 3, NumbersFixture::kWait);  // two and the ad placeholder
        QCOMPARE(f.requestsFor(HomeFixture::kQuietPath), 1);
        QCOMPARE(home->listPage(), HomeView::ListPage::List);

        for (int tick = 2; tick <= 3; ++tick) {
            clock.advance(10s);
            clock.advance(100ms);
            QTRY_COMPARE_WITH_TIMEOUT(f.requestsFor(HomeFixture::kQuietPath), tick, NumbersFixture::kWait);
        }
        settle();

        f.hub->chooseNumber(f.country(QStringLiteral("United States")), PhoneNumber(QStringLiteral("+1 555 010 0017")), false);
        QVERIFY(f.hub->messages().isEmpty());
        QCOMPARE(home->listPage(), HomeView::ListPage::Loader);
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsFor(QStringLiteral("/site1/en/numbers/15550100017")), 1, NumbersFixture::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        QCOMPARE(f.requestsFor(HomeFixture::kQuietPath), 3);
    }

    // Offline: the alert on appearing, no read then or at the ticks, and the notice over the tab
    // while nothing is shown. "Try again!" reads once the check says online, and the notice goes.
    void offline()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        f.online = false;
        platform::dispatch::ManualClock clock;
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        prompts::SystemAlertView* alert = home->offlineAlert();
        QVERIFY(alert);
        QVERIFY(home->isOffline());
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("No internet connection"));
        QCOMPARE(alert->messageLabel()->text(), QStringLiteral("Please check your internet and try again"));
        QCOMPARE(alert->buttons().size(), 1);
        QCOMPARE(alert->buttons().first()->text(), QStringLiteral("OK"));
        QVERIFY(home->offlineShown());
        QCOMPARE(home->listPage(), HomeView::ListPage::Empty);
        saveBoth(f.window.get(), QStringLiteral("messages_offline_alert"));
        alert->buttons().first()->click();
        QTRY_VERIFY(!home->offlineAlert());
        QVERIFY(!home->isOffline());
        saveBoth(f.window.get(), QStringLiteral("messages_offline"));

        clock.advance(100ms);
        clock.advance(10s);
        clock.advance(10s);
        settle();
        QCOMPARE(f.requestsFor(HomeFixture::kQuietPath), 0);

        auto* notice = qobject_cast<NoInternetView*>(home->offlineView());
        QVERIFY(notice);
        notice->tryAgainButton()->click();  // still offline
        clock.advance(100ms);
        settle();
        QCOMPARE(f.requestsFor(HomeFixture::kQuietPath), 0);
        f.online = true;
        notice->tryAgainButton()->click();
        QVERIFY(!home->offlineShown());
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        QCOMPARE(f.requestsFor(HomeFixture::kQuietPath), 1);
        QVERIFY(!home->isOffline());  // only an appearance raises the alert
    }

    // Back online, one tap on "Try again!" reads the number at once: the check probes afresh
    // rather than answer from the probe that said offline, and no 10-second tick is waited for.
    void tryAgainReadsOnceTheNetworkIsBack()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        platform::dispatch::ManualClock clock;  // the offline answer stays fresh
        SwitchableProbe probe;
        probe.setOnline(false);
        f.internet = std::make_unique<InternetViewModel>();  // the probe's answer, as on a desktop without an account
        f.internet->checkConnection();
        QTRY_VERIFY_WITH_TIMEOUT(!f.internet->isConnected(), NumbersFixture::kWait);
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        QVERIFY(home->offlineShown());
        QVERIFY(home->offlineAlert());
        home->offlineAlert()->buttons().first()->click();

        probe.setOnline(true);
        qobject_cast<NoInternetView*>(home->offlineView())->tryAgainButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!home->offlineShown(), NumbersFixture::kWait);
        clock.advance(100ms);  // the read's own delay
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsFor(HomeFixture::kQuietPath), 1, NumbersFixture::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        QCOMPARE(clock.now(), 100ms);
    }

    // A refresh that brings the same messages makes, deletes and moves no row of either list and
    // announces nothing; one new SMS adds one row to the recent list and keeps the others.
    void refreshesKeepTheirRows()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        platform::dispatch::ManualClock clock;
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        settle();
        HomeMessagesView* lists = home->messagesView();
        KeyedRowViewBase* senders = lists->sendersList();
        KeyedRowViewBase* recent = lists->recentList();
        home->selectStackType(MessageStackType::RECENT);
        QCOMPARE(lists->shownList(), recent);
        const int senderRows = lists->sendersList()->model()->count();
        const int recentRows = lists->recentList()->model()->count();
        QCOMPARE(recentRows, 13);
        const QList<QWidget*> sendersBefore = madeRows(senders, senderRows);
        const QList<QWidget*> recentBefore = madeRows(recent, recentRows);
        QList<QRect> geometryBefore;
        for (QWidget* row : recentBefore)
            geometryBefore << (row ? row->geometry() : QRect());

        QSignalSpy senderSteps(lists->sendersList()->model(), &KeyedListModelBase::published);
        QSignalSpy recentSteps(lists->recentList()->model(), &KeyedListModelBase::published);
        QSignalSpy inserted(lists->recentList()->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(lists->recentList()->model(), &QAbstractItemModel::rowsRemoved);
        const int reads = f.requestsFor(HomeFixture::kBusiestPath);
        clock.advance(10s);
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(f.requestsFor(HomeFixture::kBusiestPath + QStringLiteral("/2")), reads + 1, NumbersFixture::kWait);
        settle();
        QCOMPARE(senderSteps.count(), 0);
        QCOMPARE(recentSteps.count(), 0);
        QCOMPARE(madeRows(senders, senderRows), sendersBefore);
        QCOMPARE(madeRows(recent, recentRows), recentBefore);
        for (int row = 0; row < recentRows; ++row)
            QCOMPARE(recentBefore.at(row) ? recentBefore.at(row)->geometry() : QRect(), geometryBefore.at(row));

        QVERIFY(f.server.addMessage(HomeFixture::kBusiestPath, QStringLiteral("Orbix"),
                                    QStringLiteral("Your Orbix verification code is 990011.")));
        clock.advance(10s);
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(lists->recentList()->model()->count(), recentRows + 1, NumbersFixture::kWait);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(inserted.first().at(1).toInt(), inserted.first().at(2).toInt());  // one row
        QCOMPARE(removed.count(), 0);
        const QList<QWidget*> recentAfter = madeRows(recent, recentRows + 1);
        for (QWidget* row : recentBefore)
            QVERIFY(!row || recentAfter.contains(row));
        auto* newest = qobject_cast<MessageCardView*>(recent->rowWidgetAt(0));
        QVERIFY(newest);
        QCOMPARE(newest->message().content, QStringLiteral("Your Orbix verification code is 990011."));
    }

    // Only the hub's own placeholder is an ad row; a real SMS that speaks of "nativead" is a card.
    // With native ads off (or no configuration yet) the ad row takes no room.
    void recentAdRows()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        f.publishConfiguration(true);
        f.server.setDelay(HomeFixture::kQuietPath, 60000);  // the hub's own read never lands
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        home->selectStackType(MessageStackType::RECENT);
        f.hub->setMessages({sms(QStringLiteral("Kettlo"), QStringLiteral("Hi")), RequestViewModel::nativeAdMessage(),
                            sms(QStringLiteral("Orbix"), QStringLiteral("my nativead code 123"))});
        KeyedRowView<Message, QWidget>* recent = home->messagesView()->recentList();
        QCOMPARE(recent->model()->count(), 3);
        QVERIFY(qobject_cast<MessageCardView*>(recent->rowWidget(0)));
        auto* ad = qobject_cast<NativeAdRow*>(recent->rowWidget(1));
        QVERIFY(ad);
        QVERIFY(ad->card());
        QVERIFY(!ad->card()->isAnimated());  // it must not move the messages along a spring
        QCOMPARE(ad->item().adType, NativeAdType::INSIDE_MESSAGES);
        QCOMPARE(ad->item().id, QStringLiteral("inside_messages"));
        auto* real = qobject_cast<MessageCardView*>(recent->rowWidget(2));
        QVERIFY(real);
        QCOMPARE(real->exportRow()->exports(), QStringList{"123"});

        f.publishConfiguration(false);
        QCOMPARE(recent->rowWidget(1), ad);
        QVERIFY(!ad->card());
        f.server.setDelay(HomeFixture::kQuietPath, 0);
    }

    // The suggestions are the current country's numbers only, the current one among them; a read
    // of another country's numbers (the picker's) leaves them. A tap opens the sheet; choosing takes
    // the number with its own country and counts a pop-up ad a second later. At the limit with
    // rewarded ads on, the tab's limit alert comes instead; "Watch" asks for the rewarded video.
    // A new country empties the suggestions and reads its own.
    void suggestedNumbers()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        ChosenNumbers::shared().setCount(1);
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        SuggestedNumbersView* suggestions = home->messagesView()->suggestions();
        QTRY_VERIFY_WITH_TIMEOUT(suggestions->offersNumbers(), NumbersFixture::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(suggestions->cards().size(), 3, NumbersFixture::kWait);
        QVERIFY(suggestions->card(HomeFixture::kQuietNumber));  // the current number keeps its card
        QCOMPARE(suggestions->title()->text(), QStringLiteral("Simular Numbers"));

        int canadaAnswers = 0;
        f.hub->fetchPhoneNumbers(f.country(QStringLiteral("Canada")), [&](const QList<PhoneNumber>&) { ++canadaAnswers; });
        QTRY_COMPARE_WITH_TIMEOUT(canadaAnswers, 1, NumbersFixture::kWait);
        QCOMPARE(suggestions->cards().size(), 3);
        for (NumberCardView* card : suggestions->cards())
            QCOMPARE(card->country().name, QStringLiteral("United States"));

        NumberCardView* tapped = suggestions->card(QStringLiteral("+1 555 010 0017"));
        QVERIFY(tapped);
        tapped->click();
        auto* sheet = qobject_cast<prompts::ActionSheetView*>(presentation::presented(home->messagesView()));
        QVERIFY(sheet);
        platform::dispatch::ManualClock clock;
        sheet->buttons().first()->click();
        QTRY_COMPARE(f.hub->currentNumber()->number, QStringLiteral("+1 555 010 0017"));
        QCOMPARE(f.hub->currentCountry()->name, QStringLiteral("United States"));
        QCOMPARE(f.interstitials, QList<int>{1});
        QCOMPARE(ChosenNumbers::shared().count(), 2);

        ChosenNumbers::shared().setCount(3);
        suggestions->card(HomeFixture::kQuietNumber)->click();
        QVERIFY(home->showLimitAlert());
        auto* alert = qobject_cast<CustomAlertView*>(presentation::presented(home));
        QVERIFY(alert);
        QCOMPARE(alert->titleLabel()->text(), QStringLiteral("LIMIT REACHED"));
        QCOMPARE(alert->item().image, std::optional<QString>());
        QVERIFY(!presentation::presented(home->messagesView()));
        saveBoth(f.window.get(), QStringLiteral("messages_limit_alert"));
        alert->mainButton()->click();
        QTRY_VERIFY(!presentation::presented(home));
        QVERIFY(!home->showLimitAlert());
        QCOMPARE(f.rewardedAds, 1);

        // Another country: its own numbers, read anew.
        f.hub->chooseNumber(f.country(QStringLiteral("Canada")), PhoneNumber(QStringLiteral("+1 555 020 0101")), false);
        QVERIFY(!suggestions->offersNumbers() || suggestions->cards().first()->country().name == QStringLiteral("Canada"));
        QTRY_VERIFY_WITH_TIMEOUT(suggestions->offersNumbers(), NumbersFixture::kWait);
        for (NumberCardView* card : suggestions->cards())
            QCOMPARE(card->country().name, QStringLiteral("Canada"));
    }

    // The card shows the flag, the country in capitals and the masked number, with the masked
    // number as its QR code (the flag measured once, not on every paint); a tap copies the raw number. No current number, nothing to copy: no
    // toast either.
    void currentNumberCard()
    {
        HomeFixture f;
        QVERIFY(f.waitForCountries());
        PhoneCardView empty(f.hub.get(), &f.copy);
        empty.copyNumber();
        QVERIFY(!f.copy.copied());

        QVERIFY(f.chooseUSNumber(QStringLiteral("+15550100002")));
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        PhoneCardView* card = home->phoneCard();
        QCOMPARE(card->countryTitle(), QStringLiteral("UNITED STATES"));
        QCOMPARE(card->maskedNumber(), QStringLiteral("+1 555 010 0002"));
        QCOMPARE(card->qrCode()->content(), QStringLiteral("+1 555 010 0002"));
        QCOMPARE(card->qrCode()->mapTo(card, QPoint(0, 0)).x() + PhoneCardView::kQRSize + PhoneCardView::kPadding,
                 int(card->cardRect().right()));
        // The flag is measured and drawn into its picture once, however often the card paints.
        for (int i = 0; i < 3; ++i)
            card->grab();
        QCOMPARE(card->flagLayouts(), 1);
        QTest::mouseClick(card, Qt::LeftButton, {}, card->qrCode()->mapTo(card, QPoint(30, 30)));
        QVERIFY(f.copy.copied());
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("+15550100002"));
    }

    // The header as the tab adds it up: the card's frame 1 point in from the top, and nothing
    // under it but, with the house-ad card, 6 points, that card and 8 points; the panel right under
    // the header. The card's shadow takes no room.
    void headerStandsAsDrawn_data()
    {
        QTest::addColumn<bool>("houseAd");
        QTest::newRow("card only") << false;
        QTest::newRow("with the house-ad card") << true;
    }
    void headerStandsAsDrawn()
    {
        QFETCH(bool, houseAd);
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        f.publishConfiguration(false, houseAd);
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        PhoneCardView* phone = home->phoneCard();
        const QRectF card = phone->cardRect().translated(phone->mapTo(home, QPoint(0, 0)));
        QCOMPARE(card.top(), 1.0);
        QCOMPARE(card.height(), 2.0 * PhoneCardView::kPadding + PhoneCardView::kQRSize);
        int below = int(card.bottom()) + 1;
        QCOMPARE(home->houseAd()->isVisible(), houseAd);
        if (houseAd) {
            const QRect ad(home->houseAd()->mapTo(home, QPoint(0, 0)), home->houseAd()->size());
            QCOMPARE(ad.top(), below + HomeView::kHeaderSpacing);
            below = ad.bottom() + 1 + 8;
        }
        QCOMPARE(home->panel()->mapTo(home, QPoint(0, 0)).y(), below);
    }

    // What the header draws in white on the app's gradient (the house-ad card's texts over their
    // faint plate, and the tab title not chosen) reads at 3 : 1 or better in either appearance,
    // as drawn.
    void headerTextsReadOnTheGradient_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::Light;
        QTest::newRow("dark") << Appearance::Dark;
    }
    void headerTextsReadOnTheGradient()
    {
        QFETCH(Appearance, appearance);
        const auto light = qScopeGuard([] { setAppearance(Appearance::Light); });
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kQuietNumber));
        AppConfiguration config = AppConfiguration::adsOnPreset();
        config.admob.native_ad_enabled = false;
        config.premium_banner.is_active = true;
        config.premium_banner.title = QStringLiteral("Ferrow Premium");
        config.premium_banner.description = QStringLiteral("Every country, no ads");
        f.ads.publish(config);
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        setAppearance(appearance);
        QWidget* window = home->window();
        QVERIFY(home->houseAd()->isVisible());
        screenshot::save(window, QStringLiteral("messages_header_house_ad_%1").arg(QString::fromLatin1(QTest::currentDataTag())));
        for (PlainLabel* label : {home->houseAd()->titleLabel(), home->houseAd()->descriptionLabel()}) {
            QVERIFY(!label->text().isEmpty());
            const QRect area(label->mapTo(window, QPoint(0, 0)), label->size());
            const double drawn = pixels::drawnTextContrast(window, area, [label](bool shown) {
                view::setTextColor(label, shown ? QColor(Qt::white) : QColor(Qt::transparent));
            });
            qInfo("\"%s\": %.2f : 1", qPrintable(label->text()), drawn);
            QVERIFY2(drawn >= 3.0, qPrintable(QStringLiteral("%1: %2").arg(label->text()).arg(drawn)));
        }
        StackTabButton* recent = home->tabButton(MessageStackType::RECENT);
        QVERIFY(!recent->isSelected());
        const double drawn = pixels::drawnTitleContrast(recent);
        qInfo("\"Recent\": %.2f : 1", drawn);
        QVERIFY2(drawn >= 3.0, qPrintable(QString::number(drawn)));
    }

    // Another number's lists start at their top, wherever the last number's were left.
    void anotherNumberStartsAtTheTop()
    {
        const QString other = QStringLiteral("+1 555 010 0017");
        HomeFixture f([](sandbox::Sandbox& s) {
            QList<sandbox::Sandbox::Message> many;
            for (int i = 0; i < 20; ++i)
                many << sandbox::Sandbox::Message{QStringLiteral("Sender %1").arg(i), QStringLiteral("Code %1").arg(100000 + i),
                                                  QDateTime::currentDateTimeUtc().addSecs(-60 * i)};
            QVERIFY(s.setMessages(QStringLiteral("15550100017"), many));
        });
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        HomeMessagesView* lists = home->messagesView();
        const QList<MessageStackType> layouts{MessageStackType::RECENT, MessageStackType::SENDERS};
        for (MessageStackType layout : layouts) {
            home->selectStackType(layout);
            QScrollBar* bar = lists->shownList()->verticalScrollBar();
            QTRY_VERIFY(bar->maximum() > 0);
            bar->setValue(bar->maximum());
        }

        f.hub->chooseNumber(f.country(QStringLiteral("United States")), PhoneNumber(other), false);
        QTRY_VERIFY_WITH_TIMEOUT(lists->sendersList()->model()->count() >= 20, NumbersFixture::kWait);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        settle();
        for (MessageStackType layout : layouts) {
            home->selectStackType(layout);
            QScrollBar* bar = lists->shownList()->verticalScrollBar();
            QVERIFY(bar->maximum() > 0);
            QCOMPARE(bar->value(), 0);
        }
    }

    // Each tap on a layout tab switches the list and counts a pop-up ad at once, the tab already
    // chosen included; the raised part of the panel and the colours follow the choice. A tap on a
    // sender opens its conversation through the hub and counts a pop-up ad a second later.
    void layoutTabsAndOpeningAConversation()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        f.placeBanners();
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        StackTabButton* senders = home->tabButton(MessageStackType::SENDERS);
        StackTabButton* recent = home->tabButton(MessageStackType::RECENT);
        QVERIFY(senders->isSelected());
        QCOMPARE(recent->titleColor(), QColor(Qt::white));
        QTest::mouseClick(recent, Qt::LeftButton);
        QTest::mouseClick(recent, Qt::LeftButton);
        QCOMPARE(f.interstitials, (QList<int>{0, 0}));
        QVERIFY(recent->isSelected());
        QCOMPARE(recent->titleColor(), themeColors().labelColor.resolved());
        QCOMPARE(home->messagesView()->shownList(), home->messagesView()->recentList());
        QWidget* list = home->messagesView()->recentList();
        QCOMPARE(list->mapTo(home, QPoint(0, list->height())).y(), home->height());  // under the banner
        QTest::mouseClick(senders, Qt::LeftButton);

        ConversationCardView* orbix = home->messagesView()->senderCard(QStringLiteral("Orbix"));
        QVERIFY(orbix);
        QTest::mouseClick(orbix, Qt::LeftButton);
        QCOMPARE(f.hub->selectedConversation()->name, QStringLiteral("Orbix"));
        QVERIFY(f.hub->conversation_isPresented());
        QCOMPARE(f.interstitials, (QList<int>{0, 0, 0, 1}));
    }

    // The anchored banner stands over the list at the panel's foot and takes no room from it: the
    // list reaches the bottom of the tab (the tab bar under it). While no banner has loaded the
    // slot is lowered and clear, and a click in the last 60 points reaches the list; once a banner
    // has loaded it rises there, and the same click reaches the banner.
    void theBannerLiesOverTheListAtItsFoot()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        f.placeBanners();
        QList<QUrl> opened;
        platform::Application::Opener previous = platform::Application::setOpener([&](const QUrl& url) {
            opened << url;
            return true;
        });
        const auto restore = qScopeGuard([&] { platform::Application::setOpener(std::move(previous)); });
        platform::dispatch::ManualClock clock;
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        clock.advance(100ms);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->senderCard(QStringLiteral("Hoplite")), NumbersFixture::kWait);
        settle();
        auto* banner = qobject_cast<BannerView*>(home->banner());
        QVERIFY(banner);
        KeyedRowViewBase* list = home->messagesView()->shownList();
        QCOMPARE(list->mapTo(home, QPoint(0, list->height())).y(), home->height());

        // A sender card that stands in the last 60 points, and a point of it there.
        const int footTop = home->height() - int(BannerAd::bannerHeight);
        const auto pointAtTheFoot = [&]() -> std::optional<QPoint> {
            for (int row = 0; row < home->messagesView()->sendersList()->model()->count(); ++row) {
                auto* sender = qobject_cast<ConversationRow*>(list->rowWidgetAt(row));
                if (!sender)
                    continue;
                const QRect card(sender->card()->mapTo(home, QPoint(0, 0)), sender->card()->size());
                const QRect inFoot = card & QRect(0, footTop, home->width(), home->height() - footTop);
                if (inFoot.height() >= 10)
                    return inFoot.center();
            }
            return std::nullopt;
        };
        const auto clickAt = [&](QPoint at) {
            QTest::mouseClick(f.window->windowHandle(), Qt::LeftButton, {}, home->mapTo(f.window.get(), at));
        };
        const std::optional<QPoint> foot = pointAtTheFoot();
        QVERIFY(foot);

        // Ads may load: the slot asks for its banner, still lowered and clear until it has come.
        f.ads.setCanLoadAd(true);
        QVERIFY(banner->banner());
        QCOMPARE(banner->bannerOpacity(), 0.0);
        clickAt(*foot);
        QVERIFY(f.hub->conversation_isPresented());
        f.hub->setConversation_isPresented(false);

        clock.advance(ads::kLoadDelay);
        clock.advance(std::chrono::milliseconds(BannerView::kTickMilliseconds));
        QCOMPARE(banner->status(), AdStatus::loaded);
        QCOMPARE(banner->bannerOpacity(), 1.0);
        QCOMPARE(banner->bannerFrame()->mapTo(home, QPoint(0, 0)).y(), footTop);
        QCOMPARE(list->mapTo(home, QPoint(0, list->height())).y(), home->height());
        const bool tapped = f.ads.bannerTapped();
        clickAt(*foot);
        QVERIFY(!f.hub->conversation_isPresented());
        QCOMPARE(opened.size(), 1);  // the banner's link
        clock.advance(0ms);
        QCOMPARE(f.ads.bannerTapped(), !tapped);
        // Above the banner the list takes clicks as before.
        clickAt(home->messagesView()->senderCard(QStringLiteral("Orbix"))->mapTo(home, QPoint(20, 20)));
        QVERIFY(f.hub->conversation_isPresented());
        saveBoth(f.window.get(), QStringLiteral("messages_banner_loaded"));
    }

    // The switch on the test clock, both ways: the raised part of the panel moves to the chosen
    // side at once (the deselected title never stands on a flat top of the panel's colour), the
    // titles' colours blend along the spring, and the list's old layout fades out over the new one.
    void switchMovesOnTheSpring_data()
    {
        QTest::addColumn<bool>("toRecent");
        QTest::newRow("senders to recent") << true;
        QTest::newRow("recent to senders") << false;
    }
    void switchMovesOnTheSpring()
    {
        QFETCH(bool, toRecent);
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        if (!toRecent)
            QTest::mouseClick(home->tabButton(MessageStackType::RECENT), Qt::LeftButton);
        animation::setEnabled(true);
        const auto off = qScopeGuard([] { animation::setEnabled(false); });
        AnimationClock clock;
        StackTabButton* chosen = home->tabButton(toRecent ? MessageStackType::RECENT : MessageStackType::SENDERS);
        StackTabButton* left = home->tabButton(toRecent ? MessageStackType::SENDERS : MessageStackType::RECENT);
        const QColor white(Qt::white);
        const QColor label = themeColors().labelColor.resolved();
        const double raisedAtChosen = toRecent ? 0.0 : 1.0;
        QCOMPARE(home->panelValue(), 1.0 - raisedAtChosen);

        QTest::mouseClick(chosen, Qt::LeftButton);
        QCOMPARE(home->messagesView()->shownList(), toRecent ? static_cast<KeyedRowViewBase*>(home->messagesView()->recentList())
                                                               : static_cast<KeyedRowViewBase*>(home->messagesView()->sendersList()));
        QPointer<motion::TransitionLayer> fade = motion::runningTransition(home->listArea());
        QVERIFY(fade);
        QCOMPARE(fade->oldLookOpacity(), 1.0);
        QCOMPARE(home->panelValue(), raisedAtChosen);
        QCOMPARE(chosen->titleColor(), white);
        QCOMPARE(left->titleColor(), label);

        for (int frame = 0; frame < 6; ++frame) {
            clock.advance(160ms);
            QCOMPARE(home->panelValue(), raisedAtChosen);
            if (frame == 0) {
                QVERIFY(fade->oldLookOpacity() > 0.0 && fade->oldLookOpacity() < 1.0);
                QVERIFY(strictlyBetween(white.redF(), chosen->titleColor().redF(), label.redF()));
                QVERIFY(strictlyBetween(label.redF(), left->titleColor().redF(), white.redF()));
            }
        }

        clock.settle();
        QVERIFY(!fade);
        QCOMPARE(home->panelValue(), raisedAtChosen);
        QCOMPARE(chosen->titleColor(), label);
        QCOMPARE(left->titleColor(), white);
    }

    // The senders with the suggested numbers under them, and the recent messages, at every window
    // width: no text or icon stands over another and no label is cut.
    void laysOutAtEveryWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<MessageStackType>("stack");
        for (const int width : {320, 390, 430}) {
            QTest::addRow("senders, %d", width) << width << MessageStackType::SENDERS;
            QTest::addRow("recent, %d", width) << width << MessageStackType::RECENT;
        }
    }
    void laysOutAtEveryWidth()
    {
        QFETCH(int, width);
        QFETCH(MessageStackType, stack);
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        f.window->resize(width, screenshot::kPhoneSize.height());
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->suggestions()->offersNumbers(), NumbersFixture::kWait);
        home->selectStackType(stack);
        settle();
        screenshot::save(f.window.get(), QStringLiteral("messages-%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QStringLiteral(", "), QStringLiteral("-"))));
        QStringList faults = layoutfaults::faults(f.window.get());
        // The current number's card draws its number itself: whole, on as many lines as it takes.
        if (!home->phoneCard()->showsNumberWhole())
            faults << QStringLiteral("cut: the current number %1").arg(home->phoneCard()->maskedNumber());
        // The suggested cards draw their numbers themselves: each shows its number whole, beside
        // the others.
        const QList<NumberCardView*> cards = home->messagesView()->suggestions()->cards();
        QVERIFY(!cards.isEmpty());
        for (qsizetype i = 0; i < cards.size(); ++i) {
            if (!cards.at(i)->showsNumberWhole())
                faults << QStringLiteral("cut: the suggested number %1").arg(cards.at(i)->numberText());
            for (qsizetype j = i + 1; j < cards.size(); ++j)
                if (cards.at(i)->geometry().intersects(cards.at(j)->geometry()))
                    faults << QStringLiteral("overlap: the suggested numbers %1 and %2").arg(cards.at(i)->numberText(), cards.at(j)->numberText());
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    // How the tab looks, for a person to look at: the loader, the senders, the recent messages
    // with their chips, light and dark; and what a reader meets.
    void looks()
    {
        HomeFixture f;
        QVERIFY(f.chooseUSNumber(HomeFixture::kBusiestNumber));
        f.placeBanners();
        f.server.setDelay(HomeFixture::kBusiestPath, 400);
        auto* home = new HomeView(f.homeEnv());
        f.show(home);
        QCOMPARE(home->listPage(), HomeView::ListPage::Loader);
        QVERIFY(home->loader()->isVisible());
        saveBoth(f.window.get(), QStringLiteral("messages_loader"));
        QTRY_COMPARE_WITH_TIMEOUT(home->listPage(), HomeView::ListPage::List, NumbersFixture::kWait);
        QTRY_VERIFY_WITH_TIMEOUT(home->messagesView()->suggestions()->offersNumbers(), NumbersFixture::kWait);
        settle();
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
        saveBoth(f.window.get(), QStringLiteral("messages_senders"));
        home->messagesView()->sendersList()->verticalScrollBar()->setValue(
            home->messagesView()->sendersList()->verticalScrollBar()->maximum());
        saveBoth(f.window.get(), QStringLiteral("messages_senders_suggestions"));
        home->selectStackType(MessageStackType::RECENT);
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::problems(f.window.get()).join('\n')));
        saveBoth(f.window.get(), QStringLiteral("messages_recent"));
    }
};

QTEST_MAIN(TestMessagesTab)
#include "tst_messagestab.moc"
