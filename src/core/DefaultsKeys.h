#pragma once

#include <QString>

// Every name the app keeps a value under in the user-defaults store, in one place. Stored values
// outlive releases, so each name stays exactly as it is.
namespace defaults_key {

// The numbers feature.
inline const QString chosenCountry = QStringLiteral("chosen_country");
inline const QString chosenPhoneNumber = QStringLiteral("chosen_phone_number_new");
inline const QString chosenNumbersCount = QStringLiteral("chose_numbers_count_key");
inline const QString history = QStringLiteral("history_key");

// The saved identities.
inline const QString identityHistory = QStringLiteral("identity_history_key");

// A stored record or list that no longer reads is kept aside under its key followed by this.
inline const QString backupSuffix = QStringLiteral("_backup");

// The e-mail tab: the address, and a read time per mail under the mail id followed by this.
inline const QString selectedEmail = QStringLiteral("selected_email");
inline const QString readAtSuffix = QStringLiteral("_read_at");

// Settings, the review prompt and the pop-up ads.
inline const QString messageSoundDisabled = QStringLiteral("message_received_sound_disabled_key");
inline const QString openedTime = QStringLiteral("OPENED_TIME");
inline const QString showAdAfter = QStringLiteral("SHOW_AD_AFTER");

// The answers of the notification permission and the consent form.
inline const QString notificationAuthorization = QStringLiteral("notification_authorization");
inline const QString consentAnswer = QStringLiteral("consent_answer");

// The notifications put on the desktop and not yet cleared, so that the next launch can clear
// them: the desktop service's ids with what tells that service apart (a JSON record).
inline const QString deliveredNotifications = QStringLiteral("delivered_notifications");

// The ad unit identifiers (settings, not secrets).
inline const QString adUnitRewardedInterstitial = QStringLiteral("ad_unit_rewarded_interstitial");
inline const QString adUnitRewarded = QStringLiteral("ad_unit_rewarded");
inline const QString adUnitAppOpen = QStringLiteral("ad_unit_app_open");
inline const QString adUnitBanner = QStringLiteral("ad_unit_banner");
inline const QString adUnitOverlayBanner = QStringLiteral("ad_unit_overlay_banner");
inline const QString adUnitConversationBanner = QStringLiteral("ad_unit_conversation_banner");
inline const QString adUnitNativeRows = QStringLiteral("ad_unit_native_rows");
inline const QString adUnitNativeHome = QStringLiteral("ad_unit_native_home");
inline const QString adUnitNativeFullWidth = QStringLiteral("ad_unit_native_full_width");
inline const QString adUnitNativeAfterButton = QStringLiteral("ad_unit_native_after_button");

// Whether `key` is one the app keeps a value of its own under: a name above, the backup of a
// stored list, a mail's read time, or a key of the platform services' stand-ins. Keys made from
// outside text (the seen flag of a message) must never be one of these.
bool isAppKey(const QString& key);

}  // namespace defaults_key
