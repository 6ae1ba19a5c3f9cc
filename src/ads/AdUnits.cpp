#include "ads/AdUnits.h"
#include "core/DefaultsKeys.h"

#include "platform/UserDefaults.h"

namespace ads::units {

namespace {
QString unitId(const QString& key, const char* placeholder)
{
    const std::optional<QString> stored = platform::UserDefaults::standard().string(key);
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

}  // namespace ads::units
