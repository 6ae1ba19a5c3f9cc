#pragma once

#include "platform/Result.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// Pictures by address for the views. A picture is downloaded on the global queue, decoded there
// (at the size it is shown, when the view says), kept in a memory cache that the whole process
// shares and handed to the main queue. An animated picture (GIF, animated WebP) is decoded frame
// by frame, up to kMaxFrames frames and kMaxAnimationBytes of pixels; what lies beyond is left
// out, so an animation plays its first part.
//
// - Only absolute http and https addresses are read; anything else (file:, qrc:, data:, a relative
//   or unparsable text) fails without any read.
// - An answer with a status outside 200-299, or a body that is not a picture, is a failure.
// - Requests for an address that is already being downloaded wait for that download instead of
//   starting another; their completions run in the order they were asked for.
// - A picture of more than kMaxPixels pixels is refused before it is decoded.
// - Failures are not cached: the next request for the address tries again.
//
// Every function is for the main thread.
namespace platform::WebImage {

// The address a text names, when it is one this layer reads: the text parsed strictly as a URL,
// absolute, http or https, with a host. None for anything else (empty text included).
std::optional<QUrl> parseAddress(const QString& text);

// Whether `url` is an address this layer reads (see parseAddress).
bool canLoad(const QUrl& url);

// The picture with its device pixel ratio set to `scale` (1: one image pixel per point), or the
// failure's description.
using Completion = std::function<void(const Result<QImage>& image)>;

// The largest picture decoded: 4096 x 4096 pixels (64 MiB of pixels).
inline constexpr qint64 kMaxPixels = qint64(4096) * 4096;

// The frames of a picture: one for a still picture, each with how long it stays (milliseconds).
struct Frames {
    QList<QImage> images;
    QList<int> durations;  // one per image

    bool isAnimated() const { return images.size() > 1; }
    QImage first() const { return images.value(0); }
};
using FramesCompletion = std::function<void(const Result<Frames>& frames)>;

inline constexpr int kMaxFrames = 300;
inline constexpr qsizetype kMaxAnimationBytes = qsizetype(64) * 1024 * 1024;
// A frame that asks for less than this stays this long (as browsers do with 0 and 10 ms).
inline constexpr int kShortestFrameMs = 20;
inline constexpr int kFrameFallbackMs = 100;

// Fetches the picture at `url` (from the cache when it is there) and runs `done` with it on the
// main queue, never before this call returns, and only while `context` lives. A request whose
// context is destroyed meanwhile is dropped; the download itself runs on and fills the cache.
// With a `fill` size (in pixels), a large picture (over a million pixels) is decoded just large
// enough to cover it, keeping its proportions; it is never enlarged. Requests made while the
// address is being downloaded share that download and its decoded size.
void load(const QUrl& url, QObject* context, Completion done, qreal scale = 1.0, QSize fill = {});
// The same with every frame of an animated picture. Shares the downloads and the cache of load().
void loadFrames(const QUrl& url, QObject* context, FramesCompletion done, qreal scale = 1.0, QSize fill = {});

// Decodes a picture's bytes as load() does, refusing one of more than kMaxPixels pixels; with a
// `fill` size, a large picture is decoded just large enough to cover it. Any thread.
Result<QImage> decode(const QByteArray& bytes, QSize fill = {});

// The cached picture for `url` at `scale` (the first frame of an animation), or a null image when
// it is not in the cache.
QImage cached(const QUrl& url, qreal scale = 1.0);
// All its frames; none when it is not in the cache.
std::optional<Frames> cachedFrames(const QUrl& url, qreal scale = 1.0);

// The cache holds at most this many bytes of decoded pixels (32 MiB unless changed); the least
// recently used pictures leave first. A picture larger than the whole cache is delivered but not
// kept.
qsizetype cacheLimit();
void setCacheLimit(qsizetype bytes);

// Drops every cached picture (downloads under way are not affected).
void clearCache();

}  // namespace platform::WebImage
