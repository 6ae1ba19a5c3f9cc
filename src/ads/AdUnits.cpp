#include "ads/AdUnits.h"

#include "platform/UserDefaults.h"

namespace ads::units {

namespace {
QString unitId(const char* key, const char* placeholder)
{
    const std::optional<QString> stored = platform::UserDefaults::standard().string(QString::fromLatin1(key));
    if (stored && !stored->trimmed().isEmpty())
        return stored->trimmed();
    return QString::fromLatin1(placeholder);
}
}  // namespace

QString rewardedInterstitial()
{
    return unitId(kRewardedInterstitialKey, "house/rewarded-interstitial");
}

QString rewarded()
{
    return unitId(kRewardedKey, "house/rewarded");
}

QString appOpen()
{
    return unitId(kAppOpenKey, "house/app-open");
}

}  // namespace ads::units
