/*
 * Exercises the scripted ad SDK through Qt Test. Each slot builds a fresh Fixture and may queue
 * load or presentation outcomes for a unit through ads::script. It then loads an ad and either
 * moves the fixture's clock with advance or drains queued callbacks with flush. A Recorder set as
 * the ad's full-screen delegate collects the event strings the ad reports ("present", "dismiss",
 * "fail: …"), and the tests compare them with the card the fixture finds on its window and the
 * links it records as opened. Data-driven slots pair a _data method, which declares columns and
 * rows, with a test that fetches those columns by the same names.
 */
#include "AdFixture.h"

#include "ads/ConsentSdk.h"

#include "support/Screenshot.h"
#include "ui/assets/Assets.h"

#include <QSignalSpy>
#include <QTest>

using namespace adtest;
using ads::AdKind;
using ads::LoadOutcome;
using ads::PresentationOutcome;

namespace {

// Default ad unit for every load and script call here; queued outcomes and load counts are kept
// per unit string, so the load and the script must name the same unit.
const QString kUnit = QStringLiteral("test/unit");

// Starts a load and advances the clock by kLoadDelay, so the callback has run before the local it
// writes to is returned. The error string is dropped, so a no-fill or failed load shows up only as
// a null result. A scripted delay longer than kLoadDelay would leave the result null.
template <class Ad>
std::shared_ptr<Ad> loadNow(Fixture& f, const QString& unit = kUnit)
{
    std::shared_ptr<Ad> loaded;
    // The request carries the fixture's window; the completion callback only keeps the ad.
    Ad::load(unit, ads::AdRequest{&f.window}, [&loaded](std::shared_ptr<Ad> ad, const QString&) { loaded = ad; });
    f.advance(ads::kLoadDelay);
    return loaded;
}

// A complete house ad with every text set; only the link can be varied, so the call-to-action
// tests change nothing but the destination.
ads::HouseAd sampleAd(const QString& link = QStringLiteral("https://ferrow.example/numbers"))
{
    ads::HouseAd ad;
    ad.headline = QStringLiteral("A number in seconds");
    ad.body = QStringLiteral("Take a virtual number and read its SMS right here. No SIM card, no contract.");
    ad.advertiser = QStringLiteral("Ferrow");
    ad.callToAction = QStringLiteral("Get a number");
    ad.icon = QStringLiteral("ic_chat");
    ad.link = link;
    return ad;
}

}  // namespace

// Every slot builds its own Fixture, so scripts, cards and opened links from one slot do not reach
// the next.
class TestAdSdk : public QObject {
    Q_OBJECT

private slots:
    // Outcome kinds travel as int and are cast back in the test. No fill reports a fixed message
    // even with an empty scripted error, while a load error passes its scripted text through
    // unchanged.
    void loadsCompleteLaterOnTheMainQueue_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("filled");
        QTest::addColumn<QString>("reported");
        QTest::newRow("fill") << int(LoadOutcome::Kind::Fill) << QString() << true << QString();
        QTest::newRow("no fill") << int(LoadOutcome::Kind::NoFill) << QString() << false
                                 << QStringLiteral("Request Error: No ad to show.");
        QTest::newRow("load error") << int(LoadOutcome::Kind::Error) << QStringLiteral("Timed out.") << false
                                    << QStringLiteral("Timed out.");
    }
    // The scripted 300 ms delay is checked at both edges. After 299 ms nothing has arrived; the
    // next 1 ms delivers exactly one callback, with either an ad or an error but not both.
    void loadsCompleteLaterOnTheMainQueue()
    {
        QFETCH(int, kind);
        QFETCH(QString, error);
        QFETCH(bool, filled);
        QFETCH(QString, reported);
        Fixture f;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind(kind), error, 300ms, std::nullopt});

        int calls = 0;
        std::shared_ptr<ads::RewardedAd> loaded;
        QString loadError;
        ads::RewardedAd::load(kUnit, {}, [&](std::shared_ptr<ads::RewardedAd> ad, const QString& e) {
            ++calls;
            loaded = ad;
            loadError = e;
        });
        QCOMPARE(calls, 0);  // never from inside the call
        f.advance(299ms);
        QCOMPARE(calls, 0);
        f.advance(1ms);
        QCOMPARE(calls, 1);
        QCOMPARE(loaded != nullptr, filled);
        QCOMPARE(loadError, reported);
        if (loaded) {
            QCOMPARE(loaded->kind(), AdKind::Rewarded);
            QVERIFY(!loaded->content().headline.isEmpty());
        }
        // The scripted load counts once. The load inside loadNow finds the script empty and fills
        // by default within kLoadDelay.
        QCOMPARE(ads::script::loadCount(kUnit), 1);

        // Once the script has run out, loads fill again after the usual delay.
        QVERIFY(loadNow<ads::RewardedAd>(f) != nullptr);
    }

    // Presentation results reach the delegate only after flush, while the card itself appears
    // synchronously inside present.
    void presentationCallbacksAreQueuedAndFailuresReported()
    {
        Fixture f;
        auto recorder = std::make_shared<Recorder>();
        std::shared_ptr<ads::AppOpenAd> ad = loadNow<ads::AppOpenAd>(f);
        QVERIFY(ad);
        ad->setFullScreenContentDelegate(recorder);

        // Nothing to present from.
        ad->present(nullptr);
        // The failure for a null presenter is queued, not reported from inside present.
        QVERIFY(recorder->events.isEmpty());
        f.flush();
        QCOMPARE(recorder->events, QStringList{QStringLiteral("fail: There is no view controller to present from.")});
        recorder->events.clear();

        // Shown: the card is up at once, the callback comes from the main queue.
        ad->present(&f.window);
        // The card is on the window before present returns; only the delegate callback waits for
        // the queue.
        QVERIFY(f.card());
        QVERIFY(ad->isOnScreen());
        QVERIFY(recorder->events.isEmpty());
        f.flush();
        QCOMPARE(recorder->events, QStringList{QStringLiteral("present")});

        // An ad is shown once.
        ad->present(&f.window);
        // A second present of the same ad fails with its own message; the card that is already up
        // stays.
        f.flush();
        QCOMPARE(recorder->events.last(), QStringLiteral("fail: The ad has already been presented."));

        // Continue closes the card and reports the dismissal once.
        f.card()->continueButton()->click();
        // Flushing after the click delivers the single dismiss, and the card is gone from the
        // window.
        f.flush();
        QCOMPARE(f.card(), nullptr);
        QVERIFY(!ad->isOnScreen());
        QCOMPARE(recorder->events.count(QStringLiteral("dismiss")), 1);
    }

    // Show decides whether a card appears at all; Then picks what follows once it is up.
    // EarnAndDismiss grants one reward and closes, DismissEarly closes without a reward, and Click
    // leaves the card up and opens one link.
    void scriptedPresentationOutcomes_data()
    {
        QTest::addColumn<int>("show");
        QTest::addColumn<int>("then");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<bool>("rewarded");
        QTest::addColumn<bool>("cardUp");
        QTest::addColumn<int>("opened");
        using S = PresentationOutcome::Show;
        using T = PresentationOutcome::Then;
        QTest::newRow("fail to present") << int(S::FailToPresent) << int(T::UserDriven)
                                         << QStringList{QStringLiteral("fail: Scripted failure.")} << false << false
                                         << 0;
        QTest::newRow("earn and dismiss") << int(S::Show) << int(T::EarnAndDismiss)
                                          << QStringList{QStringLiteral("present"), QStringLiteral("dismiss")} << true
                                          << false << 0;
        QTest::newRow("dismiss early") << int(S::Show) << int(T::DismissEarly)
                                       << QStringList{QStringLiteral("present"), QStringLiteral("dismiss")} << false
                                       << false << 0;
        QTest::newRow("click") << int(S::Show) << int(T::Click) << QStringList{QStringLiteral("present")} << false
                               << true << 1;
    }
    // The outcomes here need no clock advance: a flush alone brings the whole scripted sequence
    // through.
    void scriptedPresentationOutcomes()
    {
        QFETCH(int, show);
        QFETCH(int, then);
        QFETCH(QStringList, events);
        QFETCH(bool, rewarded);
        QFETCH(bool, cardUp);
        QFETCH(int, opened);
        Fixture f;
        // The load is scripted with sampleAd so the Click row has a valid web link to open.
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd()});
        // The message given here is what the fail-to-present row expects after the "fail: "
        // prefix.
        ads::script::queuePresentation(kUnit, PresentationOutcome{PresentationOutcome::Show(show),
                                                                  PresentationOutcome::Then(then),
                                                                  QStringLiteral("Scripted failure.")});
        auto recorder = std::make_shared<Recorder>();
        std::shared_ptr<ads::RewardedAd> ad = loadNow<ads::RewardedAd>(f);
        ad->setFullScreenContentDelegate(recorder);
        int rewards = 0;
        ad->present(&f.window, [&rewards] { ++rewards; });
        f.flush();
        QCOMPARE(recorder->events, events);
        QCOMPARE(rewards, rewarded ? 1 : 0);
        QCOMPARE(f.card() != nullptr, cardUp);
        QCOMPARE(f.opened.size(), opened);
    }

    // The interstitial counts down 5 s before its close mark shows, and the reward is granted at
    // that moment. At 2000 ms the ring shows 3 (5000 − 2000 = 3000 ms left). At 4900 ms there is
    // no mark and no reward; at 5000 ms both appear.
    void interstitialShowsItsCloseMarkAfterTheCountdown()
    {
        Fixture f;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd()});
        auto recorder = std::make_shared<Recorder>();
        auto ad = loadNow<ads::RewardedInterstitialAd>(f);
        ad->setFullScreenContentDelegate(recorder);
        int rewards = 0;
        ad->present(&f.window, [&rewards] { ++rewards; });
        ads::AdCardView* card = f.card();
        QVERIFY(card);
        QCOMPARE(card->kind(), AdKind::RewardedInterstitial);
        f.advance(2000ms);
        QVERIFY(!card->isCloseMarkShown());
        QCOMPARE(card->ring()->text(), QStringLiteral("3"));
        screenshot::save(&f.window, QStringLiteral("ad_interstitial_countdown"));

        // 2000 + 2900 = 4900 ms, still 100 ms short of the close mark.
        f.advance(2900ms);
        QVERIFY(!card->isCloseMarkShown());
        QCOMPARE(rewards, 0);
        f.advance(100ms);
        QVERIFY(card->isCloseMarkShown());
        QCOMPARE(rewards, 1);
        screenshot::save(&f.window, QStringLiteral("ad_interstitial_closable"));

        // Closing after the reward adds only the dismiss event; the reward count stays at 1.
        card->closeButton()->click();
        f.flush();
        QCOMPARE(f.card(), nullptr);
        QCOMPARE(recorder->events, (QStringList{QStringLiteral("present"), QStringLiteral("dismiss")}));
        QCOMPARE(rewards, 1);
    }

    // A rewarded run lasts 15000 ms. 7500 is half, 14900 falls 100 ms short, and only 15000 earns
    // the reward.
    void rewardedGrantsOnlyWhenTheRunCompletes_data()
    {
        QTest::addColumn<int>("watchedMs");
        QTest::addColumn<int>("rewards");
        QTest::newRow("closed halfway") << 7500 << 0;
        QTest::newRow("closed a tenth before the end") << 14900 << 0;
        QTest::newRow("watched to the end") << 15000 << 1;
    }
    // A rewarded card can be closed from the start; the reward depends only on whether the whole
    // run elapsed before the close.
    void rewardedGrantsOnlyWhenTheRunCompletes()
    {
        QFETCH(int, watchedMs);
        QFETCH(int, rewards);
        Fixture f;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd()});
        auto recorder = std::make_shared<Recorder>();
        auto ad = loadNow<ads::RewardedAd>(f);
        ad->setFullScreenContentDelegate(recorder);
        int granted = 0;
        ad->present(&f.window, [&granted] { ++granted; });
        ads::AdCardView* card = f.card();
        QVERIFY(card);
        QVERIFY(card->isCloseMarkShown());  // the user may give up at any time
        f.advance(std::chrono::milliseconds(watchedMs));
        if (watchedMs == 7500) {
            // Halfway gives progress 0.5; the 7.5 s left appear in the label as 8 s.
            QCOMPARE(card->rewardProgress(), 0.5);
            QCOMPARE(card->statusLabel()->text(), QStringLiteral("Reward in 8 s"));
            screenshot::save(&f.window, QStringLiteral("ad_rewarded_progress"));
        }
        card->closeButton()->click();
        f.advance(20s);  // nothing more arrives after the close
        QCOMPARE(granted, rewards);
        QCOMPARE(recorder->events, (QStringList{QStringLiteral("present"), QStringLiteral("dismiss")}));
    }

    // An app-open card offers Continue and has no close button at all.
    void appOpenCardContinues()
    {
        Fixture f;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd()});
        auto ad = loadNow<ads::AppOpenAd>(f);
        ad->present(&f.window);
        ads::AdCardView* card = f.card();
        QVERIFY(card && card->continueButton());
        QCOMPARE(card->closeButton(), nullptr);
        screenshot::save(&f.window, QStringLiteral("ad_app_open"));
        card->continueButton()->click();
        f.flush();
        QCOMPARE(f.card(), nullptr);
    }

    // The card answers a dialog's keys: Escape closes it where a tap could (the close mark once it
    // shows, "Continue"), Return presses the focused control.
    void cardsAnswerTheKeys_data()
    {
        QTest::addColumn<bool>("appOpen");
        QTest::addColumn<int>("afterMs");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closed");
        // At 2000 ms the interstitial is still counting down, so Escape leaves it up. From 5000 ms
        // the close mark is shown and Escape or Return closes the card.
        QTest::newRow("interstitial, Escape in the countdown") << false << 2000 << int(Qt::Key_Escape) << false;
        QTest::newRow("interstitial, Escape once closable") << false << 5000 << int(Qt::Key_Escape) << true;
        QTest::newRow("interstitial, Return on the close mark") << false << 5000 << int(Qt::Key_Return) << true;
        QTest::newRow("app-open, Escape") << true << 0 << int(Qt::Key_Escape) << true;
        QTest::newRow("app-open, Enter on Continue") << true << 0 << int(Qt::Key_Enter) << true;
    }
    void cardsAnswerTheKeys()
    {
        QFETCH(bool, appOpen);
        QFETCH(int, afterMs);
        QFETCH(int, key);
        QFETCH(bool, closed);
        Fixture f;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd()});
        // The two ad types differ, so a shared_ptr<void> keeps either one alive. Releasing the ad
        // removes its card, as releasedAdTakesItsCardAlong checks.
        std::shared_ptr<void> ad;  // held while the card shows
        if (appOpen) {
            auto openAd = loadNow<ads::AppOpenAd>(f);
            openAd->present(&f.window);
            ad = openAd;
        } else {
            auto interstitial = loadNow<ads::RewardedInterstitialAd>(f);
            interstitial->present(&f.window, [] {});
            ad = interstitial;
        }
        ads::AdCardView* card = f.card();
        QVERIFY(card);
        f.advance(std::chrono::milliseconds(afterMs));
        // The control the key should reach; the cast gives both branches of the conditional one
        // pointer type.
        QWidget* focused = appOpen ? static_cast<QWidget*>(card->continueButton()) : card->closeButton();
        // A hidden close mark cannot take focus, so during the countdown the key goes to the card
        // itself.
        if (focused->isVisible())
            focused->setFocus(Qt::TabFocusReason);
        QTest::keyClick(focused->isVisible() ? focused : card, Qt::Key(key));
        f.flush();
        QCOMPARE(f.card() == nullptr, closed);
    }

    // Web links with a host and a relative path open. Other schemes, a protocol-relative address,
    // a missing host and an empty link open nothing.
    void callToActionOpensOnlyWebLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("https") << QStringLiteral("https://ferrow.example/numbers")
                               << QStringLiteral("https://ferrow.example/numbers");
        QTest::newRow("http") << QStringLiteral("http://ferrow.example/") << QStringLiteral("http://ferrow.example/");
        QTest::newRow("path on the maker's site") << QStringLiteral("/ferrow/") << QStringLiteral("/ferrow/");
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << QString();
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << QString();
        QTest::newRow("custom scheme") << QStringLiteral("ferrow-settings://reset") << QString();
        QTest::newRow("protocol-relative") << QStringLiteral("//evil.example/") << QString();
        QTest::newRow("no host") << QStringLiteral("https:///nothing") << QString();
        QTest::newRow("empty") << QString() << QString();
    }
    void callToActionOpensOnlyWebLinks()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        Fixture f;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd(link)});
        auto ad = loadNow<ads::RewardedInterstitialAd>(f);
        ad->present(&f.window, {});
        f.card()->callToActionButton()->click();
        if (opened.isEmpty()) {
            QVERIFY(f.opened.isEmpty());
        } else {
            QCOMPARE(f.opened.size(), 1);
            // A relative path is opened as a resolved address, so only the ending is compared, and
            // the scheme check confirms that every opened link is http or https.
            QVERIFY2(f.opened.first().toString().endsWith(opened), qPrintable(f.opened.first().toString()));
            QVERIFY(f.opened.first().scheme().startsWith(QLatin1String("http")));
        }
        QVERIFY(f.card());  // a tap on the ad leaves it up
    }

    // Markup in ad texts must be shown literally: every label on the card is plain text, and the
    // headline keeps its tags verbatim.
    void adTextsArePlainText()
    {
        Fixture f;
        ads::HouseAd html = sampleAd();
        html.headline = QStringLiteral("<b>Bold</b> & <img src=x>");
        html.advertiser = QStringLiteral("<a href='https://x.example'>Link</a>");
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, html});
        auto ad = loadNow<ads::AppOpenAd>(f);
        ad->present(&f.window);
        for (QLabel* label : f.card()->findChildren<QLabel*>())
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // The headline label is found by its object name.
        QLabel* headline = f.card()->findChild<QLabel*>(QStringLiteral("adHeadline"));
        QCOMPARE(headline->text(), html.headline);
    }

    // A switch of the appearance while the cards are up redraws them in the new colours: the ad
    // card's texts on its light panel and the consent card's title.
    void cardsFollowTheAppearance()
    {
        Fixture f;
        // The destructor restores the light appearance even when a failed comparison returns
        // early, so later slots start from Light.
        struct BackToLight {
            ~BackToLight() { setAppearance(Appearance::Light); }
        } backToLight;
        ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, sampleAd()});
        auto ad = loadNow<ads::AppOpenAd>(f);
        ad->present(&f.window);
        QVERIFY(f.card());
        const auto* headline = f.card()->findChild<QLabel*>(QStringLiteral("adHeadline"));
        const auto* body = f.card()->findChild<QLabel*>(QStringLiteral("adBody"));
        // A consent form on the same window root, with a callback that ignores its answer; only
        // its title colour is checked.
        auto* form = new consent::ConsentFormView([](std::optional<bool>) {}, f.window.rootView());
        form->show();
        const auto textColor = [](const QLabel* label) { return label->palette().color(QPalette::WindowText); };
        QCOMPARE(textColor(headline), themeColors().primary.light);
        QCOMPARE(textColor(form->titleLabel()), systemColors().label.light);

        // After the switch and a flush, each label's WindowText colour takes the dark variant of
        // its theme or system colour.
        setAppearance(Appearance::Dark);
        f.flush();
        QCOMPARE(textColor(headline), themeColors().primary.dark);
        QCOMPARE(textColor(body), themeColors().secondary.dark);
        QCOMPARE(textColor(form->titleLabel()), systemColors().label.dark);
        // Screenshots are taken only when a folder is set. Hiding first the form and then the card
        // gives each its own image.
        if (!screenshot::folder().isEmpty()) {
            form->hide();
            screenshot::save(&f.window, QStringLiteral("ad_app_open_dark"));
            f.card()->hide();
            form->show();
            screenshot::save(&f.window, QStringLiteral("consent-form-dark"));
        }

        setAppearance(Appearance::Light);
        f.flush();
        QCOMPARE(textColor(headline), themeColors().primary.light);
        QCOMPARE(textColor(form->titleLabel()), systemColors().label.light);
    }

    // The ad holds its delegate only weakly. Once the last owner lets it go, the dismissal still
    // closes the card and reports to no one.
    void delegateIsHeldWeakly()
    {
        Fixture f;
        auto recorder = std::make_shared<Recorder>();
        auto ad = loadNow<ads::AppOpenAd>(f);
        ad->setFullScreenContentDelegate(recorder);
        ad->present(&f.window);
        std::weak_ptr<Recorder> watch = recorder;
        recorder.reset();
        QVERIFY(watch.expired());  // the ad does not keep its delegate alive
        f.flush();
        f.card()->continueButton()->click();
        f.flush();  // and tells no one once it is gone
        QCOMPARE(f.card(), nullptr);
    }

    // Dropping the last pointer to a shown ad removes its card at once, with no flush, and the
    // window no longer reports a presented view.
    void releasedAdTakesItsCardAlong()
    {
        Fixture f;
        auto ad = loadNow<ads::RewardedAd>(f);
        ad->present(&f.window, {});
        QVERIFY(f.card());
        ad.reset();
        QCOMPARE(f.card(), nullptr);
        QVERIFY(f.window.findChildren<ads::AdCardView*>().isEmpty());
        QCOMPARE(presentation::presented(&f.window), nullptr);
    }

    // While one card is up, presenting another ad on the same window fails. The failed ad is not
    // spent and can be presented after the first card closes.
    void presenterAlreadyPresentingFails()
    {
        Fixture f;
        auto recorder = std::make_shared<Recorder>();
        auto first = loadNow<ads::AppOpenAd>(f);
        auto second = loadNow<ads::AppOpenAd>(f);
        second->setFullScreenContentDelegate(recorder);
        first->present(&f.window);
        second->present(&f.window);
        f.flush();
        QCOMPARE(recorder->events,
                 QStringList{QStringLiteral("fail: The view controller is already presenting another view.")});
        // Not spent: it can be shown once the way is clear.
        f.card()->continueButton()->click();
        f.flush();
        second->present(&f.window);
        f.flush();
        QCOMPARE(recorder->events.last(), QStringLiteral("present"));
    }

    // The shared catalogue holds at least three entries, each with a body, an advertiser, a known
    // icon image and a usable destination.
    void bundledCatalogueIsUsable()
    {
        Fixture f;
        const QList<ads::HouseAd>& catalogue = ads::MobileAds::shared().catalogue();
        QVERIFY(catalogue.size() >= 3);
        for (const ads::HouseAd& ad : catalogue) {
            QVERIFY(!ad.body.isEmpty() && !ad.advertiser.isEmpty());
            QVERIFY2(assets::hasImage(ad.icon), qPrintable(ad.icon));
            QVERIFY2(ad.destination().has_value(), qPrintable(ad.link));
        }
        // Fills take the catalogue in turn.
        QCOMPARE(loadNow<ads::AppOpenAd>(f)->content(), catalogue.at(0));
        QCOMPARE(loadNow<ads::AppOpenAd>(f)->content(), catalogue.at(1));

        if (screenshot::folder().isEmpty())
            return;
        for (qsizetype i = 0; i < catalogue.size(); ++i) {
            ads::script::queueLoad(kUnit, LoadOutcome{LoadOutcome::Kind::Fill, {}, ads::kLoadDelay, catalogue.at(i)});
            auto ad = loadNow<ads::RewardedInterstitialAd>(f);
            ad->present(&f.window, {});
            screenshot::save(&f.window, QStringLiteral("ad_catalogue_%1").arg(i));
            // Releasing the ad removes its card before the next one is presented; otherwise the
            // window would already be presenting and the next present would fail.
            ad.reset();
        }
    }

    // Only the first and last entries survive: one has an empty headline, one lacks a call to
    // action, and one is not an object. The last entry has neither a body nor an advertiser, so
    // parsing needs just a non-empty headline and a call to action.
    void catalogueSkipsIncompleteEntries()
    {
        const QByteArray json = R"({"ads":[
            {"headline":"One","body":"b","advertiser":"a","call_to_action":"Go","icon":"app_icon","link":"/x"},
            {"headline":"","call_to_action":"Go"},
            {"headline":"No action"},
            "not an object",
            {"headline":"Two","call_to_action":"Go"}]})";
        const QList<ads::HouseAd> parsed = ads::MobileAds::parseCatalogue(json);
        QCOMPARE(parsed.size(), 2);
        QCOMPARE(parsed.at(0).headline, QStringLiteral("One"));
        QCOMPARE(parsed.at(1).headline, QStringLiteral("Two"));
        // Input that is not JSON yields an empty list rather than an error.
        QVERIFY(ads::MobileAds::parseCatalogue("<html>").isEmpty());
    }
};

// The class is declared in this .cpp with Q_OBJECT, so the moc output is included after
// QTEST_MAIN, which builds the application and runs every slot.
QTEST_MAIN(TestAdSdk)
#include "tst_adsdk.moc"
