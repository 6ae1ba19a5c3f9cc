#include "numbers_ui/NumbersEnvironment.h"

#include <QWidget>

QWidget* NumbersEnvironment::makeOfflineView(Binding<QUuid> tryAgainTapped) const
{
    QWidget* made = offlineView ? offlineView(std::move(tryAgainTapped)) : nullptr;
    return made ? made : new QWidget;
}

QWidget* NumbersEnvironment::makeErrorView(const QString& title, const QString& subtitle, const QString& buttonTitle,
                                           std::function<void()> action) const
{
    QWidget* made = errorView ? errorView(title, subtitle, buttonTitle, std::move(action)) : nullptr;
    return made ? made : new QWidget;
}

QWidget* NumbersEnvironment::makeBanner() const
{
    return banner ? banner() : nullptr;
}

void NumbersEnvironment::interstitialIfDue(int delaySeconds) const
{
    if (showInterstitialIfDue)
        showInterstitialIfDue(delaySeconds);
}

void NumbersEnvironment::rewardedAd() const
{
    if (showRewardedAd)
        showRewardedAd();
}

void NumbersEnvironment::reviewIfNeeded() const
{
    if (requestReview)
        requestReview();
}
