#pragma once

#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

#include "ads/AdContext.h"
#include "identity/GeneratorOptions.h"
#include "identity/IdentityRecords.h"
#include "ui/view/Binding.h"

class BannerView;
class CopyViewModel;
class GenerateOptionsView;
class GeneratedResultsView;
class GradientButton;
class IdentityOverlay;
class InternetViewModel;
class NativeAdCardView;
class NativeAdSlot;
class NativeWithGenerateButton;
class QLabel;
class QScrollArea;
class RequestViewModel;
class SSNIsValidAlertView;
class SaveIdentityAlertView;
class SavedCheckMarkView;
class SavedIdentitiesView;

class Fader;
class RepeatingTick;

namespace fakegenerator_detail {
class ActionBar;
}

// The Identity tab. On its options face it shows the options sheet over a wide Generate button;
// Generate reads one identity from the fake-name service for the chosen name set, country and
// gender (Random drawn afresh as Male or Female for each request), with the body disabled and a
// spinner in the button until the answer is in. An identity turns the tab to its result face: the
// hint "Tap to copy!", the saved-identities and save buttons (sliding out from under the circular
// button that goes back to the options 0.7 s after the answer), the results title, the native-ad
// area and the identity card (fading in at the same time); the body takes taps again 1.0 s after
// the answer. A failure keeps the options face and reads "Failed! Change something & try again"
// on the button until the next tap. Every answer and every return to the options counts one
// action for the pop-up ad.
//
// Over the body lie, at most one at a time, the save dialog, the saved-identities list and the SSN
// card (in that precedence), then the interlude before Generate, the saved check mark, and the
// offline screen while the device is offline and no identity is shown. Each time the tab comes
// into view it checks the connection and loads the saved identities. The states live as long as
// the tab; the request's answer is dropped when the tab is gone by then.
class FakeGeneratorView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kGenerateTitle = QStringLiteral("Generate");
    static inline const QString kFailedTitle = QStringLiteral("Failed! Change something & try again");
    static inline const QString kResultsTitle = QStringLiteral("Your Randomly Generated Identity");
    static inline const QString kHint = QStringLiteral("Tap to copy!");
    static constexpr int kCircleSize = 40;
    static constexpr int kWideHeight = kCircleSize + 10;
    static constexpr int kWideCornerRadius = 10;
    static constexpr int kNativeAreaHeight = 400;
    static constexpr std::chrono::milliseconds kRevealDelay{700};
    static constexpr std::chrono::milliseconds kEnableDelay{1000};
    static constexpr std::chrono::milliseconds kGenerateDelay{400};
    static constexpr std::chrono::milliseconds kNativeTick{500};
    static inline const QString kNativeSlot = QStringLiteral("fake_generator");

    // What the tab needs of the app.
    struct Environment {
        RequestViewModel* requestVM = nullptr;
        InternetViewModel* internetVM = nullptr;
        CopyViewModel* copyVM = nullptr;
        // The offline screen; each tap on its retry gives `tryAgain` a new value. None: no screen.
        std::function<QWidget*(Binding<QUuid> tryAgain)> offlineScreen;
        // The fake-name service's base address, read at each request (the setting by default).
        std::function<QString()> fakeNameBase;
        // Counts one user action for the pop-up ad, which shows after `delaySeconds` when due (the
        // shared pop-up ad manager by default).
        std::function<void(int delaySeconds)> showInterstitialIfDue;
        // Whether a tap on Generate first shows the native ad with its countdown.
        bool nativeBeforeGenerateEnabled = false;
        // What the ad views need of the app: the banner slot at the bottom, the native-ad cards
        // of the result face and of the interlude, and the shared load state the tab copies.
        // None: no ad views (the native-ad area still keeps its place while native ads are on).
        std::optional<AdContext> ads;
    };

    explicit FakeGeneratorView(Environment environment, QWidget* parent = nullptr);
    ~FakeGeneratorView() override;

    // The states.
    FakeGender genederSelection() const;
    FakeNameSet nameSetSelection() const;
    FakeCountry countrySelection() const;
    std::optional<FakeIdentity> fakeIdentity() const;
    bool disableGenerating() const;
    bool showSaveButton() const;
    QString generateButtonTitle() const;
    QString saveNameText() const;
    bool saveDialog() const;
    bool savedCheckMarkAnimation() const;
    bool showSavedIdentities() const;
    std::optional<ValidSSN> validSSNItem() const;
    bool showNativeBeforeGenerate() const;
    // The tab's copy of the load state of the result face's native-ad placement.
    NativeAdState nativeAdState() const { return m_nativeAdState; }

    // Nothing in the app gives the SSN card a result; it shows any it is given.
    void setValidSSNItem(std::optional<ValidSSN> item);

    // The Generate button's action for the face on show, and the steps it leads to.
    void generateButtonTapped();
    void startGenerating();

    // The parts, for tests and screenshots.
    QWidget* body() const { return m_body; }
    QScrollArea* scrollArea() const { return m_scroll; }
    GenerateOptionsView* optionsView() const { return m_options; }
    GradientButton* generateButton() const;
    GradientButton* savedIdentitiesButton() const;
    GradientButton* saveButton() const;
    QLabel* hintLabel() const;
    QWidget* actionBar() const;
    QWidget* resultColumn() const { return m_resultColumn; }
    QLabel* resultsTitle() const { return m_resultsTitle; }
    NativeAdSlot* nativeArea() const { return m_nativeArea; }
    // The area's opacity: 1 once the tab's copy of the placement's state is loaded, else 0.
    qreal nativeAreaOpacity() const;
    NativeAdCardView* nativeAdCard() const;
    BannerView* bannerSlot() const { return m_banner; }
    GeneratedResultsView* resultsView() const { return m_results; }
    SaveIdentityAlertView* saveDialogView() const { return m_saveDialog; }
    SavedIdentitiesView* savedIdentitiesView() const { return m_savedList; }
    QWidget* ssnOverlay() const { return m_ssnOverlay; }
    SSNIsValidAlertView* ssnAlert() const { return m_ssnAlert; }
    NativeWithGenerateButton* interlude() const;
    SavedCheckMarkView* savedCheckMark() const { return m_checkMark; }
    QWidget* offlineScreen() const { return m_offline; }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void loadSavedIdentities();
    void handleGeneratedIdentity(std::optional<FakeIdentity> identity);
    void refreshNativeAdState();
    void refreshOverlays();
    void presentInterlude(bool shown);

    Environment m_env;
    // The view's own states (see the accessors).
    State* m_gender = nullptr;
    State* m_nameSet = nullptr;
    State* m_country = nullptr;
    State* m_fakeIdentity = nullptr;
    State* m_disableGenerating = nullptr;
    State* m_showSaveButton = nullptr;
    State* m_generateButtonTitle = nullptr;
    State* m_saveNameText = nullptr;
    State* m_saveDialogShown = nullptr;
    State* m_savedCheckMarkAnimation = nullptr;
    State* m_showSavedIdentities = nullptr;
    State* m_validSSNItem = nullptr;
    State* m_tryAgain = nullptr;
    State* m_doGenerate = nullptr;
    State* m_showNativeBeforeGenerate = nullptr;
    NativeAdState m_nativeAdState = NativeAdState::none;
    // Generating started from the keyboard inside the tab: the focus, moved on from the body
    // while it is disabled (to `m_focusParked`), comes back to Generate when it is enabled again.
    bool m_focusWhileBusy = false;
    QPointer<QWidget> m_focusParked;
    RepeatingTick* m_nativeTick = nullptr;

    QWidget* m_body = nullptr;
    QScrollArea* m_scroll = nullptr;
    GenerateOptionsView* m_options = nullptr;
    fakegenerator_detail::ActionBar* m_actionBar = nullptr;
    QWidget* m_resultColumn = nullptr;
    QLabel* m_resultsTitle = nullptr;
    NativeAdSlot* m_nativeArea = nullptr;
    Fader* m_nativeFader = nullptr;
    BannerView* m_banner = nullptr;
    GeneratedResultsView* m_results = nullptr;
    SaveIdentityAlertView* m_saveDialog = nullptr;
    SavedIdentitiesView* m_savedList = nullptr;
    QWidget* m_ssnOverlay = nullptr;
    SSNIsValidAlertView* m_ssnAlert = nullptr;
    QPointer<NativeWithGenerateButton> m_interlude;
    SavedCheckMarkView* m_checkMark = nullptr;
    QWidget* m_offline = nullptr;
};
