// The full-screen native overlay: its timeline from the tick that sees the ad to the app-open ad
// offered after it is gone, the banner path, what it does with clicks and the keyboard, and how it
// is placed over a host while the configuration allows it.

#include "AdViewFixture.h"

#include "ads/NativeAdView_XMARK.h"
#include "ui/accessibility/Accessibility.h"
#include "support/Screenshot.h"
#include "platform/Haptics.h"
#include "ui/view/Geometry.h"
#include "ui/effects/VisualEffectView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace adtest;

Q_DECLARE_METATYPE(Appearance)
using ads::LoadOutcome;

namespace {

AppConfiguration nativePath(bool useXmarkNative = true)
{
    return configured([useXmarkNative](AdmobConfig& a) { a.use_xmark_native = useXmarkNative; });
}

const NativeModel kHome{QStringLiteral("home"), NativeAdType::IN_HOME_SCREEN, QSizeF(0, 0)};

// A page with a row of "tabs" under the overlay, which count the clicks that reach them.
struct Stage {
    explicit Stage(ViewFixture& f) : fixture(f)
    {
        f.place(new SampleScreen, 1);
        tab = new QPushButton(QStringLiteral("Identity"));
        tab->setFixedHeight(49);
        f.place(tab);
    }

    NativeAdView_XMARK* makeOverlay(bool display = true)
    {
        overlay = new NativeAdView_XMARK(fixture.context(), kHome, NativeAdViewEntry{}, NativeAdState::none, display, true,
                                         fixture.page);
        view::fillParent(overlay);
        overlay->show();
        overlay->raise();
        return overlay;
    }

    // Clicks the tab through the window, the way a person's click finds its widget.
    bool clickReachesTheTab()
    {
        QSignalSpy clicked(tab, &QAbstractButton::clicked);
        QTest::mouseClick(fixture.window.windowHandle(), Qt::LeftButton, {},
                          tab->mapTo(&fixture.window, tab->rect().center()));
        return clicked.count() == 1;
    }

    ViewFixture& fixture;
    QPushButton* tab = nullptr;
    NativeAdView_XMARK* overlay = nullptr;
};

// The contrast ratio of two colours, from their relative luminance (1 to 21).
double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The next home ad: the catalogue's first (the one with the world map) after `delay`, or a failure.
void queueHomeAd(std::chrono::milliseconds delay, LoadOutcome::Kind kind = LoadOutcome::Kind::Fill)
{
    ads::script::queueLoad(ads::units::nativeHome(), LoadOutcome{kind, QStringLiteral("Timed out."), delay,
                                                                 ads::MobileAds::shared().catalogue().first()});
}

}  // namespace

class TestNativeOverlay : public QObject {
    Q_OBJECT

private slots:
    // The native path from the ad's arrival to the app-open ad: reveal 3 s after the tick that
    // sees `loaded`, the close mark 4 s later, gone 2 s after "Dismiss", and the app-open ad
    // offered 10 s after the tap when none was shown before.
    void nativeTimelineEndsWithTheAppOpenAd_data()
    {
        QTest::addColumn<bool>("openAdShownBefore");
        QTest::newRow("first app-open ad of the run") << false;
        QTest::newRow("an app-open ad was shown already") << true;
    }
    void nativeTimelineEndsWithTheAppOpenAd()
    {
        QFETCH(bool, openAdShownBefore);
        ViewFixture f(nativePath());
        Stage stage(f);
        if (openAdShownBefore) {
            ads::script::queueLoad(ads::units::appOpen(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, {}});
            OpenAd::shared().loadAd();
            f.flush();
            OpenAd::shared().showAdIfAvailable();
            QVERIFY(OpenAd::openAdWasShown());
            f.card()->continueButton()->click();
            f.flush();
        }
        queueHomeAd(1500ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QVERIFY(overlay->usesNativeAd() && overlay->controller());
        QVERIFY(!overlay->isTakingInput());
        QVERIFY(overlay->isPolling());

        f.advance(1500ms);  // bound; the tick at 2 s sees it
        QCOMPARE(f.state.native.state(NativeAdType::IN_HOME_SCREEN), NativeAdState::loaded);
        QVERIFY(!overlay->isSet());
        f.advance(500ms);
        QVERIFY(overlay->isSet());
        QVERIFY(!overlay->isPolling());
        f.advance(2999ms);
        QVERIFY(overlay->hideNativeAd());
        QVERIFY(stage.clickReachesTheTab());
        // Waiting, it is nothing to readers: they meet the tabs.
        QCOMPARE(a11y::activeOverlay(&f.window), nullptr);
        QVERIFY(a11y::isHidden(overlay));

        f.advance(1ms);  // revealed
        QVERIFY(!overlay->hideNativeAd());
        QCOMPARE(overlay->nativeAdState(), NativeAdState::loaded);
        QVERIFY(overlay->backdrop()->isVisible());
        QVERIFY(overlay->closeMark()->isVisible());
        QVERIFY(!overlay->dismissButton()->isVisible());
        QCOMPARE(overlay->closeMarkDrop(), 120.0);
        const QSize bound = f.state.native.view(NativeAdType::IN_HOME_SCREEN).size;
        QCOMPARE(overlay->adFrame()->size(), bound);
        QCOMPARE(overlay->adWidth(), bound.width());
        QVERIFY(overlay->isTakingInput());
        QVERIFY(!stage.clickReachesTheTab());  // modal while it shows its ad
        QCOMPARE(QApplication::focusWidget(), overlay->closeMark());
        // ... for readers too: the overlay is their dialog and what lies under it is covered.
        QCOMPARE(a11y::activeOverlay(&f.window), overlay);
        QVERIFY(!a11y::isHidden(overlay));
        screenshot::save(&f.window, QStringLiteral("ad_overlay_revealed"));

        f.advance(3999ms);
        QVERIFY(!overlay->showXMark());
        f.advance(1ms);
        QVERIFY(overlay->showXMark());
        QCOMPARE(overlay->closeMarkDrop(), 0.0);
        QVERIFY(overlay->dismissButton()->isVisible());
        // The close mark stands above the ad, at its trailing side.
        QVERIFY(overlay->closeMark()->geometry().bottom() < overlay->adFrame()->geometry().top());
        QCOMPARE(overlay->closeMark()->geometry().right() + 1, overlay->adFrame()->geometry().right() + 1 - 46);
        QVERIFY(overlay->dismissButton()->geometry().top() > overlay->adFrame()->geometry().bottom());
        screenshot::save(&f.window, QStringLiteral("ad_overlay_ready"));

        const int softTaps = platform::Haptics::count(platform::Haptics::Impact::Soft);
        overlay->dismissButton()->click();
        QCOMPARE(platform::Haptics::count(platform::Haptics::Impact::Soft), softTaps + 1);
        QVERIFY(overlay->hideNativeAd());
        QVERIFY(!overlay->showXMark());
        QVERIFY(overlay->displayNativeAd());
        QVERIFY(stage.clickReachesTheTab());  // fading out: clicks go through again
        QCOMPARE(a11y::activeOverlay(&f.window), nullptr);
        // A fresh app-open ad is ready for the offer.
        ads::script::queueLoad(ads::units::appOpen(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 0ms, {}});
        OpenAd::shared().loadAd();
        f.advance(1999ms);
        QVERIFY(overlay->content());
        f.advance(1ms);
        QVERIFY(!overlay->displayNativeAd());
        QVERIFY(!overlay->content());
        f.advance(7999ms);
        QCOMPARE(f.card(), nullptr);
        f.advance(1ms);
        QCOMPARE(f.card() != nullptr, !openAdShownBefore);
    }

    // "Dismiss" is drawn in the gradient's dark colour over the blurred backdrop: in either
    // appearance its text reads at 4.5 : 1 or better against what stands behind it.
    void dismissReadsInEitherAppearance_data()
    {
        QTest::addColumn<Appearance>("appearance");
        QTest::newRow("light") << Appearance::Light;
        QTest::newRow("dark") << Appearance::Dark;
    }
    void dismissReadsInEitherAppearance()
    {
        QFETCH(Appearance, appearance);
        ViewFixture f(nativePath());
        setAppearance(appearance);
        Stage stage(f);
        queueHomeAd(0ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        f.advance(8000ms);  // seen, revealed 3 s later, "Dismiss" 4 s after that
        QWidget* dismiss = overlay->dismissButton();
        QVERIFY(dismiss->isVisible());
        const QImage window = f.window.grab().toImage();
        const qreal dpr = window.devicePixelRatio();
        // Behind the text: inside the button's outline, by its leading edge, where no letter is.
        const QPoint behind = dismiss->mapTo(&f.window, QPoint(4, dismiss->height() / 2));
        const QColor backdrop = window.pixelColor((QPointF(behind) * dpr).toPoint());
        const QColor text = themeColors().mainDarkColor.resolved();
        qInfo("\"Dismiss\": %.2f : 1", contrast(text, backdrop));
        QVERIFY2(contrast(text, backdrop) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), backdrop.name()).arg(contrast(text, backdrop))));
    }

    // The close mark can be tapped while it still hangs low, before "Dismiss" shows.
    void theLowCloseMarkDismissesAtOnce()
    {
        ViewFixture f(nativePath());
        Stage stage(f);
        queueHomeAd(0ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        f.advance(1000ms + 3000ms);
        QVERIFY(overlay->closeMark()->isVisible());
        QCOMPARE(overlay->closeMarkDrop(), 120.0);
        // Over the ad, and on top of it.
        QVERIFY(overlay->closeMark()->geometry().intersects(overlay->adFrame()->geometry()));
        QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {},
                          overlay->closeMark()->mapTo(&f.window, overlay->closeMark()->rect().center()));
        QVERIFY(overlay->hideNativeAd());
        f.advance(2000ms);
        QVERIFY(!overlay->content());
        f.advance(4000ms);  // the close mark's own step comes after the content has gone
        QVERIFY(!overlay->content());
        QVERIFY(stage.clickReachesTheTab());
    }

    // A failed native load still starts the reveal, which then shows nothing and keeps letting
    // clicks through; a failed banner never starts it.
    void failuresLeaveTheTabsUsable_data()
    {
        QTest::addColumn<bool>("native");
        QTest::addColumn<bool>("revealed");
        QTest::newRow("native ad fails") << true << true;
        QTest::newRow("banner fails") << false << false;
    }
    void failuresLeaveTheTabsUsable()
    {
        QFETCH(bool, native);
        QFETCH(bool, revealed);
        ViewFixture f(nativePath(native));
        Stage stage(f);
        if (native)
            queueHomeAd(500ms, LoadOutcome::Kind::Error);
        else
            ads::script::queueLoad(ads::units::overlayBanner(), LoadOutcome{LoadOutcome::Kind::Error, {}, 500ms, {}});
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QVERIFY(stage.clickReachesTheTab());
        f.advance(20'000ms);
        QCOMPARE(overlay->isSet(), revealed);
        QCOMPARE(overlay->hideNativeAd(), !revealed);
        QCOMPARE(overlay->nativeAdState(), revealed ? NativeAdState::failed : NativeAdState::none);
        QVERIFY(!overlay->backdrop()->isVisible());
        QVERIFY(!overlay->closeMark()->isVisible());
        QVERIFY(!overlay->dismissButton()->isVisible());
        QVERIFY(!overlay->isTakingInput());
        QVERIFY(stage.clickReachesTheTab());
        QCOMPARE(a11y::activeOverlay(&f.window), nullptr);
        QVERIFY(!overlay->isPolling());
    }

    // Without `use_xmark_native` (or without a configuration) a banner stands in: its load starts
    // the reveal, and the placement's shared state plays no part.
    void theBannerPathRevealsOnTheBannersLoad()
    {
        ViewFixture f(nativePath(false));
        f.host.publish(std::nullopt);
        Stage stage(f);
        ads::script::queueLoad(ads::units::overlayBanner(), LoadOutcome{LoadOutcome::Kind::Fill, {}, 800ms, {}});
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QVERIFY(!overlay->usesNativeAd());
        QVERIFY(overlay->fallbackBanner());
        QVERIFY(!overlay->controller());
        QVERIFY(!overlay->isPolling());
        QCOMPARE(overlay->fallbackBanner()->height(), 300);
        QCOMPARE(overlay->adWidth(), 350);
        f.advance(800ms);
        QVERIFY(overlay->isSet());
        f.advance(2999ms);
        QVERIFY(overlay->hideNativeAd());
        f.advance(1ms);
        QCOMPARE(overlay->nativeAdState(), NativeAdState::loaded);
        QVERIFY(overlay->isTakingInput());
        QCOMPARE(f.state.native.state(NativeAdType::IN_HOME_SCREEN), NativeAdState::none);
        f.advance(4000ms);
        screenshot::save(&f.window, QStringLiteral("ad_overlay_banner"));
    }

    void theBannerWidthFollowsTheScreen_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<int>("width");
        QTest::newRow("320") << 320 << 280;
        QTest::newRow("390") << 390 << 350;
        QTest::newRow("1024") << 1024 << 600;
    }
    void theBannerWidthFollowsTheScreen()
    {
        QFETCH(int, screen);
        QFETCH(int, width);
        ViewFixture f(nativePath(false));
        f.window.resize(screen, 844);
        Stage stage(f);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QCOMPARE(overlay->adWidth(), width);
        QCOMPARE(overlay->adFrame()->width(), width);
    }

    // Nothing is built, loaded or polled before ads may load, nor when it is not to be displayed.
    void nothingBeforeAdsMayLoad()
    {
        ViewFixture f(nativePath(), false);
        Stage stage(f);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        f.advance(3000ms);
        QVERIFY(!overlay->content() && !overlay->controller());
        QVERIFY(!overlay->isPolling());
        QCOMPARE(ads::script::loadCount(ads::units::nativeHome()), 0);
        QVERIFY(stage.clickReachesTheTab());
        f.host.setCanLoadAd(true);
        QVERIFY(overlay->controller());
        QCOMPARE(ads::script::loadCount(ads::units::nativeHome()), 1);

        NativeAdView_XMARK* hidden = stage.makeOverlay(false);
        QVERIFY(!hidden->content());
        QCOMPARE(ads::script::loadCount(ads::units::nativeHome()), 1);
    }

    // While it shows its ad the keyboard stays with it: Tab goes round its own controls, and a
    // click on the backdrop ends text editing.
    void theRevealedOverlayKeepsTheKeyboard()
    {
        ViewFixture f(nativePath());
        Stage stage(f);
        auto* field = new QLineEdit(f.page);
        f.page->column->insertWidget(0, field);
        field->show();
        queueHomeAd(0ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        field->setFocus();
        QVERIFY(field->hasFocus());
        f.advance(1000ms + 3000ms + 4000ms);
        QCOMPARE(QApplication::focusWidget(), overlay->closeMark());
        QList<QWidget*> visited;
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        // The ad is met at its call-to-action button.
        QWidget* ad = overlay->controller()->nativeAdView()->callToActionView();
        QCOMPARE(visited, (QList<QWidget*>{ad, overlay->dismissButton(), overlay->closeMark(), ad}));

        field->setFocus();
        QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(!field->hasFocus());
    }

    // While it shows its ad it answers a dialog's keys: Return and Enter press the focused control,
    // Escape "Dismiss".
    void theRevealedOverlayAnswersTheKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onDismiss");  // the focus on "Dismiss", or on the close mark
        QTest::newRow("Return on Dismiss") << int(Qt::Key_Return) << true;
        QTest::newRow("Enter on Dismiss") << int(Qt::Key_Enter) << true;
        QTest::newRow("Return on the close mark") << int(Qt::Key_Return) << false;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false;
    }
    void theRevealedOverlayAnswersTheKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, onDismiss);
        ViewFixture f(nativePath());
        Stage stage(f);
        queueHomeAd(0ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.advance(1000ms + 3000ms + 4000ms);
        QVERIFY(overlay->dismissButton()->isVisible());
        (onDismiss ? overlay->dismissButton() : overlay->closeMark())->setFocus(Qt::TabFocusReason);
        QVERIFY(!overlay->hideNativeAd());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QVERIFY(overlay->hideNativeAd());
    }

    // Placed over its host only while the published configuration switches native ads on.
    void theHostPlacesItWhileNativeAdsAreOn()
    {
        ViewFixture f(nativePath(false));
        f.host.publish(std::nullopt);
        FullScreenAdOverlay slot(f.page, f.context());
        QVERIFY(!slot.overlay());
        f.host.publish(configured([](AdmobConfig& a) { a.native_ad_enabled = false; }));
        QVERIFY(!slot.overlay());
        f.host.publish(nativePath(false));
        QVERIFY(slot.overlay());
        QCOMPARE(slot.overlay()->item(), kHome);
        QCOMPARE(slot.overlay()->geometry(), f.page->rect());
        QVERIFY(slot.overlay()->hideNativeAd());
        QVERIFY(slot.overlay()->displayNativeAd());
        QCOMPARE(f.page->children().last(), slot.overlay());  // over everything else
        f.host.publish(configured([](AdmobConfig& a) { a.native_ad_enabled = false; }));
        QVERIFY(!slot.overlay());
    }
};

QTEST_MAIN(TestNativeOverlay)
#include "tst_nativeoverlay.moc"
