// Whether a view is on screen, and what plays or polls in it following that: a page of a stacked
// layout that is not current, a hidden parent, a hidden or minimised window and an overlay drawn
// clear all take a view off screen; showing it again brings it back, and what it runs goes on.
#include "ui/onscreen/RepeatingTick.h"
#include "platform/Dispatch.h"
#include "ui/media/LottiePlayer.h"
#include "ui/media/LottieView.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/controls/ProgressView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTest>
#include <QVBoxLayout>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

// A window holding the watched view three levels down, on the first page of a stacked widget,
// with a second page beside it and a plain container between.
struct Scene {
    QWidget window;
    QStackedWidget* pages = nullptr;
    QWidget* otherPage = nullptr;
    QWidget* holder = nullptr;  // the view's parent
    QWidget* view = nullptr;

    explicit Scene(QWidget* watched)
    {
        window.resize(390, 844);
        auto* column = new QVBoxLayout(&window);
        pages = new QStackedWidget(&window);
        column->addWidget(pages);
        auto* page = new QWidget;
        holder = new QWidget(page);
        holder->setGeometry(0, 0, 390, 300);
        view = watched;
        view->setParent(holder);
        view->setGeometry(20, 20, 340, 180);
        pages->addWidget(page);
        otherPage = new QWidget;
        pages->addWidget(otherPage);
        window.show();
    }
};

using Step = std::function<void(Scene&)>;

}  // namespace

Q_DECLARE_METATYPE(Step)

class TestOnScreen : public QObject {
    Q_OBJECT

private slots:
    void followsWhatShows_data();
    void followsWhatShows();
    void animationRestsOffScreen_data();
    void animationRestsOffScreen();
    void pollRestsOffScreen();
    void newFrameRepaintsOnlyItsRectangle();
    void windowDestroyedWhileShownCallsNoFollower();
};

// Each way off screen, and the way back.
static void addWaysOffScreen()
{
    QTest::addColumn<Step>("hide");
    QTest::addColumn<Step>("show");
    QTest::newRow("stacked page switch") << Step([](Scene& s) { s.pages->setCurrentIndex(1); })
                                         << Step([](Scene& s) { s.pages->setCurrentIndex(0); });
    QTest::newRow("stacked layout") << Step([](Scene& s) {
        // The same through a layout of the view's own parent.
        auto* layout = new QStackedLayout(s.holder);
        layout->addWidget(s.view);
        auto* cover = new QWidget;
        cover->setObjectName(QStringLiteral("cover"));
        layout->addWidget(cover);
        layout->setCurrentIndex(1);
    }) << Step([](Scene& s) { static_cast<QStackedLayout*>(s.holder->layout())->setCurrentIndex(0); });
    QTest::newRow("hidden parent") << Step([](Scene& s) { s.holder->hide(); }) << Step([](Scene& s) { s.holder->show(); });
    QTest::newRow("hidden window") << Step([](Scene& s) { s.window.hide(); }) << Step([](Scene& s) { s.window.show(); });
    QTest::newRow("minimised window") << Step([](Scene& s) { s.window.setWindowState(Qt::WindowMinimized); })
                                      << Step([](Scene& s) { s.window.setWindowState(Qt::WindowNoState); });
    QTest::newRow("overlay drawn clear") << Step([](Scene& s) { OnScreen::setClear(s.holder, true); })
                                         << Step([](Scene& s) { OnScreen::setClear(s.holder, false); });
    QTest::newRow("moved into a hidden view") << Step([](Scene& s) {
        s.view->setParent(s.otherPage);
        s.view->show();
    }) << Step([](Scene& s) { s.pages->setCurrentIndex(1); });
}

void TestOnScreen::followsWhatShows_data()
{
    addWaysOffScreen();
}

void TestOnScreen::followsWhatShows()
{
    QFETCH(Step, hide);
    QFETCH(Step, show);
    Scene scene(new QWidget);
    OnScreen* watcher = OnScreen::of(scene.view);
    QCOMPARE(OnScreen::of(scene.view), watcher);  // one watcher per view
    QVERIFY(watcher->isOnScreen());
    QSignalSpy changes(watcher, &OnScreen::changed);

    hide(scene);
    QVERIFY(!watcher->isOnScreen());
    QVERIFY(!OnScreen::check(scene.view));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.last().at(0).toBool(), false);

    show(scene);
    QVERIFY(watcher->isOnScreen());
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.last().at(0).toBool(), true);
}

void TestOnScreen::animationRestsOffScreen_data()
{
    addWaysOffScreen();
}

// The loader and the spinner stop their timers off screen (the animation stays playing and holds
// its frame) and go on from there when they show again.
void TestOnScreen::animationRestsOffScreen()
{
    QFETCH(Step, hide);
    QFETCH(Step, show);
    auto* column = new QWidget;
    auto* loader = new LottieView(QStringLiteral("message_loader"), 1.0, LottieLoopMode::loop(), nullptr, column);
    loader->setGeometry(0, 0, 340, 150);
    auto* spinner = new ActivityIndicator(column);
    spinner->move(160, 155);
    Scene scene(column);
    LottieAnimationView* player = loader->animationView();
    QVERIFY(player->isPlaying());
    QTRY_VERIFY(player->currentFrame() > 0);
    QVERIFY(spinner->isSpinning());

    hide(scene);
    QVERIFY(player->isPlaying());
    QVERIFY(!spinner->isSpinning());
    const int held = player->currentFrame();
    QTest::qWait(150);
    QCOMPARE(player->currentFrame(), held);

    show(scene);
    QVERIFY(spinner->isSpinning());
    QTRY_VERIFY(player->currentFrame() != held);
}

// A view's poll (a tick made whileOnScreen) runs no step while the view is off screen, and goes on
// an interval after it shows again; a plain tick runs on regardless.
void TestOnScreen::pollRestsOffScreen()
{
    platform::dispatch::ManualClock clock;
    Scene scene(new QWidget);
    int polls = 0;
    int plain = 0;
    RepeatingTick* poll = RepeatingTick::whileOnScreen(scene.view, 500ms, [&polls] { ++polls; });
    auto* tick = new RepeatingTick(500ms, [&plain] { ++plain; }, scene.view);
    poll->start();
    tick->start();
    clock.advance(1000ms);
    QCOMPARE(polls, 2);

    scene.pages->setCurrentIndex(1);
    QVERIFY(poll->isStarted());
    QVERIFY(!poll->isRunning());
    clock.advance(2000ms);
    QCOMPARE(polls, 2);
    QCOMPARE(plain, 6);

    scene.pages->setCurrentIndex(0);
    QVERIFY(poll->isRunning());
    clock.advance(499ms);
    QCOMPARE(polls, 2);
    clock.advance(1ms);
    QCOMPARE(polls, 3);

    // Stopped while off screen, it stays stopped when the view shows.
    scene.holder->hide();
    poll->stop();
    scene.holder->show();
    clock.advance(2000ms);
    QCOMPARE(polls, 3);
}

namespace {

// Counts what of it is painted.
class PaintCounter : public QWidget {
public:
    using QWidget::QWidget;
    QRegion painted;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        painted += event->region();
        QPainter p(this);
        p.fillRect(event->rect(), Qt::white);
    }
};

}  // namespace

// A frame of a small animation repaints its own rectangle, not the window around it.
void TestOnScreen::newFrameRepaintsOnlyItsRectangle()
{
    auto* background = new PaintCounter;
    auto* loader = new LottieView(QStringLiteral("message_loader"), 1.0, LottieLoopMode::loop(), nullptr, background);
    loader->setGeometry(25, 400, 340, 180);
    Scene scene(background);
    background->setGeometry(scene.holder->rect());
    loader->setGeometry(25, 60, 340, 180);
    QVERIFY(QTest::qWaitForWindowExposed(&scene.window));
    QTest::qWait(100);
    background->paints = 0;
    background->painted = QRegion();
    const int first = loader->animationView()->currentFrame();
    QTRY_VERIFY(loader->animationView()->currentFrame() != first && background->paints >= 3);
    QVERIFY2(QRegion(loader->geometry()).contains(background->painted.boundingRect()),
             qPrintable(QStringLiteral("painted %1,%2 %3x%4")
                            .arg(background->painted.boundingRect().x())
                            .arg(background->painted.boundingRect().y())
                            .arg(background->painted.boundingRect().width())
                            .arg(background->painted.boundingRect().height())));
}

namespace {

// A window that follows itself, as a player or an indicator does, and notes what it is told.
class SelfFollowing : public QWidget {
public:
    explicit SelfFollowing(QList<bool>& told) : m_told(told)
    {
        OnScreen::follow(this, this, [this](bool onScreen) { m_told.append(onScreen && m_alive); });
    }
    ~SelfFollowing() override { m_alive = false; }

private:
    QList<bool>& m_told;
    bool m_alive = true;
};

}  // namespace

// A shown window hides itself while QWidget's destructor runs; what derives from it is gone by
// then and hears nothing more. Hidden otherwise, it hears of it.
void TestOnScreen::windowDestroyedWhileShownCallsNoFollower()
{
    QList<bool> told;
    auto window = std::make_unique<SelfFollowing>(told);
    window->resize(100, 100);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(told, (QList<bool>{false, true}));
    window->hide();
    QTRY_COMPARE(told, (QList<bool>{false, true, false}));
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCOMPARE(told, (QList<bool>{false, true, false, true}));
    window.reset();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(told, (QList<bool>{false, true, false, true}));
}

QTEST_MAIN(TestOnScreen)
#include "tst_onscreen.moc"
