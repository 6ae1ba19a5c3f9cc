// The consent step: the consent-form SDK's regions and answers, UMPConsent's paths through it,
// and the tracking pre-prompt.
#include "support/SampleScreen.h"
#include "ads/AdSdk.h"
#include "ads/ConsentSdk.h"
#include "ads/IDFAView.h"
#include "ads/UMPConsent.h"
#include "platform/Bundle.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using platform::TrackingPermission;

namespace {


// Each round delivers the events already posted, including those posted while handling the round
// before. Twelve rounds let a chain of queued steps (update, load, present, completion) settle
// before a check.
void drain()
{
    for (int i = 0; i < 12; ++i)
        QCoreApplication::sendPostedEvents();
}

// How a row drives the coordinator.
enum class Flow {
    RequestShow,       // request(showForm true)
    RequestQuiet,      // request(showForm false)
    ShowIfAvailable,   // showIfAvailable() on a coordinator that has not requested yet
    Splash,            // the first run: request(showForm false), then showIfAvailable()
    RequestShowDebug,  // request(showForm true, debug true)
};

// A shown phone window and a coordinator of its own, with the consent SDK, the tracking answer
// and the console starting afresh.
struct Fixture {
    // The order matters: animations are turned off and the settings store is moved into this
    // fixture's own folder before anything reads it. The consent script and shared consent state
    // are reset and any starter set by an earlier test is cleared, so no row inherits another's
    // region, errors, answer or starter.
    Fixture(bool withWindow = true)
    {
        animation::setEnabled(false);
        // Clearing only after the path points into the temporary folder means each test starts
        // with an empty store and never touches another's file.
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        platform::UserDefaults::standard().clear();
        consent::script::reset();
        consent::ConsentInformation::shared().reset();
        UMPConsent::setAdSdkStarter({});
        // Without a window, form() always answers null, which withoutAWindowTheStepStillEnds
        // relies on.
        if (withWindow) {
            window = std::make_unique<PhoneWindow>();
            window->setRootView(new SampleScreen);
            window->show();
        }
    }
    // The script is reset before the window goes, and posted events are drained after, so
    // deletions and callbacks raised by tearing the window down run while the consent coordinator
    // and console still exist.
    ~Fixture()
    {
        consent::script::reset();
        window.reset();
        // The members are destroyed after this body in reverse order, so `dir` is removed last.
        // Synchronizing here writes the store's pending data while its folder still exists.
        drain();
        // The store writes later; its folder goes with the fixture.
        platform::UserDefaults::standard().synchronize();
    }

    // The consent form on screen, if any.
    consent::ConsentFormView* form() const
    {
        // A fixture built without a window has no form to find.
        if (!window)
            return nullptr;
        // Only a visible form counts: a dismissed or hidden form that is still a child of the
        // window reads as no form.
        for (consent::ConsentFormView* view : window->findChildren<consent::ConsentFormView*>()) {
            if (view->isVisible())
                return view;
        }
        return nullptr;
    }

    // Declared first so it is destroyed last, after the window and coordinator that may still
    // write settings into it.
    QTemporaryDir dir;
    std::unique_ptr<PhoneWindow> window;
    // A coordinator per fixture, so no request, waiting form or completion carries from one row to
    // the next.
    UMPConsent consent;
    ConsoleCapture console;
};

}  // namespace

// Lets Flow serve as a QTest column type and be read back with QFETCH.
Q_DECLARE_METATYPE(Flow)

class TestConsent : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void consentMatrix_data()
    {
        QTest::addColumn<bool>("denied");
        QTest::addColumn<QString>("region");       // "EEA", "EEA answered" or "elsewhere"
        QTest::addColumn<QString>("updateError");  // empty: none
        QTest::addColumn<QString>("loadError");
        QTest::addColumn<Flow>("flow");
        // One entry per completion handed in. Splash hands in two, so its lists have two entries:
        // index 0 for request, index 1 for showIfAvailable.
        QTest::addColumn<QList<int>>("completions");  // per completion handed in, at the end
        QTest::addColumn<bool>("presented");
        QTest::addColumn<QStringList>("lines");

        const QString eea = QStringLiteral("EEA");
        const QString answered = QStringLiteral("EEA answered");
        const QString elsewhere = QStringLiteral("elsewhere");
        const QString none;
        const QString offline = QStringLiteral("The network connection was lost.");
        const QString broken = QStringLiteral("The form could not be read.");
        const QStringList quiet;
        // The expected console lines are the fixed prefix followed by the scripted error text.
        const QStringList fetchFailed{QStringLiteral("Failed to fetch UMPConsent: ") + offline};
        const QStringList loadFailed{QStringLiteral("Failed to load UMPConsent form: ") + broken};

        // No form where consent is not required.
        QTest::newRow("elsewhere, show") << false << elsewhere << none << none << Flow::RequestShow << QList<int>{1} << false << quiet;
        QTest::newRow("elsewhere, quiet") << false << elsewhere << none << none << Flow::RequestQuiet << QList<int>{1} << false << quiet;
        QTest::newRow("elsewhere, splash") << false << elsewhere << none << none << Flow::Splash << QList<int>{1, 1} << false << quiet;
        QTest::newRow("elsewhere, showIfAvailable") << false << elsewhere << none << none << Flow::ShowIfAvailable << QList<int>{1} << false << quiet;
        // A load error where no form is needed prints nothing: the expected lines stay empty,
        // since the form is never loaded.
        QTest::newRow("elsewhere, load error never loads") << false << elsewhere << none << broken << Flow::RequestShow << QList<int>{1} << false << quiet;
        // A form waiting and consent required.
        QTest::newRow("EEA, show") << false << eea << none << none << Flow::RequestShow << QList<int>{1} << true << quiet;
        // A quiet request in the EEA runs no completion and shows nothing. The form is kept for a
        // later showIfAvailable, as the Splash row below shows.
        QTest::newRow("EEA, quiet waits") << false << eea << none << none << Flow::RequestQuiet << QList<int>{0} << false << quiet;
        // In Splash the first completion is never run. The second runs only after the user answers
        // the form.
        QTest::newRow("EEA, splash") << false << eea << none << none << Flow::Splash << QList<int>{0, 1} << true << quiet;
        QTest::newRow("EEA, showIfAvailable") << false << eea << none << none << Flow::ShowIfAvailable << QList<int>{1} << true << quiet;
        QTest::newRow("elsewhere, debug asks as in the EEA") << false << elsewhere << none << none << Flow::RequestShowDebug << QList<int>{1} << true << quiet;
        // A form waiting, consent already given.
        QTest::newRow("EEA answered, show") << false << answered << none << none << Flow::RequestShow << QList<int>{1} << false << quiet;
        QTest::newRow("EEA answered, splash") << false << answered << none << none << Flow::Splash << QList<int>{0, 1} << false << quiet;
        // Tracking denied: never a form.
        QTest::newRow("denied, EEA, show") << true << eea << none << none << Flow::RequestShow << QList<int>{1} << false << quiet;
        QTest::newRow("denied, EEA, splash") << true << eea << none << none << Flow::Splash << QList<int>{0, 1} << false << quiet;
        QTest::newRow("denied, EEA, showIfAvailable") << true << eea << none << none << Flow::ShowIfAvailable << QList<int>{1} << false << quiet;
        QTest::newRow("denied, EEA, load error not loaded") << true << eea << none << broken << Flow::RequestShow << QList<int>{1} << false << quiet;
        // Compared with the EEA row above, where consent is not required both completions run.
        QTest::newRow("denied, elsewhere, splash") << true << elsewhere << none << none << Flow::Splash << QList<int>{1, 1} << false << quiet;
        // Update errors: printed, then completed.
        QTest::newRow("update error, show") << false << eea << offline << none << Flow::RequestShow << QList<int>{1} << false << fetchFailed;
        QTest::newRow("update error, quiet") << false << eea << offline << none << Flow::RequestQuiet << QList<int>{1} << false << fetchFailed;
        QTest::newRow("update error, showIfAvailable") << false << eea << offline << none << Flow::ShowIfAvailable << QList<int>{1} << false << fetchFailed;
        // Both calls fetch and both fail, so the line is printed twice and both completions run.
        QTest::newRow("update error, splash") << false << eea << offline << none << Flow::Splash << QList<int>{1, 1} << false << fetchFailed + fetchFailed;
        QTest::newRow("update error, denied") << true << elsewhere << offline << none << Flow::RequestShow << QList<int>{1} << false << fetchFailed;
        // Load errors: printed, then completed.
        QTest::newRow("load error, show") << false << eea << none << broken << Flow::RequestShow << QList<int>{1} << false << loadFailed;
        // Two calls but one line: the failed load is printed once, and only the second completion
        // runs.
        QTest::newRow("load error, splash") << false << eea << none << broken << Flow::Splash << QList<int>{0, 1} << false << loadFailed;
        QTest::newRow("load error, showIfAvailable") << false << eea << none << broken << Flow::ShowIfAvailable << QList<int>{1} << false << loadFailed;
    }

    // Every path calls each completion at most once (exactly once unless the form is left
    // waiting), and the form shows only where it should.
    void consentMatrix()
    {
        QFETCH(bool, denied);
        QFETCH(QString, region);
        QFETCH(QString, updateError);
        QFETCH(QString, loadError);
        QFETCH(Flow, flow);
        QFETCH(QList<int>, completions);
        QFETCH(bool, presented);
        QFETCH(QStringList, lines);

        Fixture f;
        // Any region starting with "EEA" (plain or answered) puts the script in the EEA.
        // "elsewhere" becomes "US".
        consent::script::setGeography(region.startsWith(QStringLiteral("EEA")) ? QStringLiteral("EEA") : QStringLiteral("US"));
        // The answer is recorded before any request, so the coordinator finds consent already
        // given.
        if (region == u"EEA answered")
            consent::ConsentInformation::shared().recordAnswer(true);
        if (!updateError.isEmpty())
            consent::script::setUpdateError(updateError);
        if (!loadError.isEmpty())
            consent::script::setLoadError(loadError);
        if (denied)
            TrackingPermission::shared().setStatus(TrackingPermission::Status::Denied);

        // Shared with the completions, which may outlive a failed check.
        auto counts = std::make_shared<QList<int>>(completions.size(), 0);
        // A read-only view of the shared counts, compared with the expected list at the end.
        const QList<int>& calls = *counts;
        // count(i) builds a completion that bumps slot i. Each completion copies the shared
        // pointer, so the list lives as long as any completion does.
        auto count = [counts](int i) { return [counts, i] { ++(*counts)[i]; }; };
        switch (flow) {
        case Flow::RequestShow:
            f.consent.request(true, false, count(0));
            break;
        case Flow::RequestShowDebug:
            f.consent.request(true, true, count(0));
            break;
        case Flow::RequestQuiet:
            f.consent.request(false, false, count(0));
            break;
        case Flow::ShowIfAvailable:
            f.consent.showIfAvailable(count(0));
            break;
        case Flow::Splash:
            f.consent.request(false, false, count(0));
            // Lets the first request finish its queued work before showIfAvailable, as on a first
            // run where the splash asks later.
            drain();
            f.consent.showIfAvailable(count(1));
            break;
        }
        // Checks that no completion ran synchronously. For Splash, last() is completion 1, since
        // completion 0 may have run during the drain above.
        QVERIFY2(calls.last() == 0, "completion ran inside the call");
        drain();

        QCOMPARE(bool(f.form()), presented);
        // When a form is shown, answering it must remove the form and record true before the
        // completion counts are compared.
        if (presented) {
            // The completion waits for the user.
            QCOMPARE(calls.last(), 0);
            f.form()->consentButton()->click();
            drain();
            QVERIFY(!f.form());
            QCOMPARE(consent::ConsentInformation::shared().answer(), std::optional<bool>(true));
        }
        // For example, Splash in the EEA expects {0, 1}: request's completion never ran and
        // showIfAvailable's ran once after the click.
        QCOMPARE(calls, completions);
        QCOMPARE(f.console.lines(), lines);
        // Exactly one presentation when a form is expected, so a shown form is never presented
        // twice on these paths.
        QCOMPARE(consent::script::presentCount(), presented ? 1 : 0);
        // The advertising SDK was started with the test device before consent was asked.
        QVERIFY(ads::MobileAds::shared().isStarted());
        QCOMPARE(ads::MobileAds::shared().testDeviceIdentifiers(), QStringList{QStringLiteral("Simulator")});
    }

    void dismissingWhileStillRequiredBringsTheFormBack()
    {
        Fixture f;
        consent::script::setGeography(QStringLiteral("EEA"));
        int completions = 0;
        f.consent.request(true, false, [&] { ++completions; });
        drain();
        QVERIFY(f.form());

        // Taken away without an answer: the step is over, and the form comes back.
        QCOMPARE(presentation::presented(f.window.get()), f.form());
        presentation::dismiss(f.window.get());
        drain();
        QCOMPARE(completions, 1);
        QVERIFY(f.form());
        // The completion ran once on dismissal, yet consent is still required, so the same form is
        // presented a second time.
        QCOMPARE(consent::script::presentCount(), 2);

        // Answered: gone for good, and nobody is told twice.
        f.form()->doNotConsentButton()->click();
        drain();
        QVERIFY(!f.form());
        // Answering the second presentation does not call the completion again, and presents
        // nothing more.
        QCOMPARE(completions, 1);
        QCOMPARE(consent::script::presentCount(), 2);
        QCOMPARE(consent::ConsentInformation::shared().answer(), std::optional<bool>(false));
        QCOMPARE(consent::ConsentInformation::shared().consentStatus(), consent::ConsentStatus::Obtained);
        // The answer holds at the next update.
        consent::ConsentInformation::shared().requestConsentInfoUpdate({}, {});
        QCOMPARE(consent::ConsentInformation::shared().consentStatus(), consent::ConsentStatus::Obtained);
    }

    void withoutAWindowTheStepStillEnds()
    {
        Fixture f(false);
        consent::script::setGeography(QStringLiteral("EEA"));
        int completions = 0;
        f.consent.request(true, false, [&] { ++completions; });
        drain();
        // A second drain gives any retried load a chance to happen, so the load count of one below
        // is meaningful.
        drain();
        QCOMPARE(completions, 1);
        QCOMPARE(consent::script::presentCount(), 0);
        // The form that could not be shown is not loaded over and over.
        QCOMPARE(consent::script::loadCount(), 1);
    }

    void idfaViewRunsItsActionOnContinueOnly()
    {
        Fixture f;
        int runs = 0;
        // Parented to the root view, so the window owns and deletes it.
        auto* prompt = new IDFAView([&] { ++runs; }, f.window->rootView());
        prompt->setGeometry(f.window->rootView()->rect());
        prompt->show();
        QCOMPARE(prompt->titleLabel()->text(),
                 QStringLiteral("'%1' wants to stay free for you").arg(platform::Bundle::main().displayName()));
        // Plain text, so a display name containing markup is shown as written.
        QCOMPARE(prompt->titleLabel()->textFormat(), Qt::PlainText);
        QCOMPARE(prompt->card()->width(), IDFAView::kCardWidth);
        QCOMPARE(prompt->continueButton()->height(), GradientCapsuleButton::kHeight);
        // The button spans the card minus the padding on both sides.
        QCOMPARE(prompt->continueButton()->width(), IDFAView::kCardWidth - 2 * IDFAView::kPadding);
        QCOMPARE(prompt->card()->geometry().center(), prompt->rect().center());

        // The point (10, 10) lies on the dim outside the centred card, and a click there must not
        // run the action.
        QTest::mouseClick(prompt, Qt::LeftButton, {}, QPoint(10, 10));  // the dim around the card
        QCOMPARE(runs, 0);
        prompt->continueButton()->click();
        QCOMPARE(runs, 1);
        QVERIFY(prompt->isVisible());  // hiding it is its owner's business
        screenshot::save(f.window.get(), QStringLiteral("consent-idfa-prompt"));
        // refresh() is called after switching so the prompt redraws in dark colours before the
        // screenshot is taken.
        setAppearance(Appearance::Dark);
        prompt->refresh();
        screenshot::save(f.window.get(), QStringLiteral("consent-idfa-prompt-dark"));
        // Restored so later tests start in the light appearance.
        setAppearance(Appearance::Light);
    }

    void consentCardScreenshot()
    {
        Fixture f;
        consent::script::setGeography(QStringLiteral("EEA"));
        // No completion is needed here: the test only inspects the shown form.
        f.consent.request(true, false, {});
        drain();
        QVERIFY(f.form());
        // The form fills the whole window.
        QCOMPARE(f.form()->geometry(), f.window->rect());
        screenshot::save(f.window.get(), QStringLiteral("consent-form"));
        // Answered before the fixture tears down, so the test does not end with the form left
        // open.
        f.form()->consentButton()->click();
        drain();
    }
};

// Creates the application and runs each private slot as a test, with the _data slots feeding their
// rows.
QTEST_MAIN(TestConsent)
#include "tst_consent.moc"
