#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>

#include <optional>

namespace platform {

// The app's key-value store of small settings, counters, flags and JSON records.
//
// It is one flat JSON object kept in a file; keys are stored verbatim, whatever characters
// they hold. Every write replaces the file atomically (a temporary file renamed over it), so
// a crash leaves the old or the new contents, never a torn file. A file that does not parse is
// moved aside, never overwritten, and the store starts empty. All members are thread-safe.
//
// Values are JSON booleans, numbers and strings; binary data is stored as {"$data": base64}.
class UserDefaults {
public:
    // The store the app uses: "<XDG config home>/Ferrow/defaults.json" unless moved by
    // setStandardPath() (tests) or the FERROW_DEFAULTS_PATH environment variable.
    static UserDefaults& standard();
    // Points standard() at another file and reloads it from there.
    static void setStandardPath(const QString& path);

    explicit UserDefaults(QString path);
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QString path() const;

    bool contains(const QString& key) const;
    // Absent keys and values of other types read as false / 0 / 0.0 / nothing. Numbers and
    // booleans convert into each other; "true"/"YES"/numeric strings convert as text.
    bool boolValue(const QString& key) const;
    qint64 integer(const QString& key) const;
    double doubleValue(const QString& key) const;
    std::optional<QString> string(const QString& key) const;
    std::optional<QByteArray> data(const QString& key) const;

    void setBool(const QString& key, bool value);
    void setInteger(const QString& key, qint64 value);
    void setDouble(const QString& key, double value);
    void setString(const QString& key, const QString& value);
    void setData(const QString& key, const QByteArray& value);
    void remove(const QString& key);

    // Sets many boolean flags with one write of the file.
    void setBools(const QHash<QString, bool>& values);

    // Drops every key (tests) and writes the empty store.
    void clear();

private:
    void load();
    void put(const QString& key, const QJsonValue& value);
    void save();

    mutable QMutex m_mutex;
    QString m_path;
    QJsonObject m_values;
};

}  // namespace platform
