/*
 * Loads Lottie animations once per name and plays them in widgets that step a timeline by measured
 * time. The cache has rlottie parse each JSON once for its frame rate, frame count and size, then
 * shares that record; each view builds its own renderer from it. While the view is playing, on
 * screen and at positive speed, a timer adds elapsed time to m_played. The loop mode maps m_played
 * to a frame, and painting renders that frame at the painter's pixel density.
 */
#include "ui/media/LottiePlayer.h"

#include <QFile>
#include <QPainter>

#include <rlottie.h>

#include <algorithm>
#include <cmath>

#include "platform/AppLifecycle.h"
#include "ui/assets/Assets.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/effects/VisualEffectView.h"

LottieAnimationCache& LottieAnimationCache::shared()
{
    static LottieAnimationCache cache;
    return cache;
}

// A name whose file is missing, unreadable or not drawable returns null and is not stored, so a
// later call for it tries the file again.
std::shared_ptr<const LottieAnimation> LottieAnimationCache::animation(const QString& name)
{
    const auto found = m_animations.constFind(name);
    if (found != m_animations.cend())
        return *found;

    const QString path = assets::animationPath(name);
    if (path.isEmpty())
        return nullptr;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    auto loaded = std::make_shared<LottieAnimation>();
    loaded->name = name;
    loaded->json = file.readAll().toStdString();
    // rlottie keeps the parsed model under this key, so every player of the animation shares it.
    loaded->cacheKey = (QStringLiteral("ferrow:") + path).toStdString();
    // The probe only yields the metadata; each view later builds its own renderer from the same
    // JSON and key.
    const auto probe = rlottie::Animation::loadFromData(loaded->json, loaded->cacheKey);
    if (!probe)
        return nullptr;
    size_t width = 0;
    size_t height = 0;
    probe->size(width, height);
    loaded->frameRate = probe->frameRate();
    // At least one frame, so currentFrame's last index, frameCount - 1, is never negative.
    loaded->frameCount = std::max<int>(1, static_cast<int>(probe->totalFrame()));
    loaded->size = QSize(static_cast<int>(width), static_cast<int>(height));
    std::shared_ptr<const LottieAnimation> result = std::move(loaded);
    m_animations.insert(name, result);
    return result;
}

LottieAnimationView::LottieAnimationView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &LottieAnimationView::tick);
    auto& lifecycle = platform::AppLifecycle::instance();
    connect(&lifecycle, &platform::AppLifecycle::didEnterBackground, this, &LottieAnimationView::enterBackground);
    connect(&lifecycle, &platform::AppLifecycle::willEnterForeground, this, &LottieAnimationView::enterForeground);
    // The timeline runs only while the view is on screen; off screen it holds where it stands.
    OnScreen::follow(this, this, [this](bool) { updateTimer(); });
}

LottieAnimationView::~LottieAnimationView() = default;

// Stopping first halts the timer and rewinds m_played. An animation rlottie can't load leaves the
// view blank. Setting m_frameDrawn to -1 forces a fresh render even when the frame number matches.
void LottieAnimationView::setAnimation(std::shared_ptr<const LottieAnimation> animation)
{
    stop();
    m_animation = std::move(animation);
    m_renderer.reset();
    if (m_animation)
        m_renderer = rlottie::Animation::loadFromData(m_animation->json, m_animation->cacheKey);
    if (!m_renderer)
        m_animation.reset();
    m_frame = QImage();
    m_frameDrawn = -1;
    updateGeometry();
    update();
}

void LottieAnimationView::setContentMode(ContentMode mode)
{
    if (mode == m_contentMode)
        return;
    m_contentMode = mode;
    update();
}

void LottieAnimationView::setAnimationSpeed(double speed)
{
    if (speed == m_speed)
        return;
    m_speed = speed;
    // A speed of 0 or less stops the timer in updateTimer but leaves m_playing true, so raising
    // the speed again resumes play.
    updateTimer();
}

void LottieAnimationView::setLoopMode(LottieLoopMode mode)
{
    if (mode == m_loopMode)
        return;
    m_loopMode = mode;
    // m_played is kept, so the new mode may show another frame for it: 1.25 runs is a quarter
    // through in Loop, three quarters (running back) in AutoReverse, and the last frame in
    // PlayOnce.
    update();
}

void LottieAnimationView::play()
{
    if (!m_animation)
        return;
    m_pausedByBackground = false;
    // Only a run that ended by itself starts over: Repeat(2.5) finished at 2.5 restarts from 0.
    // Loop and AutoReverse never end, so they resume where they stand.
    const bool stopsByItself =
        m_loopMode.kind == LottieLoopMode::Kind::PlayOnce || m_loopMode.kind == LottieLoopMode::Kind::Repeat;
    const double runs = m_loopMode.kind == LottieLoopMode::Kind::Repeat ? m_loopMode.count : 1.0;
    if (stopsByItself && m_played >= runs)
        m_played = 0;
    setPlaying(true);
    update();
}

void LottieAnimationView::pause()
{
    m_pausedByBackground = false;
    setPlaying(false);
}

void LottieAnimationView::stop()
{
    m_pausedByBackground = false;
    setPlaying(false);
    if (m_played != 0) {
        m_played = 0;
        update();
    }
}

void LottieAnimationView::setPlaying(bool playing)
{
    // The timer is re-evaluated even when the state is unchanged, which picks up a new speed or
    // on-screen state; the signal fires only on a real change.
    if (playing != m_playing) {
        m_playing = playing;
        updateTimer();
        emit playingChanged(playing);
    } else {
        updateTimer();
    }
}

void LottieAnimationView::updateTimer()
{
    // The clock restarts together with the timer, so time spent paused or off screen is not
    // counted as played.
    const bool run = m_playing && m_animation && OnScreen::of(this)->isOnScreen() && m_speed > 0 &&
                     m_animation->frameRate > 0;
    if (!run) {
        m_timer.stop();
        return;
    }
    // One tick per frame at the current speed, but no faster than the screen refreshes.
    const double framesPerSecond = m_animation->frameRate * m_speed;
    // Seen only through a blurred pane, it needs no more frames than the pane takes.
    const int fastest = m_seenThroughPaneOnly ? VisualEffectView::kFrameInterval : 16;
    // E.g. 30 frames per second at speed 1 gives 33 ms; at speed 4 the 8 ms would be too fast and
    // is raised to 16.
    m_timer.setInterval(std::max(fastest, static_cast<int>(std::lround(1000.0 / framesPerSecond))));
    if (!m_timer.isActive()) {
        m_clock.start();
        m_timer.start();
    }
}

void LottieAnimationView::tick()
{
    // Uses measured time rather than the interval, so a late tick still moves the timeline by the
    // time that really passed.
    const double seconds = static_cast<double>(m_clock.nsecsElapsed()) / 1e9;
    m_clock.start();
    advance(seconds);
}

void LottieAnimationView::advance(double seconds)
{
    if (!m_playing || !m_animation)
        return;
    const double duration = m_animation->duration();
    const int before = currentFrame();
    bool done = false;
    switch (m_loopMode.kind) {
    case LottieLoopMode::Kind::Loop:
    case LottieLoopMode::Kind::AutoReverse:
        // Wrapping at 2 keeps whether the run is even or odd, which AutoReverse needs: 1.9 plus
        // 0.2 gives 0.1.
        if (duration > 0)
            m_played = std::fmod(m_played + seconds * m_speed / duration, 2.0);
        break;
    case LottieLoopMode::Kind::PlayOnce:
    case LottieLoopMode::Kind::Repeat: {
        // A negative count acts as 0. Overshoot is cut back to the run count: Repeat(2) at 1.95
        // plus 0.1 rests at exactly 2.
        const double runs = m_loopMode.kind == LottieLoopMode::Kind::Repeat ? std::max(0.0, m_loopMode.count) : 1.0;
        m_played = duration > 0 ? m_played + seconds * m_speed / duration : runs;
        if (m_played >= runs) {
            m_played = runs;
            done = true;
        }
        break;
    }
    }
    // Only a change of frame is reported through contentChanged. When the view is seen only
    // through a blurred pane, updateTimer slows the ticks to the pane's frame interval.
    if (currentFrame() != before) {
        const bool seenThroughPaneOnly = !VisualEffectView::contentChanged(this, rect());
        if (seenThroughPaneOnly != m_seenThroughPaneOnly) {
            m_seenThroughPaneOnly = seenThroughPaneOnly;
            updateTimer();
        }
    }
    // Emitted once playing is already false, so a handler that calls play() starts a fresh run.
    if (done) {
        setPlaying(false);
        emit finished();
    }
}

double LottieAnimationView::currentProgress() const
{
    const double whole = std::floor(m_played);
    const double part = m_played - whole;
    switch (m_loopMode.kind) {
    case LottieLoopMode::Kind::Loop:
        return part;
    case LottieLoopMode::Kind::AutoReverse:
        // Even runs go forward and odd runs go back: 1.3 gives 0.7.
        return static_cast<long long>(whole) % 2 == 0 ? part : 1.0 - part;
    case LottieLoopMode::Kind::PlayOnce:
    case LottieLoopMode::Kind::Repeat: {
        // A finished run rests on its last frame; a fractional repeat count on the frame it names.
        const double runs = m_loopMode.kind == LottieLoopMode::Kind::Repeat ? std::max(0.0, m_loopMode.count) : 1.0;
        if (m_played >= runs && runs > 0)
            return runs == std::floor(runs) ? 1.0 : runs - std::floor(runs);
        return part;
    }
    }
    return part;
}

int LottieAnimationView::currentFrame() const
{
    if (!m_animation)
        return 0;
    const int last = m_animation->frameCount - 1;
    // E.g. 60 frames at progress 0.5: 0.5 × 59 = 29.5, which rounds to frame 30.
    return std::clamp(static_cast<int>(std::lround(currentProgress() * last)), 0, last);
}

QSize LottieAnimationView::sizeHint() const
{
    return m_animation ? m_animation->size : QSize();
}

const QImage& LottieAnimationView::frameImage(QSize pixelSize)
{
    const int frame = currentFrame();
    // The image is reused while size, frame and content mode all match; callers have already
    // checked m_renderer.
    if (m_frame.size() == pixelSize && m_frameDrawn == frame && m_modeDrawn == m_contentMode)
        return m_frame;
    if (m_frame.size() != pixelSize)
        m_frame = QImage(pixelSize, QImage::Format_ARGB32_Premultiplied);
    // rlottie draws premultiplied ARGB words, which is this format's layout in memory.
    m_frame.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t*>(m_frame.bits()), static_cast<size_t>(pixelSize.width()),
                             static_cast<size_t>(pixelSize.height()), static_cast<size_t>(m_frame.bytesPerLine()));
    // The last argument keeps the aspect ratio; with ScaleToFill the frame is stretched to the
    // whole image.
    m_renderer->renderSync(static_cast<size_t>(frame), surface, m_contentMode == ContentMode::AspectFit);
    m_frameDrawn = frame;
    m_modeDrawn = m_contentMode;
    return m_frame;
}

void LottieAnimationView::paintEvent(QPaintEvent*)
{
    if (!m_renderer || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    drawContent(p);
}

void LottieAnimationView::drawContent(QPainter& p)
{
    if (!m_renderer || width() <= 0 || height() <= 0)
        return;
    // Drawn at the pixel density of where it lands: the screen, a sharper picture of it, or a
    // smaller one (what a blurred pane takes of what lies behind it).
    const QTransform toDevice = p.deviceTransform();
    // The length of the transform's first column is its horizontal scale: on a 2× screen a
    // 40-point view renders at 80 pixels. The clamp bounds the image size.
    const qreal density = std::clamp<qreal>(std::hypot(toDevice.m11(), toDevice.m12()), 0.25, 8.0);
    const QSize pixels(std::max(1, static_cast<int>(std::ceil(width() * density))),
                       std::max(1, static_cast<int>(std::ceil(height() * density))));
    const QImage& img = frameImage(pixels);
    // The caller's smoothing hint is put back afterwards.
    const bool smooth = p.testRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), img);
    p.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
}

void LottieAnimationView::enterBackground()
{
    if (!m_playing)
        return;
    // PauseAndRestore marks the pause so enterForeground can resume it; a play, pause or stop in
    // between clears that mark.
    const bool restore = m_backgroundBehavior == BackgroundBehavior::PauseAndRestore;
    setPlaying(false);
    m_pausedByBackground = restore;
}

void LottieAnimationView::enterForeground()
{
    if (!m_pausedByBackground)
        return;
    m_pausedByBackground = false;
    setPlaying(true);
}
