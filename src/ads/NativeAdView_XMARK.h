#pragma once

#include "ads/AdContext.h"
#include "ui/motion/Fader.h"
#include "ui/onscreen/RepeatingTick.h"
#include "ads/BannerView.h"
#include "ads/NativeAdController.h"

#include <QPointer>
#include <QWidget>

class QAbstractButton;
class VisualEffectView;

// The full-screen native ad over the tab view, shown at most once while it lives.
//
// It stays transparent while its ad loads. Three seconds after the ad is ready it fades in over a
// blurred backdrop, the ad in the middle and a round close mark hanging over the ad's top-right
// part; four seconds later the close mark springs up into its place above the ad and a "Dismiss"
// button shows below it. The close mark or "Dismiss" closes it: it fades out and, two seconds
// later, takes its content away for good. Ten seconds after that tap the app-open ad is offered,
// unless one has been shown in this run already.
//
// The ad is the native ad of its slot's placement (IN_HOME_SCREEN, through a NativeAdController)
// while the published configuration's `use_xmark_native` is on; otherwise (or without a
// configuration) an inline banner 300 points high with the overlay's own unit takes its place and
// its load starts the reveal. The native path polls its placement's shared state once a second
// until that leaves `none` (a failure starts the reveal too, which then shows nothing). Nothing is
// there, and nothing polls, until ads may load (canLoadAd) and while `displayNativeAd` is false.
//
// The fade in and out, the ad's growth, and the close mark's rise and drop with "Dismiss" coming
// and going all move on one spring (response 1.5, damping 0.8). The rise and the drop are a
// transition of the content (ui/motion/Motion.h): the ad and the close mark fly as pictures of
// themselves while "Dismiss" and its room fade in (or out), so nothing jumps and what lies under
// them is not drawn again on every frame.
//
// Input: the overlay takes clicks and the keyboard only while it shows a loaded ad (then it is
// modal: clicks on the backdrop end any text editing and go no further, and Tab keeps to its close
// mark, the ad and "Dismiss"). Coming by itself, it puts the focus on its close mark, never on the
// ad, and tells readers that "Close ad" has come; Escape closes it from the first moment, as the
// close mark does. Waiting, showing nothing after a failure, fading out or gone, it lets every
// click through to the tabs under it. The host sizes it to cover the tabs.
class NativeAdView_XMARK : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QSize adSize READ adSize WRITE setAdSize)
public:
    static constexpr int kTickMilliseconds = 1000;
    static constexpr int kRevealDelayMilliseconds = 3000;
    static constexpr int kCloseMarkDelayMilliseconds = 4000;
    static constexpr int kRemoveDelayMilliseconds = 2000;
    static constexpr int kOpenAdDelayMilliseconds = 10000;
    static constexpr int kBannerHeight = 300;
    static constexpr int kCloseMarkRowHeight = 80;
    static constexpr int kCloseMarkLowered = 120;

    NativeAdView_XMARK(AdContext context, NativeModel item, NativeAdViewEntry nativeAdView, NativeAdState nativeAdState,
                       bool displayNativeAd, bool hideNativeAd, QWidget* parent = nullptr);
    ~NativeAdView_XMARK() override;

    const NativeModel& item() const { return m_item; }
    const NativeAdViewEntry& nativeAdView() const { return m_nativeAdView; }
    NativeAdState nativeAdState() const { return m_nativeAdState; }
    bool displayNativeAd() const { return m_displayNativeAd; }
    bool hideNativeAd() const { return m_hideNativeAd; }
    bool showXMark() const { return m_showXMark; }
    bool isSet() const { return m_isSet; }

    // Whether the ad is the native ad (else the fallback banner), as the configuration says now.
    bool usesNativeAd() const;
    // The width the ad stands in: the bound view's on the native path, min(screen - 40, 600) on
    // the banner path.
    int adWidth() const;
    // Whether the overlay takes input now.
    bool isTakingInput() const;
    bool isPolling() const { return m_tick->isRunning(); }

    // The parts, while they exist (null otherwise).
    QWidget* content() const { return m_content; }
    VisualEffectView* backdrop() const { return m_blur; }
    QAbstractButton* closeMark() const { return m_closeMark; }
    QAbstractButton* dismissButton() const { return m_dismiss; }
    NativeAdController* controller() const { return m_controller; }
    InlineBannerView* fallbackBanner() const { return m_banner; }
    QWidget* adFrame() const { return m_adFrame; }

    // What readers are told when the overlay comes: an alert named as the close mark.
    QWidget* arrivalAlert() const { return m_arrival; }

    QSize adSize() const { return m_adSize; }
    void setAdSize(const QSize& size);
    // How far the close mark hangs below its place: 120 until it rises, 0 after.
    qreal closeMarkDrop() const { return m_showXMark ? 0.0 : double(kCloseMarkLowered); }

    // Builds or takes down the content to match canLoadAd, displayNativeAd and the path, and
    // re-applies the state and the colours of the appearance.
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void onTimerTick();
    void syncFromSharedState();
    void revealAd(std::function<void()> step);
    void onFallbackBannerResult(bool loaded);
    void dismissAd();
    void dismissKeyboard();

    void buildContent();
    void buildAdRow();
    // Fades the content, sizes the ad and places the parts as the state says; `animated` on the
    // overlay's spring.
    void applyState(bool animated);
    // Shows, hides and places the parts for the state, at once.
    void placeParts();
    // Moves the close mark into its place with "Dismiss" below the ad (`shown`), or back, inside a
    // transition of the content.
    void moveCloseMark(bool shown);
    void updateInput();
    void updatePolling();
    void relayout();

    AdContext m_context;
    NativeModel m_item;
    NativeAdViewEntry m_nativeAdView;
    NativeAdState m_nativeAdState;
    bool m_displayNativeAd;
    bool m_hideNativeAd;
    bool m_showXMark = false;
    bool m_isSet = false;

    RepeatingTick* m_tick = nullptr;
    QPointer<QWidget> m_content;
    Fader* m_contentFader = nullptr;
    VisualEffectView* m_blur = nullptr;
    QAbstractButton* m_closeMark = nullptr;
    QWidget* m_line = nullptr;
    QWidget* m_adFrame = nullptr;
    QAbstractButton* m_dismiss = nullptr;
    QPointer<NativeAdController> m_controller;
    QPointer<InlineBannerView> m_banner;
    bool m_builtNative = false;
    QWidget* m_arrival = nullptr;
    QSize m_adSize;
    bool m_engaged = false;  // modal for the keyboard and readers
};

// Keeps the full-screen native ad over `host` (the tab view) while the published configuration
// exists and switches native ads on, following later publications: made with the slot "home",
// placement IN_HOME_SCREEN, size 0 x 0, an empty view and the state none, `displayNativeAd` read
// from Constants::appConfiguration() at that moment and `hideNativeAd` true; taken down when the
// configuration goes or switches them off. It covers the host and stands over its other children.
class FullScreenAdOverlay : public QObject {
    Q_OBJECT
public:
    FullScreenAdOverlay(QWidget* host, AdContext context);

    NativeAdView_XMARK* overlay() const { return m_overlay; }

private:
    void refresh();

    QWidget* m_host;
    AdContext m_context;
    QPointer<NativeAdView_XMARK> m_overlay;
};
