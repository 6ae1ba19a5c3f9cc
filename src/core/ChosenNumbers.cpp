/*
 * Caches the stored chosen-numbers count in a mutex-guarded optional: the first read loads it from
 * user defaults, setCount writes the store and then the cache and signals on a change, and
 * increment adds one to the value in the store, not the cache.
 */
#include "core/ChosenNumbers.h"

#include "core/DefaultsKeys.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QMutexLocker>

#include <optional>

namespace {

QMutex g_mutex;
std::optional<qint64> g_count;

qint64 loadedCount()
{
    QMutexLocker lock(&g_mutex);
    if (!g_count)
        g_count = platform::UserDefaults::standard().integer(defaults_key::chosenNumbersCount);
    return *g_count;
}

}  // namespace

ChosenNumbers& ChosenNumbers::shared()
{
    static ChosenNumbers* const instance = platform::dispatch::movedToMainThread(new ChosenNumbers);
    return *instance;
}

qint64 ChosenNumbers::count() const
{
    return loadedCount();
}

void ChosenNumbers::setCount(qint64 count)
{
    const qint64 before = loadedCount();
    platform::UserDefaults::standard().setInteger(defaults_key::chosenNumbersCount, count);
    {
        QMutexLocker lock(&g_mutex);
        g_count = count;
    }
    // Compared with the count held before the write, so storing the same count again emits
    // nothing.
    if (count != before)
        emit countChanged(count);
}

qint64 ChosenNumbers::increment()
{
    const qint64 count = platform::UserDefaults::standard().integer(defaults_key::chosenNumbersCount) + 1;
    setCount(count);
    return count;
}

void ChosenNumbers::resetForTesting()
{
    QMutexLocker lock(&g_mutex);
    g_count.reset();
}
