/*
 * Tests the shared app-open ad against a fixture that scripts loads and presentations and moves
 * time by hand. Each test builds a Fixture and loads through OpenAd::shared(), then calls
 * f.advance(ads::kLoadDelay) so the scripted load completes. Most tests then call
 * showAdIfAvailable and check the presented card, whether an ad is still held, the load count for
 * the unit and the static openAdWasShown flag. FakeNow replaces the wall clock, so the age of an
 * ad can be set to the minute.
 */
#include "AdFixture.h"

#include "ads/AdUnits.h"
#include "platform/WallClock.h"

#include <QTest>

using namespace adtest;
using ads::PresentationOutcome;

namespace {

QString unit()
{
    return ads::units::appOpen();
}

// A clock the test moves by hand; the app reads it for as long as it lives.
struct FakeNow {
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);
    // The lambda captures this, so every clock read sees the current value of now. The destructor
    // clears the source. Copying is deleted because a copy's destructor would clear the source
    // while the original is still in use.
    FakeNow() { platform::wallclock::setSource([this] { return now; }); }
    ~FakeNow() { platform::wallclock::setSource({}); }
    FakeNow(const FakeNow&) = delete;
    FakeNow& operator=(const FakeNow&) = delete;
};

}  // namespace

class TestOpenAd : public QObject {
    Q_OBJECT

private slots:
    void ageRule_data()
    {
        QTest::addColumn<int>("ageMinutes");
        QTest::addColumn<bool>("shown");
        // The rows at 239 and 240 minutes pin the cutoff: an ad younger than four hours is shown,
        // and one exactly four hours old is not.
        QTest::newRow("fresh") << 0 << true;
        QTest::newRow("3 h 59") << 239 << true;
        QTest::newRow("4 h") << 240 << false;
        QTest::newRow("a day") << 1440 << false;
    }
    void ageRule()
    {
        QFETCH(int, ageMinutes);
        QFETCH(bool, shown);
        Fixture f;
        FakeNow clock;
        OpenAd& openAd = OpenAd::shared();
        openAd.loadAd();
        f.advance(ads::kLoadDelay);
        QVERIFY(openAd.hasAd());
        QCOMPARE(openAd.loadTime(), clock.now);

        // The offset is in seconds. For example, 240 minutes gives 14400 s, exactly four hours
        // after the load time recorded at 09:00 UTC.
        clock.now = clock.now.addSecs(60LL * ageMinutes);
        openAd.showAdIfAvailable();
        f.flush();
        QCOMPARE(f.card() != nullptr, shown);
        QCOMPARE(OpenAd::openAdWasShown(), shown);
        if (shown)
            return;

        // The stale ad is let go and a fresh one is loaded, so the next activation shows it.
        QVERIFY(!openAd.hasAd());
        // A count of 2 shows that showAdIfAvailable itself requested the replacement load after
        // dropping the stale ad.
        QCOMPARE(ads::script::loadCount(unit()), 2);
        f.advance(ads::kLoadDelay);
        QVERIFY(openAd.hasAd());
        QCOMPARE(openAd.loadTime(), clock.now);
        openAd.showAdIfAvailable();
        QVERIFY(f.card());
        QVERIFY(OpenAd::openAdWasShown());
    }

    void activationBeforeTheFirstLoadShowsNothing()
    {
        Fixture f;
        OpenAd& openAd = OpenAd::shared();
        openAd.loadAd();
        // The load has not completed yet, so nothing is held and nothing is shown.
        openAd.showAdIfAvailable();
        f.advance(ads::kLoadDelay);
        QCOMPARE(f.card(), nullptr);
        QCOMPARE(ads::script::loadCount(unit()), 1);  // showing never loads
        openAd.showAdIfAvailable();
        QVERIFY(f.card());
    }

    void dismissalLoadsTheNextAtOnce()
    {
        Fixture f;
        OpenAd& openAd = OpenAd::shared();
        openAd.loadAd();
        f.advance(ads::kLoadDelay);
        openAd.showAdIfAvailable();
        f.flush();
        // Clicking continue dismisses the card. The load count is checked before time advances, to
        // show the next load was requested at dismissal.
        f.card()->continueButton()->click();
        f.flush();
        QCOMPARE(f.card(), nullptr);
        QVERIFY(!openAd.hasAd());
        QCOMPARE(ads::script::loadCount(unit()), 2);
        f.advance(ads::kLoadDelay);
        QVERIFY(openAd.hasAd());
        QVERIFY(OpenAd::openAdWasShown());
    }

    void failedPresentationDropsAndReloadsButTheFlagSticks()
    {
        Fixture f;
        OpenAd& openAd = OpenAd::shared();
        // The queued outcome makes the next presentation fail instead of showing a card.
        ads::script::queuePresentation(unit(), PresentationOutcome{PresentationOutcome::Show::FailToPresent, {}, {}});
        openAd.loadAd();
        f.advance(ads::kLoadDelay);
        openAd.showAdIfAvailable();
        f.flush();
        QCOMPARE(f.card(), nullptr);
        // The flag is set even though no card appeared.
        QVERIFY(OpenAd::openAdWasShown());
        QVERIFY(!openAd.hasAd());
        QCOMPARE(ads::script::loadCount(unit()), 2);
        f.advance(ads::kLoadDelay);
        QVERIFY(openAd.hasAd());
        QVERIFY(OpenAd::openAdWasShown());
    }

    void heldAdIsNotLoadedAgainAndFailedLoadsAreSilent()
    {
        Fixture f;
        OpenAd& openAd = OpenAd::shared();
        // Only the first load is scripted to fail after the usual delay. The later loads take the
        // fixture's default outcome.
        ads::script::queueLoad(unit(), ads::LoadOutcome{ads::LoadOutcome::Kind::Error, {}, ads::kLoadDelay, {}});
        openAd.loadAd();
        f.advance(ads::kLoadDelay);
        QVERIFY(!openAd.hasAd());
        // A failed load writes nothing to the console.
        QVERIFY(f.console.lines().isEmpty());
        openAd.loadAd();
        f.advance(ads::kLoadDelay);
        // With an ad already held, these two calls make no request, so the total stays at 2.
        openAd.loadAd();
        openAd.loadAd();
        QCOMPARE(ads::script::loadCount(unit()), 2);
    }

    void switchesAreReadAtEachCall_data()
    {
        QTest::addColumn<bool>("openAdsOn");
        QTest::addColumn<bool>("isIpad");
        QTest::addColumn<bool>("ipadAdsOn");
        QTest::addColumn<bool>("works");
        QTest::newRow("on") << true << false << false << true;
        QTest::newRow("switched off") << false << false << true << false;
        QTest::newRow("iPad without iPad ads") << true << true << false << false;
        QTest::newRow("iPad with iPad ads") << true << true << true << true;
    }
    void switchesAreReadAtEachCall()
    {
        QFETCH(bool, openAdsOn);
        QFETCH(bool, isIpad);
        QFETCH(bool, ipadAdsOn);
        QFETCH(bool, works);
        Fixture f;
        OpenAd& openAd = OpenAd::shared();
        openAd.setIsIpadForTesting(isIpad);
        openAd.loadAd();  // loaded under the ads-on preset
        f.advance(ads::kLoadDelay);
        // iPad rows may hold no ad after the preset load, so only non-iPad rows require one.
        QVERIFY(openAd.hasAd() || isIpad);

        // A newer configuration applies at once, to the ad already held too.
        Constants::setAppConfiguration(configured([&](AdmobConfig& a) {
            a.open_ad_enabled = openAdsOn;
            a.ipad_ad_enabled = ipadAdsOn;
        }));
        openAd.showAdIfAvailable();
        // A card appears only when the switches allow it and an ad is actually held.
        QCOMPARE(f.card() != nullptr, works && openAd.hasAd());
        const int loads = ads::script::loadCount(unit());
        if (!openAd.hasAd()) {
            openAd.loadAd();
            // When the switches forbid ads, loadAd makes no request.
            QCOMPARE(ads::script::loadCount(unit()), works ? loads + 1 : loads);
        }
    }

    void noKeyWindowKeepsTheAd()
    {
        Fixture f;
        OpenAd& openAd = OpenAd::shared();
        openAd.loadAd();
        f.advance(ads::kLoadDelay);
        // With the window hidden, showing is skipped. The ad is kept and the flag stays false.
        f.window.hide();
        openAd.showAdIfAvailable();
        QVERIFY(openAd.hasAd());
        QVERIFY(!OpenAd::openAdWasShown());
        f.window.show();
        openAd.showAdIfAvailable();
        QVERIFY(f.card());
    }
};

// The class is declared in this .cpp, so the moc output must be included here for Q_OBJECT.
QTEST_MAIN(TestOpenAd)
#include "tst_openad.moc"
