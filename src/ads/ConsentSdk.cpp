/*
 * Implements the consent SDK within the process. A scripted state (errors, region override,
 * counters) shapes what the information update and the form load report. Every completion is
 * posted to the main queue through later(). The expected order is: requestConsentInfoUpdate sets
 * the form and consent statuses from the region and the stored answer; ConsentForm::load succeeds
 * only while the form status is Available; present shows a ConsentFormView over the caller's
 * window. A choice on the view goes to recordAnswer, which writes the user defaults and updates
 * the status, before the dismissal completion runs.
 */
#include "ads/ConsentSdk.h"
#include "core/DefaultsKeys.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "ui/controls/Buttons.h"
#include "ui/view/Appearance.h"
#include "core/Fonts.h"
#include "core/Theme.h"

namespace consent {

namespace dispatch = platform::dispatch;

namespace {

// Test-set state: errors hold until cleared, and the counters count every call, failed ones
// included.
struct Script {
    std::optional<QString> updateError;
    std::optional<QString> loadError;
    std::optional<QString> geography;
    int updates = 0;
    int loads = 0;
    int presents = 0;
};

Script& scriptState()
{
    static Script s;
    return s;
}

void later(std::function<void()> step)
{
    // Posting to the main queue, with the application as context, is what keeps completions out of
    // the call that caused them.
    dispatch::onMain(QCoreApplication::instance(), std::move(step));
}

bool inEea(const RequestParameters& parameters)
{
    // A debug geography other than Disabled decides alone; NotEEA gives false even when the
    // setting says EEA.
    if (parameters.debugSettings && parameters.debugSettings->geography != DebugSettings::Geography::Disabled)
        return parameters.debugSettings->geography == DebugSettings::Geography::EEA;
    // The script override wins over the environment; matching trims and ignores case, so " eea "
    // counts, and an unset variable gives an empty string, which is outside the EEA.
    const QString setting = scriptState().geography.value_or(qEnvironmentVariable(ConsentInformation::kGeographyVariable));
    return setting.trimmed().compare(QLatin1String("EEA"), Qt::CaseInsensitive) == 0;
}

const QString kConsented = QStringLiteral("consent");
const QString kNotConsented = QStringLiteral("do_not_consent");

}  // namespace

// ---- consent information ----------------------------------------------------------------------

ConsentInformation& ConsentInformation::shared()
{
    static ConsentInformation* information = new ConsentInformation;  // lives as long as the process
    return *information;
}

void ConsentInformation::requestConsentInfoUpdate(const RequestParameters& parameters, UpdateCompletion completion)
{
    // Counted before the error check, so updates that fail are counted too.
    ++scriptState().updates;
    // On error the statuses are left untouched and only the error is delivered.
    if (const std::optional<QString> error = scriptState().updateError) {
        later([completion = std::move(completion), error] {
            if (completion)
                completion(error);
        });
        return;
    }
    if (inEea(parameters)) {
        m_formStatus = FormStatus::Available;
        // answer() is tested for presence, not value: a stored "do_not_consent" also gives
        // Obtained.
        m_consentStatus = answer() ? ConsentStatus::Obtained : ConsentStatus::Required;
    } else {
        m_formStatus = FormStatus::Unavailable;
        m_consentStatus = ConsentStatus::NotRequired;
    }
    later([completion = std::move(completion)] {
        if (completion)
            completion(std::nullopt);
    });
}

void ConsentInformation::reset()
{
    platform::UserDefaults::standard().remove(defaults_key::consentAnswer);
    m_formStatus = FormStatus::Unknown;
    m_consentStatus.reset();
}

ConsentStatus ConsentInformation::consentStatus() const
{
    if (m_consentStatus)
        return *m_consentStatus;
    // Same presence test as in the update: any stored answer reads as Obtained.
    return answer() ? ConsentStatus::Obtained : ConsentStatus::Unknown;
}

std::optional<bool> ConsentInformation::answer() const
{
    const std::optional<QString> stored = platform::UserDefaults::standard().string(defaults_key::consentAnswer);
    if (stored == kConsented)
        return true;
    if (stored == kNotConsented)
        return false;
    // Any other stored string, or none, counts as unanswered.
    return std::nullopt;
}

void ConsentInformation::recordAnswer(bool consented)
{
    platform::UserDefaults::standard().setString(defaults_key::consentAnswer, consented ? kConsented : kNotConsented);
    // Only a status that is unset or Required moves to Obtained; NotRequired, Unknown and Obtained
    // are kept.
    if (m_consentStatus == ConsentStatus::Required || !m_consentStatus)
        m_consentStatus = ConsentStatus::Obtained;
}

// ---- the form ---------------------------------------------------------------------------------

void ConsentForm::load(LoadCompletion completion)
{
    // Counted before the outcome is known, so failed loads count as well.
    ++scriptState().loads;
    std::optional<QString> error = scriptState().loadError;
    // A scripted error takes precedence over the availability message.
    if (!error && ConsentInformation::shared().formStatus() != FormStatus::Available)
        error = QStringLiteral("No consent form is available for this user.");
    // A form exists only on success; with an error the completion gets a null form.
    std::shared_ptr<ConsentForm> form;
    if (!error)
        form.reset(new ConsentForm);
    later([completion = std::move(completion), form, error] {
        if (completion)
            completion(form, error);
    });
}

void ConsentForm::present(QWidget* fromController, DismissCompletion dismissed)
{
    // Each path below calls report exactly once, so dismissed runs once, always posted for later.
    auto report = [dismissed = std::move(dismissed)](std::optional<QString> error) {
        later([dismissed, error] {
            if (dismissed)
                dismissed(error);
        });
    };
    // m_presented is set only after a successful presentation, so a refused attempt can be
    // retried.
    if (m_presented) {
        report(QStringLiteral("This consent form was presented already."));
        return;
    }
    QWidget* window = fromController ? fromController->window() : nullptr;
    if (!window || !window->isVisible()) {
        report(QStringLiteral("There is no window to present the consent form in."));
        return;
    }
    // An empty answer (the card went away) records nothing but still reports a dismissal without
    // error.
    auto* view = new ConsentFormView([report](std::optional<bool> consented) {
        if (consented)
            ConsentInformation::shared().recordAnswer(*consented);
        report(std::nullopt);
    });
    // On refusal the view deletes itself without calling back, so this is the only report.
    if (!view->presentOver(fromController)) {
        report(QStringLiteral("The consent form could not be presented: something else is shown."));
        return;
    }
    m_presented = true;
    // m_view is a QPointer and goes null once the card is deleted.
    m_view = view;
    ++scriptState().presents;
}

// ---- the form's view --------------------------------------------------------------------------

ConsentFormView::ConsentFormView(std::function<void(std::optional<bool>)> answered, QWidget* parent)
    : ModalCardView(kCardWidth, kCornerRadius, 102, parent), m_answered(std::move(answered))
{
    auto* stack = new QVBoxLayout(card());
    stack->setContentsMargins(20, 28, 20, 16);
    stack->setSpacing(12);

    // The title carries the app's display name from the main bundle.
    m_title = addTextLine(stack, tr("%1 asks for your consent").arg(platform::Bundle::main().displayName()),
                          styleFont(TextStyle::Title3, QFont::Bold));
    m_body = addTextLine(stack,
                         tr("We and our advertising partners would like to use data from this device, such as "
                            "identifiers and how you use the app, to show you ads that suit you and to measure "
                            "how they perform. Ads keep the app free.\n\nYou can use the app whatever you choose."),
                         styleFont(TextStyle::Callout));

    stack->addSpacing(12);
    m_consent = new GradientCapsuleButton(tr("Consent"), card());
    // "Do not consent": the title alone, in the app's dark colour.
    auto* doNotConsent = new TextButton(tr("Do not consent"), styleFont(TextStyle::Body, QFont::DemiBold), card());
    doNotConsent->setTint(themeColors().mainDarkColor);
    doNotConsent->setPressedOpacity(0.5);
    // Matches the capsule button's height so both choices stand in rows of equal height.
    doNotConsent->setFixedHeight(GradientCapsuleButton::kHeight);
    doNotConsent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_doNotConsent = doNotConsent;
    stack->addWidget(m_consent);
    stack->addWidget(m_doNotConsent);
    connect(m_consent, &QAbstractButton::clicked, this, [this] { choose(true); });
    connect(m_doNotConsent, &QAbstractButton::clicked, this, [this] { choose(false); });
    // Re-applies colours whenever the appearance changes; the call below sets the first colours.
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void ConsentFormView::refresh()
{
    const QColor label = systemColors().label.resolved();
    view::setTextColor(m_title, label);
    // Body text uses the label colour at 70% opacity.
    view::setTextColor(m_body, withOpacity(label, 0.7));
    card()->update();
    update();
}

ConsentFormView::~ConsentFormView()
{
    // Fires only if no choice or presentation emptied the callback first; exchanging it out first
    // keeps it from running twice.
    if (m_answered)
        std::exchange(m_answered, {})(std::nullopt);
}

bool ConsentFormView::presentOver(QWidget* presenter)
{
    // A refused presentation deletes the view; it was never up, so that is no dismissal.
    auto answered = std::exchange(m_answered, {});
    if (!ModalCardView::presentOver(presenter))
        return false;
    m_answered = std::move(answered);
    return true;
}

void ConsentFormView::choose(bool consented)
{
    // Ignores a second tap, or a tap while the card is closing, since the first choice emptied the
    // callback.
    if (!m_answered || isClosing())
        return;
    // Off the click: the card goes, then the owner hears the answer.
    close([answered = std::exchange(m_answered, {}), consented] { answered(consented); });
}

// ---- script -----------------------------------------------------------------------------------

namespace script {

void setUpdateError(std::optional<QString> error)
{
    scriptState().updateError = std::move(error);
}

void setLoadError(std::optional<QString> error)
{
    scriptState().loadError = std::move(error);
}

void setGeography(std::optional<QString> geography)
{
    scriptState().geography = std::move(geography);
}

int updateCount()
{
    return scriptState().updates;
}

int loadCount()
{
    return scriptState().loads;
}

int presentCount()
{
    return scriptState().presents;
}

void reset()
{
    // Replacing the whole struct zeroes the counts and clears the errors and the region override
    // at once.
    scriptState() = Script{};
}

}  // namespace script

}  // namespace consent
