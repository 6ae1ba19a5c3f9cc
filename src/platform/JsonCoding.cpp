/*
 * Decodes and encodes the app's JSON records: parse turns bytes into an array or object value,
 * serialize writes compact text, and ObjectReader pulls typed fields out of one object. The reader
 * holds a single failure flag and message: each getter goes through required, which returns a
 * default once anything has failed, so a decoder calls every getter and checks once at the end.
 * UUIDs are 36-character text, checked character by character before QUuid parses them.
 */
#include "platform/JsonCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace platform::json {

Result<QJsonValue> parse(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    // The message carries Qt's error text and the offset into the input, so a bad download can be
    // located.
    if (error.error != QJsonParseError::NoError)
        return Error{QStringLiteral("The data is not valid JSON (%1 at offset %2)")
                         .arg(error.errorString())
                         .arg(error.offset)};
    if (doc.isArray())
        return QJsonValue(doc.array());
    return QJsonValue(doc.object());
}

QByteArray serialize(const QJsonValue& value)
{
    // A value that is neither array nor object becomes an empty object through toObject, so it is
    // written as {}.
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
}

Result<QStringList> decodeStrings(const QJsonValue& value)
{
    if (!value.isArray())
        return Error{QStringLiteral("Expected an array of strings")};
    QStringList out;
    // One non-string element fails the whole list and nothing partial is returned: ["a", 1] fails.
    for (const QJsonValue item : value.toArray()) {
        if (!item.isString())
            return Error{QStringLiteral("Expected an array of strings")};
        out.append(item.toString());
    }
    return out;
}

QString uuidText(const QUuid& uuid)
{
    // 123e4567-e89b-12d3-a456-426614174000 becomes 123E4567-E89B-12D3-A456-426614174000.
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parseUuid(const QString& text)
{
    // The length test refuses the braced 38-character and bare 32-digit forms, which
    // QUuid::fromString would otherwise take.
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // Offsets 8, 13, 18 and 23 are the dashes of the 8-4-4-4-12 grouping; every other position
        // must be a hex digit of either case.
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const char16_t u = c.unicode();
        const bool hex = (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
        if (dash ? c != QLatin1Char('-') : !hex)
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    // fromString reports failure as a null UUID, so a null result is kept only when the text
    // itself spells the null UUID.
    if (uuid.isNull() && text != QLatin1String("00000000-0000-0000-0000-000000000000"))
        return std::nullopt;
    return uuid;
}

ObjectReader::ObjectReader(const QJsonValue& value, QString typeName)
    : m_object(value.toObject()), m_type(std::move(typeName))
{
    // m_object is already an empty object here, so later getters find no keys, but the type
    // failure recorded first is the one reported.
    if (!value.isObject())
        fail(QStringLiteral("%1: expected an object").arg(m_type));
}

void ObjectReader::fail(const QString& message)
{
    // Later messages are dropped, so the error names the earliest bad key.
    if (!m_ok)
        return;
    m_ok = false;
    m_error = Error{message};
}

QJsonValue ObjectReader::required(const char* key)
{
    if (!m_ok)
        return {};
    const QJsonValue v = m_object.value(QLatin1String(key));
    if (v.isUndefined())
        fail(QStringLiteral("%1: the key \"%2\" is missing").arg(m_type, QLatin1String(key)));
    else if (v.isNull())
        fail(QStringLiteral("%1: the key \"%2\" is null").arg(m_type, QLatin1String(key)));
    // The value is returned even after a failure; callers test m_ok, not the value.
    return v;
}

void ObjectReader::typeMismatch(const char* key, const char* expected)
{
    fail(QStringLiteral("%1: the key \"%2\" is not %3").arg(m_type, QLatin1String(key), QLatin1String(expected)));
}

QString ObjectReader::string(const char* key)
{
    const QJsonValue v = required(key);
    if (!m_ok)
        return {};
    if (!v.isString()) {
        typeMismatch(key, "a string");
        return {};
    }
    return v.toString();
}

bool ObjectReader::flag(const char* key)
{
    const QJsonValue v = required(key);
    if (!m_ok)
        return false;
    if (!v.isBool()) {
        typeMismatch(key, "a bool");
        return false;
    }
    return v.toBool();
}

qint64 ObjectReader::integer(const char* key)
{
    const QJsonValue v = required(key);
    if (!m_ok)
        return 0;
    // toInteger gives its fallback for anything that is not a whole number within qint64, so
    // two different fallbacks agree only on a real integer.
    if (!v.isDouble() || v.toInteger(0) != v.toInteger(1)) {
        typeMismatch(key, "an integer");
        return 0;
    }
    // Here v is whole: 42 and 42.0 both give 42, while 2.5 would have given 0 and 1 and failed
    // above.
    return v.toInteger();
}

double ObjectReader::number(const char* key)
{
    const QJsonValue v = required(key);
    if (!m_ok)
        return 0;
    // Any JSON number passes, whole or fractional.
    if (!v.isDouble()) {
        typeMismatch(key, "a number");
        return 0;
    }
    return v.toDouble();
}

QUuid ObjectReader::uuid(const char* key)
{
    // Going through string means a missing, null or non-string key fails with its own message
    // before the UUID form is checked.
    const QString text = string(key);
    if (!m_ok)
        return {};
    const std::optional<QUuid> id = parseUuid(text);
    if (!id) {
        typeMismatch(key, "a UUID");
        return {};
    }
    return *id;
}

QStringList ObjectReader::strings(const char* key)
{
    const QJsonValue v = required(key);
    if (!m_ok)
        return {};
    Result<QStringList> list = decodeStrings(v);
    if (!list) {
        // decodeStrings' own message is replaced by one naming this key and type.
        typeMismatch(key, "an array of strings");
        return {};
    }
    return std::move(list).value();
}

QList<bool> ObjectReader::flags(const char* key)
{
    const QJsonValue v = required(key);
    if (!m_ok)
        return {};
    if (!v.isArray()) {
        typeMismatch(key, "an array of bools");
        return {};
    }
    QList<bool> out;
    // As with strings, one non-bool element fails the field and an empty list comes back.
    for (const QJsonValue item : v.toArray()) {
        if (!item.isBool()) {
            typeMismatch(key, "an array of bools");
            return {};
        }
        out.append(item.toBool());
    }
    return out;
}

std::optional<QString> ObjectReader::optionalString(const char* key)
{
    // The object is read directly rather than through required, so absent or null gives nullopt
    // without failing, while a present value of the wrong type still fails the reader.
    const QJsonValue v = m_object.value(QLatin1String(key));
    if (!m_ok || v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString()) {
        typeMismatch(key, "a string");
        return std::nullopt;
    }
    return v.toString();
}

std::optional<bool> ObjectReader::optionalFlag(const char* key)
{
    const QJsonValue v = m_object.value(QLatin1String(key));
    if (!m_ok || v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool()) {
        typeMismatch(key, "a bool");
        return std::nullopt;
    }
    return v.toBool();
}

}  // namespace platform::json
