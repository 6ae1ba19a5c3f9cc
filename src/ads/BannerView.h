#pragma once

#include "ads/AdBannerView.h"
#include "ads/AdContext.h"
#include "ui/motion/Fader.h"
#include "ui/onscreen/RepeatingTick.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ads {

// Makes and loads the SDK's banner for `unitId` the way both banner slots do: sized by the anchored
// adaptive size for the screen width, presented from the root view of the app's key window, with a
// request for the app's scene. The banner is a child of `parent`.
AdBannerView* makeLoadedBanner(const QString& unitId, QWidget* parent);

// What the two banner slots share. A slot copies the ad switches of Constants::appConfiguration()
// when it is made, and again when the configuration changes and each time it is shown. With
// `banner_ad_enabled` off, or on an iPad while `ipad_ad_enabled` is off, it is empty: 0 x 0, with
// no banner, and it never loads one. Otherwise it is a frame of its height across its width that
// holds the SDK banner (centred in it) once the slot has come on screen while ads may load
// (canLoadAd), and nothing before: a slot on a screen never shown asks for nothing. The frame is
// transparent until the subclass fades it in; a frame made again (the switch went off and on)
// comes back as the subclass's state has it. The slot takes taps only where its frame stands and
// only while the frame shows; elsewhere, and while the banner is clear or lowered, they reach
// what lies under it, so a host may lay the slot over its content. Hosts place the slot in their
// layouts.
class BannerSlot : public QWidget {
    Q_OBJECT
public:
    const AdmobConfig& admobConfig() const { return m_admobConfig; }
    bool isEmptySlot() const;
    // The frame the banner stands in (null while the slot is empty), and the SDK banner in it (null
    // while there is none).
    QWidget* bannerFrame() const { return m_frame; }
    AdBannerView* banner() const { return m_banner; }
    qreal bannerOpacity() const;

    // Re-reads the switches and canLoadAd, and makes or drops the frame and the banner to match.
    void refresh();

protected:
    BannerSlot(AdContext context, QString unitId, int height, QWidget* parent);

    // A banner has been made and is loading: the subclass listens to it.
    virtual void bannerMade(AdBannerView* banner) = 0;
    // Where the frame stands in the slot: across the bottom by default.
    virtual QRect frameGeometry() const;
    // The slot is not empty: the subclass sizes it (at least its height).
    virtual void sizeSlot() = 0;
    // Whether the frame shows, as the subclass's state has it now.
    virtual bool frameShown() const = 0;

    // Fades the frame in (visible) or out, along the banners' spring unless `animated` is false.
    void fadeFrame(bool visible, bool animated);
    void placeFrame();
    const AdContext& context() const { return m_context; }
    int slotHeight() const { return m_height; }

    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateInputRegion();

    AdContext m_context;
    QString m_unitId;
    int m_height;
    AdmobConfig m_admobConfig;
    QWidget* m_frame = nullptr;
    Fader* m_fader = nullptr;
    QPointer<AdBannerView> m_banner;
};

}  // namespace ads

// The banner slot that screens place at their bottom edge: one anchored banner, BannerAd::
// bannerHeight (60) points high and as wide as the slot (see ads::BannerSlot for the switches and
// canLoadAd). Until any anchored banner of the process has loaded, the banner sits 100 points lower
// and fully transparent (taking no input); then it rises and fades in with a spring (response
// 1.2 s, damping 0.7). The slot copies the shared status twice a second while it is shown and the
// status is still none; a slot shown after a banner has loaded shows at the first tick. A banner
// that fails is ignored; every recorded click toggles the bannerTapped flag.
//
// With `enableSpacer`, the slot takes the room its host's column leaves and puts the banner at the
// bottom of it; without, it is only the banner's height and the host decides where it sits.
// `isAnchored` is kept and never read: the banner always takes the anchored adaptive size.
class BannerView : public ads::BannerSlot {
    Q_OBJECT
    Q_PROPERTY(qreal bannerOffset READ bannerOffset WRITE setBannerOffset)
public:
    static constexpr int kLoweredBy = 100;
    static constexpr int kTickMilliseconds = 500;

    explicit BannerView(AdContext context, QWidget* parent = nullptr);
    BannerView(AdContext context, bool enableSpacer, bool isAnchored, QWidget* parent = nullptr);

    bool enableSpacer() const { return m_enableSpacer; }
    bool isAnchored() const { return m_isAnchored; }
    // The slot's own copy of the shared status.
    AdStatus status() const { return m_status; }
    // How far the banner stands below its place: 100 before the status is loaded, then 0.
    qreal bannerOffset() const { return m_offset; }
    void setBannerOffset(qreal offset);
    bool isPolling() const { return m_tick->isRunning(); }

protected:
    void bannerMade(ads::AdBannerView* banner) override;
    QRect frameGeometry() const override;
    void sizeSlot() override;
    bool frameShown() const override { return m_status == AdStatus::loaded; }
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void tick();
    void updatePolling();

    bool m_enableSpacer;
    bool m_isAnchored;
    AdStatus m_status = AdStatus::none;
    RepeatingTick* m_tick = nullptr;
    qreal m_offset = kLoweredBy;
};

// A banner inside a screen's content: the host gives the ad unit, the slot's height and a callback
// that learns whether the banner loaded (true) or failed (false). The slot is transparent, and
// takes no input, until its own banner has loaded, then fades in with the banners' spring; a later
// failure fades it out again. It keeps its height throughout. Clicks change nothing in the app. See
// ads::BannerSlot for the switches and canLoadAd; an empty slot never calls back.
class InlineBannerView : public ads::BannerSlot {
    Q_OBJECT
public:
    InlineBannerView(AdContext context, QString unit, int height, std::function<void(bool)> callback,
                     QWidget* parent = nullptr);

    AdStatus status() const { return m_status; }

protected:
    void bannerMade(ads::AdBannerView* banner) override;
    void sizeSlot() override;
    bool frameShown() const override { return m_status == AdStatus::loaded; }

private:
    void report(bool loaded);

    std::function<void(bool)> m_callback;
    AdStatus m_status = AdStatus::none;
};
