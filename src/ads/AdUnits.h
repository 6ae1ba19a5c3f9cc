#pragma once

#include <QString>

// The ad unit identifiers of the app's placements. Each is read from the user defaults (its key in
// core/DefaultsKeys.h) at every call and falls back to a placeholder of the house-ad SDK. They are
// not secrets.
namespace ads::units {

// Full-screen formats.
QString rewardedInterstitial();
QString rewarded();
QString appOpen();

// Banners: the anchored slot of every screen, the full-screen overlay's inline banner and the
// inline banner at the end of a conversation.
QString banner();
QString overlayBanner();
QString conversationBanner();

// Native ads: the ad rows of the Messages tab's lists (both lists share one unit), the
// full-screen overlay, the full-width cards of the EMail and Identity tabs, and the card before
// Generate.
QString nativeRows();
QString nativeHome();
QString nativeFullWidth();
QString nativeAfterButton();

}  // namespace ads::units
