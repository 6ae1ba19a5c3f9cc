#pragma once

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <functional>

#include "ui/view/Binding.h"

class AppConfigViewModel;
class BundledPicture;
class CustomBackgroundView;
class IDFAView;
class Fader;
class QLabel;
class RequestViewModel;

// The launch screen laid over everything at start-up: the app's icon, its name and a caption. It
// runs the permission chain of every launch and then takes itself away:
//
//   1.5 s after it is first shown it reads the tracking-permission status.
//   Answered before: the consent step runs with its form where one is required (its end loads
//     the ads), and the splash fades out at once.
//   Not determined (the first run): the consent information is updated without a form (its end
//     loads the ads), and the tracking pre-prompt comes up. Its Continue hides it and asks for
//     tracking permission; once answered, the waiting consent form has its turn; after that the
//     ads load, push permission is asked for, and once that is answered the splash fades out.
//   Fade-out: the background fades and the icon leaves upwards, the texts downwards, over 1 s;
//     1 s after the fade began `isPresented` is set to false.
//
// The push step and the fade-out run at most once, however often the steps before them report
// that they are done. Answers that arrive on other threads continue on the main thread. The ads
// load whenever the consent step reports its end, also after the splash is gone.
class SplashView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool showIDFAAlert READ showIDFAAlert NOTIFY showIDFAAlertChanged)
    Q_PROPERTY(bool hideContent READ hideContent NOTIFY hideContentChanged)
    // How far the fade-out has come, from 0 (all shown) to 1 (background gone, content away).
    Q_PROPERTY(qreal fadeProgress READ fadeProgress WRITE setFadeProgress NOTIFY fadeProgressChanged)

public:
    static constexpr std::chrono::milliseconds kStartDelay{1500};
    static constexpr std::chrono::milliseconds kFadeDuration{1000};
    static constexpr std::chrono::milliseconds kRemoveDelay{1000};  // from the start of the fade
    static constexpr int kIconHeight = 140;
    // The icon's frame ends where its picture does. (A picture with a transparent margin of its
    // own would take a negative padding here, to bring the name up under it; the bundled one is
    // full-bleed, and the name would cover it.)
    static constexpr int kIconBottomPadding = 0;
    static constexpr int kLift = 16;       // the content stands this much above the middle
    static constexpr int kTravel = 800;    // how far icon and texts move while fading out
    static constexpr int kNameMinWidth = 100;

    // `requestVM` is not read; `appVM` loads the ads; `isPresented` is set to false at the end.
    SplashView(RequestViewModel* requestVM, AppConfigViewModel* appVM, Binding<bool> isPresented,
               QWidget* parent = nullptr);
    ~SplashView() override;

    bool showIDFAAlert() const { return m_showIDFAAlert; }
    bool hideContent() const { return m_hideContent; }
    qreal fadeProgress() const { return m_fadeProgress; }
    void setFadeProgress(qreal progress);

    // The colour of the content stack: white in the dark appearance, the main light colour in the
    // light one.
    QColor foregroundColor() const;

    CustomBackgroundView* background() const { return m_background; }
    BundledPicture* icon() const { return m_icon; }
    QLabel* nameLabel() const { return m_name; }
    QLabel* captionLabel() const { return m_caption; }
    // The pre-prompt while it is shown, else null.
    IDFAView* idfaView() const;

    // Re-applies the colours of the appearance in force.
    void refresh();

    // The consent layer the chain calls: UMPConsent::shared() unless replaced (tests). Returns the
    // calls in place; empty calls go back to UMPConsent::shared().
    struct ConsentCalls {
        std::function<void(bool showForm, bool debug, std::function<void()> completion)> request;
        std::function<void(std::function<void()> completion)> showIfAvailable;
    };
    static ConsentCalls setConsentCalls(ConsentCalls calls);

signals:
    void showIDFAAlertChanged(bool shown);
    void hideContentChanged(bool hidden);
    void fadeProgressChanged(qreal progress);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startStep();
    void consentStep();
    void adsLoaded();
    void continueTapped();
    void pushStep();
    void fadeOut();
    void setShowIDFAAlert(bool shown);
    void layoutContent();

    QPointer<AppConfigViewModel> m_appVM;
    Binding<bool> m_isPresented;

    bool m_appeared = false;
    bool m_showIDFAAlert = false;
    bool m_hideContent = false;
    qreal m_fadeProgress = 0;
    bool m_continued = false;    // Continue was acted on (it acts once)
    bool m_pushStepRan = false;  // the push step runs once; hideContent guards the fade-out

    CustomBackgroundView* m_background = nullptr;
    Fader* m_backgroundFader = nullptr;
    QWidget* m_content = nullptr;
    BundledPicture* m_icon = nullptr;
    QWidget* m_texts = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_caption = nullptr;
    QPointer<IDFAView> m_idfa;
};
