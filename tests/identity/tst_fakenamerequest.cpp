// One identity from the fake-name service: the request address, the reading and strict decoding
// of the reply against the sandbox's service, and the mapping into the five sections.
#include "identity/FakeNameRequest.h"

#include "Sandbox.h"
#include "FakeNames.h"
#include "support/ConsoleCapture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTest>

// Registering the reply type lets `mappingEdges_data` use it as a column and `QFETCH` read it
// back.
Q_DECLARE_METATYPE(FakeIdentity2)

namespace {

// A reply with the measures and texts the mapping tests look at.
FakeIdentity2 reply()
{
    FakeIdentity2 r;
    r.name = QStringLiteral("Mara Quillon");
    r.maiden_name = QStringLiteral("Ashdown");
    r.address = QStringLiteral("12 Larch Row, Fennick ");  // kept as sent, trailing space included
    r.latitude = 40.7128;
    r.longitude = -74.006;
    // With the tests' fixed day of 2024-06-15, this birth date gives an age of 34, because the
    // March anniversary has already passed that year.
    r.birth_data = QStringLiteral("1990-03-15");
    r.phone_h = QStringLiteral("555-010-3001");
    r.phone_w = QStringLiteral("555-020-3002");
    r.email_u = QStringLiteral("mara.q");
    r.email_d = QStringLiteral("example.com");
    r.username = QStringLiteral("maraq90");
    r.useragent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64)");
    r.company = QStringLiteral("Larchworks");
    // A whole number, which the mapping shows as "180.0".
    r.height = 180;
    r.weight = 75.5;
    r.blood = QStringLiteral("O+");
    r.eye = QStringLiteral("Hazel");
    // The comma is part of one value, and the body section keeps "Brown, Wavy" as a single entry.
    r.hair = QStringLiteral("Brown, Wavy");
    r.sport = QStringLiteral("Rowing");
    return r;
}

// Builds the compact JSON text the sandbox serves as a page body.
QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Records what one request did: how often the completion ran, the identity it last passed, and
// every console line printed meanwhile.
struct Outcome {
    int completions = 0;
    std::optional<FakeIdentity> identity;
    QStringList lines;
};

// The callback captures the local `out` by reference, and the lines are read right after the call,
// so these tests rely on `fetchFakeIdentity` completing before it returns. Counting calls makes a
// second completion show up as 2.
Outcome fetch(const QString& address, FakeGender gender = FakeGender::Female)
{
    // Created before the request, so that the failure line printed while it runs is captured.
    ConsoleCapture console;
    Outcome out;
    fetchFakeIdentity(address, gender, [&](std::optional<FakeIdentity> identity) {
        ++out.completions;
        out.identity = std::move(identity);
    });
    out.lines = console.lines();
    return out;
}

// A fixed "now", so that ages depend only on the reply and not on the day the tests run.
QDateTime utc(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(12, 0), Qt::UTC);
}

}  // namespace

class TestFakeNameRequest : public QObject {
    Q_OBJECT

    sandbox::Sandbox m_server;

    // The sandbox's mount for the service; request addresses are this plus "/code-slug/gender".
    QString base() const { return m_server.urlFor(QStringLiteral("/fakename")); }

private Q_SLOTS:
    // Every other test builds addresses from `base()`, so the sandbox must be listening first.
    void initTestCase() { QVERIFY(m_server.start()); }

    void requestAddresses_data()
    {
        QTest::addColumn<FakeNameSet>("nameSet");
        QTest::addColumn<FakeCountry>("country");
        QTest::addColumn<FakeGender>("gender");
        QTest::addColumn<QString>("path");
        QTest::newRow("English, United States, Male")
            << FakeNameSet::English << FakeCountry::UnitedStates << FakeGender::Male << "/english-united-states/male";
        // The one set whose code is not all lower case; the address keeps the capital.
        QTest::newRow("Bengali keeps its capital")
            << FakeNameSet::Bengali << FakeCountry::Bangladesh << FakeGender::Female << "/Bengali-bangladesh/female";
        // A slug of two words stays hyphenated inside the path: "serbian" + "-" + "latin-serbia".
        QTest::newRow("a slug of words")
            << FakeNameSet::Serbian << FakeCountry::LatinSerbia << FakeGender::Male << "/serbian-latin-serbia/male";
    }
    void requestAddresses()
    {
        QFETCH(FakeNameSet, nameSet);
        QFETCH(FakeCountry, country);
        QFETCH(FakeGender, gender);
        QFETCH(QString, path);
        // The address joins the code and the slug with "-" and appends the gender. For example,
        // English, UnitedStates and Male give "/english-united-states/male" below `base()`.
        QCOMPARE(fakeNameAddress(base(), nameSet, country, gender), base() + path);
        // The service answers every such address with an identity.
        const Outcome out = fetch(fakeNameAddress(base(), nameSet, country, gender), gender);
        QCOMPARE(out.completions, 1);
        QVERIFY(out.identity);
        // The identity carries the gender passed to `fetch`, and a success prints nothing.
        QCOMPARE(out.identity->gender, gender);
        QVERIFY(out.lines.isEmpty());
    }

    // Every pair of the app's tables is one the sandbox's service offers, and it answers in the
    // shape the app decodes; a pair off the tables is an error page.
    void theSandboxServesEveryPairOfTheTables()
    {
        // The failure message names the set's code, so a missing pair points at its table.
        for (FakeNameSet set : allFakeNameSets())
            for (FakeCountry country : countries(set))
                QVERIFY2(sandbox::fakenames::offers(rawValue(set), rawValue(country)), qPrintable(rawValue(set)));
        QVERIFY(!sandbox::fakenames::offers(QStringLiteral("english"), QStringLiteral("france")));
        // The sandbox matches codes by case, so only "Bengali" with its capital is offered.
        QVERIFY(!sandbox::fakenames::offers(QStringLiteral("bengali"), QStringLiteral("bangladesh")));

        // These are a pair off the tables, the lower-case Bengali code and a gender the service
        // does not know. Each completes once, without an identity, after one printed line.
        for (const char* path : {"/english-france/male", "/bengali-bangladesh/male", "/english-united-states/other"}) {
            const Outcome out = fetch(base() + QString::fromLatin1(path));
            QCOMPARE(out.completions, 1);
            QVERIFY(!out.identity);
            QCOMPARE(out.lines.size(), 1);
        }

        // A seed gives the same run of identities again.
        const QString address = fakeNameAddress(base(), FakeNameSet::German, FakeCountry::Austria, FakeGender::Male);
        // Setting the same seed before the first and the third request makes them draw the same
        // reply, while the second request draws the next one in the run.
        m_server.setFakeNameSeed(7);
        const FakeIdentity first = *fetch(address, FakeGender::Male).identity;
        const FakeIdentity second = *fetch(address, FakeGender::Male).identity;
        m_server.setFakeNameSeed(7);
        const FakeIdentity again = *fetch(address, FakeGender::Male).identity;
        QCOMPARE(again.full_name, first.full_name);
        QCOMPARE(again.more_section.at(0), first.more_section.at(0));
        QVERIFY(first.more_section != second.more_section || first.full_name != second.full_name);
        // Same reply, new identity: the ids differ.
        QVERIFY(again.id != first.id);
        // The id's shape is 36 characters with no lower-case letters.
        QCOMPARE(again.id.size(), 36);
        QCOMPARE(again.id, again.id.toUpper());
    }

    // The request waits as long as the platform's default: a reply that takes longer than the
    // stall limit of other reads (ten seconds) still gives the identity.
    void aSlowReplyWithinAMinuteArrives()
    {
        const QString path = QStringLiteral("/fakename/english-canada/female");
        // The page path includes the "/fakename" mount, while the address fetched is `base()` plus
        // the part below it.
        m_server.setPage(path, json(reply().toJson()), QByteArrayLiteral("application/json"));
        // 11.5 seconds is past the ten-second stall limit but within the request's wait.
        m_server.setDelay(path, 11'500);
        const Outcome out = fetch(base() + QStringLiteral("/english-canada/female"));
        // The delay and the page are cleared before the checks, so a failing check cannot leave a
        // slow page behind for later tests.
        m_server.setDelay(path, 0);
        m_server.removePage(path);
        QCOMPARE(out.completions, 1);
        // On failure, the message shows the line the request printed.
        QVERIFY2(out.identity, qPrintable(out.lines.join(u'\n')));
        QCOMPARE(out.identity->full_name, makeFakeIdentity(reply(), FakeGender::Female).full_name);
    }

    // Every failure prints one line and completes once without an identity.
    void failuresCompleteOnceWithoutAnIdentity_data()
    {
        QTest::addColumn<QString>("path");     // set on the sandbox, below the mount
        QTest::addColumn<QByteArray>("body");  // empty: no page is set
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("address");  // empty: the sandbox's address of `path`

        // Each body breaks one rule of the decoding: a number sent as text, a missing key, or a
        // null where text is expected.
        QJsonObject textHeight = reply().toJson();
        textHeight.insert(QStringLiteral("height"), QStringLiteral("170"));
        QJsonObject noSport = reply().toJson();
        noSport.remove(QStringLiteral("sport"));
        QJsonObject nullName = reply().toJson();
        nullName.insert(QStringLiteral("name"), QJsonValue::Null);

        QTest::newRow("height sent as text") << "/english-canada/male" << json(textHeight) << 200 << "";
        QTest::newRow("a missing key") << "/english-canada/male" << json(noSport) << 200 << "";
        QTest::newRow("a null") << "/english-canada/male" << json(nullName) << 200 << "";
        QTest::newRow("an HTML 500 page")
            << "/english-canada/male" << QByteArray("<html><body><h1>500 Internal Server Error</h1></body></html>")
            << 500 << "";
        QTest::newRow("an array") << "/english-canada/male" << QByteArray("[1,2]") << 200 << "";
        // The space in the host keeps the base from parsing as an address.
        QTest::newRow("a base that does not parse")
            << "" << QByteArray() << 0 << "http://exa mple.invalid/english-united-states/male";
        QTest::newRow("no web address") << "" << QByteArray() << 0 << "file:///etc/english-united-states/male";
        // Nothing listens on port 1 of the loopback address, so the connection fails.
        QTest::newRow("nobody answers") << "" << QByteArray() << 0 << "http://127.0.0.1:1/english-united-states/male";
    }
    void failuresCompleteOnceWithoutAnIdentity()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, address);
        // Only rows with a body set a page, and only those remove it. The others fetch their
        // `address` column as given.
        if (!body.isEmpty())
            m_server.setPage(QStringLiteral("/fakename") + path, body, QByteArrayLiteral("application/json"), status);
        const Outcome out = fetch(address.isEmpty() ? base() + path : address);
        // The page is removed before the checks, so a failing row leaves nothing behind for the
        // next row.
        if (!body.isEmpty())
            m_server.removePage(QStringLiteral("/fakename") + path);
        QCOMPARE(out.completions, 1);
        QVERIFY(!out.identity);
        QCOMPARE(out.lines.size(), 1);
        QVERIFY2(out.lines.first().startsWith(QStringLiteral("Failed to generate new identity: ")),
                 qPrintable(out.lines.first()));
        // The line carries a reason after the fixed prefix, not the prefix alone.
        QVERIFY(out.lines.first().size() > QStringLiteral("Failed to generate new identity: ").size());
    }

    void aReplyDecodesStrictly()
    {
        QJsonObject extra = reply().toJson();
        // Strict decoding concerns the keys it needs and their types. An extra key such as "ssn"
        // is ignored and the decoding still succeeds.
        extra.insert(QStringLiteral("ssn"), QStringLiteral("000-00-0000"));
        extra.insert(QStringLiteral("height"), 170);  // an integer is a number
        // The result tests true on success, and `->` reaches the decoded reply.
        const platform::Result<FakeIdentity2> decoded = FakeIdentity2::fromJson(extra);
        QVERIFY(decoded);
        QCOMPARE(decoded->height, 170.0);
        QCOMPARE(decoded->name, reply().name);
    }

    void mappingGivesTheSectionsInTheirOrder()
    {
        // The gender in the identity is the argument, Male here, whatever the reply's name
        // suggests.
        const FakeIdentity f = makeFakeIdentity(reply(), FakeGender::Male, utc(2024, 6, 15));
        QCOMPARE(f.full_name, QStringLiteral("Mara Quillon"));
        QCOMPARE(f.address, QStringLiteral("12 Larch Row, Fennick "));
        QCOMPARE(f.gender, FakeGender::Male);
        // The coordinates are the two numbers joined by ", " in their shortest form. The age is
        // 34: 2024 minus 1990, with the March 15 anniversary already past on June 15.
        QCOMPARE(f.more_section, (QList<ExtraInfo>{{"Geo coordinates", "40.7128, -74.006"},
                                                   {"Mother's maiden name", "Ashdown"},
                                                   {"Date of birth", "1990-03-15"},
                                                   {"Age", "34"}}));
        QCOMPARE(f.phone_section, (QList<ExtraInfo>{{"Home phone", "555-010-3001"}, {"Work phone", "555-020-3002"}}));
        // The address joins `email_u` and `email_d` with "@".
        QCOMPARE(f.internet_section, (QList<ExtraInfo>{{"Email address", "mara.q@example.com"},
                                                       {"Username", "maraq90"},
                                                       {"Browser user agent", "Mozilla/5.0 (X11; Linux x86_64)"}}));
        // "Eye color" before "Blood type", whole numbers with ".0".
        QCOMPARE(f.body_section, (QList<ExtraInfo>{{"Height", "180.0"},
                                                   {"Weight", "75.5"},
                                                   {"Eye color", "Hazel"},
                                                   {"Blood type", "O+"},
                                                   {"Hair", "Brown, Wavy"}}));
        QCOMPARE(f.other_section, (QList<ExtraInfo>{{"Company", "Larchworks"}, {"Favorite sport", "Rowing"}}));
    }

    void mappingEdges_data()
    {
        QTest::addColumn<FakeIdentity2>("reply");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        // `r` is reused across rows; `reply()` resets it whenever an earlier change must not carry
        // into the next row.
        FakeIdentity2 r = reply();
        r.email_u.clear();
        r.email_d = QStringLiteral("x.com");
        QTest::newRow("empty user part") << r << "Email address" << "@x.com";
        r = reply();
        r.birth_data = QStringLiteral("bad");
        QTest::newRow("birth date that is no date") << r << "Age" << "--";
        // Only the "yyyy-MM-dd" pattern is read, so a day-first date also gives "--".
        r.birth_data = QStringLiteral("15/03/1990");
        QTest::newRow("birth date in another pattern") << r << "Age" << "--";
        r = reply();
        // The 24th anniversary falls on June 16, one day after the fixed day, so the age is still
        // 23. On June 15 itself it is 24.
        r.birth_data = QStringLiteral("2000-06-16");
        QTest::newRow("anniversary tomorrow") << r << "Age" << "23";
        r.birth_data = QStringLiteral("2000-06-15");
        QTest::newRow("anniversary today") << r << "Age" << "24";
        r = reply();
        // Whole numbers get ".0" only while written without an exponent: 1e16 shows as "1e+16",
        // but 123456789 shows as "123456789.0".
        r.weight = 1e16;
        QTest::newRow("a huge measure") << r << "Weight" << "1e+16";
        // The sign of zero is kept.
        r.weight = -0.0;
        QTest::newRow("negative zero") << r << "Weight" << "-0.0";
        // 0.1 + 0.2 is not exactly 0.3, so the shortest text that reads back to the same double
        // needs all 17 digits.
        r.weight = 0.1 + 0.2;
        QTest::newRow("shortest text that reads back") << r << "Weight" << "0.30000000000000004";
        // A small fraction switches to an exponent with two digits, "1e-05".
        r.weight = 0.00001;
        QTest::newRow("a small fraction") << r << "Weight" << "1e-05";
        r.weight = 123456789;
        QTest::newRow("a large whole number") << r << "Weight" << "123456789.0";
    }
    void mappingEdges()
    {
        QFETCH(FakeIdentity2, reply);
        QFETCH(QString, title);
        QFETCH(QString, content);
        const FakeIdentity f = makeFakeIdentity(reply, FakeGender::Female, utc(2024, 6, 15));
        // Searches all five sections for the title; a later match would overwrite an earlier one,
        // and a missing title leaves the empty string for the comparison.
        QString shown;
        for (const QList<ExtraInfo>& section :
             {f.more_section, f.phone_section, f.internet_section, f.body_section, f.other_section})
            for (const ExtraInfo& e : section)
                if (e.title == title)
                    shown = e.content;
        QCOMPARE(shown, content);
    }

    // The date is read as "yyyy-MM-dd" and the numbers written with ASCII digits and ".", whatever
    // the user's language.
    void mappingIgnoresTheLocale()
    {
        // The default locale is saved and put back after the loop, so that later tests run under
        // it.
        const QLocale before;
        // These locales differ from the C locale in their digits (Arabic, Egypt) and their decimal
        // separator (German).
        for (const QLocale& locale : {QLocale(QLocale::Arabic, QLocale::Egypt), QLocale(QLocale::German, QLocale::Germany)}) {
            QLocale::setDefault(locale);
            const FakeIdentity f = makeFakeIdentity(reply(), FakeGender::Male, utc(2024, 6, 15));
            // Indices 0 and 3 of the more section hold the coordinates and the age; index 1 of the
            // body section holds the weight.
            QCOMPARE(f.more_section.at(0).content, QStringLiteral("40.7128, -74.006"));
            QCOMPARE(f.more_section.at(3).content, QStringLiteral("34"));
            QCOMPARE(f.body_section.at(1).content, QStringLiteral("75.5"));
        }
        QLocale::setDefault(before);
    }
};

// Creates a core application without a GUI, so the network request has an event loop to run in.
QTEST_GUILESS_MAIN(TestFakeNameRequest)
#include "tst_fakenamerequest.moc"
