#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace consent {
class ConsentForm;
}

// The app's consent step before any ad loads: it starts the advertising SDK, updates the consent
// information, and shows the consent form where consent is required and the user has not denied
// tracking. Its caller hears through a completion when the step is over (and may then load ads).
//
// Each operation calls its completion at most once. request() and showIfAvailable() may be called
// from any thread; their work runs later on the main queue.
class UMPConsent : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void()>;

    // The app's instance.
    static UMPConsent& shared();

    // An instance of its own (tests; the app uses shared()).
    explicit UMPConsent(QObject* parent = nullptr);

    // A consent form is waiting: a request that did not show the form found one. Never reset.
    bool isAvailable() const { return m_isAvailable; }
    // The debug flag of the latest request.
    bool isDebug() const { return m_isDebug; }

    // Starts the advertising SDK and updates the consent information. An update error is printed
    // and completes. A waiting form is loaded and shown when `showForm` is true; with `showForm`
    // false it is only remembered (isAvailable) and the completion is not called: the caller goes
    // on through showIfAvailable(). No waiting form completes. `debug` resets the stored consent
    // and asks as from the EEA.
    void request(bool showForm, bool debug, Completion completion = {});

    // Shows the waiting form unless tracking was denied (then completes); with no form waiting,
    // runs a fresh request that shows one if there is one.
    void showIfAvailable(Completion completion = {});

    // Loads the form and shows it while consent is required; completes at once when tracking was
    // denied. Runs on the caller's thread (the main thread).
    void loadForm(Completion completion = {});

    // Starts the advertising SDK with the test devices; the app's SDK unless replaced (tests).
    using AdSdkStarter = std::function<void()>;
    static AdSdkStarter setAdSdkStarter(AdSdkStarter starter);

private:
    void onConsentInfoUpdated(const std::optional<QString>& error, Completion completion, bool showForm);
    void onFormLoaded(const std::shared_ptr<consent::ConsentForm>& form, const std::optional<QString>& error,
                      Completion completion);
    void onFormDismissed(const std::optional<QString>& error, Completion completion);

    bool m_isAvailable = false;
    bool m_isDebug = false;
};
