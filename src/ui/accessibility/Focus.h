#pragma once

#include <QList>

#include <functional>

class QColor;
class QPainter;
class QRectF;
class QWidget;

// Where the keyboard focus goes and how it shows: the tab order of what stands on screen, moving
// the focus along it, and the focus rings. GUI thread only.
class QScrollArea;

namespace view {

// Takes the keyboard focus away when it lies on `area` or inside it (the keyboard goes with it);
// focus elsewhere stays where it is.
void clearFocusWithin(QWidget* area);

// Marks `region` as passed by (a view faded out to nothing, which is shown but takes no input):
// no control in it is a tab stop, and a focus held inside it moves on to the next stop. Passing
// by ends when the mark is taken off.
void setPassedBy(QWidget* region, bool passedBy);

// The tab stops inside `region` (shown, enabled, reached by Tab) in the order they stand on
// screen: top to bottom, and leading to trailing along a line (what starts above the middle of a
// line's first stop stands on that line). What a scroll area scrolls is one piece, in this order
// of its own, standing where its first stop stands when it is scrolled to its start: a list comes
// whole, however far it is scrolled, before what stands below it. Stops that stand at the same
// place keep the order of Qt's focus chain. When they were made plays no part: an ad bound when
// it arrives, a banner, a pushed screen or a row made late stand where they are drawn.
QList<QWidget*> tabStops(QWidget* region);

// The stop inside `region` that Tab (`next`) or Shift+Tab leads to from `from`, in the order of
// tabStops(), going round at the ends. From a widget that is no stop (a list clicked into), the
// way goes on from where it stands; from null or a widget outside `region`, it starts at the
// first stop (the last one going back). Null when `region` has no stop.
// `leaveOut`, when given, says which stops are passed over (what an overlay covers).
QWidget* nextTabStop(QWidget* region, QWidget* from, bool next,
                     const std::function<bool(const QWidget*)>& leaveOut = {});

// Scrolling a widget into view for the focus. `bars` lie over `area` at its top or bottom edge
// (a see-through header, an input bar): a widget scrolled into view stands clear of them. A bar
// counts where it stands when the widget is scrolled, and only while it is shown; a second call
// replaces the first.
void setBarsOver(QScrollArea* area, const QList<QWidget*>& bars);
// How far a widget scrolled into view stands from the edges of what shows it (the area's own, or
// a bar over it).
inline constexpr int kFocusMargin = 8;
// Scrolls every scroll area that holds `widget`, the inner ones first, so that the widget stands
// whole in the room the area shows (its viewport less the bars over it, kFocusMargin in from
// them), or with its top there when it is higher than the room. An area it stands in already
// does not move. The keyboard's focus is scrolled into view this way, and nothing else.
void scrollIntoView(QWidget* widget);

}  // namespace view

namespace a11y {

// Moves the focus to the next (or previous) tab stop, in the order they stand on screen
// (view::tabStops), inside the overlay in force in `window`, or in the whole window while none is,
// passing over what an overlay covering its screen lies over; round at the ends, and scrolled
// into view. False when the window has no stop. The phone window
// routes Tab through it.
bool moveTabFocus(QWidget* window, bool next);

// Focus rings. A control shows where the keyboard focus is only to someone who moves it with the
// keyboard, as desktops and phones do: one filter on the application follows the input. A Tab or
// Shift+Tab, an arrow, Space, Return, Enter or Escape that reaches a control (keys that type into a
// field do not count), or a shortcut, turns the rings on; a mouse press or a touch turns them off.
// Focus that moves otherwise (code moving it into an overlay that has just opened, handing it back,
// the window handing out its first focus, Qt moving it on from a widget being hidden) shows the
// rings as they were: an overlay opened from the keyboard shows its ring, one opened by a click or
// coming up by itself after a click does not. The window's WA_KeyboardFocusChange follows along,
// so widgets drawn by Qt's style agree.
//
// Whether the keyboard moves the focus now, in the sense above.
bool keyboardFocusShown();
// Whether `widget` shows its focus ring: it has the keyboard focus (itself or through its focus
// proxy) and keyboardFocusShown().
bool showsFocusRing(const QWidget* widget);

// The keyboard focus mark of the app's own controls: a rounded outline of `color`, 2 points wide,
// just inside `rect`, painted while showsFocusRing(widget) and not otherwise.
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius, const QColor& color);
// For a control whose children cover its ring (a card that draws its own box and shadow): a layer
// over everything `control` holds that paints its ring with paintFocusRing, just inside the
// rectangle `rect()` gives in `control`'s coordinates, in `color()`. It takes no clicks and
// readers do not meet it; it goes with the control.
QWidget* addFocusRingLayer(QWidget* control, std::function<QRectF()> rect, qreal radius, std::function<QColor()> color);

// Starts following the input for the focus rings (once; later calls do nothing). install() calls
// it.
void followFocusInput();

}  // namespace a11y
