#pragma once

#include <QColor>
#include <QImage>
#include <QUrl>
#include <QWidget>

#include <optional>

#include "core/Theme.h"
#include "platform/WebImage.h"
#include "ui/effects/VisualEffectView.h"

class ActivityIndicator;
class QTimer;

// The picture at an address, through the web-image layer: scaled to fill the view's frame (keeping
// its proportions, centred, cut to the frame) and played frame by frame when it is animated. Until
// the picture is there, and for good when there is no address or the download fails, the view
// shows its placeholder colour; while the download runs, an activity indicator turns over it.
//
// Laid out in a column, the view is as high as the picture is for the column's width (the
// picture's own proportions), or placeholderHeight() while there is no picture. GUI thread only.
class WebImageView : public QWidget, public SelfDrawnView {
    Q_OBJECT
public:
    static constexpr int kDefaultPlaceholderHeight = 200;

    explicit WebImageView(std::optional<QUrl> address = std::nullopt, QWidget* parent = nullptr);

    // Shows the picture at `address` in place of the one shown now (the placeholder until it is
    // there). The same address again changes nothing; none keeps the placeholder.
    void setAddress(std::optional<QUrl> address);
    const std::optional<QUrl>& address() const { return m_address; }

    void setPlaceholderColor(const AppearanceColor& color);
    void setPlaceholderHeight(int height);
    int placeholderHeight() const { return m_placeholderHeight; }

    // Whether a download is under way.
    bool isLoading() const { return m_loading; }
    // The frame on show; null while the placeholder shows.
    QImage image() const;
    int frameCount() const { return static_cast<int>(m_frames.images.size()); }
    int currentFrame() const { return m_frame; }
    // Whether the frames of an animated picture are being played now.
    bool isPlaying() const;
    ActivityIndicator* indicator() const { return m_indicator; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    void drawContent(QPainter& painter) override;

signals:
    void imageChanged();
    void loadingChanged(bool loading);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLoading(bool loading);
    void showFrames(const platform::WebImage::Frames& frames);
    void playNextFrame();
    void placeIndicator();

    std::optional<QUrl> m_address;
    AppearanceColor m_placeholder;
    int m_placeholderHeight = kDefaultPlaceholderHeight;
    platform::WebImage::Frames m_frames;
    int m_frame = 0;
    bool m_loading = false;
    quint64 m_request = 0;  // tells the answer of the last request from older ones
    QTimer* m_frameTimer = nullptr;
    ActivityIndicator* m_indicator = nullptr;
};
