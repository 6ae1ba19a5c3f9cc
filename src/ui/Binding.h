#pragma once

#include <QMetaMethod>
#include <QMetaProperty>
#include <QObject>
#include <QVariant>

#include <functional>
#include <utility>

// A value that a view reads and writes but does not own: the owner keeps it, the view is handed a
// binding to it, and hears when it changes. Bindings are made from a Qt property with a changed
// signal (the usual case: a view model's published property), from a `State` (a value of the
// owner's own), or as a constant. All of it is for the GUI thread.

// A value of an owner's own, with a changed signal: for state that a view model does not hold.
class State : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChanged)
public:
    explicit State(QVariant initial = {}, QObject* parent = nullptr) : QObject(parent), m_value(std::move(initial)) {}
    QVariant value() const { return m_value; }
    void setValue(const QVariant& value)
    {
        if (value == m_value)
            return;
        m_value = value;
        emit valueChanged();
    }
signals:
    void valueChanged();

private:
    QVariant m_value;
};

namespace binding_detail {
// Runs a function when a signal fires; lives as a child of the listener, so it goes with it.
class Relay : public QObject {
    Q_OBJECT
public:
    Relay(QObject* parent, std::function<void()> run) : QObject(parent), m_run(std::move(run)) {}
public slots:
    void fire()
    {
        if (m_run)
            m_run();
    }

private:
    std::function<void()> m_run;
};
}  // namespace binding_detail

template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;

    Binding() = default;
    // `notifier`'s signal `changed` (a QMetaMethod of a signal) fires when the value changes.
    Binding(Getter get, Setter set, QObject* notifier = nullptr, QMetaMethod changed = {})
        : m_get(std::move(get)), m_set(std::move(set)), m_notifier(notifier), m_changed(changed)
    {
    }

    // A read-only value; writes are dropped.
    static Binding constant(T value)
    {
        return Binding([value] { return value; }, [](const T&) {});
    }

    // The Qt property `name` of `object`, which must have a NOTIFY signal to be watched.
    static Binding property(QObject* object, const char* name)
    {
        const QMetaObject* meta = object->metaObject();
        const QMetaProperty prop = meta->property(meta->indexOfProperty(name));
        return Binding(
            [object, prop] { return prop.read(object).template value<T>(); },
            [object, prop](const T& v) { prop.write(object, QVariant::fromValue(v)); }, object,
            prop.hasNotifySignal() ? prop.notifySignal() : QMetaMethod());
    }

    static Binding of(State* state)
    {
        return property(state, "value");
    }

    bool isValid() const { return bool(m_get); }
    T get() const { return m_get ? m_get() : T{}; }
    void set(const T& value) const
    {
        if (m_set)
            m_set(value);
    }

    // Calls `onChange` whenever the value changes, for as long as `listener` lives.
    void watch(QObject* listener, std::function<void()> onChange) const
    {
        if (!m_notifier || !m_changed.isValid() || !listener)
            return;
        auto* relay = new binding_detail::Relay(listener, std::move(onChange));
        const int fire = relay->metaObject()->indexOfSlot("fire()");
        QObject::connect(m_notifier, m_changed, relay, relay->metaObject()->method(fire));
    }

private:
    Getter m_get;
    Setter m_set;
    QObject* m_notifier = nullptr;
    QMetaMethod m_changed;
};
