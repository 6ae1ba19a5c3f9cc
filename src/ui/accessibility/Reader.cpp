#include "ui/accessibility/Reader.h"

#include <QAbstractButton>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QQueue>

#include "ui/accessibility/Focus.h"
#include "ui/accessibility/Keys.h"
#include "ui/accessibility/Overlays.h"
#include "ui/assets/BundledPicture.h"

namespace {

// What the helpers set, kept on the widget itself so that it goes with it.
constexpr char kRole[] = "_ferrow_a11y_role";
constexpr char kHidden[] = "_ferrow_a11y_hidden";
constexpr char kSelected[] = "_ferrow_a11y_selected";

// Whether `widget` needs our interface whatever its class.
bool hasOverride(const QWidget* widget)
{
    return widget->property(kRole).isValid() || widget->property(kSelected).isValid()
           || widget->property(kHidden).toBool();
}

// A reader's press of `button`, as the keyboard's Return on it: the button takes the focus first
// (where a reader acts is where the keyboard is), the input counts as the keyboard's, and the
// button is clicked. Whatever the press opens, closes, pushes or disables then hands the focus on
// as after a key (a11y::handFocus), so the reader is told where they are.
void pressForReader(QAbstractButton* button)
{
    if (!button->isEnabled())
        return;
    a11y::noteKeyboardInput();
    if (button->focusPolicy() != Qt::NoFocus && button->isVisible() && !a11y::isCovered(button))
        button->setFocus(Qt::OtherFocusReason);
    button->click();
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
        if (a11y::activeOverlay(w) == w)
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
            pressForReader(button);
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
        if (child->isWindow() || (onPath && child != onPath) || a11y::isHidden(child) || a11y::detail::coveringOverlay(child))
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

// Every button gets ours, at its own class, so that a reader's press goes through
// pressForReader().
bool isButton(const QString& className, const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) && className == QLatin1String(widget->metaObject()->className());
}

// Open popups (a menu, a list: windows of their own that a control opened), in the order they
// were made.
QList<QWidget*> openPopups()
{
    QList<QWidget*> out;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::Popup && window->isVisible())
            out.append(window);
    }
    return out;
}

// The application as readers start from it: its windows, as Qt lists them, and then the popups
// open now (the Identity tab's menus), which Qt leaves out although each names the application as
// its parent. Readers find a menu's items by role and name while it is open.
class ApplicationAccessible : public QAccessibleApplication {
public:
    int childCount() const override { return QAccessibleApplication::childCount() + int(openPopups().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int windows = QAccessibleApplication::childCount();
        if (index < windows)
            return QAccessibleApplication::child(index);
        const QList<QWidget*> popups = openPopups();
        return index - windows < popups.size() ? QAccessible::queryAccessibleInterface(popups.at(index - windows)) : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const int index = QAccessibleApplication::indexOfChild(child);
        if (index >= 0 || !child)
            return index;
        const qsizetype popup = openPopups().indexOf(qobject_cast<QWidget*>(child->object()));
        return popup < 0 ? -1 : QAccessibleApplication::childCount() + int(popup);
    }
};

// Tells readers that the application's children change as a popup opens or closes.
class PopupWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() == QEvent::Show || event->type() == QEvent::Hide) && watched->isWidgetType()) {
            const auto* widget = static_cast<QWidget*>(watched);
            if (widget->isWindow() && widget->windowType() == Qt::Popup)
                a11y::detail::announce(qApp, QAccessible::ObjectReorder);
        }
        return false;
    }
};

QAccessibleInterface* factory(const QString& className, QObject* object)
{
    if (object && object == qApp && className == QLatin1String(object->metaObject()->className()))
        return new ApplicationAccessible;
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* widget = static_cast<QWidget*>(object);
    // Asked for each class from the most derived one up, before Qt's own factory: an override
    // takes the widget at its own class, a button too, a plain container reaches QWidget.
    if (hasOverride(widget))
        return new WidgetAccessible(widget, false);
    if (className == QLatin1String("QWidget") || isButton(className, widget))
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

namespace detail {

void announce(QObject* object, QAccessible::Event type)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent event(object, type);
    QAccessible::updateAccessibility(&event);
}

bool hasRole(const QWidget* widget)
{
    return widget->property(kRole).isValid();
}

}  // namespace detail

void install()
{
    static bool factoryInstalled = false;
    if (!factoryInstalled) {
        QAccessible::installFactory(factory);
        factoryInstalled = true;
        // The application's interface, when something asked for it before, is made anew as ours.
        if (qApp) {
            QAccessibleInterface* app = QAccessible::queryAccessibleInterface(qApp);
            if (app && !dynamic_cast<ApplicationAccessible*>(app))
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(app));
        }
    }
    static bool guardConnected = false;
    if (!guardConnected && qApp) {
        QObject::connect(qApp, &QApplication::focusChanged, qApp, detail::guardFocus);
        auto* popups = new PopupWatch;
        popups->setParent(qApp);
        qApp->installEventFilter(popups);
        followKeys();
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
        detail::announce(widget->parentWidget(), QAccessible::ObjectReorder);
}

void setHidden(QWidget* widget, bool hidden)
{
    if (!widget)
        return;
    const bool wasHidden = isHidden(widget);
    if (mark(widget, kHidden, hidden) && wasHidden != hidden && widget->parentWidget())
        detail::announce(widget->parentWidget(), QAccessible::ObjectReorder);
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
    install();
    // Shown anew: Qt tells readers of the showing, once; then its name and the alert itself.
    if (!alert->isHidden())
        alert->hide();
    alert->show();
    if (!alert->isVisible())
        return;  // not on screen: nothing to say
    detail::announce(alert, QAccessible::NameChanged);
    detail::announce(alert, QAccessible::Alert);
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

}  // namespace a11y
