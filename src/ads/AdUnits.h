#pragma once

#include <QString>

// The ad unit identifiers of the full-screen placements. Each is read from the user defaults
// (its key in core/DefaultsKeys.h) at every call and falls back to a placeholder of the house-ad
// SDK. They are not secrets.
namespace ads::units {

QString rewardedInterstitial();
QString rewarded();
QString appOpen();

}  // namespace ads::units
