// Native ads by placement: the slot record and the placements, the shared store, the controller's
// sizes, star pictures, cache, failures and binding, and the card that copies its placement's state.

#include "AdViewFixture.h"

#include "ui/motion/Fader.h"
#include "ads/AdGeometry.h"
#include "ads/BannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"
#include "ads/NativeAdView_XMARK.h"
#include "support/AnimationClock.h"
#include "support/Screenshot.h"
#include "ui/effects/GradientLayer.h"
#include "ui/motion/Animation.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/onscreen/OnScreen.h"

#include <QApplication>
#include <QScopeGuard>
#include <QScreen>
#include <QTest>

#include <cmath>
#include <optional>

using namespace adtest;
using ads::LoadOutcome;

Q_DECLARE_METATYPE(NativeAdType)

// The ad views that fade in when their ad arrives.
enum class FadingAd { NativeCard, AnchoredBanner, FullScreenOverlay };
Q_DECLARE_METATYPE(FadingAd)
Q_DECLARE_METATYPE(Appearance)

namespace {


// The next load of `type`'s unit: `ad` after `delay`, or an error.
void queueNative(NativeAdType type, std::chrono::milliseconds delay, std::optional<ads::HouseAd> ad = sampleNativeAd())
{
    ads::script::queueLoad(NativeAdController::adUnit(type),
                           ad ? LoadOutcome{LoadOutcome::Kind::Fill, {}, delay, ad}
                              : LoadOutcome{LoadOutcome::Kind::Error, QStringLiteral("Timed out."), delay, {}});
}

NativeModel slot(NativeAdType type, const QString& id = QStringLiteral("slot"))
{
    return NativeModel{id, type, QSizeF(0, type == NativeAdType::INSIDE_CHAT ? 80 : 0)};
}

int loads(NativeAdType type)
{
    return ads::script::loadCount(NativeAdController::adUnit(type));
}

}  // namespace

class TestNativeAds : public QObject {
    Q_OBJECT

private slots:
    void modelsAreEqualOnlyWhenEveryFieldIs_data()
    {
        QTest::addColumn<QString>("otherId");
        QTest::addColumn<NativeAdType>("otherType");
        QTest::addColumn<QSizeF>("otherSize");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << "inside_chat_5" << NativeAdType::INSIDE_CHAT << QSizeF(0, 80) << true;
        QTest::newRow("-0 is 0") << "inside_chat_5" << NativeAdType::INSIDE_CHAT << QSizeF(-0.0, 80) << true;
        QTest::newRow("other id") << "inside_chat_10" << NativeAdType::INSIDE_CHAT << QSizeF(0, 80) << false;
        QTest::newRow("other placement") << "inside_chat_5" << NativeAdType::INSIDE_MESSAGES << QSizeF(0, 80) << false;
        QTest::newRow("other height") << "inside_chat_5" << NativeAdType::INSIDE_CHAT << QSizeF(0, 80.000001) << false;
        QTest::newRow("other width") << "inside_chat_5" << NativeAdType::INSIDE_CHAT << QSizeF(1, 80) << false;
    }
    void modelsAreEqualOnlyWhenEveryFieldIs()
    {
        QFETCH(QString, otherId);
        QFETCH(NativeAdType, otherType);
        QFETCH(QSizeF, otherSize);
        QFETCH(bool, equal);
        const NativeModel model{QStringLiteral("inside_chat_5"), NativeAdType::INSIDE_CHAT, QSizeF(0, 80)};
        const NativeModel other{otherId, otherType, otherSize};
        QCOMPARE(model == other, equal);
        if (equal)
            QCOMPARE(qHash(model, 7), qHash(other, 7));
        // As keys: equal models are one entry.
        QSet<NativeModel> set{model, other};
        QCOMPARE(set.size(), equal ? 1 : 2);
    }

    void placementsComeOnlyFromTheirExactNames()
    {
        for (NativeAdType type : {NativeAdType::INSIDE_MESSAGES, NativeAdType::IN_HOME_SCREEN, NativeAdType::IDENTITY_HOME,
                                  NativeAdType::IDENTITY_AFTER_BUTTON, NativeAdType::INSIDE_CHAT})
            QCOMPARE(nativeAdType(rawValue(type)), std::optional<NativeAdType>(type));
        QCOMPARE(rawValue(NativeAdType::IDENTITY_AFTER_BUTTON), QStringLiteral("IDENTITY_AFTER_BUTTON"));
        for (const QString& text : {QStringLiteral("inside_chat"), QStringLiteral("IN_HOME"), QStringLiteral(" INSIDE_CHAT"),
                                    QString()})
            QCOMPARE(nativeAdType(text), std::nullopt);
    }

    void aNewStoreHoldsOnlyTheHomeEntry()
    {
        NativeAdStore store;
        QCOMPARE(store.nativeAdViews.keys(), QList<NativeAdType>{NativeAdType::IN_HOME_SCREEN});
        QCOMPARE(store.nativeAdStates.value(NativeAdType::IN_HOME_SCREEN), NativeAdState::none);
        QVERIFY(!store.view(NativeAdType::IN_HOME_SCREEN).view);
        QCOMPARE(store.view(NativeAdType::IN_HOME_SCREEN).size, QSize(0, 0));
        // A placement that never loaded or failed reads as an empty view and none.
        QVERIFY(!store.view(NativeAdType::IDENTITY_HOME).view);
        QCOMPARE(store.state(NativeAdType::IDENTITY_HOME), NativeAdState::none);
    }

    void sizesFollowThePlacementAndTheWidth_data()
    {
        QTest::addColumn<NativeAdType>("type");
        QTest::addColumn<int>("screen");
        QTest::addColumn<QSize>("media");  // width x height
        QTest::addColumn<double>("gradient");
        // The rows take the call to action's own width (96 points in their layouts) for the gradient.
        QTest::newRow("messages 320: no height of its own, clamped") << NativeAdType::INSIDE_MESSAGES << 320 << QSize(220, 0) << 96.0;
        QTest::newRow("messages 390") << NativeAdType::INSIDE_MESSAGES << 390 << QSize(290, 0) << 96.0;
        QTest::newRow("messages 1024") << NativeAdType::INSIDE_MESSAGES << 1024 << QSize(400, 0) << 96.0;
        QTest::newRow("home 320") << NativeAdType::IN_HOME_SCREEN << 320 << QSize(220, 180) << 214.0;
        QTest::newRow("home 390") << NativeAdType::IN_HOME_SCREEN << 390 << QSize(290, 180) << 284.0;
        QTest::newRow("home 1024") << NativeAdType::IN_HOME_SCREEN << 1024 << QSize(600, 180) << 594.0;
        QTest::newRow("full width 320") << NativeAdType::IDENTITY_HOME << 320 << QSize(288, 180) << 264.0;
        QTest::newRow("full width 390") << NativeAdType::IDENTITY_HOME << 390 << QSize(358, 180) << 334.0;
        QTest::newRow("full width 1024") << NativeAdType::IDENTITY_HOME << 1024 << QSize(992, 180) << 968.0;
        QTest::newRow("after button 390") << NativeAdType::IDENTITY_AFTER_BUTTON << 390 << QSize(358, 180) << 334.0;
        QTest::newRow("chat 320: the plate") << NativeAdType::INSIDE_CHAT << 320 << QSize(288, 74) << 96.0;
        QTest::newRow("chat 390") << NativeAdType::INSIDE_CHAT << 390 << QSize(358, 74) << 96.0;
        QTest::newRow("chat 1024") << NativeAdType::INSIDE_CHAT << 1024 << QSize(992, 74) << 96.0;
    }
    // Bound at the window's width, or bound at another width and then given this one: the sizes
    // follow the window as it stands.
    void sizesFollowThePlacementAndTheWidth()
    {
        QFETCH(NativeAdType, type);
        QFETCH(int, screen);
        QFETCH(QSize, media);
        QFETCH(double, gradient);
        for (const int boundAt : {screen, screen == 800 ? 390 : 800}) {
            const QString when = QStringLiteral("bound at %1").arg(boundAt);
            ViewFixture f;
            f.window.resize(boundAt, 844);
            queueNative(type, 0ms);
            NativeAdController controller(slot(type), f.state.native);
            controller.setParent(f.page);
            controller.show();
            f.flush();
            QVERIFY2(controller.shownAd(), qPrintable(when));
            f.window.resize(screen, 844);
            QCOMPARE(controller.heightConstant(), double(media.height()));
            QVERIFY2(controller.widthConstant() == double(media.width()), qPrintable(when));
            QCOMPARE(controller.callToActionGradientWidth(), gradient);
            ads::NativeAdView* view = controller.nativeAdView();
            QWidget* sized = view->mediaView() ? static_cast<QWidget*>(view->mediaView()) : view->advertiserView();
            QCOMPARE(sized->size(), media);
            // The layout takes its width from the media (or the plate), and that is what is published.
            QCOMPARE(view->width(), media.width());
            QCOMPARE(f.state.native.view(type).size, view->size());
            QVERIFY(view->height() >= media.height());
            controller.setParent(nullptr);
        }
    }

    void starPictureByRating_data()
    {
        QTest::addColumn<std::optional<double>>("rating");
        QTest::addColumn<std::optional<QString>>("image");
        QTest::newRow("no rating") << std::optional<double>() << std::optional<QString>();
        QTest::newRow("3.4") << std::optional<double>(3.4) << std::optional<QString>();
        QTest::newRow("3.5") << std::optional<double>(3.5) << std::optional<QString>("stars_3_5");
        QTest::newRow("4.49") << std::optional<double>(4.49) << std::optional<QString>("stars_4");
        QTest::newRow("4.5") << std::optional<double>(4.5) << std::optional<QString>("stars_4_5");
        QTest::newRow("5.0") << std::optional<double>(5.0) << std::optional<QString>("stars_5");
        QTest::newRow("5.5") << std::optional<double>(5.5) << std::optional<QString>("stars_5");
        QTest::newRow("not a number") << std::optional<double>(std::nan("")) << std::optional<QString>();
    }
    void starPictureByRating()
    {
        QFETCH(std::optional<double>, rating);
        QFETCH(std::optional<QString>, image);
        QCOMPARE(NativeAdController::starRatingImage(rating), image);
        if (image)
            QVERIFY(assets::hasImage(*image));

        // Bound: no rating hides the view; a rating too low for a picture leaves it empty.
        ViewFixture f;
        ads::HouseAd ad = sampleNativeAd();
        ad.starRating = rating;
        queueNative(NativeAdType::IDENTITY_HOME, 0ms, ad);
        NativeAdController controller(slot(NativeAdType::IDENTITY_HOME), f.state.native);
        f.flush();
        ads::AssetImageView* stars = controller.nativeAdView()->starRatingView();
        QCOMPARE(stars->isVisibleTo(controller.nativeAdView()), rating.has_value());
        QCOMPARE(stars->image().isNull(), !image.has_value());
    }

    // A slot made again within 99 whole seconds of its ad's arrival shows that ad without asking;
    // from 100 seconds on it asks anew. Other slot ids never share it.
    void cachedAdsLastNinetyNineWholeSeconds_data()
    {
        QTest::addColumn<int>("ageMs");
        QTest::addColumn<bool>("reused");
        QTest::newRow("at once") << 0 << true;
        QTest::newRow("99.9 s") << 99'900 << true;
        QTest::newRow("100 s") << 100'000 << false;
        QTest::newRow("an hour") << 3'600'000 << false;
    }
    void cachedAdsLastNinetyNineWholeSeconds()
    {
        QFETCH(int, ageMs);
        QFETCH(bool, reused);
        ViewFixture f;
        const NativeModel model = slot(NativeAdType::IDENTITY_HOME, QStringLiteral("tmail_results"));
        queueNative(NativeAdType::IDENTITY_HOME, 0ms);
        std::shared_ptr<ads::NativeAd> first;
        {
            NativeAdController controller(model, f.state.native);
            f.flush();
            first = controller.shownAd();
            QVERIFY(first);
        }
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), 1);
        f.advance(std::chrono::milliseconds(ageMs));

        queueNative(NativeAdType::IDENTITY_HOME, 500ms, sampleNativeAd(QStringLiteral("A newer ad")));
        NativeAdController again(model, f.state.native);
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), reused ? 1 : 2);
        QCOMPARE(again.shownAd() == first, reused);  // a cached ad is shown at once
        QCOMPARE(again.alpha(), reused ? 1.0 : 0.0);
        QCOMPARE(again.adLoader() == nullptr, reused);

        // Another slot of the same placement asks for its own.
        NativeAdController other(slot(NativeAdType::IDENTITY_HOME, QStringLiteral("fake_generator")), f.state.native);
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), reused ? 2 : 3);
    }

    // A failure is one console line and `failed` for the whole placement; a later bind of the
    // placement wins again, and a later failure again.
    void failuresMarkThePlacement()
    {
        ViewFixture f;
        queueNative(NativeAdType::INSIDE_CHAT, 100ms, std::nullopt);
        NativeAdController failing(slot(NativeAdType::INSIDE_CHAT, QStringLiteral("inside_chat_0")), f.state.native);
        f.advance(100ms);
        QCOMPARE(f.console.lines(), QStringList{QStringLiteral("NativeAdLoader(house/native-rows) failed with error: Timed out.")});
        QCOMPARE(f.state.native.state(NativeAdType::INSIDE_CHAT), NativeAdState::failed);
        QCOMPARE(failing.alpha(), 0.0);  // stays clear
        QVERIFY(!failing.shownAd());

        queueNative(NativeAdType::INSIDE_CHAT, 100ms);
        NativeAdController binding(slot(NativeAdType::INSIDE_CHAT, QStringLiteral("inside_chat_5")), f.state.native);
        f.advance(100ms);
        QCOMPARE(f.state.native.state(NativeAdType::INSIDE_CHAT), NativeAdState::loaded);
        queueNative(NativeAdType::INSIDE_CHAT, 100ms, std::nullopt);
        NativeAdController failingLater(slot(NativeAdType::INSIDE_CHAT, QStringLiteral("inside_chat_10")), f.state.native);
        f.advance(100ms);
        QCOMPARE(f.state.native.state(NativeAdType::INSIDE_CHAT), NativeAdState::failed);
        // The recent-messages placement shares the unit but not the state.
        QCOMPARE(f.state.native.state(NativeAdType::INSIDE_MESSAGES), NativeAdState::none);
    }

    // An ad without a body, call to action, icon, rating, price or advertiser hides those views;
    // only the chat row keeps its advertiser label, as its plate. The call to action never takes
    // the click itself: the whole ad view does.
    void bindingHidesWhatTheAdLacks_data()
    {
        QTest::addColumn<NativeAdType>("type");
        QTest::newRow("home") << NativeAdType::IN_HOME_SCREEN;
        QTest::newRow("chat") << NativeAdType::INSIDE_CHAT;
    }
    void bindingHidesWhatTheAdLacks()
    {
        QFETCH(NativeAdType, type);
        ViewFixture f;
        ads::HouseAd bare;
        bare.headline = QStringLiteral("Only a headline");
        queueNative(type, 0ms, bare);
        NativeAdController controller(slot(type), f.state.native);
        f.flush();
        ads::NativeAdView* view = controller.nativeAdView();
        const auto shown = [view](QWidget* w) { return w->isVisibleTo(view); };
        QCOMPARE(view->headlineView()->text(), QStringLiteral("Only a headline"));
        QVERIFY(!shown(view->bodyView()));
        QVERIFY(!shown(view->callToActionView()));
        QVERIFY(!shown(view->iconView()));
        QVERIFY(!shown(view->starRatingView()));
        QVERIFY(!shown(view->priceView()));
        const bool chat = type == NativeAdType::INSIDE_CHAT;
        QCOMPARE(shown(view->advertiserView()), chat);
        QCOMPARE(view->advertiserView()->text(), QString());
        QVERIFY(view->callToActionView()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(view->callToActionView()->focusPolicy(), Qt::NoFocus);
    }

    // The row style puts the accent gradient under the store badge once the badge has its size.
    void rowStyleDressesTheStoreBadgeLater()
    {
        ViewFixture f;
        queueNative(NativeAdType::INSIDE_MESSAGES, 0ms);
        NativeAdController controller(slot(NativeAdType::INSIDE_MESSAGES), f.state.native);
        f.flush();
        ads::AssetLabel* badge = controller.nativeAdView()->storeView();
        QVERIFY(controller.storeGradient()->parentWidget() != badge);
        f.advance(100ms);
        QCOMPARE(controller.storeGradient()->parentWidget(), badge);
        QCOMPARE(controller.storeGradient()->geometry(), badge->rect());
        QCOMPARE(badge->backgroundBrush().style(), Qt::LinearGradientPattern);
        QCOMPARE(badge->cornerShape().corners,
                 RoundedCorner::topLeft | RoundedCorner::topRight | RoundedCorner::bottomRight);
    }

    // The store badge's gradient runs across it, the main light colour at the left edge to the
    // accent colour at the right; the call to action's runs down it, the accent colour at the top
    // to the main light colour at the bottom. Both follow the appearance.
    void gradientEnds_data()
    {
        QTest::addColumn<NativeAdType>("type");
        QTest::addColumn<bool>("badge");  // else the call to action
        QTest::addColumn<Appearance>("appearance");
        for (const Appearance a : {Appearance::Light, Appearance::Dark}) {
            const char* side = a == Appearance::Dark ? "dark" : "light";
            QTest::addRow("store badge, %s", side) << NativeAdType::INSIDE_MESSAGES << true << a;
            QTest::addRow("call to action, %s", side) << NativeAdType::IN_HOME_SCREEN << false << a;
        }
    }
    void gradientEnds()
    {
        QFETCH(NativeAdType, type);
        QFETCH(bool, badge);
        QFETCH(Appearance, appearance);
        ViewFixture f;
        queueNative(type, 0ms);
        NativeAdController controller(slot(type), f.state.native);
        f.flush();
        f.advance(100ms);
        setAppearance(appearance);
        const auto restore = qScopeGuard([] { setAppearance(Appearance::Light); });
        QWidget* view = badge ? static_cast<QWidget*>(controller.nativeAdView()->storeView())
                              : static_cast<QWidget*>(controller.nativeAdView()->callToActionView());
        QVERIFY(view && view->width() > 10 && view->height() > 10);
        const QImage img = view->grab().toImage();
        const auto at = [&img](int x, int y) { return img.pixelColor(QPointF(x, y).toPoint() * img.devicePixelRatio()); };
        // Along the badge's middle; down the button's left side, clear of its title.
        const int w = view->width();
        const int h = view->height();
        const QColor first = badge ? at(1, h / 2) : at(5, 1);
        const QColor last = badge ? at(w - 2, h / 2) : at(5, h - 2);
        const ThemeColors& colors = themeColors();
        const QColor expectedFirst = (badge ? colors.mainLightColor : colors.accentColor).resolved(appearance);
        const QColor expectedLast = (badge ? colors.accentColor : colors.mainLightColor).resolved(appearance);
        const auto near = [](const QColor& a, const QColor& b) {
            return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())}) <= 12;
        };
        QVERIFY2(near(first, expectedFirst), qPrintable(first.name() + QStringLiteral(" for ") + expectedFirst.name()));
        QVERIFY2(near(last, expectedLast), qPrintable(last.name() + QStringLiteral(" for ") + expectedLast.name()));
    }

    void iPadWithoutIPadAdsLoadsNothing()
    {
        ViewFixture f(configured([](AdmobConfig& a) { a.ipad_ad_enabled = false; }));
        f.state.native.nativeAdStates.insert(NativeAdType::IDENTITY_HOME, NativeAdState::failed);
        NativeAdController controller(slot(NativeAdType::IDENTITY_HOME), f.state.native, true);
        f.advance(2000ms);
        QVERIFY(!controller.nativeAdView());
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), 0);
        QCOMPARE(f.state.native.state(NativeAdType::IDENTITY_HOME), NativeAdState::failed);  // as it was
    }

    // The store keeps the bound view's size, so a reader after the controller has gone neither
    // crashes nor loses the size.
    void aDestroyedControllerLeavesItsEntryReadable()
    {
        ViewFixture f;
        queueNative(NativeAdType::IDENTITY_HOME, 0ms);
        auto* controller = new NativeAdController(slot(NativeAdType::IDENTITY_HOME), f.state.native);
        f.flush();
        const QSize bound = controller->nativeAdView()->size();
        QVERIFY(!bound.isEmpty());
        delete controller;
        const NativeAdViewEntry entry = f.state.native.view(NativeAdType::IDENTITY_HOME);
        QVERIFY(!entry.view);
        QCOMPARE(entry.size, bound);

        // A card that copies the entry now takes that size. Its own controller's request waits.
        queueNative(NativeAdType::IDENTITY_HOME, 5000ms);
        auto* card = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::IDENTITY_HOME, QStringLiteral("other")),
                                                  Qt::AlignHCenter));
        f.advance(500ms);
        QCOMPARE(card->nativeAdState(), NativeAdState::loaded);
        QCOMPARE(card->shownSize(), bound);
    }

    // Until ads may load the card holds nothing and asks for nothing; then its controller asks at
    // once, and the next tick after the bind brings the card to the bound size.
    void cardComesIntoViewAfterTheBind()
    {
        ViewFixture f(AppConfiguration::adsOnPreset(), false);
        queueNative(NativeAdType::IDENTITY_HOME, 700ms);
        auto* card = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::IDENTITY_HOME), Qt::AlignHCenter));
        f.page->column->addStretch(1);
        f.advance(2000ms);
        QVERIFY(!card->controller());
        QVERIFY(!card->isPolling());
        QCOMPARE(card->height(), 0);
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), 0);

        f.host.setCanLoadAd(true);
        QVERIFY(card->controller());
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), 1);
        QVERIFY(card->isPolling());
        f.advance(500ms);
        QCOMPARE(card->nativeAdState(), NativeAdState::none);
        QCOMPARE(card->adFrame()->size(), QSize(0, 0));
        f.advance(500ms);  // bound at 700 ms, copied at the tick of 1000 ms
        QCOMPARE(card->nativeAdState(), NativeAdState::loaded);
        const QSize bound = card->controller()->nativeAdView()->size();
        QCOMPARE(card->adFrame()->size(), bound);
        QCOMPARE(card->height(), bound.height());
        QCOMPARE(card->adFrame()->x(), (card->width() - bound.width()) / 2);
        QVERIFY(!card->adFrame()->testAttribute(Qt::WA_TransparentForMouseEvents));
        QVERIFY(!card->isPolling());
    }

    // A card on a page never shown makes no controller and asks for nothing; shown, it asks.
    void aCardAsksForNothingUntilShown()
    {
        ViewFixture f;
        auto* hidden = new QWidget(f.page);
        hidden->hide();
        auto* card = new NativeAdCardView(f.context(), slot(NativeAdType::IDENTITY_HOME), Qt::AlignHCenter, hidden);
        f.advance(2000ms);
        QVERIFY(!card->controller());
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), 0);
        hidden->show();
        QVERIFY(card->controller());
        QCOMPARE(loads(NativeAdType::IDENTITY_HOME), 1);
    }

    // A card set not to animate takes its size and opacity at the tick that copies `loaded`, even
    // while animations run; an animated one grows along its spring from there.
    void aCardWithoutAnimationLandsAtOnce()
    {
        ViewFixture f;
        queueNative(NativeAdType::INSIDE_MESSAGES, 0ms);
        queueNative(NativeAdType::INSIDE_MESSAGES, 0ms);
        auto* still = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::INSIDE_MESSAGES, "a"), Qt::AlignLeft));
        auto* moving = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::INSIDE_MESSAGES, "b"), Qt::AlignLeft));
        still->setAnimated(false);
        f.flush();
        animation::setEnabled(true);
        const auto animationsOff = qScopeGuard([] { animation::setEnabled(false); });
        f.advance(500ms);
        const QSize bound = f.state.native.view(NativeAdType::INSIDE_MESSAGES).size;
        QVERIFY(!bound.isEmpty());
        QCOMPARE(still->shownSize(), bound);
        QCOMPARE(still->adFrame()->size(), bound);
        QVERIFY(moving->shownSize() != bound);
    }

    // An ad view that fades in from 0 when its ad arrives moves along its spring: half-way it
    // stands between clear and opaque, on screen (so what moves inside it moves too), and it lands
    // at 1. Fading out again it passes the same way and rests clear at 0.
    void adViewsFadeInAlongTheirSprings_data()
    {
        QTest::addColumn<FadingAd>("view");
        QTest::newRow("native card") << FadingAd::NativeCard;
        QTest::newRow("anchored banner") << FadingAd::AnchoredBanner;
        QTest::newRow("full-screen overlay") << FadingAd::FullScreenOverlay;
    }
    void adViewsFadeInAlongTheirSprings()
    {
        QFETCH(FadingAd, view);
        ViewFixture f(configured([](AdmobConfig& a) { a.use_xmark_native = true; }));
        AnimationClock frames;
        animation::setEnabled(true);
        const auto animationsOff = qScopeGuard([] { animation::setEnabled(false); });
        // Each view waits clear for its ad, then is given it; `faded` is the view that fades.
        QWidget* faded = nullptr;
        std::function<void()> fadeOut;
        switch (view) {
        case FadingAd::NativeCard: {
            queueNative(NativeAdType::IDENTITY_HOME, 700ms);
            auto* card = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::IDENTITY_HOME), Qt::AlignHCenter));
            f.page->column->addStretch(1);
            faded = card->adFrame();
            f.advance(1000ms);  // bound at 700 ms, copied at the tick of 1000 ms
            break;
        }
        case FadingAd::AnchoredBanner: {
            ads::script::queueLoad(ads::units::banner(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 300ms, std::nullopt});
            auto* banner = f.place(new BannerView(f.context()), 1);
            faded = banner->bannerFrame();
            f.advance(500ms);  // loaded at 300 ms, seen at the tick of 500 ms
            break;
        }
        case FadingAd::FullScreenOverlay: {
            ads::script::queueLoad(ads::units::nativeHome(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms,
                                                                         ads::MobileAds::shared().catalogue().first()});
            auto* overlay = new NativeAdView_XMARK(f.context(), NativeModel{QStringLiteral("home"),
                                                   NativeAdType::IN_HOME_SCREEN, QSizeF(0, 0)},
                                                   NativeAdViewEntry{}, NativeAdState::none, true, true, f.page);
            view::fillParent(overlay);
            overlay->show();
            f.advance(4000ms);  // seen at a tick, revealed 3 s later
            QVERIFY(!overlay->hideNativeAd());
            faded = overlay->content();
            fadeOut = [overlay] { overlay->dismissButton()->click(); };
            break;
        }
        }
        auto* fader = faded->findChild<Fader*>(QString(), Qt::FindDirectChildrenOnly);
        QVERIFY(fader);
        QCOMPARE(fader->opacity(), 0.0);
        // What the window shows in the middle of the view, where that lies in the window.
        const auto shown = [&]() -> std::optional<QColor> {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
            const QImage image = QGuiApplication::primaryScreen()->grabWindow(f.window.winId()).toImage();
            const QPoint at = faded->mapTo(&f.window, faded->rect().center()) * image.devicePixelRatio();
            return image.rect().contains(at) ? std::optional<QColor>(image.pixelColor(at)) : std::nullopt;
        };
        const std::optional<QColor> before = shown();
        frames.advance(160ms);
        const qreal mid = fader->opacity();
        QVERIFY2(strictlyBetween(0, mid, 1), qPrintable(QString::number(mid)));
        QVERIFY(OnScreen::check(faded));
        const std::optional<QColor> between = shown();
        frames.settle();
        QCOMPARE(fader->opacity(), 1.0);
        // On screen too, half-way is the blend of the look before and the look at rest.
        if (const std::optional<QColor> after = shown(); before && between && after && view != FadingAd::AnchoredBanner) {
            const auto blend = [mid](int from, int to) { return from + (to - from) * mid; };
            const auto near = [](double expected, int actual) { return std::abs(expected - actual) <= 3; };
            QVERIFY2(near(blend(before->red(), after->red()), between->red()) &&
                         near(blend(before->green(), after->green()), between->green()) &&
                         near(blend(before->blue(), after->blue()), between->blue()),
                     qPrintable(QStringLiteral("%1 at %2 between %3 and %4")
                                    .arg(between->name())
                                    .arg(mid)
                                    .arg(before->name(), after->name())));
        }
        QVERIFY(!OnScreen::isClear(faded));

        if (!fadeOut)
            return;
        fadeOut();
        f.flush();
        frames.advance(160ms);
        QVERIFY2(strictlyBetween(0, fader->opacity(), 1), qPrintable(QString::number(fader->opacity())));
        QVERIFY(!OnScreen::isClear(faded));
        frames.settle();
        QCOMPARE(fader->opacity(), 0.0);
        QVERIFY(OnScreen::isClear(faded));
    }

    // A card that shows its ad holds it whole when the window takes another width: the bound view
    // is laid out for the new width and the card takes its size, with nothing of the view outside
    // the card's frame (widened, the view would otherwise stand out on both sides of it).
    void aCardHoldsItsAdWholeAcrossWidths_data()
    {
        QTest::addColumn<NativeAdType>("type");
        QTest::addColumn<QList<int>>("widths");
        const QList<int> widening{390, 430, 320, 390};
        const QList<int> narrowing{430, 390, 320, 430};
        QTest::newRow("chat, 390 first") << NativeAdType::INSIDE_CHAT << widening;
        QTest::newRow("chat, 430 first") << NativeAdType::INSIDE_CHAT << narrowing;
        QTest::newRow("home, 390 first") << NativeAdType::IN_HOME_SCREEN << widening;
    }
    void aCardHoldsItsAdWholeAcrossWidths()
    {
        QFETCH(NativeAdType, type);
        QFETCH(QList<int>, widths);
        ViewFixture f;
        f.window.resize(widths.first(), 844);
        queueNative(type, 0ms);
        auto* card = f.place(new NativeAdCardView(f.context(), slot(type), Qt::AlignHCenter));
        f.flush();
        f.advance(1500ms);
        for (const int width : widths) {
            const QString at = QStringLiteral("at %1").arg(width);
            f.window.resize(width, 844);
            f.flush();
            f.advance(1500ms);
            QCOMPARE(card->nativeAdState(), NativeAdState::loaded);
            ads::NativeAdView* view = card->controller()->nativeAdView();
            const double expected = type == NativeAdType::INSIDE_CHAT ? width - 2 * horizontalPadding
                                                                      : std::min(width - 100, 600);
            QVERIFY2(view->width() == qRound(expected), qPrintable(at));
            const QRect drawn(view->mapTo(card, QPoint(0, 0)), view->size());
            QVERIFY2(card->adFrame()->geometry().contains(drawn), qPrintable(at));
            QVERIFY2(card->rect().contains(drawn), qPrintable(at));
        }
    }

    // A card whose placement has failed copies that at its first tick and stays hidden, even when
    // its own controller succeeds later; a hidden card does not poll.
    void aFailedPlacementKeepsNewCardsHidden()
    {
        ViewFixture f;
        f.state.native.nativeAdStates.insert(NativeAdType::INSIDE_CHAT, NativeAdState::failed);
        queueNative(NativeAdType::INSIDE_CHAT, 800ms);
        auto* card = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::INSIDE_CHAT), Qt::AlignHCenter));
        f.advance(500ms);
        QCOMPARE(card->nativeAdState(), NativeAdState::failed);
        QVERIFY(!card->isPolling());
        f.advance(1000ms);
        QCOMPARE(f.state.native.state(NativeAdType::INSIDE_CHAT), NativeAdState::loaded);
        QCOMPARE(card->nativeAdState(), NativeAdState::failed);
        QCOMPARE(card->adFrame()->size(), QSize(0, 0));
        QVERIFY(card->adFrame()->testAttribute(Qt::WA_TransparentForMouseEvents));

        queueNative(NativeAdType::INSIDE_CHAT, 5000ms);
        auto* hidden = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::INSIDE_CHAT, "b"), Qt::AlignHCenter));
        QVERIFY(hidden->isPolling());
        hidden->hide();
        QVERIFY(!hidden->isPolling());
    }

    // Every card of a placement takes the size of the view bound last for it; the recent-messages
    // card stands at the leading edge.
    void cardsOfOnePlacementTakeTheLastBoundSize()
    {
        ViewFixture f;
        queueNative(NativeAdType::INSIDE_MESSAGES, 0ms);
        auto* first = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::INSIDE_MESSAGES, "a"), Qt::AlignLeft));
        f.flush();
        f.window.resize(320, 844);
        queueNative(NativeAdType::INSIDE_MESSAGES, 0ms);
        auto* second = f.place(new NativeAdCardView(f.context(), slot(NativeAdType::INSIDE_MESSAGES, "b"), Qt::AlignLeft));
        f.flush();
        f.advance(500ms);
        const QSize last = second->controller()->nativeAdView()->size();
        QCOMPARE(last.width(), 220);  // bound at 320 points
        QCOMPARE(first->shownSize(), last);
        QCOMPARE(second->shownSize(), last);
        QCOMPARE(first->adFrame()->x(), 0);
    }

    void everyPlacementLooksRight_data()
    {
        QTest::addColumn<NativeAdType>("type");
        QTest::addColumn<QString>("name");
        QTest::newRow("messages") << NativeAdType::INSIDE_MESSAGES << "messages";
        QTest::newRow("home") << NativeAdType::IN_HOME_SCREEN << "home";
        QTest::newRow("identity home") << NativeAdType::IDENTITY_HOME << "identity_home";
        QTest::newRow("after button") << NativeAdType::IDENTITY_AFTER_BUTTON << "after_button";
        QTest::newRow("chat") << NativeAdType::INSIDE_CHAT << "chat";
    }
    // Screenshots of each placement's card, in light and in dark.
    void everyPlacementLooksRight()
    {
        QFETCH(NativeAdType, type);
        QFETCH(QString, name);
        ViewFixture f;
        f.page->column->setContentsMargins(16, 60, 16, 0);  // as a list lays out its rows
        // The chat row's plate has the screen's background colour: it stands on a list of cards.
        if (type == NativeAdType::INSIDE_CHAT)
            f.page->setCardBackdrop(true);
        queueNative(type, 0ms);
        auto* card = f.place(new NativeAdCardView(
            f.context(), slot(type), type == NativeAdType::INSIDE_MESSAGES ? Qt::AlignLeft : Qt::AlignHCenter));
        f.page->column->addStretch(1);
        f.advance(500ms);
        QCOMPARE(card->nativeAdState(), NativeAdState::loaded);
        f.advance(100ms);  // the row style's badge
        ads::NativeAdView* view = card->controller()->nativeAdView();
        // The chat row is drawn on its plate; the others on their own fill.
        const auto fill = [&] {
            return type == NativeAdType::INSIDE_CHAT ? view->advertiserView()->backgroundColor() : view->backgroundColor();
        };
        QVERIFY(fill().lightness() > 128);
        screenshot::save(&f.window, QStringLiteral("ad_native_%1_light").arg(name));
        setAppearance(Appearance::Dark);
        f.flush();
        QVERIFY(fill().lightness() < 128);
        QCOMPARE(view->headlineView()->textColor().lightness() > 128, true);
        screenshot::save(&f.window, QStringLiteral("ad_native_%1_dark").arg(name));
    }
};

QTEST_MAIN(TestNativeAds)
#include "tst_nativeads.moc"
