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
// Input: the overlay takes clicks and the keyboard only while it shows a loaded ad (then it is
// modal: clicks on the backdrop end any text editing and go no further, and Tab keeps to its close
// mark, the ad and "Dismiss"). Waiting, showing nothing after a failure, fading out or gone, it
// lets every click through to the tabs under it. The host sizes it to cover the tabs.
class NativeAdView_XMARK : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QSize adSize READ adSize WRITE setAdSize)
    Q_PROPERTY(qreal closeMarkDrop READ closeMarkDrop WRITE setCloseMarkDrop)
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

    QSize adSize() const { return m_adSize; }
    void setAdSize(const QSize& size);
    qreal closeMarkDrop() const { return m_drop; }
    void setCloseMarkDrop(qreal drop);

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
    void applyState(bool animated);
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
    QSize m_adSize;
    qreal m_drop = kCloseMarkLowered;
    bool m_wasTakingInput = false;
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
