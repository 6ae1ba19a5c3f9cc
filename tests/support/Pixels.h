#pragma once

#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace pixels {

// The largest difference of any channel, alpha included, between two pictures of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qAlpha(p) - qAlpha(q)), std::abs(qRed(p) - qRed(q)),
                              std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return worst;
}

// Whether two colours differ by less than `tolerance` in each of red, green and blue.
inline bool near(const QColor& a, const QColor& b, int tolerance)
{
    return std::abs(a.red() - b.red()) < tolerance && std::abs(a.green() - b.green()) < tolerance &&
           std::abs(a.blue() - b.blue()) < tolerance;
}

// The contrast of two colours as readers of text judge it: the lighter's relative luminance to the
// darker's, each plus 0.05 (1 for the same colour, 21 for black and white).
inline double contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        const auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What `window` shows on screen now: its backing store as the last paints left it, which may
// differ from what the window draws afresh (grab()) where a paint left something stale. Null on a
// platform whose backing store is not a picture in memory (the tests run offscreen, where it is).
inline QImage onScreen(QWidget* window)
{
    QBackingStore* store = window ? window->backingStore() : nullptr;
    QPaintDevice* device = store ? store->paintDevice() : nullptr;
    if (!device || device->devType() != QInternal::Image)
        return {};
    return static_cast<const QImage*>(device)->copy();
}

}  // namespace pixels
