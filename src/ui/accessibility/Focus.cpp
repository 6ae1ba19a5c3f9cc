#include "ui/accessibility/Focus.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

#include "core/Theme.h"
#include "ui/accessibility/Overlays.h"
#include "ui/view/Geometry.h"

namespace view {

void clearFocusWithin(QWidget* area)
{
    QWidget* focus = QApplication::focusWidget();
    if (area && focus && area->isAncestorOf(focus))
        focus->clearFocus();
}

namespace {

const char* const kPassedBy = "view.passedBy";

bool isPassedBy(const QWidget* w)
{
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
        if (w->property(kPassedBy).toBool())
            return true;
    return false;
}

bool isTabStop(const QWidget* w)
{
    return (w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy() && !w->isWindow() && w->isVisible()
           && w->isEnabled() && !isPassedBy(w);
}

// The outermost scroll area inside `region` that scrolls `widget`, or null.
QScrollArea* outermostScroller(const QWidget* widget, const QWidget* region)
{
    QScrollArea* outermost = nullptr;
    for (QWidget* w = widget->parentWidget(); w && w != region; w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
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
        piece.widgets = inScreenOrder(content, piece.widgets);
        // Where its first stop stands with the area scrolled to its start.
        QWidget* first = piece.widgets.first();
        piece.frame = QRect(first->mapTo(content, QPoint()) + piece.area->viewport()->mapTo(region, QPoint()), first->size());
    }

    std::stable_sort(placed.begin(), placed.end(),
                     [](const Placed& a, const Placed& b) { return a.frame.top() < b.frame.top(); });
    for (qsizetype line = 0; line < placed.size();) {
        const QRect head = placed.at(line).frame;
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
        if ((region == window || region->isAncestorOf(w)) && (isTabStop(w) || w == extra))
            stops.append(w);
    }
    return stops;
}

}  // namespace

void setPassedBy(QWidget* region, bool passedBy)
{
    if (!region || region->property(kPassedBy).toBool() == passedBy)
        return;
    region->setProperty(kPassedBy, passedBy ? QVariant(true) : QVariant());
    QWidget* focus = QApplication::focusWidget();
    if (!passedBy || !focus || (focus != region && !region->isAncestorOf(focus)))
        return;
    if (QWidget* next = nextTabStop(region->window(), focus, true))
        next->setFocus(Qt::TabFocusReason);
    else
        focus->clearFocus();
}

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
    return order.at((at + (next ? 1 : order.size() - 1)) % order.size());
}

namespace {

// The bars over a scroll area, kept as its child.
class BarsOver : public QObject {
public:
    explicit BarsOver(QScrollArea* area) : QObject(area) { setObjectName(QStringLiteral("view::barsOver")); }
    QList<QPointer<QWidget>> bars;
};

BarsOver* barsOver(const QScrollArea* area)
{
    return area->findChild<BarsOver*>(QStringLiteral("view::barsOver"), Qt::FindDirectChildrenOnly);
}

// The part of `bar` that covers what lies under it, in its own coordinates: where it takes clicks
// (its mask, when it has one), and nothing while it lets every click through (a banner that has not
// shown yet).
QRect coveredBy(const QWidget* bar)
{
    if (bar->testAttribute(Qt::WA_TransparentForMouseEvents))
        return {};
    const QRegion mask = bar->mask();
    return mask.isEmpty() ? bar->rect() : mask.boundingRect() & bar->rect();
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
        if (!bar || !bar->isVisible() || !bar->parentWidget())
            continue;
        const QRect covered = coveredBy(bar);
        if (covered.isEmpty())
            continue;
        const QRect frame(viewport->mapFrom(bar->parentWidget(), bar->pos() + covered.topLeft()), covered.size());
        if (!frame.intersects(viewport->rect()))
            continue;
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
    over->bars.clear();
    for (QWidget* bar : bars)
        over->bars.append(bar);
}

void scrollIntoView(QWidget* widget)
{
    if (!widget)
        return;
    for (QWidget* w = widget->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(w);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(widget))
            continue;
        const QRect frame(widget->mapTo(area->viewport(), QPoint()), widget->size());
        const QRect room = roomOf(area).adjusted(kFocusMargin, kFocusMargin, -kFocusMargin, -kFocusMargin);
        if (QScrollBar* bar = area->verticalScrollBar())
            bar->setValue(bar->value() + scrollNeeded(frame.top(), frame.bottom(), room.top(), room.bottom()));
        if (QScrollBar* bar = area->horizontalScrollBar())
            bar->setValue(bar->value() + scrollNeeded(frame.left(), frame.right(), room.left(), room.right()));
    }
}

}  // namespace view

namespace {

// Follows which input moves the focus: the keyboard turns the focus rings on, a mouse press or a
// touch turns them off (see a11y::keyboardFocusShown()). The reason a focus event gives is not
// looked at: Qt gives the Tab reason also to focus it moves on from a widget being hidden.
class FocusRingRule : public QObject {
public:
    bool keyboard = false;
    a11y::KeyRule keyRule = nullptr;
    a11y::WindowKeyRule windowKeyRule = nullptr;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            set(false);
            break;
        case QEvent::KeyRelease:
            if (watched->isWindowType() && windowKeyRule)
                windowKeyRule(static_cast<QKeyEvent*>(event));
            break;
        case QEvent::KeyPress:
            // As the window takes it from the keyboard, before any widget.
            if (watched->isWindowType())
                return windowKeyRule && windowKeyRule(static_cast<QKeyEvent*>(event));
            if (watched->isWidgetType()) {
                auto* receiver = static_cast<QWidget*>(watched);
                auto* key = static_cast<QKeyEvent*>(event);
                const bool ringShown = keyboard;  // before this key
                if (a11y::movesAbout(receiver, key))
                    set(true);
                return keyRule && keyRule(receiver, key, ringShown);
            }
            break;
        case QEvent::Shortcut:
            set(true);
            break;
        default:
            break;
        }
        return false;
    }

public:
    void set(bool on)
    {
        if (on == keyboard)
            return;
        keyboard = on;
        for (QWidget* window : QApplication::topLevelWidgets())
            window->setAttribute(Qt::WA_KeyboardFocusChange, on);
        // The ring in view comes or goes: on the focused widget, on its parent (which may draw
        // the ring round it), and on those that forward the focus to it.
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* w = focus; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            if (w == focus || w == focus->parentWidget() || w->hasFocus())
                w->update();
        }
    }
};

FocusRingRule& focusRingRule()
{
    static FocusRingRule* rule = [] {
        auto* made = new FocusRingRule;
        made->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(made);
        return made;
    }();
    return *rule;
}

}  // namespace

namespace a11y {

bool moveTabFocus(QWidget* window, bool next)
{
    QWidget* overlay = activeOverlay(window);
    QWidget* region = overlay ? overlay : window;
    QWidget* target = view::nextTabStop(region, window->focusWidget(), next,
                                        [](const QWidget* w) { return isCovered(w); });
    if (!target) {
        if (!overlay)
            return false;
        overlay->setFocus(Qt::OtherFocusReason);
        return true;
    }
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    view::scrollIntoView(target);
    return true;
}

void noteKeyboardInput()
{
    if (qApp)
        focusRingRule().set(true);
}

bool keyboardFocusShown()
{
    return qApp && focusRingRule().keyboard;
}

bool showsFocusRing(const QWidget* widget)
{
    return widget && widget->hasFocus() && keyboardFocusShown();
}

namespace {

// `color` mixed with `end` (black or white) just far enough that its luminance passes `bound`:
// at or below it towards black, at or above it towards white.
QColor shadeTowards(const QColor& color, const QColor& end, double bound)
{
    const bool down = luminance(end) < bound;
    const auto passes = [&](const QColor& c) { return down ? luminance(c) <= bound : luminance(c) >= bound; };
    const auto mix = [&](double t) {
        return QColor::fromRgbF(float(color.redF() + (end.redF() - color.redF()) * t),
                                float(color.greenF() + (end.greenF() - color.greenF()) * t),
                                float(color.blueF() + (end.blueF() - color.blueF()) * t));
    };
    if (passes(color))
        return QColor::fromRgbF(color.redF(), color.greenF(), color.blueF());
    double within = 1;  // passes
    double short_ = 0;  // does not
    for (int step = 0; step < 16; ++step) {
        const double middle = (within + short_) / 2;
        (passes(mix(middle)) ? within : short_) = middle;
    }
    return mix(within);
}

// The ring's two bands. What lies under the ring, of luminance L, differs from the dark band by
// (L + 0.05) / 0.065 and from the light one by 0.9 / (L + 0.05): 3:1 or more from the dark band
// when L >= 0.145, from the light band when L <= 0.25, so from one of them whatever it is.
constexpr double kDarkBand = 0.015;
constexpr double kLightBand = 0.85;
constexpr qreal kBandWidth = 2;
constexpr qreal kEdgeInset = 1;

}  // namespace

QColor focusRingEdgeColor(const QColor& color)
{
    return shadeTowards(color, Qt::black, kDarkBand);
}

void paintFocusRing(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius, const QColor& color)
{
    if (!showsFocusRing(widget))
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setOpacity(1);
    // A dark band and a light one inside it, both of the ring's colour: the ring stands out from
    // whatever it is drawn over (a gradient, a photo, either appearance). They start a point in
    // from the edge, on the control's own fill rather than on its softened outline.
    const auto band = [&](const QColor& shade, qreal inset) {
        const QRectF line = rect.adjusted(inset, inset, -inset, -inset);
        if (line.width() <= 0 || line.height() <= 0)
            return;
        const qreal corner = std::max<qreal>(0, radius - inset);
        painter.setPen(QPen(shade, kBandWidth));
        painter.drawRoundedRect(line, corner, corner);
    };
    band(focusRingEdgeColor(color), kEdgeInset + kBandWidth / 2);
    band(shadeTowards(color, Qt::white, kLightBand), kEdgeInset + kBandWidth * 3 / 2);
    painter.restore();
}

void followFocusInput()
{
    focusRingRule();
}

void setKeyRule(KeyRule rule)
{
    focusRingRule().keyRule = rule;
}

void setWindowKeyRule(WindowKeyRule rule)
{
    focusRingRule().windowKeyRule = rule;
}

bool movesAbout(const QWidget* receiver, const QKeyEvent* key)
{
    switch (key->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A line of text is sent off with Return; a text of many lines takes it as a new line.
        return !qobject_cast<const QTextEdit*>(receiver) && !qobject_cast<const QPlainTextEdit*>(receiver);
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_Select:
        return !receiver->testAttribute(Qt::WA_InputMethodEnabled);  // not the caret or a blank
    default:
        return false;
    }
}

namespace {

class FocusRingLayer : public QWidget {
public:
    FocusRingLayer(QWidget* control, std::function<QRectF()> rect, qreal radius, std::function<QColor()> color)
        : QWidget(control), m_rect(std::move(rect)), m_radius(radius), m_color(std::move(color))
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        view::fillParent(this);
        raise();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The control's focus changes repaint it, and with it this layer over it.
        if (!a11y::showsFocusRing(parentWidget()))
            return;
        QPainter p(this);
        a11y::paintFocusRing(p, parentWidget(), m_rect(), m_radius, m_color());
    }

private:
    std::function<QRectF()> m_rect;
    qreal m_radius;
    std::function<QColor()> m_color;
};

}  // namespace

QWidget* addFocusRingLayer(QWidget* control, std::function<QRectF()> rect, qreal radius, std::function<QColor()> color)
{
    if (!control || !rect || !color)
        return nullptr;
    auto* layer = new FocusRingLayer(control, std::move(rect), radius, std::move(color));
    layer->show();
    return layer;
}

// Handing the focus on.
namespace {

constexpr char kPreferredFocus[] = "_ferrow_a11y_preferredFocus";

// Whether `widget` takes typed text: it takes input-method text, or it is one of Qt's fields.
bool isTextField(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

}  // namespace

namespace detail {

bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled();
}

bool holds(const QWidget* outer, const QWidget* widget)
{
    return widget && (outer == widget || outer->isAncestorOf(widget));
}

QWidget* firstControl(QWidget* region, bool passFields, const QWidget* besides)
{
    QList<QWidget*> stops = view::tabStops(region);
    if (besides)
        stops.removeIf([besides](const QWidget* stop) { return holds(besides, stop); });
    for (QWidget* stop : stops) {
        if (stop->property(kPreferredFocus).toBool())
            return stop;
    }
    for (QWidget* stop : stops) {
        if (!passFields || !isTextField(stop))
            return stop;
    }
    return nullptr;
}

bool isPreferred(const QWidget* widget)
{
    return widget->property(kPreferredFocus).toBool();
}

bool awaitsPreferred(const QWidget* overlay)
{
    const QList<QWidget*> inside = overlay->findChildren<QWidget*>();
    return std::any_of(inside.cbegin(), inside.cend(),
                       [](const QWidget* w) { return isPreferred(w) && w->isHidden() && w->isEnabled(); });
}

}  // namespace detail

namespace {

// Hands the focus from an overlay that held it itself, waiting, to the control it marked with
// setPreferredFocus() when that shows.
class PreferredFocusWatch : public QObject {
public:
    explicit PreferredFocusWatch(QWidget* target) : QObject(target) { target->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched == parent()) {
            auto* target = static_cast<QWidget*>(watched);
            QWidget* overlay = a11y::activeOverlay(target);
            if (overlay && overlay->isAncestorOf(target) && overlay->window()->focusWidget() == overlay
                && a11y::detail::canTakeFocus(target))
                target->setFocus(Qt::OtherFocusReason);
        }
        return false;
    }
};

}  // namespace

void setPreferredFocus(QWidget* target)
{
    if (!target || detail::isPreferred(target))
        return;
    target->setProperty(kPreferredFocus, true);
    new PreferredFocusWatch(target);
}

bool focusFirstControl(QWidget* region)
{
    if (!region)
        return false;
    QWidget* target = detail::firstControl(region, true);
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool handFocus(QWidget* opener, QWidget* region)
{
    if (!keyboardFocusShown())
        return false;
    if (opener && (!region || opener->window() == region->window()) && detail::canTakeFocus(opener) && !isCovered(opener)) {
        opener->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return focusFirstControl(region);
}

}  // namespace a11y
