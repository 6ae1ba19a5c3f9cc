#pragma once

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace a11y {

// The keys that act, one rule for the whole app (the same filter as the focus rings, Focus.h):
//   - Return and Enter press the focused button, as Space does. In an alert or sheet whose layer
//     has a default button (ModalLayer::setKeyButtons), they press the focused button once the
//     keyboard has moved the focus (its ring shows), and the default one otherwise.
//   - Escape that no control takes does what the screen's own back control does: it presses the
//     button given here for `screen` (a pushed screen's back button, a covering page's), while the
//     focus is inside `screen` and no overlay covers it. Null takes the mark away.
void setBackControl(QWidget* screen, QAbstractButton* back);
// The button Return and Enter press in `dialog` (an alert, a sheet) while the keyboard has not
// moved the focus in it; null takes the mark away.
void setDefaultButton(QWidget* dialog, QAbstractButton* button);
// Starts the rule above for the whole app, in the focus rings' filter (once; later calls do
// nothing). install() calls it.
void followKeys();
// Acts on `key` as the rule above says, for the application's one key filter (the focus rings');
// `ringShown` is whether the ring showed before the key. True when the key was used.
bool actOnKey(QWidget* receiver, QKeyEvent* key, bool ringShown);

// The button setDefaultButton() marked in `dialog`, or null.
QAbstractButton* defaultButton(const QWidget* dialog);
// A dialog's keys, for `dialog`'s key press `event` wherever the focus stands inside it: Return and
// Enter press `defaultButton` (none, or one that cannot be pressed: the focused button inside the
// dialog; a focused button that shows its ring takes them first, see actOnKey()), Escape presses
// `cancelButton`. A button that is disabled or hidden is not pressed, and a key held down presses
// once. Returns whether the key was one of these (Escape without a cancel button is not): the
// event is then taken.
bool pressDialogKey(QWidget* dialog, QKeyEvent* event, QAbstractButton* defaultButton, QAbstractButton* cancelButton);

}  // namespace a11y
