#include "core/AppConfiguration.h"
#include "core/ChosenNumbers.h"
#include "core/Constants.h"

#include "platform/JsonCoding.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/JsonEdit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <limits>
#include <vector>

Q_DECLARE_METATYPE(AppConfiguration)

namespace {

// A complete document with a distinct value in every field.
QJsonObject fullDocument()
{
    return QJsonObject{
        {QStringLiteral("pending_version"), QStringLiteral("2.4.1")},
        {QStringLiteral("admob"),
         QJsonObject{{QStringLiteral("ipad_ad_enabled"), true},
                     {QStringLiteral("banner_ad_enabled"), false},
                     {QStringLiteral("open_ad_enabled"), true},
                     {QStringLiteral("reward_ad_enabled"), false},
                     {QStringLiteral("native_ad_enabled"), true},
                     {QStringLiteral("interstitial_ad_enabled"), false},
                     {QStringLiteral("show_full_ad_after"), 5},
                     {QStringLiteral("use_xmark_native"), true}}},
        {QStringLiteral("black_banner"),
         QJsonObject{{QStringLiteral("is_active"), true},
                     {QStringLiteral("on_number_card"), false},
                     {QStringLiteral("on_premium_banner"), true},
                     {QStringLiteral("random_display"), QJsonArray{true, false, false}}}},
        {QStringLiteral("premium_banner"),
         QJsonObject{{QStringLiteral("is_active"), true},
                     {QStringLiteral("title"), QStringLiteral("Go Premium")},
                     {QStringLiteral("description"), QStringLiteral("No ads, more numbers")},
                     {QStringLiteral("icon"), QStringLiteral("https://config.example/icon.png")},
                     {QStringLiteral("trade_mark"), QStringLiteral("Ferrow Ltd")},
                     {QStringLiteral("call_to_action"), QStringLiteral("Try it")},
                     {QStringLiteral("destination_link"), QStringLiteral("https://config.example/premium")}}},
    };
}

// The same document with every flag false.
QJsonObject allFlagsOff()
{
    QJsonObject doc = fullDocument();
    for (const QString& section : {QStringLiteral("admob"), QStringLiteral("black_banner"), QStringLiteral("premium_banner")}) {
        QJsonObject inner = doc.value(section).toObject();
        for (auto it = inner.begin(); it != inner.end(); ++it)
            if (it.value().isBool())
                it.value() = false;
        doc.insert(section, inner);
    }
    return doc;
}

QByteArray bytesOf(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

struct FlagField {
    const char* path;
    std::function<bool&(AppConfiguration&)> field;
};

const std::vector<FlagField>& flagFields()
{
    static const std::vector<FlagField> fields{
        {"admob.ipad_ad_enabled", [](AppConfiguration& c) -> bool& { return c.admob.ipad_ad_enabled; }},
        {"admob.banner_ad_enabled", [](AppConfiguration& c) -> bool& { return c.admob.banner_ad_enabled; }},
        {"admob.open_ad_enabled", [](AppConfiguration& c) -> bool& { return c.admob.open_ad_enabled; }},
        {"admob.reward_ad_enabled", [](AppConfiguration& c) -> bool& { return c.admob.reward_ad_enabled; }},
        {"admob.native_ad_enabled", [](AppConfiguration& c) -> bool& { return c.admob.native_ad_enabled; }},
        {"admob.interstitial_ad_enabled",
         [](AppConfiguration& c) -> bool& { return c.admob.interstitial_ad_enabled; }},
        {"admob.use_xmark_native", [](AppConfiguration& c) -> bool& { return c.admob.use_xmark_native; }},
        {"black_banner.is_active", [](AppConfiguration& c) -> bool& { return c.black_banner.is_active; }},
        {"black_banner.on_number_card", [](AppConfiguration& c) -> bool& { return c.black_banner.on_number_card; }},
        {"black_banner.on_premium_banner",
         [](AppConfiguration& c) -> bool& { return c.black_banner.on_premium_banner; }},
        {"premium_banner.is_active", [](AppConfiguration& c) -> bool& { return c.premium_banner.is_active; }},
    };
    return fields;
}

}  // namespace

class TestAppConfiguration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // The configuration document
    void decodesEveryField();
    void eachFlagLandsInItsField_data();
    void eachFlagLandsInItsField();
    void pendingVersion_data();
    void pendingVersion();
    void randomDisplay_data();
    void randomDisplay();
    void showFullAdAfter_data();
    void showFullAdAfter();
    void strictDecoding_data();
    void strictDecoding();
    void unknownKeysIgnoredAtEveryLevel();
    void encodingRoundTrip_data();
    void encodingRoundTrip();
    void equality_data();
    void equality();
    void presets();

    // Constants
    void appConfigurationStartsAsAdsOnPreset();
    void chosenNumbersCountReadOnce_data();
    void chosenNumbersCountReadOnce();
    void messageSoundEnabledReadOnce_data();
    void messageSoundEnabledReadOnce();
    void pageTemplates_data();
    void pageTemplates();
    void countryPageURL_data();
    void countryPageURL();
    void numberPageURL_data();
    void numberPageURL();
    void storeLinksAndKeys();

private:
    QTemporaryDir m_dir;
    int m_fileCounter = 0;
};

void TestAppConfiguration::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

void TestAppConfiguration::init()
{
    // A fresh, empty user-defaults file and no first-use values for every test.
    platform::UserDefaults::setStandardPath(m_dir.filePath(QStringLiteral("defaults-%1.json").arg(++m_fileCounter)));
    Constants::resetForTesting();
    platform::RemoteAddresses::reset();
}

void TestAppConfiguration::cleanup()
{
    Constants::resetForTesting();
    platform::RemoteAddresses::reset();
}

// --- The configuration document ---

void TestAppConfiguration::decodesEveryField()
{
    const platform::Result<AppConfiguration> decoded = AppConfiguration::decode(bytesOf(fullDocument()));
    QVERIFY2(decoded, decoded ? "" : qPrintable(decoded.error().message));

    AppConfiguration expected;
    expected.pending_version = QStringLiteral("2.4.1");
    expected.admob = AdmobConfig{true, false, true, false, true, false, 5, true};
    expected.black_banner = BlackBannerConfig{true, false, true, {true, false, false}};
    expected.premium_banner = PremiumBannerConfig{true,
                                                  QStringLiteral("Go Premium"),
                                                  QStringLiteral("No ads, more numbers"),
                                                  QStringLiteral("https://config.example/icon.png"),
                                                  QStringLiteral("Ferrow Ltd"),
                                                  QStringLiteral("Try it"),
                                                  QStringLiteral("https://config.example/premium")};
    QCOMPARE(decoded->premium_banner.title, expected.premium_banner.title);
    QCOMPARE(decoded->premium_banner.trade_mark, expected.premium_banner.trade_mark);
    QCOMPARE(decoded->premium_banner.call_to_action, expected.premium_banner.call_to_action);
    QCOMPARE(decoded->premium_banner.destination_link, expected.premium_banner.destination_link);
    QCOMPARE(decoded->admob.show_full_ad_after, qint64(5));
    QVERIFY(*decoded == expected);
}

void TestAppConfiguration::eachFlagLandsInItsField_data()
{
    QTest::addColumn<int>("index");
    for (size_t i = 0; i < flagFields().size(); ++i)
        QTest::newRow(flagFields().at(i).path) << int(i);
}

void TestAppConfiguration::eachFlagLandsInItsField()
{
    QFETCH(int, index);
    const FlagField& flag = flagFields().at(size_t(index));

    const platform::Result<AppConfiguration> allOff = AppConfiguration::decode(bytesOf(allFlagsOff()));
    QVERIFY(allOff);
    const platform::Result<AppConfiguration> oneOn = AppConfiguration::decode(
        bytesOf(withChange(allFlagsOff(), QString::fromLatin1(flag.path).split(QLatin1Char('.')), true)));
    QVERIFY(oneOn);

    AppConfiguration expected = *allOff;
    flag.field(expected) = true;
    QVERIFY(*oneOn == expected);
}

void TestAppConfiguration::pendingVersion_data()
{
    QTest::addColumn<QJsonValue>("value");  // undefined leaves the key out
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("present");
    QTest::addColumn<QString>("version");

    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true << false << QString();
    QTest::newRow("null") << QJsonValue(QJsonValue::Null) << true << false << QString();
    QTest::newRow("text") << QJsonValue("1.0.3") << true << true << "1.0.3";
    QTest::newRow("empty text") << QJsonValue("") << true << true << "";
    QTest::newRow("a number") << QJsonValue(1.2) << false << false << QString();
    QTest::newRow("a flag") << QJsonValue(false) << false << false << QString();
}

void TestAppConfiguration::pendingVersion()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, ok);
    QFETCH(bool, present);
    QFETCH(QString, version);

    const platform::Result<AppConfiguration> decoded =
        AppConfiguration::decode(bytesOf(withChange(fullDocument(), {QStringLiteral("pending_version")}, value)));
    QCOMPARE(decoded.ok(), ok);
    if (!ok)
        return;
    QCOMPARE(decoded->pending_version.has_value(), present);
    if (present)
        QCOMPARE(*decoded->pending_version, version);
    QCOMPARE(decoded->admob.show_full_ad_after, qint64(5));  // the rest is still taken
}

void TestAppConfiguration::randomDisplay_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QList<bool>>("flags");

    QTest::newRow("empty") << QJsonValue(QJsonArray{}) << true << QList<bool>{};
    QTest::newRow("true, false") << QJsonValue(QJsonArray{true, false}) << true << QList<bool>{true, false};
    QTest::newRow("false, true") << QJsonValue(QJsonArray{false, true}) << true << QList<bool>{false, true};
    QTest::newRow("a number inside") << QJsonValue(QJsonArray{true, 1}) << false << QList<bool>{};
    QTest::newRow("null inside") << QJsonValue(QJsonArray{QJsonValue::Null}) << false << QList<bool>{};
    QTest::newRow("text inside") << QJsonValue(QJsonArray{"false"}) << false << QList<bool>{};
    QTest::newRow("a bare flag") << QJsonValue(false) << false << QList<bool>{};
    QTest::newRow("an object") << QJsonValue(QJsonObject{}) << false << QList<bool>{};
}

void TestAppConfiguration::randomDisplay()
{
    QFETCH(QJsonValue, value);
    QFETCH(bool, ok);
    QFETCH(QList<bool>, flags);

    const platform::Result<AppConfiguration> decoded = AppConfiguration::decode(
        bytesOf(withChange(fullDocument(), {QStringLiteral("black_banner"), QStringLiteral("random_display")}, value)));
    QCOMPARE(decoded.ok(), ok);
    if (ok)
        QCOMPARE(decoded->black_banner.random_display, flags);
}

void TestAppConfiguration::showFullAdAfter_data()
{
    QTest::addColumn<QByteArray>("jsonText");  // the value as written in the document
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");

    QTest::newRow("3") << QByteArray("3") << true << qint64(3);
    QTest::newRow("0") << QByteArray("0") << true << qint64(0);
    QTest::newRow("negative") << QByteArray("-1") << true << qint64(-1);
    QTest::newRow("above 2^53, exact") << QByteArray("9007199254740993") << true << qint64(9007199254740993LL);
    QTest::newRow("int64 max") << QByteArray("9223372036854775807") << true << std::numeric_limits<qint64>::max();
    QTest::newRow("int64 min") << QByteArray("-9223372036854775808") << true << std::numeric_limits<qint64>::min();
    QTest::newRow("2^63, too large") << QByteArray("9223372036854775808") << false << qint64(0);
    QTest::newRow("1e300") << QByteArray("1e300") << false << qint64(0);
    QTest::newRow("fraction 3.5") << QByteArray("3.5") << false << qint64(0);
    QTest::newRow("text \"3\"") << QByteArray("\"3\"") << false << qint64(0);
    QTest::newRow("flag") << QByteArray("true") << false << qint64(0);
    QTest::newRow("array") << QByteArray("[3]") << false << qint64(0);
}

void TestAppConfiguration::showFullAdAfter()
{
    QFETCH(QByteArray, jsonText);
    QFETCH(bool, ok);
    QFETCH(qint64, value);

    // Written into the text directly so that no JSON library rounds the number first.
    QByteArray document =
        bytesOf(withChange(fullDocument(), {QStringLiteral("admob"), QStringLiteral("show_full_ad_after")}, "@N@"));
    document.replace("\"@N@\"", jsonText);

    const platform::Result<AppConfiguration> decoded = AppConfiguration::decode(document);
    QCOMPARE(decoded.ok(), ok);
    if (ok)
        QCOMPARE(decoded->admob.show_full_ad_after, value);
}

void TestAppConfiguration::strictDecoding_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QJsonValue>("value");  // undefined removes the key

    const QJsonValue missing(QJsonValue::Undefined);
    const QJsonValue null(QJsonValue::Null);

    struct Key {
        const char* path;
        QJsonValue wrong;  // a value of another JSON type
    };
    const QList<Key> keys{
        {"admob", QJsonValue(QJsonArray{})},
        {"black_banner", QJsonValue("on")},
        {"premium_banner", QJsonValue(true)},
        {"admob.ipad_ad_enabled", QJsonValue("true")},
        {"admob.banner_ad_enabled", QJsonValue(1)},
        {"admob.open_ad_enabled", QJsonValue("false")},
        {"admob.reward_ad_enabled", QJsonValue(0)},
        {"admob.native_ad_enabled", QJsonValue(QJsonArray{true})},
        {"admob.interstitial_ad_enabled", QJsonValue(QJsonObject{})},
        {"admob.show_full_ad_after", QJsonValue("3")},
        {"admob.use_xmark_native", QJsonValue("yes")},
        {"black_banner.is_active", QJsonValue(1)},
        {"black_banner.on_number_card", QJsonValue("true")},
        {"black_banner.on_premium_banner", QJsonValue(0)},
        {"black_banner.random_display", QJsonValue(true)},
        {"premium_banner.is_active", QJsonValue("true")},
        {"premium_banner.title", QJsonValue(1)},
        {"premium_banner.description", QJsonValue(false)},
        {"premium_banner.icon", QJsonValue(QJsonObject{})},
        {"premium_banner.trade_mark", QJsonValue(QJsonArray{"TM"})},
        {"premium_banner.call_to_action", QJsonValue(0)},
        {"premium_banner.destination_link", QJsonValue(true)},
    };
    for (const Key& key : keys) {
        QTest::addRow("%s missing", key.path) << QString::fromLatin1(key.path) << missing;
        QTest::addRow("%s null", key.path) << QString::fromLatin1(key.path) << null;
        QTest::addRow("%s mistyped", key.path) << QString::fromLatin1(key.path) << key.wrong;
    }
}

void TestAppConfiguration::strictDecoding()
{
    QFETCH(QString, path);
    QFETCH(QJsonValue, value);

    const platform::Result<AppConfiguration> decoded =
        AppConfiguration::decode(bytesOf(withChange(fullDocument(), path.split(QLatin1Char('.')), value)));
    QVERIFY(!decoded);
    QVERIFY(!decoded.error().message.isEmpty());
}

void TestAppConfiguration::unknownKeysIgnoredAtEveryLevel()
{
    QJsonObject doc = fullDocument();
    doc = withChange(doc, {QStringLiteral("schema")}, 2);
    doc = withChange(doc, {QStringLiteral("admob"), QStringLiteral("rewarded_interstitial_id")}, "ca-app-pub-1");
    doc = withChange(doc, {QStringLiteral("black_banner"), QStringLiteral("extra")}, QJsonValue::Null);
    doc = withChange(doc, {QStringLiteral("premium_banner"), QStringLiteral("colors")}, QJsonArray{1, "x"});

    const platform::Result<AppConfiguration> plain = AppConfiguration::decode(bytesOf(fullDocument()));
    const platform::Result<AppConfiguration> extended = AppConfiguration::decode(bytesOf(doc));
    QVERIFY(plain);
    QVERIFY2(extended, extended ? "" : qPrintable(extended.error().message));
    QVERIFY(*extended == *plain);

    // Not an object at the top, or not JSON at all.
    for (const QByteArray& bad : {QByteArray("[]"), QByteArray(""), QByteArray("null"), QByteArray("{\"admob\":"),
                                 QByteArray("{}")})
        QVERIFY2(!AppConfiguration::decode(bad), bad.constData());
}

void TestAppConfiguration::encodingRoundTrip_data()
{
    QTest::addColumn<AppConfiguration>("config");

    AppConfiguration full = *AppConfiguration::decode(bytesOf(fullDocument()));
    AppConfiguration noVersion = full;
    noVersion.pending_version = std::nullopt;
    noVersion.black_banner.random_display.clear();

    QTest::newRow("full") << full;
    QTest::newRow("no pending version, empty list") << noVersion;
    QTest::newRow("ads-on preset") << AppConfiguration::adsOnPreset();
    QTest::newRow("ads-off preset") << AppConfiguration::adsOffPreset();
}

void TestAppConfiguration::encodingRoundTrip()
{
    QFETCH(AppConfiguration, config);

    const QJsonObject json = config.toJson();
    QStringList topKeys{"admob", "black_banner", "premium_banner"};
    if (config.pending_version)
        topKeys << QStringLiteral("pending_version");
    topKeys.sort();  // QJsonObject keeps its keys sorted
    QCOMPARE(json.keys(), topKeys);
    QVERIFY(!json.contains(QStringLiteral("pending_version")) || json.value(QStringLiteral("pending_version")).isString());

    // The encoder writes exactly the keys the decoder reads.
    const QJsonObject reference = fullDocument();
    for (const QString& section : {QStringLiteral("admob"), QStringLiteral("black_banner"), QStringLiteral("premium_banner")})
        QCOMPARE(json.value(section).toObject().keys(), reference.value(section).toObject().keys());

    const platform::Result<AppConfiguration> back = AppConfiguration::decode(bytesOf(json));
    QVERIFY2(back, back ? "" : qPrintable(back.error().message));
    QVERIFY(*back == config);
}

void TestAppConfiguration::equality_data()
{
    QTest::addColumn<AppConfiguration>("a");
    QTest::addColumn<AppConfiguration>("b");
    QTest::addColumn<bool>("equal");

    const AppConfiguration base = *AppConfiguration::decode(bytesOf(fullDocument()));
    AppConfiguration reordered = base;
    reordered.black_banner.random_display = {false, true, false};
    AppConfiguration shorter = base;
    shorter.black_banner.random_display.removeLast();
    AppConfiguration noVersion = base;
    noVersion.pending_version = std::nullopt;
    AppConfiguration emptyVersion = base;
    emptyVersion.pending_version = QString();
    AppConfiguration emptyList = base;
    emptyList.black_banner.random_display = {};
    AppConfiguration clearedList = base;
    clearedList.black_banner.random_display.clear();  // empty, storage kept
    AppConfiguration otherLink = base;
    otherLink.premium_banner.destination_link += QLatin1Char('/');
    AppConfiguration otherCount = base;
    otherCount.admob.show_full_ad_after = 6;

    QTest::newRow("copy") << base << base << true;
    QTest::newRow("list order") << base << reordered << false;
    QTest::newRow("list length") << base << shorter << false;
    QTest::newRow("empty lists, one with storage") << emptyList << clearedList << true;
    QTest::newRow("version none vs empty") << noVersion << emptyVersion << false;
    QTest::newRow("version none on both") << noVersion << noVersion << true;
    QTest::newRow("nested text") << base << otherLink << false;
    QTest::newRow("nested integer") << base << otherCount << false;
}

void TestAppConfiguration::equality()
{
    QFETCH(AppConfiguration, a);
    QFETCH(AppConfiguration, b);
    QFETCH(bool, equal);

    QCOMPARE(a == b, equal);
    QCOMPARE(b == a, equal);
}

void TestAppConfiguration::presets()
{
    const char* const adsOn = R"({
        "admob": {"ipad_ad_enabled": true, "banner_ad_enabled": true, "open_ad_enabled": true,
                  "reward_ad_enabled": true, "native_ad_enabled": true, "interstitial_ad_enabled": true,
                  "show_full_ad_after": 3, "use_xmark_native": false},
        "black_banner": {"is_active": false, "on_number_card": false, "on_premium_banner": false,
                         "random_display": [false]},
        "premium_banner": {"is_active": false, "title": "", "description": "", "icon": "", "trade_mark": "",
                           "call_to_action": "", "destination_link": ""}})";
    const char* const adsOff = R"({
        "admob": {"ipad_ad_enabled": false, "banner_ad_enabled": false, "open_ad_enabled": false,
                  "reward_ad_enabled": false, "native_ad_enabled": false, "interstitial_ad_enabled": false,
                  "show_full_ad_after": 2, "use_xmark_native": false},
        "black_banner": {"is_active": false, "on_number_card": false, "on_premium_banner": false,
                         "random_display": [false]},
        "premium_banner": {"is_active": false, "title": "", "description": "", "icon": "", "trade_mark": "",
                           "call_to_action": "", "destination_link": ""}})";

    const platform::Result<AppConfiguration> expectedOn = AppConfiguration::decode(adsOn);
    const platform::Result<AppConfiguration> expectedOff = AppConfiguration::decode(adsOff);
    QVERIFY(expectedOn && expectedOff);
    QVERIFY(AppConfiguration::adsOnPreset() == *expectedOn);
    QVERIFY(AppConfiguration::adsOffPreset() == *expectedOff);

    QVERIFY(AppConfiguration::adsOnPreset() == AppConfiguration::adsOnPreset());
    QVERIFY(AppConfiguration::adsOffPreset() == AppConfiguration::adsOffPreset());
    QVERIFY(!(AppConfiguration::adsOnPreset() == AppConfiguration::adsOffPreset()));
    QCOMPARE(&AppConfiguration::adsOnPreset(), &AppConfiguration::adsOnPreset());  // built once

    // They differ only in the six ad flags and the pop-up count.
    AppConfiguration off = AppConfiguration::adsOffPreset();
    for (size_t i = 0; i < 6; ++i)
        flagFields().at(i).field(off) = true;
    off.admob.show_full_ad_after = 3;
    QVERIFY(off == AppConfiguration::adsOnPreset());
}

// --- Constants ---

void TestAppConfiguration::appConfigurationStartsAsAdsOnPreset()
{
    AppConfiguration initial = Constants::appConfiguration();
    QVERIFY(initial == AppConfiguration::adsOnPreset());
    for (size_t i = 0; i < 6; ++i)
        QVERIFY2(flagFields().at(i).field(initial), flagFields().at(i).path);
    QCOMPARE(initial.admob.show_full_ad_after, qint64(3));

    Constants::setAppConfiguration(AppConfiguration::adsOffPreset());
    QVERIFY(Constants::appConfiguration() == AppConfiguration::adsOffPreset());
    Constants::resetForTesting();
    QVERIFY(Constants::appConfiguration() == AppConfiguration::adsOnPreset());
}

void TestAppConfiguration::chosenNumbersCountReadOnce_data()
{
    QTest::addColumn<int>("stored");  // -1: key absent
    QTest::addColumn<qint64>("expected");

    QTest::newRow("absent") << -1 << qint64(0);
    QTest::newRow("0") << 0 << qint64(0);
    QTest::newRow("2") << 2 << qint64(2);
    QTest::newRow("above the limit") << 11 << qint64(11);
}

void TestAppConfiguration::chosenNumbersCountReadOnce()
{
    QFETCH(int, stored);
    QFETCH(qint64, expected);

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = QStringLiteral("chose_numbers_count_key");
    if (stored >= 0)
        defaults.setInteger(key, stored);

    QCOMPARE(Constants::chosenNumbersCount(), expected);

    // Later writes to the user defaults do not reach the value already read.
    defaults.setInteger(key, expected + 40);
    QCOMPARE(Constants::chosenNumbersCount(), expected);

    // Its one owner changes it: the value in memory and the stored one together, announced once.
    QSignalSpy changed(&ChosenNumbers::shared(), &ChosenNumbers::countChanged);
    ChosenNumbers::shared().setCount(Constants::numbersLimit - 1);
    ChosenNumbers::shared().setCount(Constants::numbersLimit - 1);
    QCOMPARE(Constants::chosenNumbersCount(), Constants::numbersLimit - 1);
    QCOMPARE(defaults.integer(key), Constants::numbersLimit - 1);
    QCOMPARE(changed.count(), expected == Constants::numbersLimit - 1 ? 0 : 1);
    // Counting one more starts from the stored count.
    defaults.setInteger(key, 7);
    QCOMPARE(ChosenNumbers::shared().increment(), 8);
    QCOMPARE(Constants::chosenNumbersCount(), 8);
    QCOMPARE(defaults.integer(key), 8);
    defaults.setInteger(key, expected + 40);

    // Forgetting the value reads the user defaults again.
    Constants::resetForTesting();
    QCOMPARE(Constants::chosenNumbersCount(), expected + 40);
}

void TestAppConfiguration::messageSoundEnabledReadOnce_data()
{
    QTest::addColumn<int>("stored");  // -1: key absent, else the flag "sound disabled"
    QTest::addColumn<bool>("enabled");

    QTest::newRow("absent") << -1 << true;
    QTest::newRow("disabled") << 1 << false;
    QTest::newRow("not disabled") << 0 << true;
}

void TestAppConfiguration::messageSoundEnabledReadOnce()
{
    QFETCH(int, stored);
    QFETCH(bool, enabled);

    platform::UserDefaults& defaults = platform::UserDefaults::standard();
    const QString key = QStringLiteral("message_received_sound_disabled_key");
    if (stored >= 0)
        defaults.setBool(key, stored == 1);

    QCOMPARE(Constants::messageSoundEnabled(), enabled);
    defaults.setBool(key, enabled);  // would flip the value if read again
    QCOMPARE(Constants::messageSoundEnabled(), enabled);

    Constants::setMessageSoundEnabled(!enabled);
    QCOMPARE(Constants::messageSoundEnabled(), !enabled);
    QCOMPARE(defaults.boolValue(key), enabled);
}

void TestAppConfiguration::pageTemplates_data()
{
    QTest::addColumn<QString>("base");      // given to the first site's address, empty: built-in
    QTest::addColumn<QString>("expected");  // the base as the templates start with it

    QTest::newRow("host and port") << "http://127.0.0.1:8080" << "http://127.0.0.1:8080";
    QTest::newRow("trailing slash") << "http://127.0.0.1:8080/" << "http://127.0.0.1:8080";
    QTest::newRow("path prefix") << "http://127.0.0.1:8080/site1/" << "http://127.0.0.1:8080/site1";
    QTest::newRow("built-in") << "" << platform::RemoteAddresses::base(platform::Remote::FirstSite).toString();
}

void TestAppConfiguration::pageTemplates()
{
    QFETCH(QString, base);
    QFETCH(QString, expected);

    if (!base.isEmpty())
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::FirstSite, base));
    QVERIFY(!expected.endsWith(QLatin1Char('/')));

    QCOMPARE(Constants::countryPageTemplate(), expected + QStringLiteral("{country_ext}"));
    QCOMPARE(Constants::numberPageTemplate(), expected + QStringLiteral("/en/numbers/{phone_number}"));
    QCOMPARE(Constants::makeSitePageURL(QStringLiteral("/en")), expected + QStringLiteral("/en"));
}

void TestAppConfiguration::countryPageURL_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("domain");
    QTest::addColumn<QString>("expected");  // empty: refused

    const QString site = QStringLiteral("http://127.0.0.1:8080");
    const QString prefixed = QStringLiteral("http://127.0.0.1:8080/site1");

    QTest::newRow("site path") << site << "/en/countries/france" << "http://127.0.0.1:8080/en/countries/france";
    QTest::newRow("site path with query") << site << "/en/countries/france?page=2"
                                          << "http://127.0.0.1:8080/en/countries/france?page=2";
    QTest::newRow("absolute, same host") << site << "http://127.0.0.1:8080/en/countries/spain"
                                         << "http://127.0.0.1:8080/en/countries/spain";
    QTest::newRow("absolute, scheme in capitals") << site << "HTTP://127.0.0.1:8080/en/countries/spain"
                                                  << "http://127.0.0.1:8080/en/countries/spain";
    QTest::newRow("protocol-relative") << site << "//evil.example/x" << "";
    QTest::newRow("other host") << site << "https://evil.example/en/x" << "";
    QTest::newRow("site host as user name") << site << "http://127.0.0.1:8080@evil.example/en/x" << "";
    QTest::newRow("site host as subdomain") << site << "http://127.0.0.1.evil.example/en/x" << "";
    QTest::newRow("javascript") << site << "javascript:alert(1)" << "";
    QTest::newRow("other scheme, same host") << site << "ftp://127.0.0.1:8080/en/x" << "";
    QTest::newRow("relative without slash") << site << "en/countries" << "";
    QTest::newRow("empty") << site << "" << "";
    QTest::newRow("backslash host") << site << "/\\evil.example/x" << "";
    QTest::newRow("windows-style path") << site << "\\\\evil.example\\x" << "";

    QTest::newRow("prefix, site path") << prefixed << "/en/countries/france"
                                       << "http://127.0.0.1:8080/site1/en/countries/france";
    QTest::newRow("prefix, absolute") << prefixed << "http://127.0.0.1:8080/site1/en/countries/spain"
                                      << "http://127.0.0.1:8080/site1/en/countries/spain";
    QTest::newRow("prefix, absolute outside it") << prefixed << "http://127.0.0.1:8080/en/countries/spain" << "";
    QTest::newRow("prefix, protocol-relative") << prefixed << "//evil.example/x" << "";
}

void TestAppConfiguration::countryPageURL()
{
    QFETCH(QString, base);
    QFETCH(QString, domain);
    QFETCH(QString, expected);

    QVERIFY(platform::RemoteAddresses::set(platform::Remote::FirstSite, base));
    const std::optional<QUrl> url = Constants::countryPageURL(domain);
    QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QString(), expected);
    if (url) {
        QCOMPARE(url->host(), QStringLiteral("127.0.0.1"));
        QCOMPARE(url->port(), 8080);
    }
}

void TestAppConfiguration::numberPageURL_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("path");  // fully encoded; empty: refused

    const QString site = QStringLiteral("http://127.0.0.1:8080");
    const QString prefixed = QStringLiteral("http://127.0.0.1:8080/site1");

    QTest::newRow("plain digits") << site << "15550100001" << "/en/numbers/15550100001";
    QTest::newRow("plus and blanks") << site << "+44 7700 900123" << "/en/numbers/%2B44%207700%20900123";
    QTest::newRow("slashes and dots") << site << "+1 555/../x" << "/en/numbers/%2B1%20555%2F..%2Fx";
    QTest::newRow("query and fragment") << site << "1?a=b#c" << "/en/numbers/1%3Fa%3Db%23c";
    QTest::newRow("leading slashes") << site << "//evil.example" << "/en/numbers/%2F%2Fevil.example";
    QTest::newRow("backslash") << site << "..\\x" << "/en/numbers/..%5Cx";
    QTest::newRow("parent step") << site << ".." << "";
    QTest::newRow("current step") << site << "." << "";
    QTest::newRow("prefix, slashes and dots") << prefixed << "+1 555/../x" << "/site1/en/numbers/%2B1%20555%2F..%2Fx";
    QTest::newRow("prefix, parent step") << prefixed << ".." << "";
}

void TestAppConfiguration::numberPageURL()
{
    QFETCH(QString, base);
    QFETCH(QString, number);
    QFETCH(QString, path);

    QVERIFY(platform::RemoteAddresses::set(platform::Remote::FirstSite, base));
    const std::optional<QUrl> url = Constants::numberPageURL(number);
    if (path.isEmpty()) {
        QVERIFY2(!url, url ? qPrintable(url->toString()) : "");
        return;
    }
    QVERIFY(url);
    QCOMPARE(url->path(QUrl::FullyEncoded), path);
    QCOMPARE(url->host(), QStringLiteral("127.0.0.1"));
    QCOMPARE(url->port(), 8080);
    QVERIFY(!url->hasQuery());
    QVERIFY(!url->hasFragment());

    // Resolved the way a client does, the path stays one step below the numbers folder and
    // names the number itself.
    const QString folder = QUrl(base).path() + QStringLiteral("/en/numbers/");
    const QString resolved = url->adjusted(QUrl::NormalizePathSegments).path(QUrl::FullyEncoded);
    QVERIFY2(resolved.startsWith(folder), qPrintable(resolved));
    const QString last = resolved.mid(folder.size());
    QVERIFY(!last.contains(QLatin1Char('/')));
    QCOMPARE(QUrl::fromPercentEncoding(last.toLatin1()), number);
}

void TestAppConfiguration::storeLinksAndKeys()
{
    // "itms-apps:" runs straight into the host in two links, with "//" in the third.
    const QRegularExpression review(
        QStringLiteral("^itms-apps:([a-z0-9.-]+)/us/app/apple-store/id(\\d+)\\?mt=8&action=write-review$"));
    const QRegularExpression developer(QStringLiteral("^itms-apps:([a-z0-9.-]+)/us/developer/apple-store/id\\d+$"));
    const QRegularExpression app(QStringLiteral("^itms-apps://([a-z0-9.-]+)/app/id(\\d+)$"));
    const QRegularExpressionMatch r = review.match(Constants::reviewURL());
    const QRegularExpressionMatch d = developer.match(Constants::developerPageURL());
    const QRegularExpressionMatch a = app.match(Constants::appURL());
    QVERIFY2(r.hasMatch(), qPrintable(Constants::reviewURL()));
    QVERIFY2(d.hasMatch(), qPrintable(Constants::developerPageURL()));
    QVERIFY2(a.hasMatch(), qPrintable(Constants::appURL()));
    QCOMPARE(d.captured(1), r.captured(1));
    QCOMPARE(a.captured(1), r.captured(1));
    QCOMPARE(a.captured(2), r.captured(2));

    QCOMPARE(Keys::emailUserNames(),
             (QStringList{"hello", "admin", "support", "help", "noreply", "service", "news", "test"}));
    QStringList domains = Keys::emailDomains();
    QCOMPARE(domains.size(), qsizetype(3));
    QCOMPARE(domains.removeDuplicates(), qsizetype(0));
    for (const QString& domain : domains)
        QVERIFY2(QRegularExpression(QStringLiteral("^[a-z0-9-]+\\.[a-z]{2,}$")).match(domain).hasMatch(),
                 qPrintable(domain));
}

QTEST_GUILESS_MAIN(TestAppConfiguration)
#include "tst_appconfiguration.moc"
