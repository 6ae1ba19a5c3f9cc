#pragma once

#include <QAccessible>
#include <QString>

class QAbstractButton;
class QKeyEvent;
class QWidget;

// What screen readers and keyboard users meet, in one place: names, pictures hidden from readers,
// roles and selection marks, and overlays that are modal for both while they are shown.
//
// Readers see the app through accessible interfaces (QAccessible). Every plain container (a
// QWidget subclass without an interface of Qt's own) gets one of ours, which honours what is set
// here and leaves out of the tree:
//   - widgets hidden with hide() or setHidden(), and bundled pictures (BundledPicture) that have
//     no name: a picture is decorative until it is named;
//   - plain containers with nothing for a reader: no name, no role of their own, no keyboard
//     focus and nothing readable inside (backgrounds, shadows, custom-drawn decoration);
//   - while an overlay is modal, everything its window holds outside the overlay.
// Widgets with an interface of Qt's own (labels, buttons, line edits, ...) keep it, unless they are
// given a role, a selection mark or are hidden here; then they get ours too.
//
// All of it is for the GUI thread.
namespace a11y {

// Installs the app's accessibility factory (once; later calls do nothing). The phone window and
// every function below call it, so interfaces made for the window's content are ours.
void install();

// The name readers announce for `widget`, and a longer description (none keeps the old one).
void name(QWidget* widget, const QString& name, const QString& description = QString());

// Takes `widget` and all it holds out of what readers see (a decorative picture, an empty label),
// or puts it back. It still shows on screen.
void setHidden(QWidget* widget, bool hidden);
inline void hide(QWidget* widget)
{
    setHidden(widget, true);
}
// Whether readers do not see `widget`: hidden here, or a bundled picture without a name.
bool isHidden(const QWidget* widget);

// What readers take `widget` for: a window, a tab list, a tab, a picture. A button keeps its press
// action and its text as its name.
void setRole(QWidget* widget, QAccessible::Role role);

// Marks `widget` as one item of a choice (a tab, an option) and whether it is the chosen one.
// Readers hear of every change.
void setSelected(QWidget* widget, bool selected);

// Has readers say `alert` (an AlertMessage shown in the tree, named by what it says) now. The
// desktop's bridge forwards it showing and its name; call it when the alert is shown anew.
void alert(QWidget* alert);

// Overlays. An overlay is modal while it is shown: readers see only the overlay of everything its
// window holds (it is their dialog), the keyboard focus moves into it when it appears (to the
// widget marked with setPreferredFocus() when that can take the focus, else to its first tab
// stop), Tab and Shift+Tab go round inside it, focus that lands outside it is put back, and when
// it goes (hidden or deleted) the focus returns to where it was; into the overlay in force then,
// if another one covers that; and nowhere when nothing held it or it is gone (Tab then starts at
// the first stop; no field takes the focus by chance). Of two overlays in one window the one drawn
// on top is in force, whichever was shown first: one shown under another waits, out of reach of
// readers and the keyboard, and takes over (the focus moving into it) when the one above goes.
//
// makeModal() is called once per overlay, before or after it is shown (again does nothing); the
// presentation layer (presentation::present) and the modal card (ModalCardView) call it, so every
// overlay presented or shown through them gets it. An overlay without a role of its own becomes a
// dialog; one without a name is named by the first text it shows.
void makeModal(QWidget* overlay);
// An overlay over one screen rather than the window (an offline notice over a tab): while it is
// shown, readers and Tab meet it in place of everything else its parent holds (what lies under
// it), and what lies outside its parent (a tab bar, a navigation bar) stays in reach. When it
// appears with the focus under it or nowhere, the focus moves into it (as into a modal overlay);
// focus that code puts under it comes back into it; when it goes, the focus it held returns to
// where it was under it, else to the screen's first control. An overlay over the whole window
// still covers it. Called once per overlay, like makeModal(); the overlay becomes a dialog named
// by its first text unless it has a role or a name.
void makeCovering(QWidget* overlay);
// For an overlay that stays shown but is modal only at times (one that lets clicks through to what
// lies under it while it waits): whether it is modal now. An overlay is engaged unless told
// otherwise; set it before makeModal() to start disengaged.
void setModalEngaged(QWidget* overlay, bool engaged);
void setPreferredFocus(QWidget* target);
// The overlay in force in `widget`'s window, or null.
QWidget* activeOverlay(const QWidget* widget);
// Whether `widget` lies under the overlay in force in its window (outside it), or under an
// overlay that covers its screen.
bool isCovered(const QWidget* widget);
// Handing the focus on. When what held the keyboard focus goes while the keyboard moves it (an
// overlay closes, a screen is pushed over it or popped, a control is disabled while it works), the
// focus goes back to the control that opened what closed, or to the first control of what came:
// the keyboard user is never left on nothing. After a tap it goes nowhere, as before: no field
// wakes up, and the next Tab starts at the first stop.
//
// Gives the focus to the first control of `region` in the order they stand on screen
// (view::tabStops): the one marked with setPreferredFocus() when there is one, else the first that
// is not a text field (a field the user did not choose does not take the focus by itself). False,
// and the focus left where it is, when `region` has no such control.
bool focusFirstControl(QWidget* region);
// While the keyboard moves the focus (keyboardFocusShown()): gives the focus back to `opener` when
// it can take it (shown, enabled, not under an overlay), else to the first control of `region`.
// False when neither takes it, or after a tap.
bool handFocus(QWidget* opener, QWidget* region);

// The keys that act, one rule for the whole app (the same filter as the focus rings below):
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
// Acts on `key` as the rule above says, for the application's one key filter (the focus rings');
// `ringShown` is whether the ring showed before the key. True when the key was used.
bool actOnKey(QWidget* receiver, QKeyEvent* key, bool ringShown);

}  // namespace a11y
