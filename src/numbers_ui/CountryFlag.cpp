#include "numbers_ui/CountryFlag.h"

#include <QPainter>
#include <QPainterPath>

#include "core/Theme.h"
#include "ui/Assets.h"
#include "ui/Extensions.h"

QString CountryFlag::imageName(const QString& countryName)
{
    return countryName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

void CountryFlag::setCountryName(const QString& countryName)
{
    const QString name = imageName(countryName);
    if (name == m_name)
        return;
    m_name = name;
    m_drawn = QImage();
}

void CountryFlag::paint(QPainter& painter, const QRectF& frame)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(frame, kCornerRadius, kCornerRadius);
    painter.setClipPath(clip, Qt::IntersectClip);
    painter.fillRect(frame, systemColors().blue.resolved());
    // The picture fills the frame, keeping its proportions: what stands over is cut off.
    const QSizeF own(assets::imageSize(m_name));
    if (!m_name.isEmpty() && !own.isEmpty()) {
        const QSizeF filled = own.scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const qreal dpr = std::max<qreal>(view::pixelRatio(painter), 2);
        const QSize pixels = (filled * dpr).toSize();
        if (m_drawn.isNull() || m_drawn.size() != pixels) {
            m_drawn = assets::image(m_name, filled.toSize().expandedTo(QSize(1, 1)), dpr);
        }
        const QRectF target(frame.center() - QPointF(filled.width() / 2, filled.height() / 2), filled);
        if (!m_drawn.isNull())
            painter.drawImage(target, m_drawn);
    }
    painter.restore();
}
