#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

// What screen readers meet: names, pictures hidden from readers, roles and selection marks.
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

// Has readers say `alert` (an AlertMessage in the tree, named by what it says) now, once: it is
// shown (anew, when it is shown already), and readers hear of its showing, its name and the alert,
// one event of each. Nothing is said while it is not on screen (its parent hidden).
void alert(QWidget* alert);

namespace detail {
// Has readers hear `type` of `object`, while a reader listens.
void announce(QObject* object, QAccessible::Event type);
// Whether `widget` was given a role with setRole().
bool hasRole(const QWidget* widget);
}  // namespace detail

}  // namespace a11y
