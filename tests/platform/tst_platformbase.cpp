// The small platform layers: user defaults, JSON coding, dispatch, bundle information and
// remote addresses.
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "platform/JsonCoding.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/Files.h"

#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <atomic>

using namespace std::chrono_literals;
using platform::UserDefaults;
namespace json = platform::json;

// Qt Test case class: each private slot runs as one test function under QTEST_GUILESS_MAIN, and a
// slot ending in _data supplies the rows that the slot of the same name fetches with QFETCH.
class TestPlatformBase : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- user defaults ---

    void defaultsKeepEveryTypeAndKeyAcrossReload()
    {
        // QTemporaryDir deletes itself and everything in it when it goes out of scope, so each
        // test works in a fresh, empty folder.
        QTemporaryDir dir;
        // The "nested" subfolder does not exist yet, so the reload below finds the values only if
        // the store creates the missing parent folder when it writes.
        const QString path = dir.filePath(QStringLiteral("nested/defaults.json"));
        // These keys contain slashes, a backslash, dots, spaces, a dollar sign and a non-ASCII
        // character. Each must come back as its own key after the reload, so the store must not
        // read any of these characters as nesting or as a path separator.
        const QStringList oddKeys{QStringLiteral("Bank/Info_2026-12-01T10:15:30.123456Z"), QStringLiteral("a\\b"),
                                  QStringLiteral("dots.in.key"), QStringLiteral("with space_"),
                                  QStringLiteral("$data"), QStringLiteral("emoji 🚀_")};
        {
            // The inner block destroys this store before the file is reopened. Nothing here calls
            // synchronize, so the reload passes only if the values are on disk by the time this
            // store is gone.
            UserDefaults d(path);
            d.setBool(QStringLiteral("flag"), true);
            // The exact comparison after the reload fails if the value passes through a double on
            // the way, because that would round it to a neighbouring whole number.
            d.setInteger(QStringLiteral("count"), 9007199254740993LL);  // beyond a double's exact range
            d.setDouble(QStringLiteral("time"), 1765000000.25);
            d.setString(QStringLiteral("text"), QStringLiteral("héllo \"quoted\""));
            // The explicit length of 9 keeps the leading zero byte; the single-argument
            // constructor would stop there. The bytes also look like JSON, so the store must
            // encode the blob rather than embed it as text.
            d.setData(QStringLiteral("blob"), QByteArray("\x00\x01{\"x\":1}", 9));
            for (const QString& k : oddKeys)
                d.setBool(k, true);
        }
        // A second store on the same path builds its values from the file alone, so every
        // comparison below checks what was written to disk.
        UserDefaults again(path);
        QCOMPARE(again.boolValue(QStringLiteral("flag")), true);
        QCOMPARE(again.integer(QStringLiteral("count")), 9007199254740993LL);
        QCOMPARE(again.doubleValue(QStringLiteral("time")), 1765000000.25);
        // A present string is returned as an engaged optional, so the expected value is wrapped
        // the same way.
        QCOMPARE(again.string(QStringLiteral("text")), std::optional<QString>(QStringLiteral("héllo \"quoted\"")));
        QCOMPARE(again.data(QStringLiteral("blob")), std::optional<QByteArray>(QByteArray("\x00\x01{\"x\":1}", 9)));
        for (const QString& k : oddKeys)
            QVERIFY2(again.boolValue(k), qPrintable(k));
        // A key that merely looks like another is a different key.
        QVERIFY(!again.contains(QStringLiteral("a/b")));
        // Exactly one file may sit in the folder: the store leaves no temporary or extra files
        // beside its own after these writes.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("nested"))).entryList(QDir::Files), QStringList{QStringLiteral("defaults.json")});
    }

    // Covers reads of missing keys and of keys stored under another type. Missing keys read as
    // false, 0 or nullopt. Text does not convert to data or to an integer, but flags and integers
    // convert into each other.
    void defaultsReadMissingAndMistypedAsEmpty()
    {
        QTemporaryDir dir;
        // The file does not exist yet; the store opens empty and no error is expected.
        UserDefaults d(dir.filePath(QStringLiteral("d.json")));
        QCOMPARE(d.boolValue(QStringLiteral("none")), false);
        QCOMPARE(d.integer(QStringLiteral("none")), 0);
        QCOMPARE(d.string(QStringLiteral("none")), std::nullopt);
        d.setString(QStringLiteral("s"), QStringLiteral("text"));
        // A string is not returned as data, even though its text could be turned into bytes.
        QCOMPARE(d.data(QStringLiteral("s")), std::nullopt);
        QCOMPARE(d.integer(QStringLiteral("s")), 0);
        d.setBool(QStringLiteral("b"), true);
        // A stored true reads back as the integer 1.
        QCOMPARE(d.integer(QStringLiteral("b")), 1);
        d.setInteger(QStringLiteral("i"), 2);
        // A nonzero integer reads back as true.
        QCOMPARE(d.boolValue(QStringLiteral("i")), true);
        // After remove, contains reports the key as absent, not merely as false or zero.
        d.remove(QStringLiteral("i"));
        QVERIFY(!d.contains(QStringLiteral("i")));
    }

    // A file that fails to parse is renamed aside with its bytes unchanged, one console line names
    // it, and the store starts empty and goes on writing a new file at the original path.
    void unreadableFileIsMovedAsideNotLost()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        // The object and the string are never closed, so parsing must fail.
        const QByteArray broken("{\"chosen_country\": {\"name\": \"Fra");
        writeFile(path, broken);
        // ConsoleCapture collects the lines written to the console while it lives; exactly one is
        // expected, and it must name the path.
        ConsoleCapture console;
        // Opening the broken file must not throw; the store simply starts without the broken
        // file's keys.
        UserDefaults d(path);
        QVERIFY(!d.contains(QStringLiteral("chosen_country")));
        QCOMPARE(console.lines().size(), 1);
        QVERIFY(console.lines().first().contains(path));

        // The moved file keeps the original name plus a "corrupt-" suffix whose tail is not fixed,
        // so the glob matches any tail; exactly one such file must exist.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("d.json.corrupt-*")}, QDir::Files);
        QCOMPARE(aside.size(), 1);
        // The kept copy must be byte-for-byte the broken input.
        QCOMPARE(readFile(dir.filePath(aside.first())), broken);

        // New writes go to a fresh file; the kept copy is left alone.
        d.setBool(QStringLiteral("ok"), true);
        // synchronize reports whether the write succeeded, so a false result fails the test here
        // rather than at the reread.
        QVERIFY(d.synchronize());
        QCOMPARE(readFile(dir.filePath(aside.first())), broken);
        // A throwaway store on the same path proves the new d.json parses and holds the new key.
        QVERIFY(UserDefaults(path).boolValue(QStringLiteral("ok")));
    }

    // Eight pool threads each write 25 keys, 200 distinct keys in all, while they also read and
    // flush. Every value must survive a reread from disk, and no flush may fail.
    void concurrentWritersLoseNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("d.json"));
        UserDefaults d(path);
        QThreadPool pool;
        // Eight threads, one per task, so all tasks can run at the same time.
        pool.setMaxThreadCount(8);
        // Atomic because the pool threads increment it directly.
        std::atomic<int> failedFlushes{0};
        for (int t = 0; t < 8; ++t)
            pool.start([&d, &failedFlushes, t] {
                // Thread t flushes when i % 8 equals t: thread 0 at i = 0, 8, 16 and 24, thread 7
                // at i = 7, 15 and 23. This staggers the flushes across threads so they overlap
                // with other threads' writes.
                for (int i = 0; i < 25; ++i) {
                    // A key such as "k3_17" belongs to exactly one thread and one iteration, so no
                    // two writers share a key, and the value i lets the reread check it.
                    d.setInteger(QStringLiteral("k%1_%2").arg(t).arg(i), i);
                    (void)d.integer(QStringLiteral("k0_0"));
                    // Flushes from several threads, while the store's own writer may be writing.
                    if (i % 8 == t % 8 && !d.synchronize())
                        ++failedFlushes;
                }
            });
        // Blocks until every task has returned, after which the counter and the store are no
        // longer touched by other threads.
        pool.waitForDone();
        QCOMPARE(failedFlushes.load(), 0);
        // A final flush after all writers finish, so the file holds all 200 keys before it is
        // reread.
        QVERIFY(d.synchronize());
        // A fresh store built from the file, so the loop checks what reached disk, not the
        // in-memory values.
        UserDefaults reread(path);
        for (int t = 0; t < 8; ++t)
            for (int i = 0; i < 25; ++i)
                QCOMPARE(reread.integer(QStringLiteral("k%1_%2").arg(t).arg(i)), i);
        // Atomic replacement leaves no temporary files behind: only the file and, when it was
        // written more than once, the version before the last write.
        QStringList files = QDir(dir.path()).entryList(QDir::Files);
        // The ".previous" copy may or may not exist, so it is dropped before the comparison; any
        // other leftover file, such as a temporary, fails it.
        files.removeAll(QStringLiteral("d.json.previous"));
        QCOMPARE(files, QStringList{QStringLiteral("d.json")});
    }

    // standard() is the process-wide store for the path last passed to setStandardPath. A value
    // set under one path is missing under another and is found again after switching back, so
    // switching paths does not lose it.
    void standardStoreFollowsItsPath()
    {
        QTemporaryDir dir;
        UserDefaults::setStandardPath(dir.filePath(QStringLiteral("one.json")));
        UserDefaults::standard().setInteger(QStringLiteral("n"), 1);
        UserDefaults::setStandardPath(dir.filePath(QStringLiteral("two.json")));
        // two.json starts empty, so the missing key reads as 0.
        QCOMPARE(UserDefaults::standard().integer(QStringLiteral("n")), 0);
        UserDefaults::setStandardPath(dir.filePath(QStringLiteral("one.json")));
        QCOMPARE(UserDefaults::standard().integer(QStringLiteral("n")), 1);
    }

    // --- JSON coding ---

    void requiredFieldRules_data()
    {
        // Each row is a document and whether reading the four required fields succeeds. The rows
        // show the rules: a whole number such as 3.0 counts as an integer but 3.5, 1e30 and the
        // text "3" do not; a flag must be a JSON bool, not 1; a number accepts 1 but not true;
        // text rejects null and numbers; extra keys are ignored; the top level must be an object.
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all present") << QByteArray(R"({"s":"x","b":true,"i":3,"d":1.5})") << true;
        QTest::newRow("whole double as integer") << QByteArray(R"({"s":"x","b":false,"i":3.0,"d":1})") << true;
        QTest::newRow("unknown keys ignored") << QByteArray(R"({"s":"x","b":true,"i":3,"d":1,"extra":[1]})") << true;
        QTest::newRow("missing") << QByteArray(R"({"b":true,"i":3,"d":1})") << false;
        QTest::newRow("null text") << QByteArray(R"({"s":null,"b":true,"i":3,"d":1})") << false;
        QTest::newRow("number as text") << QByteArray(R"({"s":1,"b":true,"i":3,"d":1})") << false;
        QTest::newRow("int as flag") << QByteArray(R"({"s":"x","b":1,"i":3,"d":1})") << false;
        QTest::newRow("text as integer") << QByteArray(R"({"s":"x","b":true,"i":"3","d":1})") << false;
        QTest::newRow("fraction as integer") << QByteArray(R"({"s":"x","b":true,"i":3.5,"d":1})") << false;
        // 1e30 is a whole number but lies outside the signed 64-bit range, so it is refused as an
        // integer.
        QTest::newRow("integer beyond 64 bits") << QByteArray(R"({"s":"x","b":true,"i":1e30,"d":1})") << false;
        QTest::newRow("bool as number") << QByteArray(R"({"s":"x","b":true,"i":3,"d":true})") << false;
        // The array still parses; the failure comes from the reader, which needs an object.
        QTest::newRow("not an object") << QByteArray(R"([1,2])") << false;
    }
    void requiredFieldRules()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, ok);
        // Every document in the table is valid JSON, so parse succeeds for each row and only the
        // reader decides the outcome.
        const platform::Result<QJsonValue> doc = json::parse(document);
        QVERIFY(doc.ok());
        // The name given here prefixes the reader's error message, as the check at the end
        // requires.
        json::ObjectReader in(doc.value(), QStringLiteral("Probe"));
        // The read results are ignored; the reader records any failure, and ok() reports whether
        // all four reads succeeded.
        in.string("s");
        in.flag("b");
        in.integer("i");
        in.number("d");
        QCOMPARE(in.ok(), ok);
        if (!ok)
            QVERIFY(in.error().message.startsWith(QLatin1String("Probe")));
    }

    // A missing key and an explicit null both read as nullopt without an error, while a value of
    // the wrong type fails the reader. When writing, putOptional leaves an empty value out rather
    // than writing null.
    void optionalFieldRules()
    {
        // Builds a new reader per document and returns the reader's state together with the value,
        // so both can be compared in one QCOMPARE.
        const auto read = [](const QByteArray& bytes) {
            // value() is taken without checking ok() because each document passed to this lambda
            // is valid JSON.
            json::ObjectReader in(json::parse(bytes).value(), QStringLiteral("Probe"));
            const std::optional<QString> v = in.optionalString("o");
            return std::make_pair(in.ok(), v);
        };
        QCOMPARE(read(R"({})"), std::make_pair(true, std::optional<QString>()));
        QCOMPARE(read(R"({"o":null})"), std::make_pair(true, std::optional<QString>()));
        QCOMPARE(read(R"({"o":"v"})"), std::make_pair(true, std::optional<QString>(QStringLiteral("v"))));
        QCOMPARE(read(R"({"o":5})").first, false);

        QJsonObject out;
        json::putOptional(out, "absent", std::optional<QString>());
        json::putOptional(out, "present", std::optional<QString>(QStringLiteral("v")));
        // Only the key with a value was written; the empty optional added no key at all.
        QCOMPARE(out.keys(), QStringList{QStringLiteral("present")});
    }

    // The missing key fails first; reading the number as text then fails again. The message still
    // names "missing", so a later failure does not replace the first.
    void firstFailureIsKept()
    {
        json::ObjectReader in(json::parse(R"({"a":1})").value(), QStringLiteral("Probe"));
        in.string("missing");
        in.string("a");
        QVERIFY(!in.ok());
        QVERIFY(in.error().message.contains(QLatin1String("missing")));
    }

    void malformedDocumentIsAnError()
    {
        // Both truncated and empty input are parse errors rather than an empty value.
        QVERIFY(!json::parse("{\"a\":").ok());
        QVERIFY(!json::parse("").ok());
    }

    // Only the 36-character form of hex digits with dashes after the 8th, 12th, 16th and 20th
    // digits is accepted, in upper or lower case. Braces, missing dashes, a misplaced dash and a
    // non-hex character are refused.
    void uuidText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("upper") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E") << true;
        QTest::newRow("lower") << QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e") << true;
        QTest::newRow("nil") << QStringLiteral("00000000-0000-0000-0000-000000000000") << true;
        QTest::newRow("braces") << QStringLiteral("{0F8FAD5B-D9CB-469F-A165-70867728950E}") << false;
        QTest::newRow("no dashes") << QStringLiteral("0F8FAD5BD9CB469FA16570867728950E") << false;
        // The dash comes after nine digits instead of eight, so the groups no longer have the
        // required lengths.
        QTest::newRow("dash misplaced") << QStringLiteral("0F8FAD5BD-9CB-469F-A165-70867728950E") << false;
        QTest::newRow("not hex") << QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950G") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void uuidText()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        // parseUuid returns nullopt for refused text instead of a default id.
        const std::optional<QUuid> id = json::parseUuid(text);
        QCOMPARE(id.has_value(), valid);
        // uuidText writes upper case, so the lower-case row comes back upper-cased and the
        // upper-case row comes back unchanged.
        if (valid)
            QCOMPARE(json::uuidText(*id), text.toUpper());
    }

    // --- dispatch ---

    void mainQueueStepsRunLaterAndOnlyWhileTheirContextLives()
    {
        // onMain queues a step bound to a context object. The step does not run inside the call,
        // and a step whose context is deleted before the event loop reaches it never runs.
        QStringList ran;
        auto* alive = new QObject(this);
        auto* doomed = new QObject(this);
        // The steps capture ran by reference; they run inside the QTRY_COMPARE below, while ran
        // still exists.
        platform::dispatch::onMain(alive, [&] { ran << QStringLiteral("alive"); });
        platform::dispatch::onMain(doomed, [&] { ran << QStringLiteral("doomed"); });
        QVERIFY(ran.isEmpty());  // never re-entrant: it waits for the event loop
        // Deleting the context before the event loop turns discards its queued step.
        delete doomed;
        // QTRY_COMPARE processes events and retries until the values match or it times out, which
        // is when the queued steps get their chance to run.
        QTRY_COMPARE(ran, QStringList{QStringLiteral("alive")});
        delete alive;
    }

    // Two steps with the same 20 ms delay: the one whose owner survives runs, and the one whose
    // owner was deleted first does not.
    void delayedStepsAreDroppedWithTheirOwner()
    {
        bool kept = false;
        bool dropped = false;
        auto* owner = new QObject(this);
        auto* gone = new QObject(this);
        platform::dispatch::after(20ms, owner, [&] { kept = true; });
        platform::dispatch::after(20ms, gone, [&] { dropped = true; });
        delete gone;
        QTRY_VERIFY(kept);
        // After the kept step has run, a further 30 ms passes the dropped step's deadline too, so
        // its flag staying false shows it was dropped and was not merely late.
        QTest::qWait(30);
        QVERIFY(!dropped);
        delete owner;
    }

    // async runs the work on another thread and delivers its return value to the answer step on
    // the calling thread, here the main thread.
    void asyncWorksOffTheMainThreadAndAnswersOnIt()
    {
        QThread* main = QThread::currentThread();
        QThread* workedOn = nullptr;
        QThread* answeredOn = nullptr;
        int answer = 0;
        platform::dispatch::async(
            this,
            [&] {
                workedOn = QThread::currentThread();
                return 42;
            },
            [&](int value) {
                answeredOn = QThread::currentThread();
                answer = value;
            });
        // The answer is delivered through the main thread's event loop, which QTRY_COMPARE drives
        // while it waits.
        QTRY_COMPARE(answer, 42);
        // The work ran somewhere other than the main thread, and the answer came back on it.
        QVERIFY(workedOn != main);
        QCOMPARE(answeredOn, main);
    }

    // The context is deleted while the work is still blocked. The work then finishes, but its
    // answer must not reach the answer step.
    void asyncAnswerIsDroppedWhenTheContextIsGone()
    {
        std::atomic<bool> release{false};
        std::atomic<bool> finished{false};
        bool answered = false;
        // No parent, so deleting it below is its only end and is not repeated by the test object.
        auto* context = new QObject;
        platform::dispatch::async(
            context,
            [&] {
                // Polls every millisecond until released, which keeps the work unfinished while
                // the context is deleted.
                while (!release)
                    QThread::msleep(1);
                finished = true;
                return 1;
            },
            [&](int) { answered = true; });
        // The work is still spinning at this point, so the context is gone before any answer
        // exists.
        delete context;
        release = true;
        // finished is atomic because the worker thread sets it while this thread polls it.
        QTRY_VERIFY(finished);
        // Gives the event loop time to deliver an answer that was posted, so its absence shows it
        // was dropped.
        QTest::qWait(20);
        QVERIFY(!answered);
    }

    // --- bundle ---

    void bundleFallbacks_data()
    {
        // Each row gives the bundle information, the expected display name and the expected
        // version. Missing values and values that are not text fall back to "App" and "1.0"; the
        // double 2.5 is not turned into the text "2.5".
        QTest::addColumn<QVariantMap>("info");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("version");
        QTest::newRow("empty") << QVariantMap{} << QStringLiteral("App") << QStringLiteral("1.0");
        QTest::newRow("not text") << QVariantMap{{platform::Bundle::kDisplayNameKey, 5}, {platform::Bundle::kShortVersionKey, 2.5}}
                                  << QStringLiteral("App") << QStringLiteral("1.0");
        QTest::newRow("given") << QVariantMap{{platform::Bundle::kDisplayNameKey, QStringLiteral("My App")},
                                              {platform::Bundle::kShortVersionKey, QStringLiteral("2.3")}}
                               << QStringLiteral("My App") << QStringLiteral("2.3");
    }
    void bundleFallbacks()
    {
        QFETCH(QVariantMap, info);
        QFETCH(QString, name);
        QFETCH(QString, version);
        // A Bundle built from a plain map, so the fallbacks can be checked without the running
        // application.
        const platform::Bundle bundle(info);
        QCOMPARE(bundle.displayName(), name);
        QCOMPARE(bundle.shortVersion(), version);
    }

    void mainBundleIsTheApp()
    {
        // main() describes the running application. overrideMain replaces it with another bundle
        // until std::nullopt restores the real one.
        QCOMPARE(platform::Bundle::main().displayName(), QStringLiteral("Ferrow"));
        QVERIFY(!platform::Bundle::main().shortVersion().isEmpty());
        // An empty map gives the same fallbacks as the "empty" data row.
        platform::Bundle::overrideMain(platform::Bundle(QVariantMap{}));
        QCOMPARE(platform::Bundle::main().displayName(), QStringLiteral("App"));
        // Restores the real bundle so later tests see the application's own values.
        platform::Bundle::overrideMain(std::nullopt);
        QCOMPARE(platform::Bundle::main().displayName(), QStringLiteral("Ferrow"));
    }

    // --- remote addresses ---

    void addressesComeFromEnvironmentThenCommandLine()
    {
        using platform::Remote;
        namespace addresses = platform::RemoteAddresses;
        // After reset, every address is a placeholder whose host ends in ".invalid".
        addresses::reset();
        QVERIFY(addresses::base(Remote::FirstSite).host().endsWith(QLatin1String(".invalid")));

        // Site 1 will also be given on the command line. Site 2 carries a path. The probe uses a
        // scheme that is refused.
        qputenv("FERROW_SITE1_URL", "http://127.0.0.1:9001/");
        qputenv("FERROW_SITE2_URL", "http://127.0.0.1:9002/tpn/");
        qputenv("FERROW_PROBE_URL", "ftp://127.0.0.1/");
        ConsoleCapture console;
        // configure takes an argv-style list and accepts both "--name=value" and "--name value".
        // It returns the list with the address options removed, keeping the program name and
        // unknown options such as "--keep" in their order.
        const QStringList rest = addresses::configure(
            {QStringLiteral("ferrow"), QStringLiteral("--site1-url=http://localhost:7001"), QStringLiteral("--keep"),
             QStringLiteral("--config-url"), QStringLiteral("http://localhost:7000/cfg"), QStringLiteral("--mail-url=file:///etc")});
        // The variables are removed right after configure, which has already read them, so they do
        // not leak into other tests.
        qunsetenv("FERROW_SITE1_URL");
        qunsetenv("FERROW_SITE2_URL");
        qunsetenv("FERROW_PROBE_URL");

        QCOMPARE(rest, (QStringList{QStringLiteral("ferrow"), QStringLiteral("--keep")}));
        // The command-line value wins over the environment variable for the same site.
        QCOMPARE(addresses::base(Remote::FirstSite), QUrl(QStringLiteral("http://localhost:7001")));
        // The base path ending in "/tpn/" and the request path starting with "/fr/" are joined
        // with a single slash between them.
        QCOMPARE(addresses::textFor(Remote::SecondSite, QStringLiteral("/fr/")), QStringLiteral("http://127.0.0.1:9002/tpn/fr/"));
        // A value given as a separate argument also works, and a base without a trailing slash
        // still joins with a path that starts with one.
        QCOMPARE(addresses::textFor(Remote::ConfigServer, QStringLiteral("/Pold/x.json")),
                 QStringLiteral("http://localhost:7000/cfg/Pold/x.json"));
        // Refused addresses keep the placeholder and say why.
        QVERIFY(addresses::base(Remote::ConnectivityProbe).host().endsWith(QLatin1String(".invalid")));
        // The probe's ftp address and the mail service's file address are both refused and keep
        // their placeholders.
        QVERIFY(addresses::base(Remote::MailService).host().endsWith(QLatin1String(".invalid")));
        // One console line per refused address: the ftp one from the environment and the file one
        // from the command line.
        QCOMPARE(console.lines().size(), 2);
        // Restores the placeholders so other tests do not inherit these addresses.
        addresses::reset();
    }
};

// QTEST_GUILESS_MAIN creates a QCoreApplication without a GUI and runs every test slot of the
// class.
QTEST_GUILESS_MAIN(TestPlatformBase)
#include "tst_platformbase.moc"
