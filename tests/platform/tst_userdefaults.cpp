// The user-defaults file under failure: a write that cannot finish (a full disk), a file that
// was damaged on the disk, and when pending changes reach the file.
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>

#include <sys/stat.h>

#include <sys/resource.h>

using platform::SingleInstance;
using platform::UserDefaults;

namespace {

// While it lives, no file of this process may grow beyond `bytes`: a write past that fails
// (EFBIG) as a write to a full disk does, after the part that still fits.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_handler = std::signal(SIGXFSZ, SIG_IGN);  // fail the write instead of ending the process
        getrlimit(RLIMIT_FSIZE, &m_saved);
        rlimit limited = m_saved;
        limited.rlim_cur = bytes;
        m_applied = setrlimit(RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_handler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool applied() const { return m_applied; }

private:
    rlimit m_saved{};
    void (*m_handler)(int) = nullptr;
    bool m_applied = false;
};

const QString kCount = QStringLiteral("chose_numbers_count_key");
const QString kHistory = QStringLiteral("history_key");
const QByteArray kHistoryData("[{\"country\":{\"name\":\"France\"},\"time\":1765000000}]");

// The store file of a long-used install at `path`: some settings, a history and many seen flags.
bool writeInstall(const QString& path)
{
    UserDefaults d(path);
    d.setInteger(kCount, 2);
    d.setData(kHistory, kHistoryData);
    QHash<QString, bool> seen;
    for (int i = 0; i < 200; ++i)
        seen.insert(QStringLiteral("Sender %1_2026-03-01T10:%2:00Z").arg(i % 7).arg(i), true);
    d.setBools(seen);
    return d.synchronize();
}

}  // namespace

class TestUserDefaults : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // On a full disk the write is given up: the file keeps its former contents (never a short
    // or empty file in its place), the values stay in memory, and the next write that fits
    // brings the file up to date.
    void aFailedWriteKeepsTheFileAndTheValues_data()
    {
        QTest::addColumn<int>("room");
        QTest::newRow("no room at all") << 0;
        QTest::newRow("room for a part") << 4096;
    }
    void aFailedWriteKeepsTheFileAndTheValues()
    {
        QFETCH(int, room);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        QVERIFY(writeInstall(path));
        const QByteArray before = readFile(path);
        QVERIFY(before.size() > room + 4096);
        const QStringList files = QDir(dir.path()).entryList(QDir::Files);

        UserDefaults d(path);
        ConsoleCapture console;
        bool written = true;
        {
            FileSizeLimit full{static_cast<rlim_t>(room)};
            QVERIFY(full.applied());
            d.setInteger(kCount, 3);
            d.setString(QStringLiteral("selected_email"), QStringLiteral("kit.fox@example.com"));
            written = d.synchronize();
        }
        QVERIFY(!written);
        QCOMPARE(readFile(path), before);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), files);  // nothing new, nothing half-written
        QCOMPARE(d.integer(kCount), 3);
        QCOMPARE(d.string(QStringLiteral("selected_email")), std::optional<QString>(QStringLiteral("kit.fox@example.com")));
        QCOMPARE(d.data(kHistory), std::optional<QByteArray>(kHistoryData));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().startsWith(QStringLiteral("User defaults could not be written to ") + path));

        // A launch now would find every former value.
        QCOMPARE(UserDefaults(path).integer(kCount), 2);

        QVERIFY(d.synchronize());
        UserDefaults reread(path);
        QCOMPARE(reread.integer(kCount), 3);
        QCOMPARE(reread.string(QStringLiteral("selected_email")), std::optional<QString>(QStringLiteral("kit.fox@example.com")));
        QCOMPARE(reread.data(kHistory), std::optional<QByteArray>(kHistoryData));
        QCOMPARE(console.lines().size(), 2);
        QCOMPARE(console.lines().last(), QStringLiteral("User defaults are written to %1 again").arg(path));
    }

    // A file that was damaged on the disk (emptied, cut short, replaced) is moved aside as
    // before; the store then starts from the version the last write replaced, when that one
    // reads, and that version is the file again at once.
    void aDamagedFileFallsBackToThePreviousVersion_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<bool>("previousReads");
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("cut short") << QByteArray("{\"history_key\": {\"$da") << true;
        QTest::newRow("not an object") << QByteArray("[1, 2]") << true;
        QTest::newRow("previous damaged too") << QByteArray() << false;
    }
    void aDamagedFileFallsBackToThePreviousVersion()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(bool, previousReads);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        QVERIFY(writeInstall(path));
        {
            UserDefaults d(path);
            d.setInteger(kCount, 3);
            QVERIFY(d.synchronize());
        }
        QCOMPARE(UserDefaults(path).integer(kCount), 3);
        writeFile(path, damaged);
        if (!previousReads)
            writeFile(path + QStringLiteral(".previous"), damaged);

        ConsoleCapture console;
        UserDefaults d(path);
        QCOMPARE(d.integer(kCount), previousReads ? 2 : 0);
        QCOMPARE(d.data(kHistory), previousReads ? std::optional<QByteArray>(kHistoryData) : std::nullopt);
        QCOMPARE(console.lines().size(), 1);
        const QString line = console.lines().first();
        QVERIFY2(line.startsWith(QStringLiteral("User defaults at %1 are not a JSON object; moved aside to ").arg(path)), qPrintable(line));
        QVERIFY2(line.endsWith(previousReads ? QStringLiteral("starting from the previous version in %1.previous").arg(path)
                                             : QStringLiteral("starting empty")),
                 qPrintable(line));
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("d.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QCOMPARE(readFile(dir.filePath(aside.first())), damaged);

        // Without a single write, the next launch reads the same.
        QCOMPARE(UserDefaults(path).integer(kCount), previousReads ? 2 : 0);
    }

    // Changes reach the file without anyone asking: the store's writer takes them there.
    void changesReachTheFileByThemselves()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        UserDefaults d(path);
        for (int i = 0; i < 300; ++i)
            d.setInteger(kCount, i);
        QTRY_COMPARE(UserDefaults(path).integer(kCount), 299);
        // Each write keeps the one before it.
        d.setInteger(kCount, 300);
        QTRY_COMPARE(UserDefaults(path).integer(kCount), 300);
        QCOMPARE(UserDefaults(path + QStringLiteral(".previous")).integer(kCount), 299);
    }

    // The app's own store writes what is pending when the application quits, before the
    // event loop returns.
    void theStandardStoreWritesWhenTheAppQuits()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("standard.json"));
        UserDefaults::setStandardPath(path);
        UserDefaults::standard().setInteger(kCount, 5);
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        QCoreApplication::exec();
        QCOMPARE(UserDefaults(path).integer(kCount), 5);
    }

    // The store holds the user's history and saved identities: its folder, the store, its previous
    // version and its lock are the user's alone, also once a file that was readable by all is
    // written again. A folder of the user's that the store did not make keeps its mode; the app's
    // own folder, which earlier versions made readable by all, does not.
    void theStoreIsTheUsersAlone_data()
    {
        QTest::addColumn<QString>("folder");    // under the temporary home
        QTest::addColumn<int>("before");        // the folder's mode before the app runs; 0: not there
        QTest::addColumn<int>("after");
        QTest::newRow("a folder the store makes") << QStringLiteral("data/store") << 0 << 0700;
        QTest::newRow("a folder of the user's") << QStringLiteral("mine") << 0755 << 0755;
        QTest::newRow("the app's own folder, readable by all") << QStringLiteral("config/Ferrow") << 0755 << 0700;
    }
    void theStoreIsTheUsersAlone()
    {
        QFETCH(QString, folder);
        QFETCH(int, before);
        QFETCH(int, after);
        QTemporaryDir home;
        const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", savedConfig); });
        const QString dir = home.filePath(folder);
        const QString path = dir + QStringLiteral("/defaults.json");
        const auto modeOf = [](const QString& file) {
            struct stat info {};
            return ::stat(QFile::encodeName(file).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
        };
        if (before != 0) {
            QVERIFY(QDir().mkpath(dir));
            QVERIFY(::chmod(QFile::encodeName(dir).constData(), mode_t(before)) == 0);
            // A store an earlier version wrote, readable by every user.
            QVERIFY(writeInstall(path));
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        }

        SingleInstance instance(path);
        QCOMPARE(instance.claim(), SingleInstance::Claim::Running);
        {
            UserDefaults store(path);
            store.setInteger(kCount, 7);
            QVERIFY(store.synchronize());
            store.setInteger(kCount, 8);
            QVERIFY(store.synchronize());
        }
        QCOMPARE(modeOf(dir), after);
        for (const QString& file : {path, path + QStringLiteral(".previous"), instance.lockPath()})
            QCOMPARE(modeOf(file), 0600);
        QCOMPARE(UserDefaults(path).integer(kCount), 8);
    }
};

QTEST_GUILESS_MAIN(TestUserDefaults)
#include "tst_userdefaults.moc"
