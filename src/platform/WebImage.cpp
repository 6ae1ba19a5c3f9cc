#include "platform/WebImage.h"

#include "platform/Dispatch.h"
#include "platform/Http.h"

#include <QBuffer>
#include <QCache>
#include <QImageReader>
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

// A decoded picture: whole, or made smaller than the original to cover what a view shows.
struct Decoded {
    QImage image;
    QSize natural;
    bool reduced = false;
};

// Everything here lives on the main thread; the workers only download and decode.
struct State {
    QCache<QString, Decoded> cache{kDefaultCacheBytes};  // by address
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

// Pictures up to this many pixels are decoded whole, whatever the size shown: cheap to keep, and
// one decode serves every view of them.
constexpr qint64 kWholeDecodePixels = qint64(1024) * 1024;

// The size a picture of `natural` size is decoded at to cover `fill`: smaller, never larger.
QSize coverSize(QSize natural, QSize fill)
{
    if (!fill.isValid() || fill.isEmpty() || !natural.isValid() || natural.isEmpty() ||
        qint64(natural.width()) * natural.height() <= kWholeDecodePixels)
        return natural;
    const QSize cover = natural.scaled(fill, Qt::KeepAspectRatioByExpanding);
    return cover.width() < natural.width() && cover.height() < natural.height() ? cover : natural;
}

// Whether a cached picture serves a request to cover `fill`.
bool serves(const Decoded& decoded, QSize fill)
{
    if (!decoded.reduced)
        return true;
    const QSize needed = coverSize(decoded.natural, fill);
    return needed != decoded.natural && decoded.image.width() >= needed.width() && decoded.image.height() >= needed.height();
}

}  // namespace

Result<QImage> decode(const QByteArray& bytes, QSize fill)
{
    if (bytes.isEmpty())
        return Error{QStringLiteral("The picture is empty")};
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize natural = reader.size();
    if (natural.isValid() && qint64(natural.width()) * natural.height() > kMaxPixels)
        return Error{QStringLiteral("The picture is too large (%1 x %2 pixels)").arg(natural.width()).arg(natural.height())};
    // A format that does not tell its size up front is still held to the same bound.
    reader.setAllocationLimit(static_cast<int>(kMaxPixels * 4 / (1024 * 1024)));
    const QSize decodedSize = coverSize(natural, fill);
    if (decodedSize != natural)
        reader.setScaledSize(decodedSize);
    QImage image = reader.read();
    if (image.isNull())
        return Error{QStringLiteral("The data is not a picture")};
    // Painted often, decoded once: keep the pixels in the formats the painter draws fastest.
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

namespace {

// On the global queue: the download and the decoding.
Result<Decoded> fetch(const QUrl& url, QSize fill)
{
    Result<http::Response> response = http::get(url, {.requireSuccess = true});
    if (!response)
        return response.error();
    Result<QImage> image = decode(response->body, fill);
    if (!image)
        return Error{QStringLiteral("The answer from %1 is no picture shown here: %2").arg(url.host(), image.error().message)};
    QBuffer buffer(&response.value().body);
    buffer.open(QIODevice::ReadOnly);
    const QSize natural = QImageReader(&buffer).size();
    const bool reduced = natural.isValid() && image->size() != natural;
    return Decoded{image.value(), reduced ? natural : image->size(), reduced};
}

// On the main queue: the download is over; keep the picture and answer everyone who waited.
void finish(const QString& key, const QString& cacheKey, const Result<Decoded>& decoded)
{
    State& s = state();
    const QList<Waiter> waiters = s.pending.take(key);
    if (decoded) {
        const Decoded* kept = s.cache.object(cacheKey);
        // A whole picture is not replaced by a reduced one.
        if (!kept || kept->reduced)
            s.cache.insert(cacheKey, new Decoded(decoded.value()), decoded->image.sizeInBytes());
    }
    const Result<QImage> image = decoded ? Result<QImage>(decoded->image) : Result<QImage>(decoded.error());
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

void load(const QUrl& url, QObject* context, Completion done, qreal scale, QSize fill)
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
    const QString cacheKey = keyFor(url);
    if (const Decoded* hit = s.cache.object(cacheKey); hit && serves(*hit, fill)) {
        dispatch::onMain(guard, [done = std::move(done), image = withScale(hit->image, scale)] { done(image); });
        return;
    }
    // One download per address: requests made meanwhile share it, whatever size they ask for.
    const QString key = cacheKey;

    auto waiting = s.pending.find(key);
    if (waiting != s.pending.end()) {
        waiting->append(Waiter{guard, std::move(done), scale});
        return;
    }
    s.pending.insert(key, {Waiter{guard, std::move(done), scale}});
    // The download belongs to no single view, so it answers to the application: a view that goes
    // away drops only its own request.
    dispatch::async(
        QCoreApplication::instance(), [url, fill] { return fetch(url, fill); },
        [key, cacheKey](Result<Decoded> decoded) { finish(key, cacheKey, decoded); });
}

QImage cached(const QUrl& url, qreal scale)
{
    Q_ASSERT(onMainThread());
    if (!canLoad(url) || !onMainThread())
        return {};
    if (const Decoded* hit = state().cache.object(keyFor(url)))
        return withScale(hit->image, scale);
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
