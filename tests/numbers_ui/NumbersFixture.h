#pragma once

// What the number screens' tests share: the in-process sandbox behind every remote address, a
// store of their own, the numbers hub and a connectivity check, the app's offline and error
// notices, the app's banner slot over an ad host the test drives, full-screen ads that are only
// counted, and a phone window to show the screens in.

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

#include "Sandbox.h"
#include "ads/AdViewFixture.h"
#include "ads/BannerView.h"
#include "app/AppScreens.h"
#include "app/ConnectivityViews.h"
#include "core/ChosenNumbers.h"
#include "core/Constants.h"
#include "core/InternetViewModel.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "platform/Haptics.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/SandboxSites.h"
#include "support/Settle.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/PhoneWindow.h"

struct NumbersFixture {
    static constexpr int kWait = 5000;

    QTemporaryDir dir;
    sandbox::Sandbox server;
    ConsoleCapture console;
    std::unique_ptr<RequestViewModel> hub;
    std::unique_ptr<InternetViewModel> internet;
    std::unique_ptr<PhoneWindow> window;
    QList<int> interstitials;  // the delay of each pop-up ad asked for
    int rewardedAds = 0;
    std::function<void()> onRewardedAd;  // what the rewarded-ad request does besides counting
    std::function<QWidget*()> banner;     // the banner slot the screens place, when set
    // What the ad views need: a configuration holder the test drives (ads may not load until it
    // says so) and a shared ad state of the test's own.
    adtest::AdHost ads;
    AdViewsState adState;

    // `prepare` runs once the sandbox serves and before the hub starts: pages and delays.
    explicit NumbersFixture(const std::function<void(sandbox::Sandbox&)>& prepare = {})
    {
        animation::setEnabled(false);
        platform::Haptics::resetCounts();
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        platform::UserDefaults::standard().clear();
        ChosenNumbers::resetForTesting();
        Constants::resetForTesting();
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        InternetViewModel::resetForTesting();
        QVERIFY(server.start());
        QVERIFY(useSandboxSites(server));
        if (prepare)
            prepare(server);
        hub = std::make_unique<RequestViewModel>();
        internet = std::make_unique<InternetViewModel>();
        window = std::make_unique<PhoneWindow>();
    }

    ~NumbersFixture()
    {
        window.reset();
        hub.reset();
        QThreadPool::globalInstance()->waitForDone(kWait);
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
        platform::RemoteAddresses::reset();
    }

    NumbersEnvironment env()
    {
        NumbersEnvironment e;
        e.requestVM = hub.get();
        e.internetVM = internet.get();
        useAppNotices(e);
        e.banner = banner;
        e.showInterstitialIfDue = [this](int delay) { interstitials << delay; };
        e.showRewardedAd = [this] {
            ++rewardedAds;
            if (onRewardedAd)
                onRewardedAd();
        };
        return e;
    }

    // The hub with the sandbox's countries in.
    bool waitForCountries()
    {
        bool ok = false;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!hub->countries().isEmpty(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!hub->tpnCountriesList().isEmpty(), kWait);
            ok = true;
        }();
        return ok;
    }

    // The connectivity check has answered (online, the sandbox's probe).
    bool checkOnline()
    {
        internet->checkConnection();
        bool ok = false;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(internet->isConnected(), kWait);
            ok = true;
        }();
        return ok;
    }

    void show(QWidget* root)
    {
        window->setRootView(root);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }

    // The app's anchored banner slot, over the fixture's ad host.
    QWidget* bannerSlot() { return new BannerView(ads.context(&adState)); }
    // Lets the screens made from now on place that slot.
    void placeBanners()
    {
        banner = [this] { return bannerSlot(); };
    }

    Country country(const QString& name) const
    {
        for (const Country& c : hub->countries())
            if (c.name == name)
                return c;
        for (const Country& c : hub->localCountries())
            if (c.name == name)
                return c;
        return {};
    }
};
