/*
 * Draws the app's own house-ad banner: a faint white rounded card with an icon, wrapped title and
 * description, an "AD" badge, a trade mark and a call-to-action plate. refresh() reads the texts
 * and icon link from the app configuration and the destination from the published configuration,
 * then decides whether the card is a link. Icon downloads go through loadIcon, which drops stale
 * answers. Clicks and keys funnel into open(), which does nothing without a destination. The child
 * labels pass mouse events through, so any click reaches this widget.
 */
#include "ads/LocalBannerView.h"

#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Application.h"
#include "platform/Http.h"
#include "platform/WebImage.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <functional>

namespace {

// Radius of the card outline drawn in paintEvent; the icon uses its own smaller radius.
constexpr double kCornerRadius = 16;
constexpr double kIconRadius = 6;

// A label on a rounded plate, painted by `fill` for the plate's rectangle.
class PlateLabel : public PlainLabel {
public:
    // The fill is asked for a brush at each paint, with the current rectangle, so gradients
    // stretch with the label and theme colours are resolved afresh.
    PlateLabel(double radius, std::function<QBrush(const QRectF&)> fill, QWidget* parent)
        : PlainLabel(parent), m_radius(radius), m_fill(std::move(fill))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        {
            // The painter lives in its own scope so it has ended before PlainLabel paints the
            // text, because a widget can have only one active painter at a time.
            QPainter p(this);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath plate;
            plate.addRoundedRect(QRectF(rect()), m_radius, m_radius);
            p.fillPath(plate, m_fill(QRectF(rect())));
        }
        PlainLabel::paintEvent(event);
    }

private:
    double m_radius;
    std::function<QBrush(const QRectF&)> m_fill;
};

// The icon: the downloaded picture filling a rounded square, or nothing.
class IconView : public QWidget {
public:
    // The image is owned by the banner and only pointed to here, so replacing the banner's QImage
    // followed by update() is enough to show a new picture.
    IconView(const QImage* image, QWidget* parent) : QWidget(parent), m_image(image)
    {
        setFixedSize(LocalBannerView::kIconSide, LocalBannerView::kIconSide);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Until a download arrives the view stays blank but keeps its fixed 40 by 40 size, so the
        // layout does not jump.
        if (m_image->isNull())
            return;
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), kIconRadius, kIconRadius);
        p.setClipPath(clip);
        // The source rectangle comes from view::aspectFillSource of the picture size and the view
        // size, then the rounded clip cuts it to the square.
        p.drawImage(QRectF(rect()), *m_image, view::aspectFillSource(QSizeF(m_image->size()), QSizeF(size())));
    }

private:
    const QImage* m_image;
};

// A text of the card; clicks on it go to the card.
PlainLabel* textLabel(const QFont& font, QWidget* parent)
{
    auto* label = new PlainLabel(parent);
    label->setFont(font);
    // Transparent for the mouse so a press and release on the text reach the banner, which opens
    // the link.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

}  // namespace

LocalBannerView::LocalBannerView(AdContext context, QWidget* parent) : QWidget(parent), m_context(std::move(context))
{
    setObjectName(QStringLiteral("localBanner"));
    setAttribute(Qt::WA_TranslucentBackground);

    auto* outer = new QVBoxLayout(this);
    // The 1-point outer padding, then the card's own 6 and 16.
    outer->setContentsMargins(17, 7, 17, 7);
    outer->setSpacing(2);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    // The icon view is given the address of m_icon, so loadIcon only has to replace m_icon and
    // call update on the view.
    m_iconView = new IconView(&m_icon, this);
    top->addWidget(m_iconView, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_title = textLabel(systemFont(16, QFont::Bold), this);
    m_title->setWrapped(true);
    m_description = textLabel(systemFont(12, QFont::Light), this);
    m_description->setWrapped(true);
    texts->addWidget(m_title);
    texts->addWidget(m_description);
    top->addLayout(texts, 1);
    outer->addLayout(top);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    // The badge plate has a radius of 2 and is filled with the theme background, looked up each
    // time the badge paints.
    m_badge = new PlateLabel(2, [](const QRectF&) { return QBrush(themeColors().background.resolved()); }, this);
    m_badge->setText(QStringLiteral("AD"));
    m_badge->setFont(systemFont(12, QFont::Light));
    m_badge->setMargin(2);
    bottom->addWidget(m_badge, 0, Qt::AlignVCenter);
    m_tradeMark = textLabel(systemFont(12, QFont::Light), this);
    m_tradeMark->setWrapped(true);
    bottom->addWidget(m_tradeMark, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    m_callToAction = new PlateLabel(
        4,
        [](const QRectF& r) {
            QLinearGradient fade(r.topLeft(), r.bottomLeft());
            // The call-to-action plate fades from white at alpha 204 (80%) at the top to opaque
            // white at the bottom.
            fade.setColorAt(0, QColor(255, 255, 255, 204));
            fade.setColorAt(1, Qt::white);
            return QBrush(fade);
        },
        this);
    m_callToAction->setFont(systemFont(12, QFont::Light));
    m_callToAction->setMargin(4);
    bottom->addWidget(m_callToAction, 0, Qt::AlignVCenter);
    outer->addLayout(bottom);

    // Both a configuration change and an appearance change rerun refresh(), which resets texts,
    // colours, icon and link state together.
    m_context.configuration.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void LocalBannerView::refresh()
{
    const PremiumBannerConfig texts = Constants::appConfiguration().premium_banner;
    m_title->setText(texts.title);
    m_description->setText(texts.description);
    m_tradeMark->setText(texts.trade_mark);
    m_callToAction->setText(texts.call_to_action);
    // An empty call to action hides its plate rather than leaving a blank one on the bottom row.
    m_callToAction->setVisible(!texts.call_to_action.isEmpty());
    for (PlainLabel* white : {m_title, m_description, m_tradeMark}) {
        view::setTextColor(white, Qt::white);
        a11y::setHidden(white, white->text().isEmpty());  // an empty text is nothing to read
    }
    view::setTextColor(m_badge, themeColors().primary.resolved());
    view::setTextColor(m_callToAction, themeColors().accentColor.resolved());
    loadIcon(texts.icon);

    // The link comes from the published configuration; only a web address makes the card a link.
    const std::optional<AppConfiguration> published = m_context.configuration.get();
    const QString link = published ? published->premium_banner.destination_link : QString();
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    // Anything isWebAddress rejects leaves no destination: a missing or empty link, or one that
    // fails strict parsing. The card then stays inert.
    m_destination = platform::http::isWebAddress(url) ? std::optional<QUrl>(url) : std::nullopt;
    // Without a destination the card takes no focus, lets clicks through to what lies beneath and
    // shows the arrow cursor.
    setFocusPolicy(m_destination ? Qt::StrongFocus : Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents, !m_destination);
    setCursor(m_destination ? Qt::PointingHandCursor : Qt::ArrowCursor);
    setAccessibleName(texts.title.isEmpty() ? QStringLiteral("Advertisement") : texts.title);
    setAccessibleDescription(texts.description);
    update();
}

void LocalBannerView::loadIcon(const QString& link)
{
    // The same link as before returns at once, so an appearance refresh neither clears the current
    // picture nor starts another download.
    if (link == m_iconLink)
        return;
    m_iconLink = link;
    // The old picture is cleared before the new request, so a previous icon never shows under a
    // new link.
    m_icon = QImage();
    m_iconView->update();
    const std::optional<QUrl> url = platform::WebImage::parseAddress(link);
    if (!url)
        return;  // no picture: the icon stays empty at its size
    platform::WebImage::load(*url, this, [this, link](const platform::Result<QImage>& image) {
        // The captured link guards against stale answers. If A is requested and then B, A's reply
        // finds m_iconLink equal to B and is dropped. Failed loads are dropped too.
        if (link != m_iconLink || !image)
            return;
        m_icon = *image;
        m_iconView->update();
    });
}

void LocalBannerView::open()
{
    if (m_destination)
        platform::Application::openURL(*m_destination);
}

void LocalBannerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline is inset by 1, so even the 2-wide focus pen, centred on the path, stays inside
    // the widget.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    p.fillPath(shape, QColor(255, 255, 255, 31));
    const bool ring = a11y::showsFocusRing(this);
    // With the focus ring showing, the outline turns brighter and twice as thick.
    p.setPen(QPen(ring ? QColor(255, 255, 255, 200) : QColor(255, 255, 255, 51), ring ? 2 : 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

void LocalBannerView::mousePressEvent(QMouseEvent* event)
{
    // Accepting the press makes this widget receive the matching release.
    event->accept();  // the release opens the link
}

void LocalBannerView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release outside the card, after dragging away, does not open the link.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        open();
}

void LocalBannerView::keyPressEvent(QKeyEvent* event)
{
    // Without a destination these keys fall through to QWidget like every other key, so Tab and
    // the rest keep their usual handling.
    if (m_destination && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}
