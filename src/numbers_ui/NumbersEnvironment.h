#pragma once

#include <QString>
#include <QUuid>

#include <functional>

#include "ads/AdContext.h"
#include "ui/view/Binding.h"

class CopyViewModel;
class InternetViewModel;
class QWidget;
class RequestViewModel;

// What the number screens take from the app: the numbers hub, the connectivity check, the copy
// action, the app's offline and error notices, the ad views' context, the banner slot, the
// full-screen ads and the store-review count. The app fills it in; a test fills it with its own.
// Every screen of this folder is built with a copy.
struct NumbersEnvironment {
    RequestViewModel* requestVM = nullptr;
    InternetViewModel* internetVM = nullptr;
    CopyViewModel* copyVM = nullptr;
    // What the ad views in the screens (native-ad rows, the house-ad card, the inline banner) need;
    // the default one has no configuration and never lets ads load.
    AdContext ads;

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
    // Counts one showing of the Messages tab towards the store-review prompt.
    std::function<void()> requestReview;

    // The factories' products, or an empty widget where a factory is missing.
    QWidget* makeOfflineView(Binding<QUuid> tryAgainTapped) const;
    // The offline notice over the whole of `screen`, made hidden, covering the screen for readers
    // and the keyboard while it shows; its "Try again!" runs `retry`.
    // `showOverlay` shows and hides it.
    QWidget* makeOfflineOverlay(QWidget* screen, std::function<void()> retry) const;
    QWidget* makeErrorView(const QString& title, const QString& subtitle, const QString& buttonTitle,
                           std::function<void()> action) const;
    // Null without a banner.
    QWidget* makeBanner() const;
    void interstitialIfDue(int delaySeconds) const;
    void rewardedAd() const;
    void reviewIfNeeded() const;
};

// Shows `overlay` over its siblings, or hides it; nothing when it is so already (or gone).
void showOverlay(QWidget* overlay, bool shown);
