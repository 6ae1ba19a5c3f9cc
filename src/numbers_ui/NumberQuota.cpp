/*
 * Decides what a tap on an offered number leads to, from the first-run flag, the count of chosen
 * numbers, the limit and the rewarded-ad switch.
 */
#include "numbers_ui/NumberQuota.h"

#include "core/Constants.h"

NumberTapOutcome numberTapOutcome(bool firstSetup, qint64 chosenCount, qint64 numbersLimit, bool rewardAdEnabled)
{
    if (firstSetup)
        return NumberTapOutcome::TakeAtOnce;
    if (chosenCount < numbersLimit)
        return NumberTapOutcome::ConfirmationSheet;
    // Example: count 3 and limit 3 give the limit alert with ads on, and the sheet with ads off.
    return rewardAdEnabled ? NumberTapOutcome::LimitAlert : NumberTapOutcome::ConfirmationSheet;
}

NumberTapOutcome numberTapOutcome(bool firstSetup)
{
    return numberTapOutcome(firstSetup, Constants::chosenNumbersCount(), Constants::numbersLimit,
                            Constants::appConfiguration().admob.reward_ad_enabled);
}
