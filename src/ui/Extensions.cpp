/*
 * Implements the helpers declared in Extensions.h: finding the screen on top and the app's window,
 * a painted gradient layer, aspect-fill geometry, colour and appearance hooks, a watcher that
 * keeps a view the size of its parent, on-screen tab order, and scrolling the focus clear of
 * overlaid bars. Tab order runs in two steps: chainedStops walks the window's focus chain for the
 * stops inside a region, then inScreenOrder groups them by outermost scroll area and sorts them
 * into lines. Scrolling reads the bars that setBarsOver records on a named child of the scroll
 * area, as fillParent marks its watcher with a named child so a repeated call finds it.
 */
#include "ui/Extensions.h"

#include "ui/SoftShadow.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "ui/PhoneWindow.h"

namespace application {

QWidget* topViewController(QWidget* base)
{
    if (!base)
        return nullptr;
    // Navigation is tried before tabs and tabs before presentation, so a widget that is several of
    // these follows the first that applies; a tab container with nothing selected falls through to
    // the presentation check.
    if (auto* navigation = dynamic_cast<NavigationContainer*>(base))
        return topViewController(navigation->visibleView());
    if (auto* tabs = dynamic_cast<TabContainer*>(base)) {
        if (QWidget* selected = tabs->selectedView())
            return topViewController(selected);
    }
    if (QWidget* shown = presentation::presented(base))
        return topViewController(shown);
    return base;
}

PhoneWindow* currentWindowScene()
{
    const QList<PhoneWindow*> scenes = PhoneWindow::windows();
    return scenes.isEmpty() ? nullptr : scenes.first();
}

PhoneWindow* currentKeyWindow()
{
    PhoneWindow* scene = currentWindowScene();
    return scene && scene->isVisible() ? scene : nullptr;
}

PhoneWindow* firstKeyWindow()
{
    // The QPointer turns null when the window is destroyed, and a null lookup leaves it null, so
    // either way the next call looks again.
    static QPointer<PhoneWindow> kept;
    if (!kept)
        kept = currentKeyWindow();
    return kept;
}

}  // namespace application

GradientLayer::GradientLayer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
}

void GradientLayer::setColors(const QList<QColor>& colors)
{
    m_colors = colors;
    update();
}

void GradientLayer::setLocations(const std::optional<QList<double>>& locations)
{
    m_locations = locations;
    update();
}

void GradientLayer::setStartPoint(QPointF point)
{
    m_start = point;
    update();
}

void GradientLayer::setEndPoint(QPointF point)
{
    m_end = point;
    update();
}

void GradientLayer::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    update();
}

QLinearGradient GradientLayer::gradient() const
{
    QLinearGradient gradient(m_start, m_end);
    // Object mode reads the start and end points in the unit square of whatever is filled, so the
    // default (0.5, 0) to (0.5, 1) runs top to bottom at any size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    const qsizetype n = m_colors.size();
    // Locations are used only when there is one per colour; any other count falls back to an even
    // spread.
    const bool placed = m_locations && m_locations->size() == n;
    for (qsizetype i = 0; i < n; ++i) {
        // Even spread example: three colours sit at 0, 0.5 and 1; a single colour sits at 0 to
        // avoid dividing by zero.
        const double at = placed ? (*m_locations)[i] : (n == 1 ? 0.0 : double(i) / double(n - 1));
        // Out-of-range stops are clamped into 0 to 1.
        gradient.setColorAt(std::clamp(at, 0.0, 1.0), m_colors[i]);
    }
    return gradient;
}

void GradientLayer::paintEvent(QPaintEvent*)
{
    // No colours or no area paints nothing.
    if (m_colors.isEmpty() || width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_cornerRadius, m_cornerRadius);
    p.fillPath(shape, gradient());
}

namespace {

// Gives its view the parent's rectangle whenever the parent is resized or the view moves to
// another parent.
class ParentFiller : public QObject {
public:
    explicit ParentFiller(QWidget* view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("view::fillParent"));
        view->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A new parent means moving the resize filter to it; a resize counts only from the parent
        // the view still has.
        if (watched == m_view && event->type() == QEvent::ParentChange)
            follow();
        else if (watched == m_parent && watched == m_view->parentWidget() && event->type() == QEvent::Resize)
            m_view->setGeometry(m_parent->rect());
        // Returning false lets every watched event reach its widget as usual.
        return false;
    }

private:
    void follow()
    {
        QWidget* parent = m_view->parentWidget();
        // The filter moves from the old parent to the new one; the QPointer keeps a destroyed old
        // parent from being touched.
        if (parent != m_parent) {
            if (m_parent)
                m_parent->removeEventFilter(this);
            m_parent = parent;
            if (parent)
                parent->installEventFilter(this);
        }
        if (parent)
            m_view->setGeometry(parent->rect());
    }

    QWidget* m_view;
    QPointer<QWidget> m_parent;
};

}  // namespace

namespace view {

qreal pixelRatio(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    // The length of the transform's first column is its horizontal scale, so painting into an
    // image scaled by 2 yields 2 even when the device reports 1.
    return std::max({1.0, painter.device()->devicePixelRatioF(), std::hypot(t.m11(), t.m12())});
}

QRectF aspectFillSource(QSizeF frame, QSizeF area)
{
    // Example: a 200x100 frame and a 50x50 area give a 100x100 cut at (50, 0).
    const QSizeF cut = area.scaled(frame, Qt::KeepAspectRatio);
    return QRectF(QPointF((frame.width() - cut.width()) / 2, (frame.height() - cut.height()) / 2), cut);
}

QRectF aspectFillRect(QSizeF source, QSizeF target)
{
    if (source.isEmpty() || target.isEmpty())
        return {};
    // The larger factor makes both sides cover: source 100x50 on target 200x200 scales by max(2,
    // 4) = 4 to 400x200 at (-100, 0).
    const qreal scale = std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF drawn = source * scale;
    return QRectF(QPointF((target.width() - drawn.width()) / 2, (target.height() - drawn.height()) / 2), drawn);
}

void setTextColor(QWidget* view, const QColor& color)
{
    if (!view)
        return;
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
}

void followAppearance(QObject* view, std::function<void()> apply)
{
    if (!view || !apply)
        return;
    QObject::connect(&AppearanceNotifier::instance(), &AppearanceNotifier::appearanceChanged, view,
                     [apply = std::move(apply)] { apply(); });
}

void keepTextColor(QWidget* view, std::function<QColor()> color)
{
    if (!view || !color)
        return;
    // The lambda is copied into the connection, so the colour is fetched afresh on each appearance
    // change.
    const auto apply = [view, color = std::move(color)] { setTextColor(view, color()); };
    apply();
    followAppearance(view, apply);
}

void fillParent(QWidget* view)
{
    // The named direct child is the watcher a previous call made; finding it makes the call a
    // no-op.
    if (!view || view->findChild<QObject*>(QStringLiteral("view::fillParent"), Qt::FindDirectChildrenOnly))
        return;
    new ParentFiller(view);
}

DropShadow* dropShadow(QWidget* view, const QColor& color, double radius, QSizeF offset, float opacity,
                       double cornerRadius)
{
    if (!view)
        return nullptr;
    DropShadow* shadow = makeDropShadow(view);
    // A phone's shadow radius is twice the standard deviation of its blur.
    shadow->set(withOpacity(color, opacity), radius / 2, QPointF(offset.width(), offset.height()), cornerRadius);
    view->setProperty("cornerRadius", cornerRadius);
    return shadow;
}

GradientLayer* applyGradient(QWidget* view, const QList<QColor>& colors, const std::optional<QList<double>>& locations,
                             double width, double cornerRadius)
{
    if (!view)
        return nullptr;
    auto* layer = new GradientLayer(view);
    // The width is rounded and held at 0 or more; the height is the view's at this moment only.
    layer->setGeometry(0, 0, qMax(0, qRound(width)), view->height());
    layer->setColors(colors);
    layer->setLocations(locations);
    layer->setCornerRadius(cornerRadius);
    // Lowering puts the layer under the view's other children, which is what puts it under the
    // content.
    layer->lower();
    layer->show();
    return layer;
}

void clearFocusWithin(QWidget* area)
{
    QWidget* focus = QApplication::focusWidget();
    // isAncestorOf also holds for the area itself, so focus on the area is cleared too.
    if (area && focus && area->isAncestorOf(focus))
        focus->clearFocus();
}

namespace {

bool isTabStop(const QWidget* w)
{
    // A widget with a focus proxy is passed over because its proxy takes the focus; a separate
    // window is not part of this region's order.
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && !w->isWindow() && w->isVisible()
           && w->isEnabled();
}

// The outermost scroll area inside `region` that scrolls `widget`, or null.
QScrollArea* outermostScroller(const QWidget* widget, const QWidget* region)
{
    QScrollArea* outermost = nullptr;
    // Walking up to the region keeps overwriting the match, so the last one found is the
    // outermost; areas outside the region are never reached.
    for (QWidget* w = widget->parentWidget(); w && w != region; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        // Only an area whose content holds the widget counts, not one the widget sits beside (a
        // scroll bar, say).
        if (area && area->widget() && area->widget()->isAncestorOf(widget))
            outermost = area;
    }
    return outermost;
}

// A stop, or what one scroll area scrolls, and where it stands.
struct Placed {
    QRect frame;
    QList<QWidget*> widgets;
    QScrollArea* area = nullptr;
};

// `widgets` (all inside `region`, in the focus chain's order) in the order they stand on screen.
QList<QWidget*> inScreenOrder(QWidget* region, const QList<QWidget*>& widgets)
{
    QList<Placed> placed;
    QHash<QScrollArea*, qsizetype> pieces;
    for (QWidget* w : widgets) {
        QScrollArea* area = outermostScroller(w, region);
        if (!area) {
            placed.append(Placed{QRect(w->mapTo(region, QPoint()), w->size()), {w}, nullptr});
            continue;
        }
        // `pieces` maps each scroll area to its index in `placed`, so all of an area's stops join
        // the piece made by the first of them.
        const auto piece = pieces.constFind(area);
        if (piece != pieces.cend()) {
            placed[*piece].widgets.append(w);
        } else {
            pieces.insert(area, placed.size());
            placed.append(Placed{QRect(), {w}, area});
        }
    }
    for (Placed& piece : placed) {
        if (!piece.area)
            continue;
        QWidget* content = piece.area->widget();
        // Ordering the piece inside its content treats nested scroll areas the same way, one level
        // down.
        piece.widgets = inScreenOrder(content, piece.widgets);
        // Where its first stop stands with the area scrolled to its start.
        QWidget* first = piece.widgets.first();
        // The viewport's origin stands for the content's top-left at scroll zero, so the frame
        // ignores the current scroll; each piece holds at least one widget, so first() exists.
        piece.frame = QRect(first->mapTo(content, QPoint()) + piece.area->viewport()->mapTo(region, QPoint()), first->size());
    }

    // Stable sorts keep the focus chain's order between pieces that stand at the same place.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.frame.top() < b.frame.top(); });
    for (qsizetype line = 0; line < placed.size();) {
        const QRect head = placed.at(line).frame;
        // Example: a head at top 100, 30 high, has its middle at 115; a piece at top 110 joins its
        // line, one at 120 starts the next. The minimum of 1 lets a zero-high head still gather
        // pieces at its own top.
        const int middle = head.top() + std::max(1, head.height() / 2);
        qsizetype end = line + 1;
        while (end < placed.size() && placed.at(end).frame.top() < middle)
            ++end;
        std::stable_sort(placed.begin() + line, placed.begin() + end,
                         [](const Placed& a, const Placed& b) { return a.frame.left() < b.frame.left(); });
        line = end;
    }

    QList<QWidget*> ordered;
    ordered.reserve(widgets.size());
    for (const Placed& piece : std::as_const(placed))
        ordered.append(piece.widgets);
    return ordered;
}

// The stops inside `region` in the focus chain's order, with `extra` among them when it lies
// inside (in its place in the chain).
QList<QWidget*> chainedStops(QWidget* region, const QWidget* extra)
{
    QList<QWidget*> stops;
    QWidget* window = region->window();
    // The focus chain is a ring through the window; the bound only guards against a broken one.
    int guard = 100000;
    for (QWidget* w = window->nextInFocusChain(); w && w != window && guard-- > 0; w = w->nextInFocusChain()) {
        // `extra` is taken even when it is no stop, so nextTabStop can find where it stands.
        if ((region == window || region->isAncestorOf(w)) && (isTabStop(w) || w == extra))
            stops.append(w);
    }
    return stops;
}

}  // namespace

QList<QWidget*> tabStops(QWidget* region)
{
    return region ? inScreenOrder(region, chainedStops(region, nullptr)) : QList<QWidget*>();
}

QWidget* nextTabStop(QWidget* region, QWidget* from, bool next, const std::function<bool(const QWidget*)>& leaveOut)
{
    if (!region)
        return nullptr;
    const bool inside = from && region->isAncestorOf(from);
    QList<QWidget*> order = inScreenOrder(region, chainedStops(region, inside ? from : nullptr));
    if (leaveOut)
        order.removeIf([from, &leaveOut](QWidget* w) { return w != from && leaveOut(w); });
    const qsizetype at = inside ? order.indexOf(from) : -1;
    if (at >= 0 && !isTabStop(from)) {
        // No stop itself: the stops after it follow on, the ones before it go back.
        order.removeAt(at);
        if (order.isEmpty())
            return nullptr;
        return next ? order.at(at % order.size()) : order.at((at + order.size() - 1) % order.size());
    }
    if (order.isEmpty())
        return nullptr;
    if (at < 0)
        return next ? order.first() : order.last();
    // Going back adds size - 1 instead of subtracting 1, keeping the index non-negative: size 4,
    // at 0 gives 3.
    return order.at((at + (next ? 1 : order.size() - 1)) % order.size());
}

namespace {

// The bars over a scroll area, kept as its child.
class BarsOver : public QObject {
public:
    // Parented to the area, it is deleted with it; the name is how barsOver finds it.
    explicit BarsOver(QScrollArea* area) : QObject(area) { setObjectName(QStringLiteral("view::barsOver")); }
    QList<QPointer<QWidget>> bars;
};

BarsOver* barsOver(const QScrollArea* area)
{
    return area->findChild<BarsOver*>(QStringLiteral("view::barsOver"), Qt::FindDirectChildrenOnly);
}

// The viewport's rectangle less the bars that lie over its top and bottom edges now.
QRect roomOf(const QScrollArea* area)
{
    const QWidget* viewport = area->viewport();
    QRect room = viewport->rect();
    const BarsOver* over = barsOver(area);
    if (!over)
        return room;
    for (const QPointer<QWidget>& bar : over->bars) {
        // Destroyed, hidden or parentless bars take no room.
        if (!bar || !bar->isVisible() || !bar->parentWidget())
            continue;
        const QRect frame(viewport->mapFrom(bar->parentWidget(), bar->pos()), bar->size());
        if (!frame.intersects(viewport->rect()))
            continue;
        // QRect's bottom is top + height - 1, hence the +1 and -1. A bar crossing the top edge
        // pushes the room's top below it, one crossing the bottom edge pulls the bottom above it;
        // a bar lying over neither edge is ignored.
        if (frame.top() <= room.top() && frame.bottom() >= room.top())
            room.setTop(frame.bottom() + 1);
        else if (frame.bottom() >= room.bottom() && frame.top() <= room.bottom())
            room.setBottom(frame.top() - 1);
    }
    return room;
}

// How far to scroll so that [from, to] stands in [roomFrom, roomTo]: its start there when it is
// longer than the room.
int scrollNeeded(int from, int to, int roomFrom, int roomTo)
{
    // Example with room 8 to 592: a widget at 100 to 150 needs 0; at 580 to 640 needs 48; at -20
    // to 30 needs -28. Content longer than the room aligns its start.
    if (to - from > roomTo - roomFrom || from < roomFrom)
        return from - roomFrom;
    if (to > roomTo)
        return to - roomTo;
    return 0;
}

}  // namespace

void setBarsOver(QScrollArea* area, const QList<QWidget*>& bars)
{
    if (!area)
        return;
    BarsOver* over = barsOver(area);
    if (!over)
        over = new BarsOver(area);
    // The list is replaced, not added to.
    over->bars.clear();
    for (QWidget* bar : bars)
        over->bars.append(bar);
}

void scrollIntoView(QWidget* widget)
{
    if (!widget)
        return;
    // Walking upward reaches the inner areas first; the frame is mapped afresh for each area.
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect frame(widget->mapTo(area->viewport(), QPoint()), widget->size());
        // The margin shrinks the room on every side, so the widget stands kFocusMargin clear of
        // the edges or bars.
        const QRect room = roomOf(area).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
        if (QScrollBar* bar = area->verticalScrollBar())
            bar->setValue(bar->value() + scrollNeeded(frame.top(), frame.bottom(), room.top(), room.bottom()));
        if (QScrollBar* bar = area->horizontalScrollBar())
            bar->setValue(bar->value() + scrollNeeded(frame.left(), frame.right(), room.left(), room.right()));
    }
}

QScrollArea* transparentScrollArea(QWidget* parent)
{
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content is resized to the viewport, so with the bars off only what overflows scrolls,
    // and only by code such as scrollIntoView.
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    area->setFocusPolicy(Qt::NoFocus);
    return area;
}

}  // namespace view
