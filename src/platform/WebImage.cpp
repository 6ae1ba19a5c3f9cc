#include "platform/WebImage.h"

#include "platform/Dispatch.h"
#include "platform/Http.h"

#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <utility>

namespace platform::WebImage {

namespace {

constexpr qsizetype kDefaultCacheBytes = qsizetype(32) * 1024 * 1024;

struct Waiter {
    QPointer<QObject> context;
    Completion done;
    qreal scale = 1.0;
};

// Everything here lives on the main thread; the workers only download and decode.
struct State {
    QCache<QString, QImage> cache{kDefaultCacheBytes};
    QHash<QString, QList<Waiter>> pending;  // by address: the requests waiting for one download
};

State& state()
{
    static State s;
    return s;
}

bool onMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QString keyFor(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

QImage withScale(QImage image, qreal scale)
{
    if (scale > 0 && image.devicePixelRatio() != scale)
        image.setDevicePixelRatio(scale);
    return image;
}

Result<QImage> withScale(const Result<QImage>& image, qreal scale)
{
    if (!image)
        return image;
    return withScale(image.value(), scale);
}

// On the global queue: the download and the decoding.
Result<QImage> fetch(const QUrl& url)
{
    Result<http::Response> response = http::get(url, {.requireSuccess = true});
    if (!response)
        return response.error();
    QImage image;
    if (response->body.isEmpty() || !image.loadFromData(response->body))
        return Error{QStringLiteral("The answer from %1 is not a picture").arg(url.host())};
    // Painted often, decoded once: keep the pixels in the formats the painter draws fastest.
    image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return image;
}

// On the main queue: the download is over; keep the picture and answer everyone who waited.
void finish(const QString& key, const Result<QImage>& image)
{
    State& s = state();
    const QList<Waiter> waiters = s.pending.take(key);
    if (image)
        s.cache.insert(key, new QImage(image.value()), image->sizeInBytes());
    for (const Waiter& waiter : waiters) {
        // An earlier completion may have destroyed a later waiter's context.
        if (waiter.context)
            waiter.done(withScale(image, waiter.scale));
    }
}

}  // namespace

std::optional<QUrl> parseAddress(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    const QUrl url(text, QUrl::StrictMode);
    if (!canLoad(url))
        return std::nullopt;
    return url;
}

bool canLoad(const QUrl& url)
{
    return http::isWebAddress(url);
}

void load(const QUrl& url, QObject* context, Completion done, qreal scale)
{
    Q_ASSERT(onMainThread());
    if (!context || !done || !onMainThread())
        return;
    QPointer<QObject> guard(context);

    if (!canLoad(url)) {
        const QString shown = url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        dispatch::onMain(guard, [done = std::move(done), shown] {
            done(Error{QStringLiteral("Only http and https pictures are loaded: \"%1\"").arg(shown)});
        });
        return;
    }

    State& s = state();
    const QString key = keyFor(url);
    if (const QImage* hit = s.cache.object(key)) {
        dispatch::onMain(guard, [done = std::move(done), image = withScale(*hit, scale)] { done(image); });
        return;
    }

    auto waiting = s.pending.find(key);
    if (waiting != s.pending.end()) {
        waiting->append(Waiter{guard, std::move(done), scale});
        return;
    }
    s.pending.insert(key, {Waiter{guard, std::move(done), scale}});
    // The download belongs to no single view, so it answers to the application: a view that goes
    // away drops only its own request.
    dispatch::async(
        QCoreApplication::instance(), [url] { return fetch(url); },
        [key](Result<QImage> image) { finish(key, image); });
}

QImage cached(const QUrl& url, qreal scale)
{
    Q_ASSERT(onMainThread());
    if (!canLoad(url) || !onMainThread())
        return {};
    if (const QImage* hit = state().cache.object(keyFor(url)))
        return withScale(*hit, scale);
    return {};
}

qsizetype cacheLimit()
{
    return state().cache.maxCost();
}

void setCacheLimit(qsizetype bytes)
{
    Q_ASSERT(onMainThread());
    state().cache.setMaxCost(std::max<qsizetype>(0, bytes));
}

void clearCache()
{
    Q_ASSERT(onMainThread());
    state().cache.clear();
}

}  // namespace platform::WebImage
