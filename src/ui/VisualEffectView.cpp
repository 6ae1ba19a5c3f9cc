#include "ui/VisualEffectView.h"

#include <QEvent>
#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Theme.h"
#include "ui/Extensions.h"

namespace {

// Taking a backdrop renders other widgets; a pane that asks for its own backdrop while one is
// being taken (through events sent during the rendering) waits for the next round instead.
int g_grabbing = 0;

// One box-blur pass over `n` pixels `step` words apart, edges clamped. Premultiplied channels
// average correctly as they are.
void blurLine(quint32* p, qsizetype step, int n, int r, std::vector<quint32>& tmp)
{
    for (int i = 0; i < n; ++i)
        tmp[static_cast<size_t>(i)] = p[i * step];
    const auto at = [&](int i) { return tmp[static_cast<size_t>(std::clamp(i, 0, n - 1))]; };
    const quint32 window = static_cast<quint32>(2 * r + 1);
    quint32 sum[4] = {0, 0, 0, 0};
    const auto add = [&](quint32 v, bool remove) {
        for (int c = 0; c < 4; ++c) {
            const quint32 channel = (v >> (8 * c)) & 0xffu;
            sum[c] = remove ? sum[c] - channel : sum[c] + channel;
        }
    };
    for (int k = -r; k <= r; ++k)
        add(at(k), false);
    for (int i = 0; i < n; ++i) {
        quint32 out = 0;
        for (int c = 0; c < 4; ++c)
            out |= ((sum[c] + window / 2) / window) << (8 * c);
        p[i * step] = out;
        add(at(i - r), true);
        add(at(i + r + 1), false);
    }
}

// Three box passes each way: close enough to a Gaussian of about `r` pixels.
void blur(QImage& img, int r)
{
    if (r < 1 || img.isNull())
        return;
    const int w = img.width();
    const int h = img.height();
    const qsizetype stride = img.bytesPerLine() / 4;
    std::vector<quint32> tmp(static_cast<size_t>(std::max(w, h)));
    auto* bits = reinterpret_cast<quint32*>(img.bits());
    for (int pass = 0; pass < 3; ++pass) {
        for (int y = 0; y < h; ++y)
            blurLine(bits + y * stride, 1, w, r, tmp);
        for (int x = 0; x < w; ++x)
            blurLine(bits + x, stride, h, r, tmp);
    }
}

// A widget drawn on its own paints the window colour under itself only where it would on screen:
// the window, and a widget that fills its background. A plain container shows what lies under it.
QWidget::RenderFlags backgroundOf(const QWidget* widget, const QWidget* window)
{
    if (widget == window || widget->autoFillBackground())
        return QWidget::DrawWindowBackground;
    return {};
}

}  // namespace

VisualEffectView::VisualEffectView(std::optional<BlurStyle> style, QWidget* parent) : QWidget(parent), m_style(style)
{
    setAttribute(Qt::WA_TranslucentBackground);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &VisualEffectView::refreshIfPainted);
    // The tint changes at once; what lies behind is taken again once it has changed too.
    view::followAppearance(this, [this] {
        update();
        if (isVisible())
            refreshSoon();
    });
}

VisualEffectView::~VisualEffectView() = default;

void VisualEffectView::setStyle(std::optional<BlurStyle> style)
{
    m_style = style;
    update();
}

void VisualEffectView::setCornerRadius(qreal radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    update();
}

QColor VisualEffectView::tint(BlurStyle style)
{
    switch (style) {
    case BlurStyle::ExtraLight:
        return QColor(247, 247, 247, 204);
    case BlurStyle::Light:
        return QColor(255, 255, 255, 110);
    case BlurStyle::Dark:
        return QColor(28, 28, 30, 184);
    case BlurStyle::Regular:
        return appearance() == Appearance::Dark ? QColor(37, 37, 40, 176) : QColor(250, 250, 250, 150);
    }
    return QColor(250, 250, 250, 150);
}

QImage VisualEffectView::grabBehind(int margin, qreal scale, QRect* pane) const
{
    QWidget* top = window();
    const QPoint origin = mapTo(top, QPoint(0, 0));
    const QRect area = QRect(origin, size()).adjusted(-margin, -margin, margin, margin) & top->rect();
    *pane = QRect(origin - area.topLeft(), size());
    if (area.isEmpty())
        return {};

    const QSize pixels(std::max(1, qCeil(area.width() * scale)), std::max(1, qCeil(area.height() * scale)));
    QImage img(pixels, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.scale(scale, scale);

    // From the window down to this pane: each level's own drawing, then its children stacked
    // below the next level. The pane itself, its children and whatever lies above it are left out.
    QList<QWidget*> chain;
    for (QWidget* w = const_cast<VisualEffectView*>(this); w; w = w->parentWidget()) {
        chain.prepend(w);
        if (w == top)
            break;
    }
    for (qsizetype i = 0; i + 1 < chain.size(); ++i) {
        QWidget* level = chain[i];
        QWidget* next = chain[i + 1];
        const QPoint levelOrigin = level->mapTo(top, QPoint(0, 0));
        const QRect inLevel = area.translated(-levelOrigin) & level->rect();
        if (inLevel.isEmpty())
            continue;
        level->render(&p, levelOrigin + inLevel.topLeft() - area.topLeft(), QRegion(inLevel), backgroundOf(level, top));
        for (QObject* object : level->children()) {
            if (object == next)
                break;
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(level))
                continue;
            const QRect inChild = inLevel.translated(-child->pos()) & child->rect();
            if (inChild.isEmpty())
                continue;
            child->render(&p, levelOrigin + child->pos() + inChild.topLeft() - area.topLeft(), QRegion(inChild),
                          backgroundOf(child, top) | QWidget::DrawChildren);
        }
    }
    return img;
}

void VisualEffectView::refresh()
{
    m_refreshQueued = false;
    if (g_grabbing > 0 || size().isEmpty())
        return;
    m_windowPainted = false;
    ++g_grabbing;
    QRect pane;
    // What lies behind is drawn at half a pixel per point (it is blurred away anyway), averaged down
    // to a quarter, blurred there and scaled back up: as soft as blurring it at full size, at a
    // small fraction of the work, which the pane repeats twice a second while it is shown.
    constexpr int kScale = 4;
    const QImage behind = grabBehind(kBlurRadius, 0.5, &pane);
    --g_grabbing;
    // Nothing behind has changed: the backdrop stands as it is.
    if (behind == m_behind && !behind.isNull())
        return;
    m_behind = behind;

    QImage small;
    QRectF source;
    if (!behind.isNull()) {
        small = behind.scaled(std::max(1, behind.width() * 2 / kScale), std::max(1, behind.height() * 2 / kScale),
                              Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        blur(small, kBlurRadius / kScale / 2);
        // Scaled up to the pane only when painted, so an unchanged backdrop costs no more.
        const qreal toSmall = double(small.width()) / (behind.width() * 2.0);
        source = QRectF(QPointF(pane.x(), pane.y()) * toSmall, QSizeF(pane.size()) * toSmall);
    }
    if (small == m_backdrop && source == m_backdropSource)
        return;
    m_backdrop = small;
    m_backdropSource = source;
    update();
}

void VisualEffectView::refreshIfPainted()
{
    if (!m_windowPainted)
        return;  // nothing behind can have changed
    refresh();
}

bool VisualEffectView::eventFilter(QObject* watched, QEvent* event)
{
    // Every repaint of the window comes through its update request.
    if (watched == m_watchedWindow && event->type() == QEvent::UpdateRequest)
        m_windowPainted = true;
    return QWidget::eventFilter(watched, event);
}

void VisualEffectView::refreshSoon()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (m_refreshQueued)
                refresh();
        },
        Qt::QueuedConnection);
}

void VisualEffectView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_cornerRadius <= 0) {
        if (!m_backdrop.isNull()) {
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.drawImage(QRectF(rect()), m_backdrop, m_backdropSource);
        }
        p.fillRect(rect(), tint(style()));
        return;
    }
    // Rounded: the pane is drawn into a layer that a smooth-edged mask then cuts to shape, at the
    // pixel density of where it lands.
    const qreal dpr = p.device()->devicePixelRatioF();
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    QImage layer(pixels, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    QImage mask = layer;
    {
        QPainter m(&mask);
        m.setRenderHint(QPainter::Antialiasing);
        m.setPen(Qt::NoPen);
        m.setBrush(Qt::black);
        m.drawRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    }
    {
        QPainter l(&layer);
        if (!m_backdrop.isNull()) {
            l.setRenderHint(QPainter::SmoothPixmapTransform);
            l.drawImage(QRectF(rect()), m_backdrop, m_backdropSource);
        }
        l.fillRect(rect(), tint(style()));
        l.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        l.drawImage(QPointF(0, 0), mask);
    }
    p.drawImage(QPointF(0, 0), layer);
}

void VisualEffectView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (window() != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window();
        m_watchedWindow->installEventFilter(this);
    }
    m_timer.start();
    refreshSoon();
}

void VisualEffectView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}

void VisualEffectView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    refreshSoon();
}

void VisualEffectView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshSoon();
}
