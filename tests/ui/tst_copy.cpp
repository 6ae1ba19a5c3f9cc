// Tap-to-copy: the clipboard, the haptic, the two-second flag and the toast over the screen.
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "support/ReaderTree.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/indicators/CopiedView.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/accessibility/Accessibility.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace std::chrono_literals;
using platform::Haptics::Impact;
using platform::dispatch::ManualClock;

namespace {

QString clipboardText()
{
    return QGuiApplication::clipboard()->text();
}

// A phone-sized screen with some content under the toast overlay.
struct Screen {
    QWidget host;
    QLabel* content = nullptr;
    CopyViewModel model;
    CopiedView* toast = nullptr;

    Screen()
    {
        host.resize(screenshot::kPhoneSize);
        host.setAutoFillBackground(true);
        QPalette pal = host.palette();
        pal.setColor(QPalette::Window, QColor(244, 245, 250));
        host.setPalette(pal);
        auto* layout = new QVBoxLayout(&host);
        content = new QLabel(QStringLiteral("+1 (555) 010-0199\nTap the number to copy it"), &host);
        content->setAlignment(Qt::AlignCenter);
        layout->addWidget(content);
        toast = new CopiedView(&model, &host);
        host.show();
    }
};

enum class Copies { One, SecondWhileShown, AfterItWent, UnderAnOverlay };

}  // namespace

Q_DECLARE_METATYPE(Copies)

class TestCopy : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { animation::setEnabled(false); }
    void init() { platform::Haptics::resetCounts(); }

    void singleCopyRaisesTheFlagForTwoSeconds()
    {
        ManualClock clock;
        CopyViewModel vm;
        QSignalSpy changed(&vm, &CopyViewModel::copiedChanged);

        vm.copy(QStringLiteral("+1 555 0100"));
        QCOMPARE(clipboardText(), QStringLiteral("+1 555 0100"));
        QCOMPARE(platform::Haptics::count(Impact::Soft), 1);
        QVERIFY(vm.copied());
        QCOMPARE(changed.count(), 1);

        clock.advance(1999ms);
        QVERIFY(vm.copied());
        clock.advance(1ms);
        QVERIFY(!vm.copied());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(clock.pending(), 0);
    }

    // The reset of the first copy is not pushed back by the second one.
    void secondCopyKeepsItsTextButTheFirstResetStillCloses()
    {
        ManualClock clock;
        CopyViewModel vm;
        QSignalSpy changed(&vm, &CopyViewModel::copiedChanged);

        vm.copy(QStringLiteral("first"));
        clock.advance(1500ms);
        vm.copy(QStringLiteral("second"));
        QCOMPARE(clipboardText(), QStringLiteral("second"));
        QCOMPARE(platform::Haptics::count(Impact::Soft), 2);
        QCOMPARE(changed.count(), 1);  // already raised: no change to report

        clock.advance(500ms);  // 2.0 s after the first copy
        QVERIFY(!vm.copied());
        QCOMPARE(changed.count(), 2);

        clock.advance(1500ms);  // 2.0 s after the second copy: lowers an already lowered flag
        QVERIFY(!vm.copied());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(clock.pending(), 0);
        QCOMPARE(clipboardText(), QStringLiteral("second"));
    }

    void emptyTextIsCopiedAndStillShowsTheToast()
    {
        ManualClock clock;
        QGuiApplication::clipboard()->setText(QStringLiteral("older"));
        Screen screen;
        screen.model.copy(QString());
        QVERIFY(clipboardText().isEmpty());
        QCOMPARE(platform::Haptics::count(Impact::Soft), 1);
        QVERIFY(screen.model.copied());
        QVERIFY(screen.toast->isVisible());
    }

    void toastShowsAtTheTopCentreWhileCopiedAndLetsClicksThrough()
    {
        ManualClock clock;
        Screen screen;
        CopiedView* toast = screen.toast;
        QCOMPARE(toast->geometry(), screen.host.rect());
        QVERIFY(!toast->isVisible());

        screen.model.copy(QStringLiteral("+1 555 0100"));
        QVERIFY(toast->isVisible());
        QCOMPARE(toast->presence(), 1.0);
        const QRect r = toast->toastRect();
        QCOMPARE(r.top(), CopiedView::kDefaultTopInset);
        QVERIFY(qAbs(r.left() - (toast->width() - 1 - r.right())) <= 1);
        QVERIFY(r.height() >= 2 * CopiedView::kPadding + 17);
        screenshot::save(&screen.host, QStringLiteral("copy_toast"));

        // The gradient runs from teal at the bottom-leading corner to green at the top-trailing one.
        QImage shot(screen.host.size(), QImage::Format_ARGB32_Premultiplied);
        screen.host.render(&shot);
        const QColor bottomLeading = shot.pixelColor(r.left() + 2, r.bottom() - 2);
        const QColor topTrailing = shot.pixelColor(r.right() - 2, r.top() + 2);
        QVERIFY2(qAbs(bottomLeading.red() - 14) < 20 && qAbs(bottomLeading.blue() - 180) < 20,
                 qPrintable(bottomLeading.name()));
        QVERIFY2(qAbs(topTrailing.red() - 155) < 20 && qAbs(topTrailing.blue() - 122) < 20, qPrintable(topTrailing.name()));

        // Clicks on the toast reach what lies under it.
        QCOMPARE(screen.host.childAt(r.center()), static_cast<QWidget*>(screen.content));

        // It follows its parent's size.
        screen.host.resize(500, 700);
        QCOMPARE(toast->geometry(), QRect(0, 0, 500, 700));
        QVERIFY(qAbs(toast->toastRect().center().x() - 250) <= 1);

        clock.advance(2000ms);
        QVERIFY(!toast->isVisible());
    }

    void everyCopyIsSaid_data()
    {
        QTest::addColumn<Copies>("copies");
        QTest::addColumn<int>("said");    // the times readers are told
        QTest::addColumn<bool>("shown");  // whether readers meet the toast after the last copy
        QTest::newRow("one copy") << Copies::One << 1 << true;
        QTest::newRow("a second while the toast is up") << Copies::SecondWhileShown << 2 << true;
        QTest::newRow("one after the toast went") << Copies::AfterItWent << 2 << true;
        QTest::newRow("under a dialog") << Copies::UnderAnOverlay << 0 << false;
    }
    // The toast is said to readers at every copy, once: an alert named by its text, over the
    // toast, raised and shown anew each time; under an overlay that covers the screen, nothing is
    // said.
    void everyCopyIsSaid()
    {
        QFETCH(Copies, copies);
        QFETCH(int, said);
        QFETCH(bool, shown);
        ManualClock clock;
        Screen screen;
        QWidget* announcer = screen.toast->announcer();
        reader::Heard heard;
        std::unique_ptr<QWidget> dialog;
        if (copies == Copies::UnderAnOverlay) {
            dialog = std::make_unique<QWidget>(&screen.host);
            dialog->setGeometry(screen.host.rect());
            new QPushButton(QStringLiteral("OK"), dialog.get());
            a11y::makeModal(dialog.get());
            dialog->show();
        }
        const auto alerts = [&screen] {
            return reader::find(&screen.host, QAccessible::AlertMessage, CopiedView::kText);
        };
        QVERIFY(alerts().isEmpty());

        screen.model.copy(QStringLiteral("+1 555 0100"));
        if (copies == Copies::SecondWhileShown) {
            clock.advance(1000ms);
            screen.model.copy(QStringLiteral("771204"));
        } else if (copies == Copies::AfterItWent) {
            clock.advance(2000ms);
            QVERIFY(alerts().isEmpty());
            screen.model.copy(QStringLiteral("771204"));
        }
        // One alert per copy, shown once: a reader says it once.
        QCOMPARE(heard.count(announcer, QAccessible::Alert), said);
        QCOMPARE(heard.count(announcer, QAccessible::ObjectShow), said);
        QCOMPARE(alerts().size(), shown ? 1 : 0);
        if (shown) {
            QCOMPARE(alerts().first().widget(), announcer);
            QCOMPARE(announcer->geometry(), screen.toast->toastRect());
        }
        clock.advance(2000ms);
        QVERIFY(alerts().isEmpty());
    }

    // On its way in and out the toast only fades: part of the way in, it stands where it stands
    // when fully shown, seen through.
    void toastFadesInPlace()
    {
        ManualClock clock;
        Screen screen;
        CopiedView* toast = screen.toast;
        screen.model.copy(QStringLiteral("x"));
        const QRect r = toast->toastRect();
        const QColor behind(244, 245, 250);
        // The first row down the toast's middle that is not the screen's background, and the colour
        // a little below it.
        const auto topEdge = [&] {
            QImage shot(screen.host.size(), QImage::Format_ARGB32_Premultiplied);
            screen.host.render(&shot);
            const int x = r.left() + 3;
            for (int y = 0; y < r.bottom(); ++y) {
                const QColor c = shot.pixelColor(x, y);
                if (std::abs(c.red() - behind.red()) + std::abs(c.green() - behind.green()) + std::abs(c.blue() - behind.blue()) > 12)
                    return std::pair(y, shot.pixelColor(x, y + 6));
            }
            return std::pair(-1, QColor());
        };
        const auto [shownTop, shown] = topEdge();
        QCOMPARE(shownTop, r.top());
        for (const qreal presence : {0.3, 0.7}) {
            toast->setPresence(presence);
            const auto [top, seenThrough] = topEdge();
            QCOMPARE(top, shownTop);
            // Between the background and the toast's own colour.
            QVERIFY2(seenThrough.red() > shown.red() && seenThrough.red() < behind.red(), qPrintable(seenThrough.name()));
        }
    }

    // With animations on, the toast springs in, and stays on screen while it springs out.
    void toastSpringsInAndOut()
    {
        animation::setEnabled(true);
        auto restore = qScopeGuard([] { animation::setEnabled(false); });
        ManualClock clock;
        Screen screen;
        CopiedView* toast = screen.toast;

        screen.model.copy(QStringLiteral("x"));
        QVERIFY(toast->isVisible());
        QVERIFY(toast->presence() < 1.0);
        QTRY_COMPARE_WITH_TIMEOUT(toast->presence(), 1.0, 3000);

        clock.advance(2000ms);
        QVERIFY(!screen.model.copied());
        QVERIFY(toast->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!toast->isVisible(), 3000);
    }
};

QTEST_MAIN(TestCopy)
#include "tst_copy.moc"
