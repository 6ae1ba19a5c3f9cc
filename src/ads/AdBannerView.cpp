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

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace ads {

namespace {

constexpr int kLeaderboardWidth = 728;
constexpr int kMargin = 12;
constexpr int kCallToActionHeight = 30;

}  // namespace

AdSize anchoredAdaptiveBannerAdSize(int width)
{
    width = std::max(0, width);
    return {width, width >= kLeaderboardWidth ? 90 : 50};
}

AdBannerView::AdBannerView(AdSize size, QWidget* parent) : QWidget(parent), m_size(size)
{
    setObjectName(QStringLiteral("adBannerView"));
    resize(size.width, size.height);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Nothing to click or focus until an ad is there.
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Advertisement"));
    // Drawn in the colours of the appearance in force.
    view::followAppearance(this, [this] {
        m_picture = QPixmap();
        update();
    });
}

AdBannerView::~AdBannerView() = default;

void AdBannerView::setAdSize(AdSize size)
{
    if (size == m_size)
        return;
    m_size = size;
    resize(size.width, size.height);
    updateGeometry();
}

void AdBannerView::load(const AdRequest&)
{
    const LoadOutcome outcome = script::takeLoad(m_unitId);
    deliverLoad(
        outcome, this, [this](const HouseAd& ad) { display(ad, script::takeClick(m_unitId)); },
        [this](const QString& error) { emit bannerViewDidFailToReceiveAdWithError(error); });
}

void AdBannerView::display(const HouseAd& ad, std::optional<std::chrono::milliseconds> clickAfter)
{
    m_ad = ad;
    m_icon = QPixmap();
    m_picture = QPixmap();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Advertisement: ") + ad.headline);
    update();
    emit bannerViewDidReceiveAd();
    if (clickAfter)
        platform::dispatch::after(*clickAfter, this, [this] { click(); });
}

void AdBannerView::click()
{
    if (!m_ad)
        return;
    if (const std::optional<QUrl> url = m_ad->destination())
        platform::Application::openURL(*url);
    // Reported from the main queue, like every callback of the SDK.
    platform::dispatch::onMain(this, [this] { emit bannerViewDidRecordClick(); });
}

void AdBannerView::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_ad && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        click();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void AdBannerView::keyPressEvent(QKeyEvent* event)
{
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
    if (m_picture.isNull() || m_picture.devicePixelRatio() != dpr || m_picture.deviceIndependentSize() != QSizeF(size())) {
        m_picture = QPixmap((QSizeF(size()) * dpr).toSize());
        m_picture.setDevicePixelRatio(dpr);
        m_picture.fill(Qt::transparent);
        QPainter picture(&m_picture);
        drawBanner(picture, dpr);
    }
    p.drawPixmap(QPointF(0, 0), m_picture);
    a11y::paintFocusRing(p, this, QRectF(rect()), 0, themeColors().accentColor.resolved());
}

void AdBannerView::drawBanner(QPainter& p, qreal dpr)
{
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const ThemeColors& colors = themeColors();
    p.fillRect(rect(), colors.cardColor.resolved());
    p.fillRect(QRectF(0, 0, width(), 1.0), systemColors().fill.resolved());

    // Icon, then the headline over the mark and the advertiser, then the call to action.
    const int iconSide = std::clamp(height() - 16, 0, 56);
    if (m_icon.isNull() || m_icon.devicePixelRatio() != dpr || m_icon.deviceIndependentSize().toSize() != QSize(iconSide, iconSide))
        m_icon = houseAdIcon(m_ad->icon, iconSide, iconSide / 4.0, dpr);
    p.drawPixmap(QPointF(kMargin, (height() - iconSide) / 2.0), m_icon);

    const QFont ctaFont = systemFont(13, QFont::Bold);
    const int ctaTextWidth = QFontMetrics(ctaFont).horizontalAdvance(m_ad->callToAction);
    const int ctaWidth = std::min(ctaTextWidth + 24, width() / 3);
    const QRectF cta(width() - kMargin - ctaWidth, (height() - kCallToActionHeight) / 2.0, ctaWidth,
                     kCallToActionHeight);
    QPainterPath capsule;
    capsule.addRoundedRect(cta, cta.height() / 2, cta.height() / 2);
    p.fillPath(capsule, orangeGradient());
    p.setPen(Qt::white);
    p.setFont(ctaFont);
    p.drawText(cta, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(ctaFont).elidedText(m_ad->callToAction, Qt::ElideRight, ctaWidth - 12));

    const double textLeft = kMargin + iconSide + 10;
    const double textWidth = std::max(0.0, cta.left() - 10 - textLeft);
    const QFont headlineFont = systemFont(14, QFont::Bold);
    const QFont smallFont = systemFont(12);
    const double headlineHeight = QFontMetricsF(headlineFont).height();
    const double lineHeight = 16;
    const double top = (height() - headlineHeight - 2 - lineHeight) / 2.0;
    p.setPen(colors.primary.resolved());
    p.setFont(headlineFont);
    p.drawText(QRectF(textLeft, top, textWidth, headlineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(headlineFont).elidedText(m_ad->headline, Qt::ElideRight, static_cast<int>(textWidth)));
    const QRectF badge(textLeft, top + headlineHeight + 2, 22, 14);
    paintAdBadge(p, badge);
    p.setPen(colors.secondary.resolved());
    p.setFont(smallFont);
    const double advertiserLeft = badge.right() + 6;
    const double advertiserWidth = std::max(0.0, textLeft + textWidth - advertiserLeft);
    p.drawText(QRectF(advertiserLeft, badge.top() - 1, advertiserWidth, lineHeight),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(smallFont).elidedText(m_ad->advertiser, Qt::ElideRight, static_cast<int>(advertiserWidth)));
}

}  // namespace ads
