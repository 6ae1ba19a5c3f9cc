// The numbers hub against the loopback sandbox: start-up loads, number lists of both websites,
// a number's two pages with native-ad placeholders, new-SMS notifications, stale results,
// stored choices and identities, and a failing second-website page.
#include "Sandbox.h"
#include "core/DefaultsKeys.h"

#include "core/Constants.h"
#include "core/InternetViewModel.h"
#include "core/NotificationManager.h"
#include "numbers/RequestViewModel.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/JsonCoding.h"
#include "platform/PageReads.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/SandboxSites.h"
#include "support/Settle.h"
#include "support/SilentPort.h"
#include "support/SwitchableProbe.h"
#include "support/RecordTexts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <memory>

using platform::Remote;
using platform::UserDefaults;
namespace json = platform::json;
using namespace std::chrono_literals;

namespace {

// Upper bound in milliseconds for every QTRY wait and for draining the page queue and thread pool
// in cleanup, so a step that never finishes fails the test instead of hanging it.
constexpr int kWait = 5000;
// Limit for calls that must not block. A constructor or connectivity check that waited on the
// silent probe port would take far longer than this.
constexpr qint64 kWellUnderAFrameMs = 50;
// Sandbox path of kBusiest on the first website. Its second page is this path plus "/2", which
// messagesOfBothPages expects to be read as well.
const QString kBusiestPath = QStringLiteral("/site1/en/numbers/15550100001");
const QString kBusiest = QStringLiteral("+1 555 010 0001");
// A second-website number. It is chosen with WebsiteService::T_P_N, and its messages come from
// kFrenchTPNPath.
const QString kFrenchTPN = QStringLiteral("+33 6 3998 0333");
const QString kFrenchTPNPath = QStringLiteral("/site2/france/33639980333/page1");

// A value as the store keeps data: {"$data": base64 of the JSON}.
QJsonValue storedData(const QJsonValue& json)
{
    // Base64 of the serialized JSON under "$data" lets a test write into the defaults file a value
    // shaped like stored data whose contents still do not decode as what the key holds.
    return QJsonObject{{QStringLiteral("$data"), QString::fromLatin1(json::serialize(json).toBase64())}};
}

// Reads the history key from the store directly, bypassing the hub, so tests see what was written
// rather than what the hub keeps in memory.
QList<History> storedHistory()
{
    const std::optional<QByteArray> data = UserDefaults::standard().data(defaults_key::history);
    // An absent key and a value that fails decodeArray both give an empty list, so a size of 0
    // cannot tell the two apart.
    if (!data)
        return {};
    platform::Result<QList<History>> list = json::decodeArray<History>(*data);
    return list ? list.value() : QList<History>();
}

}  // namespace

// Each test gets a new temporary defaults file, sandbox server, manual clock and hub in init, and
// loses them in cleanup. Shared singletons (Constants, InternetViewModel, NotificationManager)
// outlive tests, so init resets the first two and tests that count notifications take a baseline
// first.
class TestRequestViewModel : public QObject {
    Q_OBJECT

private:
    // Folder holding defaults.json. It is reset last in cleanup, after the store has been written
    // out, because the store writes there later.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Loopback server for every website and config file. Its request log is how tests prove that a
    // path was read, read again, or not read at all.
    std::unique_ptr<sandbox::Sandbox> m_sandbox;
    // Held as a member so that cleanup destroys the hub before it waits for background reads,
    // which stops new work being queued while the pools drain.
    std::unique_ptr<RequestViewModel> m_vm;
    // Delayed steps wait for the test to move time on.
    std::unique_ptr<platform::dispatch::ManualClock> m_clock;

    // A started hub with the catalogue, both country lists and the icons in.
    RequestViewModel& readyHub()
    {
        // Building the hub starts its start-up loads; readyHub blocks until the scraped countries,
        // the second website's country list and the icons are all non-empty.
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        // The immediately called lambda gives the QTRY macros, which return from the enclosing
        // function on failure, a void function to return from; readyHub itself returns a
        // reference.
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT(!vm.countries().isEmpty(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!vm.tpnCountriesList().isEmpty(), kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!vm.icons().isEmpty(), kWait);
        }();
        return vm;
    }

    // Looks in the scraped list first, so a country found there carries the site's own link as its
    // domain, and falls back to the catalogue entry only when the page did not list it.
    Country country(const QString& name) const
    {
        for (const Country& c : m_vm->countries())
            if (c.name == name)
                return c;
        for (const Country& c : m_vm->localCountries())
            if (c.name == name)
                return c;
        // An unknown name aborts the whole test run, not just the current test.
        qFatal("no country %s", qPrintable(name));
    }

    // Counts exact matches in the sandbox log, so "/site1/en" does not also count
    // "/site1/en/countries/...".
    int requestsFor(const QString& path) const { return int(m_sandbox->requests().count(path)); }

    // The message fetch, its delay passed at once.
    void fetchMessages(RequestViewModel& vm, bool force = false)
    {
        // The fetch itself only schedules its read; the read runs in a delayed step.
        vm.fetchMessages(force);
        // Moving the manual clock on by 100 ms lets that delayed step run now. Without it the
        // fetch would wait until the test moved time on.
        m_clock->advance(100ms);
    }

private Q_SLOTS:
    // Order matters. The defaults path is set before anything touches the store, and the sandbox
    // runs and the site addresses point at it before any hub exists.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // A new file in a new temporary folder, so no stored history, choice or identity leaks
        // between tests.
        UserDefaults::setStandardPath(m_dir->filePath(QStringLiteral("defaults.json")));
        m_sandbox = std::make_unique<sandbox::Sandbox>();
        QVERIFY(m_sandbox->start());
        // The test stops here if the site addresses cannot be pointed at the sandbox, since every
        // later read would miss it.
        QVERIFY(useSandboxSites(*m_sandbox));
        // Clears configuration and connectivity state left by an earlier test, such as an offline
        // answer from the switchable probe.
        Constants::resetForTesting();
        InternetViewModel::resetForTesting();
        // Native ads on is the baseline. messagesOfBothPages switches them off for one row and
        // relies on init and cleanup to restore this.
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        Constants::setMessageSoundEnabled(true);
        m_clock = std::make_unique<platform::dispatch::ManualClock>();
    }

    // Teardown runs in reverse order of dependence: hub first, then wait for reads still running
    // in the page queue and the global pool so none touches the sandbox or the store after they
    // are gone, then clock, server and settings.
    void cleanup()
    {
        m_vm.reset();
        platform::pages::queue().waitForDone(kWait);
        QThreadPool::globalInstance()->waitForDone(kWait);
        m_clock.reset();
        m_sandbox.reset();
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());
        Constants::setMessageSoundEnabled(true);
        Constants::resetForTesting();
        // The store writes later; write now, before its folder goes.
        UserDefaults::standard().synchronize();
        m_dir.reset();
    }

    // Runs once after all tests and undoes address overrides such as the probe address set in
    // deadProbeHoldsUpNothing.
    void cleanupTestCase() { platform::RemoteAddresses::reset(); }

    // --- start-up ---

    void startupLoadsCataloguesAndIcons()
    {
        // readyHub has already waited for all three start-up loads; the catalogue must be present
        // too.
        RequestViewModel& vm = readyHub();
        QVERIFY(!vm.localCountries().isEmpty());

        // Countries the sandbox's first-site page lists. Each must appear among the scraped names,
        // in any position.
        const QStringList firstSite{"United States", "United Kingdom", "Canada", "France", "Germany", "Sweden"};
        QStringList names;
        for (const Country& c : vm.countries()) {
            names << c.name;
            // A catalogue entry, with the site's own link as its page.
            bool inCatalogue = false;
            for (const Country& entry : vm.localCountries())
                inCatalogue |= entry.name == c.name && entry.prefix == c.prefix && entry.icon == c.icon;
            QVERIFY2(inCatalogue, qPrintable(c.name));
            // For the sandbox page every link lies under "/en/countries/". For example, United
            // Kingdom gets "/en/countries/united-kingdom", as the next check pins.
            QVERIFY2(c.domain.startsWith(QStringLiteral("/en/countries/")), qPrintable(c.domain));
        }
        for (const QString& name : firstSite)
            QVERIFY2(names.contains(name), qPrintable(name));
        QCOMPARE(country(QStringLiteral("United Kingdom")).domain, QStringLiteral("/en/countries/united-kingdom"));

        QStringList tpnNames;
        for (const Country& c : vm.tpnCountriesList())
            tpnNames << c.name;
        // The second website's list comes from the JSON config, not from a scraped page, and must
        // hold at least these three.
        for (const char* name : {"United States", "France", "United Kingdom"})
            QVERIFY2(tpnNames.contains(QString::fromLatin1(name)), name);

        // The log shows that each start-up load reached the sandbox: icons, the first website's
        // root page, and the second website's country list.
        const QStringList log = m_sandbox->requests();
        QVERIFY(log.contains(QStringLiteral("/config/Pold/Inboxly/icons.json")));
        QVERIFY(log.contains(QStringLiteral("/site1/en")));
        QVERIFY(log.contains(QStringLiteral("/config/Pold/Android/tpnsite_countries.json")));
    }

    // A probe address that never answers holds up nothing: the hub starts without waiting and
    // fetches (the network counts as there until a probe says otherwise), every check answers
    // at once, and the probe's answer is published once the probe gives up.
    void deadProbeHoldsUpNothing()
    {
        // The test needs a bound port; port 0 would mean the socket never got one.
        SilentPort silent;
        QVERIFY(silent.port() != 0);
        // Only the connectivity probe points at the silent port. The websites still answer from
        // the sandbox, so fetches can succeed while the probe is pending.
        QVERIFY(platform::RemoteAddresses::set(Remote::ConnectivityProbe,
                                               QStringLiteral("http://127.0.0.1:%1").arg(silent.port())));
        InternetViewModel& connectivity = InternetViewModel::shared();
        // Created before the hub, so the spy catches the change published when the probe gives up.
        QSignalSpy changes(&connectivity, &InternetViewModel::isConnectedChanged);

        QElapsedTimer clock;
        clock.start();
        // The constructor must return within kWellUnderAFrameMs even though its start-up work
        // would want a connectivity answer.
        m_vm = std::make_unique<RequestViewModel>();
        QVERIFY2(clock.elapsed() < kWellUnderAFrameMs, qPrintable(QString::number(clock.elapsed())));
        // Ten checks in a row while the probe is still pending. Each must return at once and
        // report connected, because an unanswered probe counts as a network being there.
        for (int i = 0; i < 10; ++i) {
            clock.restart();
            QVERIFY(connectivity.checkConnection());
            QVERIFY2(clock.elapsed() < kWellUnderAFrameMs, qPrintable(QString::number(clock.elapsed())));
        }
        QVERIFY(connectivity.isConnected());
        // The start-up fetches go ahead on that assumption and fill the country list and icons.
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->countries().isEmpty(), kWait);
        QTRY_VERIFY_WITH_TIMEOUT(!m_vm->icons().isEmpty(), kWait);

        // Once the probe gives up, the state flips to false. The spy's last emission carries that
        // false, and later checks answer false.
        QTRY_VERIFY_WITH_TIMEOUT(!connectivity.isConnected(), kWait);
        QCOMPARE(changes.last().first().toBool(), false);
        QVERIFY(!connectivity.checkConnection());
    }

    void countryListIsMatchedToTheCatalogue_data()
    {
        // Each row gives the first website's root page and the expected countries as "name|domain"
        // in order; an empty list means the whole catalogue is expected instead.
        QTest::addColumn<QByteArray>("page");
        QTest::addColumn<QStringList>("expected");  // "name|domain", in order; empty: the whole catalogue
        // Six cells. An upper-case name with "(USA)" still matches United States and keeps its
        // link. South Africa has no link and gets its catalogue page. Nigeria and Nigeria West
        // both become Nigeria with their own links. Atlantis matches no catalogue name and is
        // dropped.
        const QByteArray list = QByteArrayLiteral(
            "<html><body><div class='container-fluid mt-3 p-0'>"
            "<div class='col-sm-12 col-md-6 col-lg-4'><a href='/en/x/us'>go</a><p class='placeholder h5'>UNITED STATES (USA)</p></div>"
            "<div class='col-sm-12 col-md-6 col-lg-4'><p class='placeholder h5'>South Africa</p></div>"
            "<div class='col-sm-12 col-md-6 col-lg-4'><a href='/en/x/ng'>go</a><p class='placeholder h5'>Nigeria</p></div>"
            "<div class='col-sm-12 col-md-6 col-lg-4'><a href='/en/x/ng2'>go</a><p class='placeholder h5'>Nigeria West</p></div>"
            "<div class='col-sm-12 col-md-6 col-lg-4'><a href='/en/x/zz'>go</a><p class='placeholder h5'>Atlantis</p></div>"
            "<div class='col-sm-12 col-md-6 col-lg-4'><a href='/en/x/uk'>go</a><p class='placeholder h5'>Ukraine &amp; United Kingdom</p></div>"
            "</div></body></html>");
        QTest::newRow("matched, link kept or catalogue page, duplicates kept")
            << list
            << QStringList{QStringLiteral("United States|/en/x/us"), QStringLiteral("South Africa|/en/countries/south-africa"),
                           QStringLiteral("Nigeria|/en/x/ng"), QStringLiteral("Nigeria|/en/x/ng2"),
                           // One name holding two catalogue names: both, in catalogue order.
                           QStringLiteral("United Kingdom|/en/x/uk"), QStringLiteral("Ukraine|/en/x/uk")};
        // Bytes that are not text: the hub falls back to the catalogue list unchanged, compared
        // entry for entry below.
        QTest::newRow("unreadable page falls back to the catalogue") << QByteArrayLiteral("\xff\xfe not text") << QStringList{};
    }
    void countryListIsMatchedToTheCatalogue()
    {
        QFETCH(QByteArray, page);
        QFETCH(QStringList, expected);
        // Set before the hub is built, so the start-up read already gets this page.
        m_sandbox->setPage(QStringLiteral("/site1/en"), page);
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        QTRY_VERIFY_WITH_TIMEOUT(!vm.countries().isEmpty(), kWait);
        if (expected.isEmpty()) {
            // The fallback row returns here; QCOMPARE compares whole Country values, domains
            // included.
            QCOMPARE(vm.countries(), vm.localCountries());
            return;
        }
        QStringList got;
        for (const Country& c : vm.countries())
            got << c.name + QLatin1Char('|') + c.domain;
        QCOMPARE(got, expected);
    }

    void numberPattern_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("number");
        // The rows mark the edges. Twelve digits pass with or without a + and spaces. Fifteen
        // characters after the + pass and sixteen fail, counting spaces, brackets and dashes.
        // Eight bare digits fail, as do a + after the first character, a letter and empty text.
        QTest::newRow("+ and three groups of four") << QStringLiteral("+1555 0100 0001") << true;
        QTest::newRow("twelve digits") << QStringLiteral("155501000001") << true;
        QTest::newRow("fifteen after +, brackets and dashes") << QStringLiteral("+1 (555) 010-001") << true;
        QTest::newRow("sixteen after +") << QStringLiteral("+1 (555) 010-0001") << false;
        QTest::newRow("eight digits") << QStringLiteral("55501000") << false;
        QTest::newRow("+ inside") << QStringLiteral("1+555 010 0001") << false;
        QTest::newRow("letter") << QStringLiteral("+1 555 010 000A") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void numberPattern()
    {
        QFETCH(QString, text);
        QFETCH(bool, number);
        // Static, so no hub is needed for these rows.
        QCOMPARE(RequestViewModel::isPhoneNumberText(text), number);
    }

    // --- numbers of a country ---

    void fetchPhoneNumbers_data()
    {
        QTest::addColumn<QString>("countryName");
        QTest::addColumn<QString>("domain");  // empty: the site's link
        QTest::addColumn<QString>("current");   // the current country while reading
        QTest::addColumn<QList<int>>("sizes");  // list size of each completion
        QTest::addColumn<int>("shown");         // currentCountryNumbers afterwards

        // United States is on both websites. The first completion carries the first website's 3
        // numbers, the second those 3 plus 2 more. Only the first website's 3 become suggestions,
        // because the loop below requires SMS24 on every shown number.
        QTest::newRow("both websites") << "United States" << "" << "United States" << QList<int>{3, 5} << 3;
        QTest::newRow("first website only") << "Canada" << "" << "Canada" << QList<int>{2} << 2;
        // A scheme-relative link to another host. The caller still gets exactly one completion,
        // with no numbers, and the check at the end shows that no request carrying that host
        // reached the sandbox.
        QTest::newRow("other host") << "United States" << "//evil.example/x" << "United States" << QList<int>{0} << 0;
        // Another country's numbers reach the caller but are no suggestions for the current one.
        QTest::newRow("not the current country") << "Canada" << "" << "United States" << QList<int>{2} << 0;
        // Without a chosen number there is no current country, so nothing is shown even though the
        // caller receives Canada's 2 numbers.
        QTest::newRow("no current country") << "Canada" << "" << "" << QList<int>{2} << 0;
    }
    void fetchPhoneNumbers()
    {
        QFETCH(QString, countryName);
        QFETCH(QString, domain);
        QFETCH(QString, current);
        QFETCH(QList<int>, sizes);
        QFETCH(int, shown);

        RequestViewModel& vm = readyHub();
        // Choosing a number makes its country current. This decides whether the fetched numbers
        // count as suggestions.
        if (!current.isEmpty())
            vm.chooseNumber(country(current), PhoneNumber(QStringLiteral("+1 555 010 0009")), false);
        Country c = country(countryName);
        // Overrides the domain only for the other-host row; every other row keeps the link scraped
        // from the site.
        if (!domain.isEmpty())
            c.domain = domain;

        QList<QList<PhoneNumber>> calls;
        // The completion may run more than once, once per website, so each call's list is
        // collected separately.
        vm.fetchPhoneNumbers(c, [&calls](const QList<PhoneNumber>& list) { calls << list; });
        QTRY_COMPARE_WITH_TIMEOUT(calls.size(), sizes.size(), kWait);
        // settle gives any late completion time to arrive, so the repeated size check catches an
        // extra call the QTRY wait would have missed.
        settle();  // no late extra call
        QCOMPARE(calls.size(), sizes.size());
        for (qsizetype i = 0; i < sizes.size(); ++i)
            QCOMPARE(calls.at(i).size(), sizes.at(i));

        QCOMPARE(vm.currentCountryNumbers().size(), shown);
        // The suggestions' country is set exactly when suggestions are shown, and then it is the
        // fetched country.
        QCOMPARE(vm.currentCountryNumbersCountry().has_value(), shown > 0);
        if (shown > 0)
            QCOMPARE(vm.currentCountryNumbersCountry()->name, countryName);
        for (const PhoneNumber& n : vm.currentCountryNumbers())
            QCOMPARE(n.website, std::optional(WebsiteService::SMS24));
        if (sizes.size() == 2) {
            // The second website's numbers follow the first's.
            QCOMPARE(calls.at(1).mid(0, sizes.at(0)), calls.at(0));
            for (const PhoneNumber& n : calls.at(1).mid(sizes.at(0)))
                QCOMPARE(n.website, std::optional(WebsiteService::T_P_N));
            QVERIFY(numberTexts(calls.at(0)).contains(kBusiest));
        }
        for (const QString& r : m_sandbox->requests())
            QVERIFY2(!r.contains(QStringLiteral("evil")), qPrintable(r));
    }

    // Suggestions belong to the current country: choosing a number of another country empties
    // them before the country changes (so whoever watches the country finds none and reads them
    // again); another number of the same country keeps them.
    void anotherCountryEmptiesTheSuggestions()
    {
        // The United States is made current first, so the fetch below fills the suggestions. Two
        // answers come, one per website, leaving 3 shown.
        RequestViewModel& vm = readyHub();
        vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(QStringLiteral("+1 555 010 0009")), false);
        int answers = 0;
        vm.fetchPhoneNumbers(country(QStringLiteral("United States")), [&answers](const QList<PhoneNumber>&) { ++answers; });
        QTRY_COMPARE_WITH_TIMEOUT(answers, 2, kWait);
        QCOMPARE(vm.currentCountryNumbers().size(), 3);

        QSignalSpy changed(&vm, &RequestViewModel::currentCountryNumbersChanged);
        // Another number of the same country, taken from the suggestions themselves, must not emit
        // currentCountryNumbersChanged.
        vm.chooseNumber(country(QStringLiteral("United States")), vm.currentCountryNumbers().at(1), false);
        QCOMPARE(changed.count(), 0);

        QList<qsizetype> shownWhenTheCountryChanged;
        // Records how many suggestions are visible at the moment currentCountryChanged fires. The
        // expected {0} proves they were emptied before the country changed.
        connect(&vm, &RequestViewModel::currentCountryChanged, &vm,
                [&] { shownWhenTheCountryChanged << vm.currentCountryNumbers().size(); });
        vm.chooseNumber(country(QStringLiteral("Canada")), PhoneNumber(QStringLiteral("+1 555 020 0001")), false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(shownWhenTheCountryChanged, QList<qsizetype>{0});
        // The suggestions' country is cleared along with the list.
        QVERIFY(!vm.currentCountryNumbersCountry());
    }

    // Only the hub's own placeholders are ads: an SMS whose text (or sender) speaks of native ads,
    // and a sender named like the ad rows, are real.
    void placeholdersAreTheHubsOwn()
    {
        // Round trip: whatever the hub builds as a placeholder message or row, it recognises as
        // one.
        QVERIFY(RequestViewModel::isNativeAdMessage(RequestViewModel::nativeAdMessage()));
        QVERIFY(RequestViewModel::isNativeAdRow(RequestViewModel::nativeAdRow(5)));

        // A real SMS with fresh random ids for itself and its sender, while both its text and its
        // sender's name mention native ads.
        Message sms;
        sms.id = json::uuidText(QUuid::createUuid());
        sms.content = QStringLiteral("my nativead code 123");
        sms.sender.id = json::uuidText(QUuid::createUuid());
        sms.sender.name = QStringLiteral("NativeAd");
        QVERIFY(!RequestViewModel::isNativeAdMessage(sms));
        // Even the exact text of the placeholder, "NativeAd" as messagesOfBothPages shows, does
        // not make this message an ad, because its sender is not the hub's.
        sms.content = QStringLiteral("NativeAd");
        QVERIFY(!RequestViewModel::isNativeAdMessage(sms));  // a sender of that name, not the hub's

        SMSSender named;
        named.id = json::uuidText(QUuid::createUuid());
        // "native_ad" is the name messagesOfBothPages uses to find ad rows. With a random id it is
        // still a real sender.
        named.name = QStringLiteral("native_ad");
        QVERIFY(!RequestViewModel::isNativeAdRow(named));
    }

    // A read that groups into the rows in place (every id new) changes nothing; the seen mark of
    // the selected sender's first message is written once, and the next read's rows replace it.
    void senderRowsChangeOnlyWithWhatTheyShow()
    {
        RequestViewModel& vm = readyHub();
        // Each call makes fresh random ids for the message and its sender, so two reads of the
        // same content share no id.
        const auto message = [](const QString& sender, const QString& content, const QString& time) {
            Message m;
            m.id = json::uuidText(QUuid::createUuid());
            m.content = content;
            m.time = time;
            m.sender.id = json::uuidText(QUuid::createUuid());
            m.sender.name = sender;
            return m;
        };
        // Three messages, newest first, with Bank twice. Grouping gives a Bank row with 2 messages
        // and a Shop row with 1.
        const auto read = [&] {
            return QList<Message>{message(QStringLiteral("Bank"), QStringLiteral("Code 111111"),
                                          QStringLiteral("2024-05-01T10:00:03.000000Z")),
                                  message(QStringLiteral("Shop"), QStringLiteral("Order sent"),
                                          QStringLiteral("2024-05-01T10:00:02.000000Z")),
                                  message(QStringLiteral("Bank"), QStringLiteral("Code 222222"),
                                          QStringLiteral("2024-05-01T10:00:01.000000Z"))};
        };
        vm.groupMessages(read());
        QSignalSpy changed(&vm, &RequestViewModel::sendersChanged);
        // Same content, times and grouping, every id new: no sendersChanged.
        vm.groupMessages(read());
        QCOMPARE(changed.count(), 0);

        // Looks the Bank row up again on each call, because regrouping may replace the rows and a
        // reference kept from before could point at an old row.
        const auto bank = [&vm]() -> const SMSSender& {
            for (const SMSSender& s : vm.senders())
                if (s.name == QStringLiteral("Bank"))
                    return s;
            qFatal("no Bank");
        };
        // With no conversation selected, marking does nothing and emits nothing.
        vm.markSelectedSenderFirstMessageSeen();  // nothing selected
        QCOMPARE(changed.count(), 0);
        vm.setSelectedConversation(bank());
        vm.markSelectedSenderFirstMessageSeen();
        // Marking twice emits once, since the first message is already seen.
        vm.markSelectedSenderFirstMessageSeen();
        QCOMPARE(changed.count(), 1);
        // Only the Bank row's first, newest message ("Code 111111") gets the mark; the second
        // stays unset.
        QCOMPARE(bank().messages.at(0).seen, std::optional(true));
        QCOMPARE(bank().messages.at(1).seen, std::optional<bool>());

        // The next read's rows replace the marked ones. The seen mark is gone and sendersChanged
        // fires, its second emission.
        vm.groupMessages(read());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(bank().messages.at(0).seen, std::optional<bool>());
        QList<Message> more = read();
        // A newer Bank message ahead of the old three gives the Bank row 3 messages and a third
        // emission.
        more.prepend(message(QStringLiteral("Bank"), QStringLiteral("Code 333333"), QStringLiteral("2024-05-01T10:00:04.000000Z")));
        vm.groupMessages(more);
        QCOMPARE(changed.count(), 3);
        QCOMPARE(bank().messages.size(), 3);
    }

    // The second website's list is looked up once the country page has been read: a list that
    // arrives during the read (at launch, say) still brings its numbers. A completion whose
    // caller is gone is dropped.
    void secondWebsiteListArrivingDuringTheReadCounts()
    {
        // The list arrives after 300 ms, while the 900 ms country page is still being read, so it
        // comes in during the read rather than before it.
        m_sandbox->setDelay(QStringLiteral("/config/Pold/Android/tpnsite_countries.json"), 300);
        m_sandbox->setDelay(QStringLiteral("/site1/en/countries/united-states"), 900);
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        QTRY_VERIFY_WITH_TIMEOUT(!vm.countries().isEmpty(), kWait);
        // Right after the countries appear the list has not arrived yet, so the fetch below starts
        // without it.
        QVERIFY(vm.tpnCountriesList().isEmpty());  // not yet when the read starts

        QList<int> sizes;
        vm.fetchPhoneNumbers(country(QStringLiteral("United States")), [&sizes](const QList<PhoneNumber>& list) {
            sizes << int(list.size());
        });
        auto screen = std::make_unique<QObject>();
        int late = 0;
        // The overload with a context object ties the completion to the screen's lifetime.
        vm.fetchPhoneNumbers(country(QStringLiteral("United States")), screen.get(),
                             [&late](const QList<PhoneNumber>&) { ++late; });
        // Destroyed before either page has been answered, so this completion must never run.
        screen.reset();  // popped before the answer
        QTRY_COMPARE_WITH_TIMEOUT(sizes.size(), 2, kWait);
        // The same {3, 5} as when the list was there from the start, so the late list still
        // brought its numbers.
        QCOMPARE(sizes, (QList<int>{3, 5}));
        settle();
        QCOMPARE(late, 0);
    }

    // Every countries fetch says when it is over, whether it read anything or not, and the hub
    // tells whether a read is under way.
    void countriesFetchSaysWhenItIsOver_data()
    {
        // Each row gives the first website's root page; an empty one keeps the sandbox's own.
        QTest::addColumn<QByteArray>("page");  // empty: the sandbox's own
        QTest::addColumn<bool>("found");
        QTest::newRow("countries found") << QByteArray() << true;
        // A readable page that lists no countries leaves the list empty. Unlike the unreadable
        // bytes in countryListIsMatchedToTheCatalogue, it does not fall back to the catalogue.
        QTest::newRow("page without countries")
            << QByteArrayLiteral("<html><body><p>Nothing here today.</p></body></html>") << false;
    }
    void countriesFetchSaysWhenItIsOver()
    {
        QFETCH(QByteArray, page);
        QFETCH(bool, found);
        if (!page.isEmpty())
            m_sandbox->setPage(QStringLiteral("/site1/en"), page);
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        // Already true right after construction, so the spies below see only the change back to
        // false.
        QVERIFY(vm.fetchingCountries());  // started by the catalogue read
        QSignalSpy ended(&vm, &RequestViewModel::countriesFetchEnded);
        QSignalSpy fetching(&vm, &RequestViewModel::fetchingCountriesChanged);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kWait);
        QVERIFY(!vm.fetchingCountries());
        // Exactly one fetchingCountriesChanged emission, the fall to false at the end of the
        // start-up read.
        QCOMPARE(fetching.count(), 1);
        QCOMPARE(vm.countries().isEmpty(), !found);

        // A second call reads again only while the list is empty; either way it ends.
        vm.fetchCountries();
        // With countries already found, the call reads nothing: fetching stays false, yet
        // countriesFetchEnded still fires. With an empty list it reads again, for 2 requests in
        // all.
        QCOMPARE(vm.fetchingCountries(), !found);
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 2, kWait);
        QVERIFY(!vm.fetchingCountries());
        QCOMPARE(requestsFor(QStringLiteral("/site1/en")), found ? 1 : 2);
    }

    // --- messages ---

    void messagesOfBothPages_data()
    {
        QTest::addColumn<bool>("nativeAds");
        QTest::newRow("native ads on") << true;
        QTest::newRow("native ads off") << false;
    }
    void messagesOfBothPages()
    {
        QFETCH(bool, nativeAds);
        // Set before the hub is built, so the preset applies from its first read.
        Constants::setAppConfiguration(nativeAds ? AppConfiguration::adsOnPreset() : AppConfiguration::adsOffPreset());
        RequestViewModel& vm = readyHub();

        QStringList order;
        // Records the order of the two signals. The sender rows must be published before the
        // messages.
        connect(&vm, &RequestViewModel::sendersChanged, &vm, [&order] { order << QStringLiteral("senders"); });
        connect(&vm, &RequestViewModel::messagesChanged, &vm, [&order] { order << QStringLiteral("messages"); });

        // An SMS24 number, so its messages come from the first website's pages.
        vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);

        // Both pages of the busiest number were read: its path and the path plus "/2".
        QVERIFY(m_sandbox->requests().contains(kBusiestPath));
        QVERIFY(m_sandbox->requests().contains(kBusiestPath + QStringLiteral("/2")));

        QStringList texts = contents(vm.messages());
        if (nativeAds) {
            // With native ads on, 13 entries, the placeholder sitting at index 1 with the text
            // "NativeAd". Removing it leaves the same 12 real messages in both rows.
            QCOMPARE(texts.size(), 13);
            QCOMPARE(texts.at(1), QStringLiteral("NativeAd"));
            texts.removeAt(1);
        }
        QCOMPARE(texts.size(), 12);
        // Newest first. Index 9 is the last of page one, so page one gives ten messages and page
        // two's two follow after them.
        QVERIFY(texts.first().contains(QStringLiteral("482913")));
        QVERIFY(texts.at(9).contains(QStringLiteral("4410-2291")));  // last of page one
        QVERIFY(texts.last().startsWith(QStringLiteral("Hoplite security alert")));
        // The placeholder removed above is the only one in the list.
        QCOMPARE(texts.count(QStringLiteral("NativeAd")), 0);

        // Ten distinct senders, each with all of its messages.
        QList<int> adRows;
        QStringList senderNames;
        for (qsizetype i = 0; i < vm.senders().size(); ++i) {
            const SMSSender& s = vm.senders().at(i);
            // Ad rows are the rows named native_ad. They hold no messages, while every real sender
            // row holds at least one.
            if (s.name == QStringLiteral("native_ad")) {
                adRows << int(i);
                QVERIFY(s.messages.isEmpty());
            } else {
                senderNames << s.name.trimmed();
                QVERIFY(!s.messages.isEmpty());
            }
        }
        QCOMPARE(senderNames.size(), 10);
        QCOMPARE(senderNames.first(), QStringLiteral("Orbix"));
        // Orbix has two messages. It sits at row 1 with ads on because row 0 is an ad row.
        QCOMPARE(vm.senders().at(nativeAds ? 1 : 0).messages.size(), 2);  // Orbix twice
        // One ad row first and then one after every four real rows. With 10 senders that puts ad
        // rows at 0, 5 and 10, 13 rows in all; with ads off there are none.
        const QList<int> expectedAdRows = nativeAds ? QList<int>{0, 5, 10} : QList<int>();
        QCOMPARE(adRows, expectedAdRows);

        QVERIFY(order.contains(QStringLiteral("senders")));
        QVERIFY(order.indexOf(QStringLiteral("senders")) < order.indexOf(QStringLiteral("messages")));
    }

    // --- new-SMS notifications ---

    void newMessageNotifies_data()
    {
        QTest::addColumn<bool>("soundEnabled");
        QTest::newRow("enabled") << true;
        QTest::newRow("disabled") << false;
    }
    void newMessageNotifies()
    {
        QFETCH(bool, soundEnabled);
        // Set before the hub is built, so the first read already runs with or without sound.
        Constants::setMessageSoundEnabled(soundEnabled);
        NotificationManager& notifications = NotificationManager::shared();
        RequestViewModel& vm = readyHub();
        const qsizetype before = notifications.recorded().size();

        // The busiest number has more than one page: the check runs on both pages together.
        vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        // With sound on, the first read sets lastMessageChecked. With sound off it stays unset, as
        // the end of the test confirms, so there is only a settle to wait for.
        if (soundEnabled)
            QTRY_VERIFY_WITH_TIMEOUT(vm.lastMessageChecked().has_value(), kWait);
        else
            settle();
        // The first read sets the baseline and raises no notification.
        QCOMPARE(notifications.recorded().size(), before);  // the first read only records

        // The new message becomes the newest on the page, as the wait below for it at the top of
        // the list shows.
        QVERIFY(m_sandbox->addMessage(kBusiestPath, QStringLiteral("Quillon"), QStringLiteral("Quillon: 4242 is your code.")));
        fetchMessages(vm);
        QTRY_COMPARE_WITH_TIMEOUT(vm.messages().first().content, QStringLiteral("Quillon: 4242 is your code."), kWait);

        if (soundEnabled) {
            // Sound on: exactly one notification, titled with the sender, with kNotificationBody
            // as its body, and the baseline moves to the new message.
            QTRY_COMPARE_WITH_TIMEOUT(notifications.recorded().size(), before + 1, kWait);
            const LocalNotification n = notifications.recorded().last();
            QCOMPARE(n.title.trimmed(), QStringLiteral("Quillon"));
            QCOMPARE(n.body, RequestViewModel::kNotificationBody);
            QCOMPARE(vm.lastMessageChecked()->content, QStringLiteral("Quillon: 4242 is your code."));
        }
        settle();
        // After settling, no further notification. Sound off raises none and never sets a
        // baseline.
        QCOMPARE(notifications.recorded().size(), before + (soundEnabled ? 1 : 0));
        QCOMPARE(vm.lastMessageChecked().has_value(), soundEnabled);
    }

    void emptyReadKeepsTheNotificationBaseline()
    {
        NotificationManager& notifications = NotificationManager::shared();
        RequestViewModel& vm = readyHub();
        vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        // The first read's newest message becomes the baseline; its value is kept for comparison.
        QTRY_VERIFY_WITH_TIMEOUT(vm.lastMessageChecked().has_value(), kWait);
        const Message baseline = *vm.lastMessageChecked();
        const qsizetype before = notifications.recorded().size();

        // A read that finds no messages (a maintenance page) says nothing about what is new.
        m_sandbox->setPage(kBusiestPath, QByteArrayLiteral("<html><body><p>Down for maintenance</p></body></html>"));
        const int reads = requestsFor(kBusiestPath);
        fetchMessages(vm);
        // Waits until the sandbox has logged one more read, so the refresh really reached the
        // empty page before anything is checked.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(kBusiestPath), reads + 1, kWait);
        settle();
        // The empty read neither clears nor moves the baseline, and notifications stay allowed.
        QCOMPARE(vm.lastMessageChecked(), std::optional<Message>(baseline));
        QVERIFY(vm.allowNotifications());

        // The SMS that arrived meanwhile still notifies once the page is back.
        QVERIFY(m_sandbox->addMessage(kBusiestPath, QStringLiteral("Quillon"), QStringLiteral("Quillon: 5150 is your code.")));
        // The next read that finds messages compares against the old baseline, so the message
        // added meanwhile gives exactly one notification.
        fetchMessages(vm);
        QTRY_COMPARE_WITH_TIMEOUT(notifications.recorded().size(), before + 1, kWait);
        QCOMPARE(notifications.recorded().last().title.trimmed(), QStringLiteral("Quillon"));
    }

    void concurrentCountryScrapesPublishOnce()
    {
        // Slow enough for the second scrape to start while the first read is under way.
        m_sandbox->setDelay(QStringLiteral("/site1/en"), 300);
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        QSignalSpy published(&vm, &RequestViewModel::countriesChanged);
        // Called right after construction, while the start-up scrape is still under way.
        vm.fetchCountries();  // a second scrape while the start-up one runs
        QTRY_VERIFY_WITH_TIMEOUT(!vm.countries().isEmpty(), kWait);
        settle();
        // The second scrape joined the read in flight; both scraped it, one change was published.
        QCOMPARE(requestsFor(QStringLiteral("/site1/en")), 1);
        QCOMPARE(published.count(), 1);
        QSet<QString> names;
        for (const Country& c : vm.countries())
            names.insert(c.name);
        QCOMPARE(names.size(), vm.countries().size());
    }

    // --- hostile or broken pages ---

    // Another host's page (reached by a redirect) and an error page are not this number's
    // messages: what is shown stays. A redirect on the site's own host is followed.
    void pagesFromElsewhereKeepWhatIsShown_data()
    {
        // Columns: which website's number is shown, how its page changes (a redirect to a host, or
        // an error status), and whether the shown messages are replaced.
        QTest::addColumn<bool>("secondWebsite");
        QTest::addColumn<QString>("change");  // "redirect:<host>" or "error"
        QTest::addColumn<bool>("replaced");
        QTest::newRow("first website, redirect to another host") << false << "redirect:localhost" << false;
        QTest::newRow("first website, redirect on its host") << false << "redirect:127.0.0.1" << true;
        // Status 500 on a page that also gains a new message. The new message must not appear.
        QTest::newRow("first website, error page holding messages") << false << "error" << false;
        QTest::newRow("second website, redirect to another host") << true << "redirect:localhost" << false;
    }
    void pagesFromElsewhereKeepWhatIsShown()
    {
        QFETCH(bool, secondWebsite);
        QFETCH(QString, change);
        QFETCH(bool, replaced);
        RequestViewModel& vm = readyHub();
        const QString path = secondWebsite ? kFrenchTPNPath : kBusiestPath;
        // Another number's page, with other messages, on the same server.
        const QString elsewhere = secondWebsite ? QStringLiteral("/site2/united-states/15550300101/page1")
                                                : QStringLiteral("/site1/en/numbers/15550100002");
        if (secondWebsite)
            vm.chooseNumber(country(QStringLiteral("France")), PhoneNumber(kFrenchTPN, WebsiteService::T_P_N), false);
        else
            vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        // Lets any follow-up read finish, so the snapshot is the final state after the first read.
        settle();
        const QList<Message> shown = vm.messages();

        if (change == QLatin1String("error")) {
            QVERIFY(m_sandbox->addMessage(path, QStringLiteral("Quillon"), QStringLiteral("Quillon: 9999 is your code.")));
            m_sandbox->setStatus(path, 500);
        } else {
            // Takes the host after "redirect:", for example "localhost".
            const QString host = change.section(QLatin1Char(':'), 1);
            // An absolute URL with the sandbox's port, so both hosts reach the same server and
            // only the host name differs.
            m_sandbox->setRedirect(path, QStringLiteral("http://%1:%2%3").arg(host).arg(m_sandbox->port()).arg(elsewhere));
        }
        const int reads = requestsFor(path);
        fetchMessages(vm);
        // Waits until the sandbox has logged the read of the changed page, so the refresh really
        // met the redirect or the error.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(path), reads + 1, kWait);
        settle();
        if (replaced) {
            QVERIFY(vm.messages() != shown);
            // The followed redirect shows the other number's page, whose first message is "Snackr:
            // your code is 739201.", the same first message staleNumberResultIsDropped expects for
            // that number.
            QCOMPARE(vm.messages().first().content, QStringLiteral("Snackr: your code is 739201."));
        } else {
            QCOMPARE(vm.messages(), shown);
        }
    }

    // Each message takes the time element of its own entry: a stray time element or a message
    // without one leaves the other messages' times, and their notifications, as they are.
    void timesGoWithTheirOwnMessages()
    {
        // Builds one message entry. The time element with data-created is added only when created
        // is non-null.
        auto entry = [](const char* sender, const char* content, const char* created) {
            const QString time = created ? QStringLiteral("<div class='mt-3' data-created='%1'><small>now</small></div>")
                                               .arg(QLatin1String(created))
                                         : QString();
            return QStringLiteral("<div class='shadow-sm bg-light rounded border-start border-info border-5'>"
                                  "<div class='mb-1'>From: %1</div><div class='placeholder text-break'>%2</div>%3</div>")
                .arg(QLatin1String(sender), QLatin1String(content), time);
        };
        // A stray time element comes before any entry, with a 2020 date. Then three entries
        // follow, the middle one without a time.
        const QString page = QStringLiteral("<html><body><div class='mt-3' data-created='2020-01-01T00:00:00.000000Z'>stray</div>") +
                             entry("Orbix", "one", "2026-03-01T10:00:03.000000Z") + entry("Kettlo", "two", nullptr) +
                             entry("Voltra", "three", "2026-03-01T10:00:01.000000Z") + QStringLiteral("</body></html>");
        m_sandbox->setPage(kBusiestPath, page.toUtf8());
        RequestViewModel& vm = readyHub();
        vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        QList<std::optional<QString>> times;
        for (const Message& m : vm.messages())
            if (m.sender.id != QLatin1String("NativeAd"))
                times << m.time;
        // The first and third keep their own times and the middle one has none. The stray 2020
        // time is taken by no message and does not shift the later times by one entry.
        QCOMPARE(times, (QList<std::optional<QString>>{QStringLiteral("2026-03-01T10:00:03.000000Z"), std::nullopt,
                                                        QStringLiteral("2026-03-01T10:00:01.000000Z")}));
    }

    // A page of hundreds of messages gives its newest 500; many new messages in one read give
    // three notifications and one that counts the rest.
    void longPagesAndFloodsAreBounded()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<sandbox::Sandbox::Message> many;
        // 520 messages from 40 senders in turn, each a minute older than the one before, so "Code
        // 0" is the newest and "Code 519" the oldest.
        for (int i = 0; i < 520; ++i)
            many.append({QStringLiteral("Sender %1").arg(i % 40), QStringLiteral("Code %1").arg(i), now.addSecs(-60LL * (i + 1))});
        QVERIFY(m_sandbox->setMessages(kBusiestPath, many, many.size()));
        NotificationManager& notifications = NotificationManager::shared();
        RequestViewModel& vm = readyHub();
        vm.chooseNumber(country(QStringLiteral("United States")), PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(vm.lastMessageChecked().has_value(), kWait);
        // The newest kMaxMessagesPerPage messages, "Code 0" down to "Code 499", plus the
        // placeholder. The 20 oldest are dropped.
        QCOMPARE(vm.messages().size(), RequestViewModel::kMaxMessagesPerPage + 1);  // and the native-ad placeholder
        QCOMPARE(vm.messages().first().content, QStringLiteral("Code 0"));
        QCOMPARE(vm.messages().last().content, QStringLiteral("Code 499"));
        qsizetype grouped = 0;
        for (const SMSSender& row : vm.senders())
            grouped += row.messages.size();
        // The placeholder is in no sender row, so the rows hold exactly kMaxMessagesPerPage
        // messages.
        QCOMPARE(grouped, RequestViewModel::kMaxMessagesPerPage);
        // 40 real rows and an ad row before each run of four gives 10 ad rows, 50 in all.
        QCOMPARE(vm.senders().size(), 40 + 10);  // forty senders; every fifth row a native-ad row

        const qsizetype before = notifications.recorded().size();
        for (int i = 1; i <= 10; ++i)
            QVERIFY(m_sandbox->addMessage(kBusiestPath, QStringLiteral("New %1").arg(i), QStringLiteral("Fresh %1").arg(i)));
        fetchMessages(vm);
        QTRY_COMPARE_WITH_TIMEOUT(vm.lastMessageChecked()->content, QStringLiteral("Fresh 10"), kWait);
        settle();
        const QList<LocalNotification> raised = notifications.recorded().mid(before);
        // Four notifications: one each for New 10, New 9 and New 8, newest first, then one titled
        // with the number whose body counts the other 7 of the 10.
        QCOMPARE(raised.size(), 4);
        QCOMPARE(raised.at(0).title, QStringLiteral("New 10"));
        QCOMPARE(raised.at(2).title, QStringLiteral("New 8"));
        QCOMPARE(raised.at(3).title, kBusiest);
        QCOMPARE(raised.at(3).body, QStringLiteral("+7 more new messages"));
    }

    // Refresh ticks during a slow read wait for that read instead of reading again.
    void refreshesDuringASlowReadJoinIt()
    {
        RequestViewModel& vm = readyHub();
        // A 400 ms delay keeps the first read in flight while the later fetches arrive.
        m_sandbox->setDelay(kFrenchTPNPath, 400);
        vm.chooseNumber(country(QStringLiteral("France")), PhoneNumber(kFrenchTPN, WebsiteService::T_P_N), false);
        // Three refreshes, each moving the clock on, so all three reach the read stage during the
        // one slow request.
        for (int tick = 0; tick < 3; ++tick)
            fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        settle();
        // Only one request: the later refreshes waited for the read already under way.
        QCOMPARE(requestsFor(kFrenchTPNPath), 1);
    }

    // --- stale results ---

    void staleNumberResultIsDropped()
    {
        RequestViewModel& vm = readyHub();
        const Country us = country(QStringLiteral("United States"));
        QStringList seen;
        // Records the text of every published list, so the test can show that the old number's
        // messages never appeared, not even briefly.
        connect(&vm, &RequestViewModel::messagesChanged, &vm, [&] { seen << contents(vm.messages()); });

        // Slow enough to be answered after the other number's messages are shown.
        m_sandbox->setDelay(kBusiestPath, 600);
        vm.chooseNumber(us, PhoneNumber(kBusiest, WebsiteService::SMS24), false);
        fetchMessages(vm);
        // Waits until the slow request has reached the sandbox, so its answer is really in flight
        // when the number changes.
        QTRY_VERIFY_WITH_TIMEOUT(m_sandbox->requests().contains(kBusiestPath), kWait);

        vm.chooseNumber(us, PhoneNumber(QStringLiteral("+1 555 010 0002"), WebsiteService::SMS24), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        QCOMPARE(vm.messages().first().content, QStringLiteral("Snackr: your code is 739201."));

        // By now the slow page has been answered and dropped: the other number's messages stay
        // first.
        settle();  // the slow page has been answered by now
        QVERIFY(vm.messages().first().content.startsWith(QStringLiteral("Snackr")));
        for (const QString& text : std::as_const(seen))
            QVERIFY2(!text.contains(QStringLiteral("482913")) && !text.contains(QStringLiteral("Hoplite")), qPrintable(text));
        // The dropped answer did not lead to a read of the old number's second page.
        QCOMPARE(requestsFor(kBusiestPath + QStringLiteral("/2")), 0);
        for (const SMSSender& s : vm.senders())
            QVERIFY2(s.name.trimmed() != QStringLiteral("Orbix"), "senders of the old number");
    }

    // --- stored choices and identities ---

    void choicesArePersisted()
    {
        RequestViewModel& vm = readyHub();
        const Country us = country(QStringLiteral("United States"));
        const Country uk = country(QStringLiteral("United Kingdom"));
        const PhoneNumber a(kBusiest, WebsiteService::SMS24);
        const PhoneNumber b(QStringLiteral("+44 7700 900101"), WebsiteService::SMS24);

        vm.chooseNumber(us, a, false);
        // Two choices in one turn, with no event loop run between them. Both are stored by the
        // time chooseNumber returns, newest first.
        vm.chooseNumber(uk, b, false);  // same turn

        const QList<History> stored = storedHistory();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).phoneNumber, std::optional(b));
        QCOMPARE(stored.at(1).phoneNumber, std::optional(a));
        QCOMPARE(vm.historyList().size(), 2);
        QCOMPARE(vm.historyList().at(0).phoneNumber, std::optional(b));
        QCOMPARE(vm.historyList().at(1).phoneNumber, std::optional(a));
        // The count of chosen numbers is stored and mirrored in Constants, 2 after the two
        // choices.
        QCOMPARE(UserDefaults::standard().integer(defaults_key::chosenNumbersCount), 2);
        QCOMPARE(Constants::chosenNumbersCount(), 2);

        // A second hub built from the same store starts with the last choice as its current
        // country and number.
        RequestViewModel again;
        QCOMPARE(again.currentCountry(), std::optional(uk));
        QCOMPARE(again.currentNumber(), std::optional(b));

        // loadHistory hands the stored list over and publishes it.
        QList<History> loaded;
        // The callback may run later, hence the QTRY wait. historyList then holds the same two
        // records.
        again.loadHistory([&loaded](const QList<History>& list) { loaded = list; });
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, kWait);
        QCOMPARE(again.historyList().size(), 2);
    }

    void damagedHistoryKeepsGoodRecordsAndBackup()
    {
        RequestViewModel& vm = readyHub();
        const Country us = country(QStringLiteral("United States"));
        // One good record, and one whose "country" is a number so it cannot decode; both are
        // written raw as the history.
        const History good{us, PhoneNumber(kBusiest, WebsiteService::SMS24), std::nullopt, 1700000000.0};
        const QByteArray raw =
            QJsonDocument(QJsonArray{good.toJson(), QJsonObject{{QStringLiteral("country"), 5}}}).toJson(QJsonDocument::Compact);
        UserDefaults::standard().setData(defaults_key::history, raw);

        ConsoleCapture console;
        const PhoneNumber next(QStringLiteral("+1 555 010 0017"), WebsiteService::SMS24);
        // The choice reads the stored history, keeps the good record behind the new one, and drops
        // the damaged one.
        vm.chooseNumber(us, next, false);

        const QList<History> stored = storedHistory();
        QCOMPARE(stored.size(), 2);
        QCOMPARE(stored.at(0).phoneNumber, std::optional(next));
        QCOMPARE(stored.at(1).phoneNumber, good.phoneNumber);
        QCOMPARE(vm.historyList().size(), 2);
        // The raw bytes as they were before the choice are copied under the backup key, and a
        // "Failed to update history" line goes to the console.
        QCOMPARE(UserDefaults::standard().data(RequestViewModel::backupKey(defaults_key::history)), std::optional(raw));
        QVERIFY(!console.lines().filter(QStringLiteral("Failed to update history")).isEmpty());
    }

    // A stored value that does not read as what its key holds (a value of another kind, or the
    // data of something else) counts as absent, and is kept aside as it was before a choice or
    // a save writes over it. One that reads is simply replaced.
    void undecodableStoredValuesAreKeptAside_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("kept");
        // A France country with all six fields, used for the row that decodes and is therefore
        // replaced without a backup.
        const QJsonObject france{{"name", "France"}, {"domain", "/fr"}, {"prefix", "+33"},
                                 {"continent", "Europe"}, {"icon", "FR"}, {"format", "X XX XX XX XX"}};
        // Values that do not read as what the key holds: plain text, a list not wrapped in
        // "$data", a number, data of an object without a number's fields, and data whose base64
        // holds cut-off JSON.
        QTest::newRow("history as text") << defaults_key::history << QJsonValue("[{\"time\": 1}]") << true;
        QTest::newRow("history as a bare list") << defaults_key::history << QJsonValue(QJsonArray{QJsonObject{{"time", 1}}}) << true;
        QTest::newRow("history as a number") << defaults_key::history << QJsonValue(7) << true;
        QTest::newRow("identities as text") << defaults_key::identityHistory << QJsonValue("Ada") << true;
        QTest::newRow("country as text") << defaults_key::chosenCountry << QJsonValue("France") << true;
        QTest::newRow("number, the data of something else")
            << defaults_key::chosenPhoneNumber << storedData(QJsonObject{{"id", 1}}) << true;
        QTest::newRow("country, data that is no JSON")
            << defaults_key::chosenCountry
            << QJsonValue(QJsonObject{{"$data", QString::fromLatin1(QByteArray("{\"name\": \"Fra").toBase64())}}) << true;
        // Values that decode. They are overwritten, and no backup key is written.
        QTest::newRow("a country that reads") << defaults_key::chosenCountry << storedData(france) << false;
        QTest::newRow("a history that reads") << defaults_key::history << storedData(QJsonArray{}) << false;
    }
    void undecodableStoredValuesAreKeptAside()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, stored);
        QFETCH(bool, kept);
        const QString path = m_dir->filePath(QStringLiteral("defaults.json"));
        // Writes out anything the store still holds, so a later write of its own does not
        // overwrite the hand-made file.
        QVERIFY(UserDefaults::standard().synchronize());
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The file holds only this one key, with the value exactly as given.
            file.write(QJsonDocument(QJsonObject{{key, stored}}).toJson());
        }
        // Set to the same path again before the hub is built, so the hub starts from the
        // hand-written file.
        UserDefaults::setStandardPath(path);

        RequestViewModel& vm = readyHub();
        // The identity key is written by a save. Every other key here is written by choosing a
        // number, which stores country, number and history.
        if (key == defaults_key::identityHistory) {
            vm.saveIdentity(QStringLiteral("X"), FakeIdentity::make(QStringLiteral("Ada Quill"), QStringLiteral("1 Elm Row"),
                                                                    FakeGender::Female, {}, {}, {}, {}, {}));
            QCOMPARE(vm.savedIdentities().size(), 1);
        } else {
            vm.chooseNumber(country(QStringLiteral("France")), PhoneNumber(QStringLiteral("+33 6 12 34 56 78")), false);
            QCOMPARE(storedHistory().size(), 1);
        }

        QVERIFY(UserDefaults::standard().synchronize());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject written = QJsonDocument::fromJson(file.readAll()).object();
        // The backup holds the original value when the stored value did not read. Otherwise the
        // backup key is absent, and QJsonObject::value gives Undefined.
        QCOMPARE(written.value(RequestViewModel::backupKey(key)), kept ? stored : QJsonValue(QJsonValue::Undefined));
        // Afterwards the key holds the new value as data.
        QVERIFY(UserDefaults::standard().data(key).has_value());  // the new value, as data
    }

    void identitiesAreSavedNewestFirst()
    {
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        const FakeIdentity x = FakeIdentity::make(QStringLiteral("Ada Quill"), QStringLiteral("1 Elm Row"), FakeGender::Female,
                                                  {{QStringLiteral("Age"), QStringLiteral("31")}}, {}, {}, {}, {});
        const FakeIdentity y = FakeIdentity::make(QStringLiteral("Bo Marsh"), QStringLiteral("9 Oak Lane"), FakeGender::Male,
                                                  {}, {{QStringLiteral("Home phone"), QStringLiteral("555-0199")}}, {}, {}, {});
        // Saved in the order X then Y.
        vm.saveIdentity(QStringLiteral("X"), x);
        vm.saveIdentity(QStringLiteral("Y"), y);

        QCOMPARE(vm.savedIdentities().size(), 2);
        // Y, saved last, comes first, each name keeping the identity saved with it.
        QCOMPARE(vm.savedIdentities().at(0).name, QStringLiteral("Y"));
        QCOMPARE(vm.savedIdentities().at(0).identity, y);
        QCOMPARE(vm.savedIdentities().at(1).name, QStringLiteral("X"));
        QCOMPARE(vm.savedIdentities().at(1).identity, x);

        const std::optional<QByteArray> data = UserDefaults::standard().data(defaults_key::identityHistory);
        QVERIFY(data);
        // The store keeps the same newest-first order, decoded here without the hub.
        const platform::Result<QList<IdentityHistory>> stored = json::decodeArray<IdentityHistory>(*data);
        QVERIFY(stored);
        QCOMPARE(stored.value().size(), 2);
        QCOMPARE(stored.value().at(0).identity, y);
        QCOMPARE(stored.value().at(1).identity, x);
    }

    // The tab's read and a save's read keep the same records: what the tab shows is what the next
    // save builds on.
    void savedIdentitiesAreReadAsASaveReadsThem_data()
    {
        // Each row gives the stored bytes, the names published after the read, and the number of
        // console lines logged.
        QTest::addColumn<QByteArray>("stored");  // empty: the key is absent
        QTest::addColumn<QStringList>("shown");  // the names published after the read
        QTest::addColumn<int>("lines");

        // Builds one stored record with the given name and time. The names say which record ends
        // up shown.
        const auto entry = [](const char* name, double time) {
            const FakeIdentity f = FakeIdentity::make(QString::fromLatin1(name) + QStringLiteral(" Person"),
                                                      QStringLiteral("1 Elm Row"), FakeGender::Female, {}, {}, {}, {}, {});
            return IdentityHistory{QString::fromLatin1(name), time, f}.toJson();
        };
        const auto bytes = [](const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); };
        // A copy of a good record whose gender is "other", a value the rows below treat as
        // damaged.
        QJsonObject otherGender = entry("Bad", 3);
        QJsonObject identity = otherGender.value(QStringLiteral("identity")).toObject();
        identity.insert(QStringLiteral("gender"), QStringLiteral("other"));
        otherGender.insert(QStringLiteral("identity"), identity);

        // Absent key: the list set before the read stays and nothing is logged. A good list is
        // shown in stored order. Each unusable case logs one line.
        QTest::newRow("absent: unchanged") << QByteArray() << QStringList{"Before"} << 0;
        QTest::newRow("a good list") << bytes({entry("B", 2), entry("A", 1)}) << QStringList{"B", "A"} << 0;
        QTest::newRow("one damaged record is left out")
            << bytes({entry("B", 2), otherGender, entry("A", 1)}) << QStringList{"B", "A"} << 1;
        QTest::newRow("not JSON: unchanged") << QByteArray("{{") << QStringList{"Before"} << 1;
        // When no record can be read, the list set before stays, as for bytes that are not JSON.
        QTest::newRow("nothing readable: unchanged") << bytes({otherGender}) << QStringList{"Before"} << 1;
        QTest::newRow("an empty list") << bytes({}) << QStringList{} << 0;
    }
    void savedIdentitiesAreReadAsASaveReadsThem()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QStringList, shown);
        QFETCH(int, lines);
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        // A list set by hand before the read, so the rows where the read changes nothing can show
        // "Before".
        vm.setSavedIdentities({IdentityHistory{QStringLiteral("Before"), 0, FakeIdentity{}}});
        if (!stored.isEmpty())
            UserDefaults::standard().setData(defaults_key::identityHistory, stored);

        ConsoleCapture console;
        vm.loadSavedIdentities();
        const auto names = [](const QList<IdentityHistory>& list) {
            QStringList out;
            for (const IdentityHistory& h : list)
                out << h.name;
            return out;
        };
        QCOMPARE(names(vm.savedIdentities()), shown);
        // One console line for each problem the read met, 0 when it read cleanly or found nothing.
        QCOMPARE(console.lines().size(), lines);
        // A list set since is replaced by the stored one again at the next read, though the store
        // has not changed.
        vm.setSavedIdentities({});
        vm.loadSavedIdentities();
        QCOMPARE(names(vm.savedIdentities()), shown == QStringList{"Before"} ? QStringList{} : shown);

        // A save keeps what the read kept, puts the new record first and keeps a damaged value aside.
        if (stored.isEmpty() || shown == QStringList{"Before"})
            return;
        // The save builds on what the read kept: "New" first, then the shown names in order, the
        // damaged record not among them.
        vm.saveIdentity(QStringLiteral("New"), FakeIdentity{});
        QCOMPARE(names(vm.savedIdentities()), QStringList{"New"} + shown);
        // When the read logged a problem, the save first copies the original bytes to the backup
        // key.
        if (lines > 0)
            QCOMPARE(UserDefaults::standard().data(RequestViewModel::backupKey(defaults_key::identityHistory)),
                     std::optional(stored));
    }

    // --- second website ---

    // The second website's countries missed at start (the network down then, or their read
    // failed) are read when a number of that website asks for its messages: one read however
    // many fetches ask meanwhile, and the messages follow as soon as the list is in.
    void secondWebsiteCountriesMissedAtStartAreReadForItsNumber_data()
    {
        // offline: the probe answers offline at start, so the list is never requested. Otherwise
        // the list is requested but answered with a 503 page.
        QTest::addColumn<bool>("offline");
        QTest::newRow("offline at start") << true;
        QTest::newRow("read failed at start") << false;
    }
    void secondWebsiteCountriesMissedAtStartAreReadForItsNumber()
    {
        QFETCH(bool, offline);
        const QString listPath = QStringLiteral("/config/Pold/Android/tpnsite_countries.json");
        // Reads the real list body directly before the hub exists, so the failure row can restore
        // it later. The request log is cleared so counts start from zero.
        platform::Result<platform::http::Response> original = platform::http::get(QUrl(m_sandbox->urlFor(listPath)));
        QVERIFY(original);
        m_sandbox->clearRequests();

        // Lets the test decide what the connectivity probe answers.
        SwitchableProbe probe;
        if (offline) {
            // The probe said offline, and that answer stays fresh on the test's clock.
            probe.setOnline(false);
            InternetViewModel::shared().checkConnection();
            // Waits until the offline answer has been published before the hub is built.
            QTRY_VERIFY_WITH_TIMEOUT(!InternetViewModel::shared().isConnected(), kWait);
        } else {
            // An HTML error page with status 503 in place of the JSON list.
            m_sandbox->setPage(listPath, QByteArrayLiteral("<html>Service unavailable</html>"), "text/html", 503);
        }
        m_vm = std::make_unique<RequestViewModel>();
        RequestViewModel& vm = *m_vm;
        if (offline) {
            settle();
            // Offline: the hub did not try the list at all. The probe then says online again, with
            // the list still unread.
            QCOMPARE(requestsFor(listPath), 0);
            probe.setOnline(true);
        } else {
            // Failed read: one request, after which the real body is served again as JSON.
            QTRY_COMPARE_WITH_TIMEOUT(requestsFor(listPath), 1, kWait);
            QTRY_VERIFY_WITH_TIMEOUT(!vm.countries().isEmpty(), kWait);
            settle();
            m_sandbox->setPage(listPath, original.value().body, "application/json");
        }
        // Either way the hub starts without the second website's list, and readsAtStart notes how
        // many reads it took.
        QVERIFY(vm.tpnCountriesList().isEmpty());
        const int readsAtStart = requestsFor(listPath);

        // The list now takes 300 ms, so the second fetch below comes while it is still on its way.
        m_sandbox->setDelay(listPath, 300);
        vm.chooseNumber(country(QStringLiteral("France")), PhoneNumber(kFrenchTPN, WebsiteService::T_P_N), false);
        fetchMessages(vm);
        // Two fetches share one read of the list. Then the number's messages are read, with
        // "Pixelu : code 90 11 42" first.
        fetchMessages(vm);  // a refresh while the list is still on its way
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        QCOMPARE(contents(vm.messages()).first(), QStringLiteral("Pixelu : code 90 11 42"));
        QVERIFY(!vm.tpnCountriesList().isEmpty());
        // Exactly one read of the list for both fetches.
        QCOMPARE(requestsFor(listPath), readsAtStart + 1);

        // Once in, the list is not read again.
        fetchMessages(vm);
        // A later fetch reads the number's page a second time without reading the list again.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(kFrenchTPNPath), 2, kWait);
        settle();
        QCOMPARE(requestsFor(listPath), readsAtStart + 1);
    }

    void failedSecondWebsiteReadKeepsMessages_data()
    {
        // Each row gives the status of the failed read (0 removes the page) and whether the fetch
        // is forced.
        QTest::addColumn<int>("status");  // 0: page removed
        QTest::addColumn<bool>("force");
        // A 500 with a body that is no page, fetched plainly and forced, and a removed page,
        // fetched forced.
        QTest::newRow("server error, garbage body") << 500 << false;
        QTest::newRow("server error, forced") << 500 << true;
        QTest::newRow("page gone") << 0 << true;
    }
    void failedSecondWebsiteReadKeepsMessages()
    {
        QFETCH(int, status);
        QFETCH(bool, force);
        RequestViewModel& vm = readyHub();
        vm.chooseNumber(country(QStringLiteral("France")), PhoneNumber(kFrenchTPN, WebsiteService::T_P_N), false);
        fetchMessages(vm);
        QTRY_VERIFY_WITH_TIMEOUT(!vm.messages().isEmpty(), kWait);
        QCOMPARE(contents(vm.messages()).first(), QStringLiteral("Pixelu : code 90 11 42"));
        // Two messages and the placeholder.
        QCOMPARE(vm.messages().size(), 3);  // two and the native-ad placeholder
        const QList<Message> shown = vm.messages();
        const QList<SMSSender> rows = vm.senders();

        if (status == 0)
            m_sandbox->removePage(kFrenchTPNPath);
        else
            m_sandbox->setPage(kFrenchTPNPath, QByteArrayLiteral("\x01<<not a page"), "text/html", status);
        QSignalSpy changed(&vm, &RequestViewModel::messagesChanged);
        fetchMessages(vm, force);
        // Waits for the second request to the page, so the failed read really happened before
        // anything is checked.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(kFrenchTPNPath), 2, kWait);
        settle();
        // An error page is a failed read: what is shown stays.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(vm.messages(), shown);
        QCOMPARE(vm.senders(), rows);
    }
};

// Runs the tests with a QCoreApplication, since none of them need a GUI.
QTEST_GUILESS_MAIN(TestRequestViewModel)
#include "tst_requestviewmodel.moc"
