#include "ui/media/ImageLoader.h"

#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/WebImage.h"
#include "ui/view/Geometry.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <optional>

ImageLoader::ImageLoader(const QString& address, QObject* parent) : QObject(parent)
{
    // Only a well-formed http or https address is read; a file, resource or data address would
    // let outside configuration read local content.
    const std::optional<QUrl> url = platform::WebImage::parseAddress(address);
    if (!url)
        return;
    platform::dispatch::async(
        this, [url = *url] { return platform::http::get(url, {.requireSuccess = true}); },
        [this](const platform::Result<platform::http::Response>& response) {
            // A failed transfer, an error page or an empty body publishes nothing.
            if (!response || response->body.isEmpty())
                return;
            m_data = response->body;
            emit didChange(m_data);
        });
}

ImageView::ImageView(ImageLoader* imageLoader, QWidget* parent) : QWidget(parent), m_imageLoader(imageLoader)
{
    setFixedSize(kSide, kSide);
    if (!imageLoader)
        return;
    connect(imageLoader, &ImageLoader::didChange, this, &ImageView::setImageFrom);
    // Bytes that arrived before this view was made are shown as well.
    if (!imageLoader->data().isEmpty())
        setImageFrom(imageLoader->data());
}

ImageView::ImageView(std::unique_ptr<ImageLoader> imageLoader, QWidget* parent) : ImageView(imageLoader.get(), parent)
{
    if (imageLoader)
        imageLoader.release()->setParent(this);
}

void ImageView::setImageFrom(const QByteArray& bytes)
{
    const qreal dpr = devicePixelRatioF();
    const QSize fill(qCeil(width() * dpr), qCeil(height() * dpr));
    const quint64 decode = ++m_decodes;
    platform::dispatch::async(
        this, [bytes, fill] { return platform::WebImage::decode(bytes, fill); },
        [this, decode](const platform::Result<QImage>& decoded) {
            if (decode != m_decodes)
                return;
            // Bytes that are not a picture (or too large a one) show an empty frame.
            const QImage image = decoded ? decoded.value() : QImage();
            if (image.isNull() && m_image.isNull())
                return;
            m_image = image;
            update();
            emit imageChanged();
        });
}

void ImageView::paintEvent(QPaintEvent* /*event*/)
{
    if (m_image.isNull() || m_image.width() <= 0 || m_image.height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Fill the frame keeping the picture's proportions, centred; the overflow is cut off.
    const QRectF target = view::aspectFillRect(QSizeF(m_image.size()), QSizeF(size()));
    p.setClipRect(rect());
    p.drawImage(target, m_image);
}
