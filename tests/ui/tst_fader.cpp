// A view's fade: it is drawn from a picture of it on a layer, on its spring, over a picture of
// what lies under it while the fade runs, so a frame paints the layer and nothing under it; it
// takes input as the fade's end will, keeps its owner's enabled state and marks, and rests clear
// at 0. Everything runs on the test clock.

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <chrono>

#include "support/AnimationClock.h"
#include "support/Painted.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Fader.h"
#include "ui/onscreen/OnScreen.h"

using namespace std::chrono_literals;

namespace {

// A window of red with a green view on it; in the view a blue square, and over the view's corner
// a yellow square standing above it.
struct Scene {
    QWidget window;
    Painted* under;
    Painted* view;
    Painted* inner;
    Painted* above;
    Scene()
    {
        window.resize(200, 200);
        under = new Painted(Qt::red, &window);
        under->setGeometry(window.rect());
        view = new Painted(Qt::green, &window);
        view->setGeometry(50, 50, 100, 100);
        inner = new Painted(Qt::blue, view);
        inner->setGeometry(10, 10, 20, 20);
        above = new Painted(Qt::yellow, &window);
        above->setGeometry(130, 130, 40, 40);
    }
    bool show()
    {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
    // What the window shows at `at` (window coordinates), as it stands on screen.
    QColor shown(QPoint at)
    {
        QCoreApplication::sendPostedEvents();
        const QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        return image.pixelColor(at * image.devicePixelRatio());
    }
    void resetCounts()
    {
        for (Painted* p : {under, view, inner, above})
            p->paints = 0;
    }
};

// The view's green over the red under it, at `opacity`.
QColor greenOverRed(qreal opacity)
{
    return QColor::fromRgbF(1 - opacity, opacity, 0);
}

bool near(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
}

QString describe(const QColor& c)
{
    return QStringLiteral("%1,%2,%3").arg(c.red()).arg(c.green()).arg(c.blue());
}

}  // namespace

class TestFader : public QObject {
    Q_OBJECT

private slots:
    void init() { animation::setEnabled(true); }

    // A fade's frames: the layer draws the view's picture with the fader's opacity at the start,
    // mid-way and at rest, over the picture of what lies under it; what lies under the view and the
    // view itself are painted once each (for their pictures), not on every frame; what stands
    // above the view stays above it.
    void framesDrawThePictureOnly_data()
    {
        QTest::addColumn<qreal>("from");
        QTest::addColumn<qreal>("to");
        QTest::newRow("in from nothing") << 0.0 << 1.0;
        QTest::newRow("out to nothing") << 1.0 << 0.0;
        QTest::newRow("from part-way") << 0.4 << 1.0;
    }
    void framesDrawThePictureOnly()
    {
        QFETCH(qreal, from);
        QFETCH(qreal, to);
        AnimationClock clock;
        Scene s;
        auto* fader = new Fader(s.view, from);
        QVERIFY(s.show());
        const QPoint middle(100, 100);  // the view's own green
        QVERIFY2(near(s.shown(middle), greenOverRed(from)), qPrintable(describe(s.shown(middle))));
        s.resetCounts();

        fader->fadeTo(to);
        FadeLayer* layer = fader->layer();
        QVERIFY(layer);
        QVERIFY(layer->drawsUnder());
        QCOMPARE(layer->opacity(), from);
        QVERIFY2(near(s.shown(middle), greenOverRed(from)), qPrintable(describe(s.shown(middle))));

        clock.advance(160ms);
        const qreal mid = fader->opacity();
        QVERIFY2(strictlyBetween(from, mid, to), qPrintable(QString::number(mid)));
        QCOMPARE(layer->opacity(), mid);
        QVERIFY2(near(s.shown(middle), greenOverRed(mid)), qPrintable(describe(s.shown(middle))));
        QCOMPARE(s.shown(QPoint(160, 160)), QColor(Qt::yellow));
        clock.advance(160ms);
        QVERIFY(fader->opacity() != mid);
        // Ten frames and more: the pictures were taken once.
        QVERIFY2(s.under->paints <= 1, qPrintable(QString::number(s.under->paints)));
        QVERIFY2(s.view->paints <= 1, qPrintable(QString::number(s.view->paints)));
        QVERIFY2(s.inner->paints <= 1, qPrintable(QString::number(s.inner->paints)));
        QCOMPARE(layer->takes(), 1);

        clock.settle();
        QCOMPARE(fader->opacity(), to);
        QVERIFY(!fader->layer());
        QVERIFY2(near(s.shown(middle), greenOverRed(to)), qPrintable(describe(s.shown(middle))));
        QCOMPARE(OnScreen::isClear(s.view), to == 0.0);
    }

    // At rest part-way the view's picture is see-through over what lies under it as that is now:
    // a change under it shows, and the picture is not taken again for it.
    void restingPartWayShowsWhatLiesUnder()
    {
        Scene s;
        auto* fader = new Fader(s.view, 0.5);
        QVERIFY(s.show());
        QVERIFY(fader->layer());
        QVERIFY(!fader->layer()->drawsUnder());
        QVERIFY2(near(s.shown(QPoint(100, 100)), greenOverRed(0.5)), qPrintable(describe(s.shown(QPoint(100, 100)))));
        s.under->color = Qt::black;
        s.under->update();
        QVERIFY2(near(s.shown(QPoint(100, 100)), QColor::fromRgbF(0, 0.5, 0)), qPrintable(describe(s.shown(QPoint(100, 100)))));
        QCOMPARE(fader->layer()->takes(), 1);
        QVERIFY(!OnScreen::isClear(s.view));
    }

    // What moves inside the view while it fades moves in its picture, on the next frame.
    void whatMovesInsideMovesInThePicture()
    {
        AnimationClock clock;
        Scene s;
        auto* fader = new Fader(s.view, 0.0);
        QVERIFY(s.show());
        fader->fadeTo(1.0);
        clock.advance(160ms);
        const int takes = fader->layer()->takes();
        s.inner->move(60, 60);  // to 110,110 in the window
        clock.advance(16ms);
        QCOMPARE(fader->layer()->takes(), takes + 1);
        const qreal now = fader->opacity();
        QVERIFY2(near(s.shown(QPoint(120, 120)), QColor::fromRgbF(1 - now, 0, now)), qPrintable(describe(s.shown(QPoint(120, 120)))));
        QVERIFY2(near(s.shown(QPoint(65, 65)), greenOverRed(now)), qPrintable(describe(s.shown(QPoint(65, 65)))));
        clock.settle();
    }

    // A frame draws again only where the view draws anything: over the rest of its rectangle, what
    // lies under it shows as it is, and nothing there is drawn on any frame.
    void framesDrawWhereTheViewDraws()
    {
        AnimationClock clock;
        QWidget window;
        window.resize(200, 200);
        auto* under = new Painted(Qt::red, &window);
        under->setGeometry(window.rect());
        auto* view = new QWidget(&window);  // draws nothing of its own
        view->setGeometry(0, 0, 200, 200);
        auto* square = new Painted(Qt::green, view);
        square->setGeometry(80, 80, 40, 40);
        auto* fader = new Fader(view, 0.0);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        fader->fadeTo(1.0);
        clock.advance(16ms);
        FadeLayer* layer = fader->layer();
        QVERIFY(layer);
        auto* recorder = new PaintRecorder(layer);
        QRegion& drawn = recorder->painted;
        clock.advance(160ms);
        QVERIFY(!drawn.isEmpty());
        QCOMPARE(drawn.boundingRect(), square->geometry());
        const QImage shown = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
        QCOMPARE(shown.pixelColor(QPoint(20, 20) * shown.devicePixelRatio()), QColor(Qt::red));
        QVERIFY2(near(shown.pixelColor(QPoint(100, 100) * shown.devicePixelRatio()), greenOverRed(fader->opacity())),
                 qPrintable(describe(shown.pixelColor(QPoint(100, 100) * shown.devicePixelRatio()))));
        clock.settle();
    }

    // A spring's long tail moves the opacity by less than a level of the 256 a picture is drawn
    // with (and past 1 it is drawn as 1): once what is left of it draws nothing new, the fade lands
    // and wakes nothing more. A fade that ends part-way, where the spring's swing past its end
    // shows, runs as long as that shows.
    void aFadeLandsOnceItsRestDrawsNothing_data()
    {
        QTest::addColumn<qreal>("to");
        QTest::newRow("in, to 1") << 1.0;
        QTest::newRow("out, to 0") << 0.0;
        QTest::newRow("to part-way") << 0.5;
    }
    void aFadeLandsOnceItsRestDrawsNothing()
    {
        QFETCH(qreal, to);
        AnimationClock clock;
        Scene s;
        auto* fader = new Fader(s.view, 1.0 - to > 0.5 ? 1.0 : 0.0);
        QVERIFY(s.show());
        const Spring spring{1.5, 0.8};
        fader->fadeTo(to, spring);
        const int target = qRound(to * 255);
        int before = qRound(fader->opacity() * 255);  // the level drawn on the frame before
        int ran = 0;
        while (fader->isFading() && ran < 3000) {
            before = qRound(fader->opacity() * 255);
            clock.advance(16ms);
            ran += 16;
        }
        QVERIFY(!fader->isFading());
        QCOMPARE(fader->opacity(), to);
        // Landing drew nothing that the spring would not have drawn: the frame before was at the
        // end's level, or a level from it, as the spring's own next step would be.
        QVERIFY2(std::abs(before - target) <= 1, qPrintable(QStringLiteral("%1 before landing").arg(before)));
        if (to == 0.0 || to == 1.0) {
            QVERIFY(!fader->layer());
            QVERIFY2(ran < spring.settleMilliseconds() * 2 / 3, qPrintable(QString::number(ran)));
        }
    }

    // A view at rest at 0 draws nothing, and neither does what comes into it later.
    void clearViewDrawsNothing()
    {
        Scene s;
        new Fader(s.view, 0.0);
        QVERIFY(s.show());
        auto* late = new Painted(Qt::white, s.view);
        late->setGeometry(40, 40, 20, 20);
        late->show();
        QCOMPARE(s.shown(QPoint(100, 100)), QColor(Qt::red));
        QCOMPARE(late->paints, 0);
        QVERIFY(OnScreen::isClear(s.view));
    }

    // Input follows where a fade goes: a view fading in takes clicks and Tab from its first
    // moment, one fading out to nothing none from its first moment (a focus inside moves on), and
    // its owner's enabled state and mark for clicks are its own throughout.
    void inputFollowsWhereTheFadeGoes()
    {
        AnimationClock clock;
        QWidget window;
        window.resize(200, 200);
        auto* outside = new QPushButton(QStringLiteral("outside"), &window);
        outside->setGeometry(10, 160, 80, 30);
        auto* view = new QWidget(&window);
        view->setGeometry(0, 0, 200, 150);
        auto* button = new QPushButton(QStringLiteral("inside"), view);
        button->setGeometry(50, 50, 100, 40);
        auto* fader = new Fader(view, 0.0);
        QSignalSpy transparency(fader, &Fader::transparencyChanged);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint onButton(100, 70);
        const auto takesInput = [&] {
            return window.childAt(onButton) == button && view::tabStops(&window).contains(button);
        };
        QVERIFY(fader->isTransparent());
        QVERIFY(!takesInput());

        fader->fadeTo(1.0);
        QVERIFY(takesInput());
        QCOMPARE(transparency.size(), 1);
        QCOMPARE(transparency.takeFirst().at(0).toBool(), false);
        clock.settle();

        button->setFocus(Qt::TabFocusReason);
        fader->fadeTo(0.0);
        QVERIFY(!takesInput());
        QCOMPARE(QApplication::focusWidget(), outside);
        QCOMPARE(transparency.size(), 1);
        clock.settle();
        QVERIFY(!takesInput());

        // The owner's own state, set while the view takes input: disabled, and marked to let clicks
        // through. Fading out and in again leaves both as they are.
        fader->setOpacity(1.0);
        view->setEnabled(false);
        view->setAttribute(Qt::WA_TransparentForMouseEvents);
        fader->setOpacity(0.0);
        fader->setOpacity(1.0);
        QVERIFY(!view->isEnabled());
        QVERIFY(view->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
};

QTEST_MAIN(TestFader)
#include "tst_fader.moc"
