// Overlays as readers and keyboard users meet them: a presented view or a modal card is a dialog
// that takes the focus, keeps Tab inside itself, hides what lies under it from readers and hands
// the focus back when it goes, and of several the one drawn on top is in force; the focus rings,
// shown for keyboard focus only; and the naming helpers: hidden widgets, pictures, roles, selection.

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QKeyEvent>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "support/Keyboard.h"
#include "support/ReaderTree.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/motion/Animation.h"
#include "ui/assets/BundledPicture.h"
#include "ui/controls/Buttons.h"
#include "ui/prompts/ModalCardView.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/lists/ScrollArea.h"
#include "ui/controls/CardButton.h"
#include "ui/navigation/NavigationBarParts.h"
#include "ui/controls/ToggleSwitch.h"

namespace {

// A shown, active phone window whose screen holds two buttons; the second ("Under") has the
// focus, so that Qt's own choice after an overlay (the first in the window) is not where the
// focus was.
struct Fixture {
    Fixture()
    {
        animation::setEnabled(false);
        window = std::make_unique<PhoneWindow>();
        window->setWindowTitle(QStringLiteral("Ferrow"));
        screen = new QWidget;
        auto* column = new QVBoxLayout(screen);
        column->addWidget(new QLabel(QStringLiteral("Messages")));
        column->addWidget(new QPushButton(QStringLiteral("First")));
        under = new QPushButton(QStringLiteral("Under"));
        column->addWidget(under);
        window->setRootView(screen);
        window->show();
        window->activateWindow();
        active = QTest::qWaitForWindowActive(window.get());
        under->setFocus();
    }

    // A key pressed where the focus is.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { keyboard::press(window.get(), key, modifiers); }
    void tab() { press(Qt::Key_Tab); }

    // The focus widgets `presses` Tabs (or Shift+Tabs) visit, in order.
    QList<QWidget*> tabRound(int presses, bool forward = true) { return keyboard::tabRound(window.get(), presses, forward); }

    std::unique_ptr<PhoneWindow> window;
    QWidget* screen = nullptr;
    QPushButton* under = nullptr;
    bool active = false;
};

// A title over one button per title in `host`.
void fill(QWidget* host, const QString& heading, const QStringList& titles, QList<QPushButton*>* buttons)
{
    auto* column = new QVBoxLayout(host);
    column->addWidget(new QLabel(heading));
    for (const QString& title : titles) {
        auto* button = new QPushButton(title);
        column->addWidget(button);
        if (buttons)
            buttons->append(button);
    }
}

// A plain view with buttons, the way an ad card or a sheet is presented.
QWidget* sheet(const QStringList& titles, QList<QPushButton*>* buttons = nullptr)
{
    auto* view = new QWidget;
    fill(view, QStringLiteral("Sheet title"), titles, buttons);
    return view;
}

// A modal card with one button per title.
ModalCardView* card(const QStringList& titles, QList<QPushButton*>* buttons = nullptr)
{
    auto* view = new ModalCardView(260, 12, 60);
    fill(view->card(), QStringLiteral("Card title"), titles, buttons);
    return view;
}

// A card that is one control, drawn as a plain rectangle.
class Card : public CardButton {
protected:
    void paintEvent(QPaintEvent*) override {}
};

// How the focus comes to where the ring is (or is not) looked for.
enum class FocusBy {
    Click,
    Tab,
    ShiftTab,
    SpaceAfterClick,
    TypingAfterClick,
    TabIntoField,
    WindowAfterClick,
    CardOpenedByClick,
    CardOpenedByKeyboard,
    CardByItselfAfterClick,
    CardByItselfAfterTab,
    CodeAfterTab,
};

}  // namespace

Q_DECLARE_METATYPE(FocusBy)

class TestModality : public QObject {
    Q_OBJECT

private slots:
    // The window is a window to readers, named by its title.
    void windowIsAWindow()
    {
        Fixture f;
        QAccessibleInterface* window = QAccessible::queryAccessibleInterface(f.window.get());
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Ferrow"));
        QVERIFY(reader::reaches(f.window.get(), f.under));
    }

    // A presented view: a dialog named by its first text, in force at once, the focus on its
    // first button; Tab and Shift+Tab go round inside it; readers meet nothing under it; focus
    // put under it by code comes back; taken down (deleted), it hands the focus back.
    void presentedViewIsModal()
    {
        Fixture f;
        QVERIFY(f.active);
        QCOMPARE(QApplication::focusWidget(), f.under);
        QList<QPushButton*> buttons;
        QPointer<QWidget> view = sheet({QStringLiteral("One"), QStringLiteral("Two")}, &buttons);
        QVERIFY(presentation::present(f.screen, view));

        QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(view);
        QCOMPARE(dialog->role(), QAccessible::Dialog);
        QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Sheet title"));
        QVERIFY(dialog->state().modal);
        QCOMPARE(a11y::activeOverlay(f.under), view.data());
        QVERIFY(a11y::isCovered(f.under));
        QCOMPARE(QApplication::focusWidget(), buttons[0]);

        QCOMPARE(f.tabRound(3), (QList<QWidget*>{buttons[1], buttons[0], buttons[1]}));
        QCOMPARE(f.tabRound(2, false), (QList<QWidget*>{buttons[0], buttons[1]}));

        QVERIFY(!reader::reaches(f.window.get(), f.under));
        QVERIFY(reader::reaches(f.window.get(), buttons[0]));
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::dump(f.window.get())));
        // The window shows the dialog alone.
        QCOMPARE(QAccessible::queryAccessibleInterface(f.window.get())->childCount(), 1);

        f.under->setFocus();
        QCOMPARE(QApplication::focusWidget(), buttons[1]);  // back where it was inside

        presentation::dismiss(f.screen);
        QVERIFY(!view);
        QCOMPARE(QApplication::focusWidget(), f.under);
        QVERIFY(!a11y::isCovered(f.under));
        QVERIFY(reader::reaches(f.window.get(), f.under));
        QCOMPARE(f.tabRound(1).size(), 1);  // Qt's own order again: no overlay stops it
    }

    // Tab goes through a screen as it stands, whenever its controls were made: a header laid over
    // a list and made after it comes first; the list's rows follow in turn, all of them, though it
    // is scrolled half-way; a line made from its trailing end goes leading to trailing; a banner
    // made once the window shows comes last. Each stop is scrolled into sight; Shift+Tab goes the
    // same way back, and from a control that is no stop the way goes on from where it stands.
    void tabFollowsWhatStandsOnScreen()
    {
        Fixture f;
        QVERIFY(f.active);
        auto* screen = new QWidget;
        f.window->setRootView(screen);
        const auto button = [&](const QString& title, QWidget* parent, const QRect& frame) {
            auto* b = new QPushButton(title, parent);
            b->setGeometry(frame);
            b->show();
            return b;
        };
        QList<QWidget*> expected;
        auto* list = new QScrollArea(screen);
        list->setGeometry(screen->rect());
        list->setFocusPolicy(Qt::NoFocus);
        auto* rows = new QWidget;
        rows->resize(screen->width(), 60 + 30 * 50);
        for (int i = 0; i < 30; ++i)
            expected << button(QStringLiteral("Row %1").arg(i), rows, QRect(16, 60 + 50 * i, 200, 40));
        list->setWidget(rows);
        list->show();
        list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() / 2);
        const int bottom = screen->height();
        QWidget* right = button(QStringLiteral("Right"), screen, QRect(200, bottom - 100, 100, 40));
        QWidget* left = button(QStringLiteral("Left"), screen, QRect(16, bottom - 100, 100, 40));
        expected.prepend(button(QStringLiteral("Back"), screen, QRect(16, 5, 80, 40)));
        expected << left << right;
        auto* note = new QLabel(QStringLiteral("Note"), screen);
        note->setFocusPolicy(Qt::ClickFocus);
        note->setGeometry(16, bottom - 55, 100, 10);
        note->show();
        QCoreApplication::processEvents();
        expected << button(QStringLiteral("Banner"), screen, QRect(0, bottom - 40, screen->width(), 40));

        if (QWidget* focus = QApplication::focusWidget())
            focus->clearFocus();
        const qsizetype count = expected.size();
        QCOMPARE(f.tabRound(int(count) + 1), expected + QList<QWidget*>{expected.first()});
        for (QWidget* stop : expected) {
            stop->setFocus(Qt::OtherFocusReason);
            f.tab();
            auto* now = qobject_cast<QPushButton*>(QApplication::focusWidget());
            QVERIFY(now);
            QVERIFY2(!now->visibleRegion().isEmpty(), qPrintable(now->text()));
        }
        // From the first stop back round to it.
        expected.first()->setFocus(Qt::OtherFocusReason);
        QCOMPARE(f.tabRound(int(count), false), QList<QWidget*>(expected.crbegin(), expected.crend()));

        note->setFocus(Qt::MouseFocusReason);
        f.tab();
        QCOMPARE(QApplication::focusWidget(), expected.last());
        note->setFocus(Qt::MouseFocusReason);
        f.press(Qt::Key_Tab, Qt::ShiftModifier);
        QCOMPARE(QApplication::focusWidget(), right);
    }

    void theFocusIsScrolledClearOfTheBars_data()
    {
        QTest::addColumn<bool>("forward");
        QTest::addColumn<bool>("bars");  // a header and a footer over the list, else none
        QTest::newRow("Tab down under bars") << true << true;
        QTest::newRow("Shift+Tab up under bars") << false << true;
        QTest::newRow("Tab down, no bars") << true << false;
    }
    // Each row Tab reaches in a list is scrolled into view clear of the bars that lie over the
    // list (and of its edges) by the kit's margin; a row in view already does not move the list.
    void theFocusIsScrolledClearOfTheBars()
    {
        QFETCH(bool, forward);
        QFETCH(bool, bars);
        Fixture f;
        QVERIFY(f.active);
        auto* screen = new QWidget;
        f.window->setRootView(screen);
        QScrollArea* list = view::transparentScrollArea(screen);
        list->setGeometry(screen->rect());
        auto* rows = new QWidget;
        rows->setMinimumHeight(100 + 30 * 50 + 100);  // room at either end to scroll clear of the bars
        QList<QPushButton*> buttons;
        for (int i = 0; i < 30; ++i) {
            buttons << new QPushButton(QStringLiteral("Row %1").arg(i), rows);
            buttons.last()->setGeometry(16, 100 + 50 * i, 200, 40);
        }
        list->setWidget(rows);
        list->show();
        auto* header = new QWidget(screen);
        header->setGeometry(0, 0, screen->width(), 70);
        auto* footer = new QWidget(screen);
        footer->setGeometry(0, screen->height() - 90, screen->width(), 90);
        header->setVisible(bars);
        footer->setVisible(bars);
        view::setBarsOver(list, {header, footer});
        QScrollBar* scroll = list->verticalScrollBar();
        scroll->setValue(forward ? 0 : scroll->maximum());
        QCoreApplication::processEvents();
        const int top = (bars ? 70 : 0) + view::kFocusMargin;
        const int bottom = screen->height() - (bars ? 90 : 0) - view::kFocusMargin - 1;  // the last row of pixels

        QStringList off;
        (forward ? buttons.last() : buttons.first())->setFocus();
        for (int i = 0; i < 30; ++i) {
            const int before = scroll->value();
            QPushButton* row = buttons.at(forward ? i : 29 - i);
            const QRect was(row->mapTo(screen, QPoint()), row->size());
            f.press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            QCOMPARE(QApplication::focusWidget(), row);
            const QRect frame(row->mapTo(screen, QPoint()), row->size());
            if (frame.top() < top || frame.bottom() > bottom)
                off << QStringLiteral("%1 at %2..%3").arg(row->text()).arg(frame.top()).arg(frame.bottom());
            // Only as far as it takes: a row already in the room leaves the list where it was, one
            // outside it ends at the room's edge.
            if (was.top() >= top && was.bottom() <= bottom)
                QCOMPARE(scroll->value(), before);
            else if (scroll->value() != scroll->minimum() && scroll->value() != scroll->maximum())
                QVERIFY2(frame.top() == top || frame.bottom() == bottom, qPrintable(row->text()));
        }
        QVERIFY2(off.isEmpty(), qPrintable(QStringLiteral("room %1..%2: ").arg(top).arg(bottom) + off.join(QStringLiteral(", "))));
    }

    // A modal card, hidden by close(): the focus goes back at once, before the card is deleted.
    // A card's preferred control takes the focus when it can; a disabled one leaves it to the
    // first tab stop.
    void keysPressTheFocusedControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("presses");
        const QStringList controls{QStringLiteral("push button"), QStringLiteral("text button"),
                                   QStringLiteral("gradient capsule"), QStringLiteral("bar button"),
                                   QStringLiteral("card"), QStringLiteral("switch")};
        for (const QString& control : controls) {
            for (const char* keys : {"Return", "Enter", "Space"})
                QTest::newRow(qPrintable(control + QStringLiteral(", ") + keys)) << control << QString(keys) << 1;
            QTest::newRow(qPrintable(control + QStringLiteral(", Return held down"))) << control << "Return held" << 1;
            QTest::newRow(qPrintable(control + QStringLiteral(", Ctrl+Return"))) << control << "Ctrl+Return" << 0;
            // Held down as the window system repeats a key: once, whichever way the repeats come.
            QTest::newRow(qPrintable(control + QStringLiteral(", Return held, marked repeats"))) << control << "Return marked" << 1;
            QTest::newRow(qPrintable(control + QStringLiteral(", Return held, unmarked pairs"))) << control << "Return pairs" << 1;
            QTest::newRow(qPrintable(control + QStringLiteral(", Space held, unmarked pairs"))) << control << "Space pairs" << 1;
            QTest::newRow(qPrintable(control + QStringLiteral(", Space held, presses only"))) << control << "Space presses" << 1;
            // Pressed again quickly, each press counts.
            QTest::newRow(qPrintable(control + QStringLiteral(", Return twice"))) << control << "Return twice" << 2;
            QTest::newRow(qPrintable(control + QStringLiteral(", Space twice"))) << control << "Space twice" << 2;
        }
    }
    // One rule for every button of the app: Return, Enter and Space press the focused one, once
    // per key press, however the window system repeats a key held down; Return with a modifier is
    // no press.
    void keysPressTheFocusedControl()
    {
        QFETCH(QString, control);
        QFETCH(QString, keys);
        QFETCH(int, presses);
        Fixture f;
        QVERIFY(f.active);
        QAbstractButton* button = nullptr;
        if (control == u"push button")
            button = new QPushButton(QStringLiteral("Cancel"));
        else if (control == u"text button")
            button = new TextButton(QStringLiteral("Do not consent"));
        else if (control == u"gradient capsule")
            button = new GradientCapsuleButton(QStringLiteral("Generate"));
        else if (control == u"bar button")
            button = new navigation_detail::PlainButton(QStringLiteral("chevron.backward"), QSize(20, 20), nullptr);
        else if (control == u"card")
            button = new Card;
        else
            button = new ToggleSwitch;
        button->setMinimumSize(60, 40);
        f.screen->layout()->addWidget(button);
        button->show();
        int clicked = 0;
        QObject::connect(button, &QAbstractButton::clicked, button, [&] { ++clicked; });
        QVERIFY(keyboard::tabTo(f.window.get(), button, 6));
        if (keys == u"Return" || keys == u"Enter") {
            f.press(keys == u"Return" ? Qt::Key_Return : Qt::Key_Enter, keys == u"Enter" ? Qt::KeypadModifier : Qt::NoModifier);
        } else if (keys == u"Space") {
            f.press(Qt::Key_Space);
        } else if (keys.endsWith(u" marked") || keys.endsWith(u" pairs") || keys.endsWith(u" presses")) {
            const Qt::Key key = keys.startsWith(u"Return") ? Qt::Key_Return : Qt::Key_Space;
            const keyboard::Repeats form = keys.endsWith(u" marked") ? keyboard::Repeats::Marked
                                           : keys.endsWith(u" pairs") ? keyboard::Repeats::UnmarkedPairs
                                                                      : keyboard::Repeats::PressesOnly;
            keyboard::hold(f.window.get(), key, form);
        } else if (keys.endsWith(u" twice")) {
            keyboard::tap(f.window.get(), keys.startsWith(u"Return") ? Qt::Key_Return : Qt::Key_Space, 2);
        } else if (keys == u"Return held") {
            for (const bool repeated : {false, true, true}) {
                QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeated);
                QApplication::sendEvent(button, &down);
            }
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(button, &up);
        } else {
            f.press(Qt::Key_Return, Qt::ControlModifier);
        }
        QCOMPARE(clicked, presses);
        QCOMPARE(button->hasFocus(), true);
    }

    void anOverlayThatCameByItselfHandsTheFocusOn_data()
    {
        QTest::addColumn<bool>("keys");       // the keyboard is in use, else the mouse
        QTest::addColumn<bool>("preferred");  // its button is marked as the one to focus first
        QTest::addColumn<QString>("focus");   // what has the focus once it is gone; empty: nothing
        QTest::newRow("keyboard") << true << false << "First";
        QTest::newRow("keyboard, preferred button") << true << true << "First";
        QTest::newRow("mouse") << false << false << QString();
    }
    // An overlay that comes up while nothing has the focus (an ad after a while) and is closed
    // from the keyboard leaves the focus on the first control of the screen; after a click it
    // goes nowhere, as before.
    void anOverlayThatCameByItselfHandsTheFocusOn()
    {
        QFETCH(bool, keys);
        QFETCH(bool, preferred);
        QFETCH(QString, focus);
        Fixture f;
        QVERIFY(f.active);
        // A search field stands first: it does not take the focus by itself.
        auto* field = new QLineEdit;
        static_cast<QBoxLayout*>(f.screen->layout())->insertWidget(0, field);
        field->show();
        f.under->clearFocus();
        if (keys)
            f.press(Qt::Key_Escape);  // nothing takes it, but the keyboard is in use
        else
            keyboard::forget();
        QList<QPushButton*> buttons;
        QPointer<QWidget> view = sheet({QStringLiteral("Dismiss")}, &buttons);
        if (preferred)
            a11y::setPreferredFocus(buttons[0]);
        // Hidden at once, then taken down, as the app's alerts go.
        QObject::connect(buttons[0], &QAbstractButton::clicked, f.screen, [&] {
            view->hide();
            presentation::dismiss(f.screen);
        });
        QVERIFY(presentation::present(f.screen, view));
        QCOMPARE(QApplication::focusWidget(), buttons[0]);
        if (keys)
            f.press(Qt::Key_Return);
        else
            QTest::mouseClick(buttons[0], Qt::LeftButton);
        QVERIFY(!view);
        QVERIFY(!field->hasFocus());
        auto* now = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        QCOMPARE(now ? now->text() : QString(), focus);
    }

    // An overlay that comes by itself with its safe control still to come (a close mark after a
    // countdown) holds the focus itself, so a press of Return opens nothing; the safe control takes
    // the focus when it shows. Where the keyboard has moved on meanwhile, the focus stays there.
    void anOverlayWaitsForItsSafeControl_data()
    {
        QTest::addColumn<bool>("movedOn");
        QTest::newRow("focus on the overlay") << false;
        QTest::newRow("moved on with Tab") << true;
    }
    void anOverlayWaitsForItsSafeControl()
    {
        QFETCH(bool, movedOn);
        Fixture f;
        QVERIFY(f.active);
        QList<QPushButton*> buttons;
        QPointer<QWidget> view = sheet({QStringLiteral("Install now"), QStringLiteral("Close")}, &buttons);
        QPushButton* offer = buttons[0];
        QPushButton* close = buttons[1];
        a11y::setPreferredFocus(close);
        close->hide();
        int offered = 0;
        QObject::connect(offer, &QAbstractButton::clicked, offer, [&] { ++offered; });
        QVERIFY(presentation::present(f.screen, view));
        QCOMPARE(QApplication::focusWidget(), view.data());
        f.press(Qt::Key_Return);
        f.press(Qt::Key_Space);
        QCOMPARE(offered, 0);
        if (movedOn) {
            f.tab();
            QCOMPARE(QApplication::focusWidget(), offer);
        }
        close->show();
        QCOMPARE(QApplication::focusWidget(), movedOn ? static_cast<QWidget*>(offer) : close);
        presentation::dismiss(f.screen);
    }

    void closedCardHandsTheFocusBack()
    {
        Fixture f;
        QVERIFY(f.active);
        QList<QPushButton*> buttons;
        ModalCardView* first = card({QStringLiteral("Cancel"), QStringLiteral("OK")}, &buttons);
        a11y::setPreferredFocus(buttons[1]);
        QVERIFY(first->presentOver(f.screen));
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->role(), QAccessible::Dialog);
        QCOMPARE(QApplication::focusWidget(), buttons[1]);

        bool closed = false;
        first->close([&] { closed = true; });
        QCOMPARE(QApplication::focusWidget(), f.under);
        QTRY_VERIFY(closed);

        buttons.clear();
        ModalCardView* second = card({QStringLiteral("Cancel"), QStringLiteral("OK")}, &buttons);
        a11y::setPreferredFocus(buttons[1]);
        buttons[1]->setEnabled(false);
        QVERIFY(second->presentOver(f.screen));
        QCOMPARE(QApplication::focusWidget(), buttons[0]);
        presentation::dismiss(f.screen);
    }

    // An overlay with nothing to focus takes the focus itself, and Tab keeps it there.
    void overlayWithoutStopsKeepsTheFocus()
    {
        Fixture f;
        QVERIFY(f.active);
        auto* view = new QWidget;
        new QLabel(QStringLiteral("Loading"), view);
        QVERIFY(presentation::present(f.screen, view));
        QCOMPARE(QApplication::focusWidget(), view);
        f.tab();
        QCOMPARE(QApplication::focusWidget(), view);
        presentation::dismiss(f.screen);
        QCOMPARE(QApplication::focusWidget(), f.under);
    }

    // A card shown in place over a screen (not presented) is modal too; a view presented over it
    // takes over, and when that goes the focus is back in the card, which readers see again.
    void overlaysStack()
    {
        Fixture f;
        QVERIFY(f.active);
        QList<QPushButton*> cardButtons;
        ModalCardView* inPlace = card({QStringLiteral("Continue")}, &cardButtons);
        inPlace->setParent(f.screen);
        inPlace->show();
        QCOMPARE(QApplication::focusWidget(), cardButtons[0]);
        QVERIFY(!reader::reaches(f.window.get(), f.under));
        QVERIFY(reader::reaches(f.window.get(), cardButtons[0]));

        QList<QPushButton*> promptButtons;
        QVERIFY(presentation::present(f.screen, sheet({QStringLiteral("Allow")}, &promptButtons)));
        QCOMPARE(QApplication::focusWidget(), promptButtons[0]);
        QVERIFY(a11y::isCovered(cardButtons[0]));
        QVERIFY(!reader::reaches(f.window.get(), cardButtons[0]));
        QCOMPARE(f.tabRound(2), (QList<QWidget*>{promptButtons[0], promptButtons[0]}));
        cardButtons[0]->setFocus();  // code under the prompt cannot take the focus
        QCOMPARE(QApplication::focusWidget(), promptButtons[0]);

        presentation::dismiss(f.screen);
        QCOMPARE(QApplication::focusWidget(), cardButtons[0]);
        QVERIFY(reader::reaches(f.window.get(), cardButtons[0]));
        QVERIFY(!reader::reaches(f.window.get(), f.under));

        delete inPlace;
        QCOMPARE(QApplication::focusWidget(), f.under);
    }

    // What is drawn on top is in force, whichever came first: a card shown in place under a prompt
    // that is already up waits, out of readers' and the keyboard's reach, and takes over when the
    // prompt goes; one raised over the prompt takes over at once.
    void anOverlayDrawnUnderAnotherWaits()
    {
        Fixture f;
        QVERIFY(f.active);
        QList<QPushButton*> promptButtons;
        QVERIFY(presentation::present(f.screen, sheet({QStringLiteral("Allow"), QStringLiteral("Deny")}, &promptButtons)));
        QCOMPARE(QApplication::focusWidget(), promptButtons[0]);

        QList<QPushButton*> cardButtons;
        ModalCardView* inPlace = card({QStringLiteral("Continue")}, &cardButtons);
        inPlace->setParent(f.screen);  // inside the root view: under the presented prompt
        inPlace->show();
        QCOMPARE(a11y::activeOverlay(f.window.get()), presentation::presented(f.screen));
        QCOMPARE(QApplication::focusWidget(), promptButtons[0]);
        QVERIFY(a11y::isCovered(cardButtons[0]));
        QVERIFY(!reader::reaches(f.window.get(), cardButtons[0]));
        QVERIFY(reader::reaches(f.window.get(), promptButtons[1]));
        QVERIFY(!QAccessible::queryAccessibleInterface(inPlace)->state().modal);
        const QList<QWidget*> round = f.tabRound(4);
        QCOMPARE(round, (QList<QWidget*>{promptButtons[1], promptButtons[0], promptButtons[1], promptButtons[0]}));

        presentation::dismiss(f.screen);
        QCOMPARE(QApplication::focusWidget(), cardButtons[0]);
        QVERIFY(reader::reaches(f.window.get(), cardButtons[0]));
        QVERIFY(QAccessible::queryAccessibleInterface(inPlace)->state().modal);
        delete inPlace;  // the focus goes back to where it was before either came
        QCOMPARE(QApplication::focusWidget(), f.under);

        // Raised over the one in force, a waiting card takes over.
        QVERIFY(presentation::present(f.screen, sheet({QStringLiteral("Allow")}, &promptButtons)));
        cardButtons.clear();
        ModalCardView* lower = card({QStringLiteral("Later")}, &cardButtons);
        lower->setParent(f.window.get());
        lower->stackUnder(presentation::presented(f.screen));
        lower->show();
        QVERIFY(a11y::isCovered(cardButtons[0]));
        lower->raise();
        QCOMPARE(a11y::activeOverlay(f.window.get()), lower);
        QCOMPARE(QApplication::focusWidget(), cardButtons[0]);
        QVERIFY(!reader::reaches(f.window.get(), promptButtons.last()));
        delete lower;
        QCOMPARE(QApplication::focusWidget(), promptButtons.last());
        presentation::dismiss(f.screen);
    }

    // A window closed with an overlay up takes it along without touching what is gone.
    void windowClosedUnderAnOverlay()
    {
        Fixture f;
        QVERIFY(presentation::present(f.screen, sheet({QStringLiteral("One")})));
        ModalCardView* second = card({QStringLiteral("Two")});
        QVERIFY(second->presentOver(QApplication::focusWidget()));
        f.window.reset();
        QCOMPARE(QApplication::focusWidget(), nullptr);
    }

    void focusRingsFollowTheKeyboard_data()
    {
        QTest::addColumn<FocusBy>("by");
        QTest::addColumn<bool>("ring");
        QTest::newRow("a click") << FocusBy::Click << false;
        QTest::newRow("Tab") << FocusBy::Tab << true;
        QTest::newRow("Shift+Tab") << FocusBy::ShiftTab << true;
        QTest::newRow("Space on what a click focused") << FocusBy::SpaceAfterClick << true;
        QTest::newRow("typing into a field a click focused") << FocusBy::TypingAfterClick << false;
        QTest::newRow("Tab into a field") << FocusBy::TabIntoField << true;
        QTest::newRow("the window's first focus") << FocusBy::WindowAfterClick << false;
        QTest::newRow("a card opened by a click") << FocusBy::CardOpenedByClick << false;
        QTest::newRow("a card opened from the keyboard") << FocusBy::CardOpenedByKeyboard << true;
        QTest::newRow("a card coming up by itself after a click") << FocusBy::CardByItselfAfterClick << false;
        QTest::newRow("a card coming up by itself after a Tab") << FocusBy::CardByItselfAfterTab << true;
        QTest::newRow("code moving the focus after a Tab") << FocusBy::CodeAfterTab << true;
    }
    // A focus ring shows where the keyboard moved the focus, and not where a click put it, the
    // window handed it out or an overlay took it after a click. The rule, the window attribute
    // Qt's style reads and the pixels of a kit button agree; a click anywhere takes the ring away.
    void focusRingsFollowTheKeyboard()
    {
        QFETCH(FocusBy, by);
        QFETCH(bool, ring);
        Fixture f;
        QVERIFY(f.active);
        auto* field = new QLineEdit(f.screen);
        auto* open = new TextButton(QStringLiteral("Open"), f.screen);
        auto* other = new TextButton(QStringLiteral("Other"), f.screen);
        for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(open), static_cast<QWidget*>(other)}) {
            f.screen->layout()->addWidget(w);
            w->setFocusPolicy(Qt::StrongFocus);
            w->show();
        }
        QPointer<TextButton> ok;
        const auto presentCard = [&] {
            auto* view = new ModalCardView(260, 12, 60);
            auto* column = new QVBoxLayout(view->card());
            ok = new TextButton(QStringLiteral("OK"));
            ok->setFocusPolicy(Qt::StrongFocus);
            column->addWidget(ok);
            view->presentOver(f.screen);
        };
        connect(open, &QAbstractButton::clicked, presentCard);
        // A click on nothing in particular: the ring goes, the focus stays.
        const auto clickAside = [&] { QTest::mouseClick(f.window.get(), Qt::LeftButton, {}, QPoint(2, 2)); };
        const auto tabTo = [&](QWidget* target, bool forward = true) {
            for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i)
                f.press(Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
            return QApplication::focusWidget() == target;
        };
        clickAside();  // whatever an earlier case left
        QVERIFY(!a11y::keyboardFocusShown());

        switch (by) {
        case FocusBy::Click:
            QTest::mouseClick(other, Qt::LeftButton);
            break;
        case FocusBy::Tab:
            QVERIFY(tabTo(other));
            break;
        case FocusBy::ShiftTab:
            QVERIFY(tabTo(other, false));
            break;
        case FocusBy::SpaceAfterClick:
            QTest::mouseClick(other, Qt::LeftButton);
            f.press(Qt::Key_Space);
            break;
        case FocusBy::TypingAfterClick:
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClicks(field, QStringLiteral("a b"));
            break;
        case FocusBy::TabIntoField:
            QVERIFY(tabTo(field));
            break;
        case FocusBy::WindowAfterClick:
            other->setFocus(Qt::ActiveWindowFocusReason);
            break;
        case FocusBy::CardOpenedByClick:
            QTest::mouseClick(open, Qt::LeftButton);
            break;
        case FocusBy::CardOpenedByKeyboard:
            QVERIFY(tabTo(open));
            f.press(Qt::Key_Space);
            break;
        case FocusBy::CardByItselfAfterClick:
            QTest::mouseClick(other, Qt::LeftButton);
            presentCard();
            break;
        case FocusBy::CardByItselfAfterTab:
            QVERIFY(tabTo(other));
            presentCard();
            break;
        case FocusBy::CodeAfterTab:
            QVERIFY(tabTo(other));
            open->setFocus(Qt::OtherFocusReason);
            break;
        }
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (ok)
            QCOMPARE(focus, ok.data());
        QCOMPARE(a11y::showsFocusRing(focus), ring);
        QCOMPARE(f.window->testAttribute(Qt::WA_KeyboardFocusChange), ring);
        const QImage shown = focus->grab().toImage();
        clickAside();
        QCOMPARE(QApplication::focusWidget(), focus);
        QVERIFY(!a11y::showsFocusRing(focus));
        QVERIFY(!f.window->testAttribute(Qt::WA_KeyboardFocusChange));
        if (qobject_cast<TextButton*>(focus))
            QCOMPARE(focus->grab().toImage() != shown, ring);
        presentation::dismiss(f.screen);
    }

    // Hidden widgets leave the tree and come back as they were; pictures stay out until named;
    // containers with nothing for a reader stay out, a nameless one that takes the focus does
    // not (the tree's check finds it).
    void hiddenPicturesAndDecoration()
    {
        Fixture f;
        auto* label = new QLabel(QStringLiteral("Title"), f.screen);
        auto* picture = new BundledPicture(QStringLiteral("app_icon"), f.screen);
        auto* decoration = new QWidget(f.screen);
        new QWidget(decoration);
        label->show();
        picture->show();
        decoration->show();
        QCOMPARE(reader::find(f.screen, QAccessible::StaticText, QStringLiteral("Title")).size(), 1);

        a11y::hide(label);
        QVERIFY(!reader::reaches(f.screen, label));
        QVERIFY(QAccessible::queryAccessibleInterface(label)->state().invisible);
        a11y::setHidden(label, false);
        QCOMPARE(reader::find(f.screen, QAccessible::StaticText, QStringLiteral("Title")).size(), 1);

        QVERIFY(!reader::reaches(f.screen, picture));
        a11y::name(picture, QStringLiteral("App icon"));
        QCOMPARE(reader::find(f.screen, QAccessible::Graphic, QStringLiteral("App icon")).size(), 1);

        QVERIFY(!reader::reaches(f.screen, decoration));
        QVERIFY2(reader::problems(f.window.get()).isEmpty(), qPrintable(reader::dump(f.window.get())));
        decoration->setFocusPolicy(Qt::TabFocus);
        QVERIFY(reader::reaches(f.screen, decoration));
        QCOMPARE(reader::problems(f.window.get()).size(), 1);
    }

    // A button given a role keeps its text as its name and its press action; a selection mark
    // makes it a selectable item, selected or not.
    void rolesAndSelection()
    {
        Fixture f;
        auto* tab = new QPushButton(QStringLiteral("Inbox"), f.screen);
        int clicks = 0;
        connect(tab, &QAbstractButton::clicked, [&] { ++clicks; });
        QVERIFY(QAccessible::queryAccessibleInterface(tab)->role() == QAccessible::Button);
        a11y::setRole(tab, QAccessible::PageTab);
        a11y::setSelected(tab, false);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(tab);
        QCOMPARE(iface->role(), QAccessible::PageTab);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Inbox"));
        QVERIFY(iface->state().selectable);
        QVERIFY(!iface->state().selected);
        a11y::setSelected(tab, true);
        QVERIFY(iface->state().selected);
        QAccessibleActionInterface* actions = iface->actionInterface();
        QVERIFY(actions);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::pressAction()));
        actions->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(clicks, 1);
    }
};

QTEST_MAIN(TestModality)
#include "tst_modality.moc"
