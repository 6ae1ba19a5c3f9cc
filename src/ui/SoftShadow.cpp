/*
 * Paints a shape's alpha mask inside a margin and blurs it with three rounds of horizontal and
 * vertical box passes that approximate a Gaussian. It then colours the result into a premultiplied
 * image placed so the blur can spread past the shape.
 */
#include "ui/SoftShadow.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace softshadow {

namespace {

// One running-sum box blur of `count` samples spaced `stride` apart, window 2·r + 1, with the
// edges treated as transparent.
void boxBlur(uchar* data, int count, int stride, int r, std::vector<int>& line)
{
    line.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        line[static_cast<size_t>(i)] = data[static_cast<ptrdiff_t>(i) * stride];
    const int window = 2 * r + 1;
    int sum = 0;
    // The running sum starts as the window around position 0: samples 0 to r, with those before 0
    // counting as zero.
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += line[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        data[static_cast<ptrdiff_t>(i) * stride] = static_cast<uchar>((sum + window / 2) / window);
        const int enter = i + r + 1;
        const int leave = i - r;
        if (enter < count)
            sum += line[static_cast<size_t>(enter)];
        if (leave >= 0)
            sum -= line[static_cast<size_t>(leave)];
    }
}

}  // namespace

Shadow make(const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset, qreal dpr)
{
    if (shape.isEmpty() || dpr <= 0)
        return {};
    const qreal sigma = std::max<qreal>(0, radius) * dpr;
    // Three box passes of window 2r + 1 add up to a Gaussian of that standard deviation.
    const int boxRadius = std::max(0, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
    // Each pass spreads the shape by r pixels, so the margin holds 3r plus two; with r = 8 it is
    // 26.
    const int margin = 3 * boxRadius + 2;

    const QRectF bounds = shape.boundingRect();
    const QSize pixels(static_cast<int>(std::ceil(bounds.width() * dpr)) + 2 * margin,
                       static_cast<int>(std::ceil(bounds.height() * dpr)) + 2 * margin);
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(margin, margin);
        p.scale(dpr, dpr);
        p.translate(-bounds.topLeft());
        p.fillPath(shape, Qt::black);
    }

    if (boxRadius > 0) {
        std::vector<int> line;
        const int stride = static_cast<int>(mask.bytesPerLine());
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < pixels.height(); ++y)
                boxBlur(mask.scanLine(y), pixels.width(), 1, boxRadius, line);
            for (int x = 0; x < pixels.width(); ++x)
                boxBlur(mask.bits() + x, pixels.height(), stride, boxRadius, line);
        }
    }

    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    const int a0 = color.alpha();
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* src = mask.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            // Mask coverage scales the colour's own alpha with rounding: full coverage under alpha
            // 128 gives (255·128 + 127)/255 = 128.
            const int a = (src[x] * a0 + 127) / 255;
            dst[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    out.setDevicePixelRatio(dpr);
    // The margin is in pixels and the origin in points, hence the division: 26 pixels at dpr 2 is
    // 13 points.
    const QPointF origin = bounds.topLeft() - QPointF(margin / dpr, margin / dpr) + offset;
    return {out, origin};
}

}  // namespace softshadow
