#include "ui/accessibility/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QQueue>

#include "ui/assets/BundledPicture.h"
#include "ui/accessibility/Focus.h"
#include "ui/view/Appearance.h"
#include "ui/view/Geometry.h"

namespace {

// What the helpers set, kept on the widget itself so that it goes with it.
constexpr char kRole[] = "_ferrow_a11y_role";
constexpr char kHidden[] = "_ferrow_a11y_hidden";
constexpr char kSelected[] = "_ferrow_a11y_selected";
constexpr char kPreferredFocus[] = "_ferrow_a11y_preferredFocus";
constexpr char kModal[] = "_ferrow_a11y_modal";
constexpr char kModalDisengaged[] = "_ferrow_a11y_modalDisengaged";

// A button a widget names for a key, kept as the widget's child: a screen's back control
// (a11y::setBackControl), a dialog's default button (a11y::setDefaultButton).
constexpr char kBackMark[] = "a11y::backControl";
constexpr char kDefaultMark[] = "a11y::defaultButton";

class ButtonMark : public QObject {
public:
    ButtonMark(QWidget* owner, QAbstractButton* marked, const char* mark) : QObject(owner), button(marked)
    {
        setObjectName(QLatin1String(mark));
    }
    QPointer<QAbstractButton> button;
};

ButtonMark* markOf(const QObject* owner, const char* mark)
{
    return owner->findChild<ButtonMark*>(QLatin1String(mark), Qt::FindDirectChildrenOnly);
}

void setMark(QWidget* owner, QAbstractButton* button, const char* mark)
{
    delete markOf(owner, mark);
    if (button)
        new ButtonMark(owner, button, mark);
}

// Whether `widget` needs our interface whatever its class.
bool hasOverride(const QWidget* widget)
{
    return widget->property(kRole).isValid() || widget->property(kSelected).isValid()
           || widget->property(kHidden).toBool();
}

void announce(QObject* object, QAccessible::Event type)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

bool canTakeFocus(const QWidget* widget)
{
    return widget->isVisible() && widget->isEnabled();
}

bool holds(const QWidget* outer, const QWidget* widget)
{
    return widget && (outer == widget || outer->isAncestorOf(widget));
}

// Whether `widget` takes typed text: it takes input-method text, or it is one of Qt's fields.
bool isTextField(const QWidget* widget)
{
    return widget->testAttribute(Qt::WA_InputMethodEnabled) || qobject_cast<const QLineEdit*>(widget)
           || qobject_cast<const QTextEdit*>(widget) || qobject_cast<const QPlainTextEdit*>(widget);
}

// The control of `region` the focus goes to first: the stop marked with setPreferredFocus(), else
// the first stop in the order they stand (passing over text fields when `passFields`), none inside
// `besides` (an overlay on its way out); or null.
QWidget* firstControl(QWidget* region, bool passFields, const QWidget* besides = nullptr)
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

// The keys that act (a11y::actOnKey), for the focus rings' filter.
// The default button of the alert or sheet that holds `widget`, when it has a usable one.
QAbstractButton* dialogDefault(const QWidget* widget)
{
    for (const QWidget* w = widget->parentWidget(); w; w = w->parentWidget()) {
        if (const ButtonMark* mark = markOf(w, kDefaultMark)) {
            QAbstractButton* button = mark->button;
            return button && button->isVisible() && button->isEnabled() ? button : nullptr;
        }
    }
    return nullptr;
}

// Return and Enter on the focused button press it, once per key press (a key held down does
// not press again). In an alert or sheet with a default button they press the default one
// instead, unless the keyboard had moved the focus already (`ringShown`): what the ring marks
// is what the key presses.
bool pressesFocusedButton(QWidget* receiver, QKeyEvent* key, bool ringShown)
{
    if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || (key->modifiers() & ~Qt::KeypadModifier))
        return false;
    auto* button = qobject_cast<QAbstractButton*>(receiver);
    if (!button)
        return false;
    if (!ringShown) {
        QAbstractButton* fallback = dialogDefault(button);
        if (fallback && fallback != button)
            return false;  // the layer presses it (modal::pressDialogKey)
    }
    if (!key->isAutoRepeat() && button->isEnabled())
        button->click();
    key->accept();
    return true;
}

// Escape that has come up to a screen with a back control, no control inside having taken
// it, presses that control, unless an overlay covers the screen.
bool goesBack(QWidget* receiver, QKeyEvent* key)
{
    if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier)
        return false;
    const ButtonMark* control = markOf(receiver, kBackMark);
    QAbstractButton* back = control ? control->button.data() : nullptr;
    if (!back || !back->isVisible() || !back->isEnabled() || a11y::isCovered(receiver))
        return false;
    if (!key->isAutoRepeat())
        back->click();
    key->accept();
    return true;
}

// Our interface for plain containers and for widgets given a role, a selection mark or hidden.
class WidgetAccessible : public QAccessibleWidget {
public:
    // `fallback`: made for a plain container, not for an override.
    WidgetAccessible(QWidget* widget, bool fallback) : QAccessibleWidget(widget), m_fallback(fallback) {}

    bool isFallback() const { return m_fallback; }

    QAccessible::Role role() const override
    {
        const QVariant role = widget()->property(kRole);
        if (role.isValid())
            return static_cast<QAccessible::Role>(role.toInt());
        if (dynamic_cast<const BundledPicture*>(widget()))
            return QAccessible::Graphic;
        if (qobject_cast<const QAbstractButton*>(widget()))
            return QAccessible::Button;
        return QAccessibleWidget::role();
    }

    QString text(QAccessible::Text t) const override
    {
        QString text = QAccessibleWidget::text(t);
        if (t != QAccessible::Name || !text.isEmpty())
            return text;
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget()))
            return button->text();
        const QAccessible::Role r = role();
        if (r == QAccessible::Dialog || r == QAccessible::AlertMessage)
            return firstText(widget());
        return text;
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        const QWidget* w = widget();
        if (a11y::isHidden(w))
            state.invisible = true;
        const QVariant selected = w->property(kSelected);
        if (selected.isValid()) {
            // An item of a choice takes the focus through its group's keys.
            state.selectable = true;
            state.selected = selected.toBool();
            state.focusable = true;
        }
        if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
            state.pressed = button->isDown();
            if (button->isCheckable()) {
                state.checkable = true;
                state.checked = button->isChecked();
            }
        }
        if (w->property(kModal).toBool() && a11y::activeOverlay(w) == w)
            state.modal = true;
        return state;
    }

    int childCount() const override { return static_cast<int>(exposedChildren().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const QList<QWidget*> children = exposedChildren();
        return index >= 0 && index < children.size() ? QAccessible::queryAccessibleInterface(children.at(index)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!child)
            return -1;
        return static_cast<int>(exposedChildren().indexOf(qobject_cast<QWidget*>(child->object())));
    }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (qobject_cast<const QAbstractButton*>(widget()) && widget()->isEnabled())
            names.prepend(pressAction());
        return names;
    }

    void doAction(const QString& action) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && action == pressAction()) {
            if (button->isEnabled())
                button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // A plain container that carries nothing for a reader: no name, no role of its own, no
    // focus and nothing readable inside.
    bool isEmptyDecoration() const
    {
        const QWidget* w = widget();
        if (w->isWindow() || hasOverride(w) || role() != QAccessible::Client)
            return false;
        if (!w->accessibleName().isEmpty() || !w->accessibleDescription().isEmpty() || w->focusPolicy() != Qt::NoFocus)
            return false;
        return !hasExposedChild();
    }

private:
    // The widgets readers see under this one, in the order Qt lists them.
    QList<QWidget*> exposedChildren() const
    {
        QList<QWidget*> out;
        const QWidget* onPath = pathToOverlay();
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && isExposed(child, onPath))
                out.append(child);
        }
        return out;
    }

    bool hasExposedChild() const
    {
        const QWidget* onPath = pathToOverlay();
        for (QObject* object : widget()->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (child && isExposed(child, onPath))
                return true;
        }
        return false;
    }

    // While an overlay inside this widget is in force, the child that holds it; else null.
    const QWidget* pathToOverlay() const
    {
        const QWidget* overlay = a11y::activeOverlay(widget());
        if (!overlay || overlay == widget() || !widget()->isAncestorOf(overlay))
            return nullptr;
        const QWidget* path = overlay;
        while (path->parentWidget() != widget())
            path = path->parentWidget();
        return path;
    }

    static bool isExposed(QWidget* child, const QWidget* onPath)
    {
        if (child->isWindow() || (onPath && child != onPath) || a11y::isHidden(child) || coveringOverlay(child))
            return false;
        const auto* ours = dynamic_cast<const WidgetAccessible*>(QAccessible::queryAccessibleInterface(child));
        return !ours || !ours->isEmptyDecoration();
    }

    // The first non-empty text a label shows inside `root`, nearest first.
    static QString firstText(const QWidget* root)
    {
        QQueue<const QWidget*> queue;
        queue.enqueue(root);
        while (!queue.isEmpty()) {
            const QWidget* w = queue.dequeue();
            if (const auto* label = qobject_cast<const QLabel*>(w); label && label->isVisible()
                && !label->text().trimmed().isEmpty() && !a11y::isHidden(label))
                return label->text();
            for (QObject* object : w->children()) {
                if (auto* child = qobject_cast<const QWidget*>(object); child && !child->isWindow())
                    queue.enqueue(child);
            }
        }
        return {};
    }

    bool m_fallback;
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked for each class from the most derived one up, before Qt's own factory: an override
    // takes the widget at its own class, a plain container reaches QWidget.
    if (hasOverride(widget))
        return new WidgetAccessible(widget, false);
    if (className == QLatin1String("QWidget"))
        return new WidgetAccessible(widget, true);
    return nullptr;
}

// After an override changed: a widget that needs ours and has Qt's, or has ours only for an
// override it no longer has, gets a new interface from the factory.
void renewInterface(QWidget* widget)
{
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(widget);
    if (!iface)
        return;
    const auto* ours = dynamic_cast<const WidgetAccessible*>(iface);
    const bool stale = ours ? !ours->isFallback() && !hasOverride(widget) : hasOverride(widget);
    if (stale)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

// Sets the mark `key` on `widget`; false when it had that value already. A mark that comes or
// goes may take another interface.
bool mark(QWidget* widget, const char* key, const QVariant& value)
{
    a11y::install();
    if (widget->property(key) == value)
        return false;
    widget->setProperty(key, value);
    renewInterface(widget);
    return true;
}

}  // namespace

namespace a11y {

void install()
{
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        QAccessible::installFactory(factory);
        factoryInstalled = true;
    }
    static bool guardConnected = false;
    if (!guardConnected && qApp) {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, guardFocus);
        followFocusInput();
        guardConnected = true;
    }
}

void name(QWidget* widget, const QString& name, const QString& description)
{
    if (!widget)
        return;
    install();
    const bool wasHidden = isHidden(widget);
    widget->setAccessibleName(name);
    if (!description.isNull())
        widget->setAccessibleDescription(description);
    if (wasHidden != isHidden(widget) && widget->parentWidget())
        announce(widget->parentWidget(), QAccessible::ObjectReorder);
}

void setHidden(QWidget* widget, bool hidden)
{
    if (!widget)
        return;
    const bool wasHidden = isHidden(widget);
    if (mark(widget, kHidden, hidden) && wasHidden != hidden && widget->parentWidget())
        announce(widget->parentWidget(), QAccessible::ObjectReorder);
}

bool isHidden(const QWidget* widget)
{
    const QVariant hidden = widget->property(kHidden);
    if (hidden.isValid())
        return hidden.toBool();
    return dynamic_cast<const BundledPicture*>(widget) && widget->accessibleName().isEmpty();
}

void alert(QWidget* alert)
{
    if (!alert)
        return;
    announce(alert, QAccessible::ObjectShow);
    announce(alert, QAccessible::NameChanged);
    announce(alert, QAccessible::Alert);
}

void setRole(QWidget* widget, QAccessible::Role role)
{
    if (widget)
        mark(widget, kRole, static_cast<int>(role));
}

void setSelected(QWidget* widget, bool selected)
{
    if (!widget || !mark(widget, kSelected, selected))
        return;
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.selected = true;
        QAccessibleStateChangeEvent event(widget, changed);
        QAccessible::updateAccessibility(&event);
    }
}

namespace {

void makeOverlay(QWidget* overlay, bool covering)
{
    if (!overlay || overlay->property(kModal).toBool())
        return;
    a11y::install();
    overlay->setProperty(kModal, true);
    if (!overlay->property(kRole).isValid())
        a11y::setRole(overlay, QAccessible::Dialog);
    new ModalScope(overlay, covering);
}

}  // namespace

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

void setPreferredFocus(QWidget* target)
{
    if (target)
        target->setProperty(kPreferredFocus, true);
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
    return (overlay && !holds(overlay, widget)) || coveringOverlay(widget);
}

bool focusFirstControl(QWidget* region)
{
    if (!region)
        return false;
    QWidget* target = firstControl(region, true);
    if (!target)
        return false;
    target->setFocus(Qt::OtherFocusReason);
    return true;
}

bool handFocus(QWidget* opener, QWidget* region)
{
    if (!keyboardFocusShown())
        return false;
    if (opener && (!region || opener->window() == region->window()) && canTakeFocus(opener) && !isCovered(opener)) {
        opener->setFocus(Qt::OtherFocusReason);
        return true;
    }
    return focusFirstControl(region);
}

void setBackControl(QWidget* screen, QAbstractButton* back)
{
    if (!screen)
        return;
    install();
    setMark(screen, back, kBackMark);
}

void setDefaultButton(QWidget* dialog, QAbstractButton* button)
{
    if (dialog)
        setMark(dialog, button, kDefaultMark);
}

bool actOnKey(QWidget* receiver, QKeyEvent* key, bool ringShown)
{
    return pressesFocusedButton(receiver, key, ringShown) || goesBack(receiver, key);
}

}  // namespace a11y
