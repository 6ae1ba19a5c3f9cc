#pragma once

#include <QApplication>
#include <QList>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>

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

// How the window system repeats a key held down.
enum class Repeats {
    Marked,         // presses and releases marked as repeats
    UnmarkedPairs,  // a release and a press stamped alike, not marked (X11 under load, xdotool)
    PressesOnly,    // presses without releases between them, not marked
};

inline QString keyText(Qt::Key key)
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    case Qt::Key_Space:
        return QStringLiteral(" ");
    case Qt::Key_Escape:
        return QStringLiteral("\x1b");
    default:
        return {};
    }
}

// One key event as the window of `widget` takes it from the window system (before any widget),
// stamped `at` milliseconds.
inline void deliver(QWidget* widget, QEvent::Type type, Qt::Key key, ulong at, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, keyText(key), repeat);
    event.setTimestamp(at);
    QCoreApplication::sendEvent(widget->window()->windowHandle(), &event);
}

// The window system's clock for the keys below: each use starts well after the last.
inline ulong keyClock()
{
    static ulong clock = 1000000;
    clock += 100000;
    return clock;
}

// `key` held down on `window` for about 1.5 s where the focus is: pressed, repeated `repeats`
// times (after 500 ms, then every 33 ms) in the given form, released.
inline void hold(QWidget* window, Qt::Key key, Repeats form, int repeats = 30)
{
    ulong at = keyClock();
    deliver(window, QEvent::KeyPress, key, at);
    at += 500;
    for (int i = 0; i < repeats; ++i, at += 33) {
        if (form != Repeats::PressesOnly)
            deliver(window, QEvent::KeyRelease, key, at, form == Repeats::Marked);
        deliver(window, QEvent::KeyPress, key, at, form == Repeats::Marked);
    }
    deliver(window, QEvent::KeyRelease, key, at);
}

// `key` pressed and released `times` times on `window`, as fast as a finger does (80 ms apart).
inline void tap(QWidget* window, Qt::Key key, int times)
{
    ulong at = keyClock();
    for (int i = 0; i < times; ++i, at += 80) {
        deliver(window, QEvent::KeyPress, key, at);
        deliver(window, QEvent::KeyRelease, key, at + 40);
    }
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
