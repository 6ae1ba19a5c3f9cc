/*
 * Tests AppConfigViewModel against a local sandbox HTTP server that serves the two JSON documents
 * the model downloads: the app configuration and the scraping configuration. Each test sets the
 * sandbox pages, delays or error statuses first and only then constructs the model, and it waits
 * on the model's signals through QSignalSpy. init points the config server at the sandbox and
 * resets user defaults, Constants, both shared ad managers, the ad script counters, the scraping
 * configuration and the bundle's short version to "2.3". cleanup tears the sandbox and the shared
 * ad managers down again. Each result is checked on the model and also in the global Constants or
 * ScrapingUtils it is handed on to.
 */
#include "app/AppConfigViewModel.h"

#include "Sandbox.h"
#include "ads/AdSdk.h"
#include "ads/AdUnits.h"
#include "ads/OpenAd.h"
#include "ads/PopUpAd.h"
#include "core/Constants.h"
#include "numbers/ScrapingUtils.h"
#include "platform/Bundle.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace platform;

namespace {

// Full sandbox paths: init sets the config server to the sandbox's "/config" address, so the
// model's two requests land on these paths.
const QString kConfigPath = QStringLiteral("/config/Pold/iOS/ferrow_config.json");
const QString kScrapingPath = QStringLiteral("/config/Pold/Inboxly/scraping_config.json");
const QByteArray kJson = QByteArrayLiteral("application/json");
// An HTML body, served with a 404 status, for checking that a page that does not decode is
// reported and ignored.
const QByteArray kNotFound = QByteArrayLiteral("<html><body><h1>404 Not Found</h1></body></html>");

// A configuration that differs from both presets.
AppConfiguration downloadedConfig(std::optional<QString> pendingVersion)
{
    // Starting from the ads-on preset and then changing the full-ad threshold and the banner makes
    // the result differ from both presets, so a comparison shows whether the download or a preset
    // is in force.
    AppConfiguration c = AppConfiguration::adsOnPreset();
    // The version under review; reviewRule checks that when it matches the bundle's short version,
    // the ads-off preset replaces the whole document.
    c.pending_version = std::move(pendingVersion);
    c.admob.show_full_ad_after = 5;
    c.premium_banner = PremiumBannerConfig{true,
                                           QStringLiteral("Ferrow Premium"),
                                           QStringLiteral("Private numbers, no ads."),
                                           QStringLiteral("https://cdn.example/icon.png"),
                                           QStringLiteral("Ferrow"),
                                           QStringLiteral("Try it"),
                                           QStringLiteral("https://ferrow.example/premium")};
    return c;
}

QByteArray document(const AppConfiguration& c)
{
    // Serialised with toJson, so the sandbox serves exactly what the model must decode back into
    // an equal configuration.
    return QJsonDocument(c.toJson()).toJson();
}

int adLoads()
{
    // Load requests across the three units loadAds preloads: 3 means each was loaded once, 0 that
    // loadAds held back.
    return ads::script::loadCount(ads::units::rewardedInterstitial()) + ads::script::loadCount(ads::units::rewarded()) +
           ads::script::loadCount(ads::units::appOpen());
}

// Keeps the captured console lines that begin with prefix; the tests count failure log lines with
// it.
QStringList linesStartingWith(const ConsoleCapture& console, const QString& prefix)
{
    QStringList found;
    for (const QString& line : console.lines()) {
        if (line.startsWith(prefix))
            found << line;
    }
    return found;
}

}  // namespace

class TestAppConfigViewModel : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_sandbox = std::make_unique<sandbox::Sandbox>();
        QVERIFY(m_sandbox->start());
        // QVERIFY because set reports whether the address was accepted; a rejected address would
        // send the model elsewhere.
        QVERIFY(RemoteAddresses::set(Remote::ConfigServer, m_sandbox->urlFor(QStringLiteral("/config"))));
        UserDefaults::standard().clear();
        Constants::resetForTesting();
        PopUpAd::resetSharedForTesting();
        OpenAd::resetSharedForTesting();
        ads::script::reset();
        ScrapingUtils::setConfig(ScrapingUtils::defaultConfig());
        // Every test starts with the bundle reporting "2.3"; reviewRule overrides it per row.
        Bundle::overrideMain(Bundle(QVariantMap{{Bundle::kShortVersionKey, QStringLiteral("2.3")}}));
    }
    void cleanup()
    {
        m_sandbox.reset();
        RemoteAddresses::reset();
        Bundle::overrideMain(std::nullopt);
        PopUpAd::resetSharedForTesting();
        OpenAd::resetSharedForTesting();
    }

    void reviewRule_data()
    {
        // An empty value means the bundle info has no short-version key at all.
        QTest::addColumn<std::optional<QString>>("appVersion");  // none: the bundle lacks the key
        QTest::addColumn<std::optional<QString>>("pending");
        QTest::addColumn<bool>("adsOff");
        using V = std::optional<QString>;
        // The match is on the exact string: "2.3.1" and "2.3.0" do not count as "2.3", and no
        // pending version never turns ads off.
        QTest::newRow("version under review") << V(QStringLiteral("2.3")) << V(QStringLiteral("2.3")) << true;
        QTest::newRow("2.3.1 is not 2.3") << V(QStringLiteral("2.3.1")) << V(QStringLiteral("2.3")) << false;
        QTest::newRow("2.3 is not 2.3.0") << V(QStringLiteral("2.3")) << V(QStringLiteral("2.3.0")) << false;
        QTest::newRow("no pending version") << V(QStringLiteral("2.3")) << V() << false;
        // With no key the app version reads as "1.0", so a pending "1.0" turns ads off and a
        // pending "2.3" does not.
        QTest::newRow("missing app version reads 1.0") << V() << V(QStringLiteral("1.0")) << true;
        QTest::newRow("missing app version, other pending") << V() << V(QStringLiteral("2.3")) << false;
    }
    void reviewRule()
    {
        QFETCH(std::optional<QString>, appVersion);
        QFETCH(std::optional<QString>, pending);
        QFETCH(bool, adsOff);
        QVariantMap info;
        if (appVersion)
            info.insert(Bundle::kShortVersionKey, *appVersion);
        Bundle::overrideMain(Bundle(info));
        const AppConfiguration downloaded = downloadedConfig(pending);
        m_sandbox->setPage(kConfigPath, document(downloaded), kJson);

        AppConfigViewModel model;
        QSignalSpy changed(&model, &AppConfigViewModel::configurationChanged);
        // Exactly one configurationChanged either way, even when the preset replaces what was
        // downloaded.
        QTRY_COMPARE(changed.count(), 1);
        // Under review the model publishes the ads-off preset in place of what was sent; otherwise
        // the download exactly as sent.
        const AppConfiguration expected = adsOff ? AppConfiguration::adsOffPreset() : downloaded;
        QCOMPARE(model.configuration(), std::optional<AppConfiguration>(expected));
        QCOMPARE(Constants::appConfiguration(), expected);

        // The ads follow the configuration in force.
        model.loadAds();
        // canLoadAd turns true in both cases; only the preloads differ, 0 with ads off and 3
        // otherwise.
        QVERIFY(model.canLoadAd());
        QCOMPARE(adLoads(), adsOff ? 0 : 3);
    }

    void configurationArrivingAfterLoadAdsPreloadsThen()
    {
        const AppConfiguration downloaded = downloadedConfig(std::nullopt);
        m_sandbox->setPage(kConfigPath, document(downloaded), kJson);
        // A 300 ms delay makes loadAds run before the configuration has arrived.
        m_sandbox->setDelay(kConfigPath, 300);
        AppConfigViewModel model;
        QSignalSpy canLoad(&model, &AppConfigViewModel::canLoadAdChanged);
        QSignalSpy changed(&model, &AppConfigViewModel::configurationChanged);

        // loadAds turns canLoadAd on and signals once, but preloads nothing while no configuration
        // is in force.
        model.loadAds();  // from the splash, before the configuration is in
        QVERIFY(model.canLoadAd());
        QCOMPARE(canLoad.count(), 1);
        QCOMPARE(model.configuration(), std::nullopt);
        QCOMPARE(adLoads(), 0);

        // When the delayed document lands, the held-back preload runs, and each of the three units
        // is loaded once.
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(ads::script::loadCount(ads::units::rewardedInterstitial()), 1);
        QCOMPARE(ads::script::loadCount(ads::units::rewarded()), 1);
        QCOMPARE(ads::script::loadCount(ads::units::appOpen()), 1);
        // The pop-up manager was made once the downloaded switches were in force.
        QCOMPARE(PopUpAd::shared().admobConfig(), downloaded.admob);
        model.loadAds();
        // The second loadAds emits nothing, because canLoadAd is already true.
        QCOMPARE(canLoad.count(), 1);  // published only on a change
    }

    void configurationThatDoesNotArriveLoadsNoAds_data()
    {
        QTest::addColumn<bool>("serverDown");
        QTest::addColumn<int>("lines");
        // A 404 HTML page yields one "Failed to fetch premium banner" log line; an unreachable
        // server yields none.
        QTest::newRow("HTML error page") << false << 1;
        QTest::newRow("no connection") << true << 0;
    }
    void configurationThatDoesNotArriveLoadsNoAds()
    {
        QFETCH(bool, serverDown);
        QFETCH(int, lines);
        ConsoleCapture console;
        if (serverDown) {
            // Listening and then closing at once leaves a local port on which connections are
            // refused.
            QTcpServer closed;
            QVERIFY(closed.listen(QHostAddress::LocalHost));
            const quint16 port = closed.serverPort();
            closed.close();
            QVERIFY(RemoteAddresses::set(Remote::ConfigServer, QStringLiteral("http://127.0.0.1:%1").arg(port)));
        } else {
            m_sandbox->setPage(kConfigPath, kNotFound, QByteArrayLiteral("text/html"), 404);
        }
        AppConfigViewModel model;
        QSignalSpy changed(&model, &AppConfigViewModel::configurationChanged);
        QSignalSpy scraping(&model, &AppConfigViewModel::scrapingConfigChanged);
        if (!serverDown)
            QTRY_COMPARE(scraping.count(), 1);  // the other download still lands
        // An extra wait, so a late configurationChanged would still be counted.
        QTest::qWait(200);
        QCOMPARE(linesStartingWith(console, QStringLiteral("Failed to fetch premium banner: ")).size(), lines);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.configuration(), std::nullopt);
        // Nothing applied: Constants keeps the ads-on preset, and loadAds still turns canLoadAd on
        // but loads no ad.
        QCOMPARE(Constants::appConfiguration(), AppConfiguration::adsOnPreset());
        model.loadAds();
        QVERIFY(model.canLoadAd());
        QCOMPARE(adLoads(), 0);
    }

    void scrapingConfigurationReplacesTheDefault()
    {
        ScrapingConfig custom = ScrapingUtils::defaultConfig();
        // Two changed fields make the custom configuration differ from the default; the QVERIFY
        // below keeps the test meaningful.
        custom.message_time_slice = SliceItem{QStringLiteral("data-at=\""), QStringLiteral("\"")};
        custom.sender_should_remove = {QStringLiteral("Sender: ")};
        QVERIFY(custom != ScrapingUtils::defaultConfig());
        m_sandbox->setPage(kScrapingPath, QJsonDocument(custom.toJson()).toJson(), kJson);
        AppConfigViewModel model;
        QSignalSpy changed(&model, &AppConfigViewModel::scrapingConfigChanged);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(model.scrapingConfig(), std::optional<ScrapingConfig>(custom));
        // The model also installs the downloaded configuration in ScrapingUtils, where scraping
        // code reads it.
        QCOMPARE(*ScrapingUtils::config(), custom);
    }

    // Both reads wait as long as the platform's default: answers that take longer than the
    // stall limit of other reads (ten seconds) still arrive and apply.
    void slowAnswersWithinAMinuteApply()
    {
        const AppConfiguration downloaded = downloadedConfig(std::nullopt);
        ScrapingConfig custom = ScrapingUtils::defaultConfig();
        custom.sender_should_remove = {QStringLiteral("Sender: ")};
        m_sandbox->setPage(kConfigPath, document(downloaded), kJson);
        m_sandbox->setPage(kScrapingPath, QJsonDocument(custom.toJson()).toJson(), kJson);
        // 11.5 s on both paths, past the ten-second limit named above.
        m_sandbox->setDelay(kConfigPath, 11'500);
        m_sandbox->setDelay(kScrapingPath, 11'500);
        AppConfigViewModel model;
        QSignalSpy changed(&model, &AppConfigViewModel::configurationChanged);
        QSignalSpy scrapingChanged(&model, &AppConfigViewModel::scrapingConfigChanged);
        // 20 s for the first answer; the second was requested at the same time, so 5 s more is
        // enough.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, 20'000);
        QTRY_COMPARE_WITH_TIMEOUT(scrapingChanged.count(), 1, 5'000);
        QCOMPARE(model.configuration(), std::optional<AppConfiguration>(downloaded));
        QCOMPARE(model.scrapingConfig(), std::optional<ScrapingConfig>(custom));
    }

    void scrapingConfigurationThatDoesNotDecodeKeepsTheDefault()
    {
        ConsoleCapture console;
        // Only the scraping path gets the 404 page here.
        m_sandbox->setPage(kScrapingPath, kNotFound, QByteArrayLiteral("text/html"), 404);
        AppConfigViewModel model;
        QSignalSpy changed(&model, &AppConfigViewModel::scrapingConfigChanged);
        // Wait for the failure line first, then briefly longer, so a late scrapingConfigChanged
        // would still be counted.
        QTRY_COMPARE(linesStartingWith(console, QStringLiteral("Failed to fetch scraping config: ")).size(), 1);
        QTest::qWait(100);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(model.scrapingConfig(), std::nullopt);
        // ScrapingUtils keeps the default that init installed.
        QCOMPARE(*ScrapingUtils::config(), ScrapingUtils::defaultConfig());
        const QString line = linesStartingWith(console, QStringLiteral("Failed to fetch scraping config: ")).first();
        // The log line must give a reason after the prefix, not end at the prefix.
        QVERIFY2(line.size() > QStringLiteral("Failed to fetch scraping config: ").size(), qPrintable(line));
    }

    void houseAdLinksArePassedOnOnlyWhenWeb_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("kept");
        // A link is kept only with an http or https scheme, in either case, and a host; any other
        // link becomes an empty string.
        QTest::newRow("https") << QStringLiteral("https://ferrow.example/premium") << true;
        QTest::newRow("http, upper-case scheme") << QStringLiteral("HTTP://ferrow.example/p") << true;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << false;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << false;
        QTest::newRow("custom scheme") << QStringLiteral("ferrow://settings/reset") << false;
        QTest::newRow("no host") << QStringLiteral("https:///x") << false;
        QTest::newRow("relative") << QStringLiteral("premium.html") << false;
    }
    void houseAdLinksArePassedOnOnlyWhenWeb()
    {
        QFETCH(QString, link);
        QFETCH(bool, kept);
        AppConfiguration downloaded = downloadedConfig(std::nullopt);
        // The icon and the destination get the same link, so each row checks both fields.
        downloaded.premium_banner.icon = link;
        downloaded.premium_banner.destination_link = link;
        m_sandbox->setPage(kConfigPath, document(downloaded), kJson);
        AppConfigViewModel model;
        QSignalSpy changed(&model, &AppConfigViewModel::configurationChanged);
        QTRY_COMPARE(changed.count(), 1);
        const QString expected = kept ? link : QString();
        // Both the model's copy and the one in Constants are checked; only the two link fields may
        // be blanked, and the rest arrives as sent.
        for (const AppConfiguration& handedOn : {*model.configuration(), Constants::appConfiguration()}) {
            QCOMPARE(handedOn.premium_banner.icon, expected);
            QCOMPARE(handedOn.premium_banner.destination_link, expected);
            QCOMPARE(handedOn.premium_banner.title, downloaded.premium_banner.title);  // the rest as sent
            QCOMPARE(handedOn.admob, downloaded.admob);
        }
    }

    void bannerTappedSignalsOnlyOnChange()
    {
        AppConfigViewModel model;
        QSignalSpy tapped(&model, &AppConfigViewModel::bannerTappedChanged);
        // The initial value is false: this false emits nothing, the change to true and the change
        // back emit once each, and the repeated true emits nothing, giving 2.
        model.setBannerTapped(false);
        model.setBannerTapped(true);
        model.setBannerTapped(true);
        model.setBannerTapped(false);
        QCOMPARE(tapped.count(), 2);
    }

private:
    // Created afresh in init and destroyed in cleanup, so no page or delay carries over between
    // tests.
    std::unique_ptr<sandbox::Sandbox> m_sandbox;
};

QTEST_MAIN(TestAppConfigViewModel)
#include "tst_appconfigviewmodel.moc"
