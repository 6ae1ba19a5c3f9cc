#pragma once

#include <QObject>
#include <QPointer>
#include <QVariant>

#include <concepts>
#include <functional>
#include <type_traits>
#include <utility>

// A value that a view reads and writes but does not own: the owner keeps it, the view is handed a
// binding to it, and hears when it changes. Bindings are made from an object's getter, setter and
// changed signal (the usual case: a view model's published property), from a `State` (a value of
// the owner's own), or as a constant. The getter, setter and signal are member pointers, so a
// binding to a member that does not exist, or of another type, does not compile. All of it is for
// the GUI thread.

// A value of an owner's own, with a changed signal: for state that a view model does not hold.
class State : public QObject {
    Q_OBJECT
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

    // The value as a `T` (a default `T` when it holds something else), and a `T` written.
    template <class T>
    T get() const
    {
        return m_value.value<T>();
    }
    template <class T>
    void set(const T& value)
    {
        setValue(QVariant::fromValue(value));
    }

signals:
    void valueChanged();

private:
    QVariant m_value;
};

namespace binding_detail {

// `Get`, called on an `Object`, gives something a `T` can be made from.
template <class Get, class Object, class T>
concept GetterOf = std::invocable<Get, Object*> && std::convertible_to<std::invoke_result_t<Get, Object*>, T>;

// `Set`, called on an `Object`, takes a `T`.
template <class Set, class Object, class T>
concept SetterOf = std::invocable<Set, Object*, const T&>;

// `Changed` is a member function of `Object` (or of a class it derives from) that returns nothing,
// as a signal does.
template <class Changed, class Object>
concept SignalOf = bool(QtPrivate::FunctionPointer<Changed>::IsPointerToMemberFunction) &&
                   std::is_base_of_v<typename QtPrivate::FunctionPointer<Changed>::Object, Object> &&
                   std::is_void_v<typename QtPrivate::FunctionPointer<Changed>::ReturnType>;

}  // namespace binding_detail

template <class T>
class Binding {
public:
    using Getter = std::function<T()>;
    using Setter = std::function<void(const T&)>;
    // Has `onChange` run whenever the value changes, for as long as `listener` lives.
    using Watcher = std::function<void(QObject* listener, std::function<void()> onChange)>;

    Binding() = default;
    // A binding made by hand; without `watch`, nobody hears of changes.
    Binding(Getter get, Setter set, Watcher watch = {})
        : m_get(std::move(get)), m_set(std::move(set)), m_watch(std::move(watch))
    {
    }

    // A read-only value; writes are dropped.
    static Binding constant(T value)
    {
        return Binding([value] { return value; }, [](const T&) {});
    }

    // The value `getter` reads from `object`, written through `setter`, that `changed` (a signal
    // of `object`) announces, e.g. `Binding<bool>::of(model, &M::flag, &M::setFlag, &M::flagChanged)`.
    // Once `object` is gone the binding reads a default `T` and drops writes.
    template <class Object, class Get, class Set, class Changed>
        requires std::derived_from<Object, QObject> && binding_detail::GetterOf<Get, Object, T> &&
                 binding_detail::SetterOf<Set, Object, T> && binding_detail::SignalOf<Changed, Object>
    static Binding of(Object* object, Get getter, Set setter, Changed changed)
    {
        const QPointer<Object> guard(object);
        return Binding(
            [guard, getter] { return guard ? T(std::invoke(getter, guard.data())) : T{}; },
            [guard, setter](const T& value) {
                if (guard)
                    std::invoke(setter, guard.data(), value);
            },
            watcher(guard, changed));
    }

    // The same for a value the binding may only read; writes are dropped.
    template <class Object, class Get, class Changed>
        requires std::derived_from<Object, QObject> && binding_detail::GetterOf<Get, Object, T> &&
                 binding_detail::SignalOf<Changed, Object>
    static Binding of(Object* object, Get getter, Changed changed)
    {
        const QPointer<Object> guard(object);
        return Binding([guard, getter] { return guard ? T(std::invoke(getter, guard.data())) : T{}; },
                       [](const T&) {}, watcher(guard, changed));
    }

    // A plain field of `owner`'s own, which announces no change: e.g. a screen's optional
    // selection handed to a screen it opens. Once `owner` is gone the binding reads a default `T`
    // and drops writes.
    template <class Owner>
        requires std::derived_from<Owner, QObject>
    static Binding field(Owner* owner, T Owner::*member)
    {
        const QPointer<Owner> guard(owner);
        return Binding([guard, member] { return guard ? guard.data()->*member : T{}; },
                       [guard, member](const T& value) {
                           if (guard)
                               guard.data()->*member = value;
                       });
    }

    // The value a `State` holds, as a `T`.
    static Binding of(State* state)
    {
        return of(state, &State::get<T>, &State::set<T>, &State::valueChanged);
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
        if (m_watch && listener && onChange)
            m_watch(listener, std::move(onChange));
    }

private:
    template <class Object, class Changed>
    static Watcher watcher(const QPointer<Object>& guard, Changed changed)
    {
        return [guard, changed](QObject* listener, std::function<void()> onChange) {
            if (guard)
                QObject::connect(guard.data(), changed, listener, [onChange = std::move(onChange)] { onChange(); });
        };
    }

    Getter m_get;
    Setter m_set;
    Watcher m_watch;
};
