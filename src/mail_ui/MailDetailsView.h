#pragma once

#include <QAbstractButton>
#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "mail/MailRecords.h"
#include "mail_ui/MailParts.h"

class HTMLWebView;
class MailServiceViewModel;
class ProgressView;
class QLabel;
class QScrollArea;
class QVBoxLayout;
class WebImageView;

namespace navigation_detail {
class SymbolView;
}

// One attachment of the shown mail: its file name, its size and an eye, on a faint card 260
// points wide. A tap opens the picture when the file is one.
class AttachmentCardView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;
    static constexpr int kPadding = 8;

    explicit AttachmentCardView(const MailAttachment& attachment, QWidget* parent = nullptr);

    const MailAttachment& attachment() const { return m_attachment; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MailAttachment m_attachment;
};

// A mail of the inbox in full: who sent it and when, the subject, the HTML body (sealed: no
// scripts, no loads; web links open outside on a click) or "Loading" while the mail has no body,
// its attachments, and the picture of the attachment last tapped, loaded from the mail service.
//
// Each time the screen appears it shows the mail the tab selected (MailServiceViewModel::
// selectedMail) and, a second later, marks that mail read in the inbox, unless it was read
// already. The mark is made for the app-wide model, so it lands even when the screen has been
// left by then.
class MailDetailsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAvatarSide = 46;
    static constexpr int kMarkAsReadMs = 1000;

    // `banner` makes the banner slot under the content (null: none).
    explicit MailDetailsView(MailServiceViewModel* mailServiceVM, std::function<QWidget*()> banner = {},
                             QWidget* parent = nullptr);

    const std::optional<MailInfo>& mailInfo() const { return m_mailInfo; }
    const std::optional<QString>& imageToShowLink() const { return m_imageToShowLink; }
    // The navigation title: the shown mail's subject, empty while there is none.
    QString title() const;

    // Shows the tab's selected mail.
    void loadSelectedMail();
    // Marks the mail shown now as read in a second (see markAsRead).
    void scheduleMarkAsRead();

    // Writes a read time into every inbox entry with the id of `mail`, each write published on its
    // own, and a second read time per entry under the id followed by "_read_at" in the user
    // defaults. Nothing for an absent mail or one that is read already.
    static void markAsRead(MailServiceViewModel* mailServiceVM, const std::optional<MailInfo>& mail);
    // A moment as "yyyy-MM-ddTHH:mm:ss" followed by its UTC offset, "+hh:mm" or "-hh:mm", or "Z" at
    // UTC; the plain form gives the current time in the device's time zone.
    static QString readTimestamp();
    static QString readTimestamp(const QDateTime& moment);

    // Whether a file name names a picture: the lower-cased name holds ".png", ".jpg" or ".jpeg"
    // anywhere.
    static bool isPicture(const QString& fileName);
    // Where the mail service keeps an attachment's picture: its base address, "/api/emails/", the
    // mail id, "/attachments/" and the attachment id, each id percent-encoded as one path segment.
    // None for an id that is only "." or "..", which would name another place.
    static std::optional<QString> pictureLink(const MailAttachment& attachment);

    // A tap on an attachment: shows its picture when it is one, else nothing.
    void openAttachment(const MailAttachment& attachment);
    void showAttachmentPicture(const MailAttachment& attachment);

    QWidget* content() const { return m_content; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* addressLabel() const { return m_address; }
    QLabel* timeLabel() const { return m_time; }
    QLabel* subjectLabel() const { return m_subject; }
    HTMLWebView* body() const { return m_body; }
    ProgressView* loading() const { return m_loading; }
    QList<AttachmentCardView*> attachmentCards() const { return m_cards; }
    WebImageView* pictureViewer() const { return m_viewer; }
    QScrollArea* scrollArea() const { return m_scroll; }

    // Re-applies the shown mail and the colours of the appearance in force.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void showMail(const std::optional<MailInfo>& mail);

    QPointer<MailServiceViewModel> m_mailServiceVM;
    std::optional<MailInfo> m_mailInfo;
    std::optional<QString> m_imageToShowLink;

    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    navigation_detail::SymbolView* m_avatar = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_address = nullptr;
    QLabel* m_time = nullptr;
    QLabel* m_subjectCaption = nullptr;
    QLabel* m_subject = nullptr;
    HTMLWebView* m_body = nullptr;
    ProgressView* m_loading = nullptr;
    QVBoxLayout* m_cardColumn = nullptr;
    QList<AttachmentCardView*> m_cards;
    WebImageView* m_viewer = nullptr;
};
