#include "numbers/Records.h"

#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"
#include "support/JsonEdit.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

Q_DECLARE_METATYPE(Country)
Q_DECLARE_METATYPE(PhoneNumber)
Q_DECLARE_METATYPE(History)
Q_DECLARE_METATYPE(Message)

namespace {

// Website as a table value: -1 none, else the enum's index.
int websiteCode(const std::optional<WebsiteService>& w)
{
    return w ? static_cast<int>(*w) : -1;
}

std::optional<WebsiteService> websiteFromCode(int code)
{
    if (code < 0)
        return std::nullopt;
    return static_cast<WebsiteService>(code);
}

Country france()
{
    return Country{QStringLiteral("France"), QStringLiteral("/en/countries/france"), QStringLiteral("+33"),
                   QStringLiteral("Europe"), QStringLiteral("FR"), QStringLiteral("X XX XX XX XX")};
}

// A stored history element as the app writes it: a number of the first website, no "number".
QJsonObject goodHistoryJson()
{
    return QJsonObject{
        {QStringLiteral("country"), france().toJson()},
        {QStringLiteral("phoneNumber"),
         QJsonObject{{QStringLiteral("id"), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F")},
                     {QStringLiteral("number"), QStringLiteral("+33 6 12 34 56 78")},
                     {QStringLiteral("website"), QStringLiteral("SMS24")}}},
        {QStringLiteral("time"), 1700000000.5},
    };
}

Message message(const QString& senderName, std::optional<QString> time, std::optional<bool> seen = std::nullopt)
{
    Message m;
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    m.content = QStringLiteral("Your code is 1234");
    m.time = std::move(time);
    m.seen = seen;
    m.sender.id = QStringLiteral("S-1");
    m.sender.name = senderName;
    return m;
}

SMSSender senderWith(const QString& name, const QList<Message>& messages)
{
    SMSSender s;
    s.id = QStringLiteral("S-1");
    s.name = name;
    s.messages = messages;
    return s;
}

}  // namespace

class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void websiteServiceRawValues_data();
    void websiteServiceRawValues();
    void continentsRawValues_data();
    void continentsRawValues();
    void countryLiesIn_data();
    void countryLiesIn();

    void countryEqualityAndHash_data();
    void countryEqualityAndHash();
    void phoneNumberEqualityAndHash_data();
    void phoneNumberEqualityAndHash();
    void historyEqualityAndHash_data();
    void historyEqualityAndHash();
    void messageEqualityAndHash_data();
    void messageEqualityAndHash();
    void readsGiveFreshIds();
    void phoneNumberConstructionDefaults();

    void phoneNumberJsonRoundTrip_data();
    void phoneNumberJsonRoundTrip();
    void historyJsonRoundTrip_data();
    void historyJsonRoundTrip();
    void historyDecoding_data();
    void historyDecoding();
    void listDecodingNeedsAnArray();

    void unreadCount_data();
    void unreadCount();
    void unreadCountReadsStandardDefaults();
    void seenKey_data();
    void seenKey();
    void secondWebsiteMessagesShareOneFlag();
    void seenKeysSurviveReload_data();
    void seenKeysSurviveReload();
    void seenFlagsNeverTouchTheAppsOwnKeys();

private:
    QTemporaryDir m_standardDir;
};

void TestRecords::initTestCase()
{
    QVERIFY(m_standardDir.isValid());
    platform::UserDefaults::setStandardPath(m_standardDir.filePath(QStringLiteral("standard.json")));
}

void TestRecords::cleanupTestCase()
{
    // The store writes later; its folder goes with the test object.
    platform::UserDefaults::standard().synchronize();
}

// --- Raw values ---

void TestRecords::websiteServiceRawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("website");

    QTest::newRow("SMS24") << "SMS24" << 0;
    QTest::newRow("T_P_N") << "T_P_N" << 1;
    QTest::newRow("lower case") << "sms24" << -1;
    QTest::newRow("mixed case") << "T_p_N" << -1;
    QTest::newRow("trailing blank") << "SMS24 " << -1;
    QTest::newRow("blank instead of underscore") << "T P N" << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestRecords::websiteServiceRawValues()
{
    QFETCH(QString, raw);
    QFETCH(int, website);

    QCOMPARE(websiteCode(websiteServiceFromRaw(raw)), website);
    if (website >= 0)
        QCOMPARE(rawValue(*websiteFromCode(website)), raw);
}

void TestRecords::continentsRawValues_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<int>("index");  // position in allContinents(), -1 for no case

    const QStringList order{"North_America", "South_America", "Europe", "Asia", "Oceania", "Africa", "Antarctica"};
    for (qsizetype i = 0; i < order.size(); ++i)
        QTest::newRow(qPrintable(order.at(i))) << order.at(i) << int(i);
    QTest::newRow("blank for underscore") << "North America" << -1;
    QTest::newRow("lower case") << "north_america" << -1;
    QTest::newRow("upper case") << "EUROPE" << -1;
    QTest::newRow("trailing blank") << "Asia " << -1;
    QTest::newRow("empty") << "" << -1;
}

void TestRecords::continentsRawValues()
{
    QFETCH(QString, raw);
    QFETCH(int, index);

    QCOMPARE(allContinents().size(), size_t(7));
    const std::optional<Continents> parsed = continentsFromRaw(raw);
    if (index < 0) {
        QVERIFY(!parsed);
        return;
    }
    QVERIFY(parsed);
    QCOMPARE(*parsed, allContinents().at(size_t(index)));
    QCOMPARE(rawValue(*parsed), raw);
}

void TestRecords::countryLiesIn_data()
{
    QTest::addColumn<QString>("continent");
    QTest::addColumn<QStringList>("sections");  // raw values of the continents it is listed under

    QTest::newRow("blank, title case") << "North America" << QStringList{"North_America"};
    QTest::newRow("blank, upper case") << "SOUTH AMERICA" << QStringList{"South_America"};
    QTest::newRow("raw value with underscore") << "North_America" << QStringList{};
    QTest::newRow("raw value single word") << "Europe" << QStringList{"Europe"};
    QTest::newRow("key inside longer text") << "Central Asia" << QStringList{"Asia"};
    QTest::newRow("lower case") << "antarctica" << QStringList{"Antarctica"};
    QTest::newRow("oceania") << "Oceania" << QStringList{"Oceania"};
    QTest::newRow("africa") << "AFRICA" << QStringList{"Africa"};
    QTest::newRow("no key") << "Atlantis" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
}

void TestRecords::countryLiesIn()
{
    QFETCH(QString, continent);
    QFETCH(QStringList, sections);

    Country c = france();
    c.continent = continent;
    for (Continents k : allContinents())
        QVERIFY2(c.liesIn(k) == sections.contains(rawValue(k)), qPrintable(rawValue(k)));
}

// --- Equality and hashing ---

void TestRecords::countryEqualityAndHash_data()
{
    QTest::addColumn<Country>("a");
    QTest::addColumn<Country>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("same fields") << france() << france() << true;
    const std::array<std::pair<const char*, QString Country::*>, 6> fields{{{"name", &Country::name},
                                                                            {"domain", &Country::domain},
                                                                            {"prefix", &Country::prefix},
                                                                            {"continent", &Country::continent},
                                                                            {"icon", &Country::icon},
                                                                            {"format", &Country::format}}};
    for (const auto& [name, field] : fields) {
        Country other = france();
        other.*field += QLatin1Char('x');
        QTest::newRow(qPrintable(QStringLiteral("differs in %1").arg(QLatin1String(name)))) << france() << other
                                                                                             << false;
    }
}

void TestRecords::countryEqualityAndHash()
{
    QFETCH(Country, a);
    QFETCH(Country, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    if (equal) {
        QCOMPARE(qHash(a), qHash(b));
        QCOMPARE(qHash(a, 99), qHash(b, 99));
    }
}

void TestRecords::phoneNumberEqualityAndHash_data()
{
    QTest::addColumn<PhoneNumber>("a");
    QTest::addColumn<PhoneNumber>("b");
    QTest::addColumn<bool>("equal");

    const PhoneNumber base(QStringLiteral("+1 555 010 0001"));
    PhoneNumber noWebsite = base;
    noWebsite.website = std::nullopt;
    PhoneNumber otherWebsite = base;
    otherWebsite.website = WebsiteService::T_P_N;
    PhoneNumber otherText = base;
    otherText.number = QStringLiteral("+1 555 010 0002");

    QTest::newRow("copy") << base << base << true;
    QTest::newRow("same text, new id") << base << PhoneNumber(base.number) << false;
    QTest::newRow("website absent vs SMS24") << base << noWebsite << false;
    QTest::newRow("other website") << base << otherWebsite << false;
    QTest::newRow("other text") << base << otherText << false;
    QTest::newRow("both without website") << noWebsite << noWebsite << true;
}

void TestRecords::phoneNumberEqualityAndHash()
{
    QFETCH(PhoneNumber, a);
    QFETCH(PhoneNumber, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    if (equal)
        QCOMPARE(qHash(a, 5), qHash(b, 5));
}

void TestRecords::historyEqualityAndHash_data()
{
    QTest::addColumn<History>("a");
    QTest::addColumn<History>("b");
    QTest::addColumn<bool>("equal");

    History base{france(), PhoneNumber(QStringLiteral("+33 6 12 34 56 78")), std::nullopt, 1700000000.5};
    History noPhone = base;
    noPhone.phoneNumber = std::nullopt;
    History emptyNumber = noPhone;
    emptyNumber.number = QString();
    History otherCountry = base;
    otherCountry.country.icon = QStringLiteral("BE");
    History otherTime = base;
    otherTime.time += 0.25;
    History zero = base;
    zero.time = 0.0;
    History negativeZero = base;
    negativeZero.time = -0.0;

    QTest::newRow("copy") << base << base << true;
    QTest::newRow("phone number absent vs present") << base << noPhone << false;
    QTest::newRow("number absent vs empty text") << noPhone << emptyNumber << false;
    QTest::newRow("country differs in icon") << base << otherCountry << false;
    QTest::newRow("other time") << base << otherTime << false;
    QTest::newRow("time 0 and -0") << zero << negativeZero << true;
}

void TestRecords::historyEqualityAndHash()
{
    QFETCH(History, a);
    QFETCH(History, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    if (equal)
        QCOMPARE(qHash(a, 3), qHash(b, 3));
}

void TestRecords::messageEqualityAndHash_data()
{
    QTest::addColumn<Message>("a");
    QTest::addColumn<Message>("b");
    QTest::addColumn<bool>("equal");

    Message base = message(QStringLiteral("Bank"), QStringLiteral("10:00"));
    base.sender.icon = QStringLiteral("https://config.example/icons/bank.png");
    base.sender.light = QColor(Qt::red);
    base.sender.dark = QColor(0x20, 0x40, 0x60);
    base.sender.iconText = QStringLiteral("BA");

    Message extendedColour = base;
    extendedColour.sender.light = QColor(Qt::red).toExtendedRgb();
    Message otherColour = base;
    otherColour.sender.light = QColor(Qt::green);
    Message noColour = base;
    noColour.sender.light = std::nullopt;
    Message noTime = base;
    noTime.time = std::nullopt;
    Message emptyTime = base;
    emptyTime.time = QString();
    Message seenFalse = base;
    seenFalse.seen = false;
    Message utcDate = base;
    utcDate.timeDateForTPN = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone::utc());
    Message offsetDate = base;
    offsetDate.timeDateForTPN = QDateTime::fromSecsSinceEpoch(1700000000, QTimeZone(3600));
    Message noIconText = base;
    noIconText.sender.iconText = std::nullopt;
    Message withSenderMessages = base;
    withSenderMessages.sender.messages = {message(QStringLiteral("Bank"), std::nullopt)};

    QTest::newRow("copy") << base << base << true;
    QTest::newRow("same colour, extended form") << base << extendedColour << true;
    QTest::newRow("other colour") << base << otherColour << false;
    QTest::newRow("colour absent vs present") << base << noColour << false;
    QTest::newRow("time absent vs empty") << noTime << emptyTime << false;
    QTest::newRow("seen absent vs false") << base << seenFalse << false;
    QTest::newRow("same instant, other offset") << utcDate << offsetDate << true;
    QTest::newRow("date absent vs present") << base << utcDate << false;
    QTest::newRow("icon text absent vs present") << base << noIconText << false;
    QTest::newRow("sender's messages differ") << base << withSenderMessages << false;
}

void TestRecords::messageEqualityAndHash()
{
    QFETCH(Message, a);
    QFETCH(Message, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
    if (equal) {
        QCOMPARE(qHash(a, 11), qHash(b, 11));
        QCOMPARE(qHash(a.sender, 11), qHash(b.sender, 11));
        const SMSSender rowA = senderWith(QStringLiteral("Bank"), {a});
        const SMSSender rowB = senderWith(QStringLiteral("Bank"), {b});
        QVERIFY(rowA == rowB);
        QCOMPARE(qHash(rowA), qHash(rowB));
    }
}

void TestRecords::readsGiveFreshIds()
{
    const QByteArray countryBytes = platform::json::serialize(france().toJson());
    const platform::Result<Country> first = platform::json::decode<Country>(countryBytes);
    const platform::Result<Country> second = platform::json::decode<Country>(countryBytes);
    QVERIFY(first && second);
    QCOMPARE(*first, *second);
    QVERIFY(first->id() != second->id());
    QVERIFY(first->id() != first->id());

    const History h = *History::fromJson(goodHistoryJson());
    const History copy = h;
    QCOMPARE(h, copy);
    QVERIFY(h.id() != copy.id());
    QVERIFY(h.id() != h.id());
}

void TestRecords::phoneNumberConstructionDefaults()
{
    const PhoneNumber made(QStringLiteral("+44 7700 900123"));
    QCOMPARE(websiteCode(made.website), int(WebsiteService::SMS24));
    QCOMPARE(websiteCode(PhoneNumber().website), int(WebsiteService::SMS24));
    QVERIFY(!made.id.isNull());
    QVERIFY(made.id != PhoneNumber(made.number).id);
}

// --- JSON ---

void TestRecords::phoneNumberJsonRoundTrip_data()
{
    QTest::addColumn<int>("website");

    QTest::newRow("SMS24") << 0;
    QTest::newRow("T_P_N") << 1;
    QTest::newRow("no website") << -1;
}

void TestRecords::phoneNumberJsonRoundTrip()
{
    QFETCH(int, website);

    const PhoneNumber original(QStringLiteral("+1 555 010 0001"), websiteFromCode(website));
    const QJsonObject json = original.toJson();

    const QString idText = json.value(QStringLiteral("id")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
                 .match(idText)
                 .hasMatch(),
             qPrintable(idText));
    QCOMPARE(QUuid::fromString(idText), original.id);
    QCOMPARE(json.value(QStringLiteral("number")).toString(), original.number);
    if (website < 0)
        QVERIFY(!json.contains(QStringLiteral("website")));  // left out, not null
    else
        QCOMPARE(json.value(QStringLiteral("website")).toString(), rawValue(*websiteFromCode(website)));

    const platform::Result<PhoneNumber> back =
        platform::json::decode<PhoneNumber>(platform::json::serialize(json));
    QVERIFY2(back, back ? "" : qPrintable(back.error().message));
    QCOMPARE(*back, original);
    QCOMPARE(websiteCode(back->website), website);
}

void TestRecords::historyJsonRoundTrip_data()
{
    QTest::addColumn<bool>("hasPhoneNumber");
    QTest::addColumn<bool>("hasNumber");

    QTest::newRow("phone number only") << true << false;
    QTest::newRow("number text only") << false << true;
    QTest::newRow("both") << true << true;
    QTest::newRow("neither") << false << false;
}

void TestRecords::historyJsonRoundTrip()
{
    QFETCH(bool, hasPhoneNumber);
    QFETCH(bool, hasNumber);

    History h;
    h.country = france();
    if (hasPhoneNumber)
        h.phoneNumber = PhoneNumber(QStringLiteral("+33 6 12 34 56 78"), WebsiteService::T_P_N);
    if (hasNumber)
        h.number = QStringLiteral("+33 7 00 00 00 00");
    h.time = 1712345678.875;

    const QJsonObject json = h.toJson();
    QCOMPARE(json.contains(QStringLiteral("phoneNumber")), hasPhoneNumber);
    QCOMPARE(json.contains(QStringLiteral("number")), hasNumber);
    QCOMPARE(json.value(QStringLiteral("country")).toObject().size(), qsizetype(6));

    // Stored as a list, newest first, the way the history is kept.
    History older = h;
    older.time -= 3600;
    older.country.name = QStringLiteral("Belgium");
    const QList<History> list{h, older};
    const QByteArray bytes = platform::json::serialize(platform::json::encodeArray(list));
    const platform::Result<QList<History>> back = platform::json::decodeArray<History>(bytes);
    QVERIFY2(back, back ? "" : qPrintable(back.error().message));
    QCOMPARE(*back, list);
    QCOMPARE(back->first().displayNumber(),
             hasPhoneNumber ? QStringLiteral("+33 6 12 34 56 78") : (hasNumber ? *h.number : QString()));
}

void TestRecords::historyDecoding_data()
{
    QTest::addColumn<QString>("path");   // dotted key path inside one stored history element
    QTest::addColumn<QJsonValue>("value");  // undefined removes the key
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("website");       // when decoded: -2 no phone number, -1 none, else the case
    QTest::addColumn<QString>("display");   // when decoded: the row's number text

    const QJsonValue missing(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);
    const QString shown = QStringLiteral("+33 6 12 34 56 78");

    QTest::newRow("as stored") << "time" << QJsonValue(1700000000.5) << true << 0 << shown;

    QTest::newRow("country missing") << "country" << missing << false << 0 << QString();
    QTest::newRow("country null") << "country" << null << false << 0 << QString();
    QTest::newRow("country a string") << "country" << QJsonValue("France") << false << 0 << QString();
    for (const char* key : {"name", "domain", "prefix", "continent", "icon", "format"}) {
        const QString path = QStringLiteral("country.") + QLatin1String(key);
        QTest::addRow("%s missing", qPrintable(path)) << path << missing << false << 0 << QString();
        QTest::addRow("%s null", qPrintable(path)) << path << null << false << 0 << QString();
        QTest::addRow("%s a number", qPrintable(path)) << path << QJsonValue(7) << false << 0 << QString();
    }

    QTest::newRow("no phoneNumber, no number") << "phoneNumber" << missing << true << -2 << QString();
    QTest::newRow("phoneNumber null") << "phoneNumber" << null << true << -2 << QString();
    QTest::newRow("phoneNumber a string") << "phoneNumber" << QJsonValue(shown) << false << 0 << QString();
    QTest::newRow("number beside phoneNumber") << "number" << QJsonValue("+33 7") << true << 0 << shown;
    QTest::newRow("number null") << "number" << null << true << 0 << shown;
    QTest::newRow("number a number") << "number" << QJsonValue(33) << false << 0 << QString();

    QTest::newRow("id missing") << "phoneNumber.id" << missing << false << 0 << QString();
    QTest::newRow("id null") << "phoneNumber.id" << null << false << 0 << QString();
    QTest::newRow("id a number") << "phoneNumber.id" << QJsonValue(12) << false << 0 << QString();
    QTest::newRow("id not a UUID") << "phoneNumber.id" << QJsonValue("not-a-uuid") << false << 0 << QString();
    QTest::newRow("id in braces") << "phoneNumber.id" << QJsonValue("{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}")
                                  << false << 0 << QString();
    QTest::newRow("id without hyphens") << "phoneNumber.id" << QJsonValue("E621E1F8C36C495A93FC0C247A3E6E5F")
                                        << false << 0 << QString();
    QTest::newRow("id with a non-hex digit") << "phoneNumber.id"
                                             << QJsonValue("G621E1F8-C36C-495A-93FC-0C247A3E6E5F") << false << 0
                                             << QString();
    QTest::newRow("id in lower case") << "phoneNumber.id" << QJsonValue("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")
                                      << true << 0 << shown;
    QTest::newRow("phone number text missing") << "phoneNumber.number" << missing << false << 0 << QString();
    QTest::newRow("phone number text null") << "phoneNumber.number" << null << false << 0 << QString();

    QTest::newRow("website missing") << "phoneNumber.website" << missing << true << -1 << shown;
    QTest::newRow("website null") << "phoneNumber.website" << null << true << -1 << shown;
    QTest::newRow("website T_P_N") << "phoneNumber.website" << QJsonValue("T_P_N") << true << 1 << shown;
    QTest::newRow("website lower case") << "phoneNumber.website" << QJsonValue("sms24") << false << 0 << QString();
    QTest::newRow("website mixed case") << "phoneNumber.website" << QJsonValue("t_p_N") << false << 0 << QString();
    QTest::newRow("website padded") << "phoneNumber.website" << QJsonValue(" SMS24") << false << 0 << QString();
    QTest::newRow("website empty") << "phoneNumber.website" << QJsonValue("") << false << 0 << QString();
    QTest::newRow("website a number") << "phoneNumber.website" << QJsonValue(0) << false << 0 << QString();

    QTest::newRow("time missing") << "time" << missing << false << 0 << QString();
    QTest::newRow("time null") << "time" << null << false << 0 << QString();
    QTest::newRow("time a string") << "time" << QJsonValue("1700000000") << false << 0 << QString();
    QTest::newRow("time a flag") << "time" << QJsonValue(true) << false << 0 << QString();
    QTest::newRow("time a whole number") << "time" << QJsonValue(0) << true << 0 << shown;

    QTest::newRow("unknown key at top") << "extra" << QJsonValue(QJsonArray{1, 2}) << true << 0 << shown;
    QTest::newRow("unknown key in country") << "country.flagEmoji" << null << true << 0 << shown;
    QTest::newRow("unknown key in phoneNumber") << "phoneNumber.seen" << QJsonValue(true) << true << 0 << shown;
}

void TestRecords::historyDecoding()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);
    QFETCH(bool, ok);
    QFETCH(int, website);
    QFETCH(QString, display);

    const QJsonObject element = withChange(goodHistoryJson(), path.split(QLatin1Char('.')), value);

    const platform::Result<History> one = History::fromJson(element);
    QCOMPARE(one.ok(), ok);
    if (ok) {
        QCOMPARE(one->phoneNumber ? websiteCode(one->phoneNumber->website) : -2, website);
        QCOMPARE(one->displayNumber(), display);
        QCOMPARE(one->country, france());
    } else {
        QVERIFY(!one.error().message.isEmpty());
    }

    // One bad element fails the whole stored list, whatever stands beside it.
    const QByteArray list = platform::json::serialize(QJsonArray{goodHistoryJson(), element, goodHistoryJson()});
    const platform::Result<QList<History>> all = platform::json::decodeArray<History>(list);
    QCOMPARE(all.ok(), ok);
    if (ok)
        QCOMPARE(all->size(), qsizetype(3));
}

void TestRecords::listDecodingNeedsAnArray()
{
    QVERIFY(!platform::json::decodeArray<History>(platform::json::serialize(goodHistoryJson())));
    QVERIFY(!platform::json::decodeArray<History>(QByteArray("[")));
    QVERIFY(!platform::json::decodeArray<History>(QByteArray("[1]")));
    const platform::Result<QList<History>> empty = platform::json::decodeArray<History>(QByteArray("[]"));
    QVERIFY(empty);
    QVERIFY(empty->isEmpty());
}

// --- Unread count and seen flags ---

void TestRecords::unreadCount_data()
{
    QTest::addColumn<QList<int>>("seen");    // per message: -1 absent, 0 false, 1 true
    QTest::addColumn<QList<int>>("stored");  // per message's flag: -1 not stored, 0 false, 1 true
    QTest::addColumn<int>("expected");       // -1 for no count

    QTest::newRow("no messages") << QList<int>{} << QList<int>{} << -1;
    QTest::newRow("unseen, no flag") << QList<int>{-1} << QList<int>{-1} << 1;
    QTest::newRow("unseen, flag false") << QList<int>{-1} << QList<int>{0} << 1;
    QTest::newRow("flag true") << QList<int>{-1} << QList<int>{1} << -1;
    QTest::newRow("seen false beats flag true") << QList<int>{0} << QList<int>{1} << 1;
    QTest::newRow("seen true beats missing flag") << QList<int>{1} << QList<int>{-1} << -1;
    QTest::newRow("seen true beats flag false") << QList<int>{1} << QList<int>{0} << -1;
    QTest::newRow("mixed") << QList<int>{-1, -1, 0, 1, -1} << QList<int>{1, -1, 1, 0, 0} << 3;
}

void TestRecords::unreadCount()
{
    QFETCH(QList<int>, seen);
    QFETCH(QList<int>, stored);
    QFETCH(int, expected);
    QCOMPARE(seen.size(), stored.size());

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));

    QList<Message> messages;
    for (qsizetype i = 0; i < seen.size(); ++i) {
        const std::optional<bool> own = seen.at(i) < 0 ? std::nullopt : std::optional<bool>(seen.at(i) == 1);
        Message m = message(QStringLiteral("Bank"), QStringLiteral("10:0%1").arg(i), own);
        if (stored.at(i) >= 0)
            defaults.setBool(m.seenKey(), stored.at(i) == 1);
        messages.append(m);
    }
    const std::optional<int> count = senderWith(QStringLiteral("Bank"), messages).unreadCount(defaults);
    QCOMPARE(count.value_or(-1), expected);
    QVERIFY(!count || *count >= 1);  // never a present 0
}

void TestRecords::unreadCountReadsStandardDefaults()
{
    platform::UserDefaults& standard = platform::UserDefaults::standard();
    const Message m = message(QStringLiteral("Standard sender"), QStringLiteral("08:15"));
    const SMSSender sender = senderWith(QStringLiteral("Standard sender"), {m});

    standard.remove(m.seenKey());
    QCOMPARE(sender.unreadCount().value_or(-1), 1);
    standard.setBool(m.seenKey(), true);
    QCOMPARE(sender.unreadCount().value_or(-1), -1);
    standard.remove(m.seenKey());
}

void TestRecords::seenKey_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hasTime");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("key");

    QTest::newRow("first website") << "Bank" << true << "10:42" << "Bank_10:42";
    QTest::newRow("second website, no time") << "Bank" << false << "" << "Bank_";
    QTest::newRow("empty time, same key as none") << "Bank" << true << "" << "Bank_";
    QTest::newRow("underscores kept") << "My_Bank" << true << "1_2" << "My_Bank_1_2";
    QTest::newRow("empty name") << "" << true << "5 min ago" << "_5 min ago";
}

void TestRecords::seenKey()
{
    QFETCH(QString, name);
    QFETCH(bool, hasTime);
    QFETCH(QString, time);
    QFETCH(QString, key);

    QCOMPARE(message(name, hasTime ? std::optional<QString>(time) : std::nullopt).seenKey(), key);
}

void TestRecords::secondWebsiteMessagesShareOneFlag()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    platform::UserDefaults defaults(dir.filePath(QStringLiteral("defaults.json")));

    SMSSender sender = senderWith(QStringLiteral("Bank"), {message(QStringLiteral("Bank"), std::nullopt),
                                                           message(QStringLiteral("Bank"), std::nullopt)});
    QCOMPARE(sender.unreadCount(defaults).value_or(-1), 2);

    // Showing the conversation marks each of its messages; both share one key.
    for (const Message& m : sender.messages)
        defaults.setBool(m.seenKey(), true);
    QCOMPARE(sender.unreadCount(defaults).value_or(-1), -1);

    // A message arriving later is already marked; so is a first-website message with an
    // empty time, while one with a time of its own is not.
    sender.messages.append(message(QStringLiteral("Bank"), std::nullopt));
    sender.messages.append(message(QStringLiteral("Bank"), QString()));
    QCOMPARE(sender.unreadCount(defaults).value_or(-1), -1);
    sender.messages.append(message(QStringLiteral("Bank"), QStringLiteral("11:00")));
    QCOMPARE(sender.unreadCount(defaults).value_or(-1), 1);
}

void TestRecords::seenKeysSurviveReload_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("lookalike");  // a different key that must stay unset

    QTest::newRow("slash") << "Bank/Alerts" << "10:00" << "Bank_Alerts_10:00";
    QTest::newRow("backslash") << "Bank\\Alerts" << "10:00" << "Bank/Alerts_10:00";
    QTest::newRow("dots") << "bank.example.com" << "1.5.2024" << "bank_example_com_1_5_2024";
    QTest::newRow("blanks") << " Bank  Alerts " << "10:00 PM" << "Bank Alerts_10:00 PM";
    QTest::newRow("everything") << "a/.\\ b/../c" << "" << "a/.\\ b/../c";
}

void TestRecords::seenKeysSurviveReload()
{
    QFETCH(QString, name);
    QFETCH(QString, time);
    QFETCH(QString, lookalike);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    const Message m = message(name, time.isEmpty() ? std::nullopt : std::optional<QString>(time));
    const QString key = name + QLatin1Char('_') + time;
    QCOMPARE(m.seenKey(), key);
    {
        platform::UserDefaults writer(path);
        writer.setBool(m.seenKey(), true);
    }

    platform::UserDefaults reader(path);
    QVERIFY(reader.contains(key));
    QVERIFY(reader.boolValue(key));
    QVERIFY(!reader.contains(lookalike));
    QCOMPARE(senderWith(name, {m}).unreadCount(reader).value_or(-1), -1);

    // The file holds the key exactly as written, and nothing else.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject stored = QJsonDocument::fromJson(file.readAll()).object();
    QCOMPARE(stored.keys(), QStringList{key});
    QCOMPARE(stored.value(key), QJsonValue(true));
}

void TestRecords::seenFlagsNeverTouchTheAppsOwnKeys()
{
    QTemporaryDir dir;
    platform::UserDefaults store(dir.filePath(QStringLiteral("defaults.json")));
    const QByteArray chosen("{\"name\":\"France\"}");
    store.setData(QStringLiteral("chosen_country"), chosen);
    store.setInteger(QStringLiteral("chose_numbers_count_key"), 2);

    // Scraped senders and times that spell the app's own keys.
    const Message clash = message(QStringLiteral("chosen"), QStringLiteral("country"));
    const Message count = message(QStringLiteral("chose_numbers_count"), QStringLiteral("key"));
    const Message plain = message(QStringLiteral("Bank"), QStringLiteral("2026-12-01T10:15:30.123456Z"));
    QVERIFY(!clash.markSeen(store));
    Message::markSeen(store, {clash, count, plain});
    QCOMPARE(store.data(QStringLiteral("chosen_country")), std::optional<QByteArray>(chosen));
    QCOMPARE(store.integer(QStringLiteral("chose_numbers_count_key")), 2);
    QVERIFY(plain.isMarkedSeen(store));

    // A stored value under such a key never reads as a seen flag either.
    QVERIFY(!count.isMarkedSeen(store));
    QCOMPARE(senderWith(QStringLiteral("chose_numbers_count"), {count}).unreadCount(store), std::optional<int>(1));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
