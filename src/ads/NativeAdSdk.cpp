/*
 * Serves house ads through a native-ad SDK surface: a NativeAdLoader takes the scripted outcome
 * for its unit id, hands it to deliverLoad, and emits either a NativeAd built from the delivered
 * HouseAd or an error text. A NativeAd exposes its assets as optionals, where blank text counts as
 * none, and owns a MediaContent whose VideoController tracks playback. The asset widgets (labels,
 * button, image views, MediaView) paint themselves and are registered in a NativeAdView.
 * setNativeAd turns that view into one focusable, clickable control whose click goes to
 * NativeAd::recordClick. A lazily made BorderOverlay draws the border and focus ring above every
 * child, and appearance steps are run once when added and again on each refresh.
 */
#include "ads/NativeAdSdk.h"

#include "ads/AdCardView.h"

#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "platform/MediaFramework.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/media/LoopingPlayer.h"
#include "ui/text/PlainLabel.h"

#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMediaPlayer>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ads {

namespace {

// Side of the icon picture in pixels; its corner radius is a fifth of it, 48 / 5 = 9.6.
constexpr int kIconSide = 48;

// A text that is empty counts as none.
std::optional<QString> present(const QString& text)
{
    // Whitespace-only text such as "  " counts as absent; any other text is returned as given,
    // untrimmed.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

void fillRounded(QPainter& p, const QRectF& rect, double radius, const QColor& color)
{
    // A fully transparent colour or an empty rect draws nothing.
    if (color.alpha() == 0 || rect.isEmpty())
        return;
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The radius is capped at half the shorter side: a 100×30 rect asked for radius 20 gets 15,
    // which gives round ends.
    const double r = std::min(radius, std::min(rect.width(), rect.height()) / 2);
    shape.addRoundedRect(rect, r, r);
    p.fillPath(shape, color);
}

// The text of an asset label: wrapped by QLabel, or kept to one line and cut with "…" to the
// width it is given.
class AssetText : public PlainLabel {
public:
    explicit AssetText(QWidget* parent) : PlainLabel(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

    // Unwrapped text asks for no minimum width, so layouts may squeeze it below its text;
    // paintEvent then cuts it to fit.
    QSize minimumSizeHint() const override
    {
        if (wordWrap())
            return PlainLabel::minimumSizeHint();
        return {0, PlainLabel::minimumSizeHint().height()};
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        if (wordWrap()) {
            PlainLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        p.setPen(palette().color(QPalette::WindowText));
        p.setFont(font());
        const QRect area = contentsRect();
        // A single line whose text is wider than the contents rect is elided on the right to that
        // width.
        p.drawText(area, int(alignment()) | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
    }
};

// Plays an ad's video once, silently, filling the view, and tells the ad's video controller how
// far it got. Like every video it plays only while it is on screen: the controller's playing
// stands while the view is hidden, and the video goes on when it shows again.
class VideoSurface : public LoopingPlayerView {
public:
    VideoSurface(const QString& resource, VideoController* controller, QWidget* parent)
        : LoopingPlayerView(resource, parent), m_controller(controller)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without a player or a controller nothing is connected and playback is not requested
        // here.
        if (!player() || !controller)
            return;
        connect(player(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus status) {
            // Only the end of the media matters: playback stops being wanted so the view does not
            // restart it, and the controller learns that it ended.
            if (status != QMediaPlayer::EndOfMedia)
                return;
            setWantsToPlay(false);
            if (m_controller)
                m_controller->reportEnded();
        });
        connect(controller, &VideoController::playingChanged, this, [this](bool playing) {
            // Playing again after the end first rewinds to the start; otherwise the ended media
            // would not run.
            if (playing && player()->mediaStatus() == QMediaPlayer::EndOfMedia)
                player()->setPosition(0);
            setWantsToPlay(playing);
        });
        // reportStarted sets the controller's state without a signal, so a later play() call finds
        // it playing and does nothing.
        controller->reportStarted();
        setWantsToPlay(true);
    }

private:
    QPointer<VideoController> m_controller;
};

}  // namespace

// ---- video ------------------------------------------------------------------------------------

void VideoController::play()
{
    // play and pause emit only on a change, so repeated calls are no-ops.
    if (m_playing)
        return;
    m_playing = true;
    emit playingChanged(true);
}

void VideoController::pause()
{
    if (!m_playing)
        return;
    m_playing = false;
    emit playingChanged(false);
}

// Marks playback as running without emitting playingChanged, so no surface is told to start again.
void VideoController::reportStarted()
{
    m_playing = true;
}

void VideoController::reportEnded()
{
    // State changes at once; videoDidEndPlaying is emitted later through the main queue.
    m_playing = false;
    // Reported from the main queue, like every callback of the SDK.
    platform::dispatch::onMain(this, [this] { emit videoDidEndPlaying(); });
}

// ---- media content ----------------------------------------------------------------------------

MediaContent::MediaContent(HouseAdMedia media) : m_media(std::move(media)), m_video(std::make_unique<VideoController>())
{
}

MediaContent::~MediaContent() = default;

QString MediaContent::mainImageName() const
{
    // Empty for video and for no media, so only image media has a main image.
    return m_media.kind == HouseAdMedia::Kind::Image ? m_media.name : QString();
}

QString MediaContent::videoResource() const
{
    // The video resource is the media name with ".mp4" appended; empty when there is no video.
    return hasVideoContent() ? m_media.name + QStringLiteral(".mp4") : QString();
}

// 0 stands for an unknown ratio: no media, or an image whose size cannot be read or whose height
// is 0. A 1200×800 image gives 1.5.
double MediaContent::aspectRatio() const
{
    switch (m_media.kind) {
    case HouseAdMedia::Kind::None:
        return 0;
    case HouseAdMedia::Kind::Video:
        return 16.0 / 9.0;  // the bundled clip's proportions
    case HouseAdMedia::Kind::Image: {
        const QSize size = assets::imageSize(m_media.name);
        return size.isValid() && size.height() > 0 ? double(size.width()) / size.height() : 0;
    }
    }
    return 0;
}

// ---- native ad --------------------------------------------------------------------------------

NativeAd::NativeAd(QString unitId, HouseAd content)
    : m_unitId(std::move(unitId)), m_content(std::move(content)), m_media(std::make_shared<MediaContent>(m_content.media))
{
}

std::optional<QString> NativeAd::body() const
{
    return present(m_content.body);
}

std::optional<QString> NativeAd::callToAction() const
{
    return present(m_content.callToAction);
}

std::optional<QString> NativeAd::price() const
{
    return present(m_content.price);
}

std::optional<QString> NativeAd::store() const
{
    return present(m_content.store);
}

std::optional<QString> NativeAd::advertiser() const
{
    return present(m_content.advertiser);
}

std::optional<QImage> NativeAd::icon(qreal dpr) const
{
    // A blank icon name gives no icon; otherwise it is drawn 48 pixels square with radius 9.6 at
    // the given pixel ratio.
    if (m_content.icon.trimmed().isEmpty())
        return std::nullopt;
    return houseAdIcon(m_content.icon, kIconSide, kIconSide / 5.0, dpr).toImage();
}

void NativeAd::recordClick()
{
    // The destination opens only if the ad has one, but the click signal is queued on the main
    // queue either way.
    if (const std::optional<QUrl> url = destination())
        platform::Application::openURL(*url);
    platform::dispatch::onMain(this, [this] { emit nativeAdDidRecordClick(); });
}

// ---- loader -----------------------------------------------------------------------------------

NativeAdLoader::NativeAdLoader(QString unitId, QWidget* rootViewController, QObject* parent)
    : QObject(parent), m_unitId(std::move(unitId)), m_root(rootViewController)
{
}

QString NativeAdLoader::description() const
{
    return QStringLiteral("NativeAdLoader(%1)").arg(m_unitId);
}

namespace {

// Whether the ad a load brings may be a video: the one it carries, else any of the catalogue.
bool mayBringVideo(const LoadOutcome& outcome)
{
    const auto isVideo = [](const HouseAd& ad) { return ad.media.kind == HouseAdMedia::Kind::Video; };
    // Only a fill can bring an ad. If the outcome names its ad, that ad's media decides; if not,
    // any video in the catalogue counts.
    if (outcome.kind != LoadOutcome::Kind::Fill)
        return false;
    if (outcome.ad)
        return isVideo(*outcome.ad);
    const QList<HouseAd>& catalogue = MobileAds::shared().catalogue();
    return std::any_of(catalogue.cbegin(), catalogue.cend(), isVideo);
}

}  // namespace

void NativeAdLoader::load(const AdRequest&)
{
    // The outcome comes from script::takeLoad for this loader's unit id; the request's contents
    // are not used.
    const LoadOutcome outcome = script::takeLoad(m_unitId);
    // The first player would have the media framework set itself up on the GUI thread (a
    // noticeable freeze on a first run); it gets ready on the global queue while the ad loads,
    // and only in a run that may show a video.
    if (mayBringVideo(outcome))
        platform::media::prepareInBackground();
    // m_pending counts loads in flight; whichever callback runs, success or failure, lowers it
    // again.
    ++m_pending;
    deliverLoad(
        outcome, this,
        [this](const HouseAd& content) {
            --m_pending;
            auto ad = std::make_shared<NativeAd>(m_unitId, content);
            // If the script gives a click delay, the ad records a click after it. The weak pointer
            // means an ad released before then is never clicked, and ad.get() is the context
            // object of the timer.
            if (const std::optional<std::chrono::milliseconds> clickAfter = script::takeClick(m_unitId)) {
                // The person clicks the ad later, if it is still around.
                platform::dispatch::after(*clickAfter, ad.get(), [weak = std::weak_ptr<NativeAd>(ad)] {
                    if (const std::shared_ptr<NativeAd> held = weak.lock())
                        held->recordClick();
                });
            }
            emit didReceiveNativeAd(ad);
        },
        [this](const QString& error) {
            --m_pending;
            emit didFailToReceiveAdWithError(error);
        });
}

// ---- asset views ------------------------------------------------------------------------------

AssetLabel::AssetLabel(QWidget* parent) : QWidget(parent)
{
    // The text sits in a margin-free layout whose margins later serve as the label's padding.
    auto* box = new QHBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    m_label = new AssetText(this);
    // Kept out of the accessibility tree until setText gives it non-blank text.
    a11y::hide(m_label);  // until it has a text
    box->addWidget(m_label);
    // Default colour until a layout sets its own.
    setTextColor(systemColors().label.resolved());
}

QString AssetLabel::text() const
{
    return m_label->text();
}

void AssetLabel::setText(const QString& text)
{
    m_label->setText(text);
    // An empty asset (the chat row's plate without an advertiser, say) has nothing to read.
    a11y::setHidden(m_label, text.trimmed().isEmpty());
}

void AssetLabel::setFont(const QFont& font)
{
    QWidget::setFont(font);
    m_label->setFont(font);
}

void AssetLabel::setTextColor(const QColor& color)
{
    m_textColor = color;
    view::setTextColor(m_label, color);
}

void AssetLabel::setAlignment(Qt::Alignment alignment)
{
    m_label->setAlignment(alignment);
}

void AssetLabel::setWordWrap(bool wrap)
{
    m_label->setWrapped(wrap);
    // A wrapped text takes the width it is given rather than asking for its own.
    QSizePolicy policy = sizePolicy();
    // Wrapped text ignores its own width and reports height-for-width, so the layout gives it a
    // width and then asks how tall it must be; unwrapped text keeps its preferred width.
    policy.setHorizontalPolicy(wrap ? QSizePolicy::Ignored : QSizePolicy::Preferred);
    policy.setHeightForWidth(wrap);
    setSizePolicy(policy);
}

void AssetLabel::setPadding(const QMargins& padding)
{
    // Padding is the inner layout's margins: the badge's (6, 1, 6, 1) puts 6 pixels either side of
    // "Ad".
    layout()->setContentsMargins(padding);
}

void AssetLabel::setBackgroundColor(const QColor& color)
{
    setBackgroundBrush(QBrush(color));
}

void AssetLabel::setBackgroundBrush(const QBrush& brush)
{
    m_background = brush;
    update();
}

void AssetLabel::setCornerRadius(double radius)
{
    setCornerShape(RoundedCorner{radius, RoundedCorner::allCorners});
}

void AssetLabel::setCornerShape(RoundedCorner shape)
{
    m_shape = shape;
    update();
}

void AssetLabel::paintEvent(QPaintEvent*)
{
    // With no brush, or a solid fully transparent one, nothing is painted; the text is drawn by
    // the child label.
    if (m_background.style() == Qt::NoBrush || (m_background.style() == Qt::SolidPattern && m_background.color().alpha() == 0))
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(m_shape.path(QRectF(rect())), m_background);
}

AssetButton::AssetButton(QWidget* parent) : QAbstractButton(parent)
{
    auto* box = new QHBoxLayout(this);
    // 10 pixels of padding either side of the centred title.
    box->setContentsMargins(10, 0, 10, 0);
    m_label = new AssetText(this);
    m_label->setAlignment(Qt::AlignCenter);
    box->addWidget(m_label);
    setTitleColor(Qt::white);
}

QString AssetButton::title() const
{
    return text();
}

void AssetButton::setTitle(const QString& title)
{
    // The button's own text backs title(), the inner label shows it, and readers hear it as the
    // button's name.
    setText(title);
    m_label->setText(title);
    setAccessibleName(title);
}

void AssetButton::setTitleFont(const QFont& font)
{
    setFont(font);
    m_label->setFont(font);
}

void AssetButton::setTitleColor(const QColor& color)
{
    view::setTextColor(m_label, color);
}

void AssetButton::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void AssetButton::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

QSize AssetButton::sizeHint() const
{
    // At least 30 high: a layout hint of 80×20 becomes 80×30.
    return layout()->sizeHint().expandedTo(QSize(0, 30));
}

void AssetButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    fillRounded(p, QRectF(rect()), m_radius, m_background);
}

AssetImageView::AssetImageView(ContentMode mode, QWidget* parent) : QWidget(parent), m_mode(mode)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AssetImageView::setImage(const QImage& image)
{
    m_image = image;
    update();
}

void AssetImageView::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
}

void AssetImageView::paintEvent(QPaintEvent*)
{
    // Nothing is drawn until there is an image and the view has an area.
    if (m_image.isNull() || rect().isEmpty())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The image's size in device-independent pixels: a 96×96 image at ratio 2 counts as 48×48.
    const QSizeF own = QSizeF(m_image.size()) / m_image.devicePixelRatio();
    if (m_radius > 0) {
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
        p.setClipPath(clip);
    }
    // AspectFill draws the part of the image that covers the whole view. AspectFit scales the
    // image to fit and centres it: 48×48 in a 60×12 view becomes 12×12 at x = 24.
    if (m_mode == ContentMode::AspectFill) {
        p.drawImage(QRectF(rect()), m_image, view::aspectFillSource(QSizeF(m_image.size()), QSizeF(size())));
        return;
    }
    const QSizeF fitted = own.scaled(QSizeF(size()), Qt::KeepAspectRatio);
    p.drawImage(QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_image);
}

// ---- media view -------------------------------------------------------------------------------

MediaView::MediaView(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

MediaView::~MediaView() = default;

void MediaView::setMediaContent(std::shared_ptr<MediaContent> content)
{
    // Setting the same content again keeps the running video and the cached picture.
    if (content == m_content)
        return;
    // Any previous video surface goes; a new one is made only for content with video, sized to the
    // view.
    delete m_video;
    m_content = std::move(content);
    m_picture = QImage();
    if (m_content && m_content->hasVideoContent()) {
        auto* video = new VideoSurface(m_content->videoResource(), m_content->videoController(), this);
        video->setGeometry(rect());
        video->show();
        m_video = video;
    }
    update();
}

void MediaView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_video)
        m_video->setGeometry(rect());
    // The cached picture was scaled for the old size, so it is dropped and drawn again on the next
    // paint.
    m_picture = QImage();
}

void MediaView::paintEvent(QPaintEvent*)
{
    if (!m_content || rect().isEmpty())
        return;
    QPainter p(this);
    // The fill shows under the picture. Content without a main image, including video, whose
    // surface is a child, shows only the fill.
    p.fillRect(rect(), systemColors().fill.resolved());
    const QString name = m_content->mainImageName();
    if (name.isEmpty())
        return;
    const qreal dpr = view::pixelRatio(p);
    // The picture is made again when none is cached or when the pixel ratio changes, for instance
    // on another screen.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != dpr) {
        // Drawn at the size that fills the view, so the cut picture stays sharp.
        const QSize own = assets::imageSize(name);
        if (!own.isValid() || own.isEmpty())
            return;
        // Scaled so that it covers the view: a 400×300 image in a 200×200 view becomes 267×200,
        // and the draw below crops the part that covers the view's pixel size.
        const QSize filled = QSizeF(own).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding).toSize();
        m_picture = assets::image(name, filled, dpr);
    }
    if (m_picture.isNull())
        return;
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(rect()), m_picture, view::aspectFillSource(QSizeF(m_picture.size()), QSizeF(size()) * dpr));
}

// ---- native-ad view ---------------------------------------------------------------------------

namespace {

// The border of a native-ad view and its focus ring, drawn over its content.
class BorderOverlay : public QWidget {
public:
    explicit BorderOverlay(NativeAdView* owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Nothing is stroked for a zero width or a transparent border colour.
        const double w = m_owner->borderWidth();
        if (w > 0 && m_owner->borderColor().alpha() != 0) {
            p.setPen(QPen(m_owner->borderColor(), w));
            p.setBrush(Qt::NoBrush);
            // The stroke is inset by half its width so it lies wholly inside the view: width 2
            // insets by 1 and lowers the radius by 1, never below 0.
            const QRectF inner = QRectF(rect()).adjusted(w / 2, w / 2, -w / 2, -w / 2);
            const double r = std::max(0.0, m_owner->cornerRadius() - w / 2);
            p.drawRoundedRect(inner, r, r);
        }
        // Round the whole ad, also while the focus is on its button.
        const QWidget* cta = m_owner->callToActionView();
        // The ring follows the whole ad's rounded rect, whichever of the view or its button has
        // focus.
        const QWidget* focused = cta && cta->hasFocus() ? cta : m_owner;
        a11y::paintFocusRing(p, focused, QRectF(rect()), m_owner->cornerRadius(), themeColors().accentColor.resolved());
    }

private:
    NativeAdView* m_owner;
};

}  // namespace

NativeAdView::NativeAdView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("nativeAdView"));
    setAccessibleName(QStringLiteral("Advertisement"));
    // Not focusable and hidden from readers until setNativeAd gives it an ad.
    setFocusPolicy(Qt::NoFocus);
    // Readers meet it once it shows an ad; till then its assets are empty.
    a11y::hide(this);
}

NativeAdView::~NativeAdView() = default;

void NativeAdView::setNativeAd(std::shared_ptr<NativeAd> ad)
{
    m_ad = std::move(ad);
    // One control while it shows an ad.
    setFocusPolicy(m_ad ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(m_ad ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(m_ad ? QStringLiteral("Advertisement: ") + m_ad->headline() : QStringLiteral("Advertisement"));
    setAccessibleDescription(m_ad ? m_ad->body().value_or(QString()) : QString());
    a11y::setHidden(this, !m_ad);
    // The overlay is created once an ad is set so that the focus ring has somewhere to be drawn.
    if (m_ad)
        borderOverlay();  // where its focus ring shows
}

void NativeAdView::setCallToActionView(AssetButton* view)
{
    m_callToAction = view;
    // The focus ring goes round the whole ad also while the focus is on the button.
    if (view)
        view->installEventFilter(this);
}

QWidget* NativeAdView::borderOverlay()
{
    // Made on first use, covering the whole view; resizeEvent keeps it matched to the view's size.
    if (!m_borderOverlay) {
        m_borderOverlay = new BorderOverlay(this);
        m_borderOverlay->setGeometry(rect());
        m_borderOverlay->show();
    }
    return m_borderOverlay;
}

void NativeAdView::setBackgroundColor(const QColor& color)
{
    m_background = color;
    update();
}

void NativeAdView::setCornerRadius(double radius)
{
    m_radius = radius;
    update();
    if (m_borderOverlay)
        m_borderOverlay->update();
}

void NativeAdView::setBorder(const QColor& color, double width)
{
    m_borderColor = color;
    m_borderWidth = width;
    // Setting a border creates the overlay if needed and lifts it above the content.
    borderOverlay()->raise();
    m_borderOverlay->update();
}

QSize NativeAdView::fittingSize() const
{
    QLayout* box = layout();
    if (!box)
        return size();
    // Texts set a moment ago have not reached the outer layouts yet (that waits for the event
    // loop): every layout inside is measured afresh.
    for (QWidget* child : findChildren<QWidget*>()) {
        if (QLayout* inner = child->layout())
            inner->invalidate();
    }
    box->invalidate();
    box->activate();
    // The width is the larger of the hint and the minimum; the height then comes from
    // height-for-width when any wrapped label asks for it, so wrapped text is measured at that
    // width.
    const int width = std::max(box->sizeHint().width(), box->minimumSize().width());
    const int height = box->hasHeightForWidth() ? box->totalHeightForWidth(width) : box->sizeHint().height();
    return {width, std::max(height, box->minimumSize().height())};
}

void NativeAdView::addAppearanceStep(std::function<void()> step)
{
    // A step runs once at once and is kept; refresh runs every kept step again, in the order they
    // were added.
    step();
    m_appearanceSteps.append(std::move(step));
}

void NativeAdView::refresh()
{
    for (const std::function<void()>& step : std::as_const(m_appearanceSteps))
        step();
    update();
}

void NativeAdView::click()
{
    // Without an ad a click does nothing.
    if (m_ad)
        m_ad->recordClick();
}

void NativeAdView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    fillRounded(p, QRectF(rect()), m_radius, m_background);
}

void NativeAdView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_borderOverlay)
        m_borderOverlay->setGeometry(rect());
}

void NativeAdView::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a left-button release inside the view counts as a click, so dragging off the ad cancels
    // it; anything else goes to QWidget.
    if (m_ad && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void NativeAdView::keyPressEvent(QKeyEvent* event)
{
    // Return, Enter and Space click the ad, the same as the mouse.
    if (m_ad && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool NativeAdView::eventFilter(QObject* watched, QEvent* event)
{
    // Repaints the overlay so the focus ring appears or disappears as focus moves on or off the
    // button.
    if (watched == m_callToAction && m_borderOverlay
        && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_borderOverlay->update();
    return QWidget::eventFilter(watched, event);
}

bool NativeAdView::event(QEvent* event)
{
    // The border stays over children added later.
    if (event->type() == QEvent::ChildAdded && m_borderOverlay)
        platform::dispatch::onMain(m_borderOverlay, [overlay = m_borderOverlay] { overlay->raise(); });
    return QWidget::event(event);
}

}  // namespace ads
