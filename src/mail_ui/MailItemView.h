#pragma once

#include <QAbstractButton>
#include <QWidget>

#include "mail/MailRecords.h"
#include "mail_ui/MailParts.h"

class ProgressView;
class QLabel;
class QStackedLayout;
class BundledPicture;

// One inbox row: the envelope (open once the mail is read, closed with a red dot while it is
// unread), a divider, the sender's name over the subject, and the clock time of `created_at`, on a
// card 64 points high. The row does nothing by itself; its owner connects `clicked` to open the
// mail. Readers meet it as a button named by the sender and the subject.
class MailItemView : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;
    static constexpr int kCornerRadius = 16;
    static constexpr int kIconSide = 30;
    static constexpr int kDotSide = 7;

    explicit MailItemView(const MailInfo& mail, QWidget* parent = nullptr);

    const MailInfo& mail() const { return m_mail; }
    void setMail(const MailInfo& mail);

    // What the row shows, as it shows it.
    bool showsUnread() const { return !m_mail.read.has_value(); }
    QString iconName() const;
    QColor iconColor() const;
    // "HH:mm" in local time; empty when `created_at` does not read as a time.
    QString clockText() const { return m_clock; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyAccessibleText();

    MailInfo m_mail;
    QString m_clock;
};

// The inbox while it is empty: "Checking for mail..." with a spinner, then, 2 seconds after the
// view appears, the empty-mailbox picture with "Ooops!" and "No mails found!". Each appearance
// asks again for the switch, which changes nothing once it has happened. The switch is dropped
// when the view goes.
class NoMailsFoundView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpinnerMs = 2000;
    static constexpr int kPictureHeight = 120;

    explicit NoMailsFoundView(bool progress, QWidget* parent = nullptr);

    bool progress() const { return m_progress; }
    // Starts over with `progress` as if the view were new: a switch still waiting from before is
    // dropped, and the next appearance asks for one again.
    void restart(bool progress);

    ProgressView* spinner() const { return m_spinner; }
    QWidget* emptyState() const { return m_empty; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }

    // Re-applies the colours of the appearance in force.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void setProgress(bool progress, bool animated);

    bool m_progress;
    quint64 m_generation = 0;
    QStackedLayout* m_pages = nullptr;
    ProgressView* m_spinner = nullptr;
    QWidget* m_empty = nullptr;
    BundledPicture* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
};
