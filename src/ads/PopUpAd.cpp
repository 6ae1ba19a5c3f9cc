#include "ads/PopUpAd.h"

#include "ads/AdUnits.h"
#include "ads/AppNotifications.h"
#include "ads/SharedManager.h"
#include "core/ChosenNumbers.h"
#include "core/Constants.h"
#include "core/DefaultsKeys.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "ui/navigation/PhoneWindow.h"

namespace {

// Where full-screen ads are presented from: the top-most screen of the app's key window.
QWidget* presenter()
{
    return application::topViewController(application::firstKeyWindow());
}

}  // namespace

PopUpAd& PopUpAd::shared()
{
    return SharedManager<PopUpAd>::get([] { return new PopUpAd; });
}

void PopUpAd::resetSharedForTesting()
{
    SharedManager<PopUpAd>::release();
}

PopUpAd::PopUpAd() : m_admobConfig(Constants::appConfiguration().admob), m_isIpad(Constants::isIpad) {}

PopUpAd::~PopUpAd() = default;

bool PopUpAd::iPadRuleApplies() const
{
    return m_isIpad && !m_admobConfig.ipad_ad_enabled;
}

void PopUpAd::loadRewardedInterstitialAd()
{
    if (iPadRuleApplies() || !m_admobConfig.interstitial_ad_enabled || m_interstitial)
        return;
    // No load-in-progress mark: a second call while a load runs starts another load, and the
    // later completion replaces the ad the earlier one stored.
    std::weak_ptr<PopUpAd> weak = weak_from_this();
    ads::RewardedInterstitialAd::load(
        ads::units::rewardedInterstitial(), ads::AdRequest{application::currentWindowScene()},
        [weak](std::shared_ptr<ads::RewardedInterstitialAd> ad, const QString& error) {
            if (const std::shared_ptr<PopUpAd> self = weak.lock())
                self->storeLoadedInterstitial(std::move(ad), error);
        });
}

void PopUpAd::loadRewardedAd()
{
    if (iPadRuleApplies() || !m_admobConfig.reward_ad_enabled || m_rewardedAd)
        return;
    std::weak_ptr<PopUpAd> weak = weak_from_this();
    ads::RewardedAd::load(ads::units::rewarded(), ads::AdRequest{application::currentWindowScene()},
                          [weak](std::shared_ptr<ads::RewardedAd> ad, const QString& error) {
                              if (const std::shared_ptr<PopUpAd> self = weak.lock())
                                  self->storeLoadedRewarded(std::move(ad), error);
                          });
}

void PopUpAd::storeLoadedInterstitial(std::shared_ptr<ads::RewardedInterstitialAd> ad, const QString& error)
{
    if (!ad) {
        platform::Console::print(QStringLiteral("Failed to load interstitial ad with error: ") + error);
        return;
    }
    ad->setFullScreenContentDelegate(weak_from_this());
    m_interstitial = std::move(ad);
}

void PopUpAd::storeLoadedRewarded(std::shared_ptr<ads::RewardedAd> ad, const QString& error)
{
    if (!ad) {
        platform::Console::print(QStringLiteral("Failed to load rewarded ad with error: ") + error);
        return;
    }
    ad->setFullScreenContentDelegate(weak_from_this());
    m_rewardedAd = std::move(ad);
}

void PopUpAd::showInterstitialIfDue(int delaySeconds)
{
    if (iPadRuleApplies() || !m_admobConfig.interstitial_ad_enabled)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    qint64 count = defaults.integer(defaults_key::showAdAfter) + 1;
    if (count >= m_admobConfig.show_full_ad_after && m_interstitial) {
        // Whether an ad is still held is asked again when the delay ends.
        platform::dispatch::after(std::chrono::seconds(std::max(0, delaySeconds)), this,
                                  [this] { presentRewardedInterstitialAd(); });
        count = 0;
    }
    defaults.setInteger(defaults_key::showAdAfter, count);
}

void PopUpAd::presentRewardedInterstitialAd()
{
    QWidget* from = presenter();
    if (!from || !m_interstitial)
        return;
    // The reward of an interstitial gives the user nothing.
    m_interstitial->present(from, [] {});
}

void PopUpAd::showRewardedAd()
{
    if (iPadRuleApplies() || !m_admobConfig.reward_ad_enabled)
        return;
    if (m_rewardedAd)
        presentRewardedAd();
    else
        grantOneMoreNumber();
}

void PopUpAd::presentRewardedAd()
{
    QWidget* from = presenter();
    if (!from || !m_rewardedAd)
        return;
    std::weak_ptr<PopUpAd> weak = weak_from_this();
    m_rewardedAd->present(from, [weak] {
        if (const std::shared_ptr<PopUpAd> self = weak.lock())
            self->grantReward();
    });
}

void PopUpAd::grantReward()
{
    ChosenNumbers::shared().setCount(0);
    emit AppNotifications::instance().rewardUser();
}

void PopUpAd::grantOneMoreNumber()
{
    const qint64 count = Constants::numbersLimit - 1;
    ChosenNumbers::shared().setCount(count);
}

void PopUpAd::adWillPresentFullScreenContent(ads::FullScreenAd&)
{
    platform::Console::print(QStringLiteral("Ad did present full screen content."));
}

void PopUpAd::didFailToPresentFullScreenContentWithError(ads::FullScreenAd& ad, const QString& error)
{
    platform::Console::print(QStringLiteral("Ad failed to present full screen content with error ") + error +
                             QLatin1Char('.'));
    // A rewarded interstitial that could not be shown stays held for the next due action. A
    // rewarded video is dropped instead: kept, it would fail again at every "Watch" and the user
    // could never get numbers back. The user gets the one extra number, as when no video is ready.
    if (ad.kind() == ads::AdKind::Rewarded && m_rewardedAd.get() == &ad) {
        dropRewardedAdAndReload();
        grantOneMoreNumber();
    }
}

void PopUpAd::adDidDismissFullScreenContent(ads::FullScreenAd& ad)
{
    switch (ad.kind()) {
    case ads::AdKind::RewardedInterstitial:
        m_interstitial.reset();
        platform::dispatch::after(kReloadDelay, this, [this] { loadRewardedInterstitialAd(); });
        break;
    case ads::AdKind::Rewarded:
        dropRewardedAdAndReload();
        break;
    case ads::AdKind::AppOpen:
        break;
    }
}

void PopUpAd::dropRewardedAdAndReload()
{
    m_rewardedAd.reset();
    platform::dispatch::after(kReloadDelay, this, [this] { loadRewardedAd(); });
}
