#pragma once

#include "ads/AdSdk.h"

#include <QDateTime>
#include <QObject>

#include <memory>

// The app-open ad: at most one loaded ad, shown when the app comes to the foreground while it is
// younger than four hours, and replaced as soon as it has been shown. Reads the ad switches of
// Constants::appConfiguration() at every call. GUI thread only.
class OpenAd : public QObject,
               public ads::FullScreenContentDelegate,
               public std::enable_shared_from_this<OpenAd> {
    Q_OBJECT
public:
    // An ad loaded this long ago or longer is not shown.
    static constexpr double kMaxAgeHours = 4.0;

    // Made on first use, for the rest of the process.
    static OpenAd& shared();
    // Lets the shared instance go and clears openAdWasShown() (tests).
    static void resetSharedForTesting();

    // Whether this process has asked for an app-open ad to be presented. Set once, never cleared.
    static bool openAdWasShown();

    ~OpenAd() override;

    // Loads an app-open ad unless one is held.
    void loadAd();
    // Presents the held ad when it is young enough. An ad that has grown too old is let go and a
    // new one is loaded; nothing is shown this time.
    void showAdIfAvailable();

    bool hasAd() const { return m_appOpenAd != nullptr; }
    QDateTime loadTime() const { return m_loadTime; }

    // Stands in for Constants::isIpad (tests).
    void setIsIpadForTesting(bool isIpad) { m_isIpad = isIpad; }

    void adWillPresentFullScreenContent(ads::FullScreenAd& ad) override;
    void didFailToPresentFullScreenContentWithError(ads::FullScreenAd& ad, const QString& error) override;
    void adDidDismissFullScreenContent(ads::FullScreenAd& ad) override;

private:
    OpenAd();

    bool gatesPass() const;
    void storeLoadedAd(std::shared_ptr<ads::AppOpenAd> ad);

    std::shared_ptr<ads::AppOpenAd> m_appOpenAd;
    QDateTime m_loadTime;
    bool m_isIpad;
};
