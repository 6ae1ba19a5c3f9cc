#pragma once

#include "ui/motion/Fader.h"
#include "ads/NativeAdSdk.h"
#include "ads/NativeModel.h"
#include "core/Constants.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

class GradientLayer;

// Loads one native ad for one slot and shows it in the layout of the slot's placement, styled for
// that placement, then publishes the bound view and the load state of the placement in the store.
// It is the view the native-ad cards and the full-screen overlay host.
//
// When it is made: on an iPad while `ipad_ad_enabled` is off it stays empty and publishes nothing.
// Otherwise it places its layout, and shows the ad its slot id received at most 99 whole seconds
// ago, or else asks for a new one (once; nothing retries) and stays transparent until the ad is
// bound, then fades in over a second. A failed load prints "<loader> failed with error: <error>"
// and publishes `failed` for the placement. A layout that is missing leaves the slot empty.
//
// Sizes per placement, against the screen width W (ads::screenWidth()) and the slot height H:
//   INSIDE_MESSAGES        media H - 6 high, min(W - 100, 400) wide; row style
//   IN_HOME_SCREEN         media 180 high, min(W - 100, 600) wide; gradient that width - 6; full style
//   IDENTITY_HOME,
//   IDENTITY_AFTER_BUTTON  media 180 high, W - 32 wide; gradient W - 56; full style
//   INSIDE_CHAT            media (or, without one, the advertiser plate) H - 6 high, W - 32 wide; row style
// Row styles take the call to action's own width for its gradient. Every size is at least 0: the
// recent-messages slot has no height of its own.
class NativeAdController : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal alpha READ alpha WRITE setAlpha)
public:
    // Whole seconds within which a slot's previous ad is shown again.
    static constexpr qint64 kCacheSeconds = 99;
    static constexpr int kFadeInMilliseconds = 1000;
    static constexpr int kStoreStyleDelayMilliseconds = 100;

    NativeAdController(NativeModel item, NativeAdStore& store, bool isIpad = Constants::isIpad,
                       QWidget* parent = nullptr);
    ~NativeAdController() override;

    const NativeModel& item() const { return m_item; }

    // The layout resource and the ad unit of a placement.
    static QString layoutName(NativeAdType type);
    static QString adUnit(NativeAdType type);
    // The star picture for a rating: "stars_5" from 5, "stars_4_5" from 4.5, "stars_4" from 4,
    // "stars_3_5" from 3.5, none below or without a rating.
    static std::optional<QString> starRatingImage(std::optional<double> rating);

    // The layout's view (null when there is none), the loader of the request (null when the ad
    // came from the cache or nothing was asked for) and the ad shown (null before one is bound).
    ads::NativeAdView* nativeAdView() const { return m_nativeAdView; }
    ads::NativeAdLoader* adLoader() const { return m_adLoader; }
    std::shared_ptr<ads::NativeAd> shownAd() const { return m_shownAd; }

    double heightConstant() const { return m_heightConstant; }
    double widthConstant() const { return m_widthConstant; }
    double callToActionGradientWidth() const { return m_callToActionGradientWidth; }
    const std::pair<QColor, QColor>& callToActionGradientColors() const { return m_callToActionGradientColors; }
    // The store badge's gradient; the badge draws it once the row style has placed it there.
    GradientLayer* storeGradient() const { return m_gl; }

    // The view's opacity: 0 while its own request runs, 1 once an ad is bound.
    qreal alpha() const;
    void setAlpha(qreal alpha);

    // Re-applies the colours of the appearance in force.
    void refresh();

signals:
    // The view has been laid out again for a window of another width (the store's entry with it,
    // where this view is the one published).
    void resizedForScreen();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewDidLoad();
    void loadAd();
    void setupAdView();
    void showAd(const std::shared_ptr<ads::NativeAd>& ad);
    void bindAssets(const std::shared_ptr<ads::NativeAd>& ad);
    void layoutForPlacement();
    void sizeForScreen();
    void applyPlacementColors();
    void styleStoreView();
    void applyStoreGradient();
    void relayoutStoreView();
    void storeReceivedAd(const std::shared_ptr<ads::NativeAd>& ad);
    void markLoadFailed(const QString& error);
    // Sizes the layout's view to what its content takes and centres it.
    void layoutView();
    bool isFullStyle() const;

    NativeModel m_item;
    NativeAdStore& m_store;
    bool m_isIpad;
    Fader* m_fader = nullptr;
    GradientLayer* m_gl = nullptr;
    QPointer<ads::NativeAdLoader> m_adLoader;
    QPointer<ads::NativeAdView> m_nativeAdView;
    std::shared_ptr<ads::NativeAd> m_shownAd;
    double m_heightConstant = 180;
    double m_widthConstant = 180;
    double m_callToActionGradientWidth = 100;
    std::pair<QColor, QColor> m_callToActionGradientColors;
    QPointer<GradientLayer> m_callToActionGradient;
    double m_laidOutForWidth = -1;   // the window width the sizes were taken for
    QPointer<QWidget> m_watchedWindow;  // whose width the sizes follow
};
