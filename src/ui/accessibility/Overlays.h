#pragma once

class QWidget;

// Overlays that are modal for readers and the keyboard while they are shown. GUI thread only.
namespace a11y {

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
// The overlay in force in `widget`'s window, or null.
QWidget* activeOverlay(const QWidget* widget);
// Whether `widget` lies under the overlay in force in its window (outside it), or under an
// overlay that covers its screen.
bool isCovered(const QWidget* widget);

namespace detail {
// The overlay covering its screen that lies over `widget`, or null.
QWidget* coveringOverlay(const QWidget* widget);
// Puts back focus that lands under the overlay in force (QApplication::focusChanged).
void guardFocus(QWidget* old, QWidget* now);
}  // namespace detail

}  // namespace a11y
