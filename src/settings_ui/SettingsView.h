#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/view/Binding.h"
#include "ui/prompts/MailView.h"

class QLabel;
class SettingsRow;
class SettingsSection;
class SettingsSwitchRow;
class State;

// The Settings tab ("Settings", in the tab's navigation stack): three sections and a footer.
//   General: "History" (the number history), "Change phone number" (the country picker), and the
//            "New message notification" switch, kept across launches;
//   Privacy: the legal pages, and "Contact us" (the mail composer) where mail can be sent;
//   Other:   "Share App" (the share sheet), "Rate us" and "Other Apps" (the store);
//   and "@Pold" under them.
// It also presents what the history asks for: the confirmation sheet of a history entry, the
// limit alert and the "That's your current number" alert. Each time it is shown it has the hub
// read the stored choice again.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHistoryInterstitialDelaySeconds = 1;

    explicit SettingsView(NumbersEnvironment env, QWidget* parent = nullptr);
    ~SettingsView() override;

    // The text the share sheet carries.
    static QString shareText();

    // A row by its title (null for one that is not there); the switch row apart.
    SettingsRow* row(const QString& title) const;
    SettingsSwitchRow* notificationRow() const { return m_notification; }
    // The sections in order, and the footer.
    QList<SettingsSection*> sections() const { return m_sections; }
    QLabel* footer() const { return m_footer; }
    // The row titles of each section as they show now, in order.
    QList<QStringList> shownRows() const;

    bool messageSoundEnabled() const;
    void setMessageSoundEnabled(bool enabled);

    // What the history's entries decide; the history screen is handed bindings to them.
    const std::optional<History>& selectedHistoryItem() const { return m_selectedHistoryItem; }
    State* showLimitAlert() const { return m_showLimitAlert; }
    State* confirmationSheet() const { return m_confirmationSheet; }
    State* currentNumberAlert() const { return m_currentNumberAlert; }
    State* dismissHistory() const { return m_dismissHistory; }
    State* isShowingMailView() const { return m_isShowingMailView; }
    // What the mail composer reported last.
    const std::optional<MailResult>& mailResult() const { return m_mailResult; }

    // The rows' actions.
    void openHistory();
    void openCountries();
    void share();

    // Re-applies the state: the rows that show, the switch, the bell.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    SettingsRow* addRow(SettingsSection* section, const QString& symbol, const QString& title, bool leadsOn);
    void presentConfirmation();
    void presentLimitAlert();
    void presentCurrentNumberAlert();
    void presentMail();
    void chooseSelected();

    NumbersEnvironment m_env;
    std::optional<History> m_selectedHistoryItem;
    std::optional<MailResult> m_mailResult;
    State* m_showLimitAlert = nullptr;
    State* m_confirmationSheet = nullptr;
    State* m_currentNumberAlert = nullptr;
    State* m_dismissHistory = nullptr;
    State* m_isShowingMailView = nullptr;
    State* m_messageSoundEnabled = nullptr;

    QList<SettingsSection*> m_sections;
    QList<SettingsRow*> m_rows;
    SettingsSwitchRow* m_notification = nullptr;
    SettingsRow* m_contact = nullptr;
    QLabel* m_footer = nullptr;
};
