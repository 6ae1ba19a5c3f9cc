// The splash and its permission chain at every launch: the timeline with the tracking status
// answered before and on the first run, where the consent form comes in, that the ads load from
// the consent step's end, that push permission is asked for and the splash fades out once however
// often the consent layer reports its end, and its look.

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "support/SampleScreen.h"
#include "ads/ConsentSdk.h"
#include "ads/IDFAView.h"
#include "ads/UMPConsent.h"
#include "app/AppConfigViewModel.h"
#include "ui/assets/BundledPicture.h"
#include "app/SplashView.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/PushSdk.h"
#include "platform/RemoteAddresses.h"
#include "platform/SdkCallLog.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/motion/Motion.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"

using namespace std::chrono_literals;
using platform::PushSdk;
using platform::TrackingPermission;
using Status = TrackingPermission::Status;

Q_DECLARE_METATYPE(TrackingPermission::Status)
Q_DECLARE_METATYPE(Appearance)

namespace {


int countOf(const QString& entry)
{
    return static_cast<int>(platform::SdkCallLog::entries().count(entry));
}

const QString kTrackingRequest = QStringLiteral("tracking.requestAuthorization");
const QString kPushRequest = QStringLiteral("push.promptForPushNotifications fallbackToSettings");

// A shown phone window with a splash over a screen, a manual clock, and the outside answers in
// the test's hands: the tracking prompt and the push prompt keep their answer callbacks, the
// consent SDK follows its script (a coordinator of the fixture's own), and the root's binding
// removes the splash when it turns false, the way the root view does.
struct Fixture {
    explicit Fixture(Status status, const QString& region = QStringLiteral("US"))
    {
        animation::setEnabled(false);
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        platform::UserDefaults::standard().clear();
        platform::SdkCallLog::clear();
        consent::script::reset();
        consent::script::setGeography(region);
        consent::ConsentInformation::shared().reset();
        TrackingPermission::shared().setStatus(status);
        TrackingPermission::setPromptPresenter([this](TrackingPermission::Answer answer) {
            trackingPrompts.push_back(std::move(answer));
            return true;
        });
        PushSdk::setPermissionStore({[this] { return pushStored; }, [this](bool granted) { pushStored = granted; }});
        PushSdk::setPromptPresenter([this](PushSdk::Answer answer) {
            pushPromptThreads.push_back(QThread::currentThread());
            pushPrompts.push_back(std::move(answer));
            return true;
        });
        SplashView::setConsentCalls({[this](bool showForm, bool debug, std::function<void()> completion) {
                                         consentRequests.push_back(showForm);
                                         coordinator.request(showForm, debug, std::move(completion));
                                     },
                                     [this](std::function<void()> completion) {
                                         coordinator.showIfAvailable(std::move(completion));
                                     }});

        appVM = std::make_unique<AppConfigViewModel>();
        window = std::make_unique<PhoneWindow>();
        window->setRootView(new SampleScreen);
        const Binding<bool> isPresented(
            [this] { return presented; },
            [this](const bool& value) {
                ++presentedWrites;
                presented = value;
                if (!value && splash)
                    splash->deleteLater();
            });
        splash = new SplashView(nullptr, appVM.get(), isPresented, window->rootView());
        splash->setGeometry(window->rootView()->rect());
        hideSpy = std::make_unique<QSignalSpy>(splash.data(), &SplashView::hideContentChanged);
    }

    ~Fixture()
    {
        // Prompts still up go away unanswered, so the next test starts with none.
        for (auto& answer : std::exchange(trackingPrompts, {}))
            answer(std::nullopt);
        for (auto& answer : std::exchange(pushPrompts, {}))
            answer(std::nullopt);
        flush();
        window.reset();
        flush();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        TrackingPermission::setPromptPresenter({});
        PushSdk::setPromptPresenter({});
        PushSdk::setPermissionStore({});
        SplashView::setConsentCalls({});
        TrackingPermission::shared().setStatus(Status::NotDetermined);
        consent::script::reset();
        // The store writes later; its folder goes with the fixture.
        platform::UserDefaults::standard().synchronize();
    }

    void show()
    {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(splash->isVisible());
    }
    // Delivers what is queued on the main queue, without letting time pass.
    void flush()
    {
        for (int i = 0; i < 6; ++i)
            clock.advance(0ms);
    }
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        flush();
    }

    consent::ConsentFormView* form() const
    {
        for (consent::ConsentFormView* view : window->findChildren<consent::ConsentFormView*>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }
    bool prePromptShown() const { return splash && splash->showIDFAAlert() && splash->idfaView() && splash->idfaView()->isVisible(); }
    bool adsAllowed() const { return appVM->canLoadAd(); }

    QTemporaryDir dir;
    platform::dispatch::ManualClock clock;
    ConsoleCapture console;  // the failed configuration downloads print
    UMPConsent coordinator;
    std::unique_ptr<AppConfigViewModel> appVM;
    std::unique_ptr<PhoneWindow> window;
    QPointer<SplashView> splash;
    std::unique_ptr<QSignalSpy> hideSpy;
    bool presented = true;
    int presentedWrites = 0;
    std::vector<bool> consentRequests;  // showForm of each consent request
    std::vector<TrackingPermission::Answer> trackingPrompts;
    std::vector<PushSdk::Answer> pushPrompts;
    std::vector<QThread*> pushPromptThreads;
    std::optional<bool> pushStored;
};

}  // namespace

class TestSplash : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing leaves the machine: the configuration downloads meet a closed local port.
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::ConfigServer, QStringLiteral("http://127.0.0.1:9")));
    }
    void cleanupTestCase() { platform::RemoteAddresses::reset(); }
    void cleanup() { setAppearance(Appearance::Light); }

    // A launch after the first: no pre-prompt, the consent step with its form where one is
    // required, the fade at 1.5 s and the splash gone at 2.5 s. The ads load when the consent
    // step ends, also when that is after the splash is gone.
    void answeredBefore_data()
    {
        QTest::addColumn<Status>("status");
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("form");
        QTest::newRow("authorized, no form needed") << Status::Authorized << QStringLiteral("US") << false;
        QTest::newRow("restricted, no form needed") << Status::Restricted << QStringLiteral("US") << false;
        QTest::newRow("authorized, form required") << Status::Authorized << QStringLiteral("EEA") << true;
        QTest::newRow("denied never sees the form") << Status::Denied << QStringLiteral("EEA") << false;
    }
    void answeredBefore()
    {
        QFETCH(Status, status);
        QFETCH(QString, region);
        QFETCH(bool, form);
        Fixture f(status, region);
        f.show();

        f.advance(1499ms);
        QCOMPARE(consent::script::updateCount(), 0);
        QVERIFY(!f.splash->hideContent());
        QCOMPARE(f.splash->fadeProgress(), 0.0);

        f.advance(1ms);
        QCOMPARE(f.consentRequests, std::vector<bool>{true});
        QCOMPARE(consent::script::updateCount(), 1);
        QVERIFY(f.splash->hideContent());
        QCOMPARE(f.splash->fadeProgress(), 1.0);
        QVERIFY(!f.prePromptShown());
        QCOMPARE(countOf(kTrackingRequest), 0);
        QCOMPARE(bool(f.form()), form);
        QCOMPARE(f.adsAllowed(), !form);

        f.advance(999ms);
        QVERIFY(f.presented);
        f.advance(1ms);
        QVERIFY(!f.presented);
        QCOMPARE(f.presentedWrites, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.splash.isNull());

        if (form) {
            // The form outlives the splash; answering it loads the ads.
            QVERIFY(f.form());
            QVERIFY(!f.adsAllowed());
            f.form()->consentButton()->click();
            f.flush();
            QVERIFY(f.adsAllowed());
        }
        f.advance(10s);
        QCOMPARE(f.presentedWrites, 1);
        QCOMPARE(countOf(kPushRequest), 0);
        QCOMPARE(f.hideSpy->count(), 1);
    }

    // The first run: the pre-prompt at 1.5 s and nothing more until Continue; then the tracking
    // prompt, the waiting consent form (only where one waits and tracking was allowed), the ads
    // and push permission once, and the splash gone 1 s after the push answer.
    void firstRun_data()
    {
        QTest::addColumn<QString>("region");
        QTest::addColumn<bool>("allow");
        QTest::newRow("form waiting, allowed") << QStringLiteral("EEA") << true;
        QTest::newRow("form waiting, denied") << QStringLiteral("EEA") << false;
        QTest::newRow("no form, allowed") << QStringLiteral("US") << true;
        QTest::newRow("no form, denied") << QStringLiteral("US") << false;
    }
    void firstRun()
    {
        QFETCH(QString, region);
        QFETCH(bool, allow);
        const bool formWaiting = region == u"EEA";
        Fixture f(Status::NotDetermined, region);
        f.show();

        f.advance(1499ms);
        QVERIFY(!f.prePromptShown());
        f.advance(1ms);
        QVERIFY(f.prePromptShown());
        QCOMPARE(f.consentRequests, std::vector<bool>{false});
        QCOMPARE(f.splash->idfaView()->geometry(), f.splash->rect());
        // Without a waiting form the consent step is over already, and the ads may load while
        // the pre-prompt is up.
        QCOMPARE(f.adsAllowed(), !formWaiting);

        // The splash waits for the user.
        f.advance(60s);
        QVERIFY(f.prePromptShown());
        QVERIFY(f.presented);
        QVERIFY(!f.splash->hideContent());
        QCOMPARE(countOf(kTrackingRequest), 0);
        QCOMPARE(countOf(kPushRequest), 0);

        f.splash->idfaView()->continueButton()->click();
        QVERIFY(!f.splash->showIDFAAlert());
        f.flush();
        QVERIFY(!f.splash->idfaView());
        QCOMPARE(countOf(kTrackingRequest), 1);
        QCOMPARE(f.trackingPrompts.size(), size_t(1));
        QCOMPARE(countOf(kPushRequest), 0);

        std::exchange(f.trackingPrompts, {}).front()(allow);
        f.flush();
        const bool formShown = formWaiting && allow;
        QCOMPARE(bool(f.form()), formShown);
        if (formShown) {
            // The ads and the push prompt wait for the form.
            f.advance(5s);
            QVERIFY(!f.adsAllowed());
            QCOMPARE(countOf(kPushRequest), 0);
            f.form()->consentButton()->click();
            f.flush();
        }
        QVERIFY(f.adsAllowed());
        QCOMPARE(countOf(kPushRequest), 1);
        QCOMPARE(f.pushPrompts.size(), size_t(1));
        QVERIFY(!f.splash->hideContent());

        // The splash stays until the push answer is in, then fades and goes 1 s later.
        f.advance(30s);
        QVERIFY(f.presented);
        QVERIFY(!f.splash->hideContent());
        std::exchange(f.pushPrompts, {}).front()(false);
        f.flush();
        QVERIFY(f.splash->hideContent());
        QCOMPARE(f.splash->fadeProgress(), 1.0);
        f.advance(999ms);
        QVERIFY(f.presented);
        f.advance(1ms);
        QVERIFY(!f.presented);

        f.advance(10s);
        QCOMPARE(f.presentedWrites, 1);
        QCOMPARE(f.hideSpy->count(), 1);
        QCOMPARE(countOf(kPushRequest), 1);
        QCOMPARE(countOf(kTrackingRequest), 1);
    }

    // The consent layer may report its end more than once (and Continue may be tapped twice):
    // push permission is asked for once and the splash fades out once.
    void repeatedCompletionsRunThePushStepOnce()
    {
        Fixture f(Status::NotDetermined);
        std::vector<std::function<void()>> requestEnds;
        std::vector<std::function<void()>> showEnds;
        SplashView::setConsentCalls({[&](bool, bool, std::function<void()> completion) { requestEnds.push_back(completion); },
                                     [&](std::function<void()> completion) { showEnds.push_back(completion); }});
        f.show();
        f.advance(1500ms);
        QVERIFY(f.prePromptShown());
        QCOMPARE(requestEnds.size(), size_t(1));
        requestEnds.front()();
        requestEnds.front()();  // the ads completion loads the ads each time; nothing else moves
        QVERIFY(f.adsAllowed());
        QCOMPARE(countOf(kPushRequest), 0);

        QAbstractButton* proceed = f.splash->idfaView()->continueButton();
        proceed->click();
        proceed->click();
        f.flush();
        QCOMPARE(countOf(kTrackingRequest), 1);
        std::exchange(f.trackingPrompts, {}).front()(true);
        f.flush();
        QCOMPARE(showEnds.size(), size_t(1));

        showEnds.front()();
        showEnds.front()();
        f.flush();
        QCOMPARE(countOf(kPushRequest), 1);
        QCOMPARE(f.pushPrompts.size(), size_t(1));

        std::exchange(f.pushPrompts, {}).front()(true);
        f.flush();
        QCOMPARE(f.hideSpy->count(), 1);
        showEnds.front()();  // late, after the fade began
        f.flush();
        QCOMPARE(countOf(kPushRequest), 1);
        QCOMPARE(f.hideSpy->count(), 1);

        f.advance(1s);
        QVERIFY(!f.presented);
        f.advance(10s);
        QCOMPARE(f.presentedWrites, 1);
    }

    // A consent end reported on another thread continues on the main thread.
    void completionFromAnotherThreadContinuesOnTheMainThread()
    {
        Fixture f(Status::NotDetermined);
        std::function<void()> showEnd;
        SplashView::setConsentCalls({[](bool, bool, std::function<void()>) {},
                                     [&](std::function<void()> completion) { showEnd = completion; }});
        f.show();
        f.advance(1500ms);
        f.splash->idfaView()->continueButton()->click();
        f.flush();
        std::exchange(f.trackingPrompts, {}).front()(false);
        f.flush();
        QVERIFY(bool(showEnd));

        std::thread other([&] { showEnd(); });
        other.join();
        QCOMPARE(countOf(kPushRequest), 0);  // not from the other thread
        f.flush();
        QCOMPARE(countOf(kPushRequest), 1);
        QCOMPARE(f.pushPromptThreads, std::vector<QThread*>{QThread::currentThread()});
        QVERIFY(f.adsAllowed());
    }

    // With animations on, the pre-prompt fades in and out (and is gone afterwards), and the
    // fade-out moves the content over its second.
    void animated()
    {
        Fixture f(Status::NotDetermined);
        animation::setEnabled(true);
        f.show();
        f.advance(1500ms);
        QPointer<IDFAView> prompt = f.splash->idfaView();
        QVERIFY(prompt);
        QPointer<motion::TransitionLayer> in = motion::runningTransition(prompt);
        QVERIFY(in);  // what lay under it fades out over it
        QCOMPARE(in->oldLookOpacity(), 1.0);
        QTRY_VERIFY(!in);  // fully in

        prompt->continueButton()->click();
        QVERIFY(!f.splash->showIDFAAlert());
        QPointer<motion::TransitionLayer> out = motion::runningTransition(prompt);
        QVERIFY(out);  // its look fades out where it stood
        QVERIFY(!prompt->isVisible());
        QTRY_VERIFY(prompt.isNull());
        QTRY_VERIFY(!out);
        std::exchange(f.trackingPrompts, {}).front()(true);
        f.flush();
        std::exchange(f.pushPrompts, {}).front()(true);
        f.flush();
        QVERIFY(f.splash->hideContent());
        QVERIFY(f.splash->fadeProgress() < 1);
        QTRY_VERIFY(f.splash->fadeProgress() > 0 && f.splash->fadeProgress() < 1);
        QTRY_COMPARE(f.splash->fadeProgress(), 1.0);
        animation::setEnabled(false);
    }

    // The look: white content in the dark appearance, the main light colour in the light one; the
    // caption keeps its label colour; the name is the display name, as plain text.
    void look_data()
    {
        QTest::addColumn<Appearance>("mode");
        QTest::addColumn<QColor>("foreground");
        QTest::newRow("light") << Appearance::Light << themeColors().mainLightColor.light;
        QTest::newRow("dark") << Appearance::Dark << QColor(Qt::white);
    }
    void look()
    {
        QFETCH(Appearance, mode);
        QFETCH(QColor, foreground);
        setAppearance(mode);
        Fixture f(Status::Authorized);
        f.show();
        QCOMPARE(f.splash->foregroundColor(), foreground);
        QCOMPARE(f.splash->icon()->parentWidget()->palette().color(QPalette::WindowText), foreground);
        const QColor captionColor = themeColors().labelColor.resolved(mode);
        QCOMPARE(f.splash->captionLabel()->palette().color(QPalette::WindowText).rgb(), captionColor.rgb());
        QCOMPARE(f.splash->nameLabel()->text(), platform::Bundle::main().displayName());
        QCOMPARE(f.splash->nameLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(f.splash->captionLabel()->text(), QStringLiteral("Virtual Phone Numbers"));
        QVERIFY(f.splash->nameLabel()->width() >= SplashView::kNameMinWidth);
        QCOMPARE(f.splash->background()->geometry(), f.splash->rect());

        // The icon stands right above the name, the column a little above the middle.
        const QRect icon = f.splash->icon()->geometry();
        QCOMPARE(icon.height(), SplashView::kIconHeight);
        const QPoint nameTop = f.splash->nameLabel()->mapTo(f.splash, QPoint(0, 0));
        QCOMPARE(nameTop.y(), icon.bottom() + 1 + SplashView::kIconBottomPadding);
        const QRect caption(f.splash->captionLabel()->mapTo(f.splash, QPoint(0, 0)), f.splash->captionLabel()->size());
        QVERIFY(qAbs((icon.top() + caption.bottom() + 1) / 2 - (f.splash->height() / 2 - SplashView::kLift)) <= 1);
        QCOMPARE(icon.center().x(), f.splash->rect().center().x());

        // Fading moves the icon up and the texts down by 800 points.
        const QPoint textsBefore = f.splash->captionLabel()->mapTo(f.splash, QPoint(0, 0));
        f.splash->setFadeProgress(1);
        QCOMPARE(f.splash->icon()->y(), icon.y() - SplashView::kTravel);
        QCOMPARE(f.splash->captionLabel()->mapTo(f.splash, QPoint(0, 0)).y(), textsBefore.y() + SplashView::kTravel);
    }

    void screenshots()
    {
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");
        {
            Fixture f(Status::NotDetermined);
            f.show();
            screenshot::save(f.window.get(), QStringLiteral("splash-light"));
            f.splash->setFadeProgress(0.35);
            screenshot::save(f.window.get(), QStringLiteral("splash-mid-fade"));
            f.splash->setFadeProgress(0);
            f.advance(1500ms);
            QVERIFY(f.prePromptShown());
            screenshot::save(f.window.get(), QStringLiteral("splash-pre-prompt"));
        }
        {
            setAppearance(Appearance::Dark);
            Fixture f(Status::Authorized);
            f.show();
            screenshot::save(f.window.get(), QStringLiteral("splash-dark"));
        }
    }
};

QTEST_MAIN(TestSplash)
#include "tst_splash.moc"
