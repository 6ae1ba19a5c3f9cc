/*
 * Tests for PopUpAd's interstitial and rewarded ads, each run against a Fixture that holds a fake
 * clock, a console capture and the stored defaults, with load and presentation outcomes scripted
 * per ad unit through ads::script. A test configures the ads, drives the PopUpAd::shared()
 * singleton, then advances the clock to run the delayed loads, presentations and reloads. It then
 * checks the stored action counter or chosen-numbers count, the card on screen, the printed
 * console lines and how many loads each unit started.
 */
#include "AdFixture.h"
#include "core/ChosenNumbers.h"
#include "core/DefaultsKeys.h"

#include "ads/AdUnits.h"
#include "ads/AppNotifications.h"

#include <QSignalSpy>
#include <QTest>

using namespace adtest;
using ads::LoadOutcome;
using ads::PresentationOutcome;

namespace {

// The console line printed each time an ad card is actually presented; several tests compare
// against it to count presentations.
const QString kPresented = QStringLiteral("Ad did present full screen content.");

// Load counts and queued outcomes are keyed by unit, so the interstitial checks go through the
// rewarded-interstitial unit.
QString interstitialUnit()
{
    return ads::units::rewardedInterstitial();
}

QString rewardedUnit()
{
    return ads::units::rewarded();
}

// Loads both kinds through the manager and lets the loads finish.
void loadBoth(Fixture& f)
{
    PopUpAd::shared().loadRewardedInterstitialAd();
    PopUpAd::shared().loadRewardedAd();
    // Both loads start at the same fake time, so one advance of kLoadDelay settles both.
    f.advance(ads::kLoadDelay);
}

void setChosenNumbers(qint64 count)
{
    // The rewarded tests start from 3. They expect 0 after an earned reward and 2 when no video
    // can be shown.
    ChosenNumbers::shared().setCount(count);
}

}  // namespace

class TestPopUpAd : public QObject {
    Q_OBJECT

private slots:
    // "SHOW_AD_AFTER" after each of six counted actions, with the delayed steps not yet run, so
    // a held ad stays held throughout.
    void actionCounter_data()
    {
        QTest::addColumn<qint64>("threshold");
        QTest::addColumn<bool>("interstitialOn");
        QTest::addColumn<bool>("isIpad");
        QTest::addColumn<bool>("ipadAdsOn");
        QTest::addColumn<bool>("adHeld");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<int>("scheduled");
        using L = QList<qint64>;
        // Threshold 3 with an ad held: the counter goes 1, 2 and resets to 0 on the third action,
        // which schedules a presentation, so six actions schedule two.
        QTest::newRow("every third with an ad") << qint64(3) << true << false << false << true << L{1, 2, 0, 1, 2, 0}
                                                << 2;
        // Without a held ad the due action cannot schedule anything, so the counter keeps rising
        // past the threshold.
        QTest::newRow("no ad: keeps rising") << qint64(3) << true << false << false << false << L{1, 2, 3, 4, 5, 6}
                                             << 0;
        // With threshold 0 or 1 every action is due, so the counter stays at 0 and each of the six
        // actions schedules a presentation.
        QTest::newRow("threshold 0") << qint64(0) << true << false << false << true << L{0, 0, 0, 0, 0, 0} << 6;
        QTest::newRow("threshold 1") << qint64(1) << true << false << false << true << L{0, 0, 0, 0, 0, 0} << 6;
        // Gated rows seed the counter with 5 (see the setup below), so an untouched counter shows
        // as 5 rather than 0.
        QTest::newRow("switched off: untouched") << qint64(3) << false << false << false << true
                                                 << L{5, 5, 5, 5, 5, 5} << 0;
        QTest::newRow("iPad without iPad ads: untouched") << qint64(3) << true << true << false << true
                                                          << L{5, 5, 5, 5, 5, 5} << 0;
        QTest::newRow("iPad with iPad ads") << qint64(3) << true << true << true << true << L{1, 2, 0, 1, 2, 0} << 2;
    }
    void actionCounter()
    {
        QFETCH(qint64, threshold);
        QFETCH(bool, interstitialOn);
        QFETCH(bool, isIpad);
        QFETCH(bool, ipadAdsOn);
        QFETCH(bool, adHeld);
        QFETCH(QList<qint64>, counts);
        QFETCH(int, scheduled);
        Fixture f(configured([&](AdmobConfig& a) {
            a.show_full_ad_after = threshold;
            a.interstitial_ad_enabled = interstitialOn;
            a.ipad_ad_enabled = ipadAdsOn;
        }));
        PopUpAd& popUp = PopUpAd::shared();
        popUp.setIsIpadForTesting(isIpad);
        // The seed of 5 tells a counter the gate never touched apart from one that was reset to 0.
        if (!interstitialOn || (isIpad && !ipadAdsOn))
            platform::UserDefaults::standard().setInteger(defaults_key::showAdAfter, 5);
        if (adHeld) {
            popUp.loadRewardedInterstitialAd();
            f.advance(ads::kLoadDelay);
        }
        // A gated configuration refuses the load as well, so no ad is held even in rows that ask
        // for one.
        const bool gated = !interstitialOn || (isIpad && !ipadAdsOn);
        QCOMPARE(popUp.hasRewardedInterstitial(), adHeld && !gated);
        // The clock must be empty before the actions, so the pending count afterwards holds only
        // presentations scheduled by showInterstitialIfDue.
        QCOMPARE(f.clock.pending(), 0);

        QList<qint64> seen;
        for (int i = 0; i < counts.size(); ++i) {
            // The argument is a delay in seconds before presenting; the clock is never advanced
            // here, so scheduled presentations stay pending and a held ad stays held.
            popUp.showInterstitialIfDue(1);
            seen << f.integer(defaults_key::showAdAfter);
        }
        QCOMPARE(seen, counts);
        QCOMPARE(f.clock.pending(), scheduled);
    }

    void firstActionAfterAnAdArrivesShowsIt()
    {
        Fixture f;  // show_full_ad_after 3
        PopUpAd& popUp = PopUpAd::shared();
        // Five actions with no ad raise the counter to 5, past the threshold of 3.
        for (int i = 0; i < 5; ++i)
            popUp.showInterstitialIfDue(0);
        QCOMPARE(f.integer(defaults_key::showAdAfter), 5);
        popUp.loadRewardedInterstitialAd();
        f.advance(ads::kLoadDelay);
        // The counter is already past the threshold, so the first action with an ad held is due
        // and resets the counter to 0.
        popUp.showInterstitialIfDue(0);
        QCOMPARE(f.integer(defaults_key::showAdAfter), 0);
        // Even a zero delay runs through the clock, so the card appears only once the clock
        // advances.
        f.advance(0ms);
        QVERIFY(f.card());
        QCOMPARE(f.console.lines(), QStringList{kPresented});
    }

    void popUpWaitsForItsDelay()
    {
        Fixture f(configured([](AdmobConfig& a) { a.show_full_ad_after = 1; }));
        loadBoth(f);
        // A delay of 2 s: at 1999 ms there is no card yet, and the last millisecond shows it.
        PopUpAd::shared().showInterstitialIfDue(2);
        f.advance(1999ms);
        QCOMPARE(f.card(), nullptr);
        f.advance(1ms);
        QVERIFY(f.card());
        // Both kinds are held, but the due action presents the interstitial.
        QCOMPARE(f.card()->kind(), ads::AdKind::RewardedInterstitial);
        QCOMPARE(f.console.lines(), QStringList{kPresented});
    }

    void dismissalEmptiesTheSlotForTwoSecondsThenReloads()
    {
        Fixture f(configured([](AdmobConfig& a) { a.show_full_ad_after = 1; }));
        PopUpAd& popUp = PopUpAd::shared();
        loadBoth(f);
        popUp.showInterstitialIfDue(0);
        f.advance(0ms);
        QVERIFY(f.card());
        // The clock is moved past kCloseMarkDelay before the close button is clicked.
        f.advance(ads::kCloseMarkDelay);
        f.card()->closeButton()->click();
        f.flush();
        QCOMPARE(f.card(), nullptr);
        // Dismissal empties the slot at once; the reload waits.
        QVERIFY(!popUp.hasRewardedInterstitial());

        // A due action in the empty window schedules nothing; the count rises.
        f.advance(1000ms);
        // With threshold 1 this action is due, but the slot is empty, so nothing is scheduled and
        // the counter rises to 1.
        popUp.showInterstitialIfDue(0);
        QCOMPARE(f.integer(defaults_key::showAdAfter), 1);
        f.advance(0ms);
        QCOMPARE(f.card(), nullptr);

        // Only the first load so far: 1000 + 0 + 999 ms is still short of the 2 s reload delay.
        QCOMPARE(ads::script::loadCount(interstitialUnit()), 1);
        f.advance(999ms);
        QCOMPARE(ads::script::loadCount(interstitialUnit()), 1);
        f.advance(1ms);  // 2.0 s after the dismissal
        QCOMPARE(ads::script::loadCount(interstitialUnit()), 2);
        f.advance(ads::kLoadDelay);
        QVERIFY(popUp.hasRewardedInterstitial());
    }

    void adGoneWhenTheDelayEndsShowsNothing()
    {
        Fixture f(configured([](AdmobConfig& a) { a.show_full_ad_after = 1; }));
        PopUpAd& popUp = PopUpAd::shared();
        // The scripted presentation earns and dismisses at once, so the slot empties as soon as it
        // is shown.
        ads::script::queuePresentation(interstitialUnit(),
                                       PresentationOutcome{PresentationOutcome::Show::Show,
                                                           PresentationOutcome::Then::EarnAndDismiss, {}});
        loadBoth(f);
        popUp.showInterstitialIfDue(0);  // shown and dismissed at once
        // Due while the ad is still held, so it is scheduled 2 s out and the counter resets to 0.
        popUp.showInterstitialIfDue(2);  // due while the ad is still held
        QCOMPARE(f.integer(defaults_key::showAdAfter), 0);
        f.advance(0ms);
        QVERIFY(!popUp.hasRewardedInterstitial());
        f.advance(1999ms);  // the reload is under way, not finished
        QVERIFY(!popUp.hasRewardedInterstitial());
        f.advance(1ms);
        // When the 2 s delay ends the slot is still empty, so the scheduled step shows nothing.
        // The console keeps its single presentation line and the counter stays 0.
        QCOMPARE(f.card(), nullptr);
        QCOMPARE(f.console.lines(), QStringList{kPresented});
        QCOMPARE(f.integer(defaults_key::showAdAfter), 0);
    }

    void interstitialThatFailsToPresentStaysHeld()
    {
        Fixture f(configured([](AdmobConfig& a) { a.show_full_ad_after = 1; }));
        PopUpAd& popUp = PopUpAd::shared();
        // The presentation fails with the error text "Busy", which the console message below
        // repeats.
        ads::script::queuePresentation(interstitialUnit(),
                                       PresentationOutcome{PresentationOutcome::Show::FailToPresent, {},
                                                           QStringLiteral("Busy")});
        loadBoth(f);
        popUp.showInterstitialIfDue(0);
        f.advance(5s);
        QCOMPARE(f.console.lines(), QStringList{QStringLiteral("Ad failed to present full screen content with error Busy.")});
        // A failed presentation keeps the interstitial and starts no reload, so the load count
        // stays at 1.
        QVERIFY(popUp.hasRewardedInterstitial());
        QCOMPARE(ads::script::loadCount(interstitialUnit()), 1);
        // The next due action shows the same ad.
        popUp.showInterstitialIfDue(0);
        f.advance(0ms);
        QVERIFY(f.card());
    }

    void rewardedVideo_data()
    {
        QTest::addColumn<int>("then");
        QTest::addColumn<int>("watchMs");  // user-driven: how long before the close
        QTest::addColumn<qint64>("count");
        QTest::addColumn<int>("notifications");
        using T = PresentationOutcome::Then;
        // A user-driven video closed after 15 s earns the reward: the count goes from 3 to 0 and
        // one rewardUser notification is sent. Closed after 6 s, it earns nothing and the count
        // stays 3.
        QTest::newRow("watched to the end") << int(T::UserDriven) << 15000 << qint64(0) << 1;
        QTest::newRow("closed early") << int(T::UserDriven) << 6000 << qint64(3) << 0;
        QTest::newRow("scripted earn") << int(T::EarnAndDismiss) << 0 << qint64(0) << 1;
        QTest::newRow("scripted early close") << int(T::DismissEarly) << 0 << qint64(3) << 0;
    }
    void rewardedVideo()
    {
        QFETCH(int, then);
        QFETCH(int, watchMs);
        QFETCH(qint64, count);
        QFETCH(int, notifications);
        Fixture f;
        PopUpAd& popUp = PopUpAd::shared();
        setChosenNumbers(3);
        // User-driven rows queue no script; their card is driven below by waiting watchMs and
        // clicking close.
        if (then != int(PresentationOutcome::Then::UserDriven)) {
            ads::script::queuePresentation(
                rewardedUnit(), PresentationOutcome{PresentationOutcome::Show::Show, PresentationOutcome::Then(then), {}});
        }
        loadBoth(f);
        QSignalSpy rewardUser(&AppNotifications::instance(), &AppNotifications::rewardUser);
        popUp.showRewardedAd();
        f.flush();
        // Scripted rows have watchMs 0, and their card is expected to be gone after the flush.
        if (watchMs > 0) {
            QVERIFY(f.card());
            QCOMPARE(f.card()->kind(), ads::AdKind::Rewarded);
            f.advance(std::chrono::milliseconds(watchMs));
            f.card()->closeButton()->click();
            f.flush();
        }
        QCOMPARE(f.card(), nullptr);
        QCOMPARE(f.integer(defaults_key::chosenNumbersCount), count);
        // The stored default and Constants must agree on the count.
        QCOMPARE(Constants::chosenNumbersCount(), count);
        QCOMPARE(rewardUser.count(), notifications);
        QVERIFY(!popUp.hasRewardedAd());
        // Shown or not, the rewarded slot is emptied and refilled only after kReloadDelay plus one
        // load.
        f.advance(PopUpAd::kReloadDelay + ads::kLoadDelay);
        QVERIFY(popUp.hasRewardedAd());
    }

    void noVideoGrantsOneMoreNumber()
    {
        Fixture f;
        setChosenNumbers(3);
        QSignalSpy rewardUser(&AppNotifications::instance(), &AppNotifications::rewardUser);
        // With no video held, showRewardedAd drops the count from 3 to 2 right away. It shows no
        // card, sends no notification and starts no load.
        PopUpAd::shared().showRewardedAd();
        QCOMPARE(f.integer(defaults_key::chosenNumbersCount), 2);
        QCOMPARE(Constants::chosenNumbersCount(), 2);
        f.advance(10s);
        QCOMPARE(f.card(), nullptr);
        QCOMPARE(rewardUser.count(), 0);
        QCOMPARE(ads::script::loadCount(rewardedUnit()), 0);  // and starts no load
    }

    void rewardsSwitchedOffDoNothing()
    {
        // With rewards switched off, both the load and the show are ignored, so the count stays 3
        // and nothing is loaded.
        Fixture f(configured([](AdmobConfig& a) { a.reward_ad_enabled = false; }));
        setChosenNumbers(3);
        PopUpAd::shared().loadRewardedAd();
        PopUpAd::shared().showRewardedAd();
        f.advance(10s);
        QCOMPARE(f.integer(defaults_key::chosenNumbersCount), 3);
        QCOMPARE(ads::script::loadCount(rewardedUnit()), 0);
    }

    void videoThatFailsToPresentIsDroppedAndTheUserGetsANumber()
    {
        Fixture f;
        PopUpAd& popUp = PopUpAd::shared();
        setChosenNumbers(3);
        ads::script::queuePresentation(rewardedUnit(), PresentationOutcome{PresentationOutcome::Show::FailToPresent, {},
                                                                           QStringLiteral("Video unavailable")});
        loadBoth(f);
        popUp.showRewardedAd();
        f.flush();
        QCOMPARE(f.console.lines(),
                 QStringList{QStringLiteral("Ad failed to present full screen content with error Video unavailable.")});
        QVERIFY(!popUp.hasRewardedAd());
        // A video that fails to present is dropped, and the user gets the same one extra number as
        // when no video is held.
        QCOMPARE(f.integer(defaults_key::chosenNumbersCount), 2);
        QCOMPARE(Constants::chosenNumbersCount(), 2);

        // Reloaded 2 s later, and the next "Watch" can give the quota back.
        f.advance(PopUpAd::kReloadDelay - 1ms);
        QCOMPARE(ads::script::loadCount(rewardedUnit()), 1);
        f.advance(1ms);
        QCOMPARE(ads::script::loadCount(rewardedUnit()), 2);
        f.advance(ads::kLoadDelay);
        // The count is set back to 3 so that a full kRewardDuration of the reloaded video can be
        // seen resetting it to 0.
        setChosenNumbers(3);
        popUp.showRewardedAd();
        f.advance(ads::kRewardDuration);
        QCOMPARE(f.integer(defaults_key::chosenNumbersCount), 0);
    }

    void failedLoadsPrintAndHoldNothing()
    {
        Fixture f;
        // A no-fill outcome is printed as the request error "No ad to show."; an error outcome
        // prints its own text.
        ads::script::queueLoad(interstitialUnit(), LoadOutcome{LoadOutcome::Kind::NoFill, {}, ads::kLoadDelay, {}});
        ads::script::queueLoad(rewardedUnit(),
                               LoadOutcome{LoadOutcome::Kind::Error, QStringLiteral("Offline."), ads::kLoadDelay, {}});
        loadBoth(f);
        QCOMPARE(f.console.lines(),
                 (QStringList{QStringLiteral("Failed to load interstitial ad with error: Request Error: No ad to show."),
                              QStringLiteral("Failed to load rewarded ad with error: Offline.")}));
        QVERIFY(!PopUpAd::shared().hasRewardedInterstitial());
        QVERIFY(!PopUpAd::shared().hasRewardedAd());
        // A failed load leaves its slot empty and schedules no retry, so each unit keeps one load.
        f.advance(10s);  // no retry of its own
        QCOMPARE(ads::script::loadCount(interstitialUnit()), 1);
        QCOMPARE(ads::script::loadCount(rewardedUnit()), 1);
    }

    void heldAdsAreNotLoadedAgain()
    {
        Fixture f;
        loadBoth(f);
        // The second call finds both ads held and starts no load.
        loadBoth(f);
        QCOMPARE(ads::script::loadCount(interstitialUnit()), 1);
        QCOMPARE(ads::script::loadCount(rewardedUnit()), 1);
    }

    void switchesAreThoseCopiedAtCreation()
    {
        Fixture f;
        PopUpAd& popUp = PopUpAd::shared();
        // The configuration is changed after the Fixture set up the manager. The manager still
        // reports the ads-on settings and loads under them.
        Constants::setAppConfiguration(AppConfiguration::adsOffPreset());
        QCOMPARE(popUp.admobConfig(), AppConfiguration::adsOnPreset().admob);
        loadBoth(f);
        QVERIFY(popUp.hasRewardedInterstitial());
        QVERIFY(popUp.hasRewardedAd());
    }

    void noWindowToPresentFromSkipsSilently()
    {
        Fixture f(configured([](AdmobConfig& a) { a.show_full_ad_after = 1; }));
        loadBoth(f);
        // Hiding the window leaves no window to present from.
        f.window.hide();  // no key window
        PopUpAd::shared().showInterstitialIfDue(0);
        f.advance(1s);
        // The due action still resets the counter, but nothing is presented or printed and the
        // interstitial stays held.
        QCOMPARE(f.integer(defaults_key::showAdAfter), 0);
        QVERIFY(f.console.lines().isEmpty());
        QVERIFY(PopUpAd::shared().hasRewardedInterstitial());
    }
};

QTEST_MAIN(TestPopUpAd)
#include "tst_popupad.moc"
