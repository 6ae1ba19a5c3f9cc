/*
 * Shows one message as a chat bubble. A message whose sender is kOwnSender sits on the right on
 * the main gradient; others sit on the left on the card colour, with the time beside the bubble
 * and the export row below. The bubble's rectangle is cached for the last width asked. setMessage
 * clears that cache and lays out the children again, and appearance changes redo the colours.
 */
#include "numbers_ui/ChatMessageCardView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "numbers_ui/ExportRow.h"
#include "numbers_ui/MessageRows.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/Shapes.h"

namespace {

constexpr RoundedCorner::Corners kIncomingCorners = RoundedCorner::topRight | RoundedCorner::bottomLeft |
                                                    RoundedCorner::bottomRight;
constexpr RoundedCorner::Corners kOutgoingCorners = RoundedCorner::topLeft | RoundedCorner::bottomLeft |
                                                    RoundedCorner::bottomRight;

QFont bubbleFont()
{
    return styleFont(TextStyle::Callout);
}

}  // namespace

ChatMessageCardView::ChatMessageCardView(CopyViewModel* copyVM, QWidget* parent) : QWidget(parent)
{
    m_text = new PlainLabel(this);
    m_text->setFont(bubbleFont());
    m_text->setWrapped(true);
    m_time = new PlainLabel(this);
    m_time->setFont(styleFont(TextStyle::Caption2));
    m_exports = new ExportRow(copyVM, this);
    refreshColors();
    view::followAppearance(this, [this] {
        refreshColors();
        update();
    });
}

bool ChatMessageCardView::isOutgoing() const
{
    return m_message.sender.name == kOwnSender;
}

void ChatMessageCardView::setMessage(const Message& message)
{
    // Worked out before m_message is replaced, since isOutgoing reads the stored message.
    const bool sideChanged = (message.sender.name == kOwnSender) != isOutgoing();
    m_message = message;
    m_text->setText(message.content);
    m_text->setAlignment(isOutgoing() ? Qt::AlignRight : Qt::AlignLeft);
    const std::optional<QString> time = timeText();
    m_time->setText(time.value_or(QString()));
    m_time->setVisible(time.has_value());
    m_exports->setExports(messageExports(message.content));
    // No width is -1, so the next bubbleRect call measures again.
    m_bubbleFor = -1;
    if (sideChanged)
        refreshColors();
    updateGeometry();
    place();
    update();
}

std::optional<QString> ChatMessageCardView::timeText() const
{
    // A message that has a time which cannot be formatted shows kUnreadableTime rather than hiding
    // the label.
    if (m_message.time)
        return messageClockText(m_message).value_or(kUnreadableTime);
    return messageClockText(m_message);
}

void ChatMessageCardView::refreshColors()
{
    const QColor label = themeColors().labelColor.resolved();
    view::setTextColor(m_text, isOutgoing() ? QColor(Qt::white) : label);
    view::setTextColor(m_time, withOpacity(label, 0.3));
}

QRect ChatMessageCardView::bubbleRect(int width) const
{
    if (width != m_bubbleFor) {
        // The page is the list's width and its insets.
        const int maximum = std::max(2 * kBubblePadding + 1, int(0.55 * (width + 2 * horizontalPadding)));
        const int room = maximum - 2 * kBubblePadding;
        // As wide as the text's widest line at most the room, as high as all its lines at that width.
        const int textWidth = std::max(1, std::min(room, m_text->linesFor(room).width()));
        // At least one line high, so an empty message still shows a bubble of full line height.
        const int textHeight = std::max(m_text->heightForWidth(textWidth), QFontMetrics(bubbleFont()).height());
        const int bubbleWidth = textWidth + 2 * kBubblePadding;
        const int left = isOutgoing() ? width - bubbleWidth : 0;
        m_bubble = QRect(left, 0, bubbleWidth, textHeight + 2 * kBubblePadding);
        m_bubbleFor = width;
    }
    return m_bubble;
}

int ChatMessageCardView::heightForWidth(int width) const
{
    // The bubble height, which depends on the width, plus fixed spacing, the export row and the
    // bottom padding.
    return bubbleRect(width).height() + kSpacing + m_exports->rowHeight() + kBottomPadding;
}

QSize ChatMessageCardView::sizeHint() const
{
    return {358, heightForWidth(358)};
}

void ChatMessageCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The children follow the new width, and bubbleRect measures again only if the width changed.
    place();
}

void ChatMessageCardView::place()
{
    const QRect bubble = bubbleRect(width());
    m_text->setGeometry(bubble.adjusted(kBubblePadding, kBubblePadding, -kBubblePadding, -kBubblePadding));
    // The time stands beside the bubble: its outer edge 44 points beyond the bubble's.
    const QSize time = m_time->sizeHint();
    const int timeTop = bubble.center().y() - time.height() / 2;
    // QRect::right() lies one short of the edge, hence the + 1: the incoming time's right edge
    // lies kTimeOffset past the bubble, and the outgoing time's left edge kTimeOffset before it.
    const int timeLeft = isOutgoing() ? bubble.left() - kTimeOffset : bubble.right() + 1 + kTimeOffset - time.width();
    m_time->setGeometry(timeLeft, timeTop, time.width(), time.height());
    m_exports->setGeometry(0, bubble.bottom() + 1 + kSpacing, width(), m_exports->rowHeight());
}

void ChatMessageCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect bubble = bubbleRect(width());
    if (isOutgoing()) {
        const QPainterPath shape = RoundedCorner{double(kBubbleRadius), kOutgoingCorners}.path(QRectF(bubble));
        // The gradient runs upward, from the bubble's bottom edge to its top.
        const QLinearGradient gradient = mainGradient(bubble.bottomLeft(), bubble.topLeft());
        p.fillPath(shape, gradient);
    } else {
        const QPainterPath shape = RoundedCorner{double(kBubbleRadius), kIncomingCorners}.path(QRectF(bubble));
        p.fillPath(shape, themeColors().cardColor.resolved());
    }
}
