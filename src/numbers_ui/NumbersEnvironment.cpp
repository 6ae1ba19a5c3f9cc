/*
 * Wraps optional hooks that build a screen's offline, error and banner views and that show ads or
 * ask for a review. Each wrapper does nothing, or returns a plain empty widget, when its hook is
 * unset. makeOfflineOverlay joins an offline view to a screen; the overlay stays hidden until
 * showOverlay shows it.
 */
#include "numbers_ui/NumbersEnvironment.h"

#include <QWidget>

#include "ui/view/Geometry.h"
#include "ui/accessibility/Accessibility.h"

QWidget* NumbersEnvironment::makeOfflineView(Binding<QUuid> tryAgainTapped) const
{
    QWidget* made = offlineView ? offlineView(std::move(tryAgainTapped)) : nullptr;
    // The empty-widget fallback means callers can always parent and place the result.
    return made ? made : new QWidget;
}

QWidget* NumbersEnvironment::makeOfflineOverlay(QWidget* screen, std::function<void()> retry) const
{
    // Every tap on "Try again!" writes a new token.
    auto* tryAgain = new State(QVariant::fromValue(QUuid::createUuid()), screen);
    // retry runs each time the token changes.
    Binding<QUuid>::of(tryAgain).watch(screen, std::move(retry));
    QWidget* overlay = makeOfflineView(Binding<QUuid>::of(tryAgain));
    overlay->setParent(screen);
    view::fillParent(overlay);
    a11y::makeCovering(overlay);  // what the screen shows is out of reach while it shows
    overlay->hide();
    return overlay;
}

void showOverlay(QWidget* overlay, bool shown)
{
    // Nothing happens when the overlay is null or already in the state asked for: isHidden() !=
    // shown holds when it is hidden and should be, or shown and should be.
    if (!overlay || overlay->isHidden() != shown)
        return;
    overlay->setVisible(shown);
    // Raising it puts it above its siblings, including ones added after it.
    if (shown)
        overlay->raise();
}

QWidget* NumbersEnvironment::makeErrorView(const QString& title, const QString& subtitle, const QString& buttonTitle,
                                           std::function<void()> action) const
{
    QWidget* made = errorView ? errorView(title, subtitle, buttonTitle, std::move(action)) : nullptr;
    return made ? made : new QWidget;
}

QWidget* NumbersEnvironment::makeBanner() const
{
    // Unlike the other makers, this one returns null when the hook is unset.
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
