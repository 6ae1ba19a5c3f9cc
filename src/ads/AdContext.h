#pragma once

#include "ads/NativeModel.h"
#include "core/AppConfiguration.h"
#include "core/Constants.h"
#include "ui/view/Binding.h"

#include <optional>

// The load state of a banner slot.
enum class AdStatus { none, failed, loaded };

// The anchored banner's process-wide state: its status becomes loaded the first time any anchored
// banner receives an ad and stays so; every slot follows it. The slot is 60 points high.
struct BannerAd {
    static constexpr double bannerHeight = 60.0;
    AdStatus status = AdStatus::none;
};

// Set to loaded whenever an inline banner receives an ad. Nothing reads it; each inline slot
// follows its own banner.
struct InlineBannerAd {
    AdStatus status = AdStatus::none;
};

// What the ad views share for the whole process: the banner statuses and the native-ad store. The
// app has one (shared()); a test makes its own and hands it to the views it makes.
struct AdViewsState {
    BannerAd bannerAd;
    InlineBannerAd inlineBannerAd;
    NativeAdStore native;

    static AdViewsState& shared();
};

// What an ad view needs of the app above it, handed to it when it is made: from the configuration
// holder, whether ads may load yet, the banner-tap flag that the anchored banner toggles, and the
// published configuration (absent until one has been applied); whether the device counts as an
// iPad for the ads' iPad rule; and the shared state of the ad views. The current configuration's
// switches are read from Constants::appConfiguration().
struct AdContext {
    Binding<bool> canLoadAd;
    Binding<bool> bannerTapped;
    Binding<std::optional<AppConfiguration>> configuration;
    bool isIpad = Constants::isIpad;
    AdViewsState* state = &AdViewsState::shared();

    AdViewsState& shared() const { return *state; }
    // Whether the iPad rule keeps every ad away under `admob`.
    bool iPadRuleApplies(const AdmobConfig& admob) const { return isIpad && !admob.ipad_ad_enabled; }
};
