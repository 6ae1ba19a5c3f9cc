#include "ads/OpenAd.h"

#include "ads/AdUnits.h"
#include "ads/SharedManager.h"
#include "core/Constants.h"
#include "platform/WallClock.h"
#include "ui/navigation/PhoneWindow.h"

namespace {

bool& wasShown()
{
    static bool shown = false;
    return shown;
}

}  // namespace

OpenAd& OpenAd::shared()
{
    return SharedManager<OpenAd>::get([] { return new OpenAd; });
}

void OpenAd::resetSharedForTesting()
{
    SharedManager<OpenAd>::release();
    wasShown() = false;
}

bool OpenAd::openAdWasShown()
{
    return wasShown();
}

OpenAd::OpenAd() : m_loadTime(platform::wallclock::now()), m_isIpad(Constants::isIpad) {}

OpenAd::~OpenAd() = default;

bool OpenAd::gatesPass() const
{
    const AdmobConfig admob = Constants::appConfiguration().admob;
    if (m_isIpad && !admob.ipad_ad_enabled)
        return false;
    return admob.open_ad_enabled;
}

void OpenAd::loadAd()
{
    if (!gatesPass() || m_appOpenAd)
        return;
    std::weak_ptr<OpenAd> weak = weak_from_this();
    ads::AppOpenAd::load(ads::units::appOpen(), ads::AdRequest{application::currentWindowScene()},
                         [weak](std::shared_ptr<ads::AppOpenAd> ad, const QString&) {
                             // A failed load is not reported; the next load request comes from
                             // the app's ad loading.
                             if (const std::shared_ptr<OpenAd> self = weak.lock())
                                 self->storeLoadedAd(std::move(ad));
                         });
}

void OpenAd::storeLoadedAd(std::shared_ptr<ads::AppOpenAd> ad)
{
    m_appOpenAd = std::move(ad);
    if (m_appOpenAd)
        m_appOpenAd->setFullScreenContentDelegate(weak_from_this());
    m_loadTime = platform::wallclock::now();
}

void OpenAd::showAdIfAvailable()
{
    if (!gatesPass() || !m_appOpenAd)
        return;
    QWidget* from = application::topViewController(application::firstKeyWindow());
    if (!from)
        return;
    const double ageHours = static_cast<double>(m_loadTime.msecsTo(platform::wallclock::now())) / 1000.0 / 3600.0;
    if (ageHours < kMaxAgeHours) {
        wasShown() = true;
        m_appOpenAd->present(from);
        return;
    }
    // Too old to show. Kept, it would also block every later load for the rest of the run, so it
    // is let go and a fresh one is loaded for the next activation.
    m_appOpenAd.reset();
    loadAd();
}

void OpenAd::adWillPresentFullScreenContent(ads::FullScreenAd&) {}

void OpenAd::didFailToPresentFullScreenContentWithError(ads::FullScreenAd&, const QString&)
{
    m_appOpenAd.reset();
    loadAd();
}

void OpenAd::adDidDismissFullScreenContent(ads::FullScreenAd&)
{
    m_appOpenAd.reset();
    loadAd();
}
