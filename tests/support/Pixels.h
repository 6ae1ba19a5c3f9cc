#pragma once

#include <QAbstractButton>
#include <QBackingStore>
#include <QColor>
#include <QImage>
#include <QList>
#include <QWidget>

#include "core/Theme.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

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

// The contrast of two colours as readers of text judge it (core/Theme.h).
using ::contrast;


// The contrast of a text as it is drawn: the lowest, over the text's pixels, between the text's
// colour and what is drawn under that pixel. `area` of `window` is grabbed with the text and again
// without it (`showText(false)` takes the text away, `showText(true)` brings it back); where the
// two differ is the text, and its colour is that of the pixel standing out most from what lies
// under it (one the glyphs cover whole). 0 when no pixel differs.
inline double drawnTextContrast(QWidget* window, const QRect& area, const std::function<void(bool)>& showText)
{
    const auto grab = [&] { return window->grab(area).toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage with = grab();
    showText(false);
    const QImage without = grab();
    showText(true);
    QColor text;
    double most = 1;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            const double c = contrast(with.pixelColor(x, y), without.pixelColor(x, y));
            if (c > most) {
                most = c;
                text = with.pixelColor(x, y);
            }
        }
    if (!text.isValid())
        return 0;
    double least = 21;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x) {
            if (with.pixel(x, y) != without.pixel(x, y))
                least = std::min(least, contrast(text, without.pixelColor(x, y)));
        }
    return least;
}

// The same for the title of `button`, taken away by emptying it; the button keeps its frame.
inline double drawnTitleContrast(QAbstractButton* button)
{
    QWidget* window = button->window();
    const QRect area(button->mapTo(window, QPoint(0, 0)), button->size());
    const QString title = button->text();
    return drawnTextContrast(window, area, [&](bool shown) { button->setText(shown ? title : QString()); });
}


// How far a change stands out: of the pixels that differ between `before` and `after` (pictures of
// one size), the contrast between each one's two colours that at least `count` of them reach; 1
// when fewer differ.
inline double changeContrast(const QImage& before, const QImage& after, qsizetype count)
{
    QList<double> changes;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QColor a = before.pixelColor(x, y);
            const QColor b = after.pixelColor(x, y);
            if (a != b)
                changes.append(contrast(a, b));
        }
    if (count <= 0 || changes.size() < count)
        return 1;
    std::nth_element(changes.begin(), changes.begin() + (count - 1), changes.end(), std::greater<double>());
    return changes.at(count - 1);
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
