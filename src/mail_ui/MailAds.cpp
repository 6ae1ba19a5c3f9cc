#include "mail_ui/MailAds.h"

namespace mailui {

// AD-SEAM: the native-ad card (slot `slotId`, placement IDENTITY_HOME, size 0 x 0, centred) and
// the anchored banner come from the ad views; until they are part of the app, no slot shows.
QWidget* makeNativeAdCard(const QString& /*slotId*/)
{
    return nullptr;
}

QWidget* makeBanner()
{
    return nullptr;
}

}  // namespace mailui
