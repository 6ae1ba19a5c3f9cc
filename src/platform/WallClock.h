#pragma once

#include <QDateTime>

#include <functional>

// The time of day as the app reads it for dates it stores or hands on (background-task start
// dates, the last store-review prompt). Tests put a clock of their own in its place.
namespace platform::wallclock {

// The current time in UTC.
QDateTime now();

using Source = std::function<QDateTime()>;
// Reads the time from `source` until reset with an empty function (the system clock again).
// Returns the source that was in place. Main thread.
Source setSource(Source source);

}  // namespace platform::wallclock
