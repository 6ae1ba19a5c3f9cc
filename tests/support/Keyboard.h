#pragma once

#include <QApplication>
#include <QList>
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

}  // namespace keyboard
