#pragma once

#include "mail/MailRecords.h"

#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// The app-wide state of the EMail tab: the inbox list and the current temporary address.
// The root view makes one instance at launch. Main thread only.
class MailServiceViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QList<MailInfo> mails READ mails WRITE setMails NOTIFY mailsChanged)

public:
    // Starts with an empty inbox and makes sure selectedEmail() has been loaded, so the stored
    // address is read before any screen shows.
    explicit MailServiceViewModel(QObject* parent = nullptr);

    // The inbox, in display order.
    const QList<MailInfo>& mails() const { return m_mails; }
    void setMails(const QList<MailInfo>& mails);

    // The current temporary address, shared by the whole process. On first use it is read from
    // the text under "selected_email" in the standard user defaults (absent when the key holds
    // no text); after that it is only what was last assigned. Assigning changes the value in
    // memory only: it neither writes the user defaults nor signals anything.
    static std::optional<QString> selectedEmail();
    static void setSelectedEmail(std::optional<QString> email);

    // Forgets the loaded address, so the next use reads the user defaults again (tests).
    static void resetSelectedEmailForTesting();

    // The mail the details screen shows: the EMail tab sets it to the tapped row's mail just
    // before it opens the details, and the details screen reads it each time it appears. Absent
    // until the first tap, never cleared. A copy taken at the tap, so it keeps the `read` it had
    // then. Not announced: only the details screen reads it, when it appears.
    const std::optional<MailInfo>& selectedMail() const { return m_selectedMail; }
    void setSelectedMail(std::optional<MailInfo> mail) { m_selectedMail = std::move(mail); }

signals:
    // Emitted only when `mails` actually changes.
    void mailsChanged();

private:
    QList<MailInfo> m_mails;
    std::optional<MailInfo> m_selectedMail;
};

// The one alert the EMail tab can raise: a show flag with a title and a message.
// Main thread only.
class TMailAlertViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool shouldPresent READ shouldPresent WRITE setShouldPresent NOTIFY shouldPresentChanged)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString msg READ msg WRITE setMsg NOTIFY msgChanged)

public:
    // Not presented, empty title and message.
    explicit TMailAlertViewModel(QObject* parent = nullptr);

    bool shouldPresent() const { return m_shouldPresent; }
    const QString& title() const { return m_title; }
    const QString& msg() const { return m_msg; }
    void setShouldPresent(bool shouldPresent);
    void setTitle(const QString& title);
    void setMsg(const QString& msg);

    // Sets the title, then the message, then raises the flag; each change signals on its own,
    // so the flag rises with both texts already in place. The texts are taken by value, so
    // passing this model's own title or message is safe.
    void present(QString title, QString msg);
    // Lowers the flag, then clears the title, then the message.
    void dismiss();

signals:
    // Each emitted only on a real change.
    void shouldPresentChanged(bool shouldPresent);
    void titleChanged(const QString& title);
    void msgChanged(const QString& msg);

private:
    bool m_shouldPresent = false;
    QString m_title;
    QString m_msg;
};
