/*
 * Builds the two banner slots on a shared base. On each refresh, BannerSlot re-reads the admob
 * switches and drops or makes its frame and fader. Once canLoadAd holds and the slot is visible,
 * it asks makeLoadedBanner for an SDK banner and passes it to the subclass's bannerMade hook to
 * listen to. BannerView follows the process-wide bannerAd status, polling while shown and not yet
 * loaded, then springs its offset to zero and fades in. InlineBannerView reacts to its own
 * banner's load or failure and reports through its callback. Input follows the frame's geometry
 * and the fader's transparency.
 */
#include "ads/BannerView.h"

#include "ads/AdBannerView.h"
#include "ads/AdGeometry.h"
#include "ads/AdUnits.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/PhoneWindow.h"

#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace ads {

namespace {

// The spring both banner slots move along.
constexpr Spring kBannerSpring{1.2, 0.7};

}  // namespace

AdBannerView* makeLoadedBanner(const QString& unitId, QWidget* parent)
{
    // The screen width is rounded to whole points for the adaptive size; the same size is passed
    // to the constructor and set again before the load.
    const AdSize size = anchoredAdaptiveBannerAdSize(static_cast<int>(std::lround(screenWidth())));
    auto* banner = new AdBannerView(size, parent);
    const AdRequest request{application::currentWindowScene()};
    banner->setAdUnitID(unitId);
    banner->setAdSize(size);
    PhoneWindow* keyWindow = application::currentKeyWindow();
    // With no key window, the banner is given a null root view.
    banner->setRootViewController(keyWindow ? keyWindow->rootView() : nullptr);
    banner->load(request);
    return banner;
}

// ---- the shared slot --------------------------------------------------------------------------

BannerSlot::BannerSlot(AdContext context, QString unitId, int height, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_unitId(std::move(unitId)), m_height(std::max(0, height))
{
    // A change to either binding re-runs refresh, which may make or drop the frame and the banner.
    m_context.canLoadAd.watch(this, [this] { refresh(); });
    m_context.configuration.watch(this, [this] { refresh(); });
}

bool BannerSlot::isEmptySlot() const
{
    // Empty when banners are switched off, or when the context's iPad rule applies to the copied
    // switches.
    return !m_admobConfig.banner_ad_enabled || m_context.iPadRuleApplies(m_admobConfig);
}

qreal BannerSlot::bannerOpacity() const
{
    // Zero while there is no frame, that is while the slot is empty.
    return m_fader ? m_fader->opacity() : 0;
}

void BannerSlot::refresh()
{
    // The switches are copied on every refresh, so the empty test and the sizing use the latest
    // configuration.
    m_admobConfig = Constants::appConfiguration().admob;
    if (isEmptySlot()) {
        // m_banner is a QPointer, so it goes null by itself when the banner is deleted along with
        // the frame.
        delete m_frame;  // the banner with it
        m_frame = nullptr;
        m_fader = nullptr;
        // At 0 x 0 with no fader, updateInputRegion finds nothing shown and lets every event
        // through.
        setFixedSize(0, 0);
        updateInputRegion();
        return;
    }
    sizeSlot();
    // The frame is made once and reused across refreshes until the slot turns empty.
    if (!m_frame) {
        m_frame = new QWidget(this);
        m_frame->setObjectName(QStringLiteral("bannerFrame"));
        // Where the slot's state has it: a slot whose banner had loaded shows at once.
        m_fader = new Fader(m_frame, frameShown() ? 1.0 : 0.0);
        connect(m_fader, &Fader::transparencyChanged, this, &BannerSlot::updateInputRegion);
        placeFrame();
        m_frame->show();
    }
    // Asked for only once the slot is on screen.
    if (m_context.canLoadAd.get() && !m_banner && isVisible()) {
        m_banner = makeLoadedBanner(m_unitId, m_frame);
        bannerMade(m_banner);
        // Placed again so the new banner gets its centred geometry at once.
        placeFrame();
        m_banner->show();
    }
    updateInputRegion();
}

QRect BannerSlot::frameGeometry() const
{
    // Across the bottom: in a slot 400 high with m_height 60, the frame spans y 340 to 400.
    return QRect(0, height() - m_height, width(), m_height);
}

void BannerSlot::placeFrame()
{
    if (!m_frame)
        return;
    m_frame->setGeometry(frameGeometry());
    if (m_banner) {
        // As wide as the frame, with the banner's own height, in its middle.
        const int bannerHeight = m_banner->adSize().height;
        // Centred vertically: a frame 60 high with a banner 50 high puts the banner's top at 5.
        m_banner->setGeometry(0, (m_frame->height() - bannerHeight) / 2, m_frame->width(), bannerHeight);
    }
    updateInputRegion();
}

void BannerSlot::updateInputRegion()
{
    // What takes input: the frame clipped to the slot, or nothing while there is no fader or it is
    // transparent.
    const QRect shown = m_fader && !m_fader->isTransparent() ? m_frame->geometry() & rect() : QRect();
    setAttribute(Qt::WA_TransparentForMouseEvents, shown.isEmpty());
    // With nothing shown, the whole widget passes events through; if the frame covers it all, no
    // mask is needed. Otherwise the mask limits input to the frame, and it is set only when it
    // differs.
    if (shown.isEmpty() || shown == rect()) {
        if (!mask().isEmpty())
            clearMask();
    } else if (mask() != QRegion(shown)) {
        setMask(shown);
    }
}

void BannerSlot::fadeFrame(bool visible, bool animated)
{
    if (!m_fader)
        return;
    // Animated fades follow the spring; otherwise the opacity jumps straight to its end value.
    if (animated)
        m_fader->fadeTo(visible ? 1.0 : 0.0, kBannerSpring);
    else
        m_fader->setOpacity(visible ? 1.0 : 0.0);
}

void BannerSlot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Refreshing on show is what starts the first load once the slot is actually on screen.
    refresh();
}

void BannerSlot::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A resize moves the frame to the new bottom edge.
    placeFrame();  // the input region with it
}

}  // namespace ads

// ---- the anchored slot ------------------------------------------------------------------------

BannerView::BannerView(AdContext context, QWidget* parent) : BannerView(std::move(context), true, true, parent) {}

// The unit is read once here, from ads::units::banner(); the slot height is
// BannerAd::bannerHeight.
BannerView::BannerView(AdContext context, bool enableSpacer, bool isAnchored, QWidget* parent)
    : BannerSlot(std::move(context), ads::units::banner(), static_cast<int>(BannerAd::bannerHeight), parent),
      m_enableSpacer(enableSpacer),
      m_isAnchored(isAnchored)
{
    setObjectName(QStringLiteral("bannerSlot"));
    // Ticks every 500 ms; updatePolling decides when it actually runs.
    m_tick = RepeatingTick::whileOnScreen(this, std::chrono::milliseconds(kTickMilliseconds), [this] { tick(); });
    // Called here because the base constructor cannot reach this class's sizeSlot or frameShown;
    // the slot is not visible yet, so no banner is requested.
    refresh();
}

void BannerView::sizeSlot()
{
    setMinimumSize(0, slotHeight());
    // As a spacer the slot grows both ways and keeps the banner at its bottom; otherwise its
    // height is fixed to the banner's.
    if (m_enableSpacer) {
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    } else {
        setMaximumSize(QWIDGETSIZE_MAX, slotHeight());
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

QRect BannerView::frameGeometry() const
{
    // Lowered below its place until the status is loaded.
    return BannerSlot::frameGeometry().translated(0, qRound(m_offset));
}

void BannerView::setBannerOffset(qreal offset)
{
    // An unchanged offset skips the relayout the spring would otherwise trigger on every step.
    if (offset == m_offset)
        return;
    m_offset = offset;
    placeFrame();
}

void BannerView::bannerMade(ads::AdBannerView* banner)
{
    // Writes the shared status, which every BannerView picks up at its next tick.
    connect(banner, &ads::AdBannerView::bannerViewDidReceiveAd, this,
            [this] { context().shared().bannerAd.status = AdStatus::loaded; });
    // A failure is ignored: no line, no retry.
    connect(banner, &ads::AdBannerView::bannerViewDidRecordClick, this, [this] {
        const Binding<bool>& tapped = context().bannerTapped;
        // Toggled rather than set, so every click is a change that watchers of the binding see.
        tapped.set(!tapped.get());
    });
}

void BannerView::tick()
{
    const AdStatus shared = context().shared().bannerAd.status;
    // Acts only on a change: loaded springs the offset to 0 and fades in; any other status sinks
    // back by 100 and fades out.
    if (shared != m_status) {
        m_status = shared;
        const bool loaded = m_status == AdStatus::loaded;
        animation::spring(this, "bannerOffset", loaded ? 0.0 : double(kLoweredBy), ads::kBannerSpring);
        fadeFrame(loaded, true);
    }
    // Re-checked on every tick, so polling stops on the first tick after the status leaves none.
    updatePolling();
}

void BannerView::updatePolling()
{
    // Only a shown slot that has not seen a loaded banner yet has anything to follow.
    if (isVisible() && !isEmptySlot() && m_status == AdStatus::none)
        m_tick->start();
    else
        m_tick->stop();
}

void BannerView::showEvent(QShowEvent* event)
{
    // The base refresh runs first, so the empty test below sees the current switches.
    BannerSlot::showEvent(event);
    updatePolling();
}

void BannerView::hideEvent(QHideEvent* event)
{
    BannerSlot::hideEvent(event);
    updatePolling();
}

// ---- the inline slot --------------------------------------------------------------------------

InlineBannerView::InlineBannerView(AdContext context, QString unit, int height, std::function<void(bool)> callback,
                                   QWidget* parent)
    : BannerSlot(std::move(context), std::move(unit), height, parent), m_callback(std::move(callback))
{
    setObjectName(QStringLiteral("inlineBannerSlot"));
    // Needed here for the same reason as in BannerView's constructor.
    refresh();
}

void InlineBannerView::sizeSlot()
{
    setMinimumSize(0, slotHeight());
    setMaximumSize(QWIDGETSIZE_MAX, slotHeight());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void InlineBannerView::bannerMade(ads::AdBannerView* banner)
{
    connect(banner, &ads::AdBannerView::bannerViewDidReceiveAd, this, [this] {
        // Sets the shared inline status, while this slot's own status is set in report.
        context().shared().inlineBannerAd.status = AdStatus::loaded;
        report(true);
    });
    connect(banner, &ads::AdBannerView::bannerViewDidFailToReceiveAdWithError, this, [this] { report(false); });
}

void InlineBannerView::report(bool loaded)
{
    // A failure after a load fades the frame out again; the slot keeps its height.
    m_status = loaded ? AdStatus::loaded : AdStatus::failed;
    fadeFrame(loaded, true);
    if (m_callback)
        m_callback(loaded);
}
