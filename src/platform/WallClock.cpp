/*
 * Keeps one replaceable time source in a function-local static; now() reads it as UTC and falls
 * back to the system clock when it is empty.
 */
#include "platform/WallClock.h"

#include <utility>

namespace platform::wallclock {

namespace {
Source& currentSource()
{
    static Source source;
    return source;
}
}  // namespace

QDateTime now()
{
    if (const Source& source = currentSource())
        return source().toUTC();
    return QDateTime::currentDateTimeUtc();
}

Source setSource(Source source)
{
    return std::exchange(currentSource(), std::move(source));
}

}  // namespace platform::wallclock
