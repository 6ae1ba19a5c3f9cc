#include "platform/UserDefaults.h"

#include "platform/AppLifecycle.h"
#include "platform/Console.h"
#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

using namespace std::chrono_literals;

const QLatin1String kDataKey("$data");

// How long the writer lets changes gather before it writes them, and how long it waits before it
// tries again after a failed write.
constexpr std::chrono::milliseconds kGatherPause = 100ms;
constexpr std::chrono::milliseconds kRetryPause = 2s;

// Where the app keeps its store unless told otherwise.
QString appFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ferrow");
}

QString defaultPath()
{
    const QByteArray env = qgetenv("FERROW_DEFAULTS_PATH");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return appFolder() + QStringLiteral("/defaults.json");
}

constexpr mode_t kPrivateFolder = S_IRWXU;        // 0700
constexpr mode_t kPrivateFile = S_IRUSR | S_IWUSR;  // 0600

QMutex& standardMutex()
{
    static QMutex mutex;
    return mutex;
}

std::unique_ptr<UserDefaults>& standardSlot()
{
    static std::unique_ptr<UserDefaults> slot;
    return slot;
}

std::optional<double> numberFromText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0)
        return 1.0;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return std::nullopt;
}

using Values = QHash<QString, QJsonValue>;

// The values of a file's JSON object; nothing when the file is no JSON object.
std::optional<Values> parseObject(const QByteArray& bytes)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject object = doc.object();
    Values values;
    values.reserve(object.size());
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        values.insert(it.key(), it.value());
    return values;
}

// The file's contents. The object keeps its keys in order; inserting them in that order makes
// each insert an append.
QByteArray serialize(const Values& values)
{
    QStringList keys = values.keys();
    std::sort(keys.begin(), keys.end());
    QJsonObject object;
    for (const QString& key : keys)
        object.insert(key, values.value(key));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

// The version of the file that the last write replaced.
QString previousPath(const QString& path)
{
    return path + QStringLiteral(".previous");
}

// Gives the file at `path` a second name, "<path>.previous", replacing what had that name. Best
// effort: on a file system without hard links there is simply no previous version.
void keepAsPrevious(const QString& path)
{
    const QByteArray from = QFile::encodeName(path);
    const QByteArray to = QFile::encodeName(previousPath(path));
    const QByteArray temporary = to + ".new";
    ::unlink(temporary.constData());
    ::chmod(from.constData(), kPrivateFile);  // a file an earlier version wrote readable by all
    if (::link(from.constData(), temporary.constData()) != 0)
        return;
    ::rename(temporary.constData(), to.constData());
    // rename() keeps both names when they already are the same file.
    ::unlink(temporary.constData());
}

// Replaces the file at `path` by `bytes`, atomically, once all of them are on the disk. Every
// write is checked and the data is synced before the rename: on a full disk a buffered write can
// seem to succeed and the file only come out short when it is closed, and a short file must never
// take the place of a good one. With `keepPrevious`, the file being replaced stays as
// "<path>.previous".
bool writeFileWhole(const QString& path, const QByteArray& bytes, bool keepPrevious, QString* error)
{
    UserDefaults::makeStoreFolder(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        *error = file.errorString();
        return false;
    }
    // The new file takes the place of the old one with the old one's mode unless told otherwise.
    if (::fchmod(file.handle(), kPrivateFile) != 0) {
        *error = qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) {
            *error = file.errorString();
            file.cancelWriting();
            return false;
        }
        done += written;
    }
    if (::fsync(file.handle()) != 0) {
        *error = qt_error_string(errno);
        file.cancelWriting();
        return false;
    }
    if (keepPrevious)
        keepAsPrevious(path);
    if (!file.commit()) {
        *error = file.errorString();
        return false;
    }
    return true;
}

// The standard store writes what is pending when the application quits, and starts its write
// at once when the app goes to the background. Connected on the application's thread.
void hookApplication()
{
    QCoreApplication* app = QCoreApplication::instance();
    dispatch::onMainNowOrQueued(app, [app] {
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [] { UserDefaults::standard().synchronize(); });
        QObject::connect(&AppLifecycle::instance(), &AppLifecycle::didEnterBackground, app,
                         [] { UserDefaults::standard().writeSoon(); });
    });
}

}  // namespace

bool UserDefaults::makeStoreFolder(const QString& storePath)
{
    const QString folder = QFileInfo(storePath).absolutePath();
    const QByteArray name = QFile::encodeName(folder);
    struct stat info {};
    if (::stat(name.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode) && (info.st_mode & (S_IRWXG | S_IRWXO)) != 0 && info.st_uid == ::geteuid() &&
            QFileInfo(folder).canonicalFilePath() == QFileInfo(appFolder()).canonicalFilePath())
            ::chmod(name.constData(), kPrivateFolder);
        return S_ISDIR(info.st_mode);
    }
    // The folders above are the user's own, made as usual; only the store's folder is private.
    QDir().mkpath(QFileInfo(folder).absolutePath());
    return ::mkdir(name.constData(), kPrivateFolder) == 0 || errno == EEXIST;
}

void UserDefaults::keepPrivate(const QString& file)
{
    ::chmod(QFile::encodeName(file).constData(), kPrivateFile);
}

UserDefaults& UserDefaults::standard()
{
    QMutexLocker lock(&standardMutex());
    std::unique_ptr<UserDefaults>& slot = standardSlot();
    if (!slot)
        slot = std::make_unique<UserDefaults>(defaultPath());
    static bool hooked = false;
    if (!hooked && QCoreApplication::instance()) {
        hooked = true;
        hookApplication();
    }
    return *slot;
}

QString UserDefaults::standardPath()
{
    QMutexLocker lock(&standardMutex());
    const std::unique_ptr<UserDefaults>& slot = standardSlot();
    return slot ? slot->path() : defaultPath();
}

void UserDefaults::setStandardPath(const QString& path)
{
    UserDefaults& store = standard();
    std::lock_guard writing(store.m_writeMutex);
    store.writePending();  // what is pending belongs to the old file
    std::lock_guard lock(store.m_mutex);
    store.m_path = path;
    store.m_values.clear();
    store.m_written = store.m_changes;
    store.m_fileGood = false;
    store.m_failing = false;
    store.load();
}

UserDefaults::UserDefaults(QString path) : m_path(std::move(path))
{
    std::lock_guard lock(m_mutex);
    load();
}

UserDefaults::~UserDefaults()
{
    stopWriter();
    synchronize();
}

QString UserDefaults::path() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

void UserDefaults::load()
{
    m_fileGood = false;
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Console::print(QStringLiteral("User defaults could not be read from %1: %2").arg(m_path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    // Files an earlier version left readable by every user are narrowed as they are found.
    keepPrivate(m_path);
    keepPrivate(previousPath(m_path));
    if (std::optional<Values> values = parseObject(bytes)) {
        m_values = std::move(*values);
        m_fileGood = true;
        return;
    }
    // Keep the unreadable file for inspection, and start from the version the last write
    // replaced when there is one that reads.
    const QString aside = m_path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    const bool moved = QFile::rename(m_path, aside);
    const QString previous = previousPath(m_path);
    std::optional<Values> restored;
    QFile older(previous);
    if (older.open(QIODevice::ReadOnly))
        restored = parseObject(older.readAll());
    Console::print(QStringLiteral("User defaults at %1 are not a JSON object; %2, %3")
                       .arg(m_path, moved ? QStringLiteral("moved aside to ") + aside : QStringLiteral("left in place"),
                            restored ? QStringLiteral("starting from the previous version in ") + previous
                                     : QStringLiteral("starting empty")));
    if (!restored)
        return;
    m_values = std::move(*restored);
    // The previous version becomes the file again at once (a second name for the same file), so
    // a crash before the next write does not leave the store without one.
    if (moved && ::link(QFile::encodeName(previous).constData(), QFile::encodeName(m_path).constData()) == 0)
        m_fileGood = true;
    else
        changed();
}

void UserDefaults::changed()
{
    ++m_changes;
    scheduleWrite();
}

void UserDefaults::scheduleWrite()
{
    if (m_scheduled)
        return;  // the coming write takes this change too
    m_scheduled = true;
    if (!m_writer.joinable() && !m_stopping)
        m_writer = std::thread([this] { writerLoop(); });
    m_wake.notify_all();
}

void UserDefaults::writerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stopping || m_scheduled; });
        if (m_stopping)
            return;  // the destructor writes what is left
        // Let a run of changes gather into one write, unless asked to hurry; after a failed
        // write, wait longer before the next try.
        const auto until = std::chrono::steady_clock::now() + (m_failing ? kRetryPause : kGatherPause);
        m_wake.wait_until(lock, until, [this] { return m_stopping || m_hurry; });
        if (m_stopping)
            return;
        m_hurry = false;
        if (!m_scheduled)
            continue;  // synchronize() has written them meanwhile
        lock.unlock();
        {
            std::lock_guard writing(m_writeMutex);
            writePending();
        }
        lock.lock();
    }
}

bool UserDefaults::writePending()
{
    Values snapshot;
    QString path;
    quint64 changes = 0;
    bool keepPrevious = false;
    {
        std::lock_guard lock(m_mutex);
        m_scheduled = false;
        if (m_written == m_changes)
            return true;
        snapshot = m_values;  // shares the values; the next change copies them, not this write
        path = m_path;
        changes = m_changes;
        keepPrevious = m_fileGood;
    }
    QString error;
    const bool ok = writeFileWhole(path, serialize(snapshot), keepPrevious, &error);
    snapshot.clear();

    QString report;
    {
        std::lock_guard lock(m_mutex);
        if (ok) {
            m_written = changes;
            m_fileGood = true;
            if (m_failing)
                report = QStringLiteral("User defaults are written to %1 again").arg(path);
            m_failing = false;
        } else {
            // Reported once per run of failures; the old file stays, the values stay in memory.
            if (!m_failing)
                report = QStringLiteral("User defaults could not be written to %1: %2").arg(path, error);
            m_failing = true;
        }
    }
    if (!report.isEmpty())
        Console::print(report);
    return ok;
}

bool UserDefaults::synchronize()
{
    std::lock_guard writing(m_writeMutex);
    return writePending();
}

void UserDefaults::writeSoon()
{
    std::lock_guard lock(m_mutex);
    if (m_written == m_changes)
        return;
    m_hurry = true;
    scheduleWrite();
    m_wake.notify_all();
}

void UserDefaults::stopWriter()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_wake.notify_all();
    }
    if (m_writer.joinable())
        m_writer.join();
}

void UserDefaults::put(const QString& key, const QJsonValue& value)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_values.constFind(key);
    if (it != m_values.constEnd() && it.value() == value)
        return;
    m_values.insert(key, value);
    changed();
}

bool UserDefaults::contains(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.contains(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue v = m_values.value(key);
    if (v.isBool())
        return v.toBool();
    if (v.isDouble())
        return v.toDouble() != 0;
    if (v.isString())
        return numberFromText(v.toString()).value_or(0) != 0;
    return false;
}

qint64 UserDefaults::integer(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue v = m_values.value(key);
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isDouble()) {
        const qint64 whole = v.toInteger(0);
        if (whole == v.toInteger(1))
            return whole;
        const double d = v.toDouble();
        if (d >= -9.2e18 && d <= 9.2e18)
            return static_cast<qint64>(d);
        return 0;
    }
    if (v.isString()) {
        const double d = numberFromText(v.toString()).value_or(0);
        return (d >= -9.2e18 && d <= 9.2e18) ? static_cast<qint64>(d) : 0;
    }
    return 0;
}

double UserDefaults::doubleValue(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue v = m_values.value(key);
    if (v.isBool())
        return v.toBool() ? 1 : 0;
    if (v.isDouble())
        return v.toDouble();
    if (v.isString())
        return numberFromText(v.toString()).value_or(0);
    return 0;
}

std::optional<QString> UserDefaults::string(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue v = m_values.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QJsonValue v = m_values.value(key);
    if (!v.isObject())
        return std::nullopt;
    const QJsonValue encoded = v.toObject().value(kDataKey);
    if (!encoded.isString())
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(encoded.toString().toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return decoded.decoded;
}

void UserDefaults::setBool(const QString& key, bool value) { put(key, value); }
void UserDefaults::setInteger(const QString& key, qint64 value) { put(key, value); }
void UserDefaults::setDouble(const QString& key, double value) { put(key, value); }
void UserDefaults::setString(const QString& key, const QString& value) { put(key, value); }

void UserDefaults::setData(const QString& key, const QByteArray& value)
{
    put(key, QJsonObject{{kDataKey, QString::fromLatin1(value.toBase64())}});
}

void UserDefaults::setBools(const QHash<QString, bool>& values)
{
    std::lock_guard lock(m_mutex);
    bool any = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QJsonValue v(it.value());
        const auto stored = m_values.constFind(it.key());
        if (stored != m_values.constEnd() && stored.value() == v)
            continue;
        m_values.insert(it.key(), v);
        any = true;
    }
    if (any)
        changed();
}

void UserDefaults::remove(const QString& key)
{
    std::lock_guard lock(m_mutex);
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    changed();
}

bool UserDefaults::copyValue(const QString& from, const QString& to)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_values.constFind(from);
    if (it == m_values.constEnd())
        return false;
    const QJsonValue value = it.value();
    const auto stored = m_values.constFind(to);
    if (stored == m_values.constEnd() || stored.value() != value) {
        m_values.insert(to, value);
        changed();
    }
    return true;
}

void UserDefaults::clear()
{
    std::lock_guard lock(m_mutex);
    m_values.clear();
    changed();
}

}  // namespace platform
