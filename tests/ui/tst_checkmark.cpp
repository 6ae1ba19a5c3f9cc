// The "saved" check mark: shown while its flag is true, and the flag set back to false 1.5 s after
// the card comes on screen, by the block of the showing that started first.

#include <QApplication>
#include <QPainter>
#include <QPushButton>
#include <QPointer>
#include <QTest>

#include <memory>

#include "platform/Dispatch.h"
#include "support/AnimationClock.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "core/Fonts.h"
#include "ui/media/LottieView.h"
#include "ui/motion/Motion.h"
#include "ui/indicators/SavedCheckMarkView.h"
#include "core/Theme.h"
#include "ui/effects/VisualEffectView.h"
#include "ui/accessibility/Accessibility.h"

using namespace std::chrono_literals;
using platform::dispatch::ManualClock;

namespace {

// A screen with some content for the card to sit over.
class Screen : public QWidget {
public:
    Screen()
    {
        resize(screenshot::kPhoneSize);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), themeColors().background.resolved());
        p.setFont(systemFont(17));
        p.setPen(systemColors().label.resolved());
        const QList<QColor> colors{QColor(4, 231, 199), QColor(78, 168, 249), QColor(152, 73, 254),
                                   QColor(245, 157, 151), QColor(248, 174, 108)};
        for (int i = 0; i < 9; ++i) {
            const QRect row(16, 80 + i * 80, width() - 32, 64);
            p.setBrush(colors[i % colors.size()]);
            p.setPen(Qt::NoPen);
            p.drawRoundedRect(row, 12, 12);
            p.setPen(Qt::white);
            p.drawText(row.adjusted(16, 0, 0, 0), Qt::AlignVCenter, QStringLiteral("Identity %1").arg(i + 1));
        }
    }
};

QImage snapshot(QWidget* w)
{
    return w->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

}  // namespace

class TestCheckMark : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { animation::setEnabled(false); }

    void theCheckMarkIsSaid_data()
    {
        QTest::addColumn<bool>("covered");
        QTest::newRow("on the screen") << false;
        QTest::newRow("under a dialog") << true;
    }
    // Each showing of the card is said to readers once, as the copy toast is: an alert named
    // "Saved" over the card, raised and shown once; gone with the card. Under an overlay that
    // covers the screen nothing is said.
    void theCheckMarkIsSaid()
    {
        QFETCH(bool, covered);
        ManualClock clock;
        Screen screen;
        screen.show();
        std::unique_ptr<QWidget> dialog;
        if (covered) {
            dialog = std::make_unique<QWidget>(&screen);
            dialog->setGeometry(screen.rect());
            new QPushButton(QStringLiteral("OK"), dialog.get());
            a11y::makeModal(dialog.get());
            dialog->show();
        }
        reader::Heard heard;
        State flag(false);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);
        QWidget* announcer = view->announcer();
        const auto alerts = [&screen] { return reader::find(&screen, QAccessible::AlertMessage, SavedCheckMarkView::kText); };
        for (int showing = 1; showing <= 2; ++showing) {
            flag.setValue(true);
            QCoreApplication::processEvents();
            QVERIFY(view->isVisible());
            QCOMPARE(heard.count(announcer, QAccessible::Alert), covered ? 0 : showing);
            QCOMPARE(heard.count(announcer, QAccessible::ObjectShow), covered ? 0 : showing);
            QCOMPARE(alerts().size(), covered ? 0 : 1);
            clock.advance(1600ms);
            QVERIFY(!flag.value().toBool());
            QVERIFY(alerts().isEmpty());
        }
    }

    void falseDrawsAndSchedulesNothing()
    {
        ManualClock clock;
        Screen screen;
        screen.show();
        const QImage before = snapshot(&screen);
        State flag(false);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);
        QVERIFY(!view->isVisible());
        QVERIFY(!view->animation());
        QCOMPARE(snapshot(&screen), before);
        QCOMPARE(clock.pending(), 0);
        clock.advance(5s);
        QCOMPARE(flag.value().toBool(), false);
    }

    void hidesOneAndAHalfSecondsAfterShowing()
    {
        ManualClock clock;
        Screen screen;
        screen.show();
        State flag(false);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);

        flag.setValue(true);
        QVERIFY(view->isVisible());
        QCOMPARE(clock.pending(), 1);
        // A 100 × 70 dark frosted card in the middle of its parent, the 70 × 70 animation in its middle.
        QCOMPARE(view->geometry(), QRect(145, 387, 100, 70));
        QVERIFY(view->animation());
        QCOMPARE(view->animation()->geometry(), QRect(15, 0, 70, 70));
        QCOMPARE(view->animation()->name(), QStringLiteral("check_mark"));
        QCOMPARE(view->animation()->speed(), 0.8);
        QCOMPARE(view->animation()->loopMode(), LottieLoopMode::playOnce());
        auto* card = view->findChild<VisualEffectView*>();
        QVERIFY(card);
        QCOMPARE(card->style(), BlurStyle::Dark);
        QCOMPARE(card->geometry(), view->rect());
        QCOMPARE(card->cornerRadius(), 16.0);
        screen.resize(300, 500);
        QCOMPARE(view->geometry(), QRect(100, 215, 100, 70));

        clock.advance(1499ms);
        QCOMPARE(flag.value().toBool(), true);
        QVERIFY(view->isVisible());
        clock.advance(1ms);
        QCOMPARE(flag.value().toBool(), false);
        QVERIFY(!view->isVisible());
        QVERIFY(!view->animation());
        QCOMPARE(clock.pending(), 0);
    }

    void countsFromWhenItComesOnScreen()
    {
        ManualClock clock;
        Screen screen;
        State flag(true);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);
        // Set while the screen is not up: nothing counts yet.
        QCOMPARE(clock.pending(), 0);
        clock.advance(3s);
        QCOMPARE(flag.value().toBool(), true);

        screen.show();
        QVERIFY(view->isVisible());
        clock.advance(1499ms);
        QCOMPARE(flag.value().toBool(), true);
        clock.advance(1ms);
        QCOMPARE(flag.value().toBool(), false);
    }

    void laterShowingEndedByEarlierBlock()
    {
        ManualClock clock;
        Screen screen;
        screen.show();
        State flag(false);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);

        flag.setValue(true);  // first showing at 0: its block is due at 1.5 s
        clock.advance(1000ms);
        flag.setValue(false);
        QVERIFY(!view->isVisible());
        flag.setValue(true);  // second showing at 1 s: its own block is due at 2.5 s
        QVERIFY(view->isVisible());
        QCOMPARE(clock.pending(), 2);

        clock.advance(500ms);  // 1.5 s: the first block ends the second showing
        QCOMPARE(flag.value().toBool(), false);
        QVERIFY(!view->isVisible());

        flag.setValue(true);  // third showing at 1.5 s, ended by the second block at 2.5 s
        clock.advance(999ms);
        QCOMPARE(flag.value().toBool(), true);
        clock.advance(1ms);
        QCOMPARE(flag.value().toBool(), false);
    }

    // It goes when the flag drops; its look fades out where it stood, on the spring.
    void leavesWithTheSpring()
    {
        animation::setEnabled(true);
        const auto off = qScopeGuard([] { animation::setEnabled(false); });
        ManualClock clock;
        AnimationClock frames;
        Screen screen;
        screen.show();
        State flag(true);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);
        QVERIFY(view->isVisible());
        clock.advance(1500ms);
        QCOMPARE(flag.value().toBool(), false);
        QVERIFY(!view->isVisible());
        QVERIFY(!view->animation());
        QPointer<motion::TransitionLayer> fade = motion::runningTransition(view);
        QVERIFY(fade);
        QCOMPARE(fade->geometry(), view->geometry());
        QCOMPARE(fade->oldLookOpacity(), 1.0);
        frames.advance(160ms);
        QVERIFY(fade->oldLookOpacity() > 0.0 && fade->oldLookOpacity() < 1.0);
        frames.settle();
        QVERIFY(!fade);
    }

    void screenshots()
    {
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");
        ManualClock clock;  // holds the hide back; the animation runs on real time
        Screen screen;
        screen.show();
        State flag(true);
        auto* view = new SavedCheckMarkView(Binding<bool>::of(&flag), &screen);
        QTRY_VERIFY(view->animation()->animationView()->currentProgress() > 0.5);
        screenshot::save(&screen, QStringLiteral("checkmark_mid"));
        QTRY_VERIFY(!view->animation()->animationView()->isPlaying());
        screenshot::save(&screen, QStringLiteral("checkmark_end"));
    }
};

QTEST_MAIN(TestCheckMark)
#include "tst_checkmark.moc"
