/*
 * Shows one mail of the MailServiceViewModel: the sender, time and subject, the HTML body (or a
 * progress view while it has none), a card per attachment and, under them, a picture viewer for
 * picture attachments. Each showing reads the model's selected mail through showMail, which
 * rebuilds the cards only when the attachment list changes and then calls refresh to write the
 * texts and colours. It also schedules a delayed step that stamps the mail as read in the model
 * and in UserDefaults. Tapping an attachment card opens the picture viewer on a link built from
 * the mail's and the attachment's ids.
 */
#include "mail_ui/MailDetailsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/DefaultsKeys.h"
#include "core/Fonts.h"
#include "core/StringEx.h"
#include "core/Theme.h"
#include "mail/MailViewModels.h"
#include "mail_ui/MailParts.h"
#include "platform/Dispatch.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "platform/WebImage.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/lists/ScrollArea.h"
#include "ui/text/HTMLWebView.h"
#include "ui/motion/Motion.h"
#include "ui/navigation/NavigationBarParts.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/PlainLabel.h"
#include "ui/controls/ProgressView.h"
#include "ui/media/WebImageView.h"

namespace {

// The body's minimum height is this share of the phone window's height, rounded up: a window 845
// high gives ceil(591.5) = 592.
constexpr qreal kBodyShareOfScreen = 0.7;
// The side of the eye symbol, and the least inner height of an attachment card.
constexpr int kEyeSide = 20;
constexpr qreal kCardRadius = 8;  // Keys::cornerRadius

// A text of the mail: wrapped, so a long word or address shows whole; `oneLine` for a text of ours.
QLabel* makeLabel(const QFont& font, QWidget* parent, bool oneLine = false)
{
    auto* label = new PlainLabel(parent);
    label->setFont(font);
    label->setWrapped(!oneLine);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    return label;
}

// An id as one segment of a path: every character but the unreserved ones percent-encoded, so
// "/", "?" and "#" stay inside the segment. None for "." and "..", which are path steps whatever
// their encoding.
std::optional<QString> pathSegment(const QString& id)
{
    // Checked before encoding, since percent-encoding leaves "." unchanged.
    if (id == QLatin1String(".") || id == QLatin1String(".."))
        return std::nullopt;
    // With no exclusions only letters, digits and "-._~" stay as they are: "a/b" becomes "a%2Fb".
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

}  // namespace

// ---- AttachmentCardView ----

AttachmentCardView::AttachmentCardView(const MailAttachment& attachment, QWidget* parent)
    : QAbstractButton(parent), m_attachment(attachment)
{
    setFixedWidth(kWidth);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    a11y::name(this, attachment.file_name, attachment.size_for_human);
    // Colours are resolved in paintEvent, so a repaint is all an appearance change needs.
    view::followAppearance(this, [this] { update(); });
}

QSize AttachmentCardView::sizeHint() const
{
    const QFontMetrics name(systemFont(12, QFont::Bold));
    // The taller of the name line and the eye, plus padding above and below.
    return {kWidth, std::max(name.height(), kEyeSide) + 2 * kPadding};
}

void AttachmentCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QColor label = themeColors().labelColor.resolved();
    const QRectF card(rect());
    QPainterPath shape;
    shape.addRoundedRect(card, kCardRadius, kCardRadius);
    // The pressed card is filled darker (alpha 0.12) than the resting one (0.05).
    p.fillPath(shape, withOpacity(label, isDown() ? 0.12 : 0.05));

    const QRectF inner = card.adjusted(kPadding, kPadding, -kPadding, -kPadding);
    const QFont nameFont = systemFont(12, QFont::Bold);
    const QFont sizeFont = systemFont(8, QFont::Light);
    const qreal eyeLeft = inner.right() - kEyeSide;
    const qreal sizeWidth = QFontMetricsF(sizeFont).horizontalAdvance(m_attachment.size_for_human);
    // Left to right: name, spacing, size, spacing, eye. With inner width 200, spacing 8 and a size
    // 40 wide, the eye starts at 180 and the name gets 180 - 8 - 40 - 8 = 124; the room is clamped
    // at 0 when the size text alone fills the card.
    const qreal nameRoom = std::max<qreal>(0, eyeLeft - mailui::kSpacing - inner.left() - sizeWidth - mailui::kSpacing);
    // Eliding in the middle keeps the file's ending, such as its extension, in view.
    const QString name = QFontMetricsF(nameFont).elidedText(m_attachment.file_name, Qt::ElideMiddle, nameRoom);
    const qreal nameWidth = QFontMetricsF(nameFont).horizontalAdvance(name);
    p.setFont(nameFont);
    p.setPen(label);
    // One pixel more than the measured width, so fractional advances do not clip the last glyph.
    p.drawText(QRectF(inner.left(), inner.top(), nameWidth + 1, inner.height()), Qt::AlignLeft | Qt::AlignVCenter, name);
    p.setFont(sizeFont);
    p.setPen(withOpacity(label, 0.7));
    p.drawText(QRectF(inner.left() + nameWidth + mailui::kSpacing, inner.top(), sizeWidth + 1, inner.height()),
               Qt::AlignLeft | Qt::AlignVCenter, m_attachment.size_for_human);
    // The symbol is rendered at no less than twice its logical size in pixels.
    const qreal dpr = std::max<qreal>(view::pixelRatio(p), 2);
    p.drawPixmap(QPointF(eyeLeft, inner.center().y() - kEyeSide / 2.0),
                 assets::symbol(QStringLiteral("eye"), withOpacity(label, 0.8), QSize(kEyeSide, kEyeSide), dpr));
    a11y::paintFocusRing(p, this, card, kCardRadius, themeColors().accentColor.resolved());
}

// ---- MailDetailsView ----

MailDetailsView::MailDetailsView(MailServiceViewModel* mailServiceVM, std::function<QWidget*()> banner, QWidget* parent)
    : QWidget(parent), m_mailServiceVM(mailServiceVM)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_content = new QWidget(this);
    // Everything, the banner included, sits in m_content, so refresh hiding it blanks the whole
    // screen while there is no mail.
    outer->addWidget(m_content);
    auto* stack = new QVBoxLayout(m_content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    m_scroll = view::transparentScrollArea(m_content);
    // Stretch 1 gives the scroll area all height the banner does not take.
    stack->addWidget(m_scroll, 1);
    // The banner factory may be empty or return null; then there is no banner row.
    if (QWidget* slot = banner ? banner() : nullptr)
        stack->addWidget(slot);

    auto* columnWidget = new QWidget;
    columnWidget->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(columnWidget);
    column->setContentsMargins(mailui::kPadding, mailui::kPadding, mailui::kPadding, mailui::kPadding);
    column->setSpacing(mailui::kSpacing);

    // Who sent it, and when.
    auto* header = new QHBoxLayout;
    header->setSpacing(mailui::kSpacing);
    m_avatar = new navigation_detail::SymbolView(QStringLiteral("person.crop.circle.fill"), QSize(kAvatarSide, kAvatarSide),
                                                 columnWidget);
    header->addWidget(m_avatar, 0, Qt::AlignVCenter);
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    m_name = makeLabel(systemFont(22, QFont::Bold), columnWidget);
    names->addWidget(m_name);
    m_address = makeLabel(systemFont(14, QFont::Light), columnWidget);
    names->addWidget(m_address);
    header->addLayout(names, 1);
    m_time = makeLabel(styleFont(TextStyle::Body), columnWidget, true);
    header->addWidget(m_time, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(new mailui::Divider(Qt::Horizontal, columnWidget));

    auto* subjectRow = new QHBoxLayout;
    subjectRow->setSpacing(mailui::kSpacing);
    m_subjectCaption = makeLabel(systemFont(18, QFont::Bold), columnWidget, true);
    m_subjectCaption->setText(tr("Subject:"));
    subjectRow->addWidget(m_subjectCaption, 0, Qt::AlignTop);
    m_subject = makeLabel(systemFont(18, QFont::Bold), columnWidget);
    subjectRow->addWidget(m_subject, 1, Qt::AlignTop);
    column->addLayout(subjectRow);
    column->addWidget(new mailui::Divider(Qt::Horizontal, columnWidget));

    // The body, or "Loading" while the mail has none.
    m_body = new HTMLWebView(QString(), columnWidget);
    // A fixed floor, so the body has room before its HTML has laid out.
    m_body->setMinimumHeight(static_cast<int>(std::ceil(PhoneWindow::kPhoneSize.height() * kBodyShareOfScreen)));
    a11y::name(m_body, tr("Message"));
    column->addWidget(m_body);
    m_loading = new ProgressView(tr("Loading"), columnWidget);
    column->addWidget(m_loading);

    m_cardColumn = new QVBoxLayout;
    m_cardColumn->setSpacing(mailui::kSpacing);
    column->addLayout(m_cardColumn);

    m_viewer = new WebImageView(std::nullopt, columnWidget);
    m_viewer->setPlaceholderColor({withOpacity(systemColors().gray.light, 0.4), withOpacity(systemColors().gray.dark, 0.4)});
    a11y::name(m_viewer, tr("Attachment picture"));
    // Stays hidden until a picture attachment is opened.
    m_viewer->hide();
    column->addWidget(m_viewer);
    column->addStretch(1);

    m_scroll->setWidget(columnWidget);
    columnWidget->setAutoFillBackground(false);  // the screen's background shows through

    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

QString MailDetailsView::title() const
{
    // Empty while no mail is shown.
    return m_mailInfo ? m_mailInfo->subject : QString();
}

void MailDetailsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each showing reads the selection again, then schedules the read mark for the mail now shown.
    loadSelectedMail();
    scheduleMarkAsRead();
}

void MailDetailsView::loadSelectedMail()
{
    // The fade runs only on the step from no mail to a mail, not when one mail replaces another.
    const bool wasEmpty = !m_mailInfo;
    showMail(m_mailServiceVM ? m_mailServiceVM->selectedMail() : std::nullopt);
    if (wasEmpty && m_mailInfo)
        motion::fadeIn(m_content);
}

void MailDetailsView::scheduleMarkAsRead()
{
    // The mail as it is now, and the app-wide model as the step's owner: the mark lands even after
    // the screen has gone.
    platform::dispatch::after(std::chrono::milliseconds(kMarkAsReadMs), m_mailServiceVM,
                              [vm = m_mailServiceVM, mail = m_mailInfo] { markAsRead(vm, mail); });
}

void MailDetailsView::markAsRead(MailServiceViewModel* mailServiceVM, const std::optional<MailInfo>& mail)
{
    // Nothing to do without a model or a mail, or when the mail already carries a read stamp.
    if (!mailServiceVM || !mail || mail->read)
        return;
    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    // Matches by id against the model's list as it is when the delay ends; the list is copied,
    // stamped and written back through setMails, and the same stamp kind is stored under the
    // mail's id plus the read suffix.
    for (qsizetype i = 0; i < mailServiceVM->mails().size(); ++i) {
        if (mailServiceVM->mails().at(i).id != mail->id)
            continue;
        QList<MailInfo> mails = mailServiceVM->mails();
        mails[i].read = readTimestamp();
        mailServiceVM->setMails(mails);
        defaults.setString(mail->id + defaults_key::readAtSuffix, readTimestamp());
    }
}

QString MailDetailsView::readTimestamp()
{
    return readTimestamp(QDateTime::currentDateTime());
}

QString MailDetailsView::readTimestamp(const QDateTime& moment)
{
    // Seconds east of UTC.
    const int offset = moment.offsetFromUtc();
    // Digits and separators only, so the C locale's rendering is the one of every locale.
    QString text = moment.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
    if (offset == 0)
        return text + QLatin1Char('Z');
    // Seconds to whole minutes, then hours and minutes: an offset of 19800 gives 330 minutes,
    // "+05:30"; -12600 gives 210, "-03:30".
    const int minutes = std::abs(offset) / 60;
    return text + QLatin1Char(offset < 0 ? '-' : '+') +
           QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QLatin1Char('0')).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

bool MailDetailsView::isPicture(const QString& fileName)
{
    // A case-insensitive match anywhere in the name: "Photo.JPG" counts.
    const QString name = fileName.toLower();
    return name.contains(QLatin1String(".png")) || name.contains(QLatin1String(".jpg")) ||
           name.contains(QLatin1String(".jpeg"));
}

std::optional<QString> MailDetailsView::pictureLink(const MailAttachment& attachment)
{
    const std::optional<QString> mail = pathSegment(attachment.email_id);
    const std::optional<QString> id = pathSegment(attachment.id);
    // A "." or ".." in either id gives no link.
    if (!mail || !id)
        return std::nullopt;
    // The path is /api/emails/<mail>/attachments/<id> on the mail service's remote address.
    return platform::RemoteAddresses::textFor(platform::Remote::MailService,
                                              QStringLiteral("/api/emails/") + *mail + QStringLiteral("/attachments/") + *id);
}

void MailDetailsView::openAttachment(const MailAttachment& attachment)
{
    // Other files cannot be opened.
    if (isPicture(attachment.file_name))
        showAttachmentPicture(attachment);
}

void MailDetailsView::showAttachmentPicture(const MailAttachment& attachment)
{
    const std::optional<QString> link = pictureLink(attachment);
    // An attachment whose ids make no address shows the placeholder, like an address that is no
    // address.
    m_imageToShowLink = link.value_or(QString());
    // Only a hidden viewer fades in; opening another picture while one shows swaps the address
    // without a fade.
    const bool appearing = m_viewer->isHidden();
    m_viewer->setAddress(platform::WebImage::parseAddress(*m_imageToShowLink));
    m_viewer->show();
    if (appearing)
        motion::fadeIn(m_viewer);
}

void MailDetailsView::showMail(const std::optional<MailInfo>& mail)
{
    // Same mail, nothing to redo.
    if (mail == m_mailInfo)
        return;
    // Cards are rebuilt only when the attachment lists differ or either side has no mail; equal
    // lists keep their cards.
    const bool sameAttachments = mail && m_mailInfo && mail->attachments == m_mailInfo->attachments;
    m_mailInfo = mail;
    if (!sameAttachments) {
        for (AttachmentCardView* card : std::as_const(m_cards))
            delete card;
        m_cards.clear();
        if (m_mailInfo && m_mailInfo->attachments) {
            for (const MailAttachment& attachment : *m_mailInfo->attachments) {
                // Cards go into the scrolled column, the parent of the card layout.
                auto* card = new AttachmentCardView(attachment, m_cardColumn->parentWidget());
                // The attachment is captured by value, so the handler does not depend on
                // m_mailInfo.
                connect(card, &QAbstractButton::clicked, this, [this, attachment] { openAttachment(attachment); });
                m_cardColumn->addWidget(card, 0, Qt::AlignHCenter);
                m_cards.append(card);
            }
        }
    }
    refresh();
}

void MailDetailsView::refresh()
{
    // Colours are set even with no mail, so a mail that arrives later already shows the appearance
    // in force.
    m_content->setVisible(m_mailInfo.has_value());
    const QColor label = themeColors().labelColor.resolved();
    m_avatar->setColor(label);
    view::setTextColor(m_name, label);
    view::setTextColor(m_address, withOpacity(label, 0.7));
    view::setTextColor(m_time, label);
    view::setTextColor(m_subjectCaption, withOpacity(label, 0.6));
    view::setTextColor(m_subject, label);
    if (!m_mailInfo)
        return;
    const MailInfo& mail = *m_mailInfo;
    m_name->setText(mail.sender.display_name);
    m_address->setText(mail.sender.email);
    m_time->setText(StringEx::isoDateToClockText(mail.created_at));
    m_subject->setText(mail.subject);
    m_body->setVisible(mail.content.has_value());
    m_loading->setVisible(!mail.content.has_value());
    // The HTML is set only when it differs, so a refresh for colours alone does not reload the
    // body.
    if (mail.content && m_body->htmlString() != *mail.content)
        m_body->setHtmlString(*mail.content);
}

void MailDetailsView::paintEvent(QPaintEvent*)
{
    // The theme's background, drawn under the scroll area, whose column does not fill its own.
    QPainter(this).fillRect(rect(), themeColors().background.resolved());
}
