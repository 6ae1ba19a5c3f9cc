// The full-screen native overlay: its timeline from the tick that sees the ad to the app-open ad
// offered after it is gone, how it moves on its spring, the light/dark switch under it, the banner
// path, what it does with clicks, the keyboard and readers, and how it is placed over a host while
// the configuration allows it.

#include "AdViewFixture.h"

#include "ads/NativeAdView_XMARK.h"
#include "ui/accessibility/Accessibility.h"
#include "support/AnimationClock.h"
#include "support/Pixels.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "platform/Haptics.h"
#include "ui/motion/Fader.h"
#include "ui/motion/Motion.h"
#include "ui/view/Geometry.h"
#include "ui/effects/VisualEffectView.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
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

    // A text field at the top of the page, under the overlay made after it, holding the focus.
    QLineEdit* focusedField()
    {
        auto* field = new QLineEdit(fixture.page);
        fixture.page->column->insertWidget(0, field);
        field->show();
        if (!QTest::qWaitForWindowActive(&fixture.window))
            return nullptr;
        field->setFocus();
        return field;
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

// The overlay's content fader: how far the content is faded in.
qreal contentOpacity(NativeAdView_XMARK* overlay)
{
    const Fader* fader = overlay->content()->findChild<Fader*>(QString(), Qt::FindDirectChildrenOnly);
    return fader ? fader->opacity() : -1;
}

// Where `widget` stands in the overlay's content, the space its transitions fly in.
QRectF frameInContent(const QWidget* widget, NativeAdView_XMARK* overlay)
{
    return QRectF(QRect(widget->mapTo(overlay->content(), QPoint(0, 0)), widget->size()));
}

// The mean grey of a band of rows of `image`, across its whole width.
int meanGrey(const QImage& image, int top, int bottom)
{
    qint64 sum = 0;
    qint64 count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x, ++count)
            sum += qGray(image.pixel(x, y));
    return count ? int(sum / count) : -1;
}

// Lets what is posted and due now run: the repaint a change asks for, and the timers that follow
// it at once.
void deliver()
{
    for (int i = 0; i < 4; ++i)
        QCoreApplication::processEvents();
}

// The next home ad: the catalogue's first (the one with the world map) after `delay`, or a failure.
void queueHomeAd(std::chrono::milliseconds delay, LoadOutcome::Kind kind = LoadOutcome::Kind::Fill)
{
    ads::script::queueLoad(ads::units::nativeHome(), LoadOutcome{kind, QStringLiteral("Timed out."), delay,
                                                                 ads::MobileAds::shared().catalogue().first()});
}

// A stage with animations on, moved frame by frame on the test clock, the home ad coming at once.
struct Animated {
    Animated()
    {
        animation::setEnabled(true);
        queueHomeAd(0ms);
    }
    ~Animated() { animation::setEnabled(false); }
    Animated(const Animated&) = delete;
    Animated& operator=(const Animated&) = delete;

    ViewFixture f{nativePath()};
    AnimationClock frames;
    Stage stage{f};
};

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
    // appearance its text, as drawn, reads at 4.5 : 1 or better against what stands behind it.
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
        // At a phone's density, where a light stroke of the title has pixels of its full colour.
        const qreal dpr = 2;
        QImage window(f.window.size() * dpr, QImage::Format_ARGB32_Premultiplied);
        window.setDevicePixelRatio(dpr);
        f.window.render(&window, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        const auto at = [&](QPoint point) { return window.pixelColor((QPointF(point) * dpr).toPoint()); };
        // Behind the text: inside the button's outline, by its leading edge, where no letter is.
        const QColor backdrop = at(dismiss->mapTo(&f.window, QPoint(4, dismiss->height() / 2)));
        // The text: what stands out most from the backdrop inside the outline.
        const QRect inside = QRect(dismiss->mapTo(&f.window, QPoint(0, 0)), dismiss->size()).adjusted(3, 3, -3, -3);
        QColor text = backdrop;
        for (int y = int(inside.top() * dpr); y < int((inside.bottom() + 1) * dpr); ++y)
            for (int x = int(inside.left() * dpr); x < int((inside.right() + 1) * dpr); ++x)
                if (pixels::contrast(window.pixelColor(x, y), backdrop) > pixels::contrast(text, backdrop))
                    text = window.pixelColor(x, y);
        qInfo("\"Dismiss\": %.2f : 1", pixels::contrast(text, backdrop));
        QVERIFY2(pixels::contrast(text, backdrop) >= 4.5,
                 qPrintable(QStringLiteral("%1 on %2: %3").arg(text.name(), backdrop.name()).arg(pixels::contrast(text, backdrop))));
    }

    // The close mark's rise with "Dismiss" coming, and the way back when it is dismissed, move on
    // the overlay's spring: the first frame shows what the last one before it did (nothing jumps),
    // mid-way the ad and the close mark stand between their places and "Dismiss" is part-way in
    // (or out) with its room, and at rest they stand in their new places as themselves. The reveal
    // before it fades the overlay in and grows the ad on the same spring.
    void theOverlayMovesOnItsSpring()
    {
        Animated a;
        auto& [f, frames, stage] = a;
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        f.advance(1000ms + 3000ms);  // revealed
        const QSize bound = f.state.native.view(NativeAdType::IN_HOME_SCREEN).size;
        QCOMPARE(contentOpacity(overlay), 0.0);
        QCOMPARE(overlay->adSize(), QSize(0, 0));
        frames.advance(300ms);
        QVERIFY(strictlyBetween(0, contentOpacity(overlay), 1));
        QVERIFY(strictlyBetween(0, overlay->adSize().height(), bound.height()));
        frames.settle();
        QCOMPARE(contentOpacity(overlay), 1.0);
        QCOMPARE(overlay->adSize(), bound);

        // The close mark rises, "Dismiss" comes.
        QWidget* content = overlay->content();
        QWidget* mark = overlay->closeMark();
        QWidget* ad = overlay->adFrame();
        const QRectF markLow = frameInContent(mark, overlay);
        const QRectF adLow = frameInContent(ad, overlay);
        const QImage low = f.window.grab().toImage();
        f.advance(4000ms);
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(content);
        QVERIFY(layer);
        QVERIFY(pixels::largestDifference(f.window.grab().toImage(), low) <= 2);
        const QRectF markUp = frameInContent(mark, overlay);
        const QRectF adUp = frameInContent(ad, overlay);
        QCOMPARE(markUp, markLow.translated(0, -120 - 24));  // its drop, and half the room "Dismiss" takes
        QCOMPARE(adUp, adLow.translated(0, -24));
        QVERIFY(overlay->dismissButton()->isVisible());
        QCOMPARE(layer->flightFrame(QStringLiteral("closeMark")), markLow);
        QCOMPARE(layer->flightFrame(QStringLiteral("ad")), adLow);
        QCOMPARE(layer->oldLookOpacity(), 1.0);
        frames.advance(300ms);
        QVERIFY(strictlyBetween(markLow, layer->flightFrame(QStringLiteral("closeMark")), markUp));
        QVERIFY(strictlyBetween(adLow, layer->flightFrame(QStringLiteral("ad")), adUp));
        QVERIFY(strictlyBetween(0, layer->oldLookOpacity(), 1));
        frames.settle();
        QVERIFY(!layer);
        QVERIFY(!motion::isConcealed(mark) && !motion::isConcealed(ad));
        screenshot::save(&f.window, QStringLiteral("ad_overlay_risen"));

        // Dismissed: it fades out while the close mark drops back and "Dismiss" goes with its room.
        const QImage ready = f.window.grab().toImage();
        overlay->dismissButton()->click();
        layer = motion::runningTransition(content);
        QVERIFY(layer);
        QVERIFY(pixels::largestDifference(f.window.grab().toImage(), ready) <= 2);
        QCOMPARE(frameInContent(mark, overlay), markLow);
        QCOMPARE(frameInContent(ad, overlay), adLow);
        QCOMPARE(layer->flightFrame(QStringLiteral("closeMark")), markUp);
        QCOMPARE(layer->flightFrame(QStringLiteral("ad")), adUp);
        frames.advance(300ms);
        QVERIFY(strictlyBetween(markUp, layer->flightFrame(QStringLiteral("closeMark")), markLow));
        QVERIFY(strictlyBetween(adUp, layer->flightFrame(QStringLiteral("ad")), adLow));
        QVERIFY(strictlyBetween(0, layer->oldLookOpacity(), 1));
        QVERIFY(strictlyBetween(0, contentOpacity(overlay), 1));
        frames.advance(1700ms);
        QVERIFY(contentOpacity(overlay) < Fader::kInputThreshold);
        f.advance(2000ms);  // gone, the transition with it
        QVERIFY(!overlay->content());
        QVERIFY(!layer);
        QVERIFY(stage.clickReachesTheTab());
    }

    // A light/dark switch while the overlay shows reaches all of its blurred backdrop, in either
    // direction, with the close mark low and after it has risen: the screen shows what the window
    // draws afresh, with no band of the old appearance round the close mark nor a square of it
    // behind the mark.
    void theBackdropFollowsTheAppearance_data()
    {
        QTest::addColumn<Appearance>("first");
        QTest::addColumn<Appearance>("second");
        QTest::newRow("light, dark, light") << Appearance::Light << Appearance::Dark;
        QTest::newRow("dark, light, dark") << Appearance::Dark << Appearance::Light;
    }
    void theBackdropFollowsTheAppearance()
    {
        QFETCH(Appearance, first);
        QFETCH(Appearance, second);
        ViewFixture f(nativePath());
        setAppearance(first);
        Stage stage(f);
        queueHomeAd(0ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        f.advance(1000ms + 3000ms);  // revealed, the close mark low
        // What is wrong with the screen in `appearance`, or nothing.
        const auto stale = [&](Appearance appearance) -> QString {
            deliver();
            const QImage shown = pixels::onScreen(&f.window).convertToFormat(QImage::Format_ARGB32);
            if (shown.isNull())
                return QStringLiteral("no picture of the screen");
            const int off = pixels::largestDifference(shown, f.window.grab().toImage().convertToFormat(QImage::Format_ARGB32));
            if (off > 2)
                return QStringLiteral("the screen is %1 off what the window draws").arg(off);
            // Above the close mark's row, all backdrop.
            const int grey = meanGrey(shown, 0, overlay->closeMark()->y() - 24);
            if (appearance == Appearance::Dark ? grey > 90 : grey < 180)
                return QStringLiteral("the backdrop above the ad is %1 grey").arg(grey);
            return {};
        };
        QString problem = stale(first);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        setAppearance(second);
        problem = stale(second);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("switched: ") + problem));
        screenshot::save(&f.window, second == Appearance::Dark ? QStringLiteral("ad_overlay_switched_dark")
                                                              : QStringLiteral("ad_overlay_switched_light"));
        f.advance(4000ms);  // the close mark risen, "Dismiss" below the ad
        problem = stale(second);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("risen: ") + problem));
        setAppearance(first);
        problem = stale(first);
        QVERIFY2(problem.isEmpty(), qPrintable(QStringLiteral("switched back: ") + problem));
    }

    // Coming by itself, the overlay puts the focus on its close mark, a named control, as soon as
    // its fade-in starts (input follows where a fade goes), never on the ad, and readers are told
    // that "Close ad" has come;
    // Escape then closes it as the close mark does, and the focus goes back to where it was.
    void itComesWithTheFocusOnItsCloseMark()
    {
        Animated a;
        auto& [f, frames, stage] = a;
        QLineEdit* field = stage.focusedField();
        QVERIFY(field);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        const auto said = [&f] { return reader::find(&f.window, QAccessible::AlertMessage, QStringLiteral("Close ad")); };
        f.advance(1000ms + 2999ms);  // bound, waiting for its reveal: nothing said yet
        QVERIFY(said().isEmpty());
        f.advance(1ms);  // the reveal starts
        frames.advance(100ms);  // a few frames into the fade-in
        QVERIFY(strictlyBetween(0, contentOpacity(overlay), 0.5));

        QAbstractButton* mark = overlay->closeMark();
        QCOMPARE(QApplication::focusWidget(), mark);
        QAccessibleInterface* named = QAccessible::queryAccessibleInterface(mark);
        QCOMPARE(named->role(), QAccessible::Button);
        QCOMPARE(named->text(QAccessible::Name), QStringLiteral("Close ad"));
        QCOMPARE(said().size(), 1);
        QCOMPARE(said().first().widget(), overlay->arrivalAlert());
        frames.settle();
        QCOMPARE(QApplication::focusWidget(), mark);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(overlay->hideNativeAd());
        QVERIFY(said().isEmpty());
        QCOMPARE(QApplication::focusWidget(), field);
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
        queueHomeAd(0ms);
        QLineEdit* field = stage.focusedField();
        QVERIFY(field && field->hasFocus());
        NativeAdView_XMARK* overlay = stage.makeOverlay();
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
    // Escape closes it, from the first moment on, while only the close mark shows too.
    void theRevealedOverlayAnswersTheKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("onDismiss");  // the focus on "Dismiss", or on the close mark
        QTest::addColumn<bool>("ready");      // "Dismiss" shows, or only the close mark, still low
        QTest::newRow("Return on Dismiss") << int(Qt::Key_Return) << true << true;
        QTest::newRow("Enter on Dismiss") << int(Qt::Key_Enter) << true << true;
        QTest::newRow("Return on the close mark") << int(Qt::Key_Return) << false << true;
        QTest::newRow("Escape") << int(Qt::Key_Escape) << false << true;
        QTest::newRow("Return on the low close mark") << int(Qt::Key_Return) << false << false;
        QTest::newRow("Escape while only the close mark shows") << int(Qt::Key_Escape) << false << false;
    }
    void theRevealedOverlayAnswersTheKeys()
    {
        QFETCH(int, key);
        QFETCH(bool, onDismiss);
        QFETCH(bool, ready);
        ViewFixture f(nativePath());
        Stage stage(f);
        queueHomeAd(0ms);
        NativeAdView_XMARK* overlay = stage.makeOverlay();
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        f.advance(1000ms + 3000ms + (ready ? 4000ms : 0ms));
        QCOMPARE(overlay->dismissButton()->isVisible(), ready);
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
