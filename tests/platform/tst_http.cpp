// Blocking GET against the sandbox server on 127.0.0.1: statuses, redirects, the body cap,
// the timeout, UTF-8 checking and the addresses that are refused before any request.
#include "platform/Http.h"
#include "platform/Dispatch.h"
#include "platform/PageReads.h"

#include "Sandbox.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
namespace http = platform::http;

// Qt Test fixture whose slots run in declaration order against one shared sandbox server. So
// pages, redirects, delays and the request log carry over from slot to slot. Slots that slow a
// page reset its delay afterwards, and slots that inspect requests clear the log first. The final
// slot closes reads down for the rest of the process.
class TestHttp : public QObject {
    Q_OBJECT

private:
    // Started in initTestCase and stopped in cleanupTestCase. Every slot registers its pages,
    // redirects and delays here, and reads its request log.
    sandbox::Sandbox m_server;

    // Absolute address on the sandbox server for a path. Tests compare a response's finalUrl
    // against it.
    QUrl url(const QString& path) const { return QUrl(m_server.urlFor(path)); }

    // "/hop/N" redirects to "/hop/N-1", and "/hop/0" to the page "/hop-end".
    void makeRedirectChain(int length)
    {
        // The chain's end page. Every successful walk down the chain must return its body
        // "arrived".
        m_server.setPage(QStringLiteral("/hop-end"), QByteArrayLiteral("arrived"), QByteArrayLiteral("text/plain"));
        // /hop/0 is a single redirect, so starting at /hop/N takes N+1 redirects. For example,
        // /hop/2 goes to /hop/1, then /hop/0, then /hop-end: three redirects.
        m_server.setRedirect(QStringLiteral("/hop/0"), m_server.urlFor(QStringLiteral("/hop-end")));
        // Each link points one step down the chain, so the chain can be entered at any hop.
        for (int i = 1; i <= length; ++i)
            m_server.setRedirect(QStringLiteral("/hop/%1").arg(i), m_server.urlFor(QStringLiteral("/hop/%1").arg(i - 1)), 301);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.start());
        // With length 6, /hop/5 is the deepest start: six redirects, one more than a read follows.
        // /hop/3 is used by the time-limit test for four redirects and five requests.
        makeRedirectChain(6);
    }

    void cleanupTestCase() { m_server.stop(); }

    void readsBodyWithItsStatus_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("200 page") << 200 << QByteArrayLiteral("<p>hello</p>") << QByteArrayLiteral("text/html; charset=utf-8");
        QTest::newRow("404 page still read") << 404 << QByteArrayLiteral("<h1>gone</h1>") << QByteArrayLiteral("text/html");
        QTest::newRow("500 page still read") << 500 << QByteArrayLiteral("oops") << QByteArrayLiteral("text/plain");
        // Text is sent compressed to a client that accepts it; the body arrives decoded.
        QTest::newRow("large compressible text") << 200 << QByteArray(200000, 'x') << QByteArrayLiteral("text/plain");
        QTest::newRow("binary") << 200 << QByteArray("\x00\x01\xff\xfe", 4) << QByteArrayLiteral("application/octet-stream");
        QTest::newRow("empty") << 200 << QByteArray() << QByteArrayLiteral("text/plain");
    }

    void readsBodyWithItsStatus()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        // Gives each row its own page so rows do not overwrite each other. For example, "404 page
        // still read" becomes "/body/404-page-still-read".
        const QString path = QStringLiteral("/body/") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
        m_server.setPage(path, body, contentType, status);

        const platform::Result<http::Response> response = http::get(url(path));
        // The ternary calls error() only on a failed result. qPrintable evaluates its argument
        // even when the check passes.
        QVERIFY2(response.ok(), qPrintable(response.ok() ? QString() : response.error().message));
        QCOMPARE(response->status, status);
        QCOMPARE(response->body, body);
        // No redirect happens here, so the final address is the one asked for.
        QCOMPARE(response->finalUrl, url(path));

        // Asked to, the same read fails on any status outside 200-299.
        const bool success = status >= 200 && status <= 299;
        // Designated initializer: only requireSuccess is set and the other Options fields keep
        // their defaults. For example, row 404 gives success=false, so the read must fail; row 200
        // must still succeed.
        QCOMPARE(http::get(url(path), {.requireSuccess = true}).ok(), success);
    }

    void followsAtMostFiveRedirects_data()
    {
        QTest::addColumn<int>("hops");
        QTest::addColumn<bool>("reached");
        QTest::newRow("one") << 1 << true;
        QTest::newRow("five") << 5 << true;
        QTest::newRow("six") << 6 << false;
    }

    void followsAtMostFiveRedirects()
    {
        QFETCH(int, hops);
        QFETCH(bool, reached);
        // Starting at /hop/(hops-1) makes exactly `hops` redirects. For hops=6 that is /hop/5
        // through /hop/0 to /hop-end, which is six redirects, so the read fails.
        const platform::Result<http::Response> response = http::get(url(QStringLiteral("/hop/%1").arg(hops - 1)));
        QCOMPARE(response.ok(), reached);
        if (reached) {
            QCOMPARE(response->status, 200);
            QCOMPARE(response->body, QByteArrayLiteral("arrived"));
            QCOMPARE(response->finalUrl, url(QStringLiteral("/hop-end")));
        } else {
            // The failure message names the server's host, which the test uses to tell a redirect
            // failure from other errors.
            QVERIFY(response.error().message.contains(QStringLiteral("127.0.0.1")));
        }
    }

    void refusesRedirectsAwayFromTheWeb_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("file") << QStringLiteral("file:///etc/hosts");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:1/x");
        QTest::newRow("dict") << QStringLiteral("dict://127.0.0.1:1/x");
    }

    // Every hop of a read is checked before it is asked for, after a move to another host too.
    void refusesRedirectsAwayFromTheWeb()
    {
        QFETCH(QString, target);
        // Registered per row, overwriting the previous row's /away target.
        m_server.setRedirect(QStringLiteral("/away"), target);
        // Goes to another host name first, which a plain read allows, then on to /away. The
        // refused scheme is met on the second hop.
        m_server.setRedirect(QStringLiteral("/via-other-host"),
                             QStringLiteral("http://localhost:%1/away").arg(m_server.port()));
        for (const QString& start : {QStringLiteral("/away"), QStringLiteral("/via-other-host")}) {
            const platform::Result<http::Response> response = http::get(url(start));
            QVERIFY(!response.ok());
            QVERIFY2(response.error().message.contains(QStringLiteral("no web address")), qPrintable(response.error().message));
        }
    }

    // A page of a website is read from that website only: a redirect elsewhere fails the read.
    void pageReadsFollowRedirectsOnTheirHostOnly_data()
    {
        // Rows with %1 have the server's port filled in before use.
        QTest::addColumn<QString>("target");  // %1: the port
        QTest::addColumn<bool>("followed");
        QTest::newRow("same host and port") << QStringLiteral("http://127.0.0.1:%1/moved-here") << true;
        QTest::newRow("same host, relative") << QStringLiteral("/moved-here") << true;
        QTest::newRow("another host name for the same server") << QStringLiteral("http://localhost:%1/moved-here") << false;
        // The last check expects a plain read to fail only for this row, found by its ":1/" text.
        // The relative row and the others lack it and must succeed.
        QTest::newRow("same host, another port") << QStringLiteral("http://127.0.0.1:1/moved-here") << false;
    }
    void pageReadsFollowRedirectsOnTheirHostOnly()
    {
        QFETCH(QString, target);
        QFETCH(bool, followed);
        if (target.contains(QLatin1String("%1")))
            target = target.arg(m_server.port());
        m_server.setPage(QStringLiteral("/moved-here"), QByteArrayLiteral("<p>moved</p>"));
        m_server.setRedirect(QStringLiteral("/page-moved"), target);
        // Cleared so the request check below sees only what this read asked for.
        m_server.clearRequests();

        // pageRead options hold the read to its starting host and port. A redirect anywhere else
        // must fail with "not followed".
        const platform::Result<http::Response> page = http::get(url(QStringLiteral("/page-moved")), http::pageRead());
        QCOMPARE(page.ok(), followed);
        if (followed)
            QCOMPARE(page->body, QByteArrayLiteral("<p>moved</p>"));
        else
            QVERIFY2(page.error().message.contains(QStringLiteral("not followed")), qPrintable(page.error().message));
        // A refused target is never asked for.
        QCOMPARE(m_server.requests().contains(QStringLiteral("/moved-here")), followed);
        // Other reads still follow redirects to any web address.
        QCOMPARE(http::get(url(QStringLiteral("/page-moved"))).ok(), !target.contains(QLatin1String(":1/")));
    }

    void redirectPolicy_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("sameHost");
        QTest::addColumn<bool>("anyWebAddress");
        // Never down from https, whatever the read.
        QTest::newRow("https to http on the same host") << "https://site.test/a" << "http://site.test/b" << false << false;
        QTest::newRow("https to http on another host") << "https://site.test/a" << "http://cdn.test/b" << false << false;
        // Another host is refused for same-host reads but allowed for any-web-address reads, when
        // the scheme stays or goes up.
        QTest::newRow("http to another host") << "http://site.test/a" << "http://cdn.test/b" << false << true;
        QTest::newRow("https to another host") << "https://site.test/a" << "https://cdn.test/b" << false << true;
        QTest::newRow("http up to https") << "http://site.test/a" << "https://site.test/b" << true << true;
        // Host names compare without regard to letter case.
        QTest::newRow("host letter case") << "https://Site.test/a" << "https://site.TEST/b" << true << true;
        // A subdomain counts as another host.
        QTest::newRow("subdomain") << "https://site.test/a" << "https://m.site.test/b" << false << true;
        QTest::newRow("file") << "https://site.test/a" << "file:///etc/hosts" << false << false;
    }
    void redirectPolicy()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, sameHost);
        QFETCH(bool, anyWebAddress);
        // redirectAllowed is a pure check on two addresses and a policy; nothing is sent.
        QCOMPARE(http::redirectAllowed(QUrl(from), QUrl(to), http::Redirects::SameHost), sameHost);
        QCOMPARE(http::redirectAllowed(QUrl(from), QUrl(to), http::Redirects::AnyWebAddress), anyWebAddress);
    }

    // Reads of one page in flight are one request; reads that hang never hold up the global
    // queue, where the configuration downloads run.
    void pageReadsAreJoinedAndKeptOffTheGlobalQueue()
    {
        // More than the global queue has threads.
        const int kPages = std::max(8, QThreadPool::globalInstance()->maxThreadCount() + 1);
        // Cleared so the per-page request counts below start at zero.
        m_server.clearRequests();
        for (int i = 0; i < kPages; ++i) {
            const QString path = QStringLiteral("/hung/%1").arg(i);
            m_server.setPage(path, QByteArrayLiteral("<p>late</p>"));
            // Each page is held for 700 ms, long enough that every page read is still in flight
            // when the configuration read is queued.
            m_server.setDelay(path, 700);
        }
        // Receiver passed to the reads and to the async call. It lives until the end of this slot,
        // after every expected callback has arrived.
        QObject context;
        int pagesRead = 0;
        for (int i = 0; i < kPages; ++i) {
            // Three reads of the same address while it is in flight. Each gets its own callback,
            // but the count check at the end expects one request per page.
            for (int copy = 0; copy < 3; ++copy)
                platform::pages::read(
                    url(QStringLiteral("/hung/%1").arg(i)), &context,
                    [](const platform::Result<QByteArray>& body) { return body.ok(); },
                    [&pagesRead](bool ok) { pagesRead += ok ? 1 : 0; });
        }
        m_server.setPage(QStringLiteral("/config.json"), QByteArrayLiteral("{}"), QByteArrayLiteral("application/json"));
        bool configured = false;
        // The configuration read is queued after every page read. It may only finish within the
        // 700 ms page delay if it did not wait behind them.
        platform::dispatch::async(
            &context, [this] { return http::get(url(QStringLiteral("/config.json"))).ok(); },
            [&configured](bool ok) { configured = ok; });
        // QTRY spins the event loop so the async callback can be delivered.
        QTRY_VERIFY_WITH_TIMEOUT(configured, 5000);
        // Zero here proves the configuration finished while every page was still held by its
        // delay.
        QCOMPARE(pagesRead, 0);  // the configuration did not wait for any of them

        // Each of the 3*kPages callbacks adds one, so all copies must report success.
        QTRY_COMPARE_WITH_TIMEOUT(pagesRead, 3 * kPages, 10000);
        for (int i = 0; i < kPages; ++i)
            QCOMPARE(m_server.requests().count(QStringLiteral("/hung/%1").arg(i)), 1);
    }

    void capsTheBody_data()
    {
        // qsizetype columns match QByteArray's size type used at the setPage call.
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<qsizetype>("cap");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exactly the cap") << qsizetype(4096) << qsizetype(4096) << true;
        QTest::newRow("one byte over") << qsizetype(4097) << qsizetype(4096) << false;
        // Compressed on the wire to a few hundred bytes: the cap counts the decoded body.
        QTest::newRow("compressed over") << qsizetype(1'000'000) << qsizetype(100'000) << false;
        // A cap of zero refuses even a single byte.
        QTest::newRow("nothing allowed") << qsizetype(1) << qsizetype(0) << false;
    }

    void capsTheBody()
    {
        QFETCH(qsizetype, size);
        QFETCH(qsizetype, cap);
        QFETCH(bool, accepted);
        m_server.setPage(QStringLiteral("/big"), QByteArray(size, 'b'), QByteArrayLiteral("text/plain"));
        http::Options options;
        options.maxBodyBytes = cap;
        const platform::Result<http::Response> response = http::get(url(QStringLiteral("/big")), options);
        QCOMPARE(response.ok(), accepted);
        if (accepted)
            QCOMPARE(response->body.size(), size);
        else
            QCOMPARE(response.error().message, QStringLiteral("The response is larger than %1 bytes").arg(cap));
    }

    // The transfer's time limit, and (long before it) a read that receives nothing for the stall
    // time, give up on a slow answer.
    void timesOutOnASlowAnswer_data()
    {
        QTest::addColumn<bool>("stall");
        QTest::newRow("whole transfer") << false;
        QTest::newRow("nothing received") << true;
    }
    void timesOutOnASlowAnswer()
    {
        QFETCH(bool, stall);
        m_server.setPage(QStringLiteral("/slow"), QByteArrayLiteral("late"), QByteArrayLiteral("text/plain"));
        // Four seconds is well past both one-second limits, so only a limit can end the read
        // early.
        m_server.setDelay(QStringLiteral("/slow"), 4000);
        http::Options options;
        // Only one limit is shortened per row. The other keeps its default from Options.
        if (stall)
            options.stallTimeout = 1s;
        else
            options.timeout = 1s;
        QElapsedTimer clock;
        clock.start();
        const platform::Result<http::Response> response = http::get(url(QStringLiteral("/slow")), options);
        QVERIFY(!response.ok());
        // Under 3 s shows the 1 s limit ended the read, not the 4 s delay.
        QVERIFY(clock.elapsed() < 3000);
        QVERIFY2(response.error().message.contains(QStringLiteral("127.0.0.1")), qPrintable(response.error().message));
        // Reset because the server outlives this slot and /slow keeps its delay otherwise.
        m_server.setDelay(QStringLiteral("/slow"), 0);
    }

    // The time limit bounds the whole read: redirects share it rather than each hop having its own.
    void timeLimitSpansEveryRedirect_data()
    {
        QTest::addColumn<int>("hopDelayMs");
        QTest::addColumn<bool>("arrives");
        QTest::newRow("five quick hops") << 50 << true;
        QTest::newRow("five hops, each within the limit, together past it") << 450 << false;
    }
    void timeLimitSpansEveryRedirect()
    {
        QFETCH(int, hopDelayMs);
        QFETCH(bool, arrives);
        // Entering at /hop/3 makes four redirects and five requests, each held by the row's delay.
        // At 50 ms that is 250 ms in all. At 450 ms each request is under 1 s but the total of
        // 2250 ms is past it.
        const QStringList hops{"/hop/3", "/hop/2", "/hop/1", "/hop/0", "/hop-end"};
        for (const QString& hop : hops)
            m_server.setDelay(hop, hopDelayMs);
        http::Options options;
        options.timeout = 1s;
        QElapsedTimer clock;
        clock.start();
        const platform::Result<http::Response> response = http::get(url(QStringLiteral("/hop/3")), options);
        const qint64 elapsed = clock.elapsed();
        // Delays are reset before any check, so a failed comparison cannot leave the shared chain
        // slowed for later slots.
        for (const QString& hop : hops)
            m_server.setDelay(hop, 0);
        QCOMPARE(response.ok(), arrives);
        if (arrives) {
            QCOMPARE(response->body, QByteArrayLiteral("arrived"));
        } else {
            QVERIFY2(response.error().message.contains(QStringLiteral("Timeout")), qPrintable(response.error().message));
            // Under 1800 ms shows the read stopped near its 1 s limit rather than after all 2250
            // ms of hops.
            QVERIFY2(elapsed < 1800, qPrintable(QString::number(elapsed)));
        }
    }

    // A plain read waits as long as the platform's own default: a minute for the whole read and
    // for the next byte.
    void plainReadWaitsTheDefaultMinute()
    {
        // plainRead gives the defaults for reads that set no options of their own.
        const http::Options options = http::plainRead();
        QCOMPARE(options.timeout, 60s);
        QCOMPARE(options.stallTimeout, 60s);
        QCOMPARE(options.requireSuccess, false);
        QCOMPARE(options.redirects, http::Redirects::AnyWebAddress);
    }

    void getTextChecksUtf8_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArrayLiteral("plain") << true;
        QTest::newRow("accents and emoji") << QByteArrayLiteral("caf\xc3\xa9 \xf0\x9f\x87\xab\xf0\x9f\x87\xb7") << true;
        QTest::newRow("stray byte") << QByteArrayLiteral("ab\xff" "cd") << false;
        // An over-long two-byte form must be refused even though it decodes to a plain character.
        QTest::newRow("overlong slash") << QByteArrayLiteral("\xc0\xaf") << false;
        QTest::newRow("surrogate") << QByteArrayLiteral("\xed\xa0\x80") << false;
        QTest::newRow("cut off at the end") << QByteArrayLiteral("abc\xc3") << false;
        QTest::newRow("latin-1") << QByteArrayLiteral("caf\xe9") << false;
    }

    void getTextChecksUtf8()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, valid);
        // Served as octet-stream, so the check rests on the bytes themselves, not a declared
        // charset.
        m_server.setPage(QStringLiteral("/text"), body, QByteArrayLiteral("application/octet-stream"));
        const platform::Result<QString> text = http::getText(url(QStringLiteral("/text")));
        QCOMPARE(text.ok(), valid);
        if (valid)
            QCOMPARE(text.value(), QString::fromUtf8(body));
    }

    void refusesOtherAddressesUnsent_data()
    {
        QTest::addColumn<QString>("address");
        QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.1:%1/text");
        QTest::newRow("file") << QStringLiteral("file:///etc/hosts");
        QTest::newRow("no scheme") << QStringLiteral("127.0.0.1:%1/text");
        QTest::newRow("empty") << QString();
        // A web scheme without a host is refused too.
        QTest::newRow("http without host") << QStringLiteral("http:///text");
    }

    void refusesOtherAddressesUnsent()
    {
        QFETCH(QString, address);
        if (address.contains(QLatin1String("%1")))
            address = address.arg(m_server.port());
        m_server.clearRequests();
        QVERIFY(!http::get(QUrl(address)).ok());
        QVERIFY(!http::getText(QUrl(address)).ok());
        QVERIFY(m_server.requests().isEmpty());
    }

    // Many first calls at once: the library is set up once and each call has its own handle.
    void readsFromManyThreads()
    {
        m_server.setPage(QStringLiteral("/shared"), QByteArrayLiteral("same for all"), QByteArrayLiteral("text/plain"));
        // Atomic because all eight threads may increment at once.
        std::atomic<int> good{0};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i) {
            // Captures by reference; every thread is joined below while those locals are alive.
            threads.emplace_back([&] {
                const platform::Result<http::Response> r = http::get(url(QStringLiteral("/shared")));
                if (r.ok() && r->body == "same for all")
                    ++good;
            });
        }
        for (std::thread& t : threads)
            t.join();
        // All eight calls, racing on the first use, must each read the full body.
        QCOMPARE(good.load(), 8);
    }

private Q_SLOTS:
    // Same as private slots, so these run after the slots above and before the closing-down slot.
    void utf8Validation_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("valid");
        QTest::newRow("ascii") << QByteArray("From: Bank") << true;
        QTest::newRow("empty") << QByteArray() << true;
        QTest::newRow("two, three and four bytes") << QByteArray("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x9A\x80") << true;
        // U+10FFFF is the last valid code point; the row past it differs by one continuation byte.
        QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
        QTest::newRow("overlong two bytes") << QByteArray("\xC0\x80") << false;
        QTest::newRow("overlong three bytes") << QByteArray("\xE0\x80\x80") << false;
        QTest::newRow("overlong four bytes") << QByteArray("\xF0\x80\x80\x80") << false;
        QTest::newRow("surrogate") << QByteArray("\xED\xA0\x80") << false;
        QTest::newRow("past U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
        QTest::newRow("F5 lead") << QByteArray("\xF5\x80\x80\x80") << false;
        QTest::newRow("stray continuation") << QByteArray("a\x80" "b") << false;
        // Cut off inside a multi-byte sequence at the very end of the input.
        QTest::newRow("cut off at the end") << QByteArray("ok \xE2\x82") << false;
        QTest::newRow("bad continuation") << QByteArray("\xE2\x28\xA1") << false;
        // Past runs of ASCII long enough to be checked a word at a time.
        const QByteArray run(21, 'a');
        // The check must leave the fast ASCII path at the sequence and return to it afterwards.
        QTest::newRow("long runs around a valid sequence") << run + "\xE2\x82\xAC" + run << true;
        // A bad byte straight after a long run must still be caught.
        QTest::newRow("stray continuation after a long run") << run + "\x80" + run << false;
        // A run followed by an unfinished sequence must fail at the end of input.
        QTest::newRow("cut off after a long run") << run + "\xF0\x9F\x9A" << false;
    }
    void utf8Validation()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, valid);
        QCOMPARE(platform::http::isValidUtf8(bytes), valid);
    }

    // Last, as it closes reads down for the rest of the process. At the application's end a page
    // read that hangs stops, failing, the page queue's threads are joined (none is left to end
    // after the libraries' own clean-up at exit), and nothing is read after that, nor even sent.
    void closingDownEndsTheReadsAndJoinsTheQueue()
    {
        m_server.clearRequests();
        m_server.setPage(QStringLiteral("/hangs"), QByteArrayLiteral("<p>never in time</p>"));
        // Twenty seconds is far longer than the slot waits, so only closing down can end the read.
        m_server.setDelay(QStringLiteral("/hangs"), 20000);
        std::mutex mutex;
        QStringList outcomes;
        // The callback may run on a queue thread, so outcomes is guarded by the mutex.
        platform::pages::readShared(url(QStringLiteral("/hangs")), [&](const platform::Result<QByteArray>& body) {
            std::lock_guard lock(mutex);
            outcomes << (body.ok() ? QStringLiteral("read") : body.error().message);
        });
        // Waits until the server has the request, so closing meets a read in progress rather than
        // one still queued.
        QTRY_VERIFY(m_server.requests().contains(QStringLiteral("/hangs")));  // under way
        // Returns only after the page queue's threads are joined, which the next line checks at
        // once.
        platform::pages::closeQueue();
        QCOMPARE(platform::pages::queue().activeThreadCount(), 0);
        {
            std::lock_guard lock(mutex);
            // The hung read reported exactly once, as a failure whose message says it was closing.
            QCOMPARE(outcomes.size(), 1);
            QVERIFY2(outcomes.first().contains(QStringLiteral("closing")), qPrintable(outcomes.first()));
        }
        // The flag stays set for the rest of the process, which is why this slot runs last.
        QVERIFY(platform::http::isClosedDown());
        m_server.clearRequests();
        QVERIFY(!http::get(url(QStringLiteral("/hangs"))).ok());
        QVERIFY(m_server.requests().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, whose event loop the QTRY checks use to deliver
// callbacks.
QTEST_GUILESS_MAIN(TestHttp)
#include "tst_http.moc"
