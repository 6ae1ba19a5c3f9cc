/*
 * Keeps one process-wide AdViewsState, made the first time shared() is called.
 */
#include "ads/AdContext.h"

AdViewsState& AdViewsState::shared()
{
    static AdViewsState state;
    return state;
}
