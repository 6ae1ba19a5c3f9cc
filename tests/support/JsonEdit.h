#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QStringList>

// Variations of a good JSON document, for tables of what a decoder accepts and refuses.

// `object` with the value at `path` (keys from the outside in) replaced; an undefined value
// removes the key, a null one stays as null.
inline QJsonObject withChange(QJsonObject object, const QStringList& path, const QJsonValue& value)
{
    const QString& key = path.first();
    if (path.size() == 1) {
        if (value.isUndefined())
            object.remove(key);
        else
            object.insert(key, value);
        return object;
    }
    object.insert(key, withChange(object.value(key).toObject(), path.mid(1), value));
    return object;
}

// `object` with `replace` patched over its keys; a null value removes the key.
inline QJsonObject patched(QJsonObject object, const QJsonObject& replace)
{
    for (auto it = replace.begin(); it != replace.end(); ++it) {
        if (it.value().isNull())
            object.remove(it.key());
        else
            object.insert(it.key(), it.value());
    }
    return object;
}
