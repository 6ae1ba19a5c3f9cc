#include "mail_ui/MailAds.h"

#include "ads/BannerView.h"
#include "ads/NativeAdCardView.h"

namespace mailui {

NativeAdSlot* makeNativeAdSlot(const AdContext& context, const QString& slotId)
{
    return new NativeAdSlot(context, NativeModel{slotId, NativeAdType::IDENTITY_HOME, QSizeF(0, 0)}, Qt::AlignHCenter);
}

QWidget* makeBanner(const AdContext& context)
{
    // Without the spacer the slot is only the banner's height, so it covers nothing above it.
    return new BannerView(context, false, true);
}

}  // namespace mailui
