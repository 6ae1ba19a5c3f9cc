#include "platform/UserDefaults.h"

#include "platform/Console.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QSaveFile>
#include <QStandardPaths>

#include <memory>

namespace platform {

namespace {

const QLatin1String kDataKey("$data");

QString defaultPath()
{
    const QByteArray env = qgetenv("FERROW_DEFAULTS_PATH");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/Ferrow/defaults.json");
}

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

}  // namespace

UserDefaults& UserDefaults::standard()
{
    QMutexLocker lock(&standardMutex());
    std::unique_ptr<UserDefaults>& slot = standardSlot();
    if (!slot)
        slot = std::make_unique<UserDefaults>(defaultPath());
    return *slot;
}

void UserDefaults::setStandardPath(const QString& path)
{
    UserDefaults& store = standard();
    QMutexLocker lock(&store.m_mutex);
    store.m_path = path;
    store.m_values = QJsonObject();
    store.load();
}

UserDefaults::UserDefaults(QString path) : m_path(std::move(path))
{
    QMutexLocker lock(&m_mutex);
    load();
}

QString UserDefaults::path() const
{
    QMutexLocker lock(&m_mutex);
    return m_path;
}

void UserDefaults::load()
{
    QFile file(m_path);
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        Console::print(QStringLiteral("User defaults could not be read from %1: %2").arg(m_path, file.errorString()));
        return;
    }
    const QByteArray bytes = file.readAll();
    file.close();
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error == QJsonParseError::NoError && doc.isObject()) {
        m_values = doc.object();
        return;
    }
    // Keep the unreadable file for inspection; start empty.
    const QString aside = m_path + QStringLiteral(".corrupt-") +
                          QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddTHHmmsszzz"));
    const bool moved = QFile::rename(m_path, aside);
    Console::print(QStringLiteral("User defaults at %1 are not a JSON object; %2, starting empty")
                       .arg(m_path, moved ? QStringLiteral("moved aside to ") + aside : QStringLiteral("left in place")));
}

void UserDefaults::save()
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly)) {
        Console::print(QStringLiteral("User defaults could not be written to %1: %2").arg(m_path, file.errorString()));
        return;
    }
    file.write(QJsonDocument(m_values).toJson(QJsonDocument::Indented));
    if (!file.commit())
        Console::print(QStringLiteral("User defaults could not be written to %1: %2").arg(m_path, file.errorString()));
}

void UserDefaults::put(const QString& key, const QJsonValue& value)
{
    QMutexLocker lock(&m_mutex);
    if (m_values.value(key) == value && m_values.contains(key))
        return;
    m_values.insert(key, value);
    save();
}

bool UserDefaults::contains(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
    return m_values.contains(key);
}

bool UserDefaults::boolValue(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
    const QJsonValue v = m_values.value(key);
    if (v.isString())
        return v.toString();
    return std::nullopt;
}

std::optional<QByteArray> UserDefaults::data(const QString& key) const
{
    QMutexLocker lock(&m_mutex);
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
    QMutexLocker lock(&m_mutex);
    bool changed = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QJsonValue v(it.value());
        if (m_values.contains(it.key()) && m_values.value(it.key()) == v)
            continue;
        m_values.insert(it.key(), v);
        changed = true;
    }
    if (changed)
        save();
}

void UserDefaults::remove(const QString& key)
{
    QMutexLocker lock(&m_mutex);
    if (!m_values.contains(key))
        return;
    m_values.remove(key);
    save();
}

void UserDefaults::clear()
{
    QMutexLocker lock(&m_mutex);
    m_values = QJsonObject();
    save();
}

}  // namespace platform
