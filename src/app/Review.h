#pragma once

#include <QString>

// Asks for a store review once the Messages tab has been shown often enough: every third
// showing, counted in the user defaults.
class Review {
public:
    Review() = delete;

    // The user-defaults count of showings since the last request.

    // Counts one showing and, on the third one with a window scene, requests a review and starts
    // counting again. Main thread.
    static void requestReviewIfNeeded();
};
