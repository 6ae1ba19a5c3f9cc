/*
 * Builds and lays out one message card: a wrapped text label inside a painted bubble, a row of
 * avatar, one-line sender name and age label below it, and an export row at the bottom. setMessage
 * feeds every child, drops the cached bubble size and places the children again. place,
 * heightForWidth and paintEvent all take the bubble from bubbleRect, which measures once per width
 * and keeps the result in mutable fields. The shown moment lives in m_time and becomes text in
 * refreshAge, which a repeating tick, refreshTime and showEvent all call. Colours are set at
 * construction and again on every appearance change.
 */
#include "numbers_ui/MessageCardView.h"

#include <QDateTime>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "ui/onscreen/RepeatingTick.h"
#include "ui/effects/SoftShadow.h"
#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "numbers_ui/ExportRow.h"
#include "numbers_ui/MessageRows.h"
#include "numbers_ui/SenderAvatarView.h"
#include "ui/view/Appearance.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/Shapes.h"

using namespace std::chrono_literals;

namespace {

constexpr int kAvatarSide = 28;
constexpr RoundedCorner::Corners kBubbleCorners = RoundedCorner::topLeft | RoundedCorner::topRight |
                                                  RoundedCorner::bottomRight;

QFont bubbleFont()
{
    return systemFont(14);
}

double nowSeconds()
{
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace

MessageCardView::MessageCardView(CopyViewModel* copyVM, QWidget* parent)
    : QWidget(parent), m_madeAt(nowSeconds()), m_time(m_madeAt - kUnknownAgeSeconds)
{
    m_text = new PlainLabel(this);
    m_text->setFont(bubbleFont());
    m_text->setWrapped(true);
    // The bubble text is for display only and takes no selection or clicks.
    m_text->setTextInteractionFlags(Qt::NoTextInteraction);

    m_avatar = new SenderAvatarView(SenderAvatarView::messageStyle(), this);
    // The sender on one line: a name too long for it ends in "…".
    m_name = new PlainLabel(this);
    m_name->setWrapped(true);
    m_name->setMaxLines(1);
    QFont name = systemFont(14);
    name.setBold(true);
    m_name->setFont(name);
    m_age = new PlainLabel(this);
    m_age->setFont(systemFont(8));
    m_exports = new ExportRow(copyVM, this);

    // The age is kept up to date while the card is on screen.
    m_tick = RepeatingTick::whileOnScreen(this, std::chrono::milliseconds(kTickMilliseconds),
                                               [this] { refreshAge(); });
    m_tick->start();
    refreshColors();
    // Colours are pushed into the labels rather than read at paint time, so an appearance change
    // must run refreshColors before the repaint.
    view::followAppearance(this, [this] {
        refreshColors();
        update();
    });
}

int MessageCardView::blockWidth(int width)
{
    // The list is inset on both sides; the bubble takes three quarters of the list's width.
    return int(0.75 * (width + 2 * horizontalPadding));
}

void MessageCardView::setMessage(const Message& message)
{
    m_message = message;
    m_text->setText(bubbleText());
    // The text has changed, so the cached measure no longer holds; -1 is never a real width, so
    // the next bubbleRect call measures again.
    m_bubbleFor = -1;
    m_avatar->setSender(message.sender);
    // The name is followed by two blanks and the small right-pointing triangle U+25B8.
    m_name->setText(message.sender.name + QStringLiteral("  ") + QChar(0x25B8));
    m_exports->setExports(messageExports(message.content));
    refreshTime();
    updateGeometry();
    place();
    update();
}

QString MessageCardView::bubbleText() const
{
    QString text = m_message.content;
    // U+2028, the Unicode line separator, becomes a blank, so it does not break the bubble's line.
    text.replace(QChar(0x2028), QLatin1Char(' '));
    return text;
}

void MessageCardView::refreshTime()
{
    // A time text that does not read counts as the unknown age from now; no time at all keeps
    // the card's making less the unknown age.
    if (const std::optional<double> seconds = messageSeconds(m_message))
        m_time = *seconds;
    else if (m_message.time)
        m_time = nowSeconds() - kUnknownAgeSeconds;
    // Runs even when m_time is unchanged, since the label may still show an earlier message's age.
    refreshAge();
}

QString MessageCardView::ageText() const
{
    return relativeTimeText(m_time);
}

void MessageCardView::refreshAge()
{
    // Only the text is drawn again: the moment stays the message's own.
    const QString age = ageText();
    // Returning on an unchanged text spares a relayout on each 10-second tick that leaves the age
    // text the same.
    if (m_age->text() == age)
        return;
    m_age->setText(age);
    // A new age text can change the label's width, so the row is placed again.
    place();
}

void MessageCardView::refreshColors()
{
    const QColor label = themeColors().labelColor.resolved();
    view::setTextColor(m_text, label);
    view::setTextColor(m_name, label);
    // The age is drawn in the label colour at 70% opacity.
    view::setTextColor(m_age, withOpacity(label, 0.7));
}

QRect MessageCardView::bubbleRect(int width) const
{
    // Cache hit: the same width as the last measure.
    if (width == m_bubbleFor)
        return m_bubble;
    const int block = std::min(blockWidth(width), width);
    // Example: a block of 300 leaves room 300 − 2·16 = 268; the max keeps the room at 1 or more
    // for very narrow cards.
    const int room = std::max(1, block - 2 * kBubblePadding);
    // As wide as the text's widest line at most the room, as high as all its lines at that width.
    const int textWidth = std::max(1, std::min(room, m_text->linesFor(room).width()));
    const int textHeight = m_text->heightForWidth(textWidth);
    m_bubbleFor = width;
    m_bubble = QRect(0, 0, textWidth + 2 * kBubblePadding,
                     std::max(textHeight, QFontMetrics(bubbleFont()).height()) + 2 * kBubblePadding);
    return m_bubble;
}

int MessageCardView::heightForWidth(int width) const
{
    // Example: a bubble 60 high and no exports give 60 + 8 + 28 + 10 = 106; an export row 30 high
    // adds 6 + 30 for 142.
    int height = bubbleRect(width).height() + kRowSpacing + kAvatarSide;
    if (m_exports->rowHeight() > 0)
        height += kSpacing + m_exports->rowHeight();
    return height + kBottomPadding;
}

QSize MessageCardView::sizeHint() const
{
    return {358, heightForWidth(358)};
}

void MessageCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    place();
}

void MessageCardView::place()
{
    const QRect bubble = bubbleRect(width());
    m_text->setGeometry(bubble.adjusted(kBubblePadding, kBubblePadding, -kBubblePadding, -kBubblePadding));
    // QRect::bottom() is top + height − 1, so the + 1 gives the first row below the bubble.
    const int rowTop = bubble.bottom() + 1 + kRowSpacing;
    const QRect avatar = m_avatar->avatarRect();
    // The avatar's drawn rect may sit at an offset inside its widget; moving by the negated offset
    // puts that rect at x 0 and y rowTop.
    m_avatar->move(-avatar.left(), rowTop - avatar.top());
    int x = kAvatarSide + kRowSpacing;
    // At least 60 is kept for the age. Example: width 358, x = 28 + 8 = 36, so the name is at most
    // 358 − 36 − 60 = 262 wide.
    const int nameWidth = std::min(m_name->sizeHint().width(), std::max(0, width() - x - 60));
    m_name->setGeometry(x, rowTop, nameWidth, kAvatarSide);
    x += nameWidth + kRowSpacing;
    // The age gets its hint width, cut to what is left of the card and never negative.
    m_age->setGeometry(x, rowTop, std::max(0, std::min(m_age->sizeHint().width(), width() - x)), kAvatarSide);
    const int exportTop = rowTop + kAvatarSide + kSpacing;
    // The row is placed even when rowHeight is 0; it is then zero high.
    m_exports->setGeometry(0, exportTop, width(), m_exports->rowHeight());
}

void MessageCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // On each show the time is read again, so a time text that does not read counts its unknown
    // age from this moment.
    refreshTime();
}

void MessageCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect bubble = bubbleRect(width());
    const QPainterPath shape = RoundedCorner{double(kBubbleRadius), kBubbleCorners}.path(QRectF(bubble));
    constexpr qreal r = kBubbleRadius;
    // A faint shadow, alpha 12 of 255, offset 4 down; one radius is 0 because one corner of the
    // bubble is square.
    softshadow::paint(p, QRectF(bubble), {r, r, r, 0}, QColor(0, 0, 0, int(0.05 * 255)), 4, QPointF(0, 4));
    // The fill comes after the shadow so the card colour covers the shadow inside the shape.
    p.fillPath(shape, themeColors().cardColor.resolved());
}
