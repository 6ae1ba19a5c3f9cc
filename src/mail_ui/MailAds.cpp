#include "mail_ui/MailAds.h"

#include "ads/BannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"  // completes the card's inline accessors

namespace mailui {

QWidget* makeNativeAdCard(const AdContext& context, const QString& slotId)
{
    return new NativeAdCardView(context, NativeModel{slotId, NativeAdType::IDENTITY_HOME, QSizeF(0, 0)}, Qt::AlignHCenter);
}

QWidget* makeBanner(const AdContext& context)
{
    // Without the spacer the slot is only the banner's height, so it covers nothing above it.
    return new BannerView(context, false, true);
}

}  // namespace mailui
