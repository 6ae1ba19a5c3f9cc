#pragma once

#include <QList>

#include <functional>

class QColor;
class QKeyEvent;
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
// (a see-through header, an input bar, a banner): a widget scrolled into view stands clear of
// them. A bar counts where it stands when the widget is scrolled, and only while it is shown and
// where it takes clicks: its mask when it has one, nothing while it lets every click through (a
// banner not shown yet). A second call replaces the first.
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
// Counts an input that is not a key but acts as one (a reader's press) as the keyboard's: the
// rings show from now on, and the focus is handed on as after a key.
void noteKeyboardInput();
// Whether `widget` shows its focus ring: it has the keyboard focus (itself or through its focus
// proxy) and keyboardFocusShown().
bool showsFocusRing(const QWidget* widget);

// The keyboard focus mark of the app's own controls, painted while showsFocusRing(widget) and not
// otherwise: a rounded outline a point inside `rect`, of two bands 2 points wide, a dark one and a
// light one inside it, both of `color` (darkened and lightened as far as it takes).
// Whatever the ring is drawn over, one band differs from it by 3:1 or more.
void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius, const QColor& color);
// The colour of the ring's outer (dark) band, a point in from the edge, for a ring of `color`.
QColor focusRingEdgeColor(const QColor& color);
// For a control whose children cover its ring (a card that draws its own box and shadow): a layer
// over everything `control` holds that paints its ring with paintFocusRing, just inside the
// rectangle `rect()` gives in `control`'s coordinates, in `color()`. It takes no clicks and
// readers do not meet it; it goes with the control.
QWidget* addFocusRingLayer(QWidget* control, std::function<QRectF()> rect, qreal radius, std::function<QColor()> color);

// Starts following the input for the focus rings (once; later calls do nothing). install() calls
// it.
void followFocusInput();
// The keys that act (Keys.h) go through the same filter, once the rings have followed them:
// `rule` is given each key press that reaches a widget and whether the ring showed before it, and
// says whether it used the key. followKeys() sets it; none leaves every key to the widgets.
using KeyRule = bool (*)(QWidget* receiver, QKeyEvent* key, bool ringShown);
void setKeyRule(KeyRule rule);
// And before any widget: `rule` is given every key press and release a window takes from the
// window system, and says whether a press is to reach no control. followKeys() sets it.
using WindowKeyRule = bool (*)(const QKeyEvent* key);
void setWindowKeyRule(WindowKeyRule rule);
// Whether `key`, reaching `receiver`, moves about or acts rather than typing into a field: such a
// key turns the rings on.
bool movesAbout(const QWidget* receiver, const QKeyEvent* key);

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
// Marks `target` as the control the focus goes to first in its overlay or region. An overlay that
// comes by itself marks its safe control ("Continue", the close mark), never a call to action;
// while that control is not shown yet (a close mark waiting for a countdown) the overlay holds the
// focus itself, and the control takes it when it shows, unless the keyboard has moved on.
void setPreferredFocus(QWidget* target);

namespace detail {
// Whether `widget` is shown and enabled.
bool canTakeFocus(const QWidget* widget);
// Whether `widget` is `outer` or lies inside it (false for null).
bool holds(const QWidget* outer, const QWidget* widget);
// The control of `region` the focus goes to first: the stop marked with setPreferredFocus(), else
// the first stop in the order they stand (passing over text fields when `passFields`), none inside
// `besides` (an overlay on its way out); or null.
QWidget* firstControl(QWidget* region, bool passFields, const QWidget* besides = nullptr);
// Whether `widget` is marked with setPreferredFocus().
bool isPreferred(const QWidget* widget);
// Whether the control `overlay` marks for its first focus is there but not shown yet.
bool awaitsPreferred(const QWidget* overlay);
}  // namespace detail

}  // namespace a11y
