/*
 * Draws and drives a banner ad strip. load() fetches an outcome for the unit id and passes it to
 * deliverLoad, whose success path stores the ad through display() and whose failure path emits the
 * error signal. display() turns on focus and the hand cursor, clears both cached pixmaps and may
 * schedule a delayed click. paintEvent renders the whole strip once into m_picture through
 * drawBanner, which places its parts with layOut(), and then only copies that picture until the
 * size, pixel ratio or appearance changes. Mouse release and Return, Enter or Space all lead to
 * click().
 */
#include "ads/AdBannerView.h"

#include "ads/AdCardView.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Application.h"
#include "platform/Dispatch.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/text/WrappedText.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ads {

namespace {

constexpr int kLeaderboardWidth = 728;
// Inset of the icon from the left edge and of the call-to-action capsule from the right edge.
constexpr int kMargin = 12;
// Fixed height of the capsule, which is centred vertically in the strip.
constexpr int kCallToActionHeight = 30;
// Height of the "Ad" mark under the headline, and also the row height kept under a two-line
// headline.
constexpr int kBadgeHeight = 14;

}  // namespace

AdSize anchoredAdaptiveBannerAdSize(int width)
{
    // Clamping first keeps the width non-negative: -5 gives {0, 50}.
    width = std::max(0, width);
    // Worked: 727 gives {727, 50}, and 728 gives {728, 90}.
    return {width, width >= kLeaderboardWidth ? 90 : 50};
}

AdBannerView::AdBannerView(AdSize size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setObjectName(QStringLiteral("adBannerView"));
    resize(size.width, size.height);
    // Layouts may stretch the width, but the height stays the ad size's.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Nothing to click or focus until an ad is there.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Advertisement"));
    // Drawn in the colours of the appearance in force.
    view::followAppearance(this, [this] {
        // Dropping the cached picture makes the next paint redraw it in the new colours. The icon
        // cache stays, because its fill colour is fixed.
        m_picture = QPixmap();
        update();
    });
}

AdBannerView::~AdBannerView() = default;

void AdBannerView::setAdSize(AdSize size)
{
    // An unchanged size skips both the resize and the geometry notice.
    if (size == m_size)
        return;
    m_size = size;
    // resize changes the widget now. updateGeometry tells the parent layout that sizeHint, which
    // reads m_size, has changed. The new size also fails paintEvent's cache check, so the picture
    // is redrawn.
    resize(size.width, size.height);
    updateGeometry();
}

void AdBannerView::load(const AdRequest&)
{
    // The outcome comes from script::takeLoad for the current unit id; the request's contents play
    // no part.
    const LoadOutcome outcome = script::takeLoad(m_unitId);
    // On a fill, display() also gets script::takeClick's optional delay. On a failure, only the
    // error signal goes out.
    deliverLoad(
        outcome, this, [this](const HouseAd& ad) { display(ad, script::takeClick(m_unitId)); },
        [this](const QString& error) { emit bannerViewDidFailToReceiveAdWithError(error); });
}

void AdBannerView::display(const HouseAd& ad, std::optional<std::chrono::milliseconds> clickAfter)
{
    // Replacing the ad clears both caches, so the next paint lays out and draws the new content.
    m_ad = ad;
    m_icon = QPixmap();
    m_picture = QPixmap();
    // Matches the constructor's NoFocus: the banner becomes focusable and shows a hand cursor only
    // once an ad is there.
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Advertisement: ") + ad.headline);
    update();
    emit bannerViewDidReceiveAd();
    // With a delay from the script, the banner clicks itself after that time, just as a person's
    // click would.
    if (clickAfter)
        platform::dispatch::after(*clickAfter, this, [this] { click(); });
}

void AdBannerView::click()
{
    if (!m_ad)
        return;
    // A link opens only when destination() yields a URL, but the click is reported either way.
    if (const std::optional<QUrl> url = m_ad->destination())
        platform::Application::openURL(*url);
    // Reported from the main queue, like every callback of the SDK.
    platform::dispatch::onMain(this, [this] { emit bannerViewDidRecordClick(); });
}

void AdBannerView::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must be the left button and still inside the banner, so a press dragged off the
    // strip does not count.
    if (m_ad && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AdBannerView::keyPressEvent(QKeyEvent* event)
{
    // Keyboard activation takes the same path as a mouse click.
    if (m_ad && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void AdBannerView::paintEvent(QPaintEvent*)
{
    if (!m_ad)
        return;  // an empty banner is clear
    QPainter p(this);
    // Drawn once for its size, pixel ratio and look, and copied on every repaint after (a banner
    // over something that moves is repainted often).
    const qreal dpr = view::pixelRatio(p);
    // The picture is rebuilt when it is missing (after display, an appearance change or a first
    // paint), when the pixel ratio differs, or when the widget's logical size no longer matches
    // it.
    if (m_picture.isNull() || m_picture.devicePixelRatio() != dpr || m_picture.deviceIndependentSize() != QSizeF(size())) {
        // The backing pixmap is the logical size times the ratio: a 320×50 banner at ratio 2 gets
        // a 640×100 pixmap.
        m_picture = QPixmap((QSizeF(size()) * dpr).toSize());
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        drawBanner(picture, dpr);
    }
    p.drawPixmap(QPointF(0, 0), m_picture);
    // The focus ring is painted live over the copy and stays out of the cache, so a change of
    // focus needs only a repaint, not a redraw.
    a11y::paintFocusRing(p, this, QRectF(rect()), 0, themeColors().accentColor.resolved());
}

// Where the parts of a banner stand at its size: the icon, then the headline (on two lines when
// one does not hold it) over the mark and the advertiser, then the call to action.
struct AdBannerView::Layout {
    // Side of the square icon; it stays 0 when there is no ad.
    int iconSide = 0;
    QRectF cta;
    // Call-to-action text, elided to fit inside the capsule.
    QString ctaText;
    wrapped::Lines headline;
    QRectF headlineBox;
    QRectF badge;
    QRectF advertiserBox;
    // Advertiser name, elided to its box.
    QString advertiserText;
    bool cut = false;  // some text does not show whole
};

AdBannerView::Layout AdBannerView::layOut() const
{
    Layout out;
    if (!m_ad)
        return out;
    // Leaves 8 points above and below, capped at 56: a 50-high banner gives 34, and a 90-high one
    // gives 56 (74 clamped).
    out.iconSide = std::clamp(height() - 16, 0, 56);

    const QFontMetrics ctaMetrics(ctaFont());
    const int ctaTextWidth = ctaMetrics.horizontalAdvance(m_ad->callToAction);
    // Text width plus 12 points on each side, but never more than a third of the banner: at most
    // 106 on a 320-wide banner.
    const int ctaWidth = std::min(ctaTextWidth + 24, width() / 3);
    out.cta = QRectF(width() - kMargin - ctaWidth, (height() - kCallToActionHeight) / 2.0, ctaWidth, kCallToActionHeight);
    // Elides to 6 points inside each end of the capsule.
    out.ctaText = ctaMetrics.elidedText(m_ad->callToAction, Qt::ElideRight, ctaWidth - 12);

    const double textLeft = kMargin + out.iconSide + 10;
    // The text column runs from 10 points after the icon to 10 points before the capsule, and is
    // at least 1 wide so wrapping never gets a zero or negative width.
    const double textWidth = std::max(1.0, out.cta.left() - 10 - textLeft);
    // The mark's line under the headline; the headline takes a second line where the banner's
    // height has room for it.
    const double lineHeight = 16;
    const double headlineLine = QFontMetricsF(headlineFont()).height();
    // Headline lines that fit above the badge row, held to 1 or 2. If a headline line were 18
    // high, a 50-high banner would give (50-2-14)/18 = 1.88, so 1.
    const int maxLines = std::clamp(int((height() - 2 - kBadgeHeight) / headlineLine), 1, 2);
    out.headline = wrapped::layOut(m_ad->headline, headlineFont(), textWidth, maxLines);
    // Under one line the advertiser row takes 16 points; under two lines, the badge's 14.
    const double textHeight = out.headline.height() + 2 + (maxLines > 1 ? kBadgeHeight : lineHeight);
    // Centres the text block vertically. top goes negative when the block is taller than the
    // banner, and cut then reports it.
    const double top = (height() - textHeight) / 2.0;
    out.headlineBox = QRectF(textLeft, top, textWidth, out.headline.height());
    out.badge = QRectF(textLeft, out.headlineBox.bottom() + 2, 22, kBadgeHeight);
    const double advertiserLeft = out.badge.right() + 6;
    // The advertiser box may shrink to zero width when the badge reaches the column's end.
    const double advertiserWidth = std::max(0.0, textLeft + textWidth - advertiserLeft);
    out.advertiserBox = QRectF(advertiserLeft, out.badge.top() - 1, advertiserWidth, lineHeight);
    out.advertiserText =
        QFontMetrics(smallFont()).elidedText(m_ad->advertiser, Qt::ElideRight, static_cast<int>(advertiserWidth));
    // cut is set when any text was elided, wrapping ran out of lines, a line is wider than the
    // column, or the block is taller than the banner.
    out.cut = out.ctaText != m_ad->callToAction || out.headline.cut || out.headline.widest > textWidth ||
              out.advertiserText != m_ad->advertiser || textHeight > height();
    return out;
}

QFont AdBannerView::ctaFont()
{
    // The fonts are static, so layOut (const) measures with exactly the fonts drawBanner paints
    // with.
    return systemFont(13, QFont::Bold);
}

QFont AdBannerView::headlineFont()
{
    return systemFont(14, QFont::Bold);
}

QFont AdBannerView::smallFont()
{
    return systemFont(12);
}

bool AdBannerView::showsTextsWhole() const
{
    // Runs a full layout on each call; nothing is cached.
    return !layOut().cut;
}

void AdBannerView::drawBanner(QPainter& p, qreal dpr)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const ThemeColors& colors = themeColors();
    // The card colour fills the strip, then a 1-point line runs along its top edge.
    p.fillRect(rect(), colors.cardColor.resolved());
    p.fillRect(QRectF(0, 0, width(), 1.0), systemColors().fill.resolved());

    const Layout layout = layOut();
    const int iconSide = layout.iconSide;
    // The icon is rebuilt only when it was cleared, or its ratio or side changed.
    if (m_icon.isNull() || m_icon.devicePixelRatio() != dpr || m_icon.deviceIndependentSize().toSize() != QSize(iconSide, iconSide))
        m_icon = houseAdIcon(m_ad->icon, iconSide, iconSide / 4.0, dpr);
    p.drawPixmap(QPointF(kMargin, (height() - iconSide) / 2.0), m_icon);

    QPainterPath capsule;
    // A radius of half the height makes the capsule's ends fully round.
    capsule.addRoundedRect(layout.cta, layout.cta.height() / 2, layout.cta.height() / 2);
    p.fillPath(capsule, orangeGradient());
    p.setPen(Qt::white);
    p.setFont(ctaFont());
    p.drawText(layout.cta, Qt::AlignCenter | Qt::TextSingleLine, layout.ctaText);

    p.setPen(colors.primary.resolved());
    p.setFont(headlineFont());
    wrapped::paint(p, layout.headline, layout.headlineBox);
    paintAdBadge(p, layout.badge);
    p.setPen(colors.secondary.resolved());
    p.setFont(smallFont());
    p.drawText(layout.advertiserBox, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, layout.advertiserText);
}

}  // namespace ads
