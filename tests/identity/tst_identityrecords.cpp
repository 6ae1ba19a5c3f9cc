// The identity records: their JSON forms, equality, hashing and identity, and the gender option.
#include "identity/IdentityRecords.h"
#include "core/DefaultsKeys.h"
#include "platform/JsonCoding.h"
#include "support/JsonEdit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <limits>

// Registers FakeIdentity with the meta-type system so the round-trip test can carry it in a data
// column and read it back with QFETCH.
Q_DECLARE_METATYPE(FakeIdentity)

namespace {

// The largest 64-bit word: used as a draw at the top of the range, and divided by 3 to land on the
// edges of the index buckets.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Builds a fully filled identity. Each call goes through FakeIdentity::make, which gives it a new
// id, so two calls never compare equal (see identityIdentity).
FakeIdentity sampleIdentity()
{
    return FakeIdentity::make(QStringLiteral("Mara Quillon"), QStringLiteral("12 Larch Row, Fennick, OR 97000"),
                              FakeGender::Female,
                              {{QStringLiteral("Geo coordinates"), QStringLiteral("44.1, -121.3")},
                               {QStringLiteral("Age"), QStringLiteral("34 years old")}},
                              {{QStringLiteral("Home phone"), QStringLiteral("555-010-3001")}},
                              {{QStringLiteral("Username"), QStringLiteral("maraq")}},
                              {{QStringLiteral("Height"), QStringLiteral("168")}},
                              {{QStringLiteral("Company"), QStringLiteral("Larchworks")}});
}

// A valid stored identity as JSON text, with `replace` patched over its keys (a null JSON
// value removes the key).
QByteArray identityJson(const QJsonObject& replace = {})
{
    // The base record holds every key that decoding requires, with one filled more_section entry
    // and four empty sections. identityDecoding checks this id and this entry after each
    // successful decode.
    QJsonObject o{
        {QStringLiteral("id"), QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E")},
        {QStringLiteral("full_name"), QStringLiteral("Tobin Reyl")},
        {QStringLiteral("address"), QStringLiteral("4 Birch Lane")},
        {QStringLiteral("gender"), QStringLiteral("male")},
        {QStringLiteral("more_section"),
         QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Age")},
                                {QStringLiteral("content"), QStringLiteral("41")}}}},
        {QStringLiteral("phone_section"), QJsonArray{}},
        {QStringLiteral("internet_section"), QJsonArray{}},
        {QStringLiteral("body_section"), QJsonArray{}},
        {QStringLiteral("other_section"), QJsonArray{}},
    };
    // Compact text, so each row hands platform::json::decode exactly the bytes it would read back
    // from storage.
    return QJsonDocument(patched(o, replace)).toJson(QJsonDocument::Compact);
}

}  // namespace

class TestIdentityRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- FakeGender ---

    void genderFromRawText_data()
    {
        QTest::addColumn<QString>("raw");
        // -1 stands for fakeGenderFromRaw returning no value; real results are compared as their
        // enum values cast to int.
        QTest::addColumn<int>("expected");  // -1: no gender
        QTest::newRow("random") << "random" << int(FakeGender::Random);
        QTest::newRow("male") << "male" << int(FakeGender::Male);
        QTest::newRow("female") << "female" << int(FakeGender::Female);
        // Parsing is exact: only the lower-case raw strings are accepted, not the display text,
        // padded text or an empty string.
        QTest::newRow("case name is not raw") << "Male" << -1;
        QTest::newRow("padded") << " male" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void genderFromRawText()
    {
        QFETCH(QString, raw);
        QFETCH(int, expected);
        const std::optional<FakeGender> g = fakeGenderFromRaw(raw);
        QCOMPARE(g ? int(*g) : -1, expected);
        // For every accepted string, rawValue must give back the same text, so parsing and the raw
        // form round-trip.
        if (g)
            QCOMPARE(rawValue(*g), raw);
    }

    void genderCasesAndTexts()
    {
        const auto& all = allFakeGenders();
        // allFakeGenders lists Random first, then Male and Female, and that order is part of the
        // expectation.
        QCOMPARE(QList<FakeGender>(all.begin(), all.end()),
                 (QList<FakeGender>{FakeGender::Random, FakeGender::Male, FakeGender::Female}));
        QCOMPARE(displayText(FakeGender::Random), QStringLiteral("Random"));
        QCOMPARE(displayText(FakeGender::Female), QStringLiteral("Female"));
    }

    // Words are consumed in order; a low product word below 2^64 mod 6 draws again.
    void resolvingRandom_data()
    {
        // The rows follow from multiplying each word by 6. The high word of the product is the
        // index: 0–2 give Male and 3–5 give Female. 2^64 mod 6 = 4, so a draw is kept only when
        // the low word of the product is at least 4.
        QTest::addColumn<QList<quint64>>("words");
        QTest::addColumn<int>("expected");
        QTest::addColumn<int>("draws");
        QTest::newRow("index 0") << QList<quint64>{1} << int(FakeGender::Male) << 1;
        // kMax/3 × 6 = 2^65 − 2, which has high word 1 and low word 2^64 − 2, so it is kept.
        QTest::newRow("index 1, top of bucket") << QList<quint64>{kMax / 3} << int(FakeGender::Male) << 1;
        // (kMax/3 + 1) × 6 = 2^65 + 4, which has high word 2 and low word exactly 4. That is not
        // below the threshold, so it is kept as Male.
        QTest::newRow("index 2, low word at threshold") << QList<quint64>{kMax / 3 + 1} << int(FakeGender::Male) << 1;
        // (2^63 + 1) × 6 = 3·2^64 + 6, which is index 3, the first Female bucket.
        QTest::newRow("index 3") << QList<quint64>{(quint64(1) << 63) + 1} << int(FakeGender::Female) << 1;
        QTest::newRow("index 5") << QList<quint64>{kMax} << int(FakeGender::Female) << 1;
        QTest::newRow("zero is redrawn") << QList<quint64>{0, (quint64(1) << 63) + 1} << int(FakeGender::Female) << 2;
        // 2^63 × 6 = 3·2^64 has low word 0, so it is redrawn. kMax then gives 5·2^64 + (2^64 − 6),
        // which is index 5.
        QTest::newRow("product 3 * 2^64 is redrawn")
            << QList<quint64>{quint64(1) << 63, kMax} << int(FakeGender::Female) << 2;
        // (2·(kMax/3) + 1) × 6 = 2^66 + 2 has low word 2, below 4, so it is redrawn. 2^62 × 6 =
        // 2^64 + 2^63 then gives index 1, which is Male.
        QTest::newRow("low word 2 is redrawn")
            << QList<quint64>{2 * (kMax / 3) + 1, quint64(1) << 62} << int(FakeGender::Male) << 2;
    }
    void resolvingRandom()
    {
        QFETCH(QList<quint64>, words);
        QFETCH(int, expected);
        QFETCH(int, draws);
        int used = 0;
        // The source hands out the words in order and returns 1 once the list is spent. A row that
        // needs more draws than it lists therefore ends on index 0 rather than reading past the
        // end. used counts every call.
        const FakeGender g = resolvedGender(FakeGender::Random, [&] { return words.value(used++, 1); });
        QCOMPARE(int(g), expected);
        QCOMPARE(used, draws);
    }

    void resolvingKeepsAChosenGenderAndSplitsRandomEvenly()
    {
        int draws = 0;
        // A source that always returns 0 would be redrawn forever, so a zero draw count also shows
        // that a chosen gender never draws.
        const auto counting = [&] {
            ++draws;
            return std::uint64_t(0);
        };
        QCOMPARE(resolvedGender(FakeGender::Male, counting), FakeGender::Male);
        QCOMPARE(resolvedGender(FakeGender::Female, counting), FakeGender::Female);
        QCOMPARE(draws, 0);

        int male = 0;
        constexpr int kRuns = 20000;
        for (int i = 0; i < kRuns; ++i) {
            // Without a source passed in, resolvedGender draws from its own generator.
            const FakeGender g = resolvedGender(FakeGender::Random);
            QVERIFY(g != FakeGender::Random);
            male += g == FakeGender::Male;
        }
        // The bounds are 9,000 and 11,000 out of 20,000. A fair split has a standard deviation
        // near 71, so a fair generator practically never fails this check.
        QVERIFY2(male > kRuns * 45 / 100 && male < kRuns * 55 / 100, qPrintable(QString::number(male)));
    }

    // --- FakeIdentity ---

    void identityDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::newRow("complete") << identityJson() << true;
        // Unknown keys are skipped, but every listed key must be present with the right JSON type.
        // "random" is a valid stored gender.
        QTest::newRow("extra key ignored") << identityJson({{QStringLiteral("ssn"), QStringLiteral("x")}}) << true;
        QTest::newRow("gender random") << identityJson({{QStringLiteral("gender"), QStringLiteral("random")}}) << true;
        QTest::newRow("gender other") << identityJson({{QStringLiteral("gender"), QStringLiteral("other")}}) << false;
        QTest::newRow("gender case name") << identityJson({{QStringLiteral("gender"), QStringLiteral("Male")}})
                                          << false;
        QTest::newRow("gender not text") << identityJson({{QStringLiteral("gender"), 1}}) << false;
        QTest::newRow("id missing") << identityJson({{QStringLiteral("id"), QJsonValue::Null}}) << false;
        QTest::newRow("id not text") << identityJson({{QStringLiteral("id"), 7}}) << false;
        QTest::newRow("address missing") << identityJson({{QStringLiteral("address"), QJsonValue::Null}}) << false;
        QTest::newRow("section missing") << identityJson({{QStringLiteral("other_section"), QJsonValue::Null}})
                                         << false;
        QTest::newRow("section not array")
            << identityJson({{QStringLiteral("body_section"), QJsonObject{}}}) << false;
        // Each section entry needs both a title and a content, and the content must be text.
        QTest::newRow("entry without content")
            << identityJson({{QStringLiteral("phone_section"),
                              QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Home")}}}}})
            << false;
        QTest::newRow("entry content number")
            << identityJson({{QStringLiteral("phone_section"),
                              QJsonArray{QJsonObject{{QStringLiteral("title"), QStringLiteral("Home")},
                                                     {QStringLiteral("content"), 5550103}}}}})
            << false;
        // A top-level array is rejected.
        QTest::newRow("not an object") << QByteArray("[]") << false;
    }
    void identityDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        const platform::Result<FakeIdentity> r = platform::json::decode<FakeIdentity>(json);
        QCOMPARE(r.ok(), ok);
        if (ok) {
            QCOMPARE(r->id, QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
            QCOMPARE(r->more_section, (QList<ExtraInfo>{{QStringLiteral("Age"), QStringLiteral("41")}}));
        }
    }

    void identityRoundTripKeepsEverything_data()
    {
        QTest::addColumn<FakeIdentity>("identity");
        QTest::newRow("filled") << sampleIdentity();
        FakeIdentity empty = FakeIdentity::make(QStringLiteral("N"), QString(), FakeGender::Male, {}, {}, {}, {}, {});
        QTest::newRow("empty sections") << empty;
        FakeIdentity random = sampleIdentity();
        random.gender = FakeGender::Random;
        QTest::newRow("random gender") << random;
    }
    void identityRoundTripKeepsEverything()
    {
        QFETCH(FakeIdentity, identity);
        const QJsonObject json = identity.toJson();
        // There are nine keys: id, full_name, address, gender and the five sections. The sections
        // stay arrays even when they are empty.
        QCOMPARE(json.size(), 9);
        for (const char* key : {"more_section", "phone_section", "internet_section", "body_section", "other_section"})
            QVERIFY2(json.value(QLatin1String(key)).isArray(), key);
        const QByteArray bytes = platform::json::serialize(json);
        const platform::Result<FakeIdentity> back = platform::json::decode<FakeIdentity>(bytes);
        QVERIFY(back.ok());
        QCOMPARE(back->id, identity.id);
        // Equality and qHash must both match on the decoded copy, so the JSON form loses nothing
        // that either of them looks at.
        QVERIFY(back.value() == identity);
        QCOMPARE(qHash(back.value()), qHash(identity));
    }

    void identityIdentity()
    {
        const FakeIdentity a = sampleIdentity();
        const FakeIdentity b = sampleIdentity();
        QVERIFY(platform::json::parseUuid(a.id).has_value());
        // The generated id parses as a UUID and is written in upper case.
        QCOMPARE(a.id, a.id.toUpper());
        // Built twice from the same values: two identities.
        QVERIFY(a.id != b.id);
        QVERIFY(!(a == b));
        FakeIdentity c = b;
        c.id = a.id;
        // Equality includes the id. Once the id is copied over, the two identities match until a
        // section differs.
        QVERIFY(a == c);
        c.other_section.append(ExtraInfo{QStringLiteral("Sport"), QStringLiteral("Curling")});
        QVERIFY(!(a == c));
    }

    void equalEntriesAreOneRow()
    {
        const ExtraInfo x{QStringLiteral("Home phone"), QStringLiteral("555-010-3001")};
        const ExtraInfo y{QStringLiteral("Home phone"), QStringLiteral("555-010-3001")};
        const ExtraInfo swapped{QStringLiteral("555-010-3001"), QStringLiteral("Home phone")};
        // Entries that match in both title and content collapse into one in a QSet. Swapping title
        // and content gives a distinct entry, so each field counts in its own role.
        QCOMPARE(QSet<ExtraInfo>({x, y}).size(), 1);
        QCOMPARE(QSet<ExtraInfo>({x, swapped}).size(), 2);
    }

    // --- IdentityHistory and the stored list ---

    void historyDecoding_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<double>("time");
        const QByteArray id = identityJson();
        // A fractional time and a whole number both decode as a double. A time sent as a string, a
        // missing name, a null identity, or an identity that fails its own decoding each make the
        // whole history fail.
        QTest::newRow("fractional time") << (R"({"name":"Trip","time":1714564800.25,"identity":)" + id + "}") << true
                                         << 1714564800.25;
        QTest::newRow("whole time") << (R"({"name":"Trip","time":170,"identity":)" + id + "}") << true << 170.0;
        QTest::newRow("time as text") << (R"({"name":"Trip","time":"170","identity":)" + id + "}") << false << 0.0;
        QTest::newRow("no name") << (R"({"time":1,"identity":)" + id + "}") << false << 0.0;
        QTest::newRow("null identity") << QByteArray(R"({"name":"Trip","time":1,"identity":null})") << false << 0.0;
        QTest::newRow("broken identity")
            << (R"({"name":"Trip","time":1,"identity":)" + identityJson({{QStringLiteral("gender"), "other"}}) + "}")
            << false << 0.0;
    }
    void historyDecoding()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, ok);
        QFETCH(double, time);
        const platform::Result<IdentityHistory> r = platform::json::decode<IdentityHistory>(json);
        QCOMPARE(r.ok(), ok);
        if (ok) {
            QCOMPARE(r->time, time);
            QCOMPARE(r->name, QStringLiteral("Trip"));
        }
    }

    void historyListIsAllOrNothing()
    {
        const IdentityHistory newest{QStringLiteral("Newest"), 1714564800.123456, sampleIdentity()};
        const IdentityHistory older{QStringLiteral("Older"), 1700000000, sampleIdentity()};
        const QByteArray stored = encodeIdentityHistoryList({newest, older});

        const platform::Result<QList<IdentityHistory>> back = decodeIdentityHistoryList(stored);
        QVERIFY(back.ok());
        QCOMPARE(back->size(), 2);
        // 1714564800.123456 is compared exactly, so the list encoding must write times at full
        // double precision.
        QVERIFY(back->at(0) == newest);  // the time survives to the last bit
        QVERIFY(back->at(1) == older);

        // One entry with an unknown gender makes the whole list unreadable.
        QByteArray broken = stored;
        // This relies on the Female gender of sampleIdentity appearing in the encoded text with no
        // space after the colon. The next check proves the replacement actually happened.
        broken.replace("\"gender\":\"female\"", "\"gender\":\"other\"");
        QVERIFY(broken != stored);
        QVERIFY(!decodeIdentityHistoryList(broken).ok());
        // Only a JSON array is a valid list. An object or empty bytes fail, while an empty array
        // decodes to an empty list.
        QVERIFY(!decodeIdentityHistoryList(QByteArray("{}")).ok());
        QVERIFY(!decodeIdentityHistoryList(QByteArray()).ok());
        QVERIFY(decodeIdentityHistoryList(QByteArray("[]")).ok());
        // The defaults key under which the list is stored, pinned to its exact text.
        QCOMPARE(defaults_key::identityHistory.toUtf8(), QByteArray("identity_history_key"));
    }

    void historyEqualityIgnoresItsId()
    {
        const FakeIdentity identity = sampleIdentity();
        const IdentityHistory a{QStringLiteral("Trip"), 12.5, identity};
        const IdentityHistory b{QStringLiteral("Trip"), 12.5, identity};
        QVERIFY(a.id().has_value());
        // id() yields a different value on each call, so it cannot take part in equality. Name,
        // time and identity do, as the next three checks show.
        QVERIFY(a.id() != a.id());
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));
        QVERIFY(!(a == IdentityHistory{QStringLiteral("Trip"), 12.75, identity}));
        QVERIFY(!(a == IdentityHistory{QStringLiteral("trip"), 12.5, identity}));
        QVERIFY(!(a == IdentityHistory{QStringLiteral("Trip"), 12.5, sampleIdentity()}));
        const QJsonObject json = a.toJson();
        // QJsonObject::keys returns the keys sorted. So the stored form has exactly these three
        // keys and no id.
        QCOMPARE(json.keys(), (QStringList{QStringLiteral("identity"), QStringLiteral("name"), QStringLiteral("time")}));
    }

    // --- ValidSSN ---

    void ssnResultCodesAllSixKeysAsText()
    {
        const ValidSSN v{QStringLiteral("078-05-1120"), QStringLiteral("New York"), QStringLiteral("1936"),
                         QStringLiteral("1937"), QStringLiteral("88"), QStringLiteral("Valid")};
        const QJsonObject json = v.toJson();
        // All six fields are written as strings. fromJson fails if any field is missing or, as
        // with estimated_age below, is not text.
        QCOMPARE(json.size(), 6);
        const platform::Result<ValidSSN> back = ValidSSN::fromJson(json);
        QVERIFY(back);
        QCOMPARE(back->issuance_location, v.issuance_location);
        QCOMPARE(back->valid, v.valid);
        QJsonObject missing = json;
        missing.remove(QStringLiteral("valid"));
        QVERIFY(!ValidSSN::fromJson(missing));
        QJsonObject number = json;
        number.insert(QStringLiteral("estimated_age"), 88);
        QVERIFY(!ValidSSN::fromJson(number));
        // As with IdentityHistory, id() differs on every call.
        QVERIFY(v.id() != v.id());
    }
};

// No widgets are created, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestIdentityRecords)
#include "tst_identityrecords.moc"
