#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// One download of a picture's bytes, started when the loader is made; no cache, no retry. The
// bytes are published once, on the main thread: `data` is set, then `didChange` fires. Nothing is
// published when the text is not an absolute http or https address (no request is made then), when
// the transfer fails, when the server answers with a status outside 200-299, or when the body is
// empty. A second download needs a second loader.
class ImageLoader : public QObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray data READ data NOTIFY didChange)

public:
    explicit ImageLoader(const QString& address, QObject* parent = nullptr);

    // The downloaded bytes; empty until the download has delivered.
    const QByteArray& data() const { return m_data; }

signals:
    void didChange(const QByteArray& data);

private:
    QByteArray m_data;
};

// A 40-by-40 picture fed by an ImageLoader: empty until the loader publishes, then the picture
// decoded from its bytes (off the main thread, at the size shown), in its own colours, filling the frame and centred (an empty frame when
// the bytes are not a picture). The view either owns its loader (made for it, the usual case) or
// watches one that lives elsewhere.
class ImageView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)

public:
    static constexpr int kSide = 40;

    // Owns `imageLoader`.
    explicit ImageView(std::unique_ptr<ImageLoader> imageLoader, QWidget* parent = nullptr);
    // Watches `imageLoader`, which its owner keeps; a loader destroyed first leaves the picture as it is.
    explicit ImageView(ImageLoader* imageLoader, QWidget* parent = nullptr);

    ImageLoader* imageLoader() const { return m_imageLoader; }
    // The picture shown; null while empty.
    const QImage& image() const { return m_image; }

signals:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setImageFrom(const QByteArray& bytes);

    QPointer<ImageLoader> m_imageLoader;
    QImage m_image;
    quint64 m_decodes = 0;  // the latest decode asked for; older answers are dropped
};
