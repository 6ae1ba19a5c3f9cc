#pragma once

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

// Renders widgets offscreen to PNG for a person to look at. Only when FERROW_SCREENSHOTS names a
// folder; otherwise every call does nothing, so tests can call it freely.
namespace screenshot {

// The phone window's size in points.
inline constexpr QSize kPhoneSize(390, 844);

inline QString folder()
{
    return qEnvironmentVariable("FERROW_SCREENSHOTS");
}

// Saves `widget` as it draws now to <folder>/<name>.png at twice its size, the way a phone's
// screen shows it. A widget that is not laid out yet is given the phone size first.
inline void save(QWidget* widget, const QString& name)
{
    const QString dir = folder();
    if (dir.isEmpty() || !widget)
        return;
    QDir().mkpath(dir);
    if (widget->size().isEmpty() || (!widget->parentWidget() && !widget->testAttribute(Qt::WA_Resized)))
        widget->resize(kPhoneSize);
    const qreal dpr = 2.0;
    QImage img(widget->size() * dpr, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    widget->render(&img, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    img.save(QDir(dir).filePath(name + QStringLiteral(".png")));
}

}  // namespace screenshot
