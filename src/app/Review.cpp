/*
 * Counts calls in the user defaults and, on every third call made while a window scene exists,
 * asks the installed review requester for a review.
 */
#include "app/Review.h"
#include "core/DefaultsKeys.h"

#include "app/StoreReviewHook.h"
#include "platform/UserDefaults.h"
#include "ui/navigation/PhoneWindow.h"

void Review::requestReviewIfNeeded()
{
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const qint64 old = defaults.integer(defaults_key::openedTime);
    defaults.setInteger(defaults_key::openedTime, old + 1);
    PhoneWindow* scene = application::currentWindowScene();
    if (!scene)
        return;  // the raised count stays
    // `old` is the count before this call: 0 and 1 pass and 2 is the third call. The count then
    // restarts at 0, even with no requester set.
    if (old > 1) {
        if (const std::function<void(PhoneWindow*)>& request = storeReviewRequester())
            request(scene);
        defaults.setInteger(defaults_key::openedTime, 0);
    }
}
