/*
 * Draws a sender's avatar as a picture, initials on a gradient, or nothing, chosen from what the
 * last setSender stored. setSender keeps the sender's fields and refetches the picture only when
 * the icon's presence or address changes. loadPicture takes a cached image at once or downloads
 * one, keeping the result only if the address still matches. paintEvent reads those fields on
 * every paint, drawing the shadow first, then the clipped content, then the outlines and the dot
 * on top.
 */
#include "numbers_ui/SenderAvatarView.h"

#include "ui/effects/SoftShadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/WebImage.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"

namespace {

// Room kept around an avatar with ring and shadow: the shadow's blur and its offset.
constexpr int kShadowMargin = 6;
// A blur of 3 plus an offset of 2 fits within the margin of 6.
constexpr qreal kShadowRadius = 3;
constexpr QPointF kShadowOffset{2, 2};
// The dot is a 10-wide disc inside a 2-wide ring, 14 across in all.
constexpr int kDotSide = 10;
constexpr int kDotRing = 2;

QPainterPath outline(const QRectF& box, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(box, radius, radius);
    return path;
}

}  // namespace

SenderAvatarView::Style SenderAvatarView::cardStyle()
{
    Style s;
    s.side = 60;
    s.cornerRadius = 22;
    s.initialsSize = 20;
    s.statusDot = true;
    return s;
}

SenderAvatarView::Style SenderAvatarView::messageStyle()
{
    Style s;
    s.side = 28;
    s.cornerRadius = 14;
    s.initialsSize = 12.5;
    s.outlinePicture = false;
    s.ringAndShadow = true;
    return s;
}

SenderAvatarView::Style SenderAvatarView::headerStyle()
{
    Style s;
    s.side = 40;
    s.cornerRadius = 16;
    s.initialsSize = 18;
    return s;
}

SenderAvatarView::SenderAvatarView(Style style, QWidget* parent) : QWidget(parent), m_style(std::move(style))
{
    // The avatar takes no taps and is hidden from accessibility. An appearance change only needs a
    // repaint, because colours are resolved while painting.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(sizeHint());
    a11y::hide(this);
    view::followAppearance(this, [this] { update(); });
}

QSize SenderAvatarView::sizeHint() const
{
    // Ring and shadow add a margin of 6 on each side, so the 28 message avatar's view is 40 by 40.
    const int extra = m_style.ringAndShadow ? 2 * kShadowMargin : 0;
    return {m_style.side + extra, m_style.side + extra};
}

QRect SenderAvatarView::avatarRect() const
{
    const int inset = m_style.ringAndShadow ? kShadowMargin : 0;
    return {inset, inset, m_style.side, m_style.side};
}

void SenderAvatarView::setSender(const SMSSender& sender)
{
    // A sender with an icon shows its picture (or the placeholder while, or when, it does not
    // load), never its initials.
    const bool hasIcon = sender.icon.has_value();
    // An address that does not parse leaves m_url empty while m_hasIcon is true, so the
    // placeholder shows and nothing loads.
    const std::optional<QUrl> url = hasIcon ? platform::WebImage::parseAddress(*sender.icon) : std::nullopt;
    if (hasIcon == m_hasIcon && url == m_url && sender.light == m_light && sender.dark == m_dark &&
        sender.iconText == m_iconText)
        return;
    // A change of colours or text only repaints; the old picture is dropped only for a new address
    // or a change in icon presence.
    const bool newPicture = hasIcon != m_hasIcon || url != m_url;
    m_hasIcon = hasIcon;
    m_url = url;
    m_light = sender.light;
    m_dark = sender.dark;
    m_iconText = sender.iconText;
    if (newPicture) {
        m_picture = QImage();
        loadPicture();
    }
    update();
}

void SenderAvatarView::loadPicture()
{
    if (!m_url)
        return;
    const QUrl url = *m_url;
    const qreal scale = 2.0;
    // A cache hit needs no update here, because setSender repaints right after.
    const QImage cached = platform::WebImage::cached(url, scale);
    if (!cached.isNull()) {
        m_picture = cached;
        return;
    }
    platform::WebImage::load(
        url, this,
        [this, url](const platform::Result<QImage>& image) {
            // A result for an address that a later setSender has replaced is dropped, and a
            // failure leaves the placeholder.
            if (image && m_url == url) {
                m_picture = image.value();
                update();
            }
        },
        scale, QSize(m_style.side, m_style.side) * scale);
}

SenderAvatarView::Kind SenderAvatarView::kind() const
{
    // An icon wins even before its picture has loaded; initials need both gradient colours.
    if (m_hasIcon)
        return Kind::Picture;
    if (m_light && m_dark)
        return Kind::Initials;
    return Kind::Empty;
}

QString SenderAvatarView::initials() const
{
    return m_iconText ? m_iconText->toUpper() : QStringLiteral("--");
}

void SenderAvatarView::setDotRing(const QColor& color)
{
    if (color == m_style.dotRing)
        return;
    m_style.dotRing = color;
    update();
}

void SenderAvatarView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF box(avatarRect());
    const QPainterPath shape = outline(box, m_style.cornerRadius);

    // It is drawn before the clip, so the shadow can fall into the margin outside the outline.
    if (m_style.ringAndShadow) {
        softshadow::paint(p, box, softshadow::CornerRadii::all(m_style.cornerRadius), QColor(0, 0, 0, int(0.12 * 255)),
                          kShadowRadius, kShadowOffset);
    }

    const Kind shown = kind();
    p.save();
    p.setClipPath(shape);
    if (shown == Kind::Picture) {
        if (m_picture.isNull()) {
            p.fillRect(box, withOpacity(themeColors().labelColor.resolved(), 0.1));
        } else {
            const QSizeF natural = m_picture.deviceIndependentSize();
            // The image fills the box and is centred, and the clip crops the rest: an image of
            // natural size 120 by 80 in a 60 box scales by 0.75 to 90 by 60, losing 15 on each
            // side.
            const qreal scale = std::max(box.width() / natural.width(), box.height() / natural.height());
            const QSizeF drawn = natural * scale;
            p.drawImage(QRectF(box.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn), m_picture);
        }
        if (!m_style.outlinePicture)
            p.fillRect(box, QColor(0, 0, 0, int(0.05 * 255)));
    } else if (shown == Kind::Initials) {
        QLinearGradient gradient(box.topLeft(), box.bottomLeft());
        gradient.setColorAt(0, *m_light);
        gradient.setColorAt(1, *m_dark);
        p.fillRect(box, gradient);
        p.setPen(Qt::white);
        p.setFont(systemFont(m_style.initialsSize, QFont::Bold));
        p.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, initials());
    }
    // Dropping the clip lets the strokes and the dot below reach the edge of the box.
    p.restore();

    if (shown == Kind::Picture && m_style.outlinePicture) {
        p.setPen(QPen(QColor(0, 0, 0, int(0.1 * 255)), 1));
        p.setBrush(Qt::NoBrush);
        // The outline is inset by half the pen width so the stroke lies inside the box.
        p.drawPath(outline(box.adjusted(0.5, 0.5, -0.5, -0.5), m_style.cornerRadius));
    }
    if (m_style.ringAndShadow) {
        p.setPen(QPen(QColor(255, 255, 255, int(0.5 * 255)), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawPath(outline(box.adjusted(0.3, 0.3, -0.3, -0.3), m_style.cornerRadius));
    }
    if (m_style.statusDot) {
        const QRectF dot(box.right() - kDotSide - 2 * kDotRing + 1, box.bottom() - kDotSide - 2 * kDotRing + 1,
                         kDotSide + 2 * kDotRing, kDotSide + 2 * kDotRing);
        p.setPen(Qt::NoPen);
        // Without a dotRing colour set, the ring takes the card colour.
        p.setBrush(m_style.dotRing.isValid() ? m_style.dotRing : themeColors().cardColor.resolved());
        p.drawEllipse(dot);
        p.setBrush(systemColors().green.resolved());
        p.drawEllipse(dot.adjusted(kDotRing, kDotRing, -kDotRing, -kDotRing));
    }
}
