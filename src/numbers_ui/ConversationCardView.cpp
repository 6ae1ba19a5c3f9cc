/*
 * Draws one sender's row by hand: the card fill, a name line with an optional unread badge, and a
 * one-line preview of the newest message with its clock time. The two lines form a column that is
 * centred vertically to the right of the avatar child widget. setSender caches the time text and
 * unread count, rebuilds the accessible name and asks for a repaint. paintEvent reads only those
 * cached values and the sender. The font helpers make measuring and drawing use the same fonts.
 */
#include "numbers_ui/ConversationCardView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "numbers_ui/MessageRows.h"
#include "numbers_ui/SenderAvatarView.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"

namespace {

constexpr int kColumnGap = 8;  // between the avatar and the text column
constexpr int kLineGap = 8;    // between the name line and the message line

QFont nameFont()
{
    return styleFont(TextStyle::Body, QFont::Bold);
}

QFont messageFont()
{
    return systemFont(14);
}

QFont timeFont()
{
    return styleFont(TextStyle::Caption2);
}

}  // namespace

ConversationCardView::ConversationCardView(QWidget* parent) : CardButton(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The height is fixed at kHeight, 60 + 2 × 8 = 76, so the avatar fits with the padding above
    // and below it.
    setFixedHeight(kHeight);
    m_avatar = new SenderAvatarView(SenderAvatarView::cardStyle(), this);
    m_avatar->move(kPadding, kPadding);
}

QSize ConversationCardView::sizeHint() const
{
    // Only the height is binding; the Expanding horizontal policy lets the width grow past 358.
    return {358, kHeight};
}

void ConversationCardView::setSender(const SMSSender& sender)
{
    m_sender = sender;
    m_avatar->setSender(sender);
    // The hub lists a sender's messages newest first: the newest is the one to preview.
    m_time = sender.messages.isEmpty() ? std::nullopt : messageClockText(sender.messages.first());
    // When unreadCount gives no value, badgeText gives none and no badge is drawn.
    m_unread = sender.unreadCount();
    updateName();
    update();
}

QString ConversationCardView::messageText() const
{
    return m_sender.messages.isEmpty() ? kNoMessage : m_sender.messages.first().content;
}

std::optional<QString> ConversationCardView::badgeText() const
{
    if (!m_unread)
        return std::nullopt;
    return QString::number(*m_unread);
}

QFont ConversationCardView::badgeFont() const
{
    const std::optional<QString> text = badgeText();
    // A count of three or more digits uses 10 pt so it fits the 24 px circle: "7" is drawn at 12
    // pt, "123" at 10 pt.
    return systemFont(text && text->size() >= 3 ? 10 : 12, QFont::Bold);
}

void ConversationCardView::updateName()
{
    QStringList description;
    if (m_unread)
        description << tr("%n unread", nullptr, *m_unread);
    description << messageText();
    if (m_time)
        description << *m_time;
    // The description joins its parts with commas, for example "3 unread, Your code is 1234,
    // 14:05".
    a11y::name(this, m_sender.name, description.join(QStringLiteral(", ")));
}

void ConversationCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    // A pressed card is drawn at 60 % opacity.
    if (isDown())
        p.setOpacity(0.6);
    const QRectF box(rect());
    QPainterPath card;
    card.addRoundedRect(box, kCornerRadius, kCornerRadius);
    p.fillPath(card, themeColors().cardColor.resolved());
    const QColor label = themeColors().labelColor.resolved();

    const qreal left = kPadding + kAvatarSide + kColumnGap;
    const qreal right = width() - kPadding;
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF messageMetrics(messageFont());
    const qreal columnHeight = nameMetrics.height() + kLineGap + messageMetrics.height();
    // With a 22 px name line and a 17 px message line, the column is 47 px high and top is (76 -
    // 47) / 2 = 14.5.
    const qreal top = (height() - columnHeight) / 2;

    // The name line, with the badge at its end.
    const std::optional<QString> badge = badgeText();
    // On a 358 px card, left is 76 and right is 350, so a badge leaves 274 - 28 = 246 px for the
    // name; the result never goes below 0.
    const qreal nameRoom = std::max<qreal>(0, right - left - (badge ? kBadgeSide + 4 : 0));
    p.setPen(label);
    p.setFont(nameFont());
    p.drawText(QRectF(left, top, nameRoom, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               nameMetrics.elidedText(m_sender.name, Qt::ElideRight, nameRoom));
    if (badge) {
        const QRectF circle(right - kBadgeSide, top + (nameMetrics.height() - kBadgeSide) / 2, kBadgeSide, kBadgeSide);
        const QLinearGradient gradient = mainGradient(circle.bottomLeft(), circle.topLeft());
        p.setPen(Qt::NoPen);
        p.setBrush(gradient);
        p.drawEllipse(circle);
        p.setPen(Qt::white);
        p.setFont(badgeFont());
        p.drawText(circle, Qt::AlignCenter | Qt::TextSingleLine, *badge);
    }

    // The message line, with the time at its end.
    const qreal messageTop = top + nameMetrics.height() + kLineGap;
    // The 60 px for the time is kept free even when there is no time, for example 274 - 60 = 214
    // px of message.
    const qreal messageRoom = std::max<qreal>(0, right - left - kTimeRoom);
    p.setPen(withOpacity(label, 0.7));
    p.setFont(messageFont());
    QString line = messageText();
    // Line breaks become spaces so that a message of several lines still previews on one line.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    p.drawText(QRectF(left, messageTop, messageRoom, messageMetrics.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               messageMetrics.elidedText(line, Qt::ElideRight, messageRoom));
    if (m_time) {
        p.setPen(withOpacity(label, 0.3));
        p.setFont(timeFont());
        p.drawText(QRectF(right - kTimeRoom, messageTop, kTimeRoom, messageMetrics.height()),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *m_time);
    }

    // The focus ring is painted last, so it lies over all of the card's contents.
    a11y::paintFocusRing(p, this, box, kCornerRadius, themeColors().accentColor.resolved());
}
