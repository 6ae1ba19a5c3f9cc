/*
 * Hands out the single notifier, built on first use.
 */
#include "ads/AppNotifications.h"

AppNotifications& AppNotifications::instance()
{
    static AppNotifications notifier;
    return notifier;
}
