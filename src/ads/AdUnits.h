#pragma once

#include <QString>

// The ad unit identifiers of the full-screen placements. Each is read from the user defaults
// (key below) at every call and falls back to a placeholder of the house-ad SDK. They are not
// secrets.
namespace ads::units {

inline constexpr const char* kRewardedInterstitialKey = "ad_unit_rewarded_interstitial";
inline constexpr const char* kRewardedKey = "ad_unit_rewarded";
inline constexpr const char* kAppOpenKey = "ad_unit_app_open";

QString rewardedInterstitial();
QString rewarded();
QString appOpen();

}  // namespace ads::units
