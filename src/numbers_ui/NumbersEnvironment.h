#pragma once

#include <QString>
#include <QUuid>

#include <functional>

#include "ui/Binding.h"

class InternetViewModel;
class QWidget;
class RequestViewModel;

// What the number screens take from the app: the numbers hub, the connectivity check, the app's
// offline and error notices, the banner slot and the full-screen ads. The app fills it in; a test
// fills it with its own. Every screen of this folder is built with a copy.
struct NumbersEnvironment {
    RequestViewModel* requestVM = nullptr;
    InternetViewModel* internetVM = nullptr;

    // The offline notice laid over a screen; a new token in `tryAgainTapped` asks for a retry.
    std::function<QWidget*(Binding<QUuid> tryAgainTapped)> offlineView;
    // The error notice of a failed load, with its texts and its button's action.
    std::function<QWidget*(const QString& title, const QString& subtitle, const QString& buttonTitle,
                           std::function<void()> action)>
        errorView;
    // The anchored banner under a list; none leaves the place empty.
    std::function<QWidget*()> banner;

    // The full-screen ads: a user action counted towards the pop-up ad, shown `delaySeconds` later
    // when one is due; and the rewarded video that gives the free numbers back (or one more number
    // at once when no video is ready).
    std::function<void(int delaySeconds)> showInterstitialIfDue;
    std::function<void()> showRewardedAd;

    // The factories' products, or an empty widget where a factory is missing.
    QWidget* makeOfflineView(Binding<QUuid> tryAgainTapped) const;
    QWidget* makeErrorView(const QString& title, const QString& subtitle, const QString& buttonTitle,
                           std::function<void()> action) const;
    // Null without a banner.
    QWidget* makeBanner() const;
    void interstitialIfDue(int delaySeconds) const;
    void rewardedAd() const;
};
