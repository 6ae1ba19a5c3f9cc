#include "platform/PageReads.h"

#include <QCoreApplication>
#include <QHash>

#include <mutex>
#include <vector>

namespace platform::pages {

namespace {

// Enough for the pages one screen asks for at once (a country list, a number's two pages and the
// second website's page) while a few others hang.
constexpr int kThreads = 4;

using Waiter = std::function<void(const Result<QByteArray>&)>;

struct InFlight {
    std::mutex mutex;
    QHash<QString, std::vector<Waiter>> waiting;  // by address
};

InFlight& inFlight()
{
    static InFlight* const reads = new InFlight;  // outlives reads still running at exit
    return *reads;
}

}  // namespace

QThreadPool& queue()
{
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;  // never destroyed: reads may still be asked for at exit
        p->setMaxThreadCount(kThreads);
        // Its threads end with the application object, not after the process's own clean-up at
        // exit: one ending then would find the network and TLS libraries cleaned up already, its
        // per-thread state of theirs never freed.
        qAddPostRoutine(closeQueue);
        return p;
    }();
    return *pool;
}

void closeQueue()
{
    http::closeDown();
    queue().waitForDone();
}

void readShared(const QUrl& url, std::function<void(const Result<QByteArray>& body)> onBody)
{
    const QString key = url.toString(QUrl::FullyEncoded);
    InFlight& reads = inFlight();
    {
        std::lock_guard lock(reads.mutex);
        auto joined = reads.waiting.find(key);
        if (joined != reads.waiting.end()) {
            joined->push_back(std::move(onBody));
            return;
        }
        reads.waiting.insert(key, {std::move(onBody)});
    }
    queue().start([url, key] {
        const Result<QByteArray> body = http::getUtf8(url, http::pageRead());
        std::vector<Waiter> waiters;
        {
            InFlight& flights = inFlight();
            std::lock_guard lock(flights.mutex);
            waiters = flights.waiting.take(key);
        }
        for (const Waiter& waiter : waiters)
            waiter(body);
    });
}

}  // namespace platform::pages
