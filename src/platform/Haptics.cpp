/*
 * Counts impact requests per style in atomic counters indexed by the enum value, so any thread may
 * record them and tests can read or zero them.
 */
#include "platform/Haptics.h"

#include <array>
#include <atomic>

namespace platform::Haptics {

namespace {
std::array<std::atomic<int>, 5>& counts()
{
    static std::array<std::atomic<int>, 5> c{};
    return c;
}
}  // namespace

void impact(Impact style)
{
    ++counts()[static_cast<size_t>(style)];
}

int count(Impact style)
{
    return counts()[static_cast<size_t>(style)].load();
}

void resetCounts()
{
    for (std::atomic<int>& c : counts())
        c = 0;
}

}  // namespace platform::Haptics
