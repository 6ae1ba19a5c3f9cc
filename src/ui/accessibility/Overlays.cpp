#include "ui/accessibility/Overlays.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include "ui/accessibility/Focus.h"
#include "ui/accessibility/Reader.h"

using a11y::detail::announce;
using a11y::detail::canTakeFocus;
using a11y::detail::firstControl;
using a11y::detail::holds;

namespace {

constexpr char kModal[] = "_ferrow_a11y_modal";
constexpr char kModalDisengaged[] = "_ferrow_a11y_modalDisengaged";

// Whether `a` is drawn above `b`: the one inside the other lies above it; otherwise, under their
// nearest common ancestor, the branch that stands later among its children (raised last) does.
bool drawnAbove(const QWidget* a, const QWidget* b)
{
    if (a == b || a->isAncestorOf(b))
        return false;
    if (b->isAncestorOf(a))
        return true;
    QList<const QWidget*> fromA;
    QList<const QWidget*> fromB;
    for (const QWidget* w = a; w; w = w->parentWidget())
        fromA.prepend(w);
    for (const QWidget* w = b; w; w = w->parentWidget())
        fromB.prepend(w);
    qsizetype shared = 0;
    while (shared < fromA.size() && shared < fromB.size() && fromA[shared] == fromB[shared])
        ++shared;
    if (shared == 0)
        return false;  // no common ancestor: neither covers the other
    const QObjectList& siblings = fromA[shared - 1]->children();
    return siblings.indexOf(const_cast<QWidget*>(fromA[shared])) > siblings.indexOf(const_cast<QWidget*>(fromB[shared]));
}

// One overlay made modal. It lives as the overlay's child, watches the overlay being shown and
// hidden, and is engaged while the overlay is shown; of the engaged overlays of a window, the one
// drawn on top is in force.
class ModalScope;

QList<ModalScope*>& scopes()
{
    static QList<ModalScope*> list;
    return list;
}

class ModalScope : public QObject {
public:
    // `covering`: the overlay covers its parent only (a11y::makeCovering), not the whole window.
    ModalScope(QWidget* overlay, bool covering) : QObject(overlay), m_overlay(overlay), m_covering(covering)
    {
        setObjectName(QStringLiteral("a11y::makeModal"));
        scopes().append(this);
        overlay->installEventFilter(this);
        // Emitted before the overlay's children go: the focus can still be handed back then.
        connect(overlay, &QObject::destroyed, this, [this] { deactivate(false); });
        if (overlay->isVisible() && isEngaged())
            activate();
    }
    ~ModalScope() override { scopes().removeAll(this); }

    bool isActive() const { return m_active; }
    bool isCovering() const { return m_covering; }
    // Whether this overlay, covering its parent, lies over `widget` now.
    bool covers(const QWidget* widget) const
    {
        const QWidget* screen = m_overlay->parentWidget();
        return m_active && m_covering && screen && widget && widget != screen && screen->isAncestorOf(widget)
               && !holds(m_overlay, widget) && drawnAbove(m_overlay, widget);
    }
    bool isEngaged() const { return !m_overlay->property(kModalDisengaged).toBool(); }

    // Follows a change of the overlay's engagement (setModalEngaged).
    void engagementChanged()
    {
        if (isEngaged() && m_overlay->isVisible())
            activate();
        else if (!isEngaged())
            deactivate(true);
    }
    QWidget* overlay() const { return m_overlay; }
    QWidget* returnFocus() const { return m_returnFocus; }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A minimised window hides its children spontaneously; they stay shown for the app.
        if (watched == m_overlay && !event->spontaneous()) {
            if (event->type() == QEvent::Show && isEngaged())
                activate();
            else if (event->type() == QEvent::Hide)
                deactivate(true);
            else if (event->type() == QEvent::ZOrderChange && m_active && !m_covering)
                takeOverIfOnTop();  // raised over the one in force, it is in force now
        }
        return false;
    }

    static void focusInto(QWidget* overlay)
    {
        QWidget* target = firstControl(overlay, false);
        if (target && !a11y::detail::isPreferred(target) && a11y::detail::awaitsPreferred(overlay))
            target = nullptr;  // it holds the focus itself until its own control shows
        (target ? target : overlay)->setFocus(Qt::OtherFocusReason);
    }

private:
    void activate()
    {
        if (m_active)
            return;
        m_active = true;
        QWidget* window = m_overlay->window();
        if (window != m_window) {
            disconnect(m_windowWatch);
            m_window = window;
            m_windowGone = false;
            m_windowWatch = connect(window, &QObject::destroyed, this, [this] { m_windowGone = true; });
        }
        if (m_covering) {
            coverScreen();
            return;
        }
        if (a11y::activeOverlay(m_overlay) != m_overlay) {
            // Shown under the overlay in force: it waits. When it goes, the focus goes back to
            // where it was before any of the overlays above it took it.
            m_returnFocus = focusBeforeOverlays(window->focusWidget());
            return;
        }
        takeOver();
    }

    // In force now: it takes the focus, and readers see it.
    void takeOver()
    {
        QWidget* focus = m_overlay->window()->focusWidget();
        m_returnFocus = holds(m_overlay, focus) ? nullptr : focus;
        announceTree();
        focusInto(m_overlay);
    }

    // Covering its screen: readers see it in place of what it covers, and the focus under it (or
    // nowhere) moves into it. Focus outside the screen (on a tab bar) stays where it is, and so does
    // the focus of an overlay over the whole window.
    void coverScreen()
    {
        announceTree();
        QWidget* focus = m_overlay->window()->focusWidget();
        if (a11y::activeOverlay(m_overlay) && a11y::isCovered(m_overlay))
            return;
        if (focus && !covers(focus))
            return;
        m_returnFocus = focus;
        focusInto(m_overlay);
    }

    void takeOverIfOnTop()
    {
        const QWidget* focus = m_overlay->window()->focusWidget();
        if (a11y::activeOverlay(m_overlay) == m_overlay && !holds(m_overlay, focus))
            takeOver();
    }

    // Where `focus` stood before the engaged overlays holding it took it.
    static QWidget* focusBeforeOverlays(QWidget* focus)
    {
        for (int guard = 0; focus && guard < 64; ++guard) {
            const ModalScope* holder = nullptr;
            for (const ModalScope* scope : std::as_const(scopes())) {
                if (scope->isActive() && !scope->isCovering() && holds(scope->overlay(), focus)) {
                    holder = scope;
                    break;
                }
            }
            if (!holder)
                break;
            focus = holder->returnFocus();
        }
        return focus;
    }

    // `alive`: the overlay is hidden, not being destroyed.
    void deactivate(bool alive)
    {
        if (!m_active)
            return;
        m_active = false;
        if (alive)
            announceTree();
        if (m_windowGone || !m_window)
            return;
        QWidget* window = m_window;
        QWidget* focus = window->focusWidget();
        if (focus && !holds(m_overlay, focus))
            return;  // the focus is elsewhere already
        QWidget* back = m_returnFocus;
        if (m_covering) {
            // The screen it covered is in reach again: the focus goes back to where it was under
            // it, else to the screen's first control. A screen going off screen takes it along.
            QWidget* screen = m_overlay->parentWidget();
            if (!screen || !screen->isVisible())
                return;
            if (!back || back->window() != window || !canTakeFocus(back) || a11y::isCovered(back))
                back = view::nextTabStop(screen, nullptr, true, [](const QWidget* w) { return a11y::isCovered(w); });
        }
        if (back && back->window() == window && canTakeFocus(back) && !a11y::isCovered(back))
            back->setFocus(Qt::OtherFocusReason);
        else if (QWidget* next = a11y::activeOverlay(window))
            focusInto(next);
        if (!holds(m_overlay, window->focusWidget()))
            return;
        // Where it was is nowhere or gone (or what should take it cannot): from the keyboard the
        // first control of what shows gets it (see handFocus()), else nothing does. It does not
        // stay here for Qt to move on as if Tab had been pressed (a search field would wake up).
        QWidget* first = a11y::keyboardFocusShown() ? firstControl(window, true, m_overlay) : nullptr;
        if (first)
            first->setFocus(Qt::OtherFocusReason);
        else
            window->focusWidget()->clearFocus();
    }

    // The containers on the way to the overlay show other children now.
    void announceTree()
    {
        for (QWidget* w = m_overlay->parentWidget(); w; w = w->parentWidget())
            announce(w, QAccessible::ObjectReorder);
    }

    QWidget* m_overlay;
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_windowWatch;
    QPointer<QWidget> m_returnFocus;
    bool m_covering = false;
    bool m_active = false;
    bool m_windowGone = false;
};

void makeOverlay(QWidget* overlay, bool covering)
{
    if (!overlay || overlay->property(kModal).toBool())
        return;
    a11y::install();
    overlay->setProperty(kModal, true);
    if (!a11y::detail::hasRole(overlay))
        a11y::setRole(overlay, QAccessible::Dialog);
    new ModalScope(overlay, covering);
}

}  // namespace

namespace a11y {

namespace detail {

// The overlay covering its screen that lies over `widget`, or null.
QWidget* coveringOverlay(const QWidget* widget)
{
    for (const ModalScope* scope : std::as_const(scopes())) {
        if (scope->covers(widget))
            return scope->overlay();
    }
    return nullptr;
}

// Focus that lands under the overlay in force (a screen under it focusing itself, say) is put
// back: where it came from when that lies inside the overlay, else into the overlay.
void guardFocus(QWidget* old, QWidget* now)
{
    static bool busy = false;
    if (!now || busy)
        return;
    QWidget* overlay = a11y::activeOverlay(now);
    if (!overlay || holds(overlay, now))
        overlay = coveringOverlay(now);
    if (!overlay)
        return;
    busy = true;
    if (holds(overlay, old) && canTakeFocus(old))
        old->setFocus(Qt::OtherFocusReason);
    else
        ModalScope::focusInto(overlay);
    busy = false;
}

}  // namespace detail

void makeModal(QWidget* overlay)
{
    makeOverlay(overlay, false);
}

void makeCovering(QWidget* overlay)
{
    makeOverlay(overlay, true);
}

void setModalEngaged(QWidget* overlay, bool engaged)
{
    if (!overlay || overlay->property(kModalDisengaged).toBool() == !engaged)
        return;
    overlay->setProperty(kModalDisengaged, !engaged);
    for (ModalScope* scope : std::as_const(scopes())) {
        if (scope->overlay() == overlay)
            scope->engagementChanged();
    }
}

QWidget* activeOverlay(const QWidget* widget)
{
    if (!widget)
        return nullptr;
    const QWidget* window = widget->window();
    QWidget* top = nullptr;
    for (const ModalScope* scope : std::as_const(scopes())) {
        if (scope->isActive() && !scope->isCovering() && scope->overlay()->window() == window
            && (!top || drawnAbove(scope->overlay(), top)))
            top = scope->overlay();
    }
    return top;
}

bool isCovered(const QWidget* widget)
{
    const QWidget* overlay = activeOverlay(widget);
    return (overlay && !holds(overlay, widget)) || detail::coveringOverlay(widget);
}

}  // namespace a11y
