#include "numbers_ui/CountryFlag.h"

#include <QPainter>
#include <QPainterPath>

#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"

QString CountryFlag::imageName(const QString& countryName)
{
    return countryName.toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}

void CountryFlag::setCountryName(const QString& countryName)
{
    m_name = imageName(countryName);
}

void CountryFlag::paint(QPainter& painter, const QRectF& frame) const
{
    const QSize size = frame.size().toSize();
    const QColor blue = systemColors().blue.resolved();
    const qreal dpr = view::pixelRatio(painter);
    const QPixmap flag = cachedPixmap(QStringLiteral("flag:%1:%2").arg(m_name).arg(blue.rgba(), 0, 16), size, dpr,
                                      [&](QPainter& p) {
        const QRectF box(QPointF(0, 0), QSizeF(size));
        p.fillRect(box, blue);
        // The picture fills the frame, keeping its proportions: what stands over is cut off.
        const QSizeF own(assets::imageSize(m_name));
        if (!m_name.isEmpty() && !own.isEmpty()) {
            const QSizeF filled = own.scaled(box.size(), Qt::KeepAspectRatioByExpanding);
            const QImage picture = assets::image(m_name, filled.toSize().expandedTo(QSize(1, 1)), dpr);
            if (!picture.isNull())
                p.drawImage(QRectF(box.center() - QPointF(filled.width() / 2, filled.height() / 2), filled), picture);
        }
        // Cut to the rounded frame once everything is drawn, so the blue under an opaque picture
        // never bleeds into its rounded edge.
        QPainterPath frameShape;
        frameShape.addRoundedRect(box, kCornerRadius, kCornerRadius);
        p.setRenderHint(QPainter::Antialiasing);
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.fillPath(frameShape, Qt::black);
    });
    painter.drawPixmap(frame.topLeft(), flag);
}
