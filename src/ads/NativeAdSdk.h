#pragma once

#include "ads/AdSdk.h"
#include "core/Theme.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/Shapes.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

// The native-ad format of the house-ad SDK (see AdSdk.h): a loader that fills native ads from the
// house-ad catalogue, the ads with their assets, and the native-ad view with the asset views a
// layout registers in it. The four layouts of the app are built in code (loadNativeAdLayout).
// Loads follow the SDK's script (fill, no fill, error, click), and their outcome arrives later on
// the main queue as a signal, so a receiver connected after load() still hears it. GUI thread only.
namespace ads {

// Plays the video of an ad's media, in whichever media view shows it. It starts playing when a
// media view shows the video and plays it once; pausing and playing again go on from where it
// stood, playing after the end starts over.
class VideoController : public QObject {
    Q_OBJECT
public:
    bool isPlaying() const { return m_playing; }
    void play();
    void pause();

    // The media view's player reports its progress here.
    void reportStarted();
    void reportEnded();

signals:
    // The media views follow this.
    void playingChanged(bool playing);
    void videoDidEndPlaying();

private:
    bool m_playing = false;
};

// What an ad shows in its media view: a bundled picture, the bundled video, or nothing.
class MediaContent {
public:
    explicit MediaContent(HouseAdMedia media);
    ~MediaContent();
    MediaContent(const MediaContent&) = delete;
    MediaContent& operator=(const MediaContent&) = delete;

    bool hasVideoContent() const { return m_media.kind == HouseAdMedia::Kind::Video; }
    // The picture's bundled name; empty for a video or no media.
    QString mainImageName() const;
    // The bundled video ("campfire.mp4"); empty without a video.
    QString videoResource() const;
    // Width over height of the picture or the video; 0 without media.
    double aspectRatio() const;
    // Always there; it plays nothing without a video.
    VideoController* videoController() const { return m_video.get(); }

private:
    HouseAdMedia m_media;
    std::unique_ptr<VideoController> m_video;
};

// One native ad: its assets and where a click leads. Shared by the loader's receiver, the views it
// is shown in and any cache that keeps it.
class NativeAd : public QObject {
    Q_OBJECT
public:
    NativeAd(QString unitId, HouseAd content);

    QString adUnitID() const { return m_unitId; }
    const HouseAd& content() const { return m_content; }

    QString headline() const { return m_content.headline; }
    // Each of these is absent when the ad has none (empty text counts as none).
    std::optional<QString> body() const;
    std::optional<QString> callToAction() const;
    std::optional<QString> price() const;
    std::optional<QString> store() const;
    std::optional<QString> advertiser() const;
    // The icon on its tile, drawn 48 points square for `dpr`; absent when the ad names none.
    std::optional<QImage> icon(qreal dpr = 2.0) const;
    std::optional<double> starRating() const { return m_content.starRating; }
    std::shared_ptr<MediaContent> mediaContent() const { return m_media; }
    // Where a click leads: only an http or https address with a host.
    std::optional<QUrl> destination() const { return m_content.destination(); }

    // A click on the ad: its destination opens (when there is one) and the click is reported.
    void recordClick();

signals:
    void nativeAdDidRecordClick();

private:
    QString m_unitId;
    HouseAd m_content;
    std::shared_ptr<MediaContent> m_media;
};

// Loads native ads for one unit id. Each load answers once, with didReceiveNativeAd or
// didFailToReceiveAdWithError; nothing arrives once the loader is gone.
class NativeAdLoader : public QObject {
    Q_OBJECT
public:
    NativeAdLoader(QString unitId, QWidget* rootViewController, QObject* parent = nullptr);

    QString adUnitID() const { return m_unitId; }
    QWidget* rootViewController() const { return m_root; }
    void load(const AdRequest& request);
    bool isLoading() const { return m_pending > 0; }

    // The loader as a console line names it: "NativeAdLoader(<unit id>)".
    QString description() const;

signals:
    void didReceiveNativeAd(const std::shared_ptr<ads::NativeAd>& ad);
    void didFailToReceiveAdWithError(const QString& error);

private:
    QString m_unitId;
    QPointer<QWidget> m_root;
    int m_pending = 0;
};

// ---- asset views ------------------------------------------------------------------------------
// The views a layout registers. Each paints its own background; their text is a child, so a
// gradient put under a view's content (view::applyGradient) lies under the text too.

// A text asset (headline, body, price, advertiser, store): plain text on an optional plate.
class AssetLabel : public QWidget {
    Q_OBJECT
public:
    explicit AssetLabel(QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    // The text's alignment; wrapped over several lines, or kept to one line and cut with "…".
    void setAlignment(Qt::Alignment alignment);
    void setWordWrap(bool wrap);
    void setPadding(const QMargins& padding);

    // The plate: a fill (none: clear) with rounded corners.
    QColor backgroundColor() const { return m_background.color(); }
    void setBackgroundColor(const QColor& color);
    // A fill of any kind (a gradient, say, in the plate's own unit square).
    const QBrush& backgroundBrush() const { return m_background; }
    void setBackgroundBrush(const QBrush& brush);
    void setCornerRadius(double radius);
    // Rounds only the chosen corners (drawn smooth, unlike a mask).
    void setCornerShape(RoundedCorner shape);
    const RoundedCorner& cornerShape() const { return m_shape; }

    PlainLabel* textView() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlainLabel* m_label = nullptr;
    QColor m_textColor;
    QBrush m_background = QBrush(Qt::transparent);
    RoundedCorner m_shape;
};

// The call-to-action asset: a title on a fill.
class AssetButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit AssetButton(QWidget* parent = nullptr);

    QString title() const;
    // The title for the normal state.
    void setTitle(const QString& title);
    void setTitleFont(const QFont& font);
    void setTitleColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setBackgroundColor(const QColor& color);
    void setCornerRadius(double radius);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    PlainLabel* m_label = nullptr;
    QColor m_background = Qt::transparent;
    double m_radius = 0;
};

// A picture asset (icon, star rating): fitted into the view, or filling it (and cut), with
// rounded corners.
class AssetImageView : public QWidget {
    Q_OBJECT
public:
    enum class ContentMode { AspectFit, AspectFill };
    explicit AssetImageView(ContentMode mode, QWidget* parent = nullptr);

    const QImage& image() const { return m_image; }
    void setImage(const QImage& image);
    void setCornerRadius(double radius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ContentMode m_mode;
    QImage m_image;
    double m_radius = 0;
};

// Shows an ad's media content: the picture filling the view (and cut), or the video playing in it.
class MediaView : public QWidget {
    Q_OBJECT
public:
    explicit MediaView(QWidget* parent = nullptr);
    ~MediaView() override;

    std::shared_ptr<MediaContent> mediaContent() const { return m_content; }
    void setMediaContent(std::shared_ptr<MediaContent> content);
    // The view that plays the video, while one is shown.
    QWidget* videoView() const { return m_video; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<MediaContent> m_content;
    QPointer<QWidget> m_video;
    QImage m_picture;  // drawn for the current size
};

// The native-ad view: the asset views its layout registered, each may be absent. Given an ad, it
// becomes one control: a click anywhere on it (or Return or Space while it has the focus) records a
// click of the ad. Its focus ring goes round the whole ad, over its content, also while its
// call-to-action button holds the focus. Its look (a fill, rounded corners, a border drawn over its content) is set by
// the layout and by whoever styles it.
class NativeAdView : public QWidget {
    Q_OBJECT
public:
    explicit NativeAdView(QWidget* parent = nullptr);
    ~NativeAdView() override;

    AssetLabel* headlineView() const { return m_headline; }
    AssetLabel* bodyView() const { return m_body; }
    AssetLabel* priceView() const { return m_price; }
    AssetLabel* advertiserView() const { return m_advertiser; }
    AssetLabel* storeView() const { return m_store; }
    AssetButton* callToActionView() const { return m_callToAction; }
    AssetImageView* iconView() const { return m_icon; }
    AssetImageView* starRatingView() const { return m_starRating; }
    MediaView* mediaView() const { return m_media; }

    void setHeadlineView(AssetLabel* view) { m_headline = view; }
    void setBodyView(AssetLabel* view) { m_body = view; }
    void setPriceView(AssetLabel* view) { m_price = view; }
    void setAdvertiserView(AssetLabel* view) { m_advertiser = view; }
    void setStoreView(AssetLabel* view) { m_store = view; }
    void setCallToActionView(AssetButton* view);
    void setIconView(AssetImageView* view) { m_icon = view; }
    void setStarRatingView(AssetImageView* view) { m_starRating = view; }
    void setMediaView(MediaView* view) { m_media = view; }

    std::shared_ptr<NativeAd> nativeAd() const { return m_ad; }
    void setNativeAd(std::shared_ptr<NativeAd> ad);

    void setBackgroundColor(const QColor& color);
    QColor backgroundColor() const { return m_background; }
    void setCornerRadius(double radius);
    double cornerRadius() const { return m_radius; }
    void setBorder(const QColor& color, double width);
    QColor borderColor() const { return m_borderColor; }
    double borderWidth() const { return m_borderWidth; }

    // The size its layout takes: the width its fixed-size parts give it, the height its content
    // needs at that width.
    QSize fittingSize() const;

    // Steps that give the layout its colours; run now and again on every refresh().
    void addAppearanceStep(std::function<void()> step);
    // Re-applies the layout's colours for the appearance in force.
    void refresh();

    // A click of the shown ad (none: nothing happens).
    void click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // What is drawn over the content (the border, the focus ring), made when first needed.
    QWidget* borderOverlay();

    QPointer<AssetLabel> m_headline, m_body, m_price, m_advertiser, m_store;
    QPointer<AssetButton> m_callToAction;
    QPointer<AssetImageView> m_icon, m_starRating;
    QPointer<MediaView> m_media;
    std::shared_ptr<NativeAd> m_ad;
    QColor m_background = Qt::transparent;
    double m_radius = 0;
    QColor m_borderColor = Qt::transparent;
    double m_borderWidth = 0;
    QWidget* m_borderOverlay = nullptr;
    QList<std::function<void()>> m_appearanceSteps;
};

// The layouts of the app, by name: "Messages_NativeAdView", "Home_NativeAdView",
// "FullWidth_NativeAdView" and "Chat_NativeAdView". An unknown name gives none.
std::unique_ptr<NativeAdView> loadNativeAdLayout(const QString& name);

}  // namespace ads
