/*
 * Holds the EMail tab's inbox and alert state, plus one address shared by the whole process. The
 * address lives in a function-local static that is read from the user defaults once, on first use.
 * Setters compare before assigning and signal only on a real change.
 */
#include "mail/MailViewModels.h"
#include "core/DefaultsKeys.h"

#include "platform/UserDefaults.h"

namespace {

// The process-wide address; `loaded` is false until its first use.
struct SelectedEmailState {
    bool loaded = false;
    std::optional<QString> value;
};

SelectedEmailState& rawSelectedEmailState()
{
    static SelectedEmailState state;
    return state;
}

// The state, loaded from the user defaults on first use.
SelectedEmailState& selectedEmailState()
{
    SelectedEmailState& state = rawSelectedEmailState();
    // Read only once, even when the defaults hold no text: later calls return the value in memory.
    if (!state.loaded) {
        state.value = platform::UserDefaults::standard().string(defaults_key::selectedEmail);
        state.loaded = true;
    }
    return state;
}

}  // namespace

// --- MailServiceViewModel ---

MailServiceViewModel::MailServiceViewModel(QObject* parent) : QObject(parent)
{
    // Done here so the stored address is read before any screen asks for it.
    selectedEmailState();
}

void MailServiceViewModel::setMails(const QList<MailInfo>& mails)
{
    if (m_mails == mails)
        return;
    m_mails = mails;
    emit mailsChanged();
}

std::optional<QString> MailServiceViewModel::selectedEmail()
{
    return selectedEmailState().value;
}

void MailServiceViewModel::setSelectedEmail(std::optional<QString> email)
{
    SelectedEmailState& state = selectedEmailState();
    state.value = std::move(email);
}

void MailServiceViewModel::resetSelectedEmailForTesting()
{
    // Replaces the state whole, so `loaded` drops back to false.
    rawSelectedEmailState() = SelectedEmailState{};
}

// --- TMailAlertViewModel ---

TMailAlertViewModel::TMailAlertViewModel(QObject* parent) : QObject(parent) {}

void TMailAlertViewModel::setShouldPresent(bool shouldPresent)
{
    if (m_shouldPresent == shouldPresent)
        return;
    m_shouldPresent = shouldPresent;
    emit shouldPresentChanged(m_shouldPresent);
}

void TMailAlertViewModel::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit titleChanged(m_title);
}

void TMailAlertViewModel::setMsg(const QString& msg)
{
    if (m_msg == msg)
        return;
    m_msg = msg;
    emit msgChanged(m_msg);
}

void TMailAlertViewModel::present(QString title, QString msg)
{
    // The texts come first, so anything watching the flag finds both in place.
    setTitle(title);
    setMsg(msg);
    setShouldPresent(true);
}

void TMailAlertViewModel::dismiss()
{
    // The flag drops first, so an observer closing the alert still sees its texts.
    setShouldPresent(false);
    setTitle(QString());
    setMsg(QString());
}
