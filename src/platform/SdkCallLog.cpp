/*
 * Appends entries to one process-wide list under a mutex. entries returns the list by value, so a
 * caller can read its copy while others keep appending.
 */
#include "platform/SdkCallLog.h"

#include <QMutex>
#include <QMutexLocker>

namespace platform::SdkCallLog {

namespace {
QMutex& logMutex()
{
    static QMutex mutex;
    return mutex;
}
QStringList& logEntries()
{
    static QStringList entries;
    return entries;
}
}  // namespace

void append(const QString& entry)
{
    QMutexLocker lock(&logMutex());
    logEntries().append(entry);
}

QStringList entries()
{
    QMutexLocker lock(&logMutex());
    return logEntries();
}

void clear()
{
    QMutexLocker lock(&logMutex());
    logEntries().clear();
}

}  // namespace platform::SdkCallLog
