#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QWidget>

#include <algorithm>
#include <optional>
#include <utility>

#include "ui/assets/Assets.h"

// A picture of the app's bundle, scaled to fit its frame and centred, in its own colours or, as a
// template, filled with one colour where the picture is opaque (the way a tab bar tints its icons).
// It takes no taps. The owner gives it its frame.
class BundledPicture : public QWidget {
public:
    explicit BundledPicture(QString name, QWidget* parent = nullptr) : QWidget(parent), m_name(std::move(name))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

    const QString& name() const { return m_name; }
    void setName(const QString& name)
    {
        if (name == m_name)
            return;
        m_name = name;
        m_cache = QImage();
        update();
    }

    // None: the picture's own colours.
    const std::optional<QColor>& templateColor() const { return m_tint; }
    void setTemplateColor(std::optional<QColor> color)
    {
        if (color == m_tint)
            return;
        m_tint = std::move(color);
        m_cache = QImage();
        update();
    }

    // The width that shows the whole picture `height` points high.
    int widthForHeight(int height) const
    {
        const QSize own = assets::imageSize(m_name);
        return own.isEmpty() ? height : qRound(qreal(height) * own.width() / own.height());
    }

    // Where the picture lands inside the frame.
    QRectF pictureRect() const
    {
        const QSizeF own(assets::imageSize(m_name));
        if (own.isEmpty() || rect().isEmpty())
            return {};
        const QSizeF fitted = own.scaled(QSizeF(size()), Qt::KeepAspectRatio);
        return {QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QRectF target = pictureRect();
        if (target.isEmpty())
            return;
        // Drawn at twice the size at least, so the picture stays sharp in a picture taken at a
        // higher density than the screen's.
        const qreal dpr = std::max<qreal>(devicePixelRatioF(), 2);
        const QSize pixels = target.size().toSize().expandedTo(QSize(1, 1));
        if (m_cache.isNull() || m_cache.devicePixelRatio() != dpr || m_cache.size() != pixels * dpr) {
            m_cache = m_tint ? assets::tintedImage(m_name, pixels, dpr, *m_tint) : assets::image(m_name, pixels, dpr);
        }
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, m_cache);
    }

private:
    QString m_name;
    std::optional<QColor> m_tint;
    QImage m_cache;
};
