#include "platform/WebImage.h"

#include "platform/Dispatch.h"
#include "platform/Http.h"

#include <QBuffer>
#include <QCache>
#include <QCoreApplication>
#include <QHash>
#include <QImageReader>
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
    FramesCompletion done;
    qreal scale = 1.0;
};

// Everything here lives on the main thread; the workers only download and decode.
struct State {
    QCache<QString, Frames> cache{kDefaultCacheBytes};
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

Frames withScale(Frames frames, qreal scale)
{
    for (QImage& image : frames.images)
        image = withScale(image, scale);
    return frames;
}

Result<Frames> withScale(const Result<Frames>& frames, qreal scale)
{
    if (!frames)
        return frames;
    return withScale(frames.value(), scale);
}

qsizetype costOf(const Frames& frames)
{
    qsizetype bytes = 0;
    for (const QImage& image : frames.images)
        bytes += image.sizeInBytes();
    return bytes;
}

// Painted often, decoded once: keep the pixels in the formats the painter draws fastest.
QImage forPainting(const QImage& image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// On the global queue: the frames of a downloaded picture, within the bounds of the header.
Frames decode(const QByteArray& body)
{
    QBuffer buffer;
    buffer.setData(body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    Frames frames;
    qsizetype bytes = 0;
    while (frames.images.size() < kMaxFrames) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        const QImage kept = forPainting(image);
        // The first frame always counts; later ones only while they fit.
        if (!frames.images.isEmpty() && bytes + kept.sizeInBytes() > kMaxAnimationBytes)
            break;
        bytes += kept.sizeInBytes();
        const int delay = reader.nextImageDelay();
        frames.images.append(kept);
        frames.durations.append(delay < kShortestFrameMs ? kFrameFallbackMs : delay);
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    return frames;
}

// On the global queue: the download and the decoding.
Result<Frames> fetch(const QUrl& url)
{
    Result<http::Response> response = http::get(url, {.requireSuccess = true});
    if (!response)
        return response.error();
    Frames frames = response->body.isEmpty() ? Frames{} : decode(response->body);
    if (frames.images.isEmpty())
        return Error{QStringLiteral("The answer from %1 is not a picture").arg(url.host())};
    return frames;
}

// On the main queue: the download is over; keep the picture and answer everyone who waited.
void finish(const QString& key, const Result<Frames>& frames)
{
    State& s = state();
    const QList<Waiter> waiters = s.pending.take(key);
    if (frames)
        s.cache.insert(key, new Frames(frames.value()), costOf(frames.value()));
    for (const Waiter& waiter : waiters) {
        // An earlier completion may have destroyed a later waiter's context.
        if (waiter.context)
            waiter.done(withScale(frames, waiter.scale));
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

void loadFrames(const QUrl& url, QObject* context, FramesCompletion done, qreal scale)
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
    if (const Frames* hit = s.cache.object(key)) {
        dispatch::onMain(guard, [done = std::move(done), frames = withScale(*hit, scale)] { done(frames); });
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
        [key](Result<Frames> frames) { finish(key, frames); });
}

void load(const QUrl& url, QObject* context, Completion done, qreal scale)
{
    if (!done)
        return;
    loadFrames(url, context, [done = std::move(done)](const Result<Frames>& frames) {
        if (frames)
            done(frames->first());
        else
            done(frames.error());
    }, scale);
}

QImage cached(const QUrl& url, qreal scale)
{
    const std::optional<Frames> frames = cachedFrames(url, scale);
    return frames ? frames->first() : QImage();
}

std::optional<Frames> cachedFrames(const QUrl& url, qreal scale)
{
    Q_ASSERT(onMainThread());
    if (!canLoad(url) || !onMainThread())
        return std::nullopt;
    if (const Frames* hit = state().cache.object(keyFor(url)))
        return withScale(*hit, scale);
    return std::nullopt;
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
