#pragma once

#include <QtGlobal>

// What a tap on an offered number leads to, under the free quota of chosen numbers.
enum class NumberTapOutcome {
    TakeAtOnce,         // the first-run choice: taken without asking, and counted
    ConfirmationSheet,  // ask to confirm, then take it
    LimitAlert,         // the free numbers are used up: offer the rewarded video instead
};

// The one rule, wherever a number is offered: the first-run choice is taken at once; later, under
// the limit the confirmation sheet opens; at or over it the limit alert opens while rewarded ads
// are on, and the sheet anyway while they are off (the quota is then not enforced).
NumberTapOutcome numberTapOutcome(bool firstSetup, qint64 chosenCount, qint64 numbersLimit, bool rewardAdEnabled);

// The same with the values in force: the count in memory, the app's limit, and the rewarded-ad
// switch of the configuration in force.
NumberTapOutcome numberTapOutcome(bool firstSetup);
