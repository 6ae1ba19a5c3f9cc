/*
 * Reads each SDK credential from its environment variable on every call, trimmed of surrounding
 * whitespace. A change to the environment is seen by the next call, and an unset variable gives an
 * empty string.
 */
#include "platform/SdkSettings.h"

#include <QtGlobal>

namespace platform::sdksettings {

QString credential(const char* variable)
{
    return qEnvironmentVariable(variable).trimmed();
}

QString pushAppId()
{
    return credential(kPushAppIdVariable);
}

QString attributionOneGuid()
{
    return credential(kAttributionOneGuidVariable);
}

QString deepLinkToken()
{
    return credential(kDeepLinkTokenVariable);
}

QString attributionThreeKey()
{
    return credential(kAttributionThreeKeyVariable);
}

QString attributionThreeSecret()
{
    return credential(kAttributionThreeSecretVariable);
}

}  // namespace platform::sdksettings
