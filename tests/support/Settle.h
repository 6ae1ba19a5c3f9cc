#pragma once

#include "platform/PageReads.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScopeGuard>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

// Lets the work on the global queue and the page queue finish and every step it queues for the main thread run,
// steps those steps queue included, until nothing is left running or queued: what has not
// happened by then is not going to happen without a new cause. Timed steps (dispatch::after)
// are not waited for.
inline void settle(int timeoutMs = 5000)
{
    struct Counter : QObject {
        std::atomic<int> delivered{0};
        bool eventFilter(QObject*, QEvent*) override
        {
            if (QThread::currentThread() == QCoreApplication::instance()->thread())
                ++delivered;
            return false;
        }
    } counter;
    QCoreApplication::instance()->installEventFilter(&counter);
    const auto uninstall = qScopeGuard([&] { QCoreApplication::instance()->removeEventFilter(&counter); });

    QThreadPool& pool = *QThreadPool::globalInstance();
    QThreadPool& pages = platform::pages::queue();
    int before = 0;
    do {
        QVERIFY(pages.waitForDone(timeoutMs));
        QVERIFY(pool.waitForDone(timeoutMs));
        before = counter.delivered;
        // Delivers what is queued now; what those steps queue waits for the next round.
        QCoreApplication::sendPostedEvents();
    } while (counter.delivered != before || pool.activeThreadCount() > 0 || pages.activeThreadCount() > 0);
}
