#pragma once

#include <functional>

class PhoneWindow;

// Asks the platform's store-review prompt to show itself in a scene. Empty until the app
// connects the real prompt; while empty, a request does nothing. GUI thread only.
inline std::function<void(PhoneWindow*)>& storeReviewRequester()
{
    static std::function<void(PhoneWindow*)> requester;
    return requester;
}
