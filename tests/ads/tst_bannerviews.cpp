// The banner views: the anchored slot with its shared status, its lowered and transparent start,
// its gates and its clicks; the inline banner with its callback; and the house-ad card with its
// texts, its link and its inert form.

#include "AdViewFixture.h"

#include "Sandbox.h"
#include "ads/AdBannerView.h"
#include "ads/BannerView.h"
#include "ads/LocalBannerView.h"
#include "support/Screenshot.h"
#include "ui/text/PlainLabel.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace adtest;
using ads::LoadOutcome;

Q_DECLARE_METATYPE(AppConfiguration)

namespace {

void queueBanner(std::chrono::milliseconds delay, LoadOutcome::Kind kind = LoadOutcome::Kind::Fill,
                 const QString& unit = ads::units::banner())
{
    ads::script::queueLoad(unit, LoadOutcome{kind, {}, delay, std::nullopt});
}

// The house-ad record as the server sends it.
AppConfiguration withHouseAd(const QString& link, const QString& icon = {})
{
    AppConfiguration c = AppConfiguration::adsOnPreset();
    c.premium_banner = PremiumBannerConfig{true,
                                           QStringLiteral("Ferrow <b>Premium</b>"),
                                           QStringLiteral("Private numbers only you can read, and no ads."),
                                           icon,
                                           QStringLiteral("Ferrow"),
                                           QStringLiteral("Try it free"),
                                           link};
    return c;
}

// A header in the app's gradient across the top of the page, `height` points high, as the
// Messages tab's header the house-ad card stands on.
QWidget* gradientHeader(ViewFixture& f, int height)
{
    auto* header = new QWidget(f.page);
    header->setGeometry(0, 0, f.page->width(), height);
    header->setAutoFillBackground(true);
    QPalette gradient = header->palette();
    QLinearGradient fill(0, 0, 1, 1);
    fill.setCoordinateMode(QGradient::ObjectMode);
    fill.setColorAt(0, themeColors().mainLightColor.resolved());
    fill.setColorAt(1, themeColors().mainDarkColor.resolved());
    gradient.setBrush(QPalette::Window, fill);
    header->setPalette(gradient);
    header->show();
    return header;
}

// The page behind everything: a button that counts the clicks that reach it.
QPushButton* underlay(ViewFixture& f)
{
    auto* button = new QPushButton(QStringLiteral("Under"), f.page);
    button->setGeometry(f.page->rect());
    button->lower();
    button->show();
    return button;
}

}  // namespace

class TestBannerViews : public QObject {
    Q_OBJECT

private slots:
    // Before any banner has loaded the slot's banner waits 100 points low and clear; the tick
    // after the first load brings it up, and the slot stops looking.
    void anchoredSlotRisesAtTheTickAfterTheFirstLoad()
    {
        ViewFixture f;
        queueBanner(300ms);
        auto* slot = f.place(new BannerView(f.context()), 1);
        QCOMPARE(slot->height(), f.page->height());  // the spacer takes the column's room
        QVERIFY(slot->banner());
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 1);
        QCOMPARE(slot->status(), AdStatus::none);
        QCOMPARE(slot->bannerOffset(), 100.0);
        QCOMPARE(slot->bannerOpacity(), 0.0);
        QCOMPARE(slot->bannerFrame()->geometry(), QRect(0, slot->height() - 60 + 100, slot->width(), 60));
        QVERIFY(slot->bannerFrame()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(slot->isPolling());

        f.advance(300ms);
        QCOMPARE(f.state.bannerAd.status, AdStatus::loaded);
        QCOMPARE(slot->status(), AdStatus::none);  // until the next tick
        f.advance(200ms);
        QCOMPARE(slot->status(), AdStatus::loaded);
        QCOMPARE(slot->bannerOffset(), 0.0);
        QCOMPARE(slot->bannerOpacity(), 1.0);
        QCOMPARE(slot->bannerFrame()->geometry(), QRect(0, slot->height() - 60, slot->width(), 60));
        QVERIFY(!slot->bannerFrame()->testAttribute(Qt::WA_TransparentForMouseEvents));
        // The banner: as wide as the slot, its own 50 points high, in the middle of the 60.
        QCOMPARE(slot->banner()->geometry(), QRect(0, 5, slot->width(), 50));
        QVERIFY(!slot->isPolling());
        screenshot::save(&f.window, QStringLiteral("ad_banner_slot"));

        // A slot shown later follows the shared status at its first tick, before its own banner
        // has anything.
        queueBanner(5000ms);
        auto* second = f.place(new BannerView(f.context(), false, true));
        QCOMPARE(second->bannerOpacity(), 0.0);
        f.advance(500ms);
        QCOMPARE(second->bannerOpacity(), 1.0);
        QVERIFY(!second->banner()->hasAd());
    }

    void aFailedBannerIsIgnored()
    {
        ViewFixture f;
        queueBanner(300ms, LoadOutcome::Kind::Error);
        auto* slot = f.place(new BannerView(f.context()), 1);
        f.advance(2000ms);
        QCOMPARE(f.state.bannerAd.status, AdStatus::none);
        QCOMPARE(slot->bannerOffset(), 100.0);
        QVERIFY(slot->isPolling());  // still waiting for any banner of the app
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 1);  // no retry
        QVERIFY(f.console.lines().isEmpty());
    }

    void switchesDecideWhetherThereIsASlot_data()
    {
        QTest::addColumn<bool>("bannerOn");
        QTest::addColumn<bool>("iPadOn");
        QTest::addColumn<bool>("isIpad");
        QTest::addColumn<bool>("slot");
        QTest::newRow("banners off") << false << true << false << false;
        QTest::newRow("banners on") << true << false << false << true;
        QTest::newRow("iPad without iPad ads") << true << false << true << false;
        QTest::newRow("iPad with iPad ads") << true << true << true << true;
    }
    void switchesDecideWhetherThereIsASlot()
    {
        QFETCH(bool, bannerOn);
        QFETCH(bool, iPadOn);
        QFETCH(bool, isIpad);
        QFETCH(bool, slot);
        ViewFixture f(configured([&](AdmobConfig& a) {
            a.banner_ad_enabled = bannerOn;
            a.ipad_ad_enabled = iPadOn;
        }));
        bool called = false;
        auto* anchored = f.place(new BannerView(f.context(isIpad)));
        auto* inlined = f.place(new InlineBannerView(f.context(isIpad), ads::units::conversationBanner(), 240,
                                                     [&](bool) { called = true; }));
        f.advance(1000ms);
        for (ads::BannerSlot* view : std::initializer_list<ads::BannerSlot*>{anchored, inlined}) {
            QCOMPARE(view->isEmptySlot(), !slot);
            QCOMPARE(view->banner() != nullptr, slot);
            if (!slot)
                QCOMPARE(view->size(), QSize(0, 0));
        }
        QCOMPARE(ads::script::loadCount(ads::units::banner()), slot ? 1 : 0);
        QCOMPARE(ads::script::loadCount(ads::units::conversationBanner()), slot ? 1 : 0);
        QCOMPARE(called, slot);
        QCOMPARE(inlined->height(), slot ? 240 : 0);
    }

    // The switches are copied when the slot is made, and read again when the configuration changes.
    void aNewConfigurationIsFollowed()
    {
        ViewFixture f;
        auto* slot = f.place(new BannerView(f.context(), false, true));
        QVERIFY(!slot->isEmptySlot());
        f.host.publish(configured([](AdmobConfig& a) { a.banner_ad_enabled = false; }));
        QVERIFY(slot->isEmptySlot());
        QCOMPARE(slot->size(), QSize(0, 0));
        QVERIFY(!slot->banner());
        f.host.publish(AppConfiguration::adsOnPreset());
        QVERIFY(!slot->isEmptySlot());
        QCOMPARE(slot->height(), 60);
        QVERIFY(slot->banner());
    }

    // Before ads may load the slots keep their height with nothing in them; then the banner comes.
    void nothingLoadsBeforeAdsMayLoad()
    {
        ViewFixture f(AppConfiguration::adsOnPreset(), false);
        auto* slot = f.place(new BannerView(f.context(), false, true));
        auto* inlined = f.place(new InlineBannerView(f.context(), ads::units::conversationBanner(), 240, {}));
        f.advance(2000ms);
        QCOMPARE(slot->height(), 60);
        QCOMPARE(inlined->height(), 240);
        QVERIFY(!slot->banner() && !inlined->banner());
        QCOMPARE(inlined->bannerOpacity(), 0.0);
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 0);

        f.host.setCanLoadAd(true);
        QVERIFY(slot->banner() && inlined->banner());
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 1);
        QCOMPARE(ads::script::loadCount(ads::units::conversationBanner()), 1);
    }

    void everyClickTogglesTheBannerTap()
    {
        ViewFixture f;
        queueBanner(100ms);
        ads::script::queueClick(ads::units::banner(), 1000ms);
        auto* slot = f.place(new BannerView(f.context()), 1);
        QSignalSpy tapped(&f.host, &AdHost::bannerTappedChanged);
        f.advance(1100ms);
        QCOMPARE(f.host.bannerTapped(), true);
        QTest::mouseClick(slot->banner(), Qt::LeftButton);
        f.flush();
        QCOMPARE(f.host.bannerTapped(), false);
        QCOMPARE(tapped.count(), 2);
    }

    // A slot that is not on screen does not look at the status; shown again, it catches up.
    void aHiddenSlotDoesNotPoll()
    {
        ViewFixture f;
        queueBanner(300ms);
        auto* slot = f.place(new BannerView(f.context(), false, true));
        slot->hide();
        QVERIFY(!slot->isPolling());
        f.advance(2000ms);
        QCOMPARE(slot->status(), AdStatus::none);
        slot->show();
        QVERIFY(slot->isPolling());
        f.advance(500ms);
        QCOMPARE(slot->status(), AdStatus::loaded);
    }

    // A slot asks for its banner once it is on screen: made on a page never shown, it loads nothing.
    void aSlotAsksForNothingUntilShown()
    {
        ViewFixture f;
        auto* hidden = new QWidget(f.page);
        hidden->hide();
        auto* column = new QVBoxLayout(hidden);
        auto* anchored = new BannerView(f.context(), false, true);
        auto* inlined = new InlineBannerView(f.context(), ads::units::conversationBanner(), 240, {});
        column->addWidget(anchored);
        column->addWidget(inlined);
        f.advance(2000ms);
        QVERIFY(!anchored->banner() && !inlined->banner());
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 0);
        QCOMPARE(ads::script::loadCount(ads::units::conversationBanner()), 0);

        hidden->show();
        QVERIFY(anchored->banner() && inlined->banner());
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 1);
        QCOMPARE(ads::script::loadCount(ads::units::conversationBanner()), 1);
        hidden->hide();
        hidden->show();
        QCOMPARE(ads::script::loadCount(ads::units::banner()), 1);  // shown again: the same banner
    }

    // A slot whose banner went with the switch and comes back stands as its state has it: at full
    // opacity, in its place, once a banner had loaded.
    void aSlotThatComesBackStandsAsItsStateHas()
    {
        ViewFixture f;
        const QString unit = ads::units::conversationBanner();
        queueBanner(0ms);
        queueBanner(0ms, LoadOutcome::Kind::Fill, unit);
        auto* anchored = f.place(new BannerView(f.context(), false, true));
        auto* inlined = f.place(new InlineBannerView(f.context(), unit, 240, {}));
        f.advance(500ms);
        QCOMPARE(anchored->status(), AdStatus::loaded);
        QCOMPARE(inlined->status(), AdStatus::loaded);

        f.host.publish(configured([](AdmobConfig& a) { a.banner_ad_enabled = false; }));
        QVERIFY(anchored->isEmptySlot() && inlined->isEmptySlot());
        queueBanner(5000ms);
        queueBanner(5000ms, LoadOutcome::Kind::Fill, unit);
        f.host.publish(AppConfiguration::adsOnPreset());
        for (ads::BannerSlot* slot : std::initializer_list<ads::BannerSlot*>{anchored, inlined}) {
            QCOMPARE(slot->bannerOpacity(), 1.0);
            QVERIFY(!slot->bannerFrame()->testAttribute(Qt::WA_TransparentForMouseEvents));
        }
        QCOMPARE(anchored->bannerFrame()->geometry(), QRect(0, 0, anchored->width(), 60));
    }

    // A slot laid over content lets every click through while its banner is clear or lowered, and
    // once the banner shows takes only those on the banner itself.
    void aSlotOverContentTakesOnlyClicksOnItsBanner()
    {
        ViewFixture f;
        queueBanner(300ms);
        QPushButton* under = underlay(f);
        QSignalSpy underClicks(under, &QPushButton::clicked);
        auto* slot = new BannerView(f.context(), f.page);  // with its spacer: the whole page
        slot->setGeometry(f.page->rect());
        slot->show();
        const auto clickAt = [&](int y) {
            QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {},
                              f.page->mapTo(&f.window, QPoint(f.page->width() / 2, y)));
            f.flush();
        };
        const int foot = f.page->height() - 30;
        clickAt(foot);
        clickAt(100);
        QCOMPARE(underClicks.count(), 2);

        f.advance(500ms);
        QCOMPARE(slot->bannerOpacity(), 1.0);
        clickAt(100);
        QCOMPARE(underClicks.count(), 3);
        clickAt(foot);
        QCOMPARE(underClicks.count(), 3);
        QCOMPARE(f.opened.size(), 1);  // the banner's link
    }

    // The inline slot follows only its own banner: clear until it loads, back to clear on a later
    // failure, always at its height, and the host hears each outcome.
    void inlineBannerFollowsItsOwnBanner()
    {
        ViewFixture f;
        f.state.bannerAd.status = AdStatus::loaded;  // the anchored banners' status plays no part
        const QString unit = ads::units::conversationBanner();
        queueBanner(400ms, LoadOutcome::Kind::Fill, unit);
        QList<bool> results;
        auto* slot = f.place(new InlineBannerView(f.context(), unit, 240, [&](bool loaded) { results << loaded; }));
        f.page->column->addStretch(1);
        QCOMPARE(slot->bannerOpacity(), 0.0);
        QCOMPARE(slot->status(), AdStatus::none);
        f.advance(400ms);
        QCOMPARE(results, QList<bool>{true});
        QCOMPARE(slot->status(), AdStatus::loaded);
        QCOMPARE(slot->bannerOpacity(), 1.0);
        QCOMPARE(f.state.inlineBannerAd.status, AdStatus::loaded);
        QCOMPARE(slot->banner()->geometry(), QRect(0, (240 - 50) / 2, slot->width(), 50));
        screenshot::save(&f.window, QStringLiteral("ad_inline_banner"));

        // Clicks change nothing in the app.
        QTest::mouseClick(slot->banner(), Qt::LeftButton);
        f.flush();
        QCOMPARE(f.host.bannerTapped(), false);

        queueBanner(100ms, LoadOutcome::Kind::NoFill, unit);
        slot->banner()->load({});
        f.advance(100ms);
        QCOMPARE(results, (QList<bool>{true, false}));
        QCOMPARE(slot->status(), AdStatus::failed);
        QCOMPARE(slot->bannerOpacity(), 0.0);
        QCOMPARE(slot->height(), 240);
    }

    // Before the first configuration: empty texts, no link. Then the card takes its texts from the
    // configuration in force and its link from the published one; only a web address makes it a
    // link, and an inert card lets clicks through to what lies under it.
    void houseAdCardOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("opens");
        QTest::newRow("https") << "https://ferrow.example/premium" << true;
        QTest::newRow("http") << "http://ferrow.example/premium" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("not an address") << "not a link" << false;
        QTest::newRow("no host") << "https:///premium" << false;
        QTest::newRow("other scheme") << "ftp://ferrow.example/premium" << false;
        QTest::newRow("script") << "javascript:alert(1)" << false;
        QTest::newRow("local file") << "file:///etc/passwd" << false;
    }
    void houseAdCardOpensOnlyWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, opens);
        ViewFixture f;
        f.host.publish(std::nullopt);
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        QPushButton* under = underlay(f);
        QSignalSpy underClicks(under, &QPushButton::clicked);
        auto* card = new LocalBannerView(f.context(), f.page);
        card->setGeometry(16, 100, 358, card->sizeHint().height());
        card->show();
        QCOMPARE(card->titleLabel()->text(), QString());
        QCOMPARE(card->badgeLabel()->text(), QStringLiteral("AD"));
        QCOMPARE(card->destination(), std::nullopt);

        f.host.publish(withHouseAd(link));
        // Configuration texts are shown as they are, never as markup.
        QCOMPARE(card->titleLabel()->text(), QStringLiteral("Ferrow <b>Premium</b>"));
        for (QLabel* label : card->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        QCOMPARE(card->badgeLabel()->text(), QStringLiteral("AD"));
        QCOMPARE(card->destination().has_value(), opens);
        QCOMPARE(card->focusPolicy() == Qt::StrongFocus, opens);

        QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, card->mapTo(&f.window, card->rect().center()));
        f.flush();
        QCOMPARE(f.opened, opens ? QList<QUrl>{QUrl(link)} : QList<QUrl>{});
        QCOMPARE(underClicks.count(), opens ? 0 : 1);
    }

    // The icon arrives from its address and is drawn; the card on the header it stands on.
    void houseAdCardShowsItsIcon()
    {
        sandbox::Sandbox server;
        QVERIFY(server.start());
        ViewFixture f;
        QWidget* header = gradientHeader(f, 220);
        f.host.publish(withHouseAd(QStringLiteral("https://ferrow.example/premium"),
                                   server.urlFor(QStringLiteral("/config/Pold/Inboxly/SendersIcon/orbix.jpg"))));
        auto* card = new LocalBannerView(f.context(), header);
        card->setGeometry(16, 80, header->width() - 32, card->sizeHint().height());
        card->show();
        QTRY_VERIFY(!card->icon().isNull());
        screenshot::save(&f.window, QStringLiteral("ad_house_card"));
    }

    // Long configuration texts show whole: the title, the description and the trade mark wrap (a
    // word too long for a line breaks inside), and the card grows to hold them, in its slot's
    // layout as on the Messages tab.
    void houseAdCardShowsLongTextsWhole()
    {
        ViewFixture f;
        QWidget* header = gradientHeader(f, 400);
        AppConfiguration c = withHouseAd(QStringLiteral("https://ferrow.example/premium"));
        c.premium_banner.title = QStringLiteral("Ferrow Premium, for everyone who reads their codes on the go");
        c.premium_banner.description = QStringLiteral("Private numbers only you can read, no ads, codes at a glance: ") +
                                       QString(90, QLatin1Char('x')) + QStringLiteral(" and a few more words to wrap.");
        c.premium_banner.trade_mark = QStringLiteral("Ferrow Premium Subscriptions, worldwide");
        f.host.publish(c);
        auto* slot = new QVBoxLayout(header);
        slot->setContentsMargins(16, 80, 16, 8);
        auto* card = new LocalBannerView(f.context());
        slot->addWidget(card);
        slot->addStretch(1);
        slot->activate();
        f.flush();
        QCOMPARE(card->descriptionLabel()->text(), c.premium_banner.description);
        QVERIFY(card->descriptionLabel()->lines().count() >= 3);
        for (PlainLabel* label : {card->titleLabel(), card->descriptionLabel(), card->tradeMarkLabel()}) {
            const wrapped::Lines& lines = label->lines();
            QVERIFY(!lines.cut);
            const QFontMetricsF metrics(label->font());
            for (const QString& line : lines.lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
            QVERIFY(label->height() >= lines.height());
            const QRect inCard(label->mapTo(card, QPoint(0, 0)), label->size());
            QVERIFY(card->rect().contains(inCard));
        }
        for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
            setAppearance(a);
            screenshot::save(&f.window, QStringLiteral("ad_house_card_long") +
                                            (a == Appearance::Dark ? QStringLiteral("_dark") : QString()));
        }
    }
};

QTEST_MAIN(TestBannerViews)
#include "tst_bannerviews.moc"
