// The swipe-to-dismiss container: the arithmetic of the main content's shift and of the dismissal,
// drags delivered through the window the way a real pointer's are, the binding both ways, and the
// overlay as readers and the keyboard meet it.

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "support/Keyboard.h"
#include "support/ReaderTree.h"
using namespace std::chrono_literals;

#include "support/AnimationClock.h"
#include "support/Screenshot.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/view/Binding.h"
#include "ui/navigation/FullSwipePopHelper.h"
#include "ui/navigation/PhoneWindow.h"

namespace {

// A screen filled with one colour and a heading, so screenshots show which is which.
class Panel : public QWidget {
public:
    Panel(const QString& heading, QColor color) : m_color(color)
    {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(20, 60, 20, 20);
        auto* label = new QLabel(heading, this);
        QFont f = label->font();
        f.setPixelSize(28);
        f.setBold(true);
        label->setFont(f);
        column->addWidget(label);
        column->addStretch(1);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), m_color);
    }

private:
    QColor m_color;
};

// The container at phone size over a main screen, its overlay holding a button in the middle.
struct Fixture {
    State shown{true};
    int clicks = 0;
    int backClicks = 0;
    QWidget* main = nullptr;
    QWidget* overlay = nullptr;
    QPushButton* button = nullptr;
    QPushButton* back = nullptr;  // small, by the leading edge, as a back button stands
    std::unique_ptr<FullSwipePopHelper> helper;

    Fixture()
    {
        main = new Panel(QStringLiteral("Numbers"), QColor(244, 245, 250));
        overlay = new Panel(QStringLiteral("Conversation"), Qt::white);
        button = new QPushButton(QStringLiteral("Reply"), overlay);
        button->setGeometry(95, 392, 200, 60);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        back = new QPushButton(QStringLiteral("<"), overlay);
        back->setGeometry(16, 10, 30, 30);
        QObject::connect(back, &QPushButton::clicked, [this] { ++backClicks; });
        helper = std::make_unique<FullSwipePopHelper>(main, overlay, Binding<bool>::of(&shown));
        helper->resize(screenshot::kPhoneSize);
    }

    bool show()
    {
        helper->show();
        return QTest::qWaitForWindowExposed(helper.get());
    }

    bool isShown() const { return shown.value().toBool(); }

    // Presses on the button, moves by `by` in a few steps and stays down.
    QPoint press(QPoint by)
    {
        QWindow* window = helper->windowHandle();
        const QPoint start = button->mapTo(helper.get(), button->rect().center());
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, start);
        const int steps = 4;
        for (int i = 1; i <= steps; ++i)
            QTest::mouseMove(window, start + by * i / steps);
        return start + by;
    }

    void release(QPoint at) { QTest::mouseRelease(window(), Qt::LeftButton, Qt::NoModifier, at); }
    QWindow* window() const { return helper->windowHandle(); }
};

}  // namespace

class TestSwipe : public QObject {
    Q_OBJECT

private slots:
    void init() { animation::setEnabled(false); }

    void mainContentShift_data()
    {
        QTest::addColumn<bool>("show");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("shift");
        QTest::newRow("overlay hidden") << false << 100.0 << 390.0 << 0.0;
        QTest::newRow("dragged left") << true << -20.0 << 390.0 << 0.0;
        QTest::newRow("at rest") << true << 0.0 << 390.0 << -80.0;
        QTest::newRow("halfway") << true << 180.0 << 360.0 << -35.0;
        QTest::newRow("80/90 of the width") << true << 320.0 << 360.0 << 0.0;
        QTest::newRow("past the width") << true << 500.0 << 360.0 << 0.0;
        QTest::newRow("width 0") << true << 50.0 << 0.0 << 0.0;
        QTest::newRow("width 0 at rest") << true << 0.0 << 0.0 << 0.0;
    }
    void mainContentShift()
    {
        QFETCH(bool, show);
        QFETCH(double, offset);
        QFETCH(double, width);
        QFETCH(double, shift);
        QCOMPARE(FullSwipePopHelper::mainContentShift(show, offset, width), shift);
    }

    void dismisses_data()
    {
        QTest::addColumn<double>("translation");
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("dismisses");
        QTest::newRow("exactly 40 %") << 156.0 << 390.0 << false;
        QTest::newRow("40 % and a point") << 157.0 << 390.0 << true;
        QTest::newRow("all the way") << 390.0 << 390.0 << true;
        QTest::newRow("leftward") << -300.0 << 390.0 << false;
        QTest::newRow("no move") << 0.0 << 390.0 << false;
    }
    void dismisses()
    {
        QFETCH(double, translation);
        QFETCH(double, width);
        QFETCH(bool, dismisses);
        QCOMPARE(FullSwipePopHelper::dismisses(translation, width), dismisses);
    }

    // A drag on the overlay, checked while the pointer is still down and after it is let go.
    void drag_data()
    {
        QTest::addColumn<QPoint>("by");
        QTest::addColumn<bool>("dragged");
        QTest::addColumn<bool>("stillShown");
        QTest::addColumn<bool>("clicked");
        QTest::newRow("9 points: a tap") << QPoint(9, 0) << false << true << true;
        QTest::newRow("right 41 %: dismissed") << QPoint(160, 0) << true << false << false;
        QTest::newRow("right 40 %: springs back") << QPoint(156, 0) << true << true << false;
        QTest::newRow("left: stays") << QPoint(-120, 0) << true << true << false;
        QTest::newRow("vertical: the content's") << QPoint(4, 120) << false << true << false;
    }
    void drag()
    {
        QFETCH(QPoint, by);
        QFETCH(bool, dragged);
        QFETCH(bool, stillShown);
        QFETCH(bool, clicked);
        Fixture f;
        QVERIFY(f.show());
        QCOMPARE(f.main->x(), -80);
        QCOMPARE(f.overlay->x(), 0);

        const QPoint end = f.press(by);
        QCOMPARE(f.helper->isDragging(), dragged);
        const double offset = dragged ? by.x() : 0.0;
        QCOMPARE(f.helper->offset(), offset);
        QCOMPARE(f.overlay->x(), std::max(0, static_cast<int>(offset)));
        const double shift = FullSwipePopHelper::mainContentShift(true, offset, 390);
        QCOMPARE(f.main->x(), static_cast<int>(std::lround(shift)));
        if (by.x() < 0)
            QCOMPARE(f.main->x(), 0);  // unshifted under an overlay that stays
        // A drag takes the press away from the button; it must not stay pressed.
        QCOMPARE(f.button->isDown(), !dragged && by.y() == 0);

        f.release(end);
        QCOMPARE(f.isShown(), stillShown);
        QCOMPARE(f.clicks, clicked ? 1 : 0);
        QVERIFY(!f.button->isDown());
        QVERIFY(!f.helper->isDragging());
        QCOMPARE(f.helper->offset(), 0.0);
        QCOMPARE(f.overlay->isVisible(), stillShown);
        QCOMPARE(f.main->x(), stillShown ? -80 : 0);
    }

    // A tap after a drag is a tap again.
    void tapAfterDrag()
    {
        Fixture f;
        QVERIFY(f.show());
        f.release(f.press(QPoint(60, 0)));
        QVERIFY(f.isShown());
        f.release(f.press(QPoint(0, 0)));
        QCOMPARE(f.clicks, 1);
    }

    // The owner shows and hides the overlay through the binding.
    void bindingShowsAndHides()
    {
        Fixture f;
        f.shown.setValue(false);
        QVERIFY(f.show());
        QVERIFY(!f.overlay->isVisible());
        QCOMPARE(f.main->x(), 0);

        f.shown.setValue(true);
        QVERIFY(f.overlay->isVisible());
        QCOMPARE(f.overlay->x(), 0);
        QCOMPARE(f.main->x(), -80);

        // A hidden overlay is not dragged: nothing of it takes the press.
        f.shown.setValue(false);
        QVERIFY(!f.overlay->isVisible());
        QCOMPARE(f.main->x(), 0);
    }

    // Widgets added to the overlay later are watched too.
    void laterChildrenAreWatched()
    {
        Fixture f;
        auto* late = new QPushButton(QStringLiteral("Late"), f.overlay);
        late->setGeometry(95, 600, 200, 60);
        QVERIFY(f.show());
        const QPoint start = late->mapTo(f.helper.get(), late->rect().center());
        QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, start);
        QTest::mouseMove(f.window(), start + QPoint(100, 0));
        QTest::mouseMove(f.window(), start + QPoint(200, 0));
        QVERIFY(f.helper->isDragging());
        f.release(start + QPoint(200, 0));
        QVERIFY(!f.isShown());
    }

    // While it is up, the overlay is the screen for readers and the keyboard: the focus moves into
    // it, Tab goes round its own controls and readers meet nothing of the main content under it.
    // Let go, by its owner or by a swipe, it gives the focus back to where it was.
    void theOverlayCoversTheMainContent()
    {
        State shown(false);
        auto* main = new Panel(QStringLiteral("Numbers"), QColor(244, 245, 250));
        auto* opener = new QPushButton(QStringLiteral("Orbix"), main);
        opener->setGeometry(20, 200, 200, 40);
        auto* overlay = new Panel(QStringLiteral("Conversation"), Qt::white);
        auto* back = new QPushButton(QStringLiteral("Back"), overlay);
        back->setGeometry(20, 20, 100, 40);
        auto* reply = new QPushButton(QStringLiteral("Reply"), overlay);
        reply->setGeometry(95, 392, 200, 60);
        auto* helper = new FullSwipePopHelper(main, overlay, Binding<bool>::of(&shown));
        PhoneWindow window;
        window.setWindowTitle(QStringLiteral("Ferrow"));
        window.setRootView(helper);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        opener->setFocus(Qt::MouseFocusReason);
        QVERIFY(reader::reaches(&window, opener));
        QCOMPARE(QAccessible::queryAccessibleInterface(overlay)->role(), QAccessible::Pane);

        for (bool bySwipe : {false, true}) {
            shown.setValue(true);
            QCOMPARE(QApplication::focusWidget(), back);
            QVERIFY(!reader::reaches(&window, opener));
            QVERIFY(reader::reaches(&window, reply));
            QVERIFY(QAccessible::queryAccessibleInterface(overlay)->state().modal);
            QCOMPARE(keyboard::tabRound(&window, 3), (QList<QWidget*>{reply, back, reply}));
            if (bySwipe) {
                const QPoint start = reply->mapTo(&window, reply->rect().center());
                QTest::mousePress(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, start);
                for (int i = 1; i <= 4; ++i)
                    QTest::mouseMove(window.windowHandle(), start + QPoint(50 * i, 0));
                QTest::mouseRelease(window.windowHandle(), Qt::LeftButton, Qt::NoModifier, start + QPoint(200, 0));
            } else {
                shown.setValue(false);
            }
            QVERIFY(!shown.value().toBool());
            QCOMPARE(QApplication::focusWidget(), opener);
            QVERIFY(reader::reaches(&window, opener));
            QVERIFY(!reader::reaches(&window, reply));
        }
    }

    // The owner's changes come and go on the app's spring for state changes; its overshoot never
    // lets the main content show at the trailing edge.
    void presentsOnTheAppSpring()
    {
        animation::setEnabled(true);
        AnimationClock clock;
        Fixture f;
        f.shown.setValue(false);
        QVERIFY(f.show());
        QVERIFY(!f.overlay->isVisible());

        f.shown.setValue(true);
        QVERIFY(f.overlay->isVisible());
        QCOMPARE(f.helper->presentation(), 0.0);
        QCOMPARE(f.overlay->x(), f.helper->width());
        clock.advance(160ms);
        QVERIFY(std::abs(f.helper->presentation() - Spring::standard().value(0.16)) < 0.02);
        QVERIFY(strictlyBetween(f.helper->width(), f.overlay->x(), 0));
        int leftmost = f.overlay->x();
        for (int frame = 0; frame < 60; ++frame) {
            clock.advance(16ms);
            leftmost = std::min(leftmost, f.overlay->x());
        }
        QCOMPARE(leftmost, 0);
        clock.settle();
        QCOMPARE(f.helper->presentation(), 1.0);
        QCOMPARE(f.main->x(), -80);

        f.shown.setValue(false);
        clock.advance(160ms);
        QVERIFY(strictlyBetween(0, f.overlay->x(), f.helper->width()));
        clock.settle();
        QVERIFY(!f.overlay->isVisible());
        QCOMPARE(f.main->x(), 0);
    }

    // A tap that lands while the overlay slides in presses the control drawn under the finger,
    // though the slide carries the control on before the finger comes up (a tap takes a few
    // frames); a finger that moves off the control lets it go.
    void tapsDuringTheSlideIn_data()
    {
        QTest::addColumn<int>("after");
        QTest::addColumn<QPoint>("within");  // where in the 30-point button the finger lands
        QTest::addColumn<int>("held");
        QTest::addColumn<QPoint>("fingerMoves");
        QTest::addColumn<bool>("clicked");
        const QPoint middle(15, 15);
        for (const int after : {100, 250, 300})
            QTest::addRow("%d ms, held 3 frames", after) << after << middle << 48 << QPoint() << true;
        QTest::newRow("400 ms, 13 points inside the trailing edge, held 6 frames")
            << 400 << QPoint(17, 15) << 96 << QPoint() << true;
        QTest::newRow("100 ms, at once") << 100 << middle << 0 << QPoint() << true;
        QTest::newRow("250 ms, finger off the button") << 250 << middle << 48 << QPoint(0, 40) << false;
    }
    void tapsDuringTheSlideIn()
    {
        QFETCH(int, after);
        QFETCH(QPoint, within);
        QFETCH(int, held);
        QFETCH(QPoint, fingerMoves);
        QFETCH(bool, clicked);
        animation::setEnabled(true);
        AnimationClock clock;
        Fixture f;
        f.shown.setValue(false);
        QVERIFY(f.show());
        f.shown.setValue(true);
        clock.advance(std::chrono::milliseconds(after));
        const int x = f.overlay->x();
        QVERIFY(strictlyBetween(f.helper->width(), x, 0));
        // The finger lands on the button as it is drawn now, not on the white page around it.
        const QPoint at = f.back->mapTo(f.helper.get(), within);
        QVERIFY(f.helper->grab().toImage().pixelColor(at) != QColor(Qt::white));
        QTest::mousePress(f.window(), Qt::LeftButton, Qt::NoModifier, at);
        clock.advance(std::chrono::milliseconds(held));
        if (held > 0)
            QVERIFY(x - f.overlay->x() > 30 - within.x());  // the slide carried the button past the finger
        f.release(at + fingerMoves);
        QCOMPARE(f.backClicks, clicked ? 1 : 0);
        QVERIFY(!f.back->isDown());
        clock.settle();
        QVERIFY(f.isShown());
    }

    // Let go, the overlay's return and its exit run together, linear, at twice the default speed.
    void releaseAnimatesLinearly()
    {
        animation::setEnabled(true);
        AnimationClock clock;
        Fixture f;
        QVERIFY(f.show());
        f.release(f.press(QPoint(200, 0)));
        QVERIFY(!f.isShown());
        const auto running = f.helper->findChildren<QPropertyAnimation*>(Qt::FindDirectChildrenOnly);
        QStringList properties;
        for (QPropertyAnimation* anim : running) {
            properties.append(QString::fromLatin1(anim->propertyName()));
            QCOMPARE(anim->duration(), 175);
            QCOMPARE(anim->easingCurve().type(), QEasingCurve::Linear);
        }
        properties.sort();
        QCOMPARE(properties, (QStringList{"offset", "presentation"}));
        QVERIFY(f.overlay->isVisible());  // still on its way out
        clock.advance(176ms);
        QVERIFY(!f.overlay->isVisible());
        QCOMPARE(f.helper->offset(), 0.0);
        QCOMPARE(f.main->x(), 0);
    }

    void screenshots()
    {
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");
        Fixture f;
        QVERIFY(f.show());
        screenshot::save(f.helper.get(), QStringLiteral("swipe-rest"));
        const QPoint end = f.press(QPoint(156, 0));
        screenshot::save(f.helper.get(), QStringLiteral("swipe-dragging"));
        f.release(end);
    }
};

QTEST_MAIN(TestSwipe)
#include "tst_swipe.moc"
