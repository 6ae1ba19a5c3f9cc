#pragma once

#include <QColor>
#include <QWidget>

// What the window shows of the splash's background, beside its icon: the appearance's background
// colour while the splash is up.
inline QColor splashBackground(QWidget* window)
{
    const QPoint besideTheIcon(4, window->height() / 2);
    return window->grab().toImage().pixelColor(besideTheIcon * window->devicePixelRatioF());
}
