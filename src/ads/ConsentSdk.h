#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "ui/prompts/ModalCardView.h"

class QAbstractButton;
class QLabel;

// The consent-form SDK the app's consent step is written against. Whether a user must be asked
// follows their region: in the EEA consent is required until the user has answered the form;
// elsewhere it is not required and no form is offered. The region comes from the setting
// FERROW_CONSENT_GEOGRAPHY ("EEA"; anything else, or unset, is outside the EEA), or from the debug
// settings of a request. The answer is kept in the user defaults.
//
// Completions are delivered later on the main queue, never from inside the call that caused them.
// GUI thread only.
namespace consent {

struct DebugSettings {
    enum class Geography { Disabled, EEA, NotEEA };
    Geography geography = Geography::Disabled;
    QStringList testDeviceIdentifiers;
};

struct RequestParameters {
    bool tagForUnderAgeOfConsent = false;
    std::optional<DebugSettings> debugSettings;
};

enum class FormStatus { Unknown, Available, Unavailable };
enum class ConsentStatus { Unknown, Required, NotRequired, Obtained };

class ConsentInformation {
public:
    // The user's answer: "consent" or "do_not_consent"; absent until the form was answered.
    static constexpr const char* kGeographyVariable = "FERROW_CONSENT_GEOGRAPHY";

    static ConsentInformation& shared();

    // Gets the consent information for `parameters`; the completion has an error's description
    // when the update failed (the statuses are then left as they were).
    using UpdateCompletion = std::function<void(std::optional<QString> error)>;
    void requestConsentInfoUpdate(const RequestParameters& parameters, UpdateCompletion completion);

    // Forgets the stored answer and the statuses.
    void reset();

    FormStatus formStatus() const { return m_formStatus; }
    // Before the first update of a launch: obtained when the user has answered, else unknown.
    ConsentStatus consentStatus() const;

    // The stored answer: true for consent, false for do not consent; none until answered.
    std::optional<bool> answer() const;
    // Stores the user's answer (the form does this).
    void recordAnswer(bool consented);

private:
    ConsentInformation() = default;

    FormStatus m_formStatus = FormStatus::Unknown;
    std::optional<ConsentStatus> m_consentStatus;
};

class ConsentFormView;

// A consent form, loaded for the information of the last update. Presented at most once.
class ConsentForm {
public:
    using LoadCompletion = std::function<void(std::shared_ptr<ConsentForm> form, std::optional<QString> error)>;
    // Loads a form; fails while no form is available.
    static void load(LoadCompletion completion);

    // Shows the form over `fromController`'s window. `dismissed` runs once, later: after the user
    // answered (or the form was taken away), or with an error when the form could not be shown
    // (no shown window to show it in, or it was presented already).
    using DismissCompletion = std::function<void(std::optional<QString> error)>;
    void present(QWidget* fromController, DismissCompletion dismissed);

    // The form's view while it is up.
    ConsentFormView* view() const { return m_view; }

private:
    ConsentForm() = default;
    bool m_presented = false;
    QPointer<ConsentFormView> m_view;
};

// The form as the user sees it: a card over the dimmed window with our explanation and the two
// choices. Each choice stores the answer and closes the card; the card is removed before the
// owner hears of it.
class ConsentFormView : public ModalCardView {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 300;
    static constexpr int kCornerRadius = 20;

    // `answered` gets true for "Consent", false for "Do not consent", none when the card went
    // away without an answer. A choice reaches it once, on the main queue, after the card is gone.
    explicit ConsentFormView(std::function<void(std::optional<bool>)> answered, QWidget* parent = nullptr);
    ~ConsentFormView() override;

    // Presents the view over `presenter` (presentation::present). False, and the view deleted
    // without an answer, when that is refused.
    bool presentOver(QWidget* presenter);

    QLabel* titleLabel() const { return m_title; }
    QAbstractButton* consentButton() const { return m_consent; }
    QAbstractButton* doNotConsentButton() const { return m_doNotConsent; }

    // Re-applies the colours of the appearance in force.
    void refresh();

private:
    void choose(bool consented);

    std::function<void(std::optional<bool>)> m_answered;
    QLabel* m_title = nullptr;
    QLabel* m_body = nullptr;
    QAbstractButton* m_consent = nullptr;
    QAbstractButton* m_doNotConsent = nullptr;
};

// What tests set up in advance. Each error stays in force until cleared.
namespace script {

// Makes every information update fail with `error` (none: succeed again).
void setUpdateError(std::optional<QString> error);
// Makes every form load fail with `error` (none: succeed again).
void setLoadError(std::optional<QString> error);
// Overrides the region setting: "EEA" or anything else; none goes back to the setting.
void setGeography(std::optional<QString> geography);

int updateCount();
int loadCount();
// How often a form was put on screen.
int presentCount();

// Clears the errors, the region override and the counts (not the stored answer).
void reset();

}  // namespace script

}  // namespace consent
