#include "ui/media/OnlineImageView.h"

#include "platform/WebImage.h"
#include "ui/assets/Assets.h"
#include "core/Theme.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"

#include <QPaintEngine>
#include <QPainter>
#include <QVariantAnimation>
#include <QtMath>

#include <algorithm>
#include <utility>

namespace {

constexpr int kFadeMs = 250;

// The scale of the pixels the painter writes to (a grab or a screenshot may differ from the
// screen's).
qreal targetPixelRatio(QPainter& painter, const QWidget* widget)
{
    if (const QPaintEngine* engine = painter.paintEngine())
        if (const QPaintDevice* device = engine->paintDevice())
            return device->devicePixelRatioF();
    return widget->devicePixelRatioF();
}

QSize pixelSize(QSize size, qreal dpr)
{
    return QSize(qCeil(size.width() * dpr), qCeil(size.height() * dpr));
}

QPixmap blankPixmap(QSize size, qreal dpr)
{
    QPixmap pixmap(pixelSize(size, dpr));
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// Whether `pixmap` was drawn for a frame of `size` at `dpr`.
bool drawnFor(const QPixmap& pixmap, QSize size, qreal dpr)
{
    return !pixmap.isNull() && pixmap.devicePixelRatio() == dpr && pixmap.size() == pixelSize(size, dpr);
}

// Draws `picture`, whose proportions are those of `natural`, onto `canvas` so that it fills the
// canvas, centred; whatever lies outside is cut off. The picture is scaled once, smoothly, to the
// pixels it covers.
void drawFilling(QPixmap& canvas, const QImage& picture, QSizeF natural)
{
    const qreal dpr = canvas.devicePixelRatio();
    const QRectF cover = view::aspectFillRect(natural, canvas.deviceIndependentSize());
    if (cover.isEmpty() || picture.isNull())
        return;
    const QSize pixels(qMax(1, qRound(cover.width() * dpr)), qMax(1, qRound(cover.height() * dpr)));
    QImage scaled = picture.size() == pixels ? picture : picture.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(dpr);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(cover.topLeft(), scaled);
}

}  // namespace

OnlineImageView::OnlineImageView(std::optional<QString> link, std::optional<QString> placeHolder, QWidget* parent)
    : QWidget(parent), m_link(std::move(link)), m_placeHolder(std::move(placeHolder))
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The fill without a placeholder follows the appearance.
    view::followAppearance(this, [this] { update(); });

    m_fade = new QVariantAnimation(this);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->setDuration(kFadeMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_imageOpacity = value.toReal();
        update();
    });

    // Only a well-formed http or https address is fetched; anything else keeps the placeholder.
    m_url = platform::WebImage::parseAddress(m_link.value_or(QString()));
    if (!m_url)
        return;
    const QImage hit = platform::WebImage::cached(*m_url);
    if (!hit.isNull())
        showImage(hit, false);
    request();
}

void OnlineImageView::request()
{
    const QSize fill = pixelSize(size(), devicePixelRatioF());
    if (!m_url || fill.isEmpty())
        return;
    if (m_requestedFill.isValid() && fill.width() <= m_requestedFill.width() && fill.height() <= m_requestedFill.height())
        return;
    m_requestedFill = fill;
    platform::WebImage::load(
        *m_url, this,
        [this](const platform::Result<QImage>& image) {
            // A failed download leaves the placeholder (or the picture shown); nothing is reported.
            if (image && image->cacheKey() != m_image.cacheKey())
                showImage(image.value(), m_image.isNull());
        },
        1.0, fill);
}

void OnlineImageView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Grown past what was asked for: ask again (answered from the cache when it holds enough).
    if (m_url)
        request();
}

OnlineImageView::~OnlineImageView() = default;

void OnlineImageView::showImage(const QImage& image, bool animated)
{
    if (image.isNull())
        return;
    m_image = image;
    m_imageDrawn = QPixmap();
    if (animated) {
        m_imageOpacity = 0.0;
        m_fade->start();
    } else {
        m_fade->stop();
        m_imageOpacity = 1.0;
    }
    update();
    emit imageChanged();
}

const QPixmap& OnlineImageView::filledImage(qreal dpr)
{
    if (drawnFor(m_imageDrawn, size(), dpr))
        return m_imageDrawn;
    m_imageDrawn = blankPixmap(size(), dpr);
    drawFilling(m_imageDrawn, m_image, QSizeF(m_image.size()));
    return m_imageDrawn;
}

const QPixmap& OnlineImageView::filledPlaceholder(qreal dpr)
{
    if (drawnFor(m_placeholderDrawn, size(), dpr))
        return m_placeholderDrawn;
    m_placeholderDrawn = blankPixmap(size(), dpr);
    const QString name = m_placeHolder.value_or(QString());
    const QSize natural = assets::imageSize(name);
    const QRectF cover = view::aspectFillRect(QSizeF(natural), QSizeF(size()));
    // An unknown name draws nothing (the lookup reports it once).
    const QImage picture = cover.isEmpty() ? assets::image(name)
                                           : assets::image(name, QSize(qCeil(cover.width()), qCeil(cover.height())), dpr);
    if (!picture.isNull())
        drawFilling(m_placeholderDrawn, picture, QSizeF(natural));
    return m_placeholderDrawn;
}

void OnlineImageView::paintEvent(QPaintEvent* /*event*/)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    const qreal dpr = targetPixelRatio(p, this);
    const bool imageCovers = !m_image.isNull() && m_imageOpacity >= 1.0;

    if (!imageCovers) {
        if (m_placeHolder) {
            p.drawPixmap(QPointF(0, 0), filledPlaceholder(dpr));
        } else {
            p.fillRect(rect(), withOpacity(themeColors().labelColor.resolved(), 0.1));
        }
    }
    if (!m_image.isNull()) {
        p.setOpacity(m_imageOpacity);
        p.drawPixmap(QPointF(0, 0), filledImage(dpr));
    }
}
