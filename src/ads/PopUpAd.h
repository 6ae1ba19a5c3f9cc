#pragma once

#include "ads/AdSdk.h"
#include "core/AppConfiguration.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

// The one manager of the full-screen ads: at most one rewarded interstitial and one rewarded ad
// held at a time. It shows the interstitial at counted user actions once the count reaches
// `show_full_ad_after`, and shows the rewarded video that gives back the free quota of chosen
// numbers (or grants one more number when no video is ready).
//
// Its ad switches are copied from Constants::appConfiguration() when the shared instance is made
// and kept for the process: a configuration that arrives later does not reach it. Reports nothing
// to the screens; failures are console lines. GUI thread only.
class PopUpAd : public QObject,
                public ads::FullScreenContentDelegate,
                public std::enable_shared_from_this<PopUpAd> {
    Q_OBJECT
public:
    // How long after a dismissal (or a failed presentation of the rewarded video) the next load starts.
    static constexpr std::chrono::milliseconds kReloadDelay{2000};

    // Made on first use, for the rest of the process.
    static PopUpAd& shared();
    // Lets the shared instance go; the next shared() makes a new one that copies the switches
    // again (tests).
    static void resetSharedForTesting();

    ~PopUpAd() override;

    // Loads a rewarded interstitial unless one is held.
    void loadRewardedInterstitialAd();
    // Loads a rewarded video unless one is held.
    void loadRewardedAd();
    // Counts one user action and, when due and an ad is held, shows the pop-up after
    // `delaySeconds`.
    void showInterstitialIfDue(int delaySeconds);
    // Shows the rewarded video, or grants one more number at once when none is held.
    void showRewardedAd();

    // The switches copied at creation.
    const AdmobConfig& admobConfig() const { return m_admobConfig; }
    // Whether the iPad rule keeps every ad of this manager away.
    bool iPadRuleApplies() const;
    // Stands in for Constants::isIpad (tests).
    void setIsIpadForTesting(bool isIpad) { m_isIpad = isIpad; }

    bool hasRewardedInterstitial() const { return m_interstitial != nullptr; }
    bool hasRewardedAd() const { return m_rewardedAd != nullptr; }

    // Full-screen callbacks of the held ads.
    void adWillPresentFullScreenContent(ads::FullScreenAd& ad) override;
    void didFailToPresentFullScreenContentWithError(ads::FullScreenAd& ad, const QString& error) override;
    void adDidDismissFullScreenContent(ads::FullScreenAd& ad) override;

private:
    PopUpAd();

    void storeLoadedInterstitial(std::shared_ptr<ads::RewardedInterstitialAd> ad, const QString& error);
    void storeLoadedRewarded(std::shared_ptr<ads::RewardedAd> ad, const QString& error);
    void presentRewardedInterstitialAd();
    void presentRewardedAd();
    void grantReward();
    void grantOneMoreNumber();
    void dropRewardedAdAndReload();

    std::shared_ptr<ads::RewardedInterstitialAd> m_interstitial;
    std::shared_ptr<ads::RewardedAd> m_rewardedAd;
    AdmobConfig m_admobConfig;
    bool m_isIpad;
};
