/*
 * Shows the picture at an address, loaded through the web-image layer, filling the frame and
 * playing animated pictures frame by frame. setAddress raises a request counter, clears the frames
 * and either shows cached frames at once or starts a download whose answer is dropped once the
 * counter has moved on. showFrames stores the frames, relays out and, for an animated picture on
 * screen, arms the single-shot frame timer, which playNextFrame rearms for each frame. The
 * on-screen follower stops and restarts that timer, and setLoading shows the indicator that
 * placeIndicator keeps centred.
 */
#include "ui/media/WebImageView.h"

#include <QPainter>
#include <QTimer>
#include <QtMath>

#include <algorithm>

#include "ui/accessibility/Accessibility.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/controls/ProgressView.h"
#include "ui/effects/VisualEffectView.h"

WebImageView::WebImageView(std::optional<QUrl> address, QWidget* parent)
    : QWidget(parent), m_placeholder{systemColors().fill}
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // With height-for-width, a column layout asks heightForWidth for the picture's proportional
    // height instead of a fixed one.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_frameTimer = new QTimer(this);
    // Frames have their own durations, so the timer is started again for every frame rather than
    // repeating at one interval.
    m_frameTimer->setSingleShot(true);
    connect(m_frameTimer, &QTimer::timeout, this, [this] { playNextFrame(); });
    m_indicator = new ActivityIndicator(this);
    m_indicator->hide();
    // A picture to readers; its owner names it.
    a11y::setRole(this, QAccessible::Graphic);
    view::followAppearance(this, [this] { update(); });
    // An animated picture plays only while the view is on screen, and goes on where it stood.
    OnScreen::follow(this, this, [this](bool onScreen) {
        // Coming back on screen restarts at m_frame with that frame's full duration, not the part
        // that was left.
        if (!onScreen)
            m_frameTimer->stop();
        else if (m_frames.isAnimated() && !m_frameTimer->isActive())
            m_frameTimer->start(m_frames.durations.value(m_frame, platform::WebImage::kFrameFallbackMs));
    });
    setAddress(std::move(address));
}

void WebImageView::setPlaceholderColor(const AppearanceColor& color)
{
    m_placeholder = color;
    update();
}

void WebImageView::setPlaceholderHeight(int height)
{
    m_placeholderHeight = std::max(0, height);
    updateGeometry();
}

void WebImageView::setAddress(std::optional<QUrl> address)
{
    // The same address is skipped only while loading or showing; after a failed download (no
    // frames, not loading) it is fetched again.
    if (address == m_address && (m_loading || !m_frames.images.isEmpty()))
        return;
    m_address = std::move(address);
    // Any older download's callback now sees a different number and drops its answer.
    ++m_request;
    m_frameTimer->stop();
    const bool hadPicture = !m_frames.images.isEmpty();
    m_frames = {};
    m_frame = 0;
    updateGeometry();
    update();
    if (hadPicture)
        emit imageChanged();

    if (!m_address || !platform::WebImage::canLoad(*m_address)) {
        setLoading(false);
        return;
    }
    if (const std::optional<platform::WebImage::Frames> hit = platform::WebImage::cachedFrames(*m_address)) {
        setLoading(false);
        showFrames(*hit);
        return;
    }
    setLoading(true);
    const quint64 request = m_request;
    // A large picture is decoded only as wide as the view can show it (its height follows).
    const int shownWidth = width() > 1 ? width() : (parentWidget() ? parentWidget()->width() : 0);
    // With a width of 400 at ratio 1, the ratio is raised to 2, so the request is 800 by 1.
    const QSize fill(qCeil(shownWidth * std::max<qreal>(devicePixelRatioF(), 2)), 1);
    platform::WebImage::loadFrames(
        *m_address, this,
        [this, request](const platform::Result<platform::WebImage::Frames>& frames) {
            if (request != m_request)
                return;  // another address has taken this one's place meanwhile
            setLoading(false);
            // A failed download leaves the placeholder; nothing is reported.
            if (frames)
                showFrames(frames.value());
        },
        1.0, shownWidth > 0 ? fill : QSize());
}

void WebImageView::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    m_indicator->setVisible(loading);
    placeIndicator();
    emit loadingChanged(loading);
}

void WebImageView::showFrames(const platform::WebImage::Frames& frames)
{
    if (frames.images.isEmpty())
        return;
    m_frames = frames;
    m_frame = 0;
    updateGeometry();
    update();
    if (m_frames.isAnimated() && OnScreen::of(this)->isOnScreen())
        m_frameTimer->start(m_frames.durations.value(0, platform::WebImage::kFrameFallbackMs));
    emit imageChanged();
}

void WebImageView::playNextFrame()
{
    if (!m_frames.isAnimated())
        return;
    // Wraps after the last frame: with 3 frames, frame 2 is followed by frame 0.
    m_frame = (m_frame + 1) % static_cast<int>(m_frames.images.size());
    VisualEffectView::contentChanged(this, rect());
    m_frameTimer->start(m_frames.durations.value(m_frame, platform::WebImage::kFrameFallbackMs));
}

QImage WebImageView::image() const
{
    // An index with no frame, as when there are no frames, gives a null image, which the paint and
    // layout code treat as the placeholder.
    return m_frames.images.value(m_frame);
}

bool WebImageView::isPlaying() const
{
    return m_frameTimer->isActive();
}

int WebImageView::heightForWidth(int width) const
{
    const QImage shown = image();
    if (shown.isNull() || shown.width() <= 0)
        return m_placeholderHeight;
    // A 1000 by 500 picture laid out 300 wide gets 150; the result is never below 1.
    return std::max(1, qRound(qreal(width) * shown.height() / shown.width()));
}

QSize WebImageView::sizeHint() const
{
    // Before the first layout the width may be 0; it is raised to 1 so the hint keeps a positive
    // width.
    const int width = std::max(1, QWidget::width());
    return {width, heightForWidth(width)};
}

void WebImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeIndicator();
}

void WebImageView::placeIndicator()
{
    m_indicator->move((width() - m_indicator->width()) / 2, (height() - m_indicator->height()) / 2);
}

void WebImageView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawContent(p);
}

void WebImageView::drawContent(QPainter& p)
{
    const QImage shown = image();
    if (shown.isNull()) {
        p.fillRect(rect(), m_placeholder.resolved());
        return;
    }
    // Scaled to fill: the picture covers the whole frame, centred, and what overflows is cut off.
    const QRectF target = view::aspectFillRect(shown.deviceIndependentSize(), QSizeF(size()));
    p.save();
    // The aspect-fill rectangle can reach past the frame, so the painter is clipped to it; save
    // and restore hand the caller's painter back unchanged.
    p.setClipRect(rect(), Qt::IntersectClip);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, shown);
    p.restore();
}
