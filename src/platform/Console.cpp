/*
 * Writes log lines to standard output or to a test sink, with print and setSink sharing one mutex.
 */
#include "platform/Console.h"

#include <QMutex>
#include <QMutexLocker>

#include <cstdio>

namespace platform::Console {

namespace {
QMutex& sinkMutex()
{
    static QMutex mutex;
    return mutex;
}
Sink& sinkSlot()
{
    static Sink sink;
    return sink;
}
}  // namespace

void print(const QString& line)
{
    // The sink runs with the lock held, so it must not call print or setSink itself.
    QMutexLocker lock(&sinkMutex());
    if (const Sink& sink = sinkSlot()) {
        sink(line);
        return;
    }
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

Sink setSink(Sink sink)
{
    QMutexLocker lock(&sinkMutex());
    // The swap leaves the previous sink in the parameter, which is what is returned.
    std::swap(sinkSlot(), sink);
    return sink;
}

}  // namespace platform::Console
