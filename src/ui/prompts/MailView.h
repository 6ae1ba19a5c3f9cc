#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <optional>
#include <variant>

#include "ui/view/Binding.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace prompts {
class ActionSheetView;
}

// How the composer was left.
enum class MailComposeResult { Cancelled, Saved, Sent, Failed };

// The composer could not do its job; the text says why.
struct MailError {
    QString message;
    bool operator==(const MailError&) const = default;
};

// What the composer reports: how it was left, or the error that ended it.
using MailResult = std::variant<MailComposeResult, MailError>;

// The mail composer, a sheet over the window: To, Subject and the message, opened empty, with
// Cancel and Send. Sending hands the mail to the desktop's mail client. Cancel (or Escape) with a
// subject or a message typed asks first whether to delete the draft; its own Cancel goes back to
// the message. Tab moves on from the message as from the fields. When it is done it writes
// the outcome to `result` first (an error as MailError, else how it was left) and then sets
// `isShowing` to false; then it closes and deletes itself.
class MailView : public QWidget {
    Q_OBJECT

public:
    MailView(Binding<bool> isShowing, Binding<std::optional<MailResult>> result, QWidget* parent = nullptr);

    // Whether mail can be handed on from here: yes on a desktop, which has a mail client to take
    // it, unless the environment variable FERROW_NO_MAIL is set to anything but empty or "0".
    static bool canSendMail();

    // The mailto: link for a message. Every field is percent-encoded, so no character typed into
    // one can end it or add a field of its own. Recipients are split at "," and ";". Line breaks in
    // the subject become spaces (a subject is one line); in the body they are sent as CR LF.
    static QUrl mailtoUrl(const QString& to, const QString& subject, const QString& body);

    QLineEdit* toField() const { return m_to; }
    QLineEdit* subjectField() const { return m_subject; }
    QPlainTextEdit* bodyField() const { return m_body; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* cancelButton() const { return m_cancel; }

    // The buttons' actions.
    void send();
    void cancel();
    // The question Cancel asks over a typed message while it stands, or null.
    prompts::ActionSheetView* discardQuestion() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hasMessage() const;
    void finish(MailComposeResult outcome, const std::optional<QString>& error = std::nullopt);
    void dismissSheet();

    Binding<bool> m_isShowing;
    Binding<std::optional<MailResult>> m_result;
    QWidget* m_sheet = nullptr;
    QLineEdit* m_to = nullptr;
    QLineEdit* m_subject = nullptr;
    QPlainTextEdit* m_body = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_finished = false;
    bool m_dismissed = false;
};
