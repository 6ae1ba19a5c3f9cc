// The pieces every view stands on: springs and property animations, the manual clock for timed
// steps, bindings, the phone window with its presentations, and where code finds a place to present.

#include <QApplication>
#include <QFontInfo>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "platform/Dispatch.h"
#include "ui/motion/Animation.h"
#include "ui/view/Binding.h"
#include "ui/effects/GradientLayer.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"

using namespace std::chrono_literals;

namespace {

// A stack of screens whose top one is shown.
class FakeNavigation : public QWidget, public NavigationContainer {
public:
    // The last entry is the top screen; with no screens, visibleView returns null, as a navigation
    // container with nothing pushed would.
    QList<QWidget*> screens;
    QWidget* visibleView() const override { return screens.isEmpty() ? nullptr : screens.last(); }
};

// Stands in for a tab container whose selection the test sets by hand; a null `selected` means no
// tab is chosen.
class FakeTabs : public QWidget, public TabContainer {
public:
    QWidget* selected = nullptr;
    QWidget* selectedView() const override { return selected; }
};

// A property whose setter emits countChanged only when the value really changes, so setting the
// same value twice is heard once; the binding tests count notifications on that.
class Counter : public QObject {
    Q_OBJECT
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY countChanged)
public:
    int count() const { return m_count; }
    void setCount(int c)
    {
        // Without this early return, b.set(3) twice would notify twice and
        // bindingsReadWriteAndWatch would count 3 instead of 2.
        if (c == m_count)
            return;
        m_count = c;
        emit countChanged();
    }
signals:
    void countChanged();

private:
    int m_count = 0;
};

// Its signal has the same shape as countChanged but belongs to another class, so it can only serve
// to show that Binding::of refuses a mismatched signal.
class Other : public QObject {
    Q_OBJECT
signals:
    void changed();
};

// Whether `Binding<T>::of` accepts these arguments: what does not fit must not compile.
template <class T, class... Args>
concept Bindable = requires(Args... args) { Binding<T>::of(args...); };

using CountGetter = decltype(&Counter::count);
using CountSetter = decltype(&Counter::setCount);
using CountChanged = decltype(&Counter::countChanged);
// The first two forms must compile, with a setter for a read-write binding and without one for a
// read-only binding; every other line must fail to compile, so a wrong value type, class, argument
// order or a getter in the signal's place is caught at build time.
static_assert(Bindable<int, Counter*, CountGetter, CountSetter, CountChanged>);
static_assert(Bindable<int, Counter*, CountGetter, CountChanged>);  // read-only
static_assert(!Bindable<QString, Counter*, CountGetter, CountSetter, CountChanged>);  // of another type
static_assert(!Bindable<int, Counter*, CountGetter, CountSetter, decltype(&Other::changed)>);  // another object's signal
static_assert(!Bindable<int, Other*, CountGetter, CountSetter, CountChanged>);  // members of another class
static_assert(!Bindable<int, Counter*, CountSetter, CountGetter, CountChanged>);  // getter and setter swapped
static_assert(!Bindable<int, Counter*, CountGetter, CountSetter, CountGetter>);  // no signal

}  // namespace

class TestUiFoundation : public QObject {
    Q_OBJECT

private slots:
    // Damping below 1 is expected to overshoot and damping of exactly 1 not to, whatever the
    // response.
    void springs_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::addColumn<bool>("overshoots");
        QTest::newRow("feedback spring") << 0.7 << 0.9 << true;
        QTest::newRow("critically damped") << 1.0 << 1.0 << false;
        QTest::newRow("bouncy") << 0.5 << 0.5 << true;
    }
    void springs()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        QFETCH(bool, overshoots);
        const Spring spring{response, damping};
        QCOMPARE(spring.value(0), 0.0);
        // settleMilliseconds is turned into seconds because value takes seconds;
        // presentsOnTheAppSpring likewise reads value(0.16) after 160 ms.
        const double end = spring.settleMilliseconds() / 1000.0;
        QVERIFY2(std::abs(spring.value(end) - 1.0) < 0.002, "the spring has settled when its animation ends");
        double peak = 0;
        double previous = 0;
        bool monotonic = true;
        // Samples the curve at 200 even steps up to the settling time; if settling took 1000 ms,
        // the samples would be 5 ms apart.
        for (int i = 1; i <= 200; ++i) {
            const double v = spring.value(end * i / 200.0);
            peak = std::max(peak, v);
            // The 1e-12 slack lets rounding noise on a flat stretch pass, so only a real fall back
            // after a peak breaks monotony.
            monotonic = monotonic && v >= previous - 1e-12;
            previous = v;
        }
        // Both checks use the same column: a spring that overshoots must also come back down
        // somewhere, and one that does not must never fall.
        QCOMPARE(peak > 1.0 + 1e-6, overshoots);
        QCOMPARE(monotonic, !overshoots);
        // Settling takes a moment, not an age.
        QVERIFY(spring.settleMilliseconds() > 100);
        QVERIFY(spring.settleMilliseconds() < 3000);
    }

    void animationsOffSetAtOnce()
    {
        Counter c;
        animation::setEnabled(false);
        // With animations off, spring and linear write the target value at once and return nothing
        // to run.
        QVERIFY(!animation::spring(&c, "count", 7));
        QCOMPARE(c.count(), 7);
        QVERIFY(!animation::linear(&c, "count", 9, 300));
        QCOMPARE(c.count(), 9);
        // Turned back on at the end, since this class has no init to restore it for the next test.
        animation::setEnabled(true);
    }

    void manualClockRunsStepsInTimeOrder()
    {
        // The steps below are scheduled through dispatch::after and run only as this clock is
        // advanced.
        platform::dispatch::ManualClock clock;
        QStringList ran;
        QObject owner;
        auto* doomed = new QObject;
        platform::dispatch::after(300ms, &owner, [&] { ran << "c@300"; });
        platform::dispatch::after(100ms, &owner, [&] {
            ran << "a@100";
            // Scheduled while advancing, and due within the span: it runs in this advance too.
            platform::dispatch::after(50ms, &owner, [&] { ran << "b@150"; });
        });
        platform::dispatch::after(200ms, doomed, [&] { ran << "never"; });
        platform::dispatch::after(300ms, &owner, [&] { ran << "d@300"; });
        // Deleting a step's context object before it is due drops the step, so "never" is absent
        // and nothing stays pending.
        delete doomed;

        // At 99 ms nothing is due; the next 201 ms reach 300 ms, running a at 100, then b at 150,
        // which a scheduled during this advance, then c and d at 300 in the order they were
        // scheduled.
        clock.advance(99ms);
        QVERIFY(ran.isEmpty());
        clock.advance(201ms);
        QCOMPARE(ran, (QStringList{"a@100", "b@150", "c@300", "d@300"}));
        QCOMPARE(clock.now(), 300ms);
        QCOMPARE(clock.pending(), 0);
    }

    void bindingsReadWriteAndWatch()
    {
        auto* counter = new Counter;
        QObject listener;
        // Getter, setter and signal together make a read-write binding.
        Binding<int> b = Binding<int>::of(counter, &Counter::count, &Counter::setCount, &Counter::countChanged);
        int heard = 0;
        b.watch(&listener, [&] { ++heard; });
        b.set(3);
        QCOMPARE(counter->count(), 3);
        QCOMPARE(b.get(), 3);
        b.set(3);  // no change, no news
        counter->setCount(4);
        // Two notifications: one from set(3) and one from the owner's own setCount(4); the
        // repeated set(3) changed nothing.
        QCOMPARE(heard, 2);

        // Read-only: the owner's changes are heard, the view's writes dropped.
        Binding<int> shown = Binding<int>::of(counter, &Counter::count, &Counter::countChanged);
        int shownHeard = 0;
        shown.watch(&listener, [&] { ++shownHeard; });
        // A read-only binding drops this write, so the count stays 4.
        shown.set(9);
        QCOMPARE(counter->count(), 4);
        counter->setCount(5);
        QCOMPARE(shown.get(), 5);
        QCOMPARE(shownHeard, 1);
        // The owner's setCount(5) reaches both bindings' watchers, which is why `heard` also rises
        // to 3.
        QCOMPARE(heard, 3);

        // Once the owner is gone the binding reads a default value and drops writes.
        delete counter;
        // With the owner deleted, get returns int's default of 0, and the later set and watch have
        // no effect, so `heard` stays 3.
        QCOMPARE(b.get(), 0);
        b.set(7);
        b.watch(&listener, [&] { ++heard; });
        QCOMPARE(heard, 3);

        State state(QVariant(false));
        Binding<bool> flag = Binding<bool>::of(&state);
        int flagHeard = 0;
        {
            QObject shortLived;
            flag.watch(&shortLived, [&] { ++flagHeard; });
            flag.set(true);
        }
        // The watch ends with its listener object, so only the set made while shortLived existed
        // was heard.
        flag.set(false);  // the listener is gone: nothing runs
        QCOMPARE(flagHeard, 1);

        // A constant binding ignores every write.
        Binding<QString> constant = Binding<QString>::constant("x");
        constant.set("y");
        QCOMPARE(constant.get(), QString("x"));
    }

    void presentationsStackAndFollowTheWindow()
    {
        PhoneWindow window;
        auto* root = new QWidget;
        window.setRootView(root);
        window.show();
        QCOMPARE(root->geometry(), QRect(QPoint(), PhoneWindow::kPhoneSize));

        auto* sheet = new QWidget;
        QVERIFY(presentation::present(root, sheet));
        QCOMPARE(presentation::presented(root), sheet);
        // The presented widget is parented to the window, not to the root that presented it.
        QCOMPARE(sheet->parentWidget(), &window);

        // One presentation at a time: a second is refused and freed.
        QPointer<QWidget> second = new QWidget;
        QVERIFY(!presentation::present(root, second));
        QVERIFY(!second);

        // What the sheet presents goes with it.
        QPointer<QWidget> alert = new QWidget;
        // Presentations stack: the sheet presents the alert, and on a window resize all three
        // widgets take the window's new size.
        QVERIFY(presentation::present(sheet, alert));
        window.resize(400, 700);
        QCOMPARE(alert->geometry(), QRect(0, 0, 400, 700));
        QCOMPARE(sheet->geometry(), QRect(0, 0, 400, 700));
        QCOMPARE(root->geometry(), QRect(0, 0, 400, 700));
        // Dismissing the root's presentation deletes the whole chain, the alert included.
        presentation::dismiss(root);
        QVERIFY(!alert);
        QVERIFY(!presentation::presented(root));

        // Taking a view down dismisses it where it is presented, and deletes it otherwise.
        QPointer<QWidget> presentedSheet = new QWidget;
        presentation::present(root, presentedSheet);
        presentation::takeDown(root, presentedSheet);
        QVERIFY(!presentedSheet);
        QVERIFY(!presentation::presented(root));
        QPointer<QWidget> loose = new QWidget(&window);
        QPointer<QWidget> other = new QWidget;
        presentation::present(root, other);
        // `loose` was never presented, so takeDown deletes it and leaves the root's own
        // presentation in place.
        presentation::takeDown(root, loose);
        QVERIFY(!loose);
        QCOMPARE(presentation::presented(root), other.data());  // what root presents stays
    }

    void topViewControllerFollowsContainersAndPresentations()
    {
        PhoneWindow window;
        auto* nav = new FakeNavigation;
        window.setRootView(nav);
        auto* first = new QWidget(nav);
        auto* visible = new QWidget(nav);
        nav->screens = {first, visible};
        // A null start gives null; a navigation container resolves to its visible view, the last
        // screen.
        QCOMPARE(application::topViewController(nullptr), nullptr);
        QCOMPARE(application::topViewController(nav), visible);

        auto* sheet = new QWidget;
        presentation::present(visible, sheet);
        // A presentation on the visible screen wins over the screen itself.
        QCOMPARE(application::topViewController(nav), sheet);

        // A tab container with no selection that presents nothing is the top itself.
        FakeTabs tabs;
        QCOMPARE(application::topViewController(&tabs), &tabs);
        tabs.selected = nav;
        // With a selection, the lookup goes through the tab to the navigation container and on
        // down to the sheet.
        QCOMPARE(application::topViewController(&tabs), sheet);
    }

    void keyWindowIsNotKeptEmpty()
    {
        // The lookups follow the window's lifetime: nothing before it exists, the window once
        // shown, and nothing again once it is destroyed.
        QCOMPARE(application::firstKeyWindow(), nullptr);  // no window yet
        {
            PhoneWindow window;
            QCOMPARE(application::currentWindowScene(), &window);
            QCOMPARE(application::currentKeyWindow(), nullptr);  // not shown yet
            QCOMPARE(application::firstKeyWindow(), nullptr);
            window.show();
            // An earlier lookup that found nothing does not stick.
            QCOMPARE(application::firstKeyWindow(), &window);
            // A window without a root view is itself the top view controller.
            QCOMPARE(application::topViewController(application::firstKeyWindow()), &window);
        }
        QCOMPARE(application::firstKeyWindow(), nullptr);
        QCOMPARE(application::currentWindowScene(), nullptr);
    }

    void gradientLayerKeepsItsFirstHeight()
    {
        QWidget host;
        host.resize(120, 0);
        // The layer takes the host's zero height, and the later resize of the host leaves it at
        // zero.
        GradientLayer* layer = view::applyGradient(&host, {Qt::red, Qt::blue}, std::nullopt, 120, 8);
        QCOMPARE(layer->geometry(), QRect(0, 0, 120, 0));
        host.resize(120, 44);
        QCOMPARE(layer->height(), 0);

        QWidget button;
        button.resize(100, 40);
        GradientLayer* g = view::applyGradient(&button, {Qt::red, Qt::blue}, QList<double>{0.0, 1.0}, 100, 20);
        auto* label = new QWidget(&button);
        label->show();
        // Lowered, the layer comes before the label among the children, so it paints under it.
        g->lower();
        QCOMPARE(button.children().indexOf(g) < button.children().indexOf(label), true);
        QImage img(button.size(), QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        g->render(&img);
        // Channels are compared rather than exact colours, so the check does not hang on how the
        // gradient interpolates.
        QVERIFY(QColor(img.pixel(50, 2)).red() > QColor(img.pixel(50, 2)).blue());    // top: red end
        QVERIFY(QColor(img.pixel(50, 37)).blue() > QColor(img.pixel(50, 37)).red());  // bottom: blue end
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);                                          // rounded corner
    }

    void fontsTakeTextFromInterAndEmojiFromTheEmojiFont()
    {
        // The body style resolves to Inter at 17 pixels.
        const QFont body = styleFont(TextStyle::Body);
        QCOMPARE(QFontInfo(body).family(), QString("Inter"));
        QCOMPARE(body.pixelSize(), 17);
        // Digits are never drawn from the emoji font; a flag is drawn in colour.
        QImage img(200, 40, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::white);
        {
            QPainter p(&img);
            p.setFont(systemFont(24));
            p.setPen(Qt::black);
            p.drawText(QRect(0, 0, 200, 40), Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8("42 \U0001F1FA\U0001F1F8"));
        }
        bool coloured = false;
        // Stops at the first pixel whose red differs from blue or green by more than 60; black
        // text anti-aliased on white keeps its channels about equal, so only a colour glyph can
        // trip it.
        for (int y = 0; y < img.height() && !coloured; ++y)
            for (int x = 0; x < img.width() && !coloured; ++x) {
                const QColor c = img.pixelColor(x, y);
                coloured = std::abs(c.red() - c.blue()) > 60 || std::abs(c.red() - c.green()) > 60;
            }
        QVERIFY2(coloured, "the flag is drawn from the colour-emoji font");
        QFont inter("Inter");
        inter.setPixelSize(24);
        // Equal advances for "4" show that the system font draws digits from Inter, not from the
        // emoji font.
        QCOMPARE(QFontMetrics(systemFont(24)).horizontalAdvance("4"), QFontMetrics(inter).horizontalAdvance("4"));
    }
};

QTEST_MAIN(TestUiFoundation)
#include "tst_uifoundation.moc"
