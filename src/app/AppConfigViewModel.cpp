#include "app/AppConfigViewModel.h"

#include "ads/OpenAd.h"
#include "ads/PopUpAd.h"
#include "app/Constants.h"
#include "numbers/ScrapingUtils.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/RemoteAddresses.h"

#include <QUrl>

namespace dispatch = platform::dispatch;

namespace {

QUrl serverUrl(const QString& path)
{
    return QUrl(platform::RemoteAddresses::textFor(platform::Remote::ConfigServer, path));
}

// A download's decoded value, or nothing when there was no data or it did not decode (the
// failure has been printed then).
template <class T>
using Download = std::optional<T>;

QString webLinkOrEmpty(const QString& text)
{
    return platform::http::isWebAddress(QUrl(text.trimmed(), QUrl::StrictMode)) ? text : QString();
}

}  // namespace

AppConfigViewModel::AppConfigViewModel(QObject* parent) : QObject(parent)
{
    fetchConfiguration();
    fetchScrapingConfig();
}

void AppConfigViewModel::setBannerTapped(bool tapped)
{
    if (tapped == m_bannerTapped)
        return;
    m_bannerTapped = tapped;
    emit bannerTappedChanged(tapped);
}

AppConfiguration AppConfigViewModel::withWebLinksOnly(AppConfiguration configuration)
{
    // The house-ad card fetches the icon and opens the link; anything but a web address (a local
    // file, a custom scheme) from the server is not passed on.
    configuration.premium_banner.icon = webLinkOrEmpty(configuration.premium_banner.icon);
    configuration.premium_banner.destination_link = webLinkOrEmpty(configuration.premium_banner.destination_link);
    return configuration;
}

void AppConfigViewModel::fetchConfiguration()
{
    const QUrl url = serverUrl(kConfigurationPath);
    dispatch::async(
        this,
        [url]() -> Download<AppConfiguration> {
            const platform::Result<platform::http::Response> response = platform::http::get(url);
            if (!response)
                return std::nullopt;  // no data: nothing to say
            platform::Result<AppConfiguration> decoded = AppConfiguration::decode(response->body);
            if (!decoded) {
                platform::Console::print(QStringLiteral("Failed to fetch premium banner: ") +
                                         decoded.error().localizedDescription());
                return std::nullopt;
            }
            return std::move(decoded).value();
        },
        [this](Download<AppConfiguration> downloaded) {
            if (downloaded)
                applyConfiguration(std::move(*downloaded));
        });
}

void AppConfigViewModel::fetchScrapingConfig()
{
    const QUrl url = serverUrl(kScrapingConfigPath);
    dispatch::async(
        this,
        [url]() -> Download<ScrapingConfig> {
            platform::http::Options options;
            options.timeout = kScrapingTimeout;
            const platform::Result<platform::http::Response> response = platform::http::get(url, options);
            if (!response)
                return std::nullopt;
            platform::Result<ScrapingConfig> decoded = ScrapingConfig::fromJson(response->body);
            if (!decoded) {
                platform::Console::print(QStringLiteral("Failed to fetch scraping config: ") +
                                         decoded.error().localizedDescription());
                return std::nullopt;
            }
            return std::move(decoded).value();
        },
        [this](Download<ScrapingConfig> downloaded) {
            if (downloaded)
                applyScrapingConfig(std::move(*downloaded));
        });
}

void AppConfigViewModel::applyConfiguration(AppConfiguration downloaded)
{
    // The review rule: the version under store review runs with every ad switched off.
    const QString version = platform::Bundle::main().shortVersion();
    const bool underReview = downloaded.pending_version && *downloaded.pending_version == version;
    const AppConfiguration chosen =
        underReview ? AppConfiguration::adsOffPreset() : withWebLinksOnly(std::move(downloaded));

    Constants::setAppConfiguration(chosen);
    if (m_configuration != chosen) {
        m_configuration = chosen;
        emit configurationChanged();
    }
    if (m_canLoadAd)
        loadAds();
}

void AppConfigViewModel::applyScrapingConfig(ScrapingConfig downloaded)
{
    ScrapingUtils::setConfig(downloaded);
    if (m_scrapingConfig != downloaded) {
        m_scrapingConfig = std::move(downloaded);
        emit scrapingConfigChanged();
    }
}

void AppConfigViewModel::loadAds()
{
    if (!m_canLoadAd) {
        m_canLoadAd = true;
        emit canLoadAdChanged(true);
    }
    if (!m_configuration)
        return;
    PopUpAd& popUp = PopUpAd::shared();
    if (popUp.iPadRuleApplies())
        return;
    popUp.loadRewardedInterstitialAd();
    popUp.loadRewardedAd();
    OpenAd::shared().loadAd();
}
