// The settings file as found on disk, loaded by the settings store. A file that is a JSON object
// gives its values, and what the store writes back loads to the same values; any other file is
// kept aside byte for byte, never overwritten, and the store starts empty.
#include "FuzzSupport.h"

#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

using platform::UserDefaults;

namespace {

std::unique_ptr<QTemporaryDir> g_dir;

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate), path);
    FUZZ_CHECK(file.write(bytes) == bytes.size(), path);
}

// Every way of reading a key gives the same answer in both stores.
void checkSameValue(const UserDefaults& a, const UserDefaults& b, const QString& key)
{
    FUZZ_CHECK(a.contains(key) == b.contains(key), key);
    FUZZ_CHECK(a.boolValue(key) == b.boolValue(key), key);
    FUZZ_CHECK(a.integer(key) == b.integer(key), key);
    const double x = a.doubleValue(key);
    const double y = b.doubleValue(key);
    FUZZ_CHECK(x == y || (x != x && y != y), key);
    FUZZ_CHECK(a.string(key) == b.string(key), key);
    FUZZ_CHECK(a.data(key) == b.data(key), key);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    g_dir = std::make_unique<QTemporaryDir>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = fuzz::bytes(data, size);
    QDir dir(g_dir->path());
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    writeFile(path, bytes);

    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const bool isObject = error.error == QJsonParseError::NoError && doc.isObject();
    const QStringList keys = doc.object().keys().mid(0, 64);
    {
        UserDefaults store(path);
        for (const QString& key : keys)
            FUZZ_CHECK(store.contains(key), key);
        if (!isObject) {
            // Kept aside as it was; nothing read from it.
            const QStringList aside = dir.entryList({QStringLiteral("defaults.json.corrupt-*")}, QDir::Files);
            FUZZ_CHECK(aside.size() == 1, aside.join(u' '));
            QFile kept(dir.filePath(aside.first()));
            FUZZ_CHECK(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
            return 0;
        }
        store.setBool(QStringLiteral("fuzz written"), true);
        FUZZ_CHECK(store.synchronize());

        UserDefaults reloaded(path);
        for (const QString& key : keys)
            checkSameValue(store, reloaded, key);
        FUZZ_CHECK(reloaded.boolValue(QStringLiteral("fuzz written")));
    }
    return 0;
}
