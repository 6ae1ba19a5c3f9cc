/*
 * Decides whether a user-defaults key belongs to the app. A key belongs if it is in a fixed list
 * or ends in the read-time suffix. The list holds the names from the keys header, the backup names
 * of the stored lists and two keys of the platform services.
 */
#include "core/DefaultsKeys.h"

#include "platform/StoreReview.h"
#include "platform/TrackingPermission.h"

#include <QStringList>

namespace defaults_key {

bool isAppKey(const QString& key)
{
    // Built once, on the first call, and reused by every later call.
    static const QStringList keys{
        chosenCountry,
        chosenCountry + backupSuffix,
        chosenPhoneNumber,
        chosenPhoneNumber + backupSuffix,
        chosenNumbersCount,
        history,
        history + backupSuffix,
        identityHistory,
        identityHistory + backupSuffix,
        selectedEmail,
        messageSoundDisabled,
        openedTime,
        showAdAfter,
        notificationAuthorization,
        consentAnswer,
        deliveredNotifications,
        adUnitRewardedInterstitial,
        adUnitRewarded,
        adUnitAppOpen,
        adUnitBanner,
        adUnitOverlayBanner,
        adUnitConversationBanner,
        adUnitNativeRows,
        adUnitNativeHome,
        adUnitNativeFullWidth,
        adUnitNativeAfterButton,
        platform::TrackingPermission::kStatusKey,
        platform::StoreReview::kLastPromptKey,
    };
    // The suffix test covers every mail's read time without listing mail ids, so "m42_read_at"
    // counts as an app key.
    return keys.contains(key) || key.endsWith(readAtSuffix);
}

}  // namespace defaults_key
