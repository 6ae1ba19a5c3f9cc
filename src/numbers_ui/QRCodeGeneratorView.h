#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <QWidget>

// Turns a text into a QR code picture.
class GeneratorManager {
public:
    GeneratorManager() = delete;

    // The light border around the code, in modules.
    static constexpr int kQuietZone = 1;

    // The QR code of the text's UTF-8 bytes (error correction M), one pixel per module with a
    // border of kQuietZone light modules: the light modules in `light`, the dark ones in `dark`.
    // When the text cannot be encoded (too long for a QR code), the "xmark" symbol in `dark` on
    // `light` stands in for it. Any thread.
    static QImage generateQRCode(const QString& text, const QColor& light, const QColor& dark);
};

// A square of `color` with rounded corners out of which the QR code of `content` is cut: the code's
// dark modules are holes that show what lies behind the view. The code stands centred in a frame of
// `size` - `cornerRadius` / 2 - 4 points (64 for a 70-point square with corners of 4), scaled
// without smoothing so its modules keep hard edges. An empty `content` gives the square without a
// code. The view takes no taps (its host's card takes them) and readers do not see it.
class QRCodeGeneratorView : public QWidget {
    Q_OBJECT
public:
    QRCodeGeneratorView(QString content, QColor color, qreal size, qreal cornerRadius, QWidget* parent = nullptr);

    const QString& content() const { return m_content; }
    void setContent(const QString& content);
    const QColor& color() const { return m_color; }
    qreal squareSize() const { return m_size; }
    qreal cornerRadius() const { return m_cornerRadius; }

    // The frame the code is drawn in, in points inside the view.
    QRectF codeRect() const;
    // The code as the view uses it: transparent light modules, opaque black dark ones; a null
    // image for an empty content.
    QImage qrImage() const;
    // The view as it paints, at `dpr` pixels per point (kept until the content or the density
    // changes).
    const QPixmap& rendered(qreal dpr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_content;
    QColor m_color;
    qreal m_size;
    qreal m_cornerRadius;
    QPixmap m_rendered;
};
