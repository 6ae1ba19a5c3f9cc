#pragma once

#include <QColor>
#include <QPainter>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QWidget>

#include <functional>
#include <optional>

class DropShadow;
class PhoneWindow;
class QScrollArea;

// Containers that show one of several screens say which, so code outside the view tree can find
// the screen on top to present from.
class NavigationContainer {
public:
    virtual ~NavigationContainer() = default;
    // The screen on top of the stack.
    virtual QWidget* visibleView() const = 0;
};

class TabContainer {
public:
    virtual ~TabContainer() = default;
    // The selected tab's screen, or null while no tab is selected.
    virtual QWidget* selectedView() const = 0;
};

// Where code outside the view tree presents things (sheets, ads, the consent form) and finds its
// scene. GUI thread only.
namespace application {

// The screen on top, starting from `base`: a navigation container is followed into its visible
// screen, a tab container into its selected screen (when one is selected), a view that presents
// another into the presented one, recursively. Null for a null base.
QWidget* topViewController(QWidget* base);

// The app's scene: the first phone window made, or null when there is none.
PhoneWindow* currentWindowScene();
// The key window of the app's scene: that window once it is shown, else null. Looked up afresh.
PhoneWindow* currentKeyWindow();
// The key window, kept once found. A lookup that finds none is not kept, so a later call looks
// again; a kept window that is destroyed is forgotten.
PhoneWindow* firstKeyWindow();

}  // namespace application

// A gradient drawn under a view's other content, as made by `view::applyGradient`.
class GradientLayer : public QWidget {
    Q_OBJECT
public:
    explicit GradientLayer(QWidget* parent);

    void setColors(const QList<QColor>& colors);
    // Stops between 0 and 1, one per colour; none spreads the colours evenly.
    void setLocations(const std::optional<QList<double>>& locations);
    // The direction in the layer's unit square; top (0.5, 0) to bottom (0.5, 1) by default.
    void setStartPoint(QPointF point);
    void setEndPoint(QPointF point);
    void setCornerRadius(double radius);

    QList<QColor> colors() const { return m_colors; }
    std::optional<QList<double>> locations() const { return m_locations; }
    double cornerRadius() const { return m_cornerRadius; }
    // The gradient the layer paints, in the unit square of whatever it fills (object mode); for a
    // view that draws the layer's fill itself.
    QLinearGradient gradient() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QList<QColor> m_colors;
    std::optional<QList<double>> m_locations;
    QPointF m_start{0.5, 0.0};
    QPointF m_end{0.5, 1.0};
    double m_cornerRadius = 0;
};

namespace view {

// Device pixels per point where `painter` paints, at least 1. A redirected painter (a view
// rendered into an image) reports its view's ratio while its transform carries the image's, so
// both are taken into account.
qreal pixelRatio(const QPainter& painter);

// The part of a `frame`-sized picture that fills an `area`-sized rectangle at the same proportions
// (the source rectangle of an aspect fill): all of it along one side, centred and cut along the
// other.
QRectF aspectFillSource(QSizeF frame, QSizeF area);

// The other side of the same fill: the frame a picture of `source` size covers when it is scaled,
// keeping its proportions, just enough to fill `target`, centred on it (what overflows is for the
// caller to cut off). Empty when either size is.
QRectF aspectFillRect(QSizeF source, QSizeF target);

// Gives `view` a soft shadow drawn outside its bounds: the view's rectangle rounded by `cornerRadius`,
// in `color` at `opacity`, blurred by `radius` (a phone's shadow radius) and moved by `offset`.
// Called again, it changes the shadow the view has. Returns the shadow (DropShadow::of(view) finds
// it again), a widget under the view in the view's parent that follows it. `cornerRadius` is also
// recorded on the view (property "cornerRadius") for views that paint their own rounded background.
DropShadow* dropShadow(QWidget* view, const QColor& color, double radius, QSizeF offset, float opacity,
                       double cornerRadius);

// Puts a gradient under all of `view`'s content: `width` wide and as high as the view is now (it is
// not resized later), with rounded corners of `cornerRadius`. Returns the layer, owned by `view`,
// for the caller to adjust (its direction, say).
GradientLayer* applyGradient(QWidget* view, const QList<QColor>& colors, const std::optional<QList<double>>& locations,
                             double width, double cornerRadius);

// Sets the colour `view` draws its text in (a label's, say) in its own palette.
void setTextColor(QWidget* view, const QColor& color);

// Runs `apply` (the view's refresh(), say) on every change of the light/dark appearance, for as
// long as `view` lives. Views call it once, from their constructor.
void followAppearance(QObject* view, std::function<void()> apply);

// Gives `view` the text colour `color()` now and again on every change of the light/dark
// appearance, for as long as it lives.
void keepTextColor(QWidget* view, std::function<QColor()> color);

// Keeps `view` the size of its parent: gives it the parent's rectangle now and again on every
// resize of the parent, and follows the view to a new parent. The watcher is a child of `view`
// and goes with it; a second call adds nothing.
void fillParent(QWidget* view);

// Takes the keyboard focus away when it lies on `area` or inside it (the keyboard goes with it);
// focus elsewhere stays where it is.
void clearFocusWithin(QWidget* area);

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

// A scroll area that shows what lies under it: no frame, no scroll bars, its viewport unfilled, and
// no tab stop of its own (the controls inside take the focus and the area scrolls to the one
// focused). Its content widget, once set, needs its own
// setAutoFillBackground(false) after setWidget(), which turns it on.
QScrollArea* transparentScrollArea(QWidget* parent);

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
