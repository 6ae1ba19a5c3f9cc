/*
 * Downloads the app configuration and the scraping configuration through one shared helper that
 * reads and decodes on a background queue and hands only decoded values back on the main queue.
 * The app configuration passes through the review rule and the web-link filter, is written to
 * Constants and is then published. The scraping configuration goes to ScrapingUtils and is
 * published. loadAds() and applyConfiguration() work together: whichever of the two happens last,
 * the allowed flag or the arriving configuration, is the one that starts the ad loads.
 */
#include "app/AppConfigViewModel.h"

#include "ads/OpenAd.h"
#include "ads/PopUpAd.h"
#include "core/Constants.h"
#include "numbers/ScrapingUtils.h"
#include "platform/Bundle.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/RemoteAddresses.h"

#include <QMetaMethod>
#include <QPointer>
#include <QUrl>

namespace dispatch = platform::dispatch;

namespace {

QUrl serverUrl(const QString& path)
{
    return QUrl(platform::RemoteAddresses::textFor(platform::Remote::ConfigServer, path));
}

// Reads `url` off the main thread and decodes the body with `decode`; a value that decodes goes
// to `apply` on the main queue. No data at all is silent; data that does not decode prints
// `failure` followed by the reason. Nothing is cached on the way.
template <class Value, class Decode, class Apply>
void download(QObject* context, const QUrl& url, const platform::http::Options& options, const QString& failure,
              Decode decode, Apply apply)
{
    dispatch::async(
        context,
        [url, options, failure, decode]() -> std::optional<Value> {
            // A request that yields no response ends here without printing, so an offline start
            // leaves both published values empty.
            const platform::Result<platform::http::Response> response = platform::http::get(url, options);
            if (!response)
                return std::nullopt;
            platform::Result<Value> decoded = decode(response->body);
            // The printed line is the caller's prefix followed by the decoder's reason, for
            // example "Failed to fetch scraping config: " and then the description.
            if (!decoded) {
                platform::Console::print(failure + decoded.error().localizedDescription());
                return std::nullopt;
            }
            return std::move(decoded).value();
        },
        [apply](std::optional<Value> downloaded) {
            // An empty result means the read or the decoding failed; apply is skipped, so any
            // value already published stays in force.
            if (downloaded)
                apply(std::move(*downloaded));
        });
}

QString webLinkOrEmpty(const QString& text)
{
    // Only the trimmed text is checked; when it passes, the original text is returned with any
    // surrounding spaces still in it.
    return platform::http::isWebAddress(QUrl(text.trimmed(), QUrl::StrictMode)) ? text : QString();
}

}  // namespace

AppConfigViewModel::AppConfigViewModel(QObject* parent) : QObject(parent)
{
    // The two downloads run independently and may finish in either order.
    fetchConfiguration();
    fetchScrapingConfig();
}

void AppConfigViewModel::setBannerTapped(bool tapped)
{
    // Writes that change nothing return early, so bannerTappedChanged fires only on a real change.
    if (tapped == m_bannerTapped)
        return;
    m_bannerTapped = tapped;
    emit bannerTappedChanged(tapped);
}

AdContext AppConfigViewModel::adContext()
{
    AdContext context;
    // Each binding pairs a getter with its changed signal; bannerTapped alone also carries its
    // setter, so it is the only value the ad views can write back.
    context.canLoadAd = Binding<bool>::of(this, &AppConfigViewModel::canLoadAd, &AppConfigViewModel::canLoadAdChanged);
    context.bannerTapped = Binding<bool>::of(this, &AppConfigViewModel::bannerTapped, &AppConfigViewModel::setBannerTapped,
                                             &AppConfigViewModel::bannerTappedChanged);
    context.configuration = Binding<std::optional<AppConfiguration>>::of(this, &AppConfigViewModel::configuration,
                                                                         &AppConfigViewModel::configurationChanged);
    return context;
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
    download<AppConfiguration>(this, serverUrl(kConfigurationPath), platform::http::plainRead(), QStringLiteral("Failed to fetch premium banner: "),
             [](const QByteArray& body) { return AppConfiguration::decode(body); },
             [this](AppConfiguration downloaded) { applyConfiguration(std::move(downloaded)); });
}

void AppConfigViewModel::fetchScrapingConfig()
{
    platform::http::Options scrapingRead = platform::http::plainRead();
    // Only the scraping read raises its timeout, to kScrapingTimeout; the app configuration read
    // keeps the plainRead() default.
    scrapingRead.timeout = kScrapingTimeout;
    download<ScrapingConfig>(this, serverUrl(kScrapingConfigPath), scrapingRead,
             QStringLiteral("Failed to fetch scraping config: "),
             [](const QByteArray& body) { return ScrapingConfig::fromJson(body); },
             [this](ScrapingConfig downloaded) { applyScrapingConfig(std::move(downloaded)); });
}

void AppConfigViewModel::applyConfiguration(AppConfiguration downloaded)
{
    // The review rule: the version under store review runs with every ad switched off.
    const QString version = platform::Bundle::main().shortVersion();
    // A pending_version equal to the bundle's short version selects the ads-off preset; a missing
    // pending_version or a different one keeps the downloaded configuration, link-filtered.
    const bool underReview = downloaded.pending_version && *downloaded.pending_version == version;
    const AppConfiguration chosen =
        underReview ? AppConfiguration::adsOffPreset() : withWebLinksOnly(std::move(downloaded));

    // Constants is written on every apply, even when nothing changed, and before the signal, so ad
    // code that reads Constants sees the configuration being published.
    Constants::setAppConfiguration(chosen);
    if (m_configuration != chosen) {
        m_configuration = chosen;
        emit configurationChanged();
    }
    // Covers a loadAds() that ran before any configuration had arrived and returned early; it also
    // runs again on every later apply.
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
    // Returning before PopUpAd::shared() keeps the pop-up manager from being made before Constants
    // holds a downloaded configuration, since it copies its switches when it is made.
    if (!m_configuration)
        return;
    PopUpAd& popUp = PopUpAd::shared();
    // The iPad rule also skips the app-open ad, not only the two pop-up ads.
    if (popUp.iPadRuleApplies())
        return;
    // Each pop-up load returns at once when its switch is off or its ad is already held.
    popUp.loadRewardedInterstitialAd();
    popUp.loadRewardedAd();
    OpenAd::shared().loadAd();
}
