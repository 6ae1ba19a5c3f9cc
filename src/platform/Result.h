#pragma once

#include <QString>

#include <utility>
#include <variant>

namespace platform {

// What a failed platform call reports: a human-readable description, printed as the
// "localized description" in console lines.
struct Error {
    QString message;

    const QString& localizedDescription() const { return message; }
    bool operator==(const Error&) const = default;
};

// A value or the error that kept it from being made. Platform layers return this instead of
// throwing, so no failure escapes into the callers' event loop or worker threads.
template <class T>
class Result {
public:
    Result(T value) : m_state(std::move(value)) {}  // NOLINT(google-explicit-constructor)
    Result(Error error) : m_state(std::move(error)) {}  // NOLINT(google-explicit-constructor)

    static Result failure(QString message) { return Result(Error{std::move(message)}); }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const T& operator*() const& { return value(); }
    const T* operator->() const { return &value(); }

    const Error& error() const { return std::get<Error>(m_state); }

    T valueOr(T fallback) const& { return ok() ? value() : std::move(fallback); }

private:
    std::variant<T, Error> m_state;
};

}  // namespace platform
