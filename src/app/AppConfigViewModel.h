#pragma once

#include "ads/AdContext.h"
#include "core/AppConfiguration.h"
#include "numbers/ScrapingConfig.h"

#include <QObject>

#include <chrono>
#include <optional>

// The app-wide holder of the two remote configurations. When it is made it downloads, once, the
// app configuration and the scraping configuration from the configuration server; it applies the
// review rule, publishes both, keeps the app configuration in Constants for the ad code and hands
// the scraping configuration to the scraping engine. loadAds() starts preloading the full-screen
// and app-open ads once the start-up consent steps allow it.
//
// Downloads and decoding run on the global queue; every published change is made on the main
// queue. Published properties change (and signal) only on a real change.
class AppConfigViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<AppConfiguration> configuration READ configuration NOTIFY configurationChanged)
    Q_PROPERTY(std::optional<ScrapingConfig> scrapingConfig READ scrapingConfig NOTIFY scrapingConfigChanged)
    Q_PROPERTY(bool bannerTapped READ bannerTapped WRITE setBannerTapped NOTIFY bannerTappedChanged)
    Q_PROPERTY(bool canLoadAd READ canLoadAd NOTIFY canLoadAdChanged)

public:
    static inline const QString kConfigurationPath = QStringLiteral("/Pold/iOS/ferrow_config.json");
    static inline const QString kScrapingConfigPath = QStringLiteral("/Pold/Inboxly/scraping_config.json");
    static constexpr std::chrono::seconds kScrapingTimeout{60};

    // Starts both downloads.
    explicit AppConfigViewModel(QObject* parent = nullptr);

    // The configuration in force once one has been downloaded (the review rule applied).
    const std::optional<AppConfiguration>& configuration() const { return m_configuration; }
    const std::optional<ScrapingConfig>& scrapingConfig() const { return m_scrapingConfig; }
    bool bannerTapped() const { return m_bannerTapped; }
    void setBannerTapped(bool tapped);
    // Whether ad loading has been allowed; false until the first loadAds(), then true for good.
    bool canLoadAd() const { return m_canLoadAd; }

    // Starts the download of the app configuration.
    void fetchConfiguration();
    // Starts the download of the scraping configuration.
    void fetchScrapingConfig();
    // Allows ad loading and, once a configuration is in force, preloads the rewarded
    // interstitial, the rewarded video and the app-open ad. Main thread.
    void loadAds();

    // What the ad views need of this holder: canLoadAd, bannerTapped and the published
    // configuration, each with its changed signal.
    AdContext adContext();

    // The configuration as it is handed on: the house-ad card's icon and link are kept only when
    // they are http or https addresses, and are emptied otherwise.
    static AppConfiguration withWebLinksOnly(AppConfiguration configuration);

signals:
    void configurationChanged();
    void scrapingConfigChanged();
    void bannerTappedChanged(bool tapped);
    void canLoadAdChanged(bool canLoadAd);

private:
    void applyConfiguration(AppConfiguration downloaded);
    void applyScrapingConfig(ScrapingConfig downloaded);

    std::optional<AppConfiguration> m_configuration;
    std::optional<ScrapingConfig> m_scrapingConfig;
    bool m_bannerTapped = false;
    bool m_canLoadAd = false;
};
