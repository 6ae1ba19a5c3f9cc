#include "ads/UMPConsent.h"

#include <QWidget>

#include <utility>

#include "ads/AdSdk.h"
#include "ads/ConsentSdk.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"
#include "platform/Once.h"
#include "platform/TrackingPermission.h"
#include "ui/navigation/PhoneWindow.h"

namespace {

UMPConsent::AdSdkStarter& adSdkStarter()
{
    static UMPConsent::AdSdkStarter starter;
    return starter;
}

void startAdSdk()
{
    if (const UMPConsent::AdSdkStarter& starter = adSdkStarter()) {
        starter();
        return;
    }
    ads::MobileAds::shared().start();
    ads::MobileAds::shared().setTestDeviceIdentifiers({QStringLiteral("Simulator")});
}

using platform::once;

void call(const UMPConsent::Completion& completion)
{
    if (completion)
        completion();
}

bool trackingDenied()
{
    return platform::TrackingPermission::shared().status() == platform::TrackingPermission::Status::Denied;
}

}  // namespace

UMPConsent& UMPConsent::shared()
{
    static UMPConsent* instance = new UMPConsent;  // lives as long as the process
    return *instance;
}

UMPConsent::UMPConsent(QObject* parent) : QObject(parent) {}

UMPConsent::AdSdkStarter UMPConsent::setAdSdkStarter(AdSdkStarter starter)
{
    return std::exchange(adSdkStarter(), std::move(starter));
}

void UMPConsent::request(bool showForm, bool debug, Completion completion)
{
    platform::dispatch::onMain(this, [this, showForm, debug, completion = once(std::move(completion))] {
        startAdSdk();
        m_isDebug = debug;

        consent::RequestParameters parameters;
        parameters.tagForUnderAgeOfConsent = false;
        if (debug) {
            consent::ConsentInformation::shared().reset();
            parameters.debugSettings = consent::DebugSettings{consent::DebugSettings::Geography::EEA, {}};
        }
        QPointer<UMPConsent> self = this;
        consent::ConsentInformation::shared().requestConsentInfoUpdate(
            parameters, [self, completion, showForm](std::optional<QString> error) {
                if (self)
                    self->onConsentInfoUpdated(error, completion, showForm);
                else
                    call(completion);
            });
    });
}

void UMPConsent::onConsentInfoUpdated(const std::optional<QString>& error, Completion completion, bool showForm)
{
    if (error) {
        platform::Console::print(QStringLiteral("Failed to fetch UMPConsent: ") + *error);
        call(completion);
        return;
    }
    if (consent::ConsentInformation::shared().formStatus() == consent::FormStatus::Available) {
        if (showForm) {
            loadForm(std::move(completion));
        } else {
            // The caller goes on through showIfAvailable(); this completion is not called.
            m_isAvailable = true;
        }
        return;
    }
    call(completion);
}

void UMPConsent::showIfAvailable(Completion completion)
{
    platform::dispatch::onMain(this, [this, completion = once(std::move(completion))] {
        if (!m_isAvailable) {
            request(true, m_isDebug, completion);
            return;
        }
        // The waiting form: shown unless tracking was denied.
        loadForm(completion);
    });
}

void UMPConsent::loadForm(Completion completion)
{
    completion = once(std::move(completion));
    // No form for a user who has denied tracking.
    if (trackingDenied()) {
        call(completion);
        return;
    }
    QPointer<UMPConsent> self = this;
    consent::ConsentForm::load([self, completion](std::shared_ptr<consent::ConsentForm> form, std::optional<QString> error) {
        if (self)
            self->onFormLoaded(form, error, completion);
        else
            call(completion);
    });
}

void UMPConsent::onFormLoaded(const std::shared_ptr<consent::ConsentForm>& form, const std::optional<QString>& error,
                              Completion completion)
{
    if (error || !form) {
        platform::Console::print(QStringLiteral("Failed to load UMPConsent form: ") +
                                 error.value_or(QStringLiteral("no form")));
        call(completion);
        return;
    }
    if (consent::ConsentInformation::shared().consentStatus() != consent::ConsentStatus::Required) {
        call(completion);
        return;
    }

    QWidget* presenter = application::topViewController(application::firstKeyWindow());
    // With no screen to present from, a new empty view stands in; it belongs to no shown window,
    // so the form reports that it could not be shown and the step goes on.
    std::shared_ptr<QWidget> standIn;
    if (!presenter) {
        standIn = std::make_shared<QWidget>();
        presenter = standIn.get();
    }
    QPointer<UMPConsent> self = this;
    // The form is kept until it has been dismissed.
    form->present(presenter, [self, form, standIn, completion](std::optional<QString> presentError) {
        if (self)
            self->onFormDismissed(presentError, completion);
        else
            call(completion);
    });
}

void UMPConsent::onFormDismissed(const std::optional<QString>& error, Completion completion)
{
    call(completion);
    // A form that never came up is not offered again: with no window to show it in, that would
    // go round for ever.
    if (error)
        return;
    // While consent is still required the reloaded form comes back; once it is not, the reload
    // ends quietly.
    if (trackingDenied())
        return;
    QPointer<UMPConsent> self = this;
    consent::ConsentForm::load([self](std::shared_ptr<consent::ConsentForm> form, std::optional<QString> loadError) {
        if (self)
            self->onFormLoaded(form, loadError, {});
    });
}
