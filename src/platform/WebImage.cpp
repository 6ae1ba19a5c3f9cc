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

// A decoded picture: whole, or made smaller than the original to cover what a view shows.
struct Decoded {
    Frames frames;
    QSize natural;
    bool reduced = false;
    // The frames at the other pixel ratios asked for. Setting a picture's ratio copies its pixels,
    // so each ratio is made once and then shared by every view that shows it.
    QList<Frames> rescaled;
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

qsizetype costOf(const Frames& frames)
{
    qsizetype bytes = 0;
    for (const QImage& image : frames.images)
        bytes += image.sizeInBytes();
    return bytes;
}

qsizetype costOf(const Decoded& decoded)
{
    qsizetype bytes = costOf(decoded.frames);
    for (const Frames& frames : decoded.rescaled)
        bytes += costOf(frames);
    return bytes;
}

// The frames of `decoded` at `scale`, sharing their pixels with it; a ratio not asked for before
// is made and kept with it. True when `decoded` gained one.
std::pair<Frames, bool> framesAt(Decoded& decoded, qreal scale)
{
    if (scale <= 0 || decoded.frames.first().devicePixelRatio() == scale)
        return {decoded.frames, false};
    for (const Frames& frames : std::as_const(decoded.rescaled)) {
        if (frames.first().devicePixelRatio() == scale)
            return {frames, false};
    }
    decoded.rescaled.append(withScale(decoded.frames, scale));
    return {decoded.rescaled.constLast(), true};
}

// The cached frames of `key` at `scale`, shared with the cache entry `hit`.
Frames cachedAt(const QString& key, Decoded* hit, qreal scale)
{
    auto [frames, added] = framesAt(*hit, scale);
    // The new ratio's pixels count against the cache's bound.
    if (added) {
        auto* grown = new Decoded(std::move(*hit));  // `hit` goes with the insertion
        state().cache.insert(key, grown, costOf(*grown));
    }
    return frames;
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
    const QImage first = decoded.frames.first();
    return needed != decoded.natural && first.width() >= needed.width() && first.height() >= needed.height();
}

// Painted often, decoded once: keep the pixels in the formats the painter draws fastest.
QImage forPainting(const QImage& image)
{
    return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// Any thread: up to `maxFrames` frames of a picture's bytes, within the bounds of the header.
Result<Decoded> decodeUpTo(const QByteArray& bytes, QSize fill, int maxFrames)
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

    Frames frames;
    qsizetype kept = 0;
    while (frames.images.size() < maxFrames) {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        const QImage frame = forPainting(image);
        // The first frame always counts; later ones only while they fit.
        if (!frames.images.isEmpty() && kept + frame.sizeInBytes() > kMaxAnimationBytes)
            break;
        kept += frame.sizeInBytes();
        const int delay = reader.nextImageDelay();
        frames.images.append(frame);
        frames.durations.append(delay < kShortestFrameMs ? kFrameFallbackMs : delay);
        if (!reader.supportsAnimation() || !reader.canRead())
            break;
    }
    if (frames.images.isEmpty())
        return Error{QStringLiteral("The data is not a picture")};
    const QSize first = frames.images.first().size();
    const bool reduced = natural.isValid() && first != natural;
    return Decoded{std::move(frames), reduced ? natural : first, reduced, {}};
}

}  // namespace

Result<QImage> decode(const QByteArray& bytes, QSize fill)
{
    Result<Decoded> decoded = decodeUpTo(bytes, fill, 1);
    if (!decoded)
        return decoded.error();
    return decoded->frames.first();
}

namespace {

// On the global queue: the download and the decoding.
Result<Decoded> fetch(const QUrl& url, QSize fill)
{
    Result<http::Response> response = http::get(url, {.requireSuccess = true});
    if (!response)
        return response.error();
    Result<Decoded> decoded = decodeUpTo(response->body, fill, kMaxFrames);
    if (!decoded)
        return Error{QStringLiteral("The answer from %1 is no picture shown here: %2").arg(url.host(), decoded.error().message)};
    return decoded;
}

// On the main queue: the download is over; keep the picture and answer everyone who waited.
void finish(const QString& key, const Result<Decoded>& decoded)
{
    State& s = state();
    const QList<Waiter> waiters = s.pending.take(key);
    if (decoded) {
        const Decoded* kept = s.cache.object(key);
        // A whole picture is not replaced by a reduced one.
        if (!kept || kept->reduced)
            s.cache.insert(key, new Decoded(decoded.value()), costOf(decoded->frames));
    }
    // Waiters that asked for the same ratio share its pixels, kept or not.
    Decoded delivered = decoded ? decoded.value() : Decoded{};
    for (const Waiter& waiter : waiters) {
        // An earlier completion may have destroyed a later waiter's context.
        if (!waiter.context)
            continue;
        if (!decoded)
            waiter.done(decoded.error());
        else if (Decoded* entry = s.cache.object(key))
            waiter.done(cachedAt(key, entry, waiter.scale));
        else
            waiter.done(framesAt(delivered, waiter.scale).first);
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

void loadFrames(const QUrl& url, QObject* context, FramesCompletion done, qreal scale, QSize fill)
{
    Q_ASSERT(dispatch::isMainThread());
    if (!context || !done || !dispatch::isMainThread())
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
    // One download per address: requests made meanwhile share it, whatever size they ask for.
    const QString key = keyFor(url);
    if (Decoded* hit = s.cache.object(key); hit && serves(*hit, fill)) {
        dispatch::onMain(guard, [done = std::move(done), frames = cachedAt(key, hit, scale)] { done(frames); });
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
        QCoreApplication::instance(), [url, fill] { return fetch(url, fill); },
        [key](Result<Decoded> decoded) { finish(key, decoded); });
}

void load(const QUrl& url, QObject* context, Completion done, qreal scale, QSize fill)
{
    if (!done)
        return;
    loadFrames(
        url, context,
        [done = std::move(done)](const Result<Frames>& frames) {
            if (frames)
                done(frames->first());
            else
                done(frames.error());
        },
        scale, fill);
}

QImage cached(const QUrl& url, qreal scale)
{
    const std::optional<Frames> frames = cachedFrames(url, scale);
    return frames ? frames->first() : QImage();
}

std::optional<Frames> cachedFrames(const QUrl& url, qreal scale)
{
    Q_ASSERT(dispatch::isMainThread());
    if (!canLoad(url) || !dispatch::isMainThread())
        return std::nullopt;
    const QString key = keyFor(url);
    if (Decoded* hit = state().cache.object(key))
        return cachedAt(key, hit, scale);
    return std::nullopt;
}

qsizetype cacheLimit()
{
    return state().cache.maxCost();
}

void setCacheLimit(qsizetype bytes)
{
    Q_ASSERT(dispatch::isMainThread());
    state().cache.setMaxCost(std::max<qsizetype>(0, bytes));
}

void clearCache()
{
    Q_ASSERT(dispatch::isMainThread());
    state().cache.clear();
}

}  // namespace platform::WebImage
