// The scraping configuration's JSON form and the engine's selectors, on small pages made for
// each rule and on the saved pages of the first website.
#include "numbers/ScrapingUtils.h"
#include "platform/Bundle.h"
#include "platform/JsonCoding.h"
#include "support/ConsoleCapture.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <QThreadPool>

#include <atomic>

using platform::html::Document;
using platform::html::Element;

namespace {

// Parses a made-up page and returns its root. A parse failure ends the whole run through qFatal
// instead of failing one test, because every caller needs an element to go on.
Element parse(const QString& html)
{
    platform::Result<Document> doc = Document::parse(html);
    // Document::parse returns a Result. Testing it here keeps the value() call below from being
    // reached on a failed parse.
    if (!doc)
        qFatal("parse failed");
    return doc.value().root();
}

// Reads a saved page from the pages folder under FERROW_FIXTURES and returns its bytes unchanged.
// Document::parse therefore sees the file exactly as saved. A missing file stops the run with the
// file name rather than showing up as an empty page.
QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(FERROW_FIXTURES "/pages/") + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return f.readAll();
}

// The default configuration in JSON form. Each decoding row starts from it and changes one key, so
// a row fails only because of that one change.
QJsonObject defaultJson()
{
    return ScrapingUtils::defaultConfig().toJson();
}

// Puts a configuration in force for one test and restores the previous one afterwards.
class ConfigScope {
public:
    // Saves a copy of the configuration in force before installing the new one. The order matters:
    // reading after setConfig would save the test's own configuration, and the destructor would
    // then restore that.
    explicit ConfigScope(ScrapingConfig config) : m_previous(*ScrapingUtils::config())
    {
        ScrapingUtils::setConfig(std::move(config));
    }
    // Restores the saved copy when the scope ends, including when a QCOMPARE returns early. Scopes
    // nested in one test unwind in reverse order, so each restores what was in force when it
    // began.
    ~ConfigScope() { ScrapingUtils::setConfig(m_previous); }
    // Copying is deleted so that only one object restores the saved configuration.
    ConfigScope(const ConfigScope&) = delete;
    ConfigScope& operator=(const ConfigScope&) = delete;

private:
    // Held by value rather than as the shared pointer config() returns, so later setConfig calls
    // cannot change what gets restored.
    ScrapingConfig m_previous;
};

class BundleScope {
public:
    // Replaces the main bundle's information with the given map for one test. An empty map gives a
    // bundle with no display name.
    explicit BundleScope(QVariantMap info) { platform::Bundle::overrideMain(platform::Bundle(std::move(info))); }
    // Passing nullopt drops the override. Any override that was in force before this scope is not
    // saved or brought back.
    ~BundleScope() { platform::Bundle::overrideMain(std::nullopt); }
    BundleScope(const BundleScope&) = delete;
    BundleScope& operator=(const BundleScope&) = delete;
};

// Returns the default configuration with one ScrapingItem member swapped, picked through a pointer
// to member. For example, &ScrapingConfig::message_sender with {"class", ""} blanks only the
// sender selector.
ScrapingConfig withItem(ScrapingItem ScrapingConfig::*field, ScrapingItem item)
{
    ScrapingConfig c = ScrapingUtils::defaultConfig();
    c.*field = std::move(item);
    return c;
}

}  // namespace

// Qt Test runs each private slot as a test case. A slot ending in _data supplies the named rows,
// and the slot of the same name without the suffix runs once per row.
class TestScraping : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // --- configuration document ---

    void defaultValuesAreExact()
    {
        // Pins the default configuration value by value, so a change to any default shows up here
        // first.
        const ScrapingConfig& c = ScrapingUtils::defaultConfig();
        QCOMPARE(c.messages_element.id, QStringLiteral("shadow-sm bg-light rounded border-start border-info border-5"));
        QCOMPARE(c.message_should_remove.size(), 6);
        QCOMPARE(c.message_should_remove.at(5), QString::fromUtf8("s2 < \" >"));
        // The length check counts the characters the literal really holds: eight, including the
        // quote and the blanks. An escape slip that still printed much the same would fail here.
        QCOMPARE(c.message_should_remove.at(5).size(), 8);
        QCOMPARE(c.sender_should_remove,
                 (QStringList{QStringLiteral("From: "), QStringLiteral("From:"), QStringLiteral("From "), QStringLiteral("From")}));
        // Only the length of the slice start is pinned, at 14 characters. Its end is a double
        // quote followed by '>'.
        QCOMPARE(c.message_time_slice.from.size(), 14);
        QCOMPARE(c.message_time_slice.to, QStringLiteral("\">"));
        // The country, phone number and time removal lists start empty, so by default only sender
        // and message text are cleaned.
        QVERIFY(c.country_should_remove.isEmpty() && c.phone_number_should_remove.isEmpty() && c.time_should_remove.isEmpty());
        // The engine starts from it.
        QCOMPARE(*ScrapingUtils::config(), c);
    }

    // Each row is the default document with one change. The decodes column says whether fromJson
    // must succeed.
    void documentDecoding_data()
    {
        QTest::addColumn<QJsonObject>("document");
        QTest::addColumn<bool>("decodes");

        // Unknown keys are ignored at two levels: here at the top, and below inside the
        // country_name item.
        QJsonObject extra = defaultJson();
        extra.insert(QStringLiteral("unused"), 7);
        QJsonObject item = extra.value(QStringLiteral("country_name")).toObject();
        item.insert(QStringLiteral("note"), QStringLiteral("ignored too"));
        extra.insert(QStringLiteral("country_name"), item);
        QTest::newRow("one more key at each level") << extra << true;

        QJsonObject empties = defaultJson();
        // All five removal lists are set to empty arrays. Empty lists are valid, whereas a missing
        // list (the next row) is refused.
        for (const char* key : {"country_should_remove", "phone_number_should_remove", "message_should_remove",
                                "sender_should_remove", "time_should_remove"})
            empties.insert(QLatin1String(key), QJsonArray());
        QTest::newRow("all lists empty") << empties << true;

        QJsonObject missing = defaultJson();
        missing.remove(QStringLiteral("time_should_remove"));
        QTest::newRow("list missing") << missing << false;

        QJsonObject nullType = defaultJson();
        // The item keeps a valid id but has a null type. One bad field in one item is enough to
        // refuse the whole document.
        nullType.insert(QStringLiteral("message_sender"), QJsonObject{{QStringLiteral("type"), QJsonValue::Null}, {QStringLiteral("id"), QStringLiteral("mb-1")}});
        QTest::newRow("type null in one item") << nullType << false;

        QJsonObject sliceMissing = defaultJson();
        // The slice object has `from` but no `to`. Both halves are required.
        sliceMissing.insert(QStringLiteral("message_time_slice"), QJsonObject{{QStringLiteral("from"), QStringLiteral("x")}});
        QTest::newRow("slice without to") << sliceMissing << false;

        QJsonObject badList = defaultJson();
        // A number inside an otherwise text list is refused. It is neither skipped nor converted.
        badList.insert(QStringLiteral("sender_should_remove"), QJsonArray{QStringLiteral("From"), 3});
        QTest::newRow("number inside a list") << badList << false;

        QJsonObject itemAsText = defaultJson();
        // An item given as a plain string instead of an object with type and id is refused.
        itemAsText.insert(QStringLiteral("phone_number"), QStringLiteral("class"));
        QTest::newRow("item as text") << itemAsText << false;
    }
    void documentDecoding()
    {
        QFETCH(QJsonObject, document);
        QFETCH(bool, decodes);
        // The object is serialized to text first, so fromJson is tested on the same text form a
        // stored or downloaded document has.
        const platform::Result<ScrapingConfig> c = ScrapingConfig::fromJson(platform::json::serialize(document));
        QCOMPARE(c.ok(), decodes);
    }

    // With the sender and message lists cleared, text the default lists would strip comes through
    // untouched. This shows that cleaning comes only from the lists and not from built-in rules.
    void emptyListsRemoveNothing()
    {
        ScrapingConfig c = ScrapingUtils::defaultConfig();
        c.sender_should_remove.clear();
        c.message_should_remove.clear();
        const ConfigScope scope(c);
        const Element page = parse(QStringLiteral(
            "<div class='m'><p class='mb-1'>From: Bank</p><p class='placeholder text-break'>From: code #> 1</p></div>"));
        QCOMPARE(ScrapingUtils::messageSender(page), QStringLiteral("From: Bank"));
        QCOMPARE(ScrapingUtils::messageContent(page), QStringLiteral("From: code #> 1"));
    }

    void equalityFollowsListOrder()
    {
        ScrapingConfig a = ScrapingUtils::defaultConfig();
        ScrapingConfig b = a;
        // Only the order of two sender entries changes. Equality compares lists in order, so a and
        // b must differ.
        std::swap(b.sender_should_remove[0], b.sender_should_remove[1]);
        QVERIFY(a != b);
        // Round trip through toJson, serialize and fromJson gives back a configuration equal to
        // the original, list order included.
        const platform::Result<ScrapingConfig> again = ScrapingConfig::fromJson(platform::json::serialize(a.toJson()));
        QVERIFY(again.ok());
        QCOMPARE(again.value(), a);
    }

    // --- selection ---

    void selectionKinds_data()
    {
        // Rows give a selector kind, its value and the texts of the selected elements in document
        // order. Selection runs on the page built in selectionKinds.
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("texts");
        // The outer div comes first, before its children. Its text is the children's texts joined
        // with one space, which gives "one two".
        QTest::newRow("tag") << QStringLiteral("tag") << QStringLiteral("div")
                             << QStringList{QStringLiteral("one two"), QStringLiteral("one"), QStringLiteral("two")};
        // The tag value is trimmed and matched in any case, so " DIV " finds the same three divs.
        QTest::newRow("tag trimmed, any case") << QStringLiteral("tag") << QStringLiteral(" DIV ")
                                               << QStringList{QStringLiteral("one two"), QStringLiteral("one"), QStringLiteral("two")};
        // Only the exact kind names change the mode. "TAG" and " class" fall through to selection
        // by class, which finds the span whose class is "div".
        QTest::newRow("kind name is exact: TAG selects by class") << QStringLiteral("TAG") << QStringLiteral("div")
                                                                  << QStringList{QStringLiteral("classy")};
        QTest::newRow("' class' selects by class too") << QStringLiteral(" class") << QStringLiteral("div")
                                                       << QStringList{QStringLiteral("classy")};
        // Selection by attribute matches elements that carry the attribute, even with an empty
        // value.
        QTest::newRow("attribute") << QStringLiteral("attribute") << QStringLiteral("data-x")
                                   << QStringList{QStringLiteral("one")};
        // For a list of elements, the id kind selects by class. The div whose id is "div" is not
        // returned.
        QTest::newRow("id in a list selects by class") << QStringLiteral("id") << QStringLiteral("div")
                                                       << QStringList{QStringLiteral("classy")};
    }
    void selectionKinds()
    {
        QFETCH(QString, type);
        QFETCH(QString, id);
        QFETCH(QStringList, texts);
        // One page serves every row. Tag, id, class and attribute each point to a different
        // element, so the returned texts show which mode ran.
        const Element page = parse(QStringLiteral(
            "<div><div data-x=''>one</div><div id='div'>two</div></div><span class='div'>classy</span>"));
        QStringList got;
        for (const Element& e : ScrapingUtils::elements(page, ScrapingItem{type, id}))
            got << e.text();
        QCOMPARE(got, texts);
    }

    void idKindAsListSelectorUsesClass()
    {
        // Country elements are a list, so the id kind selects by class here. The div whose id is
        // "c" is left out. "c x" still matches because a one-name class selector needs only one of
        // the element's class names.
        const ConfigScope scope(withItem(&ScrapingConfig::country_element, {QStringLiteral("id"), QStringLiteral("c")}));
        const Element page = parse(QStringLiteral("<div id='c'>by id</div><p class='c'>a</p><p class='c x'>b</p>"));
        // Texts of the returned list joined with one space: "a" from the first p and "b" from the
        // second.
        QCOMPARE(ScrapingUtils::countryElements(page).text(), QStringLiteral("a b"));
    }

    void mainContentById()
    {
        // For the single main content element the id kind really selects by id. This is unlike the
        // list selectors above.
        const ConfigScope scope(withItem(&ScrapingConfig::countries_main_content, {QStringLiteral("id"), QStringLiteral("main")}));
        ConsoleCapture console;
        // A class of the same name does not count, and the miss returns nullopt.
        QVERIFY(!ScrapingUtils::countriesMainContent(parse(QStringLiteral("<div class='main'>x</div>"))).has_value());
        const std::optional<Element> found =
            ScrapingUtils::countriesMainContent(parse(QStringLiteral("<p>a</p><section id='main'>list</section>")));
        QVERIFY(found.has_value());
        QCOMPARE(found->text(), QStringLiteral("list"));
        // A miss of this kind writes nothing to the console. Only refused selectors are reported.
        QVERIFY(console.lines().isEmpty());
    }

    // The default country name selector is a class of two names. It matches only an element whose
    // whole class attribute holds exactly those names, in any letter case.
    void multiNameClassMatchesWholeAttributeOnly_data()
    {
        QTest::addColumn<QString>("classAttribute");
        QTest::addColumn<bool>("matches");
        QTest::newRow("exact") << QStringLiteral("placeholder h5") << true;
        QTest::newRow("other case") << QStringLiteral("Placeholder H5") << true;
        QTest::newRow("further names") << QStringLiteral("placeholder h5 bold") << false;
        QTest::newRow("one of the names") << QStringLiteral("h5") << false;
    }
    void multiNameClassMatchesWholeAttributeOnly()
    {
        QFETCH(QString, classAttribute);
        QFETCH(bool, matches);
        const Element country = parse(QStringLiteral("<div class='%1'>France</div>").arg(classAttribute));
        // No match gives an empty string, not an error, so the expected value is an empty QString.
        QCOMPARE(ScrapingUtils::countryName(country), matches ? QStringLiteral("France") : QString());
    }

    void emptySelectorValueIsReportedNotThrown()
    {
        // A class selector with an empty value is refused. The sender comes back empty instead of
        // an exception escaping.
        const ConfigScope scope(withItem(&ScrapingConfig::message_sender, {QStringLiteral("class"), QString()}));
        ConsoleCapture console;
        QCOMPARE(ScrapingUtils::messageSender(parse(QStringLiteral("<p class='mb-1'>x</p>"))), QString());
        QCOMPARE(console.lines().size(), 1);
        // The report line starts with a fixed prefix. Only the prefix is pinned, so the rest of
        // the text may change.
        QVERIFY(console.lines().first().startsWith(QLatin1String("Failed to fetch data ")));

        // byId is built after scope and destroyed before it. It restores the configuration scope
        // installed, and scope then restores the original.
        const ConfigScope byId(withItem(&ScrapingConfig::message_content, {QStringLiteral("id"), QString()}));
        QCOMPARE(ScrapingUtils::messageContent(parse(QStringLiteral("<p id=''>x</p>"))), QString());
        // An empty id value is refused in the same way and adds a second console line.
        QCOMPARE(console.lines().size(), 2);
    }

    // A part of the page's one pass refused for its empty value fails alone, as its own selector
    // would: every message is still scraped, without that part, and the console says why once.
    // A class attribute without a value is a class of no names.
    void scrapeMessagesSurvivesOddSelectorsAndClasses_data()
    {
        // Index into kParts: 0 time, 1 sender, 2 content.
        QTest::addColumn<int>("blanked");  // index into kParts, -1: none
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("messages");  // "sender | content | time"
        QTest::addColumn<int>("failureLines");
        // One message block: a sender div with a "From: " prefix, a content div and an empty time
        // div carrying data-created.
        const QString m = QStringLiteral(
            "<div class='shadow-sm bg-light rounded border-start border-info border-5'><div class='mb-1'>From: %1</div>"
            "<div class='placeholder text-break'>%2</div><div class='mt-3' data-created='%3'></div></div>");
        const QString page = m.arg("Orbix", "code 1", "t1") + m.arg("Kettlo", "code 2", "t2");
        const QStringList both{"Orbix | code 1 | t1", "Kettlo | code 2 | t2"};
        // Blanking the time selector takes the time away from every message, yet gives a single
        // console line for the two messages.
        QTest::newRow("time id empty") << 0 << "id" << page << QStringList{"Orbix | code 1 | -", "Kettlo | code 2 | -"} << 1;
        QTest::newRow("time class empty") << 0 << "class" << page << QStringList{"Orbix | code 1 | -", "Kettlo | code 2 | -"} << 1;
        QTest::newRow("time tag blank") << 0 << "tag" << page << QStringList{"Orbix | code 1 | -", "Kettlo | code 2 | -"} << 1;
        QTest::newRow("sender class empty") << 1 << "class" << page << QStringList{" | code 1 | t1", " | code 2 | t2"} << 1;
        QTest::newRow("content attribute blank") << 2 << "attribute" << page << QStringList{"Orbix |  | t1", "Kettlo |  | t2"} << 1;
        // Class attributes with no value before, around and after the messages change nothing and
        // are not reported.
        QTest::newRow("bare class attributes") << -1 << "" << "<div class>x</div><p class>" + page + "<span class=\"\">y</span>"
                                               << both << 0;
        QTest::newRow("bare class on a message part") << -1 << ""
                                                      << page + m.arg("Voltra", "code 3", "t3").replace("class='mb-1'", "class")
                                                      << both + QStringList{" | code 3 | t3"} << 0;
    }
    void scrapeMessagesSurvivesOddSelectorsAndClasses()
    {
        QFETCH(int, blanked);
        QFETCH(QString, type);
        QFETCH(QString, html);
        QFETCH(QStringList, messages);
        QFETCH(int, failureLines);
        // The order of kParts must match the blanked indices used in the data rows.
        static constexpr ScrapingItem ScrapingConfig::*kParts[] = {
            &ScrapingConfig::message_times_element, &ScrapingConfig::message_sender, &ScrapingConfig::message_content};
        ScrapingConfig config = ScrapingUtils::defaultConfig();
        if (blanked >= 0)
            config.*kParts[blanked] = ScrapingItem{type, type == QLatin1String("class") || type == QLatin1String("id") ? QString() : QStringLiteral("  ")};
        const ConfigScope scope(config);
        ConsoleCapture console;
        const Document doc = Document::parse(html).value();
        QStringList got;
        // scrapeMessages reads all three parts of every message in one pass. The blanked part
        // alone comes back empty.
        for (const ScrapingUtils::ScrapedMessage& message : ScrapingUtils::scrapeMessages(doc.root()))
            got << message.sender + QStringLiteral(" | ") + message.content + QStringLiteral(" | ") + message.time.value_or(QStringLiteral("-"));
        QCOMPARE(got, messages);
        QCOMPARE(console.lines().size(), failureLines);
        // Every console line is a refusal report. No other output is expected during scraping.
        for (const QString& line : console.lines())
            QVERIFY2(line.startsWith(QLatin1String("Failed to fetch data ")), qPrintable(line));
    }

    // --- texts and clean-up ---

    void senderCleanUp_data()
    {
        // Rows give the app's display name (null: none in the bundle), the raw sender text and the
        // expected sender.
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("sender");
        const QString app = QStringLiteral("My App");
        // Each of the four "From" prefixes from the default list is removed, longest first. "From:
        // Bank" therefore loses "From: " and leaves no blank behind.
        QTest::newRow("From: ") << app << QStringLiteral("From: Bank") << QStringLiteral("Bank");
        QTest::newRow("From:") << app << QStringLiteral("From:Bank") << QStringLiteral("Bank");
        QTest::newRow("From ") << app << QStringLiteral("From Bank") << QStringLiteral("Bank");
        QTest::newRow("From") << app << QStringLiteral("FromBank") << QStringLiteral("Bank");
        // The brand text, in upper or lower case, is replaced by the display name, including when
        // it stands inside a longer name. Mixed case is left alone.
        QTest::newRow("brand") << app << QStringLiteral("SMS24") << QStringLiteral("My App");
        QTest::newRow("brand in a name") << app << QStringLiteral("SMS24 Info") << QStringLiteral("My App Info");
        QTest::newRow("lower brand") << app << QStringLiteral("sms24") << QStringLiteral("My App");
        QTest::newRow("mixed-case brand untouched") << app << QStringLiteral("Sms24") << QStringLiteral("Sms24");
        // "sms" in lower case or in capitalised form becomes "SMS".
        QTest::newRow("sms") << app << QStringLiteral("sms") << QStringLiteral("SMS");
        QTest::newRow("Sms") << app << QStringLiteral("Sms") << QStringLiteral("SMS");
        // With no display name in the bundle, the sender falls back to "App".
        QTest::newRow("no name in the app information") << QString() << QStringLiteral("SMS24") << QStringLiteral("App");
    }
    void senderCleanUp()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, raw);
        QFETCH(QString, sender);
        QVariantMap info;
        // isNull rather than isEmpty decides, so a row can leave the key out entirely.
        if (!displayName.isNull())
            info.insert(platform::Bundle::kDisplayNameKey, displayName);
        const BundleScope bundle(info);
        // The raw text is escaped, so characters such as '<' and quotes reach the sender element
        // as text rather than markup.
        const Element message = parse(QStringLiteral("<div><p class='mb-1'>%1</p></div>").arg(raw.toHtmlEscaped()));
        QCOMPARE(ScrapingUtils::messageSender(message), sender);
    }

    void contentCleanUp_data()
    {
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("content");
        // In content, the brand text becomes a slug of the display name in lower case, with the
        // blank turned into a hyphen: "My App" gives "my-app".
        QTest::newRow("brand slug") << QStringLiteral("My App") << QStringLiteral("Your sms24 code")
                                    << QStringLiteral("Your my-app code");
        QTest::newRow("upper brand slug") << QStringLiteral("My App") << QStringLiteral("SMS24: 1234")
                                          << QStringLiteral("my-app: 1234");
        // With no display name the slug falls back to "app".
        QTest::newRow("fallback name") << QString() << QStringLiteral("SMS24") << QStringLiteral("app");
        // The default message list is applied in order. What remains keeps its trailing blank,
        // giving "code ".
        QTest::newRow("removal list in order") << QStringLiteral("My App") << QStringLiteral("From: #> code s2 < \" >")
                                               << QStringLiteral("code ");
        // Content is not trimmed after removal, so the blank in front of "hello" stays.
        QTest::newRow("not trimmed") << QStringLiteral("My App") << QStringLiteral("s2 < \" > hello") << QStringLiteral(" hello");
    }
    void contentCleanUp()
    {
        QFETCH(QString, displayName);
        QFETCH(QString, raw);
        QFETCH(QString, content);
        QVariantMap info;
        if (!displayName.isNull())
            info.insert(platform::Bundle::kDisplayNameKey, displayName);
        const BundleScope bundle(info);
        // The content element holds the raw text as one text node.
        const Element message =
            parse(QStringLiteral("<div><p class='placeholder text-break'>%1</p></div>").arg(raw.toHtmlEscaped()));
        QCOMPARE(ScrapingUtils::messageContent(message), content);
    }

    void severalSenderElementsJoinWithOneSpace()
    {
        // Both elements are found because class matching ignores letter case. The first loses its
        // prefix, and the two texts are joined with one space.
        const Element message = parse(QStringLiteral("<div><p class='mb-1'>From: Bank</p><p class='MB-1'>Alerts</p></div>"));
        QCOMPARE(ScrapingUtils::messageSender(message), QStringLiteral("Bank Alerts"));
    }

    void timeSlice_data()
    {
        // Rows give one element's markup, the time removal list and the expected time. A null time
        // means no time.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("timeRemovals");
        QTest::addColumn<QString>("time");  // null: absent
        QTest::newRow("default slice") << QStringLiteral("<div class='mt-3' data-created='2026-12-01T10:15:30.123456Z'>x</div>")
                                       << QStringList{} << QStringLiteral("2026-12-01T10:15:30.123456Z");
        // Each removal entry is deleted from the sliced text in turn, here the trailing "Z" and
        // the fraction part.
        QTest::newRow("removal list") << QStringLiteral("<div class='mt-3' data-created='2026-12-01T10:15:30.123456Z'>x</div>")
                                      << QStringList{QStringLiteral("Z"), QStringLiteral(".123456")}
                                      << QStringLiteral("2026-12-01T10:15:30");
        // Without the slice start marker in the markup there is no time, rather than an empty one.
        QTest::newRow("no marker") << QStringLiteral("<div class='mt-3' data-time='1'>x</div>") << QStringList{} << QString();
        // The slice runs to the first quote-and-bracket, wherever that is.
        QTest::newRow("attribute not last") << QStringLiteral("<div data-created='2026' class='mt-3'>x</div>")
                                            << QStringList{} << QStringLiteral("2026\" class=\"mt-3");
    }
    void timeSlice()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, timeRemovals);
        QFETCH(QString, time);
        ScrapingConfig c = ScrapingUtils::defaultConfig();
        c.time_should_remove = timeRemovals;
        const ConfigScope scope(c);
        // The time element is found by the default time selector. The first one is read.
        const std::optional<Element> element = ScrapingUtils::messageTimeElements(parse(html)).first();
        QVERIFY(element.has_value());
        // messageTime takes an optional element. A missing element gives nullopt, as
        // noTimeElementGivesNoTime shows.
        const std::optional<QString> got = ScrapingUtils::messageTime(element);
        // Presence is compared first, so a wrong nullopt fails clearly before the text is
        // compared.
        QCOMPARE(got.has_value(), !time.isNull());
        if (got)
            QCOMPARE(*got, time);
    }

    // Each message takes the first time element inside it; times kept beside the messages go
    // with them in order only when there is one for each.
    void messagesTakeTheTimeOfTheirOwnEntry_data()
    {
        // Rows give a page and the expected time of each message in document order.
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("times");  // "-" for none
        const QString m = QStringLiteral("<div class='shadow-sm bg-light rounded border-start border-info border-5'>%1</div>");
        const QString t = QStringLiteral("<div class='mt-3' data-created='%1'></div>");
        QTest::newRow("one each") << m.arg(t.arg("a")) + m.arg(t.arg("b")) << QStringList{"a", "b"};
        // A time element before the first message belongs to none and is skipped.
        QTest::newRow("stray time first") << t.arg("x") + m.arg(t.arg("a")) + m.arg(t.arg("b")) << QStringList{"a", "b"};
        QTest::newRow("one without") << m.arg(t.arg("a")) + m.arg(QString()) + m.arg(t.arg("c")) << QStringList{"a", "-", "c"};
        // Only the first of two times inside one message is taken.
        QTest::newRow("two in one: the first") << m.arg(t.arg("a") + t.arg("z")) + m.arg(t.arg("b")) << QStringList{"a", "b"};
        // The outer message comes first. It takes the time written after the inner message, not
        // the one inside it.
        QTest::newRow("nested message keeps its own")
            << m.arg(m.arg(t.arg("inner")) + t.arg("outer")) << QStringList{"outer", "inner"};
        // Times placed as siblings after the messages are paired in order, one per message.
        QTest::newRow("beside, one each") << m.arg("1") + t.arg("a") + m.arg("2") + t.arg("b") << QStringList{"a", "b"};
        // Two messages with one sibling time cannot be paired, so both get none.
        QTest::newRow("beside, one missing") << m.arg("1") + t.arg("a") + m.arg("2") << QStringList{"-", "-"};
    }
    void messagesTakeTheTimeOfTheirOwnEntry()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, times);
        QStringList got;
        for (const ScrapingUtils::MessageEntry& entry : ScrapingUtils::messageEntries(parse(html)))
            got << ScrapingUtils::messageTime(entry.time).value_or(QStringLiteral("-"));
        QCOMPARE(got, times);
        // The second argument caps the number of entries: with 1, only one entry is returned.
        QCOMPARE(ScrapingUtils::messageEntries(parse(html), 1).size(), 1);
    }

    void noTimeElementGivesNoTime()
    {
        // describe writes a missing element as "nil".
        QCOMPARE(ScrapingUtils::describe(std::nullopt), QStringLiteral("nil"));
        QCOMPARE(ScrapingUtils::messageTime(std::nullopt), std::nullopt);
        const Element e = parse(QStringLiteral("<b>x</b>")).selectTag(QStringLiteral("b")).value().at(0);
        // A present element is written as "Optional(Element …)" around its markup.
        QCOMPARE(ScrapingUtils::describe(e), QStringLiteral("Optional(Element <b>x</b>)"));
    }

    // --- the configuration is swapped whole ---

    void readersNeverSeeAMixOfTwoConfigurations()
    {
        // Saved by value, so the original can be restored after the threads stop.
        const ScrapingConfig previous = *ScrapingUtils::config();
        ScrapingConfig a = ScrapingUtils::defaultConfig();
        ScrapingConfig b = a;
        for (ScrapingConfig* c : {&a, &b}) {
            const QString mark = c == &a ? QStringLiteral("a") : QStringLiteral("b");
            // Each configuration carries its mark in three fields. Any snapshot that mixes a and b
            // shows fields that differ.
            c->country_name.id = mark;
            c->message_sender.id = mark;
            c->time_should_remove = {mark};
        }
        std::atomic<bool> stop{false};
        std::atomic<int> mixed{0};
        QThreadPool pool;
        pool.setMaxThreadCount(4);
        for (int t = 0; t < 4; ++t)
            pool.start([&] {
                while (!stop) {
                    // Each read holds one whole snapshot through the shared pointer, so later
                    // swaps cannot change the fields it compares.
                    const std::shared_ptr<const ScrapingConfig> c = ScrapingUtils::config();
                    // In the original configuration the two ids already differ. The second test
                    // skips it, so only a real mix of a and b is counted.
                    if (c->country_name.id != c->message_sender.id && c->country_name.id != previous.country_name.id)
                        ++mixed;
                }
            });
        for (int i = 0; i < 2000; ++i)
            ScrapingUtils::setConfig(i % 2 ? a : b);
        stop = true;
        pool.waitForDone();
        // Restored before the final compare, so a failing compare does not leave a or b in force
        // for later tests.
        ScrapingUtils::setConfig(previous);
        QCOMPARE(mixed.load(), 0);
    }

    // --- saved pages of the first website ---

    // Pages where HTML parsers tend to part ways: what the engine reads from them is fixed.
    void savedPagesOfEdgeCases_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("messages");  // "sender | content | time"
        QTest::newRow("entities without a semicolon") << "sms24_entities_without_semicolon.html" << QStringList{QString::fromUtf8("Café Lumen & Co | Code 12&34 © 2026 ¬it; <3 AB ok | 2026-03-01T10:00:03.000001Z"), QString::fromUtf8("A&B | Pay £5 ½ now &then | 2026-03-01T09:58:00.000002Z")};
        QTest::newRow("unclosed dd") << "sms24_unclosed_dd.html" << QStringList{QString::fromUtf8("Orbix | first 111 | 2026-03-01T10:00:03.000001Z"), QString::fromUtf8("Kettlo | second 222 | 2026-03-01T09:58:00.000002Z"), QString::fromUtf8("Voltra | third 333 | 2026-03-01T09:40:10.000003Z")};
        QTest::newRow("script holding markup") << "sms24_script_markup.html" << QStringList{QString::fromUtf8("Orbix | Real code 4821 | 2026-03-01T10:00:03.000001Z")};
        QTest::newRow("template") << "sms24_template.html" << QStringList{QString::fromUtf8("Template | from a template | 2026-03-01T09:40:10.000003Z"), QString::fromUtf8("Orbix | After the template 77 | 2026-03-01T10:00:03.000001Z")};
        QTest::newRow("CRLF line ends") << "sms24_crlf.html" << QStringList{QString::fromUtf8("Orbix | Line one line two 5521 | 2026-03-01T10:00:03.000001Z"), QString::fromUtf8("Kettlo | Other code 7 | 2026-03-01T09:58:00.000002Z")};
        QTest::newRow("byte-order mark") << "sms24_bom.html" << QStringList{QString::fromUtf8("Orbix | With a byte-order mark 31 | 2026-03-01T10:00:03.000001Z")};
        QTest::newRow("cut off inside a tag") << "sms24_cut_off.html" << QStringList{QString::fromUtf8("Orbix | Complete 1 | 2026-03-01T10:00:03.000001Z"), QString::fromUtf8("Kettlo | Cut off 2 | -")};
    }
    void savedPagesOfEdgeCases()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, messages);
        // value() is called without a check, because these saved pages are expected to parse.
        const Document doc = Document::parse(fixture(file)).value();
        QStringList got;
        // Reads each part through its own selector and pairs times with messages through
        // messageEntries.
        for (const ScrapingUtils::MessageEntry& entry : ScrapingUtils::messageEntries(doc.root()))
            got << ScrapingUtils::messageSender(entry.message) + QStringLiteral(" | ") +
                       ScrapingUtils::messageContent(entry.message) + QStringLiteral(" | ") +
                       ScrapingUtils::messageTime(entry.time).value_or(QStringLiteral("-"));
        QCOMPARE(got, messages);

        // The hub's one pass over the page reads the same.
        QStringList scraped;
        // The single-pass scrape must give the same three texts, message for message, as the
        // separate readers.
        for (const ScrapingUtils::ScrapedMessage& m : ScrapingUtils::scrapeMessages(doc.root()))
            scraped << m.sender + QStringLiteral(" | ") + m.content + QStringLiteral(" | ") + m.time.value_or(QStringLiteral("-"));
        QCOMPARE(scraped, messages);
    }

    // Message elements nested inside each other, thousands deep: each message keeps its own
    // sender, content and time, and the page costs no more than its size.
    void nestedMessagesKeepTheirOwnTexts()
    {
        QByteArray html;
        // Each message div is opened but never closed, while its parts are closed. Every message
        // therefore nests inside the one before, 10000 deep.
        for (int i = 0; i < 10000; ++i) {
            const QByteArray n = QByteArray::number(i);
            html += "<div class='shadow-sm bg-light rounded border-start border-info border-5'><div class='mb-1'>From: S" + n +
                    "</div><div class='placeholder text-break'>code " + n + "</div><div class='mt-3' data-created='t" + n +
                    "'></div>";
        }
        const Document doc = Document::parse(html).value();
        // The cap of 300 messages bounds the result.
        const QList<ScrapingUtils::ScrapedMessage> got = ScrapingUtils::scrapeMessages(doc.root(), 300);
        QCOMPARE(got.size(), 300);
        // The outermost message comes first. Messages 0, 1 and 299 still hold their own sender,
        // content and time, not those of a message nested inside them.
        for (const int i : {0, 1, 299}) {
            QCOMPARE(got.at(i).sender, QStringLiteral("S%1").arg(i));
            QCOMPARE(got.at(i).content, QStringLiteral("code %1").arg(i));
            QCOMPARE(got.at(i).time, std::optional(QStringLiteral("t%1").arg(i)));
        }
    }

    void savedCountryList()
    {
        const Document doc = Document::parse(fixture(QStringLiteral("sms24_countries.html"))).value();
        // The countries list has to be found before its country elements are read.
        const std::optional<Element> main = ScrapingUtils::countriesMainContent(doc.root());
        QVERIFY(main.has_value());
        QStringList names;
        QStringList links;
        for (const Element& country : ScrapingUtils::countryElements(*main)) {
            names << ScrapingUtils::countryName(country);
            // Each country element is expected to hold a link. at(0) is taken without a check, and
            // a missing href counts as an empty string.
            links << country.selectTag(QStringLiteral("a")).value().at(0).attribute(QStringLiteral("href")).value_or(QString());
        }
        QVERIFY(names.size() >= 5);
        QVERIFY(names.contains(QStringLiteral("United States")));
        // Every link is a relative path under "/en/".
        for (const QString& link : links)
            QVERIFY2(link.startsWith(QLatin1String("/en/")), qPrintable(link));
    }

    void savedCountryPageNumbers()
    {
        const Document doc = Document::parse(fixture(QStringLiteral("sms24_country_united-states.html"))).value();
        const ScrapingUtils::Elements numbers = ScrapingUtils::phoneNumberElements(doc.root());
        // The saved page holds at least four numbers, and none has empty text.
        QVERIFY(numbers.size() >= 4);
        for (const Element& n : numbers)
            QVERIFY(!n.text().isEmpty());
    }

    void savedNumberPages()
    {
        for (const QString& name : {QStringLiteral("sms24_number_page1.html"), QStringLiteral("sms24_number_page2.html")}) {
            const Document doc = Document::parse(fixture(name)).value();
            // Messages and times are selected separately on these pages. The equal counts checked
            // below are what make pairing by index valid.
            const ScrapingUtils::Elements messages = ScrapingUtils::messageElements(doc.root());
            const ScrapingUtils::Elements times = ScrapingUtils::messageTimeElements(doc.root());
            QVERIFY(!messages.isEmpty());
            QCOMPARE(times.size(), messages.size());
            for (qsizetype i = 0; i < messages.size(); ++i) {
                const QString sender = ScrapingUtils::messageSender(messages.at(i));
                // The sender has a name and no "From" prefix left, so the removal list ran.
                QVERIFY2(!sender.isEmpty() && !sender.startsWith(QLatin1String("From")), qPrintable(sender));
                QVERIFY(!ScrapingUtils::messageContent(messages.at(i)).isEmpty());
                const std::optional<QString> time = ScrapingUtils::messageTime(times.at(i));
                QVERIFY(time.has_value());
                // Every time ends in 'Z' and is 27 characters long.
                QVERIFY2(time->endsWith(QLatin1Char('Z')) && time->size() == 27, qPrintable(*time));
            }
            // Only the first page has a known lower bound on its message count.
            if (name.endsWith(QLatin1String("page1.html")))
                QVERIFY(messages.size() > 7);
        }
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestScraping)
#include "tst_scraping.moc"
