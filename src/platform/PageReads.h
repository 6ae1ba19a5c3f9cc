#pragma once

#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/Result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QThreadPool>
#include <QUrl>

#include <functional>
#include <memory>

// Reads of the receive-SMS websites' pages. They run on a queue of their own, so pages that
// hang can never hold up the global queue (the configuration downloads, pictures, JSON lists),
// and a read of an address that is already under way is joined instead of started again: a
// refresh tick during a slow read waits for that read.
//
// Every page is read with http::pageRead() (an error status is a failure, redirects stay on the
// page's host) and checked to be UTF-8 text.
namespace platform::pages {

// The page queue: a few threads of its own. When the application object goes (and before the
// process exits), reads are closed down (http::closeDown) and the queue's threads are joined, as
// Qt joins the global queue's; `closeQueue()` does it at once.
QThreadPool& queue();
void closeQueue();

// Runs `onBody` on the page queue with the body of `url`, sharing a read of the same address
// already in flight. `onBody` runs on the reading thread.
void readShared(const QUrl& url, std::function<void(const Result<QByteArray>& body)> onBody);

// Reads `url` (see readShared), runs `work` on the body on the page queue, and hands its result
// to `done` on the main queue, unless `context` is gone by then.
template <class Work, class Done>
void read(const QUrl& url, QObject* context, Work work, Done done)
{
    QPointer<QObject> guard(context);
    auto shared = std::make_shared<std::pair<Work, Done>>(std::move(work), std::move(done));
    readShared(url, [guard, shared](const Result<QByteArray>& body) {
        auto result = shared->first(body);
        dispatch::onMain(guard, [guard, shared, result = std::move(result)]() mutable {
            if (guard)
                shared->second(std::move(result));
        });
    });
}

}  // namespace platform::pages
