#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>

class QVariantAnimation;

// A picture from the network, filling whatever frame its owner gives it (the picture keeps its
// proportions, is centred and cut to the frame). Until the picture is there, and for good when
// there is no usable link or the download fails, it shows the placeholder: the bundled image named
// `placeHolder`, filled the same way, or a faint fill of the label colour when there is no name.
// The picture fades in when it arrives; one already in the web-image cache shows at once.
class OnlineImageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)

public:
    OnlineImageView(std::optional<QString> link, std::optional<QString> placeHolder, QWidget* parent = nullptr);
    ~OnlineImageView() override;

    const std::optional<QString>& link() const { return m_link; }
    const std::optional<QString>& placeHolder() const { return m_placeHolder; }

    // The downloaded picture; null while the placeholder shows.
    const QImage& image() const { return m_image; }

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Asks for the picture decoded to cover the view's current size, unless an earlier request
    // already covers it.
    void request();
    void showImage(const QImage& image, bool animated);
    // The picture and the placeholder image drawn to fill the current frame, kept between paints.
    const QPixmap& filledImage(qreal dpr);
    const QPixmap& filledPlaceholder(qreal dpr);

    std::optional<QString> m_link;
    std::optional<QUrl> m_url;
    QSize m_requestedFill;  // in pixels; invalid until the first request
    std::optional<QString> m_placeHolder;
    QImage m_image;
    QVariantAnimation* m_fade = nullptr;
    qreal m_imageOpacity = 1.0;
    QPixmap m_imageDrawn;
    QPixmap m_placeholderDrawn;
};
