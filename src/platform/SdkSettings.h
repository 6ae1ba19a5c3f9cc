#pragma once

#include <QString>

// The app's accounts with the outside SDKs. None is built into the program: each comes from an
// environment variable, read when it is needed, and is empty when the variable is unset.
//
//   FERROW_PUSH_APP_ID          push-notification SDK: the application identifier
//   FERROW_ATTRIBUTION1_GUID    first attribution SDK: the application GUID
//   FERROW_DEEPLINK_TOKEN       deep-link attribution SDK: the app token
//   FERROW_ATTRIBUTION3_KEY     third attribution SDK: the API key
//   FERROW_ATTRIBUTION3_SECRET  third attribution SDK: the API secret
//
// These values are handed to the SDKs only. They are never printed, put in the SDK call log, or
// stored.
namespace platform::sdksettings {

inline constexpr const char* kPushAppIdVariable = "FERROW_PUSH_APP_ID";
inline constexpr const char* kAttributionOneGuidVariable = "FERROW_ATTRIBUTION1_GUID";
inline constexpr const char* kDeepLinkTokenVariable = "FERROW_DEEPLINK_TOKEN";
inline constexpr const char* kAttributionThreeKeyVariable = "FERROW_ATTRIBUTION3_KEY";
inline constexpr const char* kAttributionThreeSecretVariable = "FERROW_ATTRIBUTION3_SECRET";

// The variable's value without surrounding blanks; empty when unset.
QString credential(const char* variable);

QString pushAppId();
QString attributionOneGuid();
QString deepLinkToken();
QString attributionThreeKey();
QString attributionThreeSecret();

}  // namespace platform::sdksettings
