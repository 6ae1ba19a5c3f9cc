#include "ui/motion/Pictures.h"

#include <algorithm>
#include <functional>

namespace {

// A region of spans of rows of pixels, in points: `spanOf(y)` gives the first and the last pixel
// of row y that belong (left > right for none); runs of rows with one span are one rectangle.
// Off one pixel a point, the points two runs cover can overlap: the region is their union.
template <class SpanOf>
QRegion rowSpans(QSize pixels, qreal dpr, SpanOf spanOf)
{
    QRegion region;
    int runTop = 0;
    std::pair<int, int> run{0, -1};
    const auto close = [&](int bottom) {
        if (run.second >= run.first)
            region += QRectF(run.first / dpr, runTop / dpr, (run.second + 1 - run.first) / dpr, (bottom - runTop) / dpr)
                          .toAlignedRect();
    };
    for (int y = 0; y < pixels.height(); ++y) {
        std::pair<int, int> span = spanOf(y);
        if (span.second < span.first)
            span = {0, -1};
        if (span != run) {
            close(y);
            runTop = y;
            run = span;
        }
    }
    close(pixels.height());
    return region;
}

// The first and the last x of `count` pixels at which `differs(x)` holds.
template <class Differs>
std::pair<int, int> spanWhere(int count, Differs differs)
{
    int left = 0;
    while (left < count && !differs(left))
        ++left;
    int right = count - 1;
    while (right > left && !differs(right))
        --right;
    return {left, left < count ? right : -1};
}

const quint32* row(const QImage& image, int y)
{
    return reinterpret_cast<const quint32*>(image.constScanLine(y));
}

}  // namespace

QRegion drawnArea(const QImage& picture)
{
    if (picture.isNull())
        return {};
    const qreal dpr = picture.devicePixelRatio();
    if (!picture.hasAlphaChannel())
        return QRectF(QPointF(0, 0), QSizeF(picture.size()) / dpr).toAlignedRect();
    const QImage image = picture.format() == QImage::Format_ARGB32_Premultiplied || picture.format() == QImage::Format_ARGB32
                             ? picture
                             : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return rowSpans(image.size(), dpr, [&image](int y) {
        const quint32* pixels = row(image, y);
        return spanWhere(image.width(), [pixels](int x) { return qAlpha(pixels[x]) != 0; });
    });
}

QRegion differenceOf(const QImage& a, const QImage& b, const QRect& whole)
{
    if (a.isNull() || b.isNull() || a.size() != b.size())
        return QRegion(whole);
    QImage one = a;
    QImage two = b;
    // Pictures of the window are of one format; others are made so.
    if (one.format() != two.format() || one.depth() != 32) {
        one = std::move(one).convertToFormat(QImage::Format_ARGB32_Premultiplied);
        two = std::move(two).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
    const QRegion differs = rowSpans(one.size(), one.devicePixelRatio(), [&one, &two](int y) {
        const quint32* p = row(one, y);
        const quint32* q = row(two, y);
        return spanWhere(one.width(), [p, q](int x) { return p[x] != q[x]; });
    });
    return differs & whole;
}

void ParentCover::set(bool covering)
{
    QList<QWidget*> chain;
    if (covering && m_layer->isVisible()) {
        const QRect mine(m_layer->mapTo(m_layer->window(), QPoint(0, 0)), m_layer->size());
        for (QWidget* w = m_layer->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
            if (!mine.contains(QRect(w->mapTo(m_layer->window(), QPoint(0, 0)), w->size())))
                break;
            chain.append(w);
        }
    }
    for (const QPointer<QWidget>& w : std::as_const(m_madeOpaque))
        if (w && !chain.contains(w.data()))
            w->setAttribute(Qt::WA_OpaquePaintEvent, false);
    m_madeOpaque.removeIf([&chain](const QPointer<QWidget>& w) { return !w || !chain.contains(w.data()); });
    for (QWidget* w : std::as_const(chain)) {
        // One that paints every pixel of its own already stays so after.
        if (!w->testAttribute(Qt::WA_OpaquePaintEvent) && !madeOpaque(w)) {
            w->setAttribute(Qt::WA_OpaquePaintEvent);
            m_madeOpaque.append(w);
        }
    }
}

bool ParentCover::madeOpaque(const QWidget* widget) const
{
    return std::any_of(m_madeOpaque.cbegin(), m_madeOpaque.cend(),
                       [widget](const QPointer<QWidget>& w) { return w == widget; });
}
