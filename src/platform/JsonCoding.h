#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// JSON coding by the rules every stored and downloaded record follows:
// - a required key that is missing, null or of another type fails the whole document;
// - an integer takes only a whole JSON number, a flag only a JSON bool, text only a string;
// - an optional key that is absent or null is absent; unknown keys are ignored;
// - encoding leaves absent optionals out;
// - a UUID is its 36-character upper-case text.
namespace platform::json {

// Parses a JSON document (object or array at the top).
Result<QJsonValue> parse(const QByteArray& bytes);
// Compact UTF-8 text of an object or array.
QByteArray serialize(const QJsonValue& value);

QString uuidText(const QUuid& uuid);
// Only the 36-character form (8-4-4-4-12 hex digits, either letter case) is a UUID.
std::optional<QUuid> parseUuid(const QString& text);

// Reads one JSON object field by field. The first failure is kept and every later read
// returns a default, so a decoder reads all its fields and checks once at the end:
//
//     ObjectReader in(value, "Country");
//     Country c{in.string("name"), ...};
//     return in.finish(std::move(c));
class ObjectReader {
public:
    ObjectReader(const QJsonValue& value, QString typeName);

    QString string(const char* key);
    bool flag(const char* key);
    qint64 integer(const char* key);
    double number(const char* key);
    QUuid uuid(const char* key);
    QStringList strings(const char* key);
    QList<bool> flags(const char* key);

    std::optional<QString> optionalString(const char* key);
    std::optional<bool> optionalFlag(const char* key);

    // A nested record decoded by `T::fromJson(const QJsonValue&) -> Result<T>`.
    template <class T>
    T object(const char* key)
    {
        const QJsonValue v = required(key);
        if (!m_ok)
            return T{};
        return take(T::fromJson(v), key).value_or(T{});
    }

    template <class T>
    std::optional<T> optionalObject(const char* key)
    {
        const QJsonValue v = m_object.value(QLatin1String(key));
        if (!m_ok || v.isUndefined() || v.isNull())
            return std::nullopt;
        return take(T::fromJson(v), key);
    }

    bool ok() const { return m_ok; }
    const Error& error() const { return m_error; }

    template <class T>
    Result<T> finish(T value) const
    {
        if (!m_ok)
            return m_error;
        return value;
    }

    // Records the first failure; for decoders with checks of their own.
    void fail(const QString& message);

private:
    QJsonValue required(const char* key);
    void typeMismatch(const char* key, const char* expected);

    template <class T>
    std::optional<T> take(Result<T> result, const char* key)
    {
        if (!result) {
            fail(QStringLiteral("%1.%2: %3").arg(m_type, QLatin1String(key), result.error().message));
            return std::nullopt;
        }
        return std::move(result).value();
    }

    QJsonObject m_object;
    QString m_type;
    bool m_ok = true;
    Error m_error;
};

// A JSON array of strings; anything else fails.
Result<QStringList> decodeStrings(const QJsonValue& value);

// Decodes every element of a JSON array with `T::fromJson`; one bad element fails the list.
template <class T>
Result<QList<T>> decodeArray(const QJsonValue& value)
{
    if (!value.isArray())
        return Error{QStringLiteral("Expected an array")};
    QList<T> out;
    const QJsonArray array = value.toArray();
    out.reserve(array.size());
    for (qsizetype i = 0; i < array.size(); ++i) {
        Result<T> item = T::fromJson(array.at(i));
        if (!item)
            return Error{QStringLiteral("[%1]: %2").arg(i).arg(item.error().message)};
        out.append(std::move(item).value());
    }
    return out;
}

// A JSON array of T read as one value, so a list can be read through ObjectReader::object or
// ObjectReader::optionalObject like any nested record.
template <class T>
struct ArrayOf {
    QList<T> items;

    static Result<ArrayOf> fromJson(const QJsonValue& value)
    {
        Result<QList<T>> items = decodeArray<T>(value);
        if (!items)
            return items.error();
        return ArrayOf{std::move(items).value()};
    }
};

template <class T>
Result<QList<T>> decodeArray(const QByteArray& bytes)
{
    Result<QJsonValue> doc = parse(bytes);
    if (!doc)
        return doc.error();
    return decodeArray<T>(doc.value());
}

template <class T>
Result<T> decode(const QByteArray& bytes)
{
    Result<QJsonValue> doc = parse(bytes);
    if (!doc)
        return doc.error();
    return T::fromJson(doc.value());
}

template <class T>
QJsonArray encodeArray(const QList<T>& items)
{
    QJsonArray out;
    for (const T& item : items)
        out.append(item.toJson());
    return out;
}

// Writes `value` under `key` only when present.
template <class T>
void putOptional(QJsonObject& object, const char* key, const std::optional<T>& value)
{
    if (value)
        object.insert(QLatin1String(key), QJsonValue(*value));
}

}  // namespace platform::json
