#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonValue>
#include <QString>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

// The app's key-value store of small settings, counters, flags and JSON records.
//
// It is one flat JSON object kept in a file; keys are stored verbatim, whatever characters
// they hold. Reads and changes work on the values in memory and return at once. Changes are
// written to the file later, off the calling thread: a writer thread of the store's own waits a
// moment so that a run of changes makes one write, then writes the newest values. It never runs
// two writes of the file at once. synchronize() writes at once and waits; the standard store
// does that when the application quits, and starts its write at once when the app goes to the
// background. A store that is destroyed writes what is pending first.
//
// Every write replaces the file atomically (a temporary file renamed over it), and only once
// every byte of it has reached the disk: a write that fails (a full disk) leaves the old file
// as it was, keeps the values in memory and is tried again with the next change. The file that a
// write replaces is kept beside it as "<file>.previous". A file that does not parse is moved
// aside, never overwritten; the store then starts from the previous version when that one
// parses, else empty. All members are thread-safe.
//
// Values are JSON booleans, numbers and strings; binary data is stored as {"$data": base64}.
class UserDefaults {
public:
    // The store the app uses: "<XDG config home>/Ferrow/defaults.json" unless moved by
    // setStandardPath() (tests) or the FERROW_DEFAULTS_PATH environment variable.
    static UserDefaults& standard();
    // The file standard() keeps its values in, without loading it.
    static QString standardPath();
    // Points standard() at another file and reloads it from there; what is pending for the old
    // file is written there first.
    static void setStandardPath(const QString& path);

    // The store holds the user's history and saved identities: its files (the store, its
    // previous version, its lock) are readable and writable by their owner alone. The folder that
    // holds them is made readable by its owner alone too; an existing folder keeps its mode,
    // unless it is the app's own folder in the configuration folder (earlier versions made it
    // readable by every user), which is narrowed. False when the folder cannot be made.
    static bool makeStoreFolder(const QString& storePath);
    // Narrows a file of the store to its owner; nothing for a file that is not there.
    static void keepPrivate(const QString& file);

    explicit UserDefaults(QString path);
    ~UserDefaults();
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

    // Sets many boolean flags with one change.
    void setBools(const QHash<QString, bool>& values);

    // Stores the value under `from`, whatever it is, unchanged under `to` as well (how a value
    // that no longer reads as what its key should hold is kept aside before it is replaced).
    // False when `from` holds nothing.
    bool copyValue(const QString& from, const QString& to);

    // Drops every key (tests).
    void clear();

    // Writes every change made so far and waits until the file holds them. False when the file
    // could not be written; the values stay in memory and are written with the next change.
    bool synchronize();
    // Starts writing the pending changes now, without the usual wait for more of them, and
    // returns at once.
    void writeSoon();

private:
    void load();
    void put(const QString& key, const QJsonValue& value);
    void changed();
    void scheduleWrite();
    void writerLoop();
    bool writePending();
    void stopWriter();

    mutable std::mutex m_mutex;     // the values and the bookkeeping below
    std::mutex m_writeMutex;        // held for the whole of one write of the file
    std::condition_variable m_wake; // the writer waits on m_mutex for work
    QString m_path;
    QHash<QString, QJsonValue> m_values;  // written to the file as one object, keys in order
    quint64 m_changes = 0;      // changes made to m_values
    quint64 m_written = 0;      // ... of which the file holds this many
    bool m_fileGood = false;    // the file at m_path is known to parse (read or written here)
    bool m_failing = false;     // the last write failed
    bool m_scheduled = false;   // the writer has a write to do
    bool m_hurry = false;       // ... and should not wait for more changes
    bool m_stopping = false;
    std::thread m_writer;
};

}  // namespace platform
