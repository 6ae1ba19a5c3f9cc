#pragma once

#include <QAccessible>
#include <QAccessibleInterface>
#include <QApplication>
#include <QMetaEnum>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

#include <functional>
#include <utility>

// What a screen reader meets in a widget tree, read through the same accessible interfaces the
// desktop's accessibility bus serves: every node it can reach from a widget, what each node is and
// is called, and what a reader would stumble over.
namespace reader {

struct Node {
    QAccessibleInterface* iface = nullptr;
    QString path;  // the roles and names from the start down to the node
    int depth = 0;

    QAccessible::Role role() const { return iface->role(); }
    QString name() const { return iface->text(QAccessible::Name); }
    QAccessible::State state() const { return iface->state(); }
    QWidget* widget() const { return qobject_cast<QWidget*>(iface->object()); }
};

inline QString roleName(QAccessible::Role role)
{
    return QString::fromLatin1(QMetaEnum::fromType<QAccessible::Role>().valueToKey(role));
}

// Roles a reader offers to act on.
inline bool isControl(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::SpinBox:
    case QAccessible::ComboBox:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::MenuItem:
    case QAccessible::Dial:
        return true;
    default:
        return false;
    }
}

inline QString describe(QAccessibleInterface* iface)
{
    return QStringLiteral("%1[%2]").arg(roleName(iface->role()), iface->text(QAccessible::Name));
}

// Every node a reader reaches from `start` (itself included), depth first, leaving out what
// is invisible and all it holds.
inline QList<Node> nodes(QAccessibleInterface* start)
{
    QList<Node> out;
    std::function<void(QAccessibleInterface*, const QString&, int)> walk = [&](QAccessibleInterface* iface,
                                                                                const QString& above, int depth) {
        if (!iface || iface->state().invisible || depth > 64)
            return;
        const QString path = above.isEmpty() ? describe(iface) : above + QLatin1Char('/') + describe(iface);
        out.append({iface, path, depth});
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i), path, depth + 1);
    };
    walk(start, QString(), 0);
    return out;
}
inline QList<Node> nodes(QWidget* start)
{
    return nodes(QAccessible::queryAccessibleInterface(start));
}
// Every node a reader reaches from the application's root, as a reader starts.
inline QList<Node> fromRoot()
{
    return nodes(QAccessible::queryAccessibleInterface(qApp));
}

// The nodes under `start` of `role`, and named `name` when one is given.
inline QList<Node> find(QWidget* start, QAccessible::Role role, const QString& name = QString())
{
    QList<Node> out;
    for (const Node& node : nodes(start)) {
        if (node.role() == role && (name.isNull() || node.name() == name))
            out.append(node);
    }
    return out;
}

// Whether a reader meets `widget` under `start`.
inline bool reaches(QWidget* start, const QWidget* widget)
{
    for (const Node& node : nodes(start)) {
        if (node.iface->object() == widget)
            return true;
    }
    return false;
}

// What a reader stumbles over under `start`: controls, pictures and focusable things without a
// name, labels without text, bare nameless elements, and nodes whose parent does not know them.
inline QStringList problems(QAccessibleInterface* start)
{
    QStringList out;
    for (const Node& node : nodes(start)) {
        QAccessibleInterface* iface = node.iface;
        const QAccessible::Role role = iface->role();
        const bool nameless = iface->text(QAccessible::Name).trimmed().isEmpty();
        const int children = iface->childCount();
        if (nameless) {
            if (isControl(role))
                out << QStringLiteral("nameless control: ") + node.path;
            else if (role == QAccessible::Graphic)
                out << QStringLiteral("nameless picture: ") + node.path;
            else if (role == QAccessible::StaticText)
                out << QStringLiteral("empty label: ") + node.path;
            else if (iface->state().focusable)
                out << QStringLiteral("nameless focusable element: ") + node.path;
            else if (children == 0 && iface->text(QAccessible::Value).isEmpty())
                out << QStringLiteral("nameless element: ") + node.path;
        }
        for (int i = 0; i < children; ++i) {
            QAccessibleInterface* child = iface->child(i);
            if (!child || child->parent() == nullptr || child->parent()->object() != iface->object()
                || iface->indexOfChild(child) != i)
                out << QStringLiteral("broken link to child %1 of ").arg(i) + node.path;
        }
    }
    return out;
}

inline QStringList problems(QWidget* start)
{
    return problems(QAccessible::queryAccessibleInterface(start));
}

// The tree as text, one node a line, for a failure message.
inline QString dump(QWidget* start)
{
    QStringList lines;
    for (const Node& node : nodes(start))
        lines << QString(2 * node.depth, QLatin1Char(' ')) + describe(node.iface);
    return lines.join(QLatin1Char('\n'));
}

// The problems under `start` followed by the tree they were found in, for a failure message;
// empty when there are none.
inline QString report(QWidget* start)
{
    const QStringList found = problems(start);
    return found.isEmpty() ? QString() : found.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") + dump(start);
}

// What readers are told while it lives: every accessibility event raised, as the desktop's bridge
// receives them. Readers are turned on for the rest of the run (the offscreen platform starts with
// them off, as a desktop without a reader does: no event is raised at all then). One at a time.
class Heard {
public:
    Heard()
    {
        if (QPlatformAccessibility* platform = QGuiApplicationPrivate::platformIntegration()->accessibility())
            platform->setActive(true);
        current() = this;
        m_previous = QAccessible::installUpdateHandler(&Heard::record);
    }
    ~Heard()
    {
        QAccessible::installUpdateHandler(m_previous);
        current() = nullptr;
    }
    Heard(const Heard&) = delete;
    Heard& operator=(const Heard&) = delete;

    // How many events of `type` were raised for `object`.
    int count(const QObject* object, QAccessible::Event type) const
    {
        int n = 0;
        for (const auto& [source, kind] : m_events)
            n += source == object && kind == type ? 1 : 0;
        return n;
    }
    // The objects an event of `type` was raised for, in order.
    QList<QObject*> sources(QAccessible::Event type) const
    {
        QList<QObject*> out;
        for (const auto& [source, kind] : m_events)
            if (kind == type && source)
                out << source.data();
        return out;
    }
    void clear() { m_events.clear(); }

private:
    static Heard*& current()
    {
        static Heard* heard = nullptr;
        return heard;
    }
    static void record(QAccessibleEvent* event)
    {
        if (current())
            current()->m_events.append({QPointer<QObject>(event->object()), event->type()});
    }

    QList<std::pair<QPointer<QObject>, QAccessible::Event>> m_events;
    QAccessible::UpdateHandler m_previous = nullptr;
};

}  // namespace reader
