// The banner and native formats of the house-ad SDK: the anchored size rule, loads that answer
// later through signals, scripted fills, failures and clicks, the native ad's assets, the four
// layouts, the catalogue's optional fields and the video of an ad's media.

#include "AdViewFixture.h"

#include "ads/AdBannerView.h"
#include "ui/motion/Fader.h"
#include "ads/NativeAdSdk.h"
#include "ui/media/LoopingPlayer.h"
#include "ads/AdGeometry.h"
#include "ads/NativeAdController.h"
#include "ui/text/PlainLabel.h"
#include "support/Screenshot.h"
#include "ui/assets/Assets.h"
#include "ui/effects/VisualEffectView.h"

#include <QMediaPlayer>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <functional>

using namespace adtest;
using ads::LoadOutcome;

namespace {

// The ad unit every test here scripts against; outcomes and clicks are queued per unit, so each
// test's queued loads are used by the loads it makes on this unit, in queue order.
const QString kUnit = QStringLiteral("test/format");


}  // namespace

// Drives the SDK through a ViewFixture whose advance() and flush() move scripted time, so delayed
// answers are checked at exact moments; the video and overlay tests instead run real playback and
// painting with waiting timeouts.
class TestAdFormats : public QObject {
    Q_OBJECT

private slots:
    // Rows cover both sides of the 728 step: 727 still gets a 50-high strip, 728 and up get 90,
    // and a negative width is clamped to 0 while keeping the small height.
    void anchoredAdaptiveSizeFollowsTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("expectedWidth");
        QTest::addColumn<int>("height");
        QTest::newRow("narrow phone") << 320 << 320 << 50;
        QTest::newRow("phone") << 390 << 390 << 50;
        QTest::newRow("just below a leaderboard") << 727 << 727 << 50;
        QTest::newRow("leaderboard") << 728 << 728 << 90;
        QTest::newRow("tablet") << 1024 << 1024 << 90;
        QTest::newRow("negative") << -5 << 0 << 50;
    }
    void anchoredAdaptiveSizeFollowsTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, expectedWidth);
        QFETCH(int, height);
        // AdSize is compared as a whole, so both the clamped width and the height chosen from it
        // must match the row.
        QCOMPARE(ads::anchoredAdaptiveBannerAdSize(width), (ads::AdSize{expectedWidth, height}));
    }

    // One row per outcome kind; the error column holds the text the failure signal must carry,
    // empty for a fill.
    void bannerLoadsAnswerLaterToReceiversConnectedAfterTheLoad_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("error");
        QTest::newRow("fill") << int(LoadOutcome::Kind::Fill) << true << QString();
        QTest::newRow("no fill") << int(LoadOutcome::Kind::NoFill) << false << QStringLiteral("Request Error: No ad to show.");
        QTest::newRow("error") << int(LoadOutcome::Kind::Error) << false << QStringLiteral("The network connection was lost.");
    }
    void bannerLoadsAnswerLaterToReceiversConnectedAfterTheLoad()
    {
        QFETCH(int, kind);
        QFETCH(bool, filled);
        QFETCH(QString, error);
        ViewFixture f;
        // The message field is left empty, so for the no-fill and error rows the expected texts
        // must come from the SDK's own wording for each kind; the answer is due 200 ms after the
        // load.
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind(kind), {}, 200ms, std::nullopt});
        auto* banner = new ads::AdBannerView(ads::anchoredAdaptiveBannerAdSize(390), f.page);
        banner->setAdUnitID(kUnit);
        // The spies are made only after load() returns, so this passes only if the answer is
        // delivered later through the signal and not synchronously inside load().
        banner->load({&f.window});
        // Connected after the load, as the app's slots do.
        QSignalSpy received(banner, &ads::AdBannerView::bannerViewDidReceiveAd);
        QSignalSpy failed(banner, &ads::AdBannerView::bannerViewDidFailToReceiveAdWithError);
        // At 199 ms neither signal may have fired; the single extra millisecond that follows puts
        // time exactly on the 200 ms delay.
        f.advance(199ms);
        QCOMPARE(received.count() + failed.count(), 0);
        f.advance(1ms);
        QCOMPARE(received.count(), filled ? 1 : 0);
        QCOMPARE(failed.count(), filled ? 0 : 1);
        if (!filled)
            QCOMPARE(failed.first().first().toString(), error);
        QCOMPARE(banner->hasAd(), filled);
        // The banner takes focus only while it holds an ad, so focus policy must track the fill.
        QCOMPARE(banner->focusPolicy() == Qt::NoFocus, !filled);  // nothing to click while empty
        // One load() call must reach the scripted SDK once, whatever the outcome.
        QCOMPARE(ads::script::loadCount(kUnit), 1);
    }

    // A click, scripted or by the person, opens only a web address and is always reported.
    void bannerClicksOpenWebLinksAndAreReported()
    {
        ViewFixture f;
        ads::HouseAd ad = sampleNativeAd();
        // First load fills at 100 ms; the queued click then fires 1000 ms after that fill, that is
        // 1100 ms after the load, which the 999 and 1 ms steps below bracket.
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 100ms, ad});
        ads::script::queueClick(kUnit, 1000ms);
        // The second queued ad is a copy of the sample whose link is a file address; the first
        // queued ad keeps the sample's web link.
        ad.link = QStringLiteral("file:///etc/passwd");
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 100ms, ad});

        auto* banner = f.place(new ads::AdBannerView(ads::anchoredAdaptiveBannerAdSize(390)));
        banner->setAdUnitID(kUnit);
        QSignalSpy clicks(banner, &ads::AdBannerView::bannerViewDidRecordClick);
        banner->load({});
        f.advance(100ms);
        screenshot::save(banner, QStringLiteral("ad_banner_strip"));
        // 100 + 999 = 1099 ms after the load: one millisecond short of the scripted click.
        f.advance(999ms);
        QCOMPARE(clicks.count(), 0);
        f.advance(1ms);
        QCOMPARE(clicks.count(), 1);
        // The scripted click opened the sample ad's web link through the fixture, which records
        // every address it is asked to open.
        QCOMPARE(f.opened, QList<QUrl>{QUrl(QStringLiteral("https://ferrow.example/mail"))});

        // A second load replaces the ad; the person clicks it, and its link is no web address.
        banner->load({});
        f.advance(100ms);
        // A real mouse click on the replaced ad: it is reported as a click, but its file link is
        // not opened.
        QTest::mouseClick(banner, Qt::LeftButton);
        f.flush();
        QCOMPARE(clicks.count(), 2);
        // Still one opened address, the one from the scripted click.
        QCOMPARE(f.opened.size(), 1);
    }

    // Three common phone widths; each is used both for the anchored banner and, at three quarters,
    // for the inline one.
    void bundledAdsShowTheirTextsWhole_data()
    {
        QTest::addColumn<int>("screen");
        QTest::newRow("320") << 320;
        QTest::newRow("390") << 390;
        QTest::newRow("430") << 430;
    }
    // Every ad of the bundled catalogue holds the banners (the anchored one as wide as the window,
    // the conversation's inline one three quarters of it) and the rows' small call to action.
    void bundledAdsShowTheirTextsWhole()
    {
        QFETCH(int, screen);
        ViewFixture f;
        f.window.resize(screen, 844);
        // Setting an empty catalogue is expected to leave the bundled ads in place, since the list
        // read back must not be empty.
        ads::MobileAds::shared().setCatalogue({});
        const QList<ads::HouseAd> bundled = ads::MobileAds::shared().catalogue();
        QVERIFY(!bundled.isEmpty());
        for (const ads::HouseAd& ad : bundled) {
            // Worked widths: for 390 the second banner is int(292.5) = 292; for 430 it is 322; for
            // 320 it is 240.
            for (const int width : {screen, int(0.75 * screen)}) {
                // A zero delay lets the following flush() deliver the fill without advancing time.
                ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, ad});
                auto* banner = new ads::AdBannerView(ads::anchoredAdaptiveBannerAdSize(screen), f.page);
                // The banner keeps the anchored size's height for the screen but is narrowed to
                // the width under test.
                banner->resize(width, banner->adSize().height);
                banner->setAdUnitID(kUnit);
                banner->load({});
                f.flush();
                QVERIFY(banner->hasAd());
                QVERIFY2(banner->showsTextsWhole(), qPrintable(QStringLiteral("%1 in a banner %2 wide").arg(ad.headline).arg(width)));
                // Each banner is deleted before the next, so each queued load is matched with its
                // own banner.
                delete banner;
            }
            for (const NativeAdType type : {NativeAdType::INSIDE_MESSAGES, NativeAdType::INSIDE_CHAT}) {
                // Native rows load from the unit NativeAdController picks for the type, so the
                // fill is queued on that unit and not on kUnit.
                ads::script::queueLoad(NativeAdController::adUnit(type), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, ad});
                auto* controller = f.place(new NativeAdController(NativeModel{QStringLiteral("texts"), type, QSizeF(0, 80)},
                                                                  f.state.native));
                f.flush();
                QVERIFY(controller->shownAd());
                const auto* label = controller->nativeAdView()->callToActionView()->findChild<PlainLabel*>();
                QVERIFY(label);
                QCOMPARE(label->text(), ad.callToAction);
                // The call to action must fit: its preferred width may not exceed the label's
                // laid-out width.
                QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(ad.callToAction));
                // The chat row's headline stands on one line beside the icon; from a phone's usual
                // width on, it holds the whole headline.
                if (type == NativeAdType::INSIDE_CHAT && screen >= 390) {
                    const PlainLabel* headline = controller->nativeAdView()->headlineView()->textView();
                    QVERIFY2(headline->sizeHint().width() <= headline->width(), qPrintable(ad.headline));
                }
                // The loaded ads are cleared before the next pass so the shared state holds no ad
                // from this one.
                f.state.native.loadedAds.clear();
                delete controller;
            }
        }
    }

    void nativeLoaderAnswersOnceAndNotAfterItIsGone()
    {
        ViewFixture f;
        // Three outcomes, each due 300 ms after its load: a fill, an error with its own text, and
        // a fill for the short-lived loader below.
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 300ms, sampleNativeAd()});
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Error, QStringLiteral("Timed out."), 300ms, {}});
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, 300ms, sampleNativeAd()});

        ads::NativeAdLoader loader(kUnit, &f.window);
        QCOMPARE(loader.description(), QStringLiteral("NativeAdLoader(test/format)"));
        std::shared_ptr<ads::NativeAd> received;
        QStringList errors;
        connect(&loader, &ads::NativeAdLoader::didReceiveNativeAd, this,
                [&](const std::shared_ptr<ads::NativeAd>& ad) { received = ad; });
        connect(&loader, &ads::NativeAdLoader::didFailToReceiveAdWithError, this,
                [&](const QString& e) { errors << e; });
        loader.load({});
        // The loader counts as loading from load() until its answer arrives.
        QVERIFY(loader.isLoading());
        f.advance(300ms);
        QVERIFY(received);
        QVERIFY(!loader.isLoading());
        QCOMPARE(received->adUnitID(), kUnit);
        QCOMPARE(received->headline(), QStringLiteral("Keep your inbox clean"));
        // The second load takes the queued error, which must reach the failure handler with its
        // scripted text exactly once.
        loader.load({});
        f.advance(300ms);
        QCOMPARE(errors, QStringList{QStringLiteral("Timed out.")});

        // A loader let go before its answer hears nothing, and nothing is left to crash on.
        auto* shortLived = new ads::NativeAdLoader(kUnit, nullptr);
        bool heard = false;
        connect(shortLived, &ads::NativeAdLoader::didReceiveNativeAd, this, [&] { heard = true; });
        shortLived->load({});
        // Deleted while its 300 ms answer is still pending; the fill that follows must reach no
        // handler.
        delete shortLived;
        f.advance(300ms);
        QVERIFY(!heard);
    }

    // Empty texts count as absent; the icon only when named; the destination only a web address.
    void nativeAdAssetsAreAbsentWhenEmpty()
    {
        ads::HouseAd content = sampleNativeAd();
        // The sample ad fills every asset, so each accessor yields a value copied from the content
        // or the sample's own texts.
        ads::NativeAd full(kUnit, content);
        QCOMPARE(full.body(), std::optional<QString>(content.body));
        QCOMPARE(full.callToAction(), std::optional<QString>(QStringLiteral("Try EMail")));
        QCOMPARE(full.price(), std::optional<QString>(QStringLiteral("Free")));
        QCOMPARE(full.store(), std::optional<QString>(QStringLiteral("App Store")));
        QCOMPARE(full.advertiser(), std::optional<QString>(QStringLiteral("Ferrow")));
        QVERIFY(full.icon().has_value());
        QCOMPARE(full.starRating(), std::optional<double>(4.5));
        QCOMPARE(full.mediaContent()->mainImageName(), QStringLiteral("map_dotted"));
        // The sample's image is wider than tall, so its aspect ratio is above 1.
        QVERIFY(full.mediaContent()->aspectRatio() > 1.0);
        QCOMPARE(full.destination(), std::optional<QUrl>(QUrl(QStringLiteral("https://ferrow.example/mail"))));

        ads::HouseAd bare;
        bare.headline = QStringLiteral("Only a headline");
        // A body of only spaces counts as absent, like an empty one.
        bare.body = QStringLiteral("  ");
        // A script address is not a web address, so no destination is given.
        bare.link = QStringLiteral("javascript:alert(1)");
        ads::NativeAd empty(kUnit, bare);
        QCOMPARE(empty.body(), std::nullopt);
        QCOMPARE(empty.callToAction(), std::nullopt);
        QCOMPARE(empty.price(), std::nullopt);
        QCOMPARE(empty.advertiser(), std::nullopt);
        QCOMPARE(empty.icon().has_value(), false);
        QCOMPARE(empty.starRating(), std::nullopt);
        // With no media, the aspect ratio is 0 and there is no video.
        QCOMPARE(empty.mediaContent()->aspectRatio(), 0.0);
        QVERIFY(!empty.mediaContent()->hasVideoContent());
        QCOMPARE(empty.destination(), std::nullopt);
    }

    void catalogueReadsTheOptionalFieldsAndSkipsBadOnes()
    {
        // Four ads: A sets every optional field and a video; B has a rating that is not a number
        // and an unknown media kind; C names its image with a blank; D is a plain image.
        const QByteArray document = R"({"ads": [
            {"headline": "A", "call_to_action": "Go", "star_rating": 4.2, "price": "Free", "store": "Store",
             "media": {"kind": "video", "name": "campfire"}},
            {"headline": "B", "call_to_action": "Go", "star_rating": "five", "media": {"kind": "gif", "name": "x"}},
            {"headline": "C", "call_to_action": "Go", "media": {"kind": "image", "name": " "}},
            {"headline": "D", "call_to_action": "Go", "media": {"kind": "image", "name": "map_dotted"}}
        ]})";
        const QList<ads::HouseAd> ads = ads::MobileAds::parseCatalogue(document);
        // No ad is dropped for a bad optional field; each field falls back on its own.
        QCOMPARE(ads.size(), 4);
        QCOMPARE(ads[0].starRating, std::optional<double>(4.2));
        QCOMPARE(ads[0].price, QStringLiteral("Free"));
        QCOMPARE(ads[0].store, QStringLiteral("Store"));
        QCOMPARE(ads[0].media, (ads::HouseAdMedia{ads::HouseAdMedia::Kind::Video, QStringLiteral("campfire")}));
        // The text rating "five" gives no rating rather than failing the ad.
        QCOMPARE(ads[1].starRating, std::nullopt);
        // An unknown kind such as gif leaves the ad without media.
        QCOMPARE(ads[1].media.kind, ads::HouseAdMedia::Kind::None);
        // An image whose name is blank is treated as no media.
        QCOMPARE(ads[2].media.kind, ads::HouseAdMedia::Kind::None);
        QCOMPARE(ads[3].media, (ads::HouseAdMedia{ads::HouseAdMedia::Kind::Image, QStringLiteral("map_dotted")}));

        // The bundled catalogue: every ad kept, each with media that is bundled.
        ads::MobileAds::shared().setCatalogue({});
        // The bundled catalogue is expected to hold four ads, each with media either an image
        // found in the assets or a video.
        const QList<ads::HouseAd>& bundled = ads::MobileAds::shared().catalogue();
        QCOMPARE(bundled.size(), 4);
        for (const ads::HouseAd& ad : bundled) {
            if (ad.media.kind == ads::HouseAdMedia::Kind::Image)
                QVERIFY2(assets::hasImage(ad.media.name), qPrintable(ad.media.name));
            else
                QCOMPARE(ad.media.kind, ads::HouseAdMedia::Kind::Video);
        }
    }

    void layoutsRegisterTheirAssetViews_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hasMedia");
        // Each row names a layout and whether it must have a media view; only the chat layout has
        // none.
        QTest::newRow("messages") << "Messages_NativeAdView" << true;
        QTest::newRow("home") << "Home_NativeAdView" << true;
        QTest::newRow("full width") << "FullWidth_NativeAdView" << true;
        QTest::newRow("chat: the advertiser is the plate") << "Chat_NativeAdView" << false;
    }
    void layoutsRegisterTheirAssetViews()
    {
        QFETCH(QString, name);
        QFETCH(bool, hasMedia);
        const std::unique_ptr<ads::NativeAdView> view = ads::loadNativeAdLayout(name);
        QVERIFY(view);
        // Every layout must register all eight asset views, so an ad's fields all have somewhere
        // to go.
        QVERIFY(view->headlineView() && view->bodyView() && view->priceView() && view->advertiserView());
        QVERIFY(view->storeView() && view->callToActionView() && view->iconView() && view->starRatingView());
        QCOMPARE(view->mediaView() != nullptr, hasMedia);
        // Every asset stands inside the view, and the store badge carries the layout's own text.
        for (QWidget* asset : std::initializer_list<QWidget*>{view->headlineView(), view->callToActionView(), view->iconView()})
            QVERIFY(view->isAncestorOf(asset));
        // The store view shows the layout's own "Ad" label, as plain text, so markup in any text
        // is not interpreted.
        QCOMPARE(view->storeView()->text(), QStringLiteral("Ad"));
        QVERIFY(view->storeView()->textView()->textFormat() == Qt::PlainText);
    }

    void unknownLayoutsGiveNone()
    {
        // Names match exactly: an unknown layout, the right name in lower case and an empty name
        // all yield no view.
        for (const QString& name : {QStringLiteral("Settings_NativeAdView"), QStringLiteral("home_nativeadview"), QString()})
            QVERIFY2(!ads::loadNativeAdLayout(name), qPrintable(name));
    }

    // A view showing an ad takes the click anywhere (and from the keyboard), and opens the ad's link.
    void nativeAdViewRecordsClicks()
    {
        ViewFixture f;
        auto ad = std::make_shared<ads::NativeAd>(kUnit, sampleNativeAd());
        QSignalSpy clicks(ad.get(), &ads::NativeAd::nativeAdDidRecordClick);
        // The fixture takes ownership through release(); the raw pointer is kept to drive the view
        // afterwards.
        std::unique_ptr<ads::NativeAdView> owned = ads::loadNativeAdLayout(QStringLiteral("Home_NativeAdView"));
        ads::NativeAdView* view = owned.get();
        f.place(owned.release());
        QTest::mouseClick(view, Qt::LeftButton);
        f.flush();
        // Before an ad is set, a click opens nothing.
        QCOMPARE(f.opened.size(), 0);  // no ad yet: nothing to click
        view->setNativeAd(ad);
        // Setting the ad makes the view focusable and names it after the ad's headline for
        // accessibility.
        QCOMPARE(view->focusPolicy(), Qt::StrongFocus);
        QCOMPARE(view->accessibleName(), QStringLiteral("Advertisement: Keep your inbox clean"));
        QTest::mouseClick(view, Qt::LeftButton);
        view->setFocus();
        // Space on the focused view counts as a click just like the mouse click before it, so both
        // are reported and both open the link.
        QTest::keyClick(view, Qt::Key_Space);
        f.flush();
        QCOMPARE(clicks.count(), 2);
        QCOMPARE(f.opened.size(), 2);
    }

    // The bundled clip plays through once in the media view and its end is reported; playing again
    // starts it over.
    void videoPlaysOnceAndReportsItsEnd()
    {
        ads::HouseAd content = sampleNativeAd();
        // Replaces the sample's image with the bundled video clip, whose resource is the name with
        // an .mp4 suffix.
        content.media = ads::HouseAdMedia{ads::HouseAdMedia::Kind::Video, QStringLiteral("campfire")};
        ads::NativeAd ad(kUnit, content);
        const std::shared_ptr<ads::MediaContent> media = ad.mediaContent();
        QVERIFY(media->hasVideoContent());
        QCOMPARE(media->videoResource(), QStringLiteral("campfire.mp4"));
        ads::VideoController* video = media->videoController();
        QSignalSpy ended(video, &ads::VideoController::videoDidEndPlaying);

        ads::MediaView view;
        view.resize(290, 180);
        view.setMediaContent(media);
        view.show();
        QVERIFY(view.videoView());
        // Showing the media view with its content starts playback straight away, without a call to
        // play().
        QVERIFY(video->isPlaying());
        // Real playback: waits up to ten seconds for the clip's end to be reported once.
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 10000);
        QVERIFY(!video->isPlaying());
        // After the end, play() starts the clip again from its start and reports a second end.
        video->play();
        QVERIFY(video->isPlaying());
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, 10000);
    }

    // A video whose ad is not on screen (the full-screen overlay faded out, a tab not selected, its
    // card hidden) rests where it stands; its ad still counts it as playing, and it goes on from
    // there when it shows again.
    void videoRestsWhileNotOnScreen_data()
    {
        // Selects how the ad is taken off screen: 0 fades the overlay's fader, 1 switches the tab,
        // 2 hides the media view itself.
        QTest::addColumn<int>("way");
        QTest::newRow("overlay faded out") << 0;
        QTest::newRow("tab not selected") << 1;
        QTest::newRow("card hidden") << 2;
    }
    void videoRestsWhileNotOnScreen()
    {
        QFETCH(int, way);
        ads::HouseAd content = sampleNativeAd();
        content.media = ads::HouseAdMedia{ads::HouseAdMedia::Kind::Video, QStringLiteral("campfire")};
        ads::NativeAd ad(kUnit, content);
        ads::VideoController* video = ad.mediaContent()->videoController();

        QStackedWidget tabs;
        tabs.resize(390, 400);
        auto* tab = new QWidget;
        auto* overlay = new QWidget(tab);
        overlay->resize(tabs.size());
        // The fader starts fully opaque, so the video is on screen until case 0 sets it to 0.
        auto* fader = new Fader(overlay, 1.0);
        auto* view = new ads::MediaView(overlay);
        view->setGeometry(50, 100, 290, 180);
        view->setMediaContent(ad.mediaContent());
        tabs.addWidget(tab);
        // A second, empty page, so switching to index 1 takes the ad's tab off screen.
        tabs.addWidget(new QWidget);
        tabs.show();
        auto* surface = qobject_cast<LoopingPlayerView*>(view->videoView());
        QVERIFY(surface && surface->player());
        QMediaPlayer* player = surface->player();
        // Waits until playback has gone past 300 ms, so the later position checks measure real
        // movement.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 300, 5000);

        const std::function<void(bool)> shown = [&](bool on) {
            switch (way) {
            case 0:
                fader->setOpacity(on ? 1.0 : 0.0);
                break;
            case 1:
                tabs.setCurrentIndex(on ? 0 : 1);
                break;
            default:
                view->setVisible(on);
                break;
            }
        };
        // Each way of hiding must pause the player while the ad's controller still counts the
        // video as playing.
        shown(false);
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
        QVERIFY(video->isPlaying());
        // A short settle before sampling the position; over the 600 ms that follow it must not
        // move at all.
        QTest::qWait(100);
        const qint64 held = player->position();
        QTest::qWait(600);
        QCOMPARE(player->position(), held);

        shown(true);
        // Showing again must resume at once, with no wait, and then move at least 200 ms past the
        // held position.
        QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > held + 200, 3000);
    }

    // A blurred overlay that starts to fade lets what lies under it show at once: the pane inside
    // stops covering it before the next paint, even with no turn of the loop in between.
    void fadingOverlayLetsWhatLiesUnderShow()
    {
        QWidget window;
        window.resize(300, 300);
        auto* under = new QWidget(&window);
        under->setGeometry(window.rect());
        under->setAutoFillBackground(true);
        QPalette red = under->palette();
        red.setColor(QPalette::Window, Qt::red);
        under->setPalette(red);
        auto* overlay = new QWidget(&window);
        overlay->setGeometry(window.rect());
        auto* content = new QWidget(overlay);
        content->setGeometry(overlay->rect());
        auto* fader = new Fader(content, 1.0);
        auto* pane = new VisualEffectView(BlurStyle::Light, content);
        pane->setGeometry(content->rect());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once painted, the blurred pane reports itself as an opaque cover over what lies beneath.
        QTRY_VERIFY(pane->isOpaqueCover());

        // Fading starts here; the overlay must give up its opaque-paint attribute at once, before
        // any event is processed.
        fader->setOpacity(0.0);
        QVERIFY(!overlay->testAttribute(Qt::WA_OpaquePaintEvent));
        QImage shown(window.size(), QImage::Format_ARGB32_Premultiplied);
        shown.fill(Qt::transparent);
        // Rendering straight away, without a turn of the event loop, shows the red beneath at the
        // centre.
        window.render(&shown);
        QCOMPARE(shown.pixelColor(150, 150), QColor(Qt::red));
    }
};

// Builds the test runner's main() for this class; the moc include after it supplies the slots'
// meta-object code.
QTEST_MAIN(TestAdFormats)
#include "tst_adformats.moc"
