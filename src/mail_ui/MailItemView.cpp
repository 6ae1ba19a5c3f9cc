/*
 * Draws the inbox row and the empty-inbox view. MailItemView keeps the mail and its clock text,
 * both set in setMail, which also renews the accessible name. paintEvent then lays out and draws
 * the card, envelope, dot, divider and text on each repaint, with no child widgets.
 * NoMailsFoundView stacks a spinner page over an empty-state page. Each showEvent queues a switch
 * to the empty page after kSpinnerMs, and a generation counter that restart bumps makes any
 * earlier queued switch do nothing.
 */
#include "mail_ui/MailItemView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "mail_ui/MailParts.h"
#include "platform/Dispatch.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/assets/BundledPicture.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Motion.h"
#include "ui/text/PlainLabel.h"
#include "ui/controls/ProgressView.h"
#include "ui/text/WrappedText.h"

namespace {

// Vertical gap between the sender line and the subject; left out entirely when the subject lays
// out to no height.
constexpr int kLineSpacing = 8;

QFont nameFont()
{
    return systemFont(17, QFont::ExtraBold);
}

QFont subjectFont()
{
    return systemFont(12, QFont::DemiBold);
}

}  // namespace

// ---- MailItemView ----

MailItemView::MailItemView(const MailInfo& mail, QWidget* parent) : QAbstractButton(parent)
{
    setFixedHeight(kHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    view::followAppearance(this, [this] { update(); });
    setMail(mail);
}

void MailItemView::setMail(const MailInfo& mail)
{
    m_mail = mail;
    // The clock text is worked out once per mail rather than on every paint; when it is empty, the
    // accessible description and the painted row both leave the time out.
    m_clock = StringEx::isoDateToClockText(mail.created_at);
    applyAccessibleText();
    update();
}

void MailItemView::applyAccessibleText()
{
    const QString state = showsUnread() ? tr("Unread") : tr("Read");
    // For example an unread mail at 09:30 gives "Unread, 09:30", and one with no readable time
    // gives just "Unread".
    const QString description = m_clock.isEmpty() ? state : state + QStringLiteral(", ") + m_clock;
    a11y::name(this, m_mail.sender.display_name + QStringLiteral(": ") + m_mail.subject, description);
}

QString MailItemView::iconName() const
{
    return showsUnread() ? QStringLiteral("envelope.fill") : QStringLiteral("envelope.open.fill");
}

QColor MailItemView::iconColor() const
{
    return appearance() == Appearance::Dark ? themeColors().labelColor.resolved() : themeColors().grayColor;
}

QSize MailItemView::sizeHint() const
{
    return {300, kHeight};
}

void MailItemView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QRectF card(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, kCornerRadius, kCornerRadius);
    p.fillPath(shape, themeColors().cardColor.resolved());
    if (isDown())
        p.fillPath(shape, withOpacity(systemColors().label.resolved(), 0.05));

    // The envelope, the unread dot over its top-trailing corner reaching 3 points past it.
    const QRectF icon(mailui::kPadding, (height() - kIconSide) / 2.0, kIconSide, kIconSide);
    // The symbol is rasterised at no less than twice the density, so it is never drawn from a
    // coarser pixmap than a 2x screen needs.
    const qreal dpr = std::max<qreal>(view::pixelRatio(p), 2);
    const QPixmap symbol = assets::symbol(iconName(), iconColor(), QSize(kIconSide, kIconSide), dpr);
    p.drawPixmap(icon.topLeft(), symbol);
    if (showsUnread()) {
        p.setPen(Qt::NoPen);
        p.setBrush(systemColors().red.resolved());
        // With the envelope at x 16 to 46, the 7-point dot spans 42 to 49, overlapping the corner
        // and reaching 3 points past it.
        p.drawEllipse(QRectF(icon.right() + 3 - kDotSide, icon.top(), kDotSide, kDotSide));
    }

    // The divider down the whole row.
    const qreal dividerX = icon.right() + mailui::kSpacing;
    p.fillRect(QRectF(dividerX, 0, 0.5, height()), mailui::dividerColor());

    // The sender and the time over the subject, the pair centred in the row.
    const QColor label = themeColors().labelColor.resolved();
    const qreal left = dividerX + 0.5 + mailui::kSpacing;
    // Clamped at zero so a row narrower than its leading parts gets no negative text width.
    const qreal width = std::max<qreal>(0, this->width() - mailui::kPadding - left);
    const QFont caption = styleFont(TextStyle::Caption);
    const QFontMetricsF nameMetrics(nameFont());
    const QFontMetricsF captionMetrics(caption);
    const qreal firstLine = std::max(nameMetrics.height(), captionMetrics.height());
    // The subject wraps to at most two lines in the text column's width.
    const wrapped::Lines subject = wrapped::layOut(m_mail.subject, subjectFont(), width, 2);
    const qreal subjectHeight = subject.height();
    // Example: with an empty subject the total is only the first line's height, so the sender line
    // alone is centred in the 64-point row.
    const qreal total = firstLine + (subjectHeight > 0 ? kLineSpacing + subjectHeight : 0);
    const qreal top = (height() - total) / 2;

    const qreal clockWidth = m_clock.isEmpty() ? 0 : captionMetrics.horizontalAdvance(m_clock);
    // The name gives up the clock's width plus one spacing, and longer names are cut with a
    // trailing ellipsis.
    const qreal nameWidth = std::max<qreal>(0, width - (clockWidth > 0 ? clockWidth + mailui::kSpacing : 0));
    p.setPen(label);
    p.setFont(nameFont());
    p.drawText(QRectF(left, top, nameWidth, firstLine), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               nameMetrics.elidedText(m_mail.sender.display_name, Qt::ElideRight, nameWidth));
    if (clockWidth > 0) {
        p.setPen(withOpacity(label, 0.5));
        p.setFont(caption);
        p.drawText(QRectF(left + width - clockWidth, top, clockWidth, firstLine),
                   Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, m_clock);
    }
    p.setFont(subjectFont());
    p.setPen(withOpacity(label, 0.5));
    wrapped::paint(p, subject, QRectF(left, top + firstLine + kLineSpacing, width, subjectHeight));

    a11y::paintFocusRing(p, this, card, kCornerRadius, themeColors().accentColor.resolved());
}

// ---- NoMailsFoundView ----

NoMailsFoundView::NoMailsFoundView(bool progress, QWidget* parent) : QWidget(parent), m_progress(progress)
{
    m_pages = new QStackedLayout(this);
    m_spinner = new ProgressView(tr("Checking for mail..."));
    m_pages->addWidget(m_spinner);

    m_empty = new QWidget;
    auto* column = new QVBoxLayout(m_empty);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(mailui::kSpacing);
    m_picture = new BundledPicture(QStringLiteral("no_mails"), m_empty);
    m_picture->setFixedSize(m_picture->widthForHeight(kPictureHeight), kPictureHeight);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    m_title = new PlainLabel(tr("Ooops!"), m_empty);
    m_title->setFont(styleFont(TextStyle::Title, QFont::Bold));
    m_title->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_title);
    m_message = new PlainLabel(tr("No mails found!"), m_empty);
    m_message->setFont(styleFont(TextStyle::Body));
    m_message->setAlignment(Qt::AlignHCenter);
    column->addWidget(m_message);
    m_pages->addWidget(m_empty);

    // The first page is set directly, with no fade, from the constructor argument.
    m_pages->setCurrentWidget(m_progress ? static_cast<QWidget*>(m_spinner) : m_empty);
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void NoMailsFoundView::restart(bool progress)
{
    // Any switch queued by an earlier showEvent carries the old generation and is ignored when it
    // fires.
    ++m_generation;
    // Not animated: a restart takes effect at once.
    setProgress(progress, false);
}

void NoMailsFoundView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only a switch asked for since the last restart may land.
    const quint64 generation = m_generation;
    platform::dispatch::after(std::chrono::milliseconds(kSpinnerMs), this, [this, generation] {
        if (generation == m_generation)
            setProgress(false, true);
    });
}

void NoMailsFoundView::setProgress(bool progress, bool animated)
{
    // Returning early keeps repeated appearances, once the switch has happened, from fading the
    // page in again.
    if (progress == m_progress)
        return;
    m_progress = progress;
    QWidget* page = m_progress ? static_cast<QWidget*>(m_spinner) : m_empty;
    m_pages->setCurrentWidget(page);
    // Only the timed switch fades; restart changes page without motion.
    if (animated)
        motion::fadeIn(page);
}

void NoMailsFoundView::refresh()
{
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_title, label);
    // The message is drawn at 60% of the label colour, dimmer than the title.
    view::setTextColor(m_message, withOpacity(label, 0.6));
}
