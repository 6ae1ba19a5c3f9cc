/*
 * Builds a modal alert card with optional stacked text lines, a gradient main button with an
 * optional cancel button beside it, and an icon or picture standing up out of the card's top edge.
 * Geometry is worked out by hand. The card is centred and lifted by kLift. Its height is at least
 * the configured alert height minus the reduction, and it grows to fit the text. refresh()
 * reapplies colours and then layout, and runs again on every appearance change. A subtitle
 * containing "agree" gets bold text and Terms of Service and Privacy Policy links, which
 * openLink() opens only when they are web addresses.
 */
#include "ui/prompts/CustomAlertView.h"

#include "ui/accessibility/Accessibility.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/Constants.h"
#include "platform/Application.h"
#include "platform/Console.h"
#include "platform/Http.h"
#include "ui/assets/Assets.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/SoftShadow.h"
#include "core/Fonts.h"
#include "core/Theme.h"

namespace {

// `size` fitted into `box`, keeping its proportions.
QSizeF fitted(QSizeF size, QSizeF box)
{
    // A size with no area gives an empty result, which callers take as "draw nothing".
    if (size.isEmpty())
        return {};
    return size.scaled(box, Qt::KeepAspectRatio);
}

// What stands out above the card: the round app icon with its error badge, or a picture.
class AlertIcon : public QWidget {
public:
    AlertIcon(std::optional<QString> picture, double iconHeight, QWidget* parent)
        : QWidget(parent), m_picture(std::move(picture)), m_iconHeight(iconHeight)
    {
        // Clicks over the part of the icon covering the card reach the card beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        const qreal dpr = view::pixelRatio(p);
        if (m_picture) {
            drawFitted(p, *m_picture, QRectF(rect()), dpr);
            return;
        }
        // The circle sits at the widget's top-left. layoutCard makes the widget 6 taller than the
        // circle for the badge.
        const QRectF circle(0, 0, m_iconHeight, m_iconHeight);
        p.save();
        QPainterPath clip;
        clip.addEllipse(circle);
        p.setClipPath(clip);
        drawFitted(p, QStringLiteral("app_icon"), circle, dpr);
        p.restore();
        const qreal badge = CustomAlertView::kBadgeSide;
        // The badge sits in the circle's bottom-right corner, pushed 6 down. With iconHeight 80
        // and badge side b, it spans x 80−b to 80 and y 86−b to 86.
        drawFitted(p, QStringLiteral("ic_error"), QRectF(m_iconHeight - badge, m_iconHeight - badge + 6, badge, badge), dpr);
    }

private:
    static void drawFitted(QPainter& p, const QString& name, const QRectF& box, qreal dpr)
    {
        const QSizeF size = fitted(QSizeF(assets::imageSize(name)), box.size());
        if (size.isEmpty())
            return;
        // The fitted image is centred in the box, leaving equal margins on the unfitted axis.
        const QRectF target(box.center() - QPointF(size.width() / 2, size.height() / 2), size);
        // expandedTo keeps the requested size at least 1×1 when a tiny fitted size rounds to zero.
        const QImage img = assets::image(name, size.toSize().expandedTo(QSize(1, 1)), dpr);
        if (!img.isNull())
            p.drawImage(target, img);
    }

    std::optional<QString> m_picture;
    double m_iconHeight;
};

}  // namespace

bool AlertItem::asksForAgreement() const
{
    // This is a case-insensitive substring test, so "I Agree" and "agreement" both match.
    return subtitle.toLower().contains(QStringLiteral("agree"));
}

bool CustomAlertView::openLink(const QUrl& url)
{
    if (!platform::http::isWebAddress(url)) {
        platform::Console::print(QStringLiteral("Not opening \"%1\": not a web address").arg(url.toDisplayString()));
        return false;
    }
    platform::Application::openURL(url);
    return true;
}

CustomAlertView::CustomAlertView(double rediuceHeightBy, AlertItem item, double iconHeight, std::function<void()> tapped,
                                 std::function<void()> cancel, QWidget* parent)
    : ModalCardView(kCardWidth, kCornerRadius, 128, parent),
      m_reduceHeightBy(rediuceHeightBy),
      m_item(std::move(item)),
      m_iconHeight(std::max(0.0, iconHeight)),
      m_tapped(std::move(tapped)),
      m_cancelAction(std::move(cancel))
{
    // Readers meet the card as an alert, not a plain dialog.
    a11y::setRole(this, QAccessible::AlertMessage);
    // Everything but the icon lies on the card.
    m_textStack = new QWidget(card());
    // Lines appear in the order added: title2, subtitle2, title, subtitle, then the links row.
    auto* lines = new QVBoxLayout(m_textStack);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(kTextSpacing);
    if (m_item.title2)
        m_title2 = addTextLine(lines, *m_item.title2, systemFont(16, QFont::Bold));
    if (m_item.subtitle2)
        m_subtitle2 = addTextLine(lines, *m_item.subtitle2, systemFont(14));
    if (m_item.title)
        m_title = addTextLine(lines, *m_item.title, systemFont(18, QFont::Bold));
    if (!m_item.subtitle.isEmpty()) {
        if (m_item.asksForAgreement()) {
            m_subtitle = addTextLine(lines, m_item.subtitle, systemFont(16, QFont::Bold));
            m_subtitle->setContentsMargins(0, 20, 0, 0);

            auto* links = new QWidget(m_textStack);
            auto* row = new QHBoxLayout(links);
            row->setContentsMargins(0, 0, 0, 0);
            row->setSpacing(0);
            m_terms = new TextButton(tr("Terms of Service"), systemFont(14, QFont::Bold), links);
            m_ampersand = new PlainLabel(QStringLiteral(" & "), links);
            m_ampersand->setFont(systemFont(12, QFont::Thin));
            m_privacy = new TextButton(tr("Privacy Policy"), systemFont(14, QFont::Bold), links);
            row->addWidget(m_terms, 0, Qt::AlignVCenter);
            row->addWidget(m_ampersand, 0, Qt::AlignVCenter);
            row->addWidget(m_privacy, 0, Qt::AlignVCenter);
            lines->addWidget(links, 0, Qt::AlignHCenter);
            // `this` is the context, so the link connections end with the view.
            connect(m_terms, &QAbstractButton::clicked, this, [] { openLink(Constants::termsOfServiceURL()); });
            connect(m_privacy, &QAbstractButton::clicked, this, [] { openLink(Constants::privacyPolicyURL()); });
        } else {
            m_subtitle = addTextLine(lines, m_item.subtitle, systemFont(14, QFont::Light));
        }
    }

    if (m_item.cancelButtonTitle) {
        m_cancel = new TextButton(*m_item.cancelButtonTitle, styleFont(TextStyle::Body), card());
        m_cancel->setFixedSize(kCancelButtonWidth, kButtonHeight);
        connect(m_cancel, &QAbstractButton::clicked, this, [this] {
            // The check avoids calling an empty std::function, which would throw.
            if (m_cancelAction)
                m_cancelAction();
        });
    }
    m_main = new GradientCapsuleButton(m_item.mainButtonTitle, card());
    // The main button takes the full single width only when there is no cancel button.
    m_main->setFixedSize(m_cancel ? kMainButtonWidth : kSingleButtonWidth, kButtonHeight);
    connect(m_main, &QAbstractButton::clicked, this, [this] {
        if (m_tapped)
            m_tapped();
    });
    m_main->setSoftShadow(6, QPointF(0, 6), 0.3);
    // With no cancel button, the main button fills both key roles.
    setKeyButtons(m_main, m_cancel ? m_cancel : m_main);
    a11y::setPreferredFocus(m_main);  // the focus starts on what Return presses

    // In front of the card, standing out above it. The shadow's colour is set by refresh().
    m_icon = new AlertIcon(m_item.image, m_iconHeight, this);
    view::dropShadow(m_icon, Qt::black, 10, QSizeF(0, 10), 1, m_iconHeight / 2);

    raise();
    // Called once now, because nothing is coloured or laid out until the first refresh.
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

double CustomAlertView::cardHeight() const
{
    // A reduction larger than the alert height gives 0; cardLayoutRect then uses the height the
    // text needs.
    return std::max(0.0, Constants::alertHeight - m_reduceHeightBy);
}

int CustomAlertView::textTop() const
{
    // This matches iconRect's raise of (iconHeight+20)/2. With iconHeight 80, the icon covers card
    // y −50 to 30, and the text starts at 50 + kPadding, 20 below the icon's bottom.
    return static_cast<int>(std::lround((m_iconHeight + 20) / 2)) + kPadding;
}

int CustomAlertView::textHeight() const
{
    // Measured at the same width layoutCard gives the stack, since the card is kCardWidth wide.
    return m_textStack->layout()->totalHeightForWidth(kCardWidth - 2 * kPadding);
}

QRect CustomAlertView::cardLayoutRect() const
{
    // A text too long for the card's height makes the card taller rather than being cut off.
    const int needed = textTop() + textHeight() + kTextToButtons + kButtonHeight + kButtonBottomPadding + kPadding;
    const int h = std::max(static_cast<int>(std::lround(cardHeight())), needed);
    // The card is centred in this view with rounding; the result is lifted later by cardRect().
    return {static_cast<int>(std::lround((width() - kCardWidth) / 2.0)), static_cast<int>(std::lround((height() - h) / 2.0)),
            kCardWidth, h};
}

QRect CustomAlertView::cardRect() const
{
    return cardLayoutRect().translated(0, -kLift);
}

QRect CustomAlertView::iconRect() const
{
    const QRect card = cardRect();
    if (m_item.image) {
        // Fitted to the picture width and to the height it is offered, raised above the card.
        const QSizeF size = fitted(QSizeF(assets::imageSize(*m_item.image)),
                                   QSizeF(kPictureWidth, card.height() + kPictureRaise));
        if (size.isEmpty())
            return {};
        const QSize s(static_cast<int>(std::lround(size.width())), static_cast<int>(std::lround(size.height())));
        return {card.x() + (card.width() - s.width()) / 2, card.y() - kPictureRaise, s.width(), s.height()};
    }
    const int side = static_cast<int>(std::lround(m_iconHeight));
    const int raise = static_cast<int>(std::lround((m_iconHeight + 20) / 2));
    return {card.x() + (card.width() - side) / 2, card.y() - raise, side, side};
}

void CustomAlertView::refresh()
{
    // Colours are set before layout, then the view is repainted.
    applyColors();
    layoutCard();
    update();
}

void CustomAlertView::applyColors()
{
    const QColor label = systemColors().label.resolved();
    // Lines the item does not have are null, which colours nothing.
    view::setTextColor(m_title2, systemColors().red.resolved());
    view::setTextColor(m_subtitle2, systemColors().red.resolved());
    view::setTextColor(m_title, systemColors().orange.resolved());
    // The agreement subtitle is shown at full label colour, and any other subtitle at half
    // opacity.
    view::setTextColor(m_subtitle, m_item.asksForAgreement() ? label : withOpacity(label, 0.5));
    view::setTextColor(m_ampersand, label);
    // The text buttons paint in the system blue of the appearance in force.
    for (QAbstractButton* b : {m_terms, m_privacy, m_cancel}) {
        if (b)
            b->update();
    }

    if (DropShadow* shadow = DropShadow::of(m_icon)) {
        // A picture casts an amber shadow and the app icon a dark one, both at half opacity.
        const QColor color = m_item.image ? themeColors().amberColor : themeColors().mainDarkColor.resolved();
        shadow->setColor(withOpacity(color, 0.5));
    }
    card()->refresh();
    m_main->refresh();
}

void CustomAlertView::layoutCard()
{
    // Until the main button exists, any layout call does nothing.
    if (!m_main)
        return;  // still being built
    const QRect card = cardRect();
    this->card()->setGeometry(card);

    // Buttons along the bottom, the text from below the icon's reach downwards.
    const int buttonsTop = card.height() - kPadding - (kButtonHeight + kButtonBottomPadding);
    if (m_cancel) {
        // The two buttons and the spacing between them form one row, centred in the card.
        const int row = kCancelButtonWidth + kButtonSpacing + kMainButtonWidth;
        const int left = (card.width() - row) / 2;
        m_cancel->move(left, buttonsTop);
        m_main->move(left + kCancelButtonWidth + kButtonSpacing, buttonsTop);
    } else {
        m_main->move((card.width() - m_main->width()) / 2, buttonsTop);
    }

    m_textStack->setGeometry(kPadding, textTop(), card.width() - 2 * kPadding, textHeight());

    const QRect icon = iconRect();
    // The icon is hidden when its rect is empty, as with a picture of no known size or an icon
    // height of 0.
    m_icon->setVisible(!icon.isEmpty());
    if (m_item.image)
        m_icon->setGeometry(icon);
    else
        m_icon->setGeometry(icon.adjusted(0, 0, 0, 6));  // room for the badge, which hangs 6 lower
}
