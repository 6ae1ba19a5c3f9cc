#pragma once

// What the Messages tab's and the conversation's tests add to the number screens' fixture: a
// connectivity check whose answer the test sets, the copy action, the ad views' context with a
// configuration the test publishes, the store-review count, and a current number of the sandbox.

#include <QTest>

#include <atomic>

#include "NumbersFixture.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "platform/Reachability.h"
#include "ui/indicators/CopyViewModel.h"

struct HomeFixture : NumbersFixture {
    // A number with a single page of two messages, and the one with the most (two pages).
    static inline const QString kQuietNumber = QStringLiteral("+1 555 010 0002");
    static inline const QString kQuietPath = QStringLiteral("/site1/en/numbers/15550100002");
    static inline const QString kBusiestNumber = QStringLiteral("+1 555 010 0001");
    static inline const QString kBusiestPath = QStringLiteral("/site1/en/numbers/15550100001");

    std::atomic<bool> online{true};
    CopyViewModel copy;
    int reviews = 0;

    explicit HomeFixture(const std::function<void(sandbox::Sandbox&)>& prepare = {}) : NumbersFixture(prepare)
    {
        // The system's answer is the test's: no probe, no waiting.
        internet = std::make_unique<InternetViewModel>([this](const QUrl&) -> std::optional<platform::Reachability::Flags> {
            return online ? platform::Reachability::Flags(platform::Reachability::Reachable) : platform::Reachability::Flags(0);
        });
    }

    NumbersEnvironment homeEnv()
    {
        NumbersEnvironment e = env();
        e.copyVM = &copy;
        e.ads = ads.context(&adState);
        e.requestReview = [this] { ++reviews; };
        return e;
    }

    // The sandbox's countries in, and `number` of the United States the current number.
    bool chooseUSNumber(const QString& number)
    {
        if (!waitForCountries())
            return false;
        hub->chooseNumber(country(QStringLiteral("United States")), PhoneNumber(number), false);
        return true;
    }

    int requestsFor(const QString& path) const { return int(server.requests().count(path)); }

    // The configuration with native ads (and the house-ad card) on or off, published.
    void publishConfiguration(bool nativeAds, bool houseAd = false)
    {
        AppConfiguration config = AppConfiguration::adsOnPreset();
        config.admob.native_ad_enabled = nativeAds;
        config.premium_banner.is_active = houseAd;
        ads.publish(config);
    }
};
