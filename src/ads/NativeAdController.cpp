/*
 * Hosts one native ad for a placement and publishes it in the shared NativeAdStore. On
 * construction, unless this is an iPad with iPad ads switched off, it loads the placement's
 * layout. It then shows the ad cached for the item id if it is recent enough; otherwise it starts
 * a loader. A received ad is cached with its time and shown, and a failure marks the placement
 * failed. Showing sizes the view to the window width, styles and colours it, binds the assets,
 * fades in, and records the view, its size and the loaded state. Later width changes of the window
 * resize it, republish its size and emit resizedForScreen.
 */
#include "ads/NativeAdController.h"

#include "ads/AdGeometry.h"
#include "ads/AdUnits.h"
#include "ads/NativeAdSdk.h"
#include "core/Theme.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/WallClock.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/assets/Assets.h"
#include "ui/effects/GradientLayer.h"
#include "ui/effects/SoftShadow.h"
#include "ui/view/Appearance.h"
#include "ui/navigation/PhoneWindow.h"

#include <QLayout>

#include <algorithm>

namespace {

// Media height for the full-style placements (home and identity).
constexpr double kFullMediaHeight = 180;
// Taken off the slot height for the row placements, messages and chat.
constexpr double kRowInset = 6;
// Star pictures are fetched at twice the view's size in pixels.
constexpr double kStarsDpr = 2.0;
// The store badge's gradient runs from the accent colour at the right to the light colour at the
// left.
constexpr QPointF kStoreGradientStart{1, 0};
constexpr QPointF kStoreGradientEnd{0, 0};

}  // namespace

NativeAdController::NativeAdController(NativeModel item, NativeAdStore& store, bool isIpad, QWidget* parent)
    : QWidget(parent), m_item(std::move(item)), m_store(store), m_isIpad(isIpad)
{
    setObjectName(QStringLiteral("nativeAdController"));
    const ThemeColors& colors = themeColors();
    // Initial gradient colours; applyPlacementColors resolves them again for the current theme.
    m_callToActionGradientColors = {colors.accentColor.resolved(), colors.mainLightColor.resolved()};
    // Opacity starts at 1; loadAd drops it to 0 until an ad is bound.
    m_fader = new Fader(this, 1.0);
    // The store badge's gradient, placed with the badge once the badge has its size.
    m_gl = new GradientLayer(this);
    // Never shown itself: it is only the source of the gradient brush that applyStoreGradient
    // gives the store badge.
    m_gl->hide();
    m_gl->setColors({m_callToActionGradientColors.first, m_callToActionGradientColors.second});
    m_gl->setStartPoint(kStoreGradientStart);
    m_gl->setEndPoint(kStoreGradientEnd);
    view::followAppearance(this, [this] { refresh(); });
    // Called last, after the fader and gradient exist, because showing a cached ad uses both.
    viewDidLoad();
}

NativeAdController::~NativeAdController() = default;

// Both identity placements share the full-width layout; an unknown type gives an empty name.
QString NativeAdController::layoutName(NativeAdType type)
{
    switch (type) {
    case NativeAdType::INSIDE_MESSAGES:
        return QStringLiteral("Messages_NativeAdView");
    case NativeAdType::IN_HOME_SCREEN:
        return QStringLiteral("Home_NativeAdView");
    case NativeAdType::IDENTITY_HOME:
    case NativeAdType::IDENTITY_AFTER_BUTTON:
        return QStringLiteral("FullWidth_NativeAdView");
    case NativeAdType::INSIDE_CHAT:
        return QStringLiteral("Chat_NativeAdView");
    }
    return {};
}

// Messages and chat rows share one ad unit; each other placement has its own.
QString NativeAdController::adUnit(NativeAdType type)
{
    switch (type) {
    case NativeAdType::INSIDE_MESSAGES:
    case NativeAdType::INSIDE_CHAT:
        return ads::units::nativeRows();
    case NativeAdType::IN_HOME_SCREEN:
        return ads::units::nativeHome();
    case NativeAdType::IDENTITY_HOME:
        return ads::units::nativeFullWidth();
    case NativeAdType::IDENTITY_AFTER_BUTTON:
        return ads::units::nativeAfterButton();
    }
    return {};
}

// Picks a picture by threshold: 4.7 gives stars_4_5 and 4.0 gives stars_4. At 3.2 there is none. A
// NaN fails every comparison, so it gives none too.
std::optional<QString> NativeAdController::starRatingImage(std::optional<double> rating)
{
    if (!rating)
        return std::nullopt;
    const double r = *rating;
    if (r >= 5)
        return QStringLiteral("stars_5");
    if (r >= 4.5)
        return QStringLiteral("stars_4_5");
    if (r >= 4)
        return QStringLiteral("stars_4");
    if (r >= 3.5)
        return QStringLiteral("stars_3_5");
    return std::nullopt;  // below 3.5, or not a number
}

qreal NativeAdController::alpha() const
{
    return m_fader->opacity();
}

// Also the target of the "alpha" animation in bindAssets.
void NativeAdController::setAlpha(qreal alpha)
{
    m_fader->setOpacity(alpha);
}

bool NativeAdController::isFullStyle() const
{
    switch (m_item.adType) {
    case NativeAdType::IN_HOME_SCREEN:
    case NativeAdType::IDENTITY_HOME:
    case NativeAdType::IDENTITY_AFTER_BUTTON:
        return true;
    case NativeAdType::INSIDE_MESSAGES:
    case NativeAdType::INSIDE_CHAT:
        break;
    }
    return false;
}

void NativeAdController::viewDidLoad()
{
    // Nothing is written to the store on this path, so cards of the placement keep their none
    // state.
    if (m_isIpad && !Constants::appConfiguration().admob.ipad_ad_enabled)
        return;  // nothing loaded, nothing published
    setupAdView();

    // A missing entry yields a null pointer or an empty optional, and the ad is loaded afresh.
    const std::shared_ptr<ads::NativeAd> cached = m_store.loadedAds.value(m_item.id);
    const std::optional<QDateTime> loadedAt = m_store.loadDates.value(m_item.id);
    if (cached && loadedAt && loadedAt->isValid()) {
        // Whole seconds, cut towards zero.
        const qint64 seconds = loadedAt->msecsTo(platform::wallclock::now()) / 1000;
        // The division drops the fraction, so 99 900 ms counts as 99 s. A load time after now,
        // from a clock set back, gives a negative age and counts as fresh.
        if (seconds <= kCacheSeconds) {
            showAd(cached);
            return;
        }
    }
    loadAd();
}

void NativeAdController::loadAd()
{
    const ads::AdRequest request{application::currentWindowScene()};
    // The loader is parented to this controller and goes with it; m_adLoader keeps it only to name
    // it in failure messages.
    auto* loader = new ads::NativeAdLoader(adUnit(m_item.adType), this, this);
    m_adLoader = loader;
    connect(loader, &ads::NativeAdLoader::didReceiveNativeAd, this, &NativeAdController::storeReceivedAd);
    connect(loader, &ads::NativeAdLoader::didFailToReceiveAdWithError, this, &NativeAdController::markLoadFailed);
    loader->load(request);
    setAlpha(0);  // until the ad is bound
}

void NativeAdController::setupAdView()
{
    // Ownership passes from the unique_ptr to Qt's parent, this controller.
    std::unique_ptr<ads::NativeAdView> view = ads::loadNativeAdLayout(layoutName(m_item.adType));
    if (!view)
        return;  // no layout: the slot stays empty
    m_nativeAdView = view.release();
    m_nativeAdView->setParent(this);
    layoutView();
    m_nativeAdView->show();
}

void NativeAdController::storeReceivedAd(const std::shared_ptr<ads::NativeAd>& ad)
{
    // Replaces any earlier cache entry for the item id; loadDates feeds the age check in
    // viewDidLoad.
    m_store.loadedAds.insert(m_item.id, ad);
    m_store.loadDates.insert(m_item.id, platform::wallclock::now());
    showAd(ad);
}

void NativeAdController::markLoadFailed(const QString& error)
{
    const QString loader = m_adLoader ? m_adLoader->description() : QStringLiteral("NativeAdLoader");
    platform::Console::print(loader + QStringLiteral(" failed with error: ") + error);
    // Only the state is written, with no view entry, so cards that copy failed stay hidden.
    m_store.nativeAdStates.insert(m_item.adType, NativeAdState::failed);
}

void NativeAdController::showAd(const std::shared_ptr<ads::NativeAd>& ad)
{
    // Covers a placement whose layout failed to load and a null ad.
    if (!m_nativeAdView || !ad)
        return;
    m_nativeAdView->setNativeAd(ad);
    // m_shownAd is what lets refresh recolour and lets window resizes resize the view.
    m_shownAd = ad;
    if (ads::AssetLabel* headline = m_nativeAdView->headlineView())
        headline->setText(ad->headline());
    const std::shared_ptr<ads::MediaContent> media = ad->mediaContent();
    if (ads::MediaView* mediaView = m_nativeAdView->mediaView())
        mediaView->setMediaContent(media);
    if (media && media->hasVideoContent()) {
        connect(media->videoController(), &ads::VideoController::videoDidEndPlaying, this,
                [] { platform::Console::print(QStringLiteral("Video playback has ended.")); });
    }
    // The layout reads the call to action's width before its title is set.
    layoutForPlacement();
    bindAssets(ad);
}

// The sizes of the placement against the window's width as it stands; again whenever the window
// takes another width.
void NativeAdController::sizeForScreen()
{
    // Callers reach this only with a loaded view, so m_nativeAdView is never null here.
    ads::NativeAdView* view = m_nativeAdView;
    ads::AssetButton* callToAction = view->callToActionView();
    const double screen = ads::screenWidth();
    const double slotHeight = m_item.size.height();
    const double buttonWidth = callToAction ? callToAction->width() : 0;
    switch (m_item.adType) {
    case NativeAdType::INSIDE_MESSAGES:
        // A messages slot 80 high gets media 74 high. Its width is 290 on a 390-wide screen, and
        // capped at 400 from 500 up.
        m_heightConstant = slotHeight - kRowInset;
        m_widthConstant = std::min(screen - 100, 400.0);
        m_callToActionGradientWidth = buttonWidth;
        break;
    case NativeAdType::IN_HOME_SCREEN:
        m_heightConstant = kFullMediaHeight;
        // Home: 290 wide on a 390 screen, capped at 600; the gradient runs 6 short of the width.
        m_widthConstant = std::min(screen - 100, 600.0);
        m_callToActionGradientWidth = m_widthConstant - kRowInset;
        break;
    case NativeAdType::IDENTITY_HOME:
    case NativeAdType::IDENTITY_AFTER_BUTTON:
        m_heightConstant = kFullMediaHeight;
        // Identity placements span the screen less the padding on both sides; the gradient is
        // another 24 narrower.
        m_widthConstant = screen - 2 * horizontalPadding;
        m_callToActionGradientWidth = screen - 2 * horizontalPadding - 24;
        break;
    case NativeAdType::INSIDE_CHAT:
        m_heightConstant = slotHeight - kRowInset;
        m_widthConstant = screen - 2 * horizontalPadding;
        m_callToActionGradientWidth = buttonWidth;
        break;
    }
    // A slot without a height of its own (the recent-messages row) would ask for a negative media
    // height, and a narrow window for negative widths: nothing is smaller than 0.
    m_heightConstant = std::max(0.0, m_heightConstant);
    m_widthConstant = std::max(0.0, m_widthConstant);
    m_callToActionGradientWidth = std::max(0.0, m_callToActionGradientWidth);

    // Called once before fixing the media size and once after, so the view is re-centred at the
    // size it takes with the fixed media.
    layoutView();
    const QSize mediaSize(qRound(m_widthConstant), qRound(m_heightConstant));
    if (ads::MediaView* media = view->mediaView())
        media->setFixedSize(mediaSize);
    else if (ads::AssetLabel* advertiser = view->advertiserView())
        advertiser->setFixedSize(mediaSize);
    layoutView();

    // Remembered so showEvent and eventFilter act only when the width really changes.
    m_laidOutForWidth = ads::screenWidth();
    if (m_callToActionGradient && callToAction)
        m_callToActionGradient->setGeometry(0, 0, qRound(m_callToActionGradientWidth), callToAction->height());
    // The cards of the placement take the size the bound view now has.
    const auto published = m_store.nativeAdViews.find(m_item.adType);
    // The published entry is updated only while it still points at this view; a view bound later
    // for the placement keeps its own size.
    if (published != m_store.nativeAdViews.end() && published->view == view)
        published->size = view->size();
}

void NativeAdController::layoutForPlacement()
{
    ads::NativeAdView* view = m_nativeAdView;
    if (m_item.adType == NativeAdType::INSIDE_CHAT) {
        // In the chat row the advertiser label is the row's rounded plate.
        if (ads::AssetLabel* plate = view->advertiserView()) {
            plate->setText(QString());
            plate->setCornerRadius(20);
        }
    }
    // Sizes come first because the gradient below takes m_callToActionGradientWidth from them.
    sizeForScreen();
    ads::AssetButton* callToAction = view->callToActionView();
    if (callToAction) {
        // The gradient's corner radius is 4 for full-style placements and 0 for rows.
        m_callToActionGradient =
            view::applyGradient(callToAction, {m_callToActionGradientColors.first, m_callToActionGradientColors.second},
                                std::nullopt, m_callToActionGradientWidth, isFullStyle() ? 4 : 0);
        // Only paint: readers meet the button by its title.
        a11y::hide(m_callToActionGradient);
    }
    if (isFullStyle()) {
        view->setCornerRadius(4);
        if (callToAction)
            view::dropShadow(callToAction, themeColors().mainLightColor.resolved(), 10, QSizeF(0, 10), 0.4F, 4);
    } else {
        if (ads::MediaView* media = view->mediaView()) {
            // The messages row rounds only its bottom-right media corner, at radius 30; chat
            // rounds all four at radius 4.
            ads::roundCorners(media,
                              m_item.adType == NativeAdType::INSIDE_MESSAGES ? RoundedCorner::Corners(RoundedCorner::bottomRight)
                                                                              : RoundedCorner::Corners(RoundedCorner::allCorners),
                              m_item.adType == NativeAdType::INSIDE_MESSAGES ? 30 : 4);
        }
        // Lays the view out now and styles the store badge after a delay.
        relayoutStoreView();
        if (callToAction)
            ads::roundCorners(callToAction, RoundedCorner::allCorners, 4);
    }
    // Colours come last, after corners and shadow are set up.
    applyPlacementColors();
}

void NativeAdController::applyPlacementColors()
{
    const ThemeColors& colors = themeColors();
    // Resolved again on each call, so an appearance change picks up the current theme.
    m_callToActionGradientColors = {colors.accentColor.resolved(), colors.mainLightColor.resolved()};
    const QList<QColor> gradient{m_callToActionGradientColors.first, m_callToActionGradientColors.second};
    m_gl->setColors(gradient);
    applyStoreGradient();
    if (m_callToActionGradient)
        m_callToActionGradient->setColors(gradient);
    ads::NativeAdView* view = m_nativeAdView;
    if (!view)
        return;
    // The chat plate takes the theme background, since its text was cleared in layoutForPlacement.
    if (m_item.adType == NativeAdType::INSIDE_CHAT) {
        if (ads::AssetLabel* plate = view->advertiserView())
            plate->setBackgroundColor(colors.background.resolved());
    }
    if (!isFullStyle())
        return;
    const QColor label = systemColors().label.resolved();
    if (ads::AssetLabel* body = view->bodyView())
        body->setTextColor(withOpacity(label, 0.7));
    if (ads::AssetLabel* headline = view->headlineView())
        headline->setTextColor(label);
    if (ads::AssetButton* callToAction = view->callToActionView())
        callToAction->setBackgroundColor(colors.secondary.resolved());
    // Full-style views get a 2-wide border at 30% of the label colour.
    view->setBorder(withOpacity(label, 0.3), 2);
}

void NativeAdController::relayoutStoreView()
{
    layoutView();
    // By then the badge has its final size.
    platform::dispatch::after(std::chrono::milliseconds(kStoreStyleDelayMilliseconds), this, [this] { styleStoreView(); });
}

void NativeAdController::styleStoreView()
{
    ads::AssetLabel* store = m_nativeAdView ? m_nativeAdView->storeView() : nullptr;
    if (!store)
        return;
    // The badge's plate becomes the gradient: the gradient layer takes the badge's frame, and the
    // badge draws it under its text, smooth at the corners that are rounded.
    m_gl->setParent(store);
    m_gl->setGeometry(store->rect());
    m_gl->setCornerRadius(4);
    applyStoreGradient();
    // A tab on three corners; the bottom-left one stays square.
    ads::roundCorners(store, RoundedCorner::topLeft | RoundedCorner::topRight | RoundedCorner::bottomRight, 30);
}

void NativeAdController::applyStoreGradient()
{
    // The cast gives null while the layer's parent is still the controller, so early calls do
    // nothing.
    auto* store = qobject_cast<ads::AssetLabel*>(m_gl->parentWidget());
    if (!store)
        return;
    store->setBackgroundBrush(m_gl->gradient());
}

void NativeAdController::bindAssets(const std::shared_ptr<ads::NativeAd>& ad)
{
    ads::NativeAdView* view = m_nativeAdView;
    if (ads::AssetLabel* body = view->bodyView()) {
        // Each optional asset follows one rule: missing means empty and hidden, present means
        // filled and shown.
        body->setText(ad->body().value_or(QString()));
        body->setVisible(ad->body().has_value());
    }
    if (ads::AssetButton* callToAction = view->callToActionView()) {
        callToAction->setTitle(ad->callToAction().value_or(QString()));
        callToAction->setVisible(ad->callToAction().has_value());
    }
    if (ads::AssetImageView* icon = view->iconView()) {
        const std::optional<QImage> image = ad->icon();
        icon->setImage(image.value_or(QImage()));
        icon->setVisible(image.has_value());
    }
    if (ads::AssetImageView* stars = view->starRatingView()) {
        // A rating too low for a picture leaves the view in place, empty.
        const std::optional<QString> name = starRatingImage(ad->starRating());
        // A rating of 3.0 has no picture, yet the view stays visible with an empty image because a
        // rating exists.
        stars->setImage(name ? assets::image(*name, stars->size(), kStarsDpr) : QImage());
        stars->setVisible(ad->starRating().has_value());
    }
    if (ads::AssetLabel* price = view->priceView()) {
        price->setText(ad->price().value_or(QString()));
        price->setVisible(ad->price().has_value());
    }
    if (ads::AssetLabel* advertiser = view->advertiserView()) {
        advertiser->setText(ad->advertiser().value_or(QString()));
        const bool chat = m_item.adType == NativeAdType::INSIDE_CHAT;
        // The chat row keeps the advertiser label even without advertiser text, because it is the
        // row's plate.
        advertiser->setVisible(ad->advertiser().has_value() || chat);
    }
    // The whole ad view takes the click, not the button. The keyboard and readers reach the ad
    // through its button, when it has one: Tab stops there rather than at the view, and pressing it
    // is a click of the ad.
    if (ads::AssetButton* callToAction = view->callToActionView()) {
        callToAction->setAttribute(Qt::WA_TransparentForMouseEvents);
        const bool pressable = ad->callToAction().has_value();
        callToAction->setFocusPolicy(pressable ? Qt::TabFocus : Qt::NoFocus);
        if (pressable)
            view->setFocusPolicy(Qt::NoFocus);
        // UniqueConnection keeps a second bindAssets call on the same button from connecting the
        // click twice.
        connect(callToAction, &QAbstractButton::clicked, view, &ads::NativeAdView::click, Qt::UniqueConnection);
    }
    // Fades from 0 after a load; a cached ad is already at 1 and stays there.
    animation::linear(this, "alpha", 1.0, kFadeInMilliseconds);
    layoutView();
    // Overwrites any earlier entry for the placement, so the view bound last is the one cards size
    // to.
    m_store.nativeAdViews.insert(m_item.adType, NativeAdViewEntry{view, view->size()});
    m_store.nativeAdStates.insert(m_item.adType, NativeAdState::loaded);
}

void NativeAdController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Repeated shows in the same window change nothing; a new window moves the event filter over
    // to it.
    if (window() == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = window();
    m_watchedWindow->installEventFilter(this);
    // The width may have changed while the controller was hidden, so it is checked again on show.
    if (m_shownAd && m_nativeAdView && ads::screenWidth() != m_laidOutForWidth) {
        sizeForScreen();
        emit resizedForScreen();
    }
}

bool NativeAdController::eventFilter(QObject* watched, QEvent* event)
{
    // Only resizes of the watched window that change ads::screenWidth() since the last layout cost
    // a relayout; the event is never consumed.
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && m_shownAd && m_nativeAdView &&
        ads::screenWidth() != m_laidOutForWidth) {
        sizeForScreen();
        emit resizedForScreen();
    }
    return QWidget::eventFilter(watched, event);
}

void NativeAdController::layoutView()
{
    if (!m_nativeAdView)
        return;
    // The view is centred at its fitting size. A 400-wide controller holding a 290-wide view
    // places it at x = 55.
    const QSize size = m_nativeAdView->fittingSize();
    m_nativeAdView->setGeometry((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                                size.height());
}

void NativeAdController::refresh()
{
    if (m_nativeAdView)
        m_nativeAdView->refresh();
    // Colours are reapplied only once an ad is shown, because before that there is nothing styled
    // to recolour.
    if (m_shownAd)
        applyPlacementColors();
}

void NativeAdController::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Keeps the view centred when the card's frame is resized.
    layoutView();
}
