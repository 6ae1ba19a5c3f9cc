/*
 * Checks that each call to Review::requestReviewIfNeeded moves the showing count stored under
 * openedTime. Once the stored count is 2 or more and a PhoneWindow exists, the call hands that
 * window to the store review hook and resets the count to 0. Without a window it only counts on.
 * Each test starts from a cleared store, and the hook is swapped for one that records the windows
 * it receives.
 */
#include "app/Review.h"
#include "core/DefaultsKeys.h"

#include "app/StoreReviewHook.h"
#include "platform/UserDefaults.h"
#include "ui/navigation/PhoneWindow.h"

#include <QTest>

#include <memory>

using platform::UserDefaults;

class TestReview : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        UserDefaults::standard().clear();
        m_requests.clear();
        // The recorder captures this, so cleanup must clear it before the test object goes.
        storeReviewRequester() = [this](PhoneWindow* scene) { m_requests << scene; };
    }
    void cleanup() { storeReviewRequester() = nullptr; }

    void oneShowing_data()
    {
        QTest::addColumn<qint64>("before");
        QTest::addColumn<bool>("scene");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("requested");
        QTest::newRow("first after install") << qint64(0) << true << qint64(1) << false;
        QTest::newRow("second") << qint64(1) << true << qint64(2) << false;
        // A stored count of 2 or more asks and resets, as the row starting at 7 shows.
        QTest::newRow("third") << qint64(2) << true << qint64(0) << true;
        QTest::newRow("past the third") << qint64(7) << true << qint64(0) << true;
        QTest::newRow("third without a scene") << qint64(2) << false << qint64(3) << false;
    }
    void oneShowing()
    {
        QFETCH(qint64, before);
        QFETCH(bool, scene);
        QFETCH(qint64, after);
        QFETCH(bool, requested);
        if (before > 0)
            UserDefaults::standard().setInteger(defaults_key::openedTime, before);
        // With no scene the pointer stays null and the expected list is empty.
        std::unique_ptr<PhoneWindow> window(scene ? new PhoneWindow : nullptr);
        Review::requestReviewIfNeeded();
        QCOMPARE(UserDefaults::standard().integer(defaults_key::openedTime), after);
        QCOMPARE(m_requests, requested ? QList<PhoneWindow*>{window.get()} : QList<PhoneWindow*>{});
    }

    void everyThirdShowingAsksAgain()
    {
        PhoneWindow window;
        QList<qint64> counts;
        for (int i = 0; i < 6; ++i) {
            Review::requestReviewIfNeeded();
            counts << UserDefaults::standard().integer(defaults_key::openedTime);
        }
        // Six calls from zero trace 1, 2, then a request and reset to 0, then 1, 2 and a second
        // request.
        QCOMPARE(counts, (QList<qint64>{1, 2, 0, 1, 2, 0}));
        QCOMPARE(m_requests, (QList<PhoneWindow*>{&window, &window}));
    }

    void sceneArrivingLaterGetsTheRequest()
    {
        UserDefaults::standard().setInteger(defaults_key::openedTime, 2);
        // The count goes from 2 to 3 without a request; the next call with a window then asks and
        // resets.
        Review::requestReviewIfNeeded();  // no window yet
        QCOMPARE(UserDefaults::standard().integer(defaults_key::openedTime), 3);
        PhoneWindow window;
        Review::requestReviewIfNeeded();
        QCOMPARE(m_requests, QList<PhoneWindow*>{&window});
        QCOMPARE(UserDefaults::standard().integer(defaults_key::openedTime), 0);
    }

private:
    QList<PhoneWindow*> m_requests;
};

QTEST_MAIN(TestReview)
#include "tst_review.moc"
