#pragma once

#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

// Keys pressed the way a keyboard user presses them: where the focus is, or on `window` while
// nothing has it.
namespace keyboard {

inline void press(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : window, key, modifiers);
}

// The focus widgets `presses` Tabs (or Shift+Tabs) visit, in order.
inline QList<QWidget*> tabRound(QWidget* window, int presses, bool forward = true)
{
    QList<QWidget*> seen;
    for (int i = 0; i < presses; ++i) {
        press(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        seen << QApplication::focusWidget();
    }
    return seen;
}

// Tab (or Shift+Tab) pressed until `target` has the focus, at most `limit` times; whether it got it.
inline bool tabTo(QWidget* window, const QWidget* target, int limit = 80, bool forward = true)
{
    for (int i = 0; i < limit; ++i) {
        press(window, Qt::Key_Tab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        if (QApplication::focusWidget() == target)
            return true;
    }
    return false;
}

// The app as a new launch finds it: no key pressed yet (a press of the mouse, as far as the focus
// rings and the keys that follow them are concerned).
inline void forget()
{
    QWidget nowhere;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&nowhere, &press);
}

}  // namespace keyboard
