// Overlays as readers and keyboard users meet them: a presented view or a modal card is a dialog
// that takes the focus, keeps Tab inside itself, hides what lies under it from readers and hands
// the focus back when it goes; and the naming helpers: hidden widgets, pictures, roles, selection.

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

#include "support/Keyboard.h"
#include "support/ReaderTree.h"
#include "ui/Accessibility.h"
#include "ui/Animation.h"
#include "ui/BundledPicture.h"
#include "ui/ModalCardView.h"
#include "ui/PhoneWindow.h"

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

    // Tab pressed where the focus is.
    void tab() { keyboard::press(window.get(), Qt::Key_Tab); }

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

}  // namespace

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

    // A modal card, hidden by close(): the focus goes back at once, before the card is deleted.
    // A card's preferred control takes the focus when it can; a disabled one leaves it to the
    // first tab stop.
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
