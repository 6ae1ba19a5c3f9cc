/*
 * Turns text into a QR code image and draws that code cut out of a rounded square.
 * `generateQRCode` encodes the text's UTF-8 bytes with libqrencode at one pixel per module, inside
 * a quiet zone of light modules. When encoding fails, an "xmark" image takes the code's place. The
 * view fills its square with its colour, then erases the code's dark modules from it. The result
 * is kept as a pixmap for each density and size until `setContent` receives new text.
 */
#include "numbers_ui/QRCodeGeneratorView.h"

#include <QPainter>
#include <QPainterPath>

#include <qrencode.h>

#include <cmath>
#include <memory>

#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"

namespace {

// The stand-in of a text that has no code: the "xmark" symbol on the light colour.
QImage fallbackImage(const QColor& light, const QColor& dark)
{
    // A 25-pixel square is drawn when no code can be made.
    constexpr int kSide = 25;
    QImage image(kSide, kSide, QImage::Format_ARGB32_Premultiplied);
    image.fill(light);
    const QPixmap mark = assets::symbol(QStringLiteral("xmark"), dark, QSize(kSide, kSide));
    if (!mark.isNull()) {
        QPainter p(&image);
        p.drawPixmap(0, 0, mark);
    }
    return image;
}

}  // namespace

QImage GeneratorManager::generateQRCode(const QString& text, const QColor& light, const QColor& dark)
{
    const QByteArray bytes = text.toUtf8();
    // Version 0 lets the library pick the smallest version that holds the bytes; the `unique_ptr`
    // frees the code with `QRcode_free` on every return.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0, QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return fallbackImage(light, dark);
    const int modules = code->width;
    // One quiet module on each side: a version 1 code of 21 modules gives a 23-pixel image.
    const int side = modules + 2 * kQuietZone;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(light);
    const QRgb darkPixel = dark.rgba();
    // The image is premultiplied, so a pixel written directly into it must be premultiplied as
    // well.
    const QRgb premultiplied = qPremultiply(darkPixel);
    for (int y = 0; y < modules; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y + kQuietZone));
        const unsigned char* row = code->data + qsizetype(y) * modules;
        for (int x = 0; x < modules; ++x) {
            // In libqrencode's data the lowest bit of each byte marks a dark module; the higher
            // bits are ignored here.
            if (row[x] & 1)
                line[x + kQuietZone] = premultiplied;
        }
    }
    return image;
}

QRCodeGeneratorView::QRCodeGeneratorView(QString content, QColor color, qreal size, qreal cornerRadius,
                                         QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_color(std::move(color)), m_size(size), m_cornerRadius(cornerRadius)
{
    // Mouse events pass through to the card underneath, which takes the taps.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rounded up to whole points: a 70.5-point square gets a 71-point widget.
    const int side = int(std::ceil(m_size));
    setFixedSize(side, side);
    a11y::hide(this);
}

void QRCodeGeneratorView::setContent(const QString& content)
{
    // The same text keeps the cached pixmap.
    if (content == m_content)
        return;
    m_content = content;
    m_rendered = QPixmap();
    update();
}

QSize QRCodeGeneratorView::sizeHint() const
{
    const int side = int(std::ceil(m_size));
    return {side, side};
}

QRectF QRCodeGeneratorView::codeRect() const
{
    // 70 − 4 / 2 − 4 = 64 points; the inset (70 − 64) / 2 = 3 centres it.
    const qreal side = std::max<qreal>(0, m_size - m_cornerRadius / 2 - 4);
    const qreal inset = (m_size - side) / 2;
    return {inset, inset, side, side};
}

QImage QRCodeGeneratorView::qrImage() const
{
    if (m_content.isEmpty())
        return {};
    // Transparent light modules and opaque black dark ones, so that only dark modules erase when
    // the code is drawn with DestinationOut.
    return GeneratorManager::generateQRCode(m_content, Qt::transparent, Qt::black);
}

const QPixmap& QRCodeGeneratorView::rendered(qreal dpr)
{
    // A 70-point square at density 2 needs 140 × 140 pixels.
    const QSize pixels(int(std::ceil(m_size * dpr)), int(std::ceil(m_size * dpr)));
    if (!m_rendered.isNull() && m_rendered.devicePixelRatio() == dpr && m_rendered.size() == pixels)
        return m_rendered;
    QImage canvas(pixels, QImage::Format_ARGB32_Premultiplied);
    canvas.setDevicePixelRatio(dpr);
    canvas.fill(Qt::transparent);
    QPainter p(&canvas);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath square;
    square.addRoundedRect(QRectF(0, 0, m_size, m_size), m_cornerRadius, m_cornerRadius);
    p.fillPath(square, m_color);
    const QImage code = qrImage();
    if (!code.isNull()) {
        // Smoothing is off, so a 23-pixel code stretched to 64 points keeps hard module edges.
        p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        p.setRenderHint(QPainter::Antialiasing, false);
        // DestinationOut keeps the destination only where the source is transparent, so each
        // opaque dark module cuts a hole through the square.
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        p.drawImage(codeRect(), code);
    }
    // The painter must finish before the canvas is turned into a pixmap.
    p.end();
    m_rendered = QPixmap::fromImage(std::move(canvas));
    return m_rendered;
}

void QRCodeGeneratorView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawPixmap(QPointF(0, 0), rendered(view::pixelRatio(p)));
}
