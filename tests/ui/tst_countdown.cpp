// The countdown ring: its number, its arc, where it stands, when it vanishes, and the ticker that
// drives it to exactly five seconds.
#include "platform/Dispatch.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/view/Binding.h"
#include "ui/indicators/CountDownView.h"

#include <QLabel>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

using namespace std::chrono_literals;
using platform::dispatch::ManualClock;

namespace {

// A phone-sized card with content under the ring, driven by a value of its own.
struct Card {
    // The parent the ring lies over; the view is sized to it, so its geometry follows any resize
    // of this widget.
    QWidget host;
    State seconds{0.0};
    CountDownView* view = nullptr;

    // The start value is set before the view is built, so the view's first reading is already the
    // start and not the default 0.
    explicit Card(double start = 0.0)
    {
        seconds.setValue(start);
        host.resize(screenshot::kPhoneSize);
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, Qt::white);
        host.setPalette(pal);
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(new QLabel(QStringLiteral("Sponsored"), &host), 0, Qt::AlignTop);
        layout->addStretch();
        view = new CountDownView(Binding<double>::of(&seconds), &host);
        host.show();
    }

    // Changing the bound value is enough: tests read the view's new state straight after, with no
    // events processed.
    void set(double s) { seconds.setValue(s); }

    // The transparent fill, and drawing only children without the window background, leave alpha
    // only where the view itself paints, so a hidden ring counts zero pixels.
    QImage render()
    {
        QImage img(view->size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        view->render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
        return img;
    }
};

// Counts any pixel with some alpha, however faint, including antialiased edges and the faint
// track.
int paintedPixels(const QImage& img)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += qAlpha(img.pixel(x, y)) > 0 ? 1 : 0;
    return n;
}

}  // namespace

class TestCountDown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Animations are off so the arc is drawn at its target at once; ringFollowsAlongASpring turns
    // them back on for itself.
    void initTestCase() { animation::setEnabled(false); }

    // The rows fit label = floor(5 − s) + 1 and share = 1 − s/5 kept within 0 to 1: 2.5 s gives
    // floor(2.5) + 1 = 3 and 0.5; −1 s gives 7 and 1.2 kept at 1; 5.1 s gives 0 and 0; NaN reads
    // like 0.
    void numberAndShare_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<long long>("label");
        QTest::addColumn<double>("share");

        QTest::newRow("start") << 0.0 << 6LL << 1.0;
        QTest::newRow("half a second") << 0.5 << 5LL << 0.9;
        QTest::newRow("one second") << 1.0 << 5LL << 0.8;
        QTest::newRow("two and a half") << 2.5 << 3LL << 0.5;
        QTest::newRow("last tenth") << 4.9 << 1LL << 0.02;
        QTest::newRow("done") << 5.0 << 1LL << 0.0;
        QTest::newRow("overrun") << 5.1 << 0LL << 0.0;
        QTest::newRow("before start") << -1.0 << 7LL << 1.0;
        QTest::newRow("not a number") << std::nan("") << 6LL << 1.0;
    }

    void numberAndShare()
    {
        QFETCH(double, seconds);
        QFETCH(long long, label);
        QFETCH(double, share);
        QCOMPARE(CountDownView::label(seconds), label);
        // A tolerance rather than equality, since 1 − 0.5/5 need not be exactly 0.9 in doubles; on
        // failure the actual share is printed.
        QVERIFY2(qAbs(CountDownView::progress(seconds) - share) < 1e-9, qPrintable(QString::number(CountDownView::progress(seconds))));
    }

    // Past five seconds the ring stops showing but the widget stays visible with the same geometry
    // and ring rect, painting nothing.
    void vanishesAtFiveButKeepsItsPlace()
    {
        Card card(4.9);
        QVERIFY(card.view->isShowing());
        QVERIFY(paintedPixels(card.render()) > 0);
        const QRectF ring = card.view->ringRect();

        for (double s : {5.0, 5.1}) {
            card.set(s);
            QVERIFY(!card.view->isShowing());
            QVERIFY(card.view->isVisible());
            QCOMPARE(card.view->geometry(), card.host.rect());
            QCOMPARE(card.view->ringRect(), ring);
            QCOMPARE(paintedPixels(card.render()), 0);
        }
    }

    void ringSitsInTheTopTrailingCorner()
    {
        Card card;
        const QRectF ring = card.view->ringRect();
        // Expects a 30-wide ring 16 in from the top and right edges, with the left edge worked out
        // for a phone 390 wide: 390 − 16 − 30 = 344.
        QCOMPARE(ring, QRectF(390 - 16 - 30, 16, 30, 30));
        // Clicks reach the card under the countdown.
        QVERIFY(card.host.childAt(ring.center().toPoint()) != card.view);

        // A screen with insets keeps clear of them; edges without one keep the 16 gap.
        card.view->setSafeAreaInsets(QMargins(0, 47, 0, 34));
        // The 47 top inset replaces the 16 gap rather than adding to it; the right edge has no
        // inset and keeps 16.
        QCOMPARE(card.view->ringRect(), QRectF(390 - 16 - 30, 47, 30, 30));
        // Edges with no inset get 16; an inset is kept as given even when smaller, as the right 8
        // shows.
        QCOMPARE(CountDownView::edgePadding(QMargins(0, 47, 8, 34)), QMargins(16, 47, 8, 34));

        // The view follows the host, so the ring's right edge moves to 320 − 16 = 304.
        card.host.resize(320, 500);
        QCOMPARE(card.view->geometry(), QRect(0, 0, 320, 500));
        QCOMPARE(card.view->ringRect().right(), 320.0 - 16);
    }

    // At 2.5 s half the ring is left: the half clockwise from the top, the right-hand one.
    void halfRingRunsClockwiseFromTheTop()
    {
        Card card(2.5);
        screenshot::save(&card.host, QStringLiteral("countdown_2_5s"));
        const QImage img = card.render();
        const QRectF ring = card.view->ringRect();
        const QPointF c = ring.center();
        const qreal r = ring.width() / 2;
        // Half a pixel in from the edge so the sample falls on the stroke and not outside it.
        const int rightSide = qAlpha(img.pixel(qRound(c.x() + r - 0.5), qRound(c.y())));
        const int bottom = qAlpha(img.pixel(qRound(c.x()), qRound(c.y() + r - 0.5)));
        const int leftSide = qAlpha(img.pixel(qRound(c.x() - r), qRound(c.y())));
        QVERIFY2(rightSide > 150, qPrintable(QString::number(rightSide)));
        QVERIFY2(leftSide < 40, qPrintable(QString::number(leftSide)));  // only the faint track
        // The half arc ends at the bottom, where its round cap reaches past the sample point and
        // gives it partial alpha.
        QVERIFY(bottom > 60);                                            // the arc's round end

        // At 0 s the full ring covers the same left point, so its faintness at 2.5 s comes from
        // the arc and not from where it is sampled.
        Card full;
        screenshot::save(&full.host, QStringLiteral("countdown_0s"));
        const QImage fullImg = full.render();
        QVERIFY(qAlpha(fullImg.pixel(qRound(c.x() - r), qRound(c.y()))) > 150);
    }

    // The arc eases toward the new share while the number changes at once; the timeout gives the
    // spring time to settle at 0.5.
    void ringFollowsAlongASpring()
    {
        animation::setEnabled(true);
        auto restore = qScopeGuard([] { animation::setEnabled(false); });
        Card card;
        QCOMPARE(card.view->arcProgress(), 1.0);
        card.set(2.5);
        QCOMPARE(CountDownView::label(card.view->seconds()), 3LL);  // the number changes at once
        QVERIFY(card.view->arcProgress() > 0.9);
        QTRY_COMPARE_WITH_TIMEOUT(card.view->arcProgress(), 0.5, 4000);
    }

    void tickerEndsAtExactlyFive()
    {
        // Adding a tenth fifty times falls short of 5, which would leave the ring on screen.
        double summed = 0;
        for (int i = 0; i < 50; ++i)
            summed += 0.1;
        QVERIFY(summed < 5.0);

        ManualClock clock;
        CountdownTicker ticker;
        QSignalSpy changed(&ticker, &CountdownTicker::secondsChanged);
        QSignalSpy finished(&ticker, &CountdownTicker::finished);
        QWidget host;
        host.resize(screenshot::kPhoneSize);
        CountDownView view(Binding<double>::of(&ticker, &CountdownTicker::seconds, &CountdownTicker::secondsChanged), &host);

        ticker.start();
        QVERIFY(ticker.isRunning());
        for (int i = 0; i < 49; ++i)
            clock.advance(100ms);
        // The ticker counts whole tenths, so 49 steps read as 4.9 s and the label is still 1.
        QCOMPARE(ticker.tenths(), 49);
        QVERIFY(view.isShowing());
        QCOMPARE(CountDownView::label(view.seconds()), 1LL);

        clock.advance(100ms);
        // Exact equality is needed: only exactly 5.0 gives share 0 and stops the ring showing.
        QVERIFY(ticker.seconds() == 5.0);
        QVERIFY(!ticker.isRunning());
        QCOMPARE(finished.count(), 1);
        QCOMPARE(changed.count(), 50);
        QVERIFY(!view.isShowing());

        // Once finished, nothing is left scheduled and no further changes come.
        clock.advance(1000ms);
        QCOMPARE(clock.pending(), 0);
        QCOMPARE(changed.count(), 50);
    }

    // A restart begins again from 0; the step still pending from the first run is dropped.
    void tickerRestartsCleanly()
    {
        ManualClock clock;
        CountdownTicker ticker;
        ticker.start();
        // 1050 ms gives ten steps and leaves the eleventh due at 1100 ms, which the restart must
        // drop.
        clock.advance(1050ms);
        QCOMPARE(ticker.tenths(), 10);
        ticker.start();
        QCOMPARE(ticker.seconds(), 0.0);
        QSignalSpy changed(&ticker, &CountdownTicker::secondsChanged);
        clock.advance(5000ms);
        QVERIFY(ticker.seconds() == 5.0);
        // Exactly 50 changes over 5 s show that the step from the first run added nothing.
        QCOMPARE(changed.count(), 50);

        ticker.start();
        clock.advance(300ms);
        ticker.stop();
        clock.advance(1000ms);
        // Stopping freezes the count at the three steps already taken.
        QCOMPARE(ticker.tenths(), 3);
        QVERIFY(!ticker.isRunning());
    }
};

QTEST_MAIN(TestCountDown)
#include "tst_countdown.moc"
