// The motion kit: springs that move any value of a widget (and keep their speed when retargeted),
// cross-fades from a region's old look, matched-geometry flights between tagged elements, fades,
// and the rule that what is not on screen does not animate. Everything runs on the test clock.

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QScopeGuard>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

#include "core/Theme.h"
#include "support/AnimationClock.h"
#include "support/Painted.h"
#include "support/Pixels.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Motion.h"
#include "ui/motion/Pictures.h"

using namespace std::chrono_literals;

namespace {

class Moving : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal level READ level WRITE setLevel)
    Q_PROPERTY(QPoint spot READ spot WRITE setSpot)
    Q_PROPERTY(QColor tint READ tint WRITE setTint)
    Q_PROPERTY(QRectF box READ box WRITE setBox)
public:
    qreal level() const { return m_level; }
    void setLevel(qreal v) { m_level = v; }
    QPoint spot() const { return m_spot; }
    void setSpot(QPoint v) { m_spot = v; }
    QColor tint() const { return m_tint; }
    void setTint(QColor v) { m_tint = v; }
    QRectF box() const { return m_box; }
    void setBox(QRectF v) { m_box = v; }

private:
    qreal m_level = 0;
    QPoint m_spot;
    QColor m_tint = Qt::white;
    QRectF m_box;
};

// A card of one colour.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor color) : m_color(color) {}

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// The numbers a value is made of, to tell "strictly between" for every kind.
QList<double> parts(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::QPoint:
        return {double(v.toPoint().x()), double(v.toPoint().y())};
    case QMetaType::QColor: {
        const QColor c = v.value<QColor>();
        return {c.redF(), c.greenF(), c.blueF()};
    }
    case QMetaType::QRectF: {
        const QRectF r = v.toRectF();
        return {r.x(), r.y(), r.width(), r.height()};
    }
    default:
        return {v.toDouble()};
    }
}

bool strictlyBetween(const QVariant& from, const QVariant& value, const QVariant& to)
{
    const QList<double> a = parts(from);
    const QList<double> x = parts(value);
    const QList<double> b = parts(to);
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!::strictlyBetween(a.at(i), x.at(i), b.at(i)))
            return false;
    return true;
}

QRectF frameIn(const QWidget* widget, const QWidget* space)
{
    return QRectF(QRect(widget->mapTo(space, QPoint(0, 0)), widget->size()));
}

// A shown window with a column of widgets, as a screen lays them out.
struct Screen {
    QWidget window;
    QVBoxLayout* column = nullptr;
    Screen()
    {
        window.resize(390, 844);
        column = new QVBoxLayout(&window);
    }
    template <class W>
    W* add(W* widget)
    {
        column->addWidget(widget);
        return widget;
    }
    void show()
    {
        window.show();
        QCoreApplication::sendPostedEvents();
    }
    // A namespace holding `element`, tagged `id`, at `frame`.
    template <class W>
    std::pair<QWidget*, W*> tagged(W* element, const QString& id, const QRect& frame)
    {
        auto* space = add(new QWidget);
        element->setParent(space);
        element->setGeometry(frame);
        motion::matchedGeometry(element, id, space);
        return {space, element};
    }
    // A namespace holding two elements tagged `id`, the second one hidden.
    struct Pair {
        QWidget* space;
        QLabel* first;
        QLabel* second;
    };
    Pair pair(const QString& id, const QRect& first, const QRect& second)
    {
        auto* space = add(new QWidget);
        Pair p{space, new QLabel(QStringLiteral("first"), space), new QLabel(QStringLiteral("second"), space)};
        p.first->setGeometry(first);
        p.second->setGeometry(second);
        p.second->hide();
        motion::matchedGeometry(p.first, id, space);
        motion::matchedGeometry(p.second, id, space);
        return p;
    }
};

QLabel* label(const QString& text)
{
    auto* l = new QLabel(text);
    l->setAutoFillBackground(true);
    return l;
}

}  // namespace

class TestMotion : public QObject {
    Q_OBJECT

private slots:
    void init() { animation::setEnabled(true); }

    void springsAreMassesOnSprings_data()
    {
        QTest::addColumn<double>("response");
        QTest::addColumn<double>("damping");
        QTest::newRow("state changes") << 0.7 << 0.9;
        QTest::newRow("banners") << 1.2 << 0.7;
        QTest::newRow("critically damped") << 1.0 << 1.0;
    }
    // The closed form the animations follow is the motion of a unit mass under the spring's
    // stiffness and damping, integrated here step by step.
    void springsAreMassesOnSprings()
    {
        QFETCH(double, response);
        QFETCH(double, damping);
        const Spring spring{response, damping};
        double x = -1;
        double v = 0;
        const double dt = 1e-5;
        for (int i = 1; i <= 60000; ++i) {
            const double a = -spring.stiffness() * x - spring.damping() * v;
            v += a * dt;
            x += v * dt;
            if (i % 5000 == 0)
                QVERIFY2(std::abs(spring.value(i * dt) - (1 + x)) < 1e-3, qPrintable(QString::number(i * dt)));
        }
    }

    void springMovesAnyValue_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::newRow("opacity") << QByteArray("level") << QVariant(0.0) << QVariant(1.0);
        QTest::newRow("position") << QByteArray("spot") << QVariant(QPoint(0, 0)) << QVariant(QPoint(120, -40));
        QTest::newRow("colour") << QByteArray("tint") << QVariant(QColor(Qt::white)) << QVariant(QColor(20, 40, 60));
        QTest::newRow("frame") << QByteArray("box") << QVariant(QRectF(0, 0, 40, 40))
                               << QVariant(QRectF(100, 300, 240, 40));
    }
    void springMovesAnyValue()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        AnimationClock clock;
        Screen screen;
        auto* w = screen.add(new Moving);
        screen.show();
        w->setProperty(property.constData(), from);

        QPointer<QPropertyAnimation> anim = animation::spring(w, property, to);
        QVERIFY(anim);
        QCOMPARE(w->property(property.constData()), from);
        clock.advance(160ms);
        const QVariant mid = w->property(property.constData());
        QVERIFY2(strictlyBetween(from, mid, to), qPrintable(QDebug::toString(mid)));
        clock.settle();
        QCOMPARE(w->property(property.constData()), to);
        QVERIFY(!anim);  // ended and gone
    }

    // A spring that takes over a moving value goes on at the speed it had: a value thrown upwards
    // still rises a moment after it is sent back down, where one sent down from rest falls at once.
    void retargetedSpringKeepsItsSpeed()
    {
        AnimationClock clock;
        Screen screen;
        auto* thrown = screen.add(new Moving);
        auto* resting = screen.add(new Moving);
        screen.show();
        animation::spring(thrown, "level", 100.0);
        clock.advance(96ms);
        const qreal at = thrown->level();
        resting->setLevel(at);
        animation::spring(thrown, "level", 0.0);
        animation::spring(resting, "level", 0.0);
        clock.advance(32ms);
        QVERIFY2(thrown->level() > at, qPrintable(QString::number(thrown->level())));
        QVERIFY(resting->level() < at);
        clock.settle();
        QCOMPARE(thrown->level(), 0.0);
    }

    // A spring with a blend duration takes over from a slow one gently: it moves less at first than
    // the same spring without it.
    void blendDurationEasesATakeover()
    {
        AnimationClock clock;
        Screen screen;
        auto* blended = screen.add(new Moving);
        auto* direct = screen.add(new Moving);
        screen.show();
        const Spring slow{2.0, 1.0};
        for (Moving* w : {blended, direct})
            animation::spring(w, "level", 100.0, slow);
        clock.advance(48ms);
        animation::spring(blended, "level", 100.0, Spring{0.3, 0.9, 1.0});
        animation::spring(direct, "level", 100.0, Spring{0.3, 0.9});
        clock.advance(64ms);
        QVERIFY2(blended->level() < direct->level(),
                 qPrintable(QStringLiteral("%1 %2").arg(blended->level()).arg(direct->level())));
        clock.settle();
        QCOMPARE(blended->level(), 100.0);
    }

    // One animation per property: a new one (of either kind) stops and deletes the running one and
    // ends on its own value. A value outside any widget animates: nothing tells whether it is seen.
    void newAnimationReplacesTheRunningOne()
    {
        AnimationClock clock;
        QObject holder;
        auto* value = new QObject(&holder);
        value->setProperty("count", 0);
        QPointer<QPropertyAnimation> first = animation::linear(value, "count", 1000, 10000);
        QVERIFY(first);
        clock.advance(32ms);
        QPointer<QPropertyAnimation> second = animation::spring(value, "count", 5);
        QVERIFY(second);
        QCOMPARE(first.isNull() || first->state() == QAbstractAnimation::Stopped, true);
        clock.settle();
        QVERIFY(!first);
        QVERIFY(!second);
        QCOMPARE(value->property("count").toInt(), 5);
    }

    // A value not on screen animates nothing: it lands at once, and a running spring whose widget
    // leaves the screen lands on its end at the next frame and stops.
    void offScreenLandsAtOnce()
    {
        AnimationClock clock;
        Screen screen;
        auto* w = screen.add(new Moving);
        QVERIFY(!animation::spring(w, "level", 1.0));  // the window is not shown yet
        QCOMPARE(w->level(), 1.0);

        screen.show();
        QPointer<QPropertyAnimation> anim = animation::spring(w, "level", 0.0);
        QVERIFY(anim);
        clock.advance(48ms);
        QVERIFY(w->level() > 0.0);
        screen.window.hide();
        clock.advance(32ms);
        QCOMPARE(w->level(), 0.0);
        QVERIFY(!anim);

        int applied = 0;
        QVERIFY(!animation::spring(w, "value", 0.0, 5.0, [&](const QVariant& v) {
            ++applied;
            QCOMPARE(v.toDouble(), 5.0);
        }));
        QCOMPARE(applied, 1);
    }

    // An animation whose widget goes away ends without touching it.
    void animationEndsWithItsWidget()
    {
        AnimationClock clock;
        Screen screen;
        auto* w = screen.add(new Moving);
        auto* owner = screen.add(new QWidget);
        screen.show();
        QPointer<QPropertyAnimation> anim = animation::spring(w, "spot", QPoint(300, 300));
        int applied = 0;
        QPointer<SpringAnimation> value =
            animation::spring(owner, "value", 0.0, 1.0, [&applied](const QVariant&) { ++applied; });
        clock.advance(32ms);
        const int before = applied;
        delete w;
        delete owner;
        clock.advance(100ms);
        QVERIFY(!anim);
        QVERIFY(!value);
        QCOMPARE(applied, before);
    }

    // A state change of a region: its old look lies over the new one and fades out; the new
    // state is in place (and takes input) from the start.
    void crossFadeFromTheOldLook()
    {
        AnimationClock clock;
        Screen screen;
        auto* region = screen.add(new QWidget);
        auto* text = new QLabel(QStringLiteral("Senders"), region);
        screen.show();

        motion::animate(region, [&] { text->setText(QStringLiteral("Recent")); });
        QCOMPARE(text->text(), QStringLiteral("Recent"));
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(region);
        QVERIFY(layer);
        QCOMPARE(layer->geometry(), region->rect());
        QVERIFY(layer->testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(layer->oldLookOpacity(), 1.0);
        clock.advance(160ms);
        QVERIFY(layer->oldLookOpacity() > 0.0 && layer->oldLookOpacity() < 1.0);
        clock.settle();
        QVERIFY(!layer);
    }

    void changesLandAtOnceWhenNotSeen_data()
    {
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("window not shown") << false << true;
        QTest::newRow("animations off") << true << false;
    }
    void changesLandAtOnceWhenNotSeen()
    {
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        Screen screen;
        auto* region = screen.add(new QWidget);
        auto* element = new QLabel(QStringLiteral("a"), region);
        if (shown)
            screen.show();
        animation::setEnabled(enabled);
        motion::animate(region, [&] { element->setText(QStringLiteral("b")); });
        motion::fade(element, false);
        QVERIFY(!motion::runningTransition(region));
        QVERIFY(!motion::runningTransition(element));
        QVERIFY(element->isHidden());
    }

    // A tagged element that leaves and another of its id that appears: a snapshot flies from the
    // first one's frame to the second one's while the second stays unseen until it lands.
    void matchedMoveFliesFromSourceToTarget()
    {
        AnimationClock clock;
        Screen screen;
        auto* space = screen.add(new QWidget);
        auto* column = new QVBoxLayout(space);
        auto* source = label(QStringLiteral("Customize Your Identity"));
        source->setFont(QFont(source->font().family(), 28));
        column->addWidget(source);
        column->addStretch(1);
        auto* target = label(QStringLiteral("Your Randomly Generated Identity"));
        column->addWidget(target);
        target->hide();
        motion::matchedGeometry(source, QStringLiteral("title_id"), space);
        motion::matchedGeometry(target, QStringLiteral("title_id"), space);
        screen.show();
        const QRectF sourceFrame = frameIn(source, space);

        motion::animate(space, [&] {
            source->hide();
            target->show();
        });
        const QRectF targetFrame = frameIn(target, space);
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(space);
        QVERIFY(layer);
        QCOMPARE(layer->flights().size(), 1);
        const motion::TransitionLayer::Flight& flight = layer->flights().first();
        QCOMPARE(flight.from, sourceFrame);
        QCOMPARE(flight.to, targetFrame);
        QVERIFY(!flight.toLook.isNull());  // it blends into the target's look
        QCOMPARE(layer->flightFrame(QStringLiteral("title_id")), sourceFrame);
        QVERIFY(motion::isConcealed(target));  // unseen while the snapshot flies
        // The old look no longer holds the source where it stood: only the flight draws it.
        const QImage old = layer->oldLook().toImage();
        const QColor background = space->palette().color(QPalette::Window);
        for (int x = int(sourceFrame.left()) + 1; x < int(sourceFrame.right()); x += 3)
            QCOMPARE(old.pixelColor(x, int(sourceFrame.center().y())), background);

        clock.advance(160ms);
        const QRectF mid = layer->flightFrame(QStringLiteral("title_id"));
        QVERIFY(strictlyBetween(QVariant(sourceFrame), QVariant(mid), QVariant(targetFrame)));
        // Just before the spring comes to rest, the snapshot stands in the target's frame.
        clock.advance(std::chrono::milliseconds(Spring::standard().settleMilliseconds() - 160 - 20));
        QVERIFY(layer);
        QVERIFY(std::abs(layer->progress() - 1.0) < 0.005);
        const QRectF landed = layer->flightFrame(QStringLiteral("title_id"));
        QVERIFY(std::abs(landed.top() - targetFrame.top()) < 3 && std::abs(landed.width() - targetFrame.width()) < 3);
        clock.settle();
        QVERIFY(!layer);
        QVERIFY(!motion::isConcealed(target) && target->mask().isEmpty());  // landed: drawn itself again
    }

    // An element that appears beside one of its id that stays grows out of it (a dialog's button
    // out of the button that opened it), and flies back into it, fading, when it leaves.
    void matchedMoveOutOfAndBackIntoAnElementThatStays()
    {
        AnimationClock clock;
        Screen screen;
        const auto [space, opener, dialogButton] =
            screen.pair(QStringLiteral("save_button_id"), QRect(300, 20, 40, 40), QRect(160, 450, 150, 40));
        screen.show();

        motion::animate(space, [&] { dialogButton->show(); });
        QPointer<motion::TransitionLayer> opening = motion::runningTransition(space);
        QVERIFY(opening);
        QCOMPARE(opening->flights().size(), 1);
        QCOMPARE(opening->flights().first().from, QRectF(opener->geometry()));
        QCOMPARE(opening->flights().first().to, QRectF(dialogButton->geometry()));
        QVERIFY(!opener->isHidden() && !motion::isConcealed(opener));  // the opener stays in sight
        clock.settle();
        QVERIFY(!opening);

        motion::animate(space, [&] { dialogButton->hide(); });
        QPointer<motion::TransitionLayer> closing = motion::runningTransition(space);
        QVERIFY(closing);
        QCOMPARE(closing->flights().size(), 1);
        QCOMPARE(closing->flights().first().from, QRectF(dialogButton->geometry()));
        QCOMPARE(closing->flights().first().to, QRectF(opener->geometry()));
        QVERIFY(closing->flights().first().toLook.isNull());  // it fades out as it lands
        clock.settle();
        QVERIFY(!closing);
    }

    // A tagged element that stays but changes its frame moves there.
    void taggedElementMovesToItsNewFrame()
    {
        AnimationClock clock;
        Screen screen;
        const auto [space, button] =
            screen.tagged(new QLabel(QStringLiteral("Generate")), QStringLiteral("generate"), QRect(16, 300, 358, 50));
        screen.show();

        motion::animate(space, [&] { button->setGeometry(334, 36, 40, 40); });
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(space);
        QVERIFY(layer);
        QCOMPARE(layer->flightFrame(QStringLiteral("generate")), QRectF(16, 300, 358, 50));
        clock.advance(160ms);
        QVERIFY(strictlyBetween(QRectF(16, 300, 358, 50), layer->flightFrame(QStringLiteral("generate")),
                                QRectF(334, 36, 40, 40)));
        clock.settle();
        QVERIFY(!layer);
        QVERIFY(!motion::isConcealed(button) && button->mask().isEmpty());
    }

    // A flying element is drawn whole all the way: mid-way, while its look before and its look
    // after blend, nothing of what it flies over shows through it.
    void flightIsDrawnWholeMidWay()
    {
        AnimationClock clock;
        Screen screen;
        const QColor color(96, 108, 225);
        const auto [space, card] = screen.tagged(new Swatch(color), QStringLiteral("card"), QRect(20, 300, 100, 60));
        screen.show();

        motion::animate(space, [&] { card->move(20, 100); });
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(space);
        QVERIFY(layer);
        clock.advance(160ms);
        QVERIFY(::strictlyBetween(0, layer->progress(), 1));
        const QPoint middle = layer->flightFrame(QStringLiteral("card")).center().toPoint();
        const QColor drawn = layer->grab().toImage().pixelColor(middle);
        QVERIFY2(pixels::near(drawn, color, 3), qPrintable(drawn.name()));
        clock.settle();
    }

    // A new transition of a region takes over from the one still running: that one lands at once
    // (its look is part of the new old look), and what it kept unseen is seen again.
    void newTransitionTakesOverTheRunningOne()
    {
        AnimationClock clock;
        Screen screen;
        const auto [space, a, b] = screen.pair(QStringLiteral("x"), QRect(0, 0, 50, 20), QRect(0, 200, 50, 20));
        screen.show();

        motion::animate(space, [&] {
            a->hide();
            b->show();
        });
        QPointer<motion::TransitionLayer> first = motion::runningTransition(space);
        clock.advance(48ms);
        motion::animate(space, [&] {
            b->hide();
            a->show();
        });
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(!motion::isConcealed(b) && b->mask().isEmpty());
        QPointer<motion::TransitionLayer> second = motion::runningTransition(space);
        QVERIFY(second);
        QCOMPARE(second->flights().first().from, QRectF(b->geometry()));
        clock.settle();
        QVERIFY(!second);
        QVERIFY(!motion::isConcealed(a) && a->mask().isEmpty());
    }

    // The pictures a transition draws were taken in the appearance of the moment: a light/dark
    // switch lands it at once, its flying element seen again in its place.
    void appearanceSwitchLandsTheTransition()
    {
        AnimationClock clock;
        Screen screen;
        const auto [space, button] =
            screen.tagged(new QLabel(QStringLiteral("Dismiss")), QStringLiteral("dismiss"), QRect(16, 300, 120, 30));
        screen.show();
        const auto restore = qScopeGuard([] { setAppearance(Appearance::Light); });

        motion::animate(space, [&] { button->move(16, 200); });
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(space);
        QVERIFY(layer);
        clock.advance(160ms);
        QVERIFY(motion::isConcealed(button));
        setAppearance(appearance() == Appearance::Dark ? Appearance::Light : Appearance::Dark);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!layer);
        QVERIFY(!motion::isConcealed(button));
    }

    // Transitions opened inside an open one (of the same region or one around it) join it.
    void nestedChangesJoinTheOpenTransition()
    {
        AnimationClock clock;
        Screen screen;
        auto* space = screen.add(new QWidget);
        auto* inner = new QLabel(QStringLiteral("card"), space);
        inner->setGeometry(10, 10, 100, 30);
        screen.show();
        motion::animate(space, [&] {
            motion::fade(inner, false);
            motion::animate(space, [] {});
        });
        QVERIFY(inner->isHidden());
        QVERIFY(motion::runningTransition(space));
        QVERIFY(!motion::runningTransition(inner));
        QCOMPARE(space->findChildren<motion::TransitionLayer*>().size(), 1);
        clock.settle();
    }

    // The areas a picture layer draws again, at any pixel ratio: at 2 pixels a point, rows whose
    // spans differ from pixel row to pixel row make one valid region, and every point where a
    // pixel draws (or where two pictures differ) is in it, and nothing else is.
    void pictureAreasHoldEveryPointThatChanges_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::newRow("1 pixel a point") << 1.0;
        QTest::newRow("2 pixels a point") << 2.0;
        QTest::newRow("1.5 pixels a point") << 1.5;
    }
    void pictureAreasHoldEveryPointThatChanges()
    {
        QFETCH(qreal, ratio);
        QImage picture(24, 24, QImage::Format_ARGB32_Premultiplied);
        picture.fill(Qt::transparent);
        // A staircase: row y draws from pixel y to pixel y + 3.
        for (int y = 0; y < 20; ++y)
            for (int x = y; x < y + 4; ++x)
                picture.setPixelColor(x, y, Qt::black);
        picture.setDevicePixelRatio(ratio);
        QImage clear(picture.size(), picture.format());
        clear.fill(Qt::transparent);
        clear.setDevicePixelRatio(ratio);
        const QRect whole(QPoint(0, 0), (QSizeF(picture.size()) / ratio).toSize());
        for (const QRegion& area : {drawnArea(picture), differenceOf(picture, clear, whole)}) {
            QRegion rebuilt;
            for (const QRect& r : area)
                rebuilt += r;
            QCOMPARE(rebuilt, area);  // a region made of overlapping bands would not be its own union
            for (int y = 0; y < 20; ++y)
                for (int x = y; x < y + 4; ++x)
                    QVERIFY2(area.contains(QPoint(int(x / ratio), int(y / ratio))), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            QVERIFY(!area.contains(QPoint(whole.right(), 0)));
            QVERIFY(!area.contains(QPoint(0, whole.bottom())));
        }
    }

    // A transition draws pictures: the region, what is in it and what lies under it are painted
    // once (for the new look), not on any frame; a frame draws only where the old look differs
    // from the new one and where a flight was or is; what changed nowhere shows the new state all
    // along, and the window shows the new state itself once the transition lands.
    void framesDrawOnlyWhatChanges()
    {
        AnimationClock clock;
        QWidget window;
        window.resize(200, 300);
        auto* under = new Painted(Qt::red, &window);
        under->setGeometry(window.rect());
        auto* region = new Painted(Qt::green, &window);
        region->setGeometry(20, 20, 160, 260);
        auto* card = new Painted(Qt::blue, region);
        card->setGeometry(10, 10, 40, 40);
        motion::matchedGeometry(card, QStringLiteral("card"), region);
        auto* badge = new Painted(Qt::yellow, region);
        badge->setGeometry(100, 100, 30, 30);
        badge->hide();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // What the window shows on screen at `at`.
        const auto shown = [&window](QPoint at) {
            QCoreApplication::sendPostedEvents();
            const QImage image = QGuiApplication::primaryScreen()->grabWindow(window.winId()).toImage();
            return image.pixelColor(at * image.devicePixelRatio());
        };

        motion::animate(region, [&] {
            card->move(10, 200);
            badge->show();
        });
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(region);
        QVERIFY(layer);
        QCOMPARE(layer->fadingArea().boundingRect(), badge->geometry());
        auto* recorder = new PaintRecorder(layer);
        QRegion& drawn = recorder->painted;
        // The first frame draws all of the layer, over the region's new state.
        clock.advance(16ms);
        QVERIFY(drawn.contains(layer->rect()));
        drawn = QRegion();
        for (Painted* p : {under, region, card, badge})
            p->paints = 0;

        clock.advance(160ms);
        QVERIFY(::strictlyBetween(0, layer->progress(), 1));
        for (Painted* p : {under, region, card, badge})
            QCOMPARE(p->paints, 0);
        // The badge fades in; the card is drawn whole where it flies; elsewhere the new state.
        const QColor mid = shown(region->mapTo(&window, badge->geometry().center()));
        QVERIFY2(::strictlyBetween(0, mid.red(), 255) && mid.green() == 255 && mid.blue() == 0, qPrintable(mid.name()));
        const QRectF flying = layer->flightFrame(QStringLiteral("card"));
        QVERIFY(::strictlyBetween(10, flying.y(), 200));
        QCOMPARE(shown(region->mapTo(&window, flying.center().toPoint())), QColor(Qt::blue));
        QCOMPARE(shown(region->mapTo(&window, QPoint(150, 250))), QColor(Qt::green));
        QCOMPARE(shown(QPoint(5, 5)), QColor(Qt::red));
        const QRegion changes = QRegion(badge->geometry()) | QRect(10, 10, 40, 230);
        QVERIFY2((drawn - changes).isEmpty(), qPrintable(QStringLiteral("drawn beyond the changes: %1 rectangles")
                                                            .arg((drawn - changes).rectCount())));

        clock.settle();
        QVERIFY(!layer);
        QCOMPARE(shown(region->mapTo(&window, badge->geometry().center())), QColor(Qt::yellow));
        QCOMPARE(shown(region->mapTo(&window, card->geometry().center())), QColor(Qt::blue));
        QVERIFY(card->paints > 0 && badge->paints > 0);

        // Its pictures fit the region as it stood: a resize lands it at once.
        motion::animate(region, [&] { badge->hide(); });
        layer = motion::runningTransition(region);
        QVERIFY(layer);
        region->resize(150, 250);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!layer);
    }

    // Once what is left of the spring would draw nothing new (the flight within half a pixel of its
    // place for good, the old look below a level of opacity), the transition lands: a short move,
    // whose swing past its place stays below a pixel, well before the spring settles. The element
    // shows itself where its picture stood.
    void aTransitionLandsOnceItsRestDrawsNothing()
    {
        AnimationClock clock;
        Screen screen;
        const auto [space, card] = screen.tagged(new Swatch(Qt::blue), QStringLiteral("card"), QRect(20, 300, 100, 60));
        screen.show();
        const Spring spring{1.5, 0.8};
        motion::animate(space, [&] { card->move(20, 276); }, spring);
        QPointer<motion::TransitionLayer> layer = motion::runningTransition(space);
        QVERIFY(layer);
        QRectF last;
        int ran = 0;
        while (layer && ran < 3000) {
            last = layer->flightFrame(QStringLiteral("card"));
            clock.advance(16ms);
            ran += 16;
        }
        QVERIFY(!layer);
        QVERIFY2(ran < spring.settleMilliseconds() * 0.6, qPrintable(QString::number(ran)));
        QVERIFY2(std::abs(last.y() - 276) < 1.0, qPrintable(QString::number(last.y())));
        QVERIFY(!motion::isConcealed(card));
    }

    // A fade keeps the widget's room in its layout; its look (or what lay under it) fades.
    void fadeKeepsTheRoom()
    {
        AnimationClock clock;
        Screen screen;
        auto* card = screen.add(label(QStringLiteral("identity card")));
        auto* below = screen.add(label(QStringLiteral("below")));
        screen.show();
        const QRect belowAt = below->geometry();

        motion::fade(card, false);
        QVERIFY(card->isHidden());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(below->geometry(), belowAt);
        QPointer<motion::TransitionLayer> out = motion::runningTransition(card);
        QVERIFY(out);
        QCOMPARE(out->parentWidget(), &screen.window);
        QCOMPARE(out->geometry(), card->geometry());
        clock.advance(160ms);
        QVERIFY(out->oldLookOpacity() > 0.0 && out->oldLookOpacity() < 1.0);
        clock.settle();
        QVERIFY(!out);

        motion::fade(card, true);
        QVERIFY(card->isVisible());
        QPointer<motion::TransitionLayer> in = motion::runningTransition(card);
        QVERIFY(in);
        QCOMPARE(in->parentWidget(), card);
        QCOMPARE(in->oldLookOpacity(), 1.0);
        clock.settle();
        QVERIFY(!in);
    }
};

QTEST_MAIN(TestMotion)
#include "tst_motion.moc"
