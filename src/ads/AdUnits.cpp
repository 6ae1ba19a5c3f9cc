/*
 * Resolves each ad placement's unit identifier through one helper. It reads a string from the
 * standard user defaults under that placement's key. A stored value that is non-empty after
 * trimming is returned trimmed; otherwise the compiled placeholder is returned. Nothing is cached,
 * so a changed default takes effect at the next call.
 */
#include "ads/AdUnits.h"
#include "core/DefaultsKeys.h"

#include "platform/UserDefaults.h"

namespace ads::units {

namespace {
QString unitId(const QString& key, const char* placeholder)
{
    const std::optional<QString> stored = platform::UserDefaults::standard().string(key);
    // A value of only spaces counts as absent: "  " trims to empty and falls back to the
    // placeholder, while " abc " returns "abc".
    if (stored && !stored->trimmed().isEmpty())
        return stored->trimmed();
    return QString::fromLatin1(placeholder);
}
}  // namespace

QString rewardedInterstitial()
{
    return unitId(defaults_key::adUnitRewardedInterstitial, "house/rewarded-interstitial");
}

QString rewarded()
{
    return unitId(defaults_key::adUnitRewarded, "house/rewarded");
}

QString appOpen()
{
    return unitId(defaults_key::adUnitAppOpen, "house/app-open");
}

QString banner()
{
    return unitId(defaults_key::adUnitBanner, "house/banner");
}

QString overlayBanner()
{
    return unitId(defaults_key::adUnitOverlayBanner, "house/banner-overlay");
}

QString conversationBanner()
{
    return unitId(defaults_key::adUnitConversationBanner, "house/banner-conversation");
}

QString nativeRows()
{
    return unitId(defaults_key::adUnitNativeRows, "house/native-rows");
}

QString nativeHome()
{
    return unitId(defaults_key::adUnitNativeHome, "house/native-home");
}

QString nativeFullWidth()
{
    return unitId(defaults_key::adUnitNativeFullWidth, "house/native-full-width");
}

QString nativeAfterButton()
{
    return unitId(defaults_key::adUnitNativeAfterButton, "house/native-after-button");
}

}  // namespace ads::units
