#include "ui/effects/VisualEffectView.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QPaintEngine>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Theme.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"

namespace {

// Taking a backdrop renders other widgets; a pane that asks for its own backdrop while one is
// being taken (through events sent during the rendering) waits for the next round instead.
int g_grabbing = 0;
// A pane repainting itself: the window's repaint that this asks for is no change behind any pane
// but those the repainting pane lies behind, which are told.
int g_selfRepaints = 0;

// What lies behind is drawn at half a pixel per point (it is blurred away anyway), averaged down
// to a quarter, blurred and tinted there and scaled back up when painted: as soft as blurring it at
// full size, at a small fraction of the work.
constexpr qreal kGrabScale = 0.5;
constexpr int kCell = VisualEffectView::kCell;
// The box blur's radius in backdrop pixels; three passes of it spread a change this far.
constexpr int kBox = VisualEffectView::kBlurRadius / kCell / 2;
constexpr int kReach = 3 * kBox;
// The raster engine hands fills of many lines to its worker threads; waking them costs more than
// the pane's fill, so it is painted in bands short enough to stay on this thread.
constexpr int kBandPixels = 64;

QList<QPointer<VisualEffectView>>& panes()
{
    static QList<QPointer<VisualEffectView>> list;
    return list;
}

// One box-blur pass over `n` pixels `step` words apart, edges clamped. Premultiplied channels
// average correctly as they are. The four channels of a pixel are summed side by side in one
// vector register.
void blurLine(quint32* p, qsizetype step, int n, int r, std::vector<quint32>& tmp)
{
    for (int i = 0; i < n; ++i)
        tmp[static_cast<size_t>(i)] = p[i * step];
    const quint32* line = tmp.data();
    const int last = n - 1;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const auto widen = [zero](quint32 v) {
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(v)), zero), zero);
    };
    __m128i sum = zero;
    for (int k = -r; k <= r; ++k)
        sum = _mm_add_epi32(sum, widen(line[std::clamp(k, 0, last)]));
    const __m128 scale = _mm_set1_ps(1.0f / static_cast<float>(2 * r + 1));
    for (int i = 0; i < n; ++i) {
        const __m128i average = _mm_cvtps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(sum), scale));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(average, zero), zero);
        p[i * step] = static_cast<quint32>(_mm_cvtsi128_si32(bytes));
        sum = _mm_sub_epi32(sum, widen(line[std::max(i - r, 0)]));
        sum = _mm_add_epi32(sum, widen(line[std::min(i + r + 1, last)]));
    }
#else
    int sum[4] = {0, 0, 0, 0};
    const auto add = [&sum](quint32 v, int sign) {
        for (int c = 0; c < 4; ++c)
            sum[c] += sign * static_cast<int>((v >> (8 * c)) & 0xffu);
    };
    for (int k = -r; k <= r; ++k)
        add(line[std::clamp(k, 0, last)], 1);
    const int window = 2 * r + 1;
    for (int i = 0; i < n; ++i) {
        quint32 out = 0;
        for (int c = 0; c < 4; ++c)
            out |= static_cast<quint32>((sum[c] + window / 2) / window) << (8 * c);
        p[i * step] = out;
        add(line[std::max(i - r, 0)], -1);
        add(line[std::min(i + r + 1, last)], 1);
    }
#endif
}

// Three box passes each way, close enough to a Gaussian of about `r` pixels, that leave `keep`
// (the part of `img` that is wanted) as a blur of the whole would: the rows are blurred first, each
// whole, then only the columns of `keep`.
void blur(QImage& img, int r, const QRect& keep)
{
    if (r < 1 || img.isNull())
        return;
    const int w = img.width();
    const int h = img.height();
    const qsizetype stride = img.bytesPerLine() / 4;
    std::vector<quint32> tmp(static_cast<size_t>(std::max(w, h)));
    auto* bits = reinterpret_cast<quint32*>(img.bits());
    for (int pass = 0; pass < 3; ++pass)
        for (int y = 0; y < h; ++y)
            blurLine(bits + y * stride, 1, w, r, tmp);
    const QRect columns = keep & img.rect();
    for (int pass = 0; pass < 3; ++pass)
        for (int x = columns.left(); x <= columns.right(); ++x)
            blurLine(bits + x, stride, h, r, tmp);
}

// `tint` laid over the premultiplied `pixel`.
quint32 tinted(quint32 pixel, QRgb tintPremultiplied, int inverseAlpha)
{
    quint32 out = 0;
    for (int c = 0; c < 4; ++c) {
        const int channel = static_cast<int>((pixel >> (8 * c)) & 0xffu);
        const int top = static_cast<int>((tintPremultiplied >> (8 * c)) & 0xffu);
        out |= static_cast<quint32>(std::min(255, top + (channel * inverseAlpha + 127) / 255)) << (8 * c);
    }
    return out;
}

// Averages each 2 x 2 block of `half` into a pixel. Where `half` holds nothing (`valid` ends
// before its right or bottom edge, past the window's side), the last pixels it holds stand in.
QImage averagedDown(QImage half, QSize cells, QSize valid)
{
    auto* bits = reinterpret_cast<quint32*>(half.bits());
    const qsizetype stride = half.bytesPerLine() / 4;
    const int w = half.width();
    const int h = half.height();
    valid = valid.boundedTo(half.size());
    if (valid.width() > 0 && valid.height() > 0) {
        for (int y = 0; y < valid.height(); ++y)
            for (int x = valid.width(); x < w; ++x)
                bits[y * stride + x] = bits[y * stride + valid.width() - 1];
        for (int y = valid.height(); y < h; ++y)
            std::copy_n(bits + (valid.height() - 1) * stride, w, bits + y * stride);
    }
    QImage out(cells, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < cells.height(); ++y) {
        auto* dst = reinterpret_cast<quint32*>(out.scanLine(y));
        const quint32* a = bits + std::min(2 * y, h - 1) * stride;
        const quint32* b = bits + std::min(2 * y + 1, h - 1) * stride;
        for (int x = 0; x < cells.width(); ++x) {
            const int x0 = std::min(2 * x, w - 1);
            const int x1 = std::min(2 * x + 1, w - 1);
            quint32 v = 0;
            for (int c = 0; c < 4; ++c) {
                const auto ch = [c](quint32 p) { return (p >> (8 * c)) & 0xffu; };
                v |= ((ch(a[x0]) + ch(a[x1]) + ch(b[x0]) + ch(b[x1]) + 2) / 4) << (8 * c);
            }
            dst[x] = v;
        }
    }
    return out;
}

// The smallest rectangle that holds every pixel in which the two images (same size) differ.
QRect difference(const QImage& a, const QImage& b)
{
    int top = -1;
    int bottom = -1;
    int left = a.width();
    int right = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const quint32*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const quint32*>(b.constScanLine(y));
        if (std::equal(pa, pa + a.width(), pb))
            continue;
        if (top < 0)
            top = y;
        bottom = y;
        for (int x = 0; x < a.width(); ++x) {
            if (pa[x] != pb[x]) {
                left = std::min(left, x);
                break;
            }
        }
        for (int x = a.width() - 1; x >= 0; --x) {
            if (pa[x] != pb[x]) {
                right = std::max(right, x);
                break;
            }
        }
    }
    if (top < 0)
        return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

bool isOpaque(const QImage& img)
{
    for (int y = 0; y < img.height(); ++y) {
        const auto* p = reinterpret_cast<const quint32*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if ((p[x] >> 24) != 0xffu)
                return false;
    }
    return !img.isNull();
}

// Marks a view drawn through a picture of it (setDrawnAsPicture).
const char* const kDrawnAsPicture = "effects.drawnAsPicture";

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
    panes().append(this);
    m_frameTimer.setSingleShot(true);
    connect(&m_frameTimer, &QTimer::timeout, this, &VisualEffectView::takeReportedChanges);
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { takeAll(true); });
    // The tint changes at once; what lies behind is taken again once it has changed too. All of the
    // pane is painted again with it: a paint of only what changed over it (a control, the card
    // above it) would take the new backdrop and show it there alone, the old one staying around.
    view::followAppearance(this, [this] {
        if (isVisible()) {
            refreshSoon();
            update();
        }
    });
}

VisualEffectView::~VisualEffectView()
{
    uncover();
    panes().removeAll(this);
    panes().removeAll(nullptr);
}

void VisualEffectView::setStyle(std::optional<BlurStyle> style)
{
    m_style = style;
    if (isVisible())
        refreshSoon();
    update();
}

void VisualEffectView::setCornerRadius(qreal radius)
{
    if (radius == m_cornerRadius)
        return;
    m_cornerRadius = radius;
    updateCover();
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

QRect VisualEffectView::windowRect() const
{
    return QRect(mapTo(window(), QPoint(0, 0)), size());
}

QRect VisualEffectView::cellsOf(const QRect& rect) const
{
    const QRect local = (rect & m_area).translated(-m_area.topLeft());
    if (local.isEmpty())
        return {};
    const QPoint from(local.left() / kCell, local.top() / kCell);
    const QPoint to((local.right() + kCell) / kCell, (local.bottom() + kCell) / kCell);
    return QRect(from, to - QPoint(1, 1)) & QRect(QPoint(0, 0), m_behind.size());
}

void VisualEffectView::drawBehind(QPainter* before, QPainter* after, const QWidget* split, const QRect& area) const
{
    QWidget* top = window();
    const QRect inWindow = area & top->rect();
    if (inWindow.isEmpty())
        return;
    bool past = false;  // past the split view
    const auto draw = [&](QWidget* w, QPoint origin, const QRect& part, bool withChildren) {
        if (w == split) {
            past = past || withChildren;  // drawn whole, it is passed; drawn apart, after its own drawing
            return;
        }
        QPainter* p = past ? after : before;
        if (!p)
            return;
        const QPoint at = origin + part.topLeft();
        // A parent the pane keeps opaque skips its own background, which is what lies behind.
        if (!withChildren && w->autoFillBackground() && madeOpaque(w))
            p->fillRect(QRect(at, part.size()), w->palette().brush(w->backgroundRole()));
        const QWidget::RenderFlags flags = backgroundOf(w, top) | (withChildren ? QWidget::DrawChildren : QWidget::RenderFlags());
        w->render(p, at, QRegion(part), flags);
    };
    // In the order the window paints: each level's own drawing, then its children, each whole,
    // except those on the way down to the pane (or to the split view), which are followed in;
    // the pane itself, its children and whatever lies above it are left out.
    const std::function<bool(QWidget*, QPoint)> walk = [&](QWidget* level, QPoint origin) -> bool {
        const QRect inLevel = inWindow.translated(-origin) & level->rect();
        if (inLevel.isEmpty())
            return level->isAncestorOf(this);
        draw(level, origin, inLevel, false);
        if (level == split)
            past = true;  // its children come after its own drawing
        for (QObject* object : level->children()) {
            if (object == this)
                return true;
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(level))
                continue;
            // Followed in: the way to the pane, the way to the split view, and the split view itself
            // when it draws itself apart from its children.
            const bool followed = child->isAncestorOf(this) || (split && child->isAncestorOf(split)) ||
                                  (child == split && dynamic_cast<SelfDrawnView*>(child));
            if (followed) {
                if (walk(child, origin + child->pos()))
                    return true;
                continue;
            }
            const QRect inChild = inLevel.translated(-child->pos()) & child->rect();
            if (!inChild.isEmpty() || child == split)
                draw(child, origin + child->pos(), inChild, true);
        }
        return false;
    };
    walk(top, QPoint(0, 0));
}

QImage VisualEffectView::takeBehind(const QRect& area) const
{
    const QSize pixels = area.size() * kGrabScale;
    QImage half(pixels, QImage::Format_ARGB32_Premultiplied);
    half.fill(Qt::transparent);
    ++g_grabbing;
    {
        QPainter p(&half);
        p.scale(kGrabScale, kGrabScale);
        p.translate(-area.topLeft());
        drawBehind(&p, nullptr, nullptr, area);
    }
    --g_grabbing;
    // The last column and row of cells may reach past the window's edge; what lies there is the
    // window's edge drawn on.
    const QRect valid = area & window()->rect();
    return averagedDown(std::move(half), area.size() / kCell,
                        QSize(qCeil(valid.width() * kGrabScale), qCeil(valid.height() * kGrabScale)));
}

void VisualEffectView::refresh()
{
    // Hidden, nothing is taken: showing it takes everything anew.
    if (!isVisible()) {
        m_behind = QImage();
        return;
    }
    takeAll(false);
}

void VisualEffectView::takeAll(bool changedOnly, bool repaint)
{
    m_checkTimer.stop();
    if (g_grabbing > 0 || size().isEmpty()) {
        if (g_grabbing > 0 && isVisible())
            refreshSoon();
        return;
    }
    const QRect area = windowRect().adjusted(-kBlurRadius, -kBlurRadius, kBlurRadius, kBlurRadius) & window()->rect();
    if (area.isEmpty()) {
        m_area = QRect();
        m_behind = m_backdrop = QImage();
        m_lastBlurred = QRect();
        m_layers.clear();
        updateCover();
        if (repaint)
            update();
        return;
    }
    const QSize cells((area.width() + kCell - 1) / kCell, (area.height() + kCell - 1) / kCell);

    const QColor tintNow = tint(style());
    const bool whole = !changedOnly || area != m_area || m_behind.size() != cells || tintNow != m_tinted;
    if (!whole) {
        takeSuspect();
        return;
    }
    m_suspect = QRegion();
    m_takenAt = windowRect();
    m_area = area;
    m_behind = takeBehind(QRect(area.topLeft(), cells * kCell));
    m_backdrop = QImage(cells, QImage::Format_ARGB32_Premultiplied);
    m_tinted = tintNow;
    m_layers.clear();
    const QRect blurred = blurCells(QRect(QPoint(0, 0), cells));
    m_lastBlurred = blurred.isEmpty() ? QRect() : QRect(m_area.topLeft() + blurred.topLeft() * kCell, blurred.size() * kCell);
    updateCover();
    if (repaint)
        repaintWindowRect(m_lastBlurred);
}

void VisualEffectView::takeSuspect()
{
    // Within the pane, whatever changed behind it was repainted over by the pane; around it, within
    // the blur's reach, changes show nowhere on the pane, so that margin is looked at as a whole.
    QRegion suspect = m_suspect | (QRegion(m_area) - windowRect());
    m_suspect = QRegion();
    const QRect cells = cellsOf(suspect.boundingRect());
    if (cells.isEmpty()) {
        m_lastBlurred = QRect();
        return;
    }
    const QRect blurred = put(takeBehind(QRect(m_area.topLeft() + cells.topLeft() * kCell, cells.size() * kCell)), cells);
    m_lastBlurred = blurred.isEmpty() ? QRect() : QRect(m_area.topLeft() + blurred.topLeft() * kCell, blurred.size() * kCell);
    if (blurred.isEmpty())
        return;
    // What lies around the views that change by themselves may have changed too.
    m_layers.clear();
    repaintWindowRect(m_lastBlurred);
}

QRect VisualEffectView::put(const QImage& behind, const QRect& cells)
{
    const QRect changed = difference(behind, m_behind.copy(cells));
    if (changed.isEmpty())
        return {};
    const QRect inBackdrop = changed.translated(cells.topLeft());
    for (int y = inBackdrop.top(); y <= inBackdrop.bottom(); ++y) {
        const auto* src = reinterpret_cast<const quint32*>(behind.constScanLine(y - cells.top())) + changed.left();
        std::copy_n(src, inBackdrop.width(), reinterpret_cast<quint32*>(m_behind.scanLine(y)) + inBackdrop.left());
    }
    return blurCells(inBackdrop);
}

VisualEffectView::Layers* VisualEffectView::layersOf(QWidget* view)
{
    const QRect cells = cellsOf(QRect(view->mapTo(window(), QPoint(0, 0)), view->size()));
    if (cells.isEmpty())
        return nullptr;
    for (Layers& layers : m_layers) {
        if (layers.view == view) {
            if (layers.cells == cells)
                return &layers;
            layers.view = nullptr;  // moved: made again below
        }
    }
    m_layers.removeIf([](const Layers& layers) { return !layers.view; });
    const QRect area(m_area.topLeft() + cells.topLeft() * kCell, cells.size() * kCell);
    Layers made{view, cells, QImage(area.size() * kGrabScale, QImage::Format_ARGB32_Premultiplied), QImage()};
    made.under.fill(Qt::transparent);
    made.over = made.under;
    ++g_grabbing;
    {
        QPainter under(&made.under);
        QPainter over(&made.over);
        for (QPainter* p : {&under, &over}) {
            p->scale(kGrabScale, kGrabScale);
            p->translate(-area.topLeft());
        }
        drawBehind(&under, &over, view, area);
    }
    --g_grabbing;
    m_layers.append(made);
    return &m_layers.last();
}

QRect VisualEffectView::blurCells(const QRect& cells)
{
    const QRect all(QPoint(0, 0), m_behind.size());
    // A change spreads kReach pixels; blurring those needs kReach more around them, past which the
    // clamped edges of the cut-out no longer reach.
    const QRect out = cells.adjusted(-kReach, -kReach, kReach, kReach) & all;
    const QRect in = out.adjusted(-kReach, -kReach, kReach, kReach) & all;
    QImage work = m_behind.copy(in);
    blur(work, kBox, out.translated(-in.topLeft()));
    const QRgb top = qPremultiply(m_tinted.rgba());
    const int inverseAlpha = 255 - m_tinted.alpha();
    for (int y = out.top(); y <= out.bottom(); ++y) {
        const auto* src = reinterpret_cast<const quint32*>(work.constScanLine(y - in.top())) + (out.left() - in.left());
        auto* dst = reinterpret_cast<quint32*>(m_backdrop.scanLine(y)) + out.left();
        for (int x = 0; x < out.width(); ++x)
            dst[x] = tinted(src[x], top, inverseAlpha);
    }
    return out;
}

bool VisualEffectView::contentChanged(QWidget* view, const QRect& rect)
{
    if (!view || !view->isVisible())
        return false;
    const QRegion shown = reportBehindPanes(view, rect);
    if (shown.isEmpty())
        return false;
    view->update(shown);
    return true;
}

QRegion VisualEffectView::reportBehindPanes(QWidget* view, const QRect& rect)
{
    const QRect changed = rect & view->rect();
    if (changed.isEmpty())
        return {};
    QRegion shown(changed);
    QWidget* window = view->window();
    const QRect inWindow(view->mapTo(window, changed.topLeft()), changed.size());
    for (const QPointer<VisualEffectView>& pane : std::as_const(panes())) {
        if (!pane || !pane->isVisible() || !pane->m_area.intersects(inWindow) || pane->window() != window ||
            !pane->liesBehindThis(view))
            continue;
        if (!pane->m_reported.contains(view))
            pane->m_reported.append(view);
        pane->scheduleFrame();
        // Under an opaque pane nothing of the view shows: only the pane's backdrop changes.
        if (pane->hides(view))
            shown -= QRect(view->mapFrom(window, pane->windowRect().topLeft()), pane->size());
    }
    return shown;
}

void VisualEffectView::scheduleFrame()
{
    if (m_frameTimer.isActive())
        return;
    // A change that comes when a frame is due (give or take a timer's slack) is taken at once,
    // waking nothing more; an earlier one waits for its turn.
    const qint64 since = m_sinceFrame.isValid() ? m_sinceFrame.elapsed() : kFrameInterval;
    const qint64 wait = kFrameInterval - since;
    if (wait <= kFrameSlack && g_grabbing == 0 && g_selfRepaints == 0)
        m_frameTimer.start(0);
    else
        m_frameTimer.start(static_cast<int>(std::max<qint64>(0, wait)));
}

void VisualEffectView::takeReportedChanges()
{
    m_sinceFrame.start();
    const QList<QPointer<QWidget>> reported = m_reported;
    m_reported.clear();
    if (m_behind.isNull() || !isVisible() || g_grabbing > 0)
        return;
    QRect blurred;
    for (const QPointer<QWidget>& view : reported) {
        if (!view || !view->isVisible() || !liesBehindThis(view))
            continue;
        Layers* layers = layersOf(view);
        if (!layers)
            continue;
        // The view's new drawing between what lies under and over it.
        const QRect area(m_area.topLeft() + layers->cells.topLeft() * kCell, layers->cells.size() * kCell);
        QImage half = layers->under.copy();
        ++g_grabbing;
        {
            QPainter p(&half);
            p.scale(kGrabScale, kGrabScale);
            p.translate(-area.topLeft());
            const QPoint origin = view->mapTo(window(), QPoint(0, 0));
            const QRect part = area.translated(-origin) & view->rect();
            if (auto* self = dynamic_cast<SelfDrawnView*>(view.data())) {
                p.translate(origin);
                p.setClipRect(part);
                if (view->autoFillBackground())
                    p.fillRect(part, view->palette().brush(view->backgroundRole()));
                self->drawContent(p);
            } else if (!part.isEmpty()) {
                view->render(&p, origin + part.topLeft(), QRegion(part),
                             backgroundOf(view, window()) | QWidget::DrawChildren);
            }
            p.resetTransform();
            p.setClipping(false);
            p.drawImage(0, 0, layers->over);
        }
        --g_grabbing;
        const QRect valid = area & window()->rect();
        const QRect cells = layers->cells;
        blurred |= put(averagedDown(std::move(half), cells.size(),
                                    QSize(qCeil(valid.width() * kGrabScale), qCeil(valid.height() * kGrabScale))),
                       cells);
        // Another view's layers that hold this one's drawing are out of date.
        const QRect inWindow(view->mapTo(window(), QPoint(0, 0)), view->size());
        m_layers.removeIf([&](const Layers& other) {
            return other.view != view &&
                   (!other.view || QRect(other.view->mapTo(window(), QPoint(0, 0)), other.view->size()).intersects(inWindow));
        });
    }
    m_lastBlurred = blurred.isEmpty() ? QRect() : QRect(m_area.topLeft() + blurred.topLeft() * kCell, blurred.size() * kCell);
    if (!blurred.isEmpty())
        repaintWindowRect(m_lastBlurred);
}

void VisualEffectView::repaintWindowRect(const QRect& inWindow)
{
    const QRect local = inWindow.translated(-windowRect().topLeft()) & rect();
    if (local.isEmpty() || !isVisible())
        return;
    // A pane that this one lies behind takes the change like any view's own.
    reportBehindPanes(this, local);
    // Painted now, so that the window's repaint that follows is known to be a pane's own.
    ++g_selfRepaints;
    m_ownRepaint = local.translated(windowRect().topLeft());
    repaint(local);
    m_ownRepaint = QRect();
    --g_selfRepaints;
}

bool VisualEffectView::hides(const QWidget* view) const
{
    // Painting skips the view where, at the level the pane's branch and the view's part, the
    // pane's side is opaque.
    if (m_cover.isEmpty())
        return false;
    const QWidget* myBranch = this;
    for (const QWidget* common = parentWidget(); common; myBranch = common, common = common->parentWidget()) {
        if (common == view || common->isAncestorOf(view))
            return covers(myBranch);
    }
    return false;
}

bool VisualEffectView::liesBehindThis(const QWidget* view) const
{
    if (view == this || isAncestorOf(view))
        return false;  // the pane's own children lie above it
    if (view->isAncestorOf(this))
        return true;  // a parent's own drawing lies behind
    // Where the two branches part, the one that comes first among the children lies below.
    const QWidget* myBranch = this;
    for (const QWidget* common = parentWidget(); common; myBranch = common, common = common->parentWidget()) {
        if (!common->isAncestorOf(view))
            continue;
        const QWidget* branch = view;
        while (branch->parentWidget() != common)
            branch = branch->parentWidget();
        const QObjectList& children = common->children();
        return children.indexOf(const_cast<QWidget*>(branch)) < children.indexOf(const_cast<QWidget*>(myBranch));
    }
    return false;
}

void VisualEffectView::updateCover()
{
    // Opaque while it is shown square over an opaque backdrop, drawn without an effect and in no
    // parent with one. So is each parent it covers whole, up to one it does not cover.
    QList<QWidget*> chain;
    // Under a parent with an effect (a fade) nothing is opaque: what lies under that parent shows
    // through it, and must be painted every time.
    // Nor in a view drawn as a picture: the picture stands in for it.
    bool underEffect = property(kDrawnAsPicture).toBool();
    for (const QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        underEffect = underEffect || w->graphicsEffect() || w->property(kDrawnAsPicture).toBool();
    if (isVisible() && m_cornerRadius <= 0 && !graphicsEffect() && !underEffect && isOpaque(m_backdrop)) {
        chain.append(this);
        const QRect mine = windowRect();
        for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (!mine.contains(QRect(w->mapTo(window(), QPoint(0, 0)), w->size())))
                break;
            chain.append(w);
        }
    }
    QList<QWidget*> current;
    for (const QPointer<QWidget>& w : std::as_const(m_cover))
        current.append(w.data());
    if (chain == current)
        return;
    uncover();
    for (QWidget* w : chain) {
        m_cover.append(w);
        // One that paints every pixel of its own already stays so after.
        if (!w->testAttribute(Qt::WA_OpaquePaintEvent)) {
            w->setAttribute(Qt::WA_OpaquePaintEvent);
            m_madeOpaque.append(w);
        }
    }
}

void VisualEffectView::effectChanged(QWidget* view)
{
    if (!view)
        return;
    const QList<VisualEffectView*> panes = view->findChildren<VisualEffectView*>();
    for (VisualEffectView* pane : panes)
        pane->updateCover();
    if (auto* pane = qobject_cast<VisualEffectView*>(view))
        pane->updateCover();
}

void VisualEffectView::setDrawnAsPicture(QWidget* view, bool drawnAsPicture)
{
    if (!view)
        return;
    view->setProperty(kDrawnAsPicture, drawnAsPicture ? QVariant(true) : QVariant());
    effectChanged(view);
}

bool VisualEffectView::covers(const QWidget* widget) const
{
    return std::any_of(m_cover.cbegin(), m_cover.cend(), [widget](const QPointer<QWidget>& w) { return w == widget; });
}

bool VisualEffectView::madeOpaque(const QWidget* widget) const
{
    return std::any_of(m_madeOpaque.cbegin(), m_madeOpaque.cend(),
                       [widget](const QPointer<QWidget>& w) { return w == widget; });
}

void VisualEffectView::uncover()
{
    if (m_cover.isEmpty())
        return;
    QWidget* outermost = m_cover.constLast();
    for (const QPointer<QWidget>& w : std::as_const(m_madeOpaque)) {
        if (w)
            w->setAttribute(Qt::WA_OpaquePaintEvent, false);
    }
    m_cover.clear();
    m_madeOpaque.clear();
    // What lay under the cover was not painted while it stood.
    if (outermost && outermost->parentWidget())
        outermost->parentWidget()->update(outermost->geometry());
    else if (outermost)
        outermost->update();
}

bool VisualEffectView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::UpdateRequest) {
        // Something other than the pane is to be repainted: what lies behind may have changed.
        if (g_selfRepaints == 0 && isVisible() && !m_checkTimer.isActive())
            m_checkTimer.start(kCheckDelay);
        return QWidget::eventFilter(watched, event);
    }
    if (watched == m_watchedWindow && event->type() == QEvent::Resize && isVisible())
        refreshSoon();
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
        // A parent that moves takes the pane elsewhere in the window.
        if (isVisible() && windowRect() != m_takenAt)
            refreshSoon();
        updateCover();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // A fading effect comes and goes as a child; it is set just after it is made.
        QMetaObject::invokeMethod(this, &VisualEffectView::updateCover, Qt::QueuedConnection);
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void VisualEffectView::refreshSoon()
{
    m_checkTimer.start(0);
    m_reported.clear();
    // A full take, not a comparison: the pane is new where it is.
    m_behind = QImage();
}

void VisualEffectView::paintEvent(QPaintEvent* event)
{
    // Just shown, moved or resized, and painted before the take that follows came round: what lies
    // behind is taken now, so no picture of where the pane stood before shows even once.
    if (m_behind.isNull() && m_checkTimer.isActive() && g_grabbing == 0 && isVisible())
        takeAll(false, false);
    QPainter p(this);
    // Repainted on screen for anything but its own change: something behind may have changed there.
    QBackingStore* store = window()->backingStore();
    if (store && p.paintEngine() && p.paintEngine()->paintDevice() == store->paintDevice()) {
        QRegion painted = event->region().translated(windowRect().topLeft());
        if (g_selfRepaints > 0)
            painted -= m_ownRepaint;
        m_suspect += painted;
    }
    const QColor flat = tint(style());
    if (m_backdrop.isNull()) {
        p.fillRect(rect(), flat);
        return;
    }
    const QRectF source(QPointF(windowRect().topLeft() - m_area.topLeft()) / kCell, QSizeF(size()) / kCell);
    if (m_cornerRadius <= 0) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        const int band = std::max(1, qFloor(kBandPixels / view::pixelRatio(p)));
        const QRect dirty = event->rect();
        for (int y = dirty.top(); y <= dirty.bottom(); y += band) {
            p.setClipRect(QRect(dirty.left(), y, dirty.width(), std::min(band, dirty.bottom() + 1 - y)));
            p.drawImage(QRectF(rect()), m_backdrop, source);
        }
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
        l.setRenderHint(QPainter::SmoothPixmapTransform);
        l.drawImage(QRectF(rect()), m_backdrop, source);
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
    // The parents it may cover tell of their moves and of effects put on them.
    for (const QPointer<QWidget>& w : std::as_const(m_watchedParents)) {
        if (w)
            w->removeEventFilter(this);
    }
    m_watchedParents.clear();
    for (QWidget* w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watchedParents.append(w);
    }
    refreshSoon();
}

void VisualEffectView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_checkTimer.stop();
    m_frameTimer.stop();
    m_reported.clear();
    m_layers.clear();
    uncover();
}

void VisualEffectView::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    if (isVisible())
        refreshSoon();
}

void VisualEffectView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (isVisible())
        refreshSoon();
}
