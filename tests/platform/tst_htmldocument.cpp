/*
 * Exercises the HTML document wrapper with Qt Test. Pages are parsed with Document::parse, and the
 * root Element's selectors (by class, tag, attribute and id, plus the one-pass selectEntries) and
 * its text, attribute, tagName and outerHtml results are compared with expected id lists or
 * strings. Each *_data slot builds a row table that its partner slot reads with QFETCH, one run
 * per row. Later slots check lifetimes: elements kept after their document and source bytes are
 * gone, and documents moved across threads. The last group checks the nesting bound, comparing
 * what boundNesting and checkAndBoundNesting make of over-deep markup and measuring parsed trees
 * with shapeOf.
 */
#include "platform/HtmlDocument.h"
#include "platform/HtmlNesting.h"
#include "platform/HtmlTree.h"
#include "platform/Http.h"

#include <QFile>
#include <QtTest>

#include <sys/resource.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

using platform::html::Document;
using platform::html::Element;
using platform::html::Elements;

namespace {

// Parses a page and returns its root element, ending the whole run through qFatal if
// Document::parse reports failure, so callers never handle an error result. The returned Element
// is used after the local document is destroyed; elementOutlivesItsDocument checks that elements
// keep their tree alive for this.
Element parseRoot(const QByteArray& html)
{
    const auto document = Document::parse(html);
    if (!document.ok())
        qFatal("parse failed: %s", qPrintable(document.error().message));
    return document->root();
}

// The id attributes of a selection, in its order ("?" for an element without one).
QStringList ids(const Elements& elements)
{
    QStringList result;
    for (const Element element : elements)
        result << element.attribute(QStringLiteral("id")).value_or(QStringLiteral("?"));
    return result;
}

// Returns the first element under root whose id equals id. firstById wraps an optional inside a
// result, so both the outer ok() and the inner optional must be checked before dereferencing;
// either failure ends the run with qFatal.
Element byId(const Element& root, const QString& id)
{
    const auto found = root.firstById(id);
    if (!found.ok() || !found.value())
        qFatal("no element with id %s", qPrintable(id));
    return *found.value();
}

// Reads a saved page from the pages directory under FERROW_FIXTURES. That macro must expand to a
// string literal so it can join "/pages/" inside QStringLiteral; a file that cannot be opened ends
// the run.
QByteArray readFixture(const QString& name)
{
    QFile file(QStringLiteral(FERROW_FIXTURES "/pages/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot open fixture %s", qPrintable(name));
    return file.readAll();
}

}  // namespace

// Every private slot is a QtTest test function. A slot named X_data runs first and fills the row
// table that X reads with QFETCH, and X then runs once per row.
class TestHtmlDocument : public QObject {
    Q_OBJECT

private slots:
    void selectClass_data();
    void selectClass();
    void selectTag_data();
    void selectTag();
    void selectAttribute_data();
    void selectAttribute();
    void firstById_data();
    void firstById();
    void selectionIncludesTheElementAndKeepsDocumentOrder();
    void emptySelectorIsAnError_data();
    void emptySelectorIsAnError();
    void text_data();
    void text();
    void elementsText_data();
    void elementsText();
    void attribute();
    void tagName_data();
    void tagName();
    void outerHtml_data();
    void outerHtml();
    void elementOutlivesItsDocument();
    void documentsOfOneThreadNeverShareATree();
    void documentsOutliveTheThreadThatParsedThem();
    void malformedInputParses_data();
    void malformedInputParses();
    void deeplyNestedPage();
    void nestingIsBoundedAsBrowsersDo_data();
    void nestingIsBoundedAsBrowsersDo();
    void oneScanChecksAndBounds_data();
    void oneScanChecksAndBounds();
    void hostileNestingParsesQuickly_data();
    void hostileNestingParsesQuickly();
    void nestingIsBoundedWhateverTheElements_data();
    void nestingIsBoundedWhateverTheElements();
    void noPrefixLiftsTheDepthBound_data();
    void noPrefixLiftsTheDepthBound();
    void textOfOneElementIsBounded();
    void savedPagesHaveTheScrapedShape_data();
    void savedPagesHaveTheScrapedShape();
};

// Rows pair a page with a class selector and the ids expected in document order. A selector
// holding several names matches only an element whose whole class value equals it, letter case
// ignored. A single name matches any whitespace-separated token of the value exactly. Neither side
// is trimmed.
void TestHtmlDocument::selectClass_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("expected");

    // With "placeholder h5" only "whole" matches, since its value folds to the same string. "more"
    // holds the same names plus "bold", so the whole-value comparison fails for it even though
    // each name is present.
    const QByteArray multi = R"(<div id="whole" class="Placeholder H5"></div>
        <div id="more" class="placeholder h5 bold"></div>
        <div id="single" class="h5"></div>)";
    QTest::newRow("several names match the whole value only")
        << multi << QStringLiteral("placeholder h5") << QStringList{"whole"};
    QTest::newRow("one name matches any element holding it")
        << multi << QStringLiteral("h5") << QStringList{"whole", "more", "single"};
    QTest::newRow("letter case ignored both ways")
        << QByteArray(R"(<p id="a" class="x FW-bold y"></p><p id="b" class="fw-bold"></p>)")
        << QStringLiteral("Fw-Bold") << QStringList{"a", "b"};
    // Tab, newline and CR LF all separate tokens, so "three" is found as a token of its own.
    QTest::newRow("names split on any whitespace")
        << QByteArray("<p id=\"a\" class=\"one\ttwo\nthree\r\nfour\"></p>")
        << QStringLiteral("three") << QStringList{"a"};
    QTest::newRow("part of a name is no match")
        << QByteArray(R"(<p id="a" class="placeholder"></p><p id="b" class="mt-30"></p>)")
        << QStringLiteral("place") << QStringList{};
    QTest::newRow("prefix of a name is no match")
        << QByteArray(R"(<p id="a" class="mt-30 p-0"></p>)") << QStringLiteral("mt-3") << QStringList{};
    // The selector " h5" contains a space, so it is compared with whole values: it equals b's "
    // h5" but not a's "h5".
    QTest::newRow("value is not trimmed")
        << QByteArray(R"(<p id="a" class="h5"></p><p id="b" class=" h5"></p>)")
        << QStringLiteral(" h5") << QStringList{"b"};
    QTest::newRow("non-ASCII letters fold")
        << QByteArray(R"(<p id="a" class="ÉCOLE"></p><p id="b" class="école"></p><p id="c" class="ecole"></p>)")
        << QStringLiteral("École") << QStringList{"a", "b"};
    QTest::newRow("non-ASCII letter folding to ASCII")  // U+212A KELVIN SIGN folds to 'k'
        << QByteArray("<p id=\"a\" class=\"x \xE2\x84\xAA\"></p><p id=\"b\" class=\"K\"></p>")
        << QStringLiteral("k") << QStringList{"a", "b"};
    QTest::newRow("several names, whole value with a letter folding to ASCII")
        << QByteArray("<p id=\"a\" class=\"Placeholder \xE2\x84\xAA" "5\"></p><p id=\"b\" class=\"placeholder k\"></p>")
        << QStringLiteral("placeholder k5") << QStringList{"a"};
    QTest::newRow("element without class attribute")
        << QByteArray(R"(<p id="a" data-class="h5"></p>)") << QStringLiteral("h5") << QStringList{};
    // "container-fluid" has no whitespace, so it is a single name matched as a token. It matches
    // a's "container-Fluid" by folding and d's exact value; b and c hold neither.
    QTest::newRow("upper-case letters past the first eight bytes")
        << QByteArray(R"(<p id="a" class="mt-0 container-Fluid"></p><p id="b" class="d-flex p-2 MT-3"></p>)"
                      R"(<p id="c" class="d-flex p-2 mt-3"></p><p id="d" class="container-fluid"></p>)")
        << QStringLiteral("container-fluid") << QStringList{"a", "d"};
    // Values of one length that agree in their first and last eight bytes.
    QTest::newRow("values alike at both ends")
        << QByteArray(R"(<p id="a" class="aaaaaaaa x zzzzzzzz"></p><p id="b" class="aaaaaaaa y zzzzzzzz"></p>)"
                      R"(<p id="c" class="aaaaaaaa x zzzzzzzz"></p><p id="d" class="aaaaaaaa Y zzzzzzzz"></p>)")
        << QStringLiteral("y") << QStringList{"b", "d"};
}

// Checks selectClass against the row's ids, then checks that selectEntries gives the same entries
// for three part lists. The lists are the class query alone, a mix of class, tag and attribute
// queries, and seventy copies of the class query.
void TestHtmlDocument::selectClass()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, className);
    QFETCH(QStringList, expected);

    const Element root = parseRoot(html);
    const auto found = root.selectClass(className);
    QVERIFY(found.ok());
    QCOMPARE(ids(*found), expected);

    // The one-pass selection of entries and their parts follows the same rules, whether all its
    // queries go by class or not, and however many there are.
    using Kind = platform::html::Query::Kind;
    const platform::html::Query byClass{Kind::Class, className};
    // The third list holds seventy identical class queries, so the comparison also covers a long
    // part list whose queries all go by class.
    const QList<QList<platform::html::Query>> partLists{
        {byClass},
        {byClass, {Kind::Tag, QStringLiteral("p")}, {Kind::Attribute, QStringLiteral("id")}},
        QList<platform::html::Query>(70, byClass),
    };
    // For each list, the entries must match the row's ids, and each parts.at(k) must list the same
    // ids as a separate root.select of that query. This shows the one-pass result agrees with one
    // select per query.
    for (const QList<platform::html::Query>& parts : partLists) {
        const auto entries = root.selectEntries(byClass, parts);
        QVERIFY(entries.ok());
        QCOMPARE(ids(entries->entries), expected);
        for (qsizetype k = 0; k < parts.size(); ++k)
            QCOMPARE(ids(entries->parts.at(k)), ids(*root.select(parts.at(k))));
    }
}

void TestHtmlDocument::selectTag_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QStringList>("expected");

    // w2 is written self-closing, and both w1 and w2 must match "my-widget". other-widget shares
    // the suffix but must not match.
    const QByteArray page = R"(<DIV id="d1"><span id="s1"></span></DIV>
        <my-widget id="w1">x</my-widget><My-Widget id="w2"/><other-widget id="o1"></other-widget>
        <div id="d2"></div>)";
    QTest::newRow("known tag, case ignored") << page << QStringLiteral("dIv") << QStringList{"d1", "d2"};
    QTest::newRow("trimmed") << page << QStringLiteral("  span\n") << QStringList{"s1"};
    QTest::newRow("custom tag") << page << QStringLiteral("my-widget") << QStringList{"w1", "w2"};
    QTest::newRow("custom tag, case ignored") << page << QStringLiteral("MY-WIDGET") << QStringList{"w1", "w2"};
    QTest::newRow("unknown tag absent") << page << QStringLiteral("my-gadget") << QStringList{};
    QTest::newRow("known tag absent") << page << QStringLiteral("table") << QStringList{};

    // The parser lowers only ASCII letters: a name with U+212A KELVIN SIGN keeps it, and still
    // equals "hk" letter case ignored, as the ASCII names do.
    const QByteArray kelvin = "<h\xE2\x84\xAA id=\"k1\">a</h\xE2\x84\xAA><hk id=\"a1\">b</hk><HK id=\"a2\">c</HK>"
                              "<lin\xE2\x84\xAA id=\"k2\">d</lin\xE2\x84\xAA><ha id=\"o\"></ha>";
    // Three spellings of the selector, one holding the Kelvin sign itself, must select the same
    // three elements: k1, written with the sign, and a1 and a2, written in ASCII. "lin" followed
    // by the sign and "ha" are near names that must stay out.
    for (const QString& tag : {QStringLiteral("hk"), QStringLiteral("hK"), QStringLiteral("H\u212A")})
        QTest::newRow(qPrintable(QStringLiteral("a name with the Kelvin sign, by %1").arg(tag)))
            << kelvin << tag << QStringList{"k1", "a1", "a2"};
    // Appending an ASCII <link> shows that a name whose sign folds to a known tag name is selected
    // with it: "link" gives k2 and l1.
    QTest::newRow("a known name with the Kelvin sign")
        << kelvin + "<link id=\"l1\">" << QStringLiteral("link") << QStringList{"k2", "l1"};
}

void TestHtmlDocument::selectTag()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, tag);
    QFETCH(QStringList, expected);

    const auto found = parseRoot(html).selectTag(tag);
    QVERIFY(found.ok());
    QCOMPARE(ids(*found), expected);
}

// Rows give an attribute name and the ids selectAttribute must return from the fixed page.
// Presence alone counts, whatever the value. Names are trimmed and compared without case, but
// never by prefix.
void TestHtmlDocument::selectAttribute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("with a value") << QStringLiteral("href") << QStringList{"a"};
    QTest::newRow("without a value") << QStringLiteral("disabled") << QStringList{"b"};
    QTest::newRow("empty value, case ignored") << QStringLiteral("DATA-Created") << QStringList{"c"};
    QTest::newRow("trimmed") << QStringLiteral(" href\t") << QStringList{"a"};
    QTest::newRow("absent") << QStringLiteral("title") << QStringList{};
    QTest::newRow("prefix is not the name") << QStringLiteral("data") << QStringList{};
}

void TestHtmlDocument::selectAttribute()
{
    QFETCH(QString, name);
    QFETCH(QStringList, expected);

    // a has href, b a bare disabled and c an empty data-created, so each row's id list says which
    // of the three its name should select.
    const auto root = parseRoot(R"(<a id="a" href="/x">x</a><input id="b" disabled><p id="c" data-created=""></p>)");
    const auto found = root.selectAttribute(name);
    QVERIFY(found.ok());
    QCOMPARE(ids(*found), expected);
}

// An empty expectedText marks a row where firstById must succeed but find no element. Unlike the
// tag and attribute selectors, the id is neither trimmed nor case-folded.
void TestHtmlDocument::firstById_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expectedText");  // empty: no element expected

    QTest::newRow("hit") << QStringLiteral("main") << QStringLiteral("first");
    QTest::newRow("first of duplicates") << QStringLiteral("dup") << QStringLiteral("one");
    QTest::newRow("case matters") << QStringLiteral("Main") << QString();
    QTest::newRow("miss") << QStringLiteral("nowhere") << QString();
    QTest::newRow("not trimmed") << QStringLiteral(" main") << QString();
}

void TestHtmlDocument::firstById()
{
    QFETCH(QString, id);
    QFETCH(QString, expectedText);

    // Two elements share the id "dup", so firstById must return the earlier one in document order,
    // whose text is "one".
    const auto root = parseRoot(R"(<div id="main">first</div><p id="dup">one</p><p id="dup">two</p>)");
    const auto found = root.firstById(id);
    QVERIFY(found.ok());
    // found is ok yet may hold no element; comparing has_value with a non-empty expectation covers
    // the hit rows and the miss rows alike.
    QCOMPARE(found->has_value(), !expectedText.isEmpty());
    if (found->has_value())
        QCOMPARE(found->value().text(), expectedText);
}

// Selections started from an element include that element when it matches, stay within its subtree
// and list results in document order.
void TestHtmlDocument::selectionIncludesTheElementAndKeepsDocumentOrder()
{
    const auto root = parseRoot(R"(<div id="before" class="m"></div>
        <div id="outer" class="m"><div id="x" class="m"><span id="y" class="M"></span></div>
        <p>t</p><p id="z" class="m"></p></div><div id="after" class="m"></div>)");
    const Element outer = byId(root, QStringLiteral("outer"));

    // outer matches its own class, so it leads the list. before and after lie outside its subtree
    // and are absent, while y's "M" matches by folding.
    QCOMPARE(ids(*outer.selectClass(QStringLiteral("m"))), (QStringList{"outer", "x", "y", "z"}));
    QCOMPARE(ids(*outer.selectTag(QStringLiteral("div"))), (QStringList{"outer", "x"}));
    QCOMPARE(ids(*outer.selectAttribute(QStringLiteral("class"))), (QStringList{"outer", "x", "y", "z"}));
    // firstById on outer can return outer itself, and an id outside the subtree gives an empty
    // optional rather than an error.
    QCOMPARE(outer.firstById(QStringLiteral("outer"))->value(), outer);
    QVERIFY(!outer.firstById(QStringLiteral("after"))->has_value());
    QCOMPARE(ids(*root.selectClass(QStringLiteral("m"))),
             (QStringList{"before", "outer", "x", "y", "z", "after"}));
}

// Rows give a selector kind, its value and whether the call must fail. An empty value fails for
// every kind. A blank value fails for tag and attribute, which are trimmed first, but is a real
// value for class, which is not trimmed.
void TestHtmlDocument::emptySelectorIsAnError_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("refused");

    QTest::newRow("class empty") << QStringLiteral("class") << QString() << true;
    QTest::newRow("class blank is a value") << QStringLiteral("class") << QStringLiteral("  ") << false;
    QTest::newRow("tag empty") << QStringLiteral("tag") << QStringLiteral("") << true;
    QTest::newRow("tag blank") << QStringLiteral("tag") << QStringLiteral(" \t\n") << true;
    QTest::newRow("attribute empty") << QStringLiteral("attribute") << QString() << true;
    QTest::newRow("attribute blank") << QStringLiteral("attribute") << QStringLiteral("   ") << true;
    QTest::newRow("id empty") << QStringLiteral("id") << QString() << true;
}

void TestHtmlDocument::emptySelectorIsAnError()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(bool, refused);

    // p's class is two spaces, so a blank class selector has an element it can match as a whole
    // value.
    const auto root = parseRoot(R"(<p class="  " id="p" title="">x</p>)");
    // Holds the error from whichever selector ran and stays empty on success, so its presence can
    // be compared with refused.
    std::optional<platform::Error> error;
    if (kind == QLatin1String("class")) {
        // A blank class selector succeeds, and because class values are compared whole, it selects
        // the p whose class is two spaces.
        const auto r = root.selectClass(value);
        if (!r.ok())
            error = r.error();
        else
            QCOMPARE(ids(*r), QStringList{"p"});  // the whole-value rule still applies
    } else if (kind == QLatin1String("tag")) {
        const auto r = root.selectTag(value);
        if (!r.ok())
            error = r.error();
    } else if (kind == QLatin1String("attribute")) {
        const auto r = root.selectAttribute(value);
        if (!r.ok())
            error = r.error();
    } else {
        // Any other kind is treated as an id. Only an empty id has a row, since ids are not
        // trimmed.
        const auto r = root.firstById(value);
        if (!r.ok())
            error = r.error();
    }
    QCOMPARE(error.has_value(), refused);
    if (error)
        QCOMPARE(error->message, QStringLiteral("The selector value is empty"));
}

// Rows show how Element::text builds its string. Whitespace runs, including no-break spaces,
// become one space and the ends are trimmed. Inline elements join with no space, while blocks,
// line breaks, list items and table cells separate words. Script, style, template, noscript and
// comments add nothing, and entities are decoded.
void TestHtmlDocument::text_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");

    // Form feed, tab and CR LF count as whitespace, so each run between the letters becomes a
    // single space.
    QTest::newRow("whitespace runs collapse, ends trimmed")
        << QByteArray("<div id=\"t\">\n  a \t\r\n b\f c  </div>") << QStringLiteral("a b c");
    QTest::newRow("no-break spaces are whitespace")
        << QByteArray("<div id=\"t\">&nbsp;a&nbsp;&nbsp;\xC2\xA0 b&nbsp;</div>") << QStringLiteral("a b");
    QTest::newRow("inline elements add no space")
        << QByteArray("<div id=\"t\">a<b>b</b><span><i>c</i></span>d</div>") << QStringLiteral("abcd");
    // "four" is bare text between a div and an h5, yet it gets a space on each side from the block
    // boundaries around it.
    QTest::newRow("blocks separate words")
        << QByteArray("<div id=\"t\"><p>one</p><p>two</p><div>three</div>four<h5>five</h5></div>")
        << QStringLiteral("one two three four five");
    QTest::newRow("line break separates words") << QByteArray("<div id=\"t\">a<br>b<br/>c</div>")
                                                << QStringLiteral("a b c");
    QTest::newRow("lists and tables")
        << QByteArray("<div id=\"t\"><ul><li>x</li><li>y</li></ul><table><tr><td>1</td><td>2</td></tr>"
                      "<tr><th>3</th></tr></table></div>")
        << QStringLiteral("x y 1 2 3");
    QTest::newRow("script, style, template and noscript are not text")
        << QByteArray("<div id=\"t\">a<script>var s = 'x';</script><style>.b{}</style>"
                      "<template>tpl</template><noscript>ns</noscript>b</div>")
        << QStringLiteral("ab");
    QTest::newRow("comments are not text") << QByteArray("<div id=\"t\">a<!-- hidden -->b</div>")
                                           << QStringLiteral("ab");
    // &#x263A; is a numeric character reference, so the decoded text holds that code point.
    QTest::newRow("entities decoded") << QByteArray("<div id=\"t\">5 &lt; 6 &amp;&amp; &quot;x&quot; &#x263A;</div>")
                                      << QStringLiteral("5 < 6 && \"x\" \u263A");
    QTest::newRow("non-ASCII kept") << QByteArray("<div id=\"t\">Zürich\xC2\xA3 5</div>")
                                    << QStringLiteral("Zürich\u00A3 5");
    QTest::newRow("empty element") << QByteArray("<div id=\"t\"> <span> </span> </div>") << QString();
    // An element that is itself a script gives empty text, so the exclusion covers the element
    // asked for, not only its descendants.
    QTest::newRow("script element itself") << QByteArray("<script id=\"t\">var a = 1;</script>") << QString();
    // A page's leading byte-order mark says how it is encoded; it is no text of the page.
    QTest::newRow("byte-order mark before the page")
        << QByteArray("\xEF\xBB\xBF<html id=\"t\"><p>a b</p></html>") << QStringLiteral("a b");
    QTest::newRow("byte-order mark before the doctype")
        << QByteArray("\xEF\xBB\xBF<!DOCTYPE html><html id=\"t\"><body>x</body></html>") << QStringLiteral("x");
    QTest::newRow("byte-order mark within the text stays")
        << QByteArray("<p id=\"t\">x\xEF\xBB\xBFy</p>") << QStringLiteral("x\uFEFFy");
    // Elsewhere it shows nothing and joins nothing: the text stays trimmed, its spaces single.
    QTest::newRow("byte-order mark before an element's text")
        << QByteArray("<p id=\"t\">\xEF\xBB\xBF a</p>") << QStringLiteral("a");
    QTest::newRow("byte-order mark alone before an element's text")
        << QByteArray("<div id=\"t\"><b>\xEF\xBB\xBF</b> <i>\xEF\xBB\xBF\xEF\xBB\xBF</i>\na</div>") << QStringLiteral("a");
    // Marks among spaces and line breaks leave exactly one space between the words; a mark neither
    // splits a whitespace run in two nor counts as a word.
    QTest::newRow("byte-order marks between words")
        << QByteArray("<p id=\"t\">a \xEF\xBB\xBF b <br>\xEF\xBB\xBF<br> c</p>") << QStringLiteral("a b c");
    QTest::newRow("byte-order mark after a space")
        << QByteArray("<p id=\"t\">a \xEF\xBB\xBF\xEF\xBB\xBF" "b</p>") << QStringLiteral("a b");
}

void TestHtmlDocument::text()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);

    QCOMPARE(byId(parseRoot(html), QStringLiteral("t")).text(), expected);
}

// Rows check Elements::text, which joins the elements' own texts with single spaces. An element
// with empty text still adds its separator, giving the double space in "a  b", and an empty
// selection gives an empty string.
void TestHtmlDocument::elementsText_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("joined by single spaces")
        << QByteArray(R"(<p class="m"> a </p><p class="m">b <b>c</b></p><p class="m">d</p>)")
        << QStringLiteral("a b c d");
    QTest::newRow("empty text keeps its separator")
        << QByteArray(R"(<p class="m">a</p><p class="m"></p><p class="m">b</p>)") << QStringLiteral("a  b");
    QTest::newRow("empty list") << QByteArray(R"(<p class="x">a</p>)") << QString();
    // Each element's text is trimmed on its own, so the leading marks vanish. The empty middle
    // element still leaves a double space, and the mark after "b" stays as U+FEFF.
    QTest::newRow("byte-order marks before elements' texts")
        << QByteArray("<p class=\"m\">\xEF\xBB\xBF a</p><p class=\"m\">\xEF\xBB\xBF</p><p class=\"m\">\xEF\xBB\xBF b\xEF\xBB\xBF</p>")
        << QStringLiteral("a  b\uFEFF");
}

void TestHtmlDocument::elementsText()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);

    QCOMPARE(parseRoot(html).selectClass(QStringLiteral("m"))->text(), expected);
}

// Attribute names match without regard to case, and values come back with entities decoded. A bare
// attribute gives an empty string, an absent one gives nullopt, and hasAttribute neither matches
// by prefix nor accepts an empty name.
void TestHtmlDocument::attribute()
{
    const auto root = parseRoot(R"(<a id="l" HREF="/en?a=1&amp;b=2" Data-Created="2026" hidden>x</a>)");
    const Element link = byId(root, QStringLiteral("l"));

    QCOMPARE(link.attribute(QStringLiteral("href")), std::optional<QString>(QStringLiteral("/en?a=1&b=2")));
    QCOMPARE(link.attribute(QStringLiteral("data-CREATED")), std::optional<QString>(QStringLiteral("2026")));
    QCOMPARE(link.attribute(QStringLiteral("hidden")), std::optional<QString>(QString()));
    QCOMPARE(link.attribute(QStringLiteral("title")), std::nullopt);
    QVERIFY(link.hasAttribute(QStringLiteral("HIDDEN")));
    QVERIFY(!link.hasAttribute(QStringLiteral("hid")));
    QVERIFY(!link.hasAttribute(QString()));
}

// Known tags come back lower-cased, while a custom element keeps the case written in the source.
// In the self-closing row the slash comes before the attribute, and the name is still "x-a".
void TestHtmlDocument::tagName_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");

    QTest::newRow("known tag lower-cased") << QByteArray(R"(<DiV id="t"></DiV>)") << QStringLiteral("div");
    QTest::newRow("custom tag as written") << QByteArray(R"(<My-Widget id="t"></My-Widget>)")
                                           << QStringLiteral("My-Widget");
    QTest::newRow("custom self-closing tag") << QByteArray(R"(<x-a/ id="t">)") << QStringLiteral("x-a");
}

void TestHtmlDocument::tagName()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);

    QCOMPARE(byId(parseRoot(html), QStringLiteral("t")).tagName(), expected);
}

// Rows fix what outerHtml writes. Known tag names are lower-cased, and attributes keep source
// order in double quotes. Void elements lose their end tags, bare attributes get an empty value,
// and script and style contents stay unescaped.
void TestHtmlDocument::outerHtml_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("expected");

    // Unquoted and single-quoted values come back in double quotes. The title's inner double
    // quotes become &quot;, and the source's &amp; stays escaped.
    QTest::newRow("attributes in source order, double quotes")
        << QByteArray(R"(<A ID=t href='/x?a=1&amp;b=2' title='say "hi"' data-x=1>Go</A>)")
        << QStringLiteral(R"(<a id="t" href="/x?a=1&amp;b=2" title="say &quot;hi&quot;" data-x="1">Go</a>)");
    QTest::newRow("text escaped")
        << QByteArray("<p id=\"t\">1 &lt; 2 &amp;&amp; 3 &gt; 2&nbsp;\xC2\xA0! \"q\" 'a'</p>")
        << QStringLiteral("<p id=\"t\">1 &lt; 2 &amp;&amp; 3 &gt; 2&nbsp;&nbsp;! \"q\" 'a'</p>");
    // Attribute values keep < and > as they are and escape & and the no-break space. In text, by
    // contrast, < and > become &lt; and &gt;.
    QTest::newRow("attribute value escaping")
        << QByteArray("<p id=\"t\" title=\"a&nbsp;b <c> &amp; d\"></p>")
        << QStringLiteral("<p id=\"t\" title=\"a&nbsp;b <c> &amp; d\"></p>");
    // img, br, input and hr get no end tag, and the self-closing slash on br is dropped.
    QTest::newRow("void elements and boolean attributes")
        << QByteArray(R"(<div id="t"><img src="a.png" alt><br/><input type=checkbox checked><hr></div>)")
        << QStringLiteral(R"(<div id="t"><img src="a.png" alt=""><br><input type="checkbox" checked=""><hr></div>)");
    QTest::newRow("script and style raw")
        << QByteArray(R"(<div id="t"><script>if (a < b && c > d) {}</script><style>a > b {}</style></div>)")
        << QStringLiteral(R"(<div id="t"><script>if (a < b && c > d) {}</script><style>a > b {}</style></div>)");
    QTest::newRow("comments and nesting")
        << QByteArray("<ul id=\"t\">\n <li>a<!-- n --></li>\n <li><b>b</b></li>\n</ul>")
        << QStringLiteral("<ul id=\"t\">\n <li>a<!-- n --></li>\n <li><b>b</b></li>\n</ul>");
    QTest::newRow("custom tag by its written name")
        << QByteArray(R"(<My-Widget id="t">x</My-Widget>)") << QStringLiteral(R"(<My-Widget id="t">x</My-Widget>)");
    // The regex in savedPagesHaveTheScrapedShape expects data-created to end the start tag, so
    // both the attribute order and the exact value must survive serialization.
    QTest::newRow("time element, marker attribute last")
        << QByteArray(R"(<div id="t" class="mt-3" data-created="2026-12-01T10:15:30.123456Z"></div>)")
        << QStringLiteral(R"(<div id="t" class="mt-3" data-created="2026-12-01T10:15:30.123456Z"></div>)");
}

void TestHtmlDocument::outerHtml()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, expected);

    QCOMPARE(byId(parseRoot(html), QStringLiteral("t")).outerHtml(), expected);
}

// Elements and selections taken from a document must stay usable after the document and its source
// bytes are gone; text, outerHtml and further selections on them must still give the original
// content.
void TestHtmlDocument::elementOutlivesItsDocument()
{
    Element kept;
    Elements list;
    {
        // The source buffer goes away too: the document must hold its own copy.
        QByteArray html("<div id=\"m\" class=\"msg\"><my-tag>Hello <b>there</b></my-tag></div>"
                        "<p class=\"msg\">second</p>");
        const auto document = Document::parse(html);
        QVERIFY(document.ok());
        kept = byId(document->root(), QStringLiteral("m"));
        list = *document->root().selectClass(QStringLiteral("msg"));
        // The source is overwritten with X before the checks, so any result still reading the
        // caller's bytes would show Xs instead of the expected text.
        html.fill('X');
    }
    // Bytes the caller only lent (raw data) are gone as well once the caller frees them.
    Element fromRaw;
    {
        auto buffer = std::make_unique<std::string>("<p id=\"r\">lent <i>bytes</i></p><my-tag id=\"t\"></my-tag>");
        // fromRawData wraps the string's storage without copying it. Once the buffer is
        // overwritten and freed, the document can only answer from bytes of its own.
        const auto document = Document::parse(QByteArray::fromRawData(buffer->data(), qsizetype(buffer->size())));
        QVERIFY(document.ok());
        fromRaw = document->root();
        buffer->assign(buffer->size(), 'X');
    }
    QCOMPARE(byId(fromRaw, QStringLiteral("r")).outerHtml(), QStringLiteral(R"(<p id="r">lent <i>bytes</i></p>)"));
    QCOMPARE(byId(fromRaw, QStringLiteral("t")).tagName(), QStringLiteral("my-tag"));

    QCOMPARE(kept.text(), QStringLiteral("Hello there"));
    QCOMPARE(kept.outerHtml(), QStringLiteral(R"(<div id="m" class="msg"><my-tag>Hello <b>there</b></my-tag></div>)"));
    QCOMPARE(kept.selectTag(QStringLiteral("my-tag"))->size(), 1);
    QCOMPARE(list.text(), QStringLiteral("Hello there second"));
    // Dropping kept releases its hold on the tree. list still reads from the same tree afterwards,
    // so the tree must live until its last element or selection is gone.
    kept = Element();
    QCOMPARE(list.at(1).text(), QStringLiteral("second"));
}

// Parses pages one after another on one thread while elements of earlier pages stay alive,
// checking that each new root sees only its own page.
void TestHtmlDocument::documentsOfOneThreadNeverShareATree()
{
    // A thread keeps the tree of its last page for its next one; a tree that a document or an
    // element still reads is never taken again, and a reused tree knows nothing of its last page.
    const auto kept = Document::parse(QByteArray("<div id=\"a\" class=\"m\"><my-first>one <b>1</b></my-first></div>"));
    QVERIFY(kept.ok());
    const Element a = byId(kept->root(), QStringLiteral("a"));
    const QString keptHtml = a.outerHtml();
    Element previous;
    // An even i keeps its root alive into the next pass, so each odd page is parsed while the
    // previous tree is still being read.
    for (int i = 0; i < 4; ++i) {
        const QByteArray number = QByteArray::number(i);
        const Element root = parseRoot("<section id=\"s" + number + "\" class=\"m\"><my-second>" + number +
                                       "</my-second><My-Third id=\"t\"></My-Third></section>");
        QCOMPARE(ids(*root.selectClass(QStringLiteral("m"))), QStringList{"s" + QString::number(i)});
        QCOMPARE(root.selectTag(QStringLiteral("my-second"))->size(), 1);
        // my-first exists only on the page kept from the start; finding none here shows a new tree
        // carries over no elements or custom names from earlier pages.
        QCOMPARE(root.selectTag(QStringLiteral("my-first"))->size(), 0);
        QCOMPARE(byId(root, QStringLiteral("t")).tagName(), QStringLiteral("My-Third"));
        QCOMPARE(root.text(), QString::number(i));
        // Comparing with the HTML captured before the loop shows the later parses leave the kept
        // tree untouched.
        QCOMPARE(a.outerHtml(), keptHtml);
        if (i % 2 == 0) {
            previous = root;  // alive through the next page too
        } else {
            QCOMPARE(previous.text(), QString::number(i - 1));
            previous = Element();
        }
    }
    QCOMPARE(a.text(), QStringLiteral("one 1"));
    QCOMPARE(a.selectTag(QStringLiteral("my-first"))->size(), 1);
}

// Documents parsed on one thread are read, replaced and destroyed on another. This happens first
// after the parsing thread has ended, then through a queue while parsing goes on.
void TestHtmlDocument::documentsOutliveTheThreadThatParsedThem()
{
    auto page = [](int i) { return "<p id=\"p\">page " + QByteArray::number(i) + "</p>"; };
    auto text = [](int i) { return QStringLiteral("page %1").arg(i); };

    // Parsed on a thread that has ended, read and freed on this one while it parses too.
    std::vector<Document> documents;
    // The thread is joined at once, so only one thread touches documents at a time, and every
    // document in it outlives the thread that made it.
    std::thread([&] {
        for (int i = 0; i < 20; ++i)
            documents.push_back(*Document::parse(page(i)));
    }).join();
    for (int i = 0; i < 20; ++i) {
        QCOMPARE(parseRoot(page(100 + i)).text(), text(100 + i));
        QCOMPARE(documents[size_t(i)].root().text(), text(i));
        // Assigning a new document destroys the old one here, on a different thread from the one
        // that parsed it, while this thread is also parsing.
        documents[size_t(i)] = *Document::parse(page(200 + i));
    }
    for (int i = 0; i < 20; ++i)
        QCOMPARE(documents[size_t(i)].root().text(), text(200 + i));
    documents.clear();

    // Handed over to a thread that reads and frees them while the parsing thread goes on.
    std::mutex mutex;
    std::condition_variable ready;
    std::deque<std::pair<int, Document>> handed;
    bool done = false;
    std::atomic<int> wrong{0};
    // Waits under the mutex until a document arrives or done is set. It returns only when done is
    // set and the queue is empty, so every handed document is read before join returns.
    std::thread reader([&] {
        for (;;) {
            std::unique_lock<std::mutex> lock(mutex);
            ready.wait(lock, [&] { return done || !handed.empty(); });
            if (handed.empty())
                return;
            // The pair is moved out and popped while locked. The lock is then dropped, so reading
            // and destroying the document overlap with the producer's parsing.
            const auto [i, document] = std::move(handed.front());
            handed.pop_front();
            lock.unlock();
            // Mismatches are counted in an atomic and checked once on the test thread after join.
            if (document.root().text() != text(i))
                ++wrong;
        }
    });
    std::thread([&] {
        for (int i = 0; i < 500; ++i) {
            Document document = *Document::parse(page(i));
            const std::lock_guard<std::mutex> lock(mutex);
            handed.emplace_back(i, std::move(document));
            ready.notify_one();
        }
    }).join();
    {
        // done is set under the mutex so the reader cannot miss it between testing its predicate
        // and waiting. The notify that follows wakes it to drain what is left.
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    ready.notify_one();
    reader.join();
    QCOMPARE(wrong.load(), 0);
}

// Rows of broken or unusual input that Document::parse must still accept: empty input, stray
// brackets, unclosed and misnested tags, NUL bytes and invalid UTF-8, cut-off comments and
// scripts, and SVG and MathML content.
void TestHtmlDocument::malformedInputParses_data()
{
    QTest::addColumn<QByteArray>("html");

    QTest::newRow("empty") << QByteArray();
    QTest::newRow("lone bracket") << QByteArray("<");
    QTest::newRow("brackets") << QByteArray("<<<>>></></ >< div class=>");
    QTest::newRow("unclosed") << QByteArray("<div class='a'><p><b>x<i>y");
    QTest::newRow("stray end tags") << QByteArray("</p></div></html></body>x");
    QTest::newRow("misnested") << QByteArray("<b><i>x</b>y</i><p>z<table><b>q<tr><td>w</table>");
    QTest::newRow("custom tag cut off") << QByteArray("<div><my-widget class=\"a");
    // The array is sized with sizeof minus one, so the QByteArray keeps the embedded NUL and
    // everything after it and drops only the terminator. A plain const char* would stop at the
    // NUL.
    static constexpr char binary[] = "<p class=\"\xFF\xFE\">a\0b\xC3\x28\xE2\x82</p>\xC2";
    QTest::newRow("NUL bytes and invalid UTF-8") << QByteArray(binary, sizeof(binary) - 1);
    QTest::newRow("unterminated comment and script") << QByteArray("<div><!-- x <script>var a = '<");
    QTest::newRow("svg and math") << QByteArray("<svg><clipPath id=c><![CDATA[x<y]]></clipPath><a xlink:href=#c/></svg>"
                                                "<math><mi>x</mi></math>");
    // Ends on which the parser joins two texts by copying between overlapping places of one
    // buffer (tests/asan.supp).
    for (const int spaces : {32, 40, 200})
        QTest::newRow(qPrintable(QStringLiteral("%1 spaces, a doubled bracket, invalid bytes").arg(spaces)))
            << "</p>" + QByteArray(spaces, ' ') + "<<d\xEF\xBF\xBD\xFF" + QByteArray("\xEF\xBF\xBD").repeated(3);
}

// Each malformed page must still give an <html> root, and text, outerHtml and every selector must
// succeed on it.
void TestHtmlDocument::malformedInputParses()
{
    QFETCH(QByteArray, html);

    const auto document = Document::parse(html);
    QVERIFY(document.ok());
    const Element root = document->root();
    QCOMPARE(root.tagName(), QStringLiteral("html"));
    // Every operation walks the whole tree; none may crash or produce broken UTF-8.
    const QString text = root.text();
    // The text must survive a round trip through UTF-8 unchanged, which shows it holds only
    // characters that encode cleanly.
    QCOMPARE(QString::fromUtf8(text.toUtf8()), text);
    QVERIFY(root.outerHtml().startsWith(QLatin1String("<html>")));
    QVERIFY(root.selectClass(QStringLiteral("a")).ok());
    QVERIFY(root.selectTag(QStringLiteral("my-widget")).ok());
    QVERIFY(root.selectAttribute(QStringLiteral("class")).ok());
    QVERIFY(root.firstById(QStringLiteral("c")).ok());
}

namespace {
// Returns the process's peak resident size from getrusage; on Linux ru_maxrss is in kibibytes. As
// a peak it never falls, so the difference of two readings is how far a step raised it.
long peakResidentKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}
}  // namespace

void TestHtmlDocument::deeplyNestedPage()
{
    // Thousands of unclosed elements: walking the tree must not recurse, and parsing must not
    // keep per-error copies of the open-element stack (that grew with the square of the depth).
    constexpr int depth = 10000;
    QByteArray html;
    for (int i = 0; i < depth; ++i)
        html += "<div class=\"d\">";
    html += "<span id=\"leaf\">deep</span>";

    const long peakBefore = peakResidentKiB();
    const auto document = Document::parse(html);
    QVERIFY(document.ok());
    // The peak must rise by less than 256 × 1024 KiB, that is 256 MiB, across parsing the 10,000
    // unclosed levels.
    QCOMPARE_LT(peakResidentKiB() - peakBefore, 256L * 1024);

    const Element root = document->root();
    // Every one of the 10,000 divs must still be found, whatever shape the parse gives them.
    QCOMPARE(root.selectClass(QStringLiteral("d"))->size(), depth);
    QCOMPARE(root.text(), QStringLiteral("deep"));
    QVERIFY(root.firstById(QStringLiteral("leaf"))->has_value());
    // The leaf followed by at least two div end tags shows the span is still serialized inside div
    // elements.
    QVERIFY(root.outerHtml().contains(QLatin1String("<span id=\"leaf\">deep</span></div></div>")));
}

// Rows pair a page with what boundNesting should make of it at a bound of two, or with an empty
// array where the page must be left as it is. The expected output closes an element at the bound
// before the next start tag, so later elements stand beside it. This happens only where the tree
// builder would really nest them.
void TestHtmlDocument::nestingIsBoundedAsBrowsersDo_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QByteArray>("bounded");  // empty: left as it is

    // Two levels allowed: the third element stands at the bound, further ones beside it.
    QTest::newRow("past the bound, side by side")
        << QByteArray("<div><div><div>a<div>b<span>c</span></div></div></div></div>tail")
        << QByteArray("<div><div><div>a</div><div>b</div><span>c</span></div></div>tail");
    // Names are compared without ASCII case, so "X-LONG-NAME" and "x-Long-Name" count as the same
    // element, and the inserted end tag is written in lower case.
    QTest::newRow("past the bound, long names in any case")
        << QByteArray("<x-long-name><X-LONG-NAME><x-Long-Name>a<x-long-name>b</x-long-name></x-long-name></X-long-name>"
                      "</x-long-name>tail")
        << QByteArray("<x-long-name><X-LONG-NAME><x-Long-Name>a</x-long-name><x-long-name>b</x-long-name></X-long-name>"
                      "</x-long-name>tail");
    QTest::newRow("within the bound") << QByteArray("<div><div>a</div><div>b</div></div>") << QByteArray();
    // Tag-like text inside a comment, a script, an attribute value or a textarea must not count
    // towards depth.
    QTest::newRow("comments, raw text and attribute values hold no tags")
        << QByteArray("<div><!-- <div><div><div> --><script>'<div><div><div>'</script>"
                      "<p title='<div><div><div>'>x</p><textarea><div><div><div></textarea></div>")
        << QByteArray();
    // li, p, td and tr close an open sibling when they start, so a run of them never grows deep
    // and nothing changes.
    QTest::newRow("elements closed by their siblings do not count")
        << QByteArray("<ul><li>a<li>b<li>c<li>d</ul><p>1<p>2<p>3<p>4<table><tr><td>x<td>y<tr><td>z</table>")
        << QByteArray();
    // Void elements and self-closed SVG children close at once and add no depth.
    QTest::newRow("void and self-closing foreign elements do not count")
        << QByteArray("<div><br><img src=x><br><svg><path/><path/><g><path/></g></svg></div>") << QByteArray();
    QTest::newRow("unclosed, then cut off inside a tag")
        << QByteArray("<b><i><u><s class=\"x") << QByteArray();
    // Elements the tree builder closes on its own only in some contexts count where it does not.
    QTest::newRow("ruby text outside a ruby nests")
        << QByteArray("<rt>a<rt>b<rt>c<rt>d") << QByteArray("<rt>a<rt>b<rt>c</rt><rt>d");
    QTest::newRow("ruby text inside a ruby closes its sibling")
        << QByteArray("<ruby>x<rb>a<rt>b<rp>(<rt>c<rtc>d<rt>e</ruby>") << QByteArray();
    QTest::newRow("ruby text in a table inside a ruby nests")
        << QByteArray("<ruby><table><caption><rt>a<rt>b") << QByteArray("<ruby><table><caption><rt>a</rt><rt>b");
    QTest::newRow("an option closes only an option")
        << QByteArray("<select><option>a<option>b<optgroup><option>c<option>d</select>") << QByteArray();
    QTest::newRow("options inside ruby text nest")
        << QByteArray("<option><rt><option><rt>") << QByteArray("<option><rt><option></option><rt>");
    QTest::newRow("list items inside definitions nest")
        << QByteArray("<li><dd><li><dd>") << QByteArray("<li><dd><li></li><dd>");
    QTest::newRow("list items close their siblings")
        << QByteArray("<ul><li>a<li><p>b<li>c<li>d</ul><dl><dt>x<dd>y<dt>z<dd>w</dl>") << QByteArray();
    QTest::newRow("anything nests in SVG")
        << QByteArray("<svg><td><td><td>") << QByteArray("<svg><td><td></td><td>");
    // The tree builder closes the SVG and MathML elements around a tag that leaves them, and
    // takes the tag and what follows as HTML: <title> is text up to its end tag again.
    QTest::newRow("HTML inside SVG closes the SVG")
        << QByteArray("<svg><g><div><p>x<div><div><div>") << QByteArray("<svg><g><div><p>x<div><div></div><div>");
    QTest::newRow("a title after leaving SVG is HTML's")
        << QByteArray("<svg><head><title><plaintext></title><div><div><div><div>")
        << QByteArray("<svg><head><title><plaintext></title><div><div><div></div><div>");
    QTest::newRow("a font with a colour leaves SVG")
        << QByteArray("<svg><font color=red><title><plaintext></title><div><div><div>")
        << QByteArray("<svg><font color=red><title><plaintext></title><div><div></div><div>");
    QTest::newRow("an annotation holding HTML")
        << QByteArray("<math><annotation-xml encoding='Text/HTML'><title><plaintext></title><div><div>")
        << QByteArray("<math><annotation-xml encoding='Text/HTML'><title><plaintext></title><div></div><div>");
    // The CDATA section turns "</svg></div>" into text, so the first g stands at the third level
    // inside div and svg and is closed before the second.
    QTest::newRow("a CDATA section in SVG holds no tags")
        << QByteArray("<div><svg><![CDATA[</svg></div>]]><g><g>")
        << QByteArray("<div><svg><![CDATA[</svg></div>]]><g></g><g>");
}

void TestHtmlDocument::nestingIsBoundedAsBrowsersDo()
{
    QFETCH(QByteArray, html);
    QFETCH(QByteArray, bounded);
    // value_or turns an absent result into an empty array, which the rows use to mean the page is
    // left as it is.
    const std::optional<QByteArray> got = platform::html::detail::boundNesting(html, 2);
    QCOMPARE(got.value_or(QByteArray()), bounded);
}

// The UTF-8 check and the nesting bound done in one scan agree with each done on its own, wherever
// in the page a sequence stands: in text (past a run long enough for the word-wide search), in a
// tag name or attribute, in a comment, in raw text, after a tag cut off at the end.
void TestHtmlDocument::oneScanChecksAndBounds_data()
{
    QTest::addColumn<QByteArray>("html");
    // Forty bytes of plain text before a sequence place it in the middle of a long run rather than
    // at its start.
    const QByteArray run(40, 'a');
    const QByteArray deep("<div><div><div>x<div>y</div></div></div></div>");
    // Each named byte pattern, valid or not, is placed in eleven spots. Most rows also carry deep,
    // four nested divs, so the bound of two has work to do.
    const QList<QPair<const char*, QByteArray>> sequences{
        {"two bytes", "\xC3\xA9"}, {"four bytes", "\xF0\x9F\x9A\x80"}, {"stray continuation", "\x80"},
        {"overlong", "\xC0\x80"}, {"surrogate", "\xED\xA0\x80"}, {"cut off", "\xE2\x82"}};
    for (const auto& [name, bytes] : sequences) {
        const QByteArray s = bytes;
        // Names each row by its sequence and spot, so a failure points to the exact case.
        const auto row = [&](const char* where, const QByteArray& html) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(name), QLatin1String(where)))) << html;
        };
        row("in text", deep + run + s + run + deep);
        row("in short text", "<p>" + s + "</p>" + deep);
        row("in a tag name", "<d" + s + "v>" + deep);
        row("in a quoted attribute", "<p title=\"" + run + s + "\">x</p>" + deep);
        row("in an unquoted attribute", "<p title=" + s + ">x</p>" + deep);
        row("in a comment", "<!-- " + s + " -->" + deep);
        row("in raw text", "<script>var a = '" + run + s + "';</script>" + deep);
        row("right after an opening", deep + "<" + s);
        row("in a tag cut off at the end", deep + "<p title=\"" + s);
        row("after plaintext", "<plaintext>" + run + s);
        row("at the very end", deep + run + s);
    }
    QTest::newRow("all ASCII, deep") << deep + run + deep;
    QTest::newRow("empty") << QByteArray();
}

void TestHtmlDocument::oneScanChecksAndBounds()
{
    QFETCH(QByteArray, html);
    // The combined scan must give the same UTF-8 verdict as http::isValidUtf8. For valid input its
    // bounded page must equal boundNesting's result, and for invalid input it must give none.
    const platform::html::detail::NestingScan scan = platform::html::detail::checkAndBoundNesting(html, 2);
    QCOMPARE(scan.validUtf8, platform::http::isValidUtf8(html));
    if (scan.validUtf8)
        QCOMPARE(scan.bounded, platform::html::detail::boundNesting(html, 2));
    else
        QVERIFY(!scan.bounded);
}

// Pages built to hurt the parser: each must parse in a moment, free without trouble, and keep
// all its elements.
void TestHtmlDocument::hostileNestingParsesQuickly_data()
{
    // Rows give a start-tag unit and how often it is repeated before a leaf span; the slot builds
    // the page from the two.
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<int>("count");
    // Freed recursively, this depth overflowed the stack.
    QTest::newRow("260,000 nested elements") << QByteArray("<div>") << 260000;
    // The tree builder's work grew with the square of the depth: 36 s to parse.
    QTest::newRow("100,000 nested divs with a class") << QByteArray("<div class=d>") << 100000;
    QTest::newRow("unclosed inline elements") << QByteArray("<b><i>") << 50000;
}

// The page is parsed and destroyed inside its own scope, so freeing the deep tree happens within
// this test function.
void TestHtmlDocument::hostileNestingParsesQuickly()
{
    QFETCH(QByteArray, unit);
    QFETCH(int, count);
    QByteArray html = unit.repeated(count);
    html += "<span id=\"leaf\">deep</span>";
    {
        const auto document = Document::parse(html);
        QVERIFY(document.ok());
        const Element root = document->root();
        QVERIFY(root.firstById(QStringLiteral("leaf"))->has_value());
        QCOMPARE(root.text(), QStringLiteral("deep"));
        // The tag name is cut from the unit: from after "<" up to the first space if the unit has
        // attributes, else up to ">". For "<div class=d>", indexOf(' ') is 4 and mid(1, 3) gives
        // "div"; for "<b><i>", indexOf('>') is 2 and mid(1, 1) gives "b".
        const QString tag = QString::fromLatin1(unit.mid(1, unit.indexOf(unit.contains(' ') ? ' ' : '>') - 1));
        // Every repeated start tag must give an element: bounding the depth may reshape the tree
        // but must lose none of them.
        QCOMPARE(root.selectTag(tag)->size(), count);
    }
}

namespace {

// The deepest element of a parsed page, counted from its <html> element, and how many elements
// it holds.
struct TreeShape {
    int depth = 0;
    qsizetype elements = 0;
};

// Walks the tree from root with detail::walk. The enter callback counts each element and raises
// depth, keeping the largest value seen, and the leave callback lowers depth. Returning Skip for
// non-element nodes keeps text and comments out of both counts.
TreeShape shapeOf(const Element& root)
{
    namespace detail = platform::html::detail;
    TreeShape shape;
    int depth = 0;
    detail::walk(
        detail::nodeOf(root),
        [&](const detail::Node* node) {
            if (!detail::isElement(node))
                return detail::Visit::Skip;
            ++shape.elements;
            shape.depth = std::max(shape.depth, ++depth);
            return detail::Visit::Descend;
        },
        [&](const detail::Node*) { --depth; });
    return shape;
}

}  // namespace

// Whatever elements a page nests, and wherever the tree builder closes them on its own only in
// some contexts (ruby text outside <ruby>, options inside other elements, list items inside
// definitions, anything inside SVG or MathML), the parsed tree stays within a small multiple of
// the bound, so parsing stays linear in the page's size; and pages that stay within the bound
// parse as they are.
void TestHtmlDocument::nestingIsBoundedWhateverTheElements_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<int>("elements");  // elements under <body>; -1: not checked

    // Integer division rounds the repeat count down, so a unit whose length does not divide the
    // byte count gives slightly fewer bytes.
    const auto repeated = [](const char* unit, int bytes) {
        const QByteArray u(unit);
        return u.repeated(bytes / u.size());
    };
    // 200,000 bytes / 4 gives 50,000 rt elements; with <html>, <head> and <body> the tree must
    // hold 50,003.
    QTest::newRow("200 kB of <rt>") << repeated("<rt>", 200'000) << 50'000;
    // 300,000 bytes / 12 gives 25,000 units of two elements each, again 50,000 under <body>.
    QTest::newRow("300 kB of <option><rt>") << repeated("<option><rt>", 300'000) << 50'000;
    for (const char* unit : {"<rp>", "<rb>", "<rtc>", "<optgroup>", "<optgroup><option>", "<li><dd>", "<dt><li>",
                             "<option><p>", "<ruby><rt><b>", "<table><td><template><td>", "<a><rt>", "<object><p>"})
        QTest::newRow(qPrintable(QStringLiteral("100 kB of %1").arg(QLatin1String(unit)))) << repeated(unit, 100'000) << -1;
    for (const char* unit : {"<td>", "<rt>", "<option>", "<li>", "<p>", "<title><p>", "<foreignObject><svg>",
                             "<desc><option><svg>"})
        QTest::newRow(qPrintable(QStringLiteral("<svg> and 100 kB of %1").arg(QLatin1String(unit))))
            << "<svg>" + repeated(unit, 100'000) << -1;
    // A unit whose elements carry classes and a text child checks that the bound holds for richer
    // nested blocks as well as bare tags.
    QTest::newRow("the second website's number blocks nested in ruby text")
        << repeated("<rt class=\"col-sm-6 col-md-4 col-lg-3 col-xs-12\"><span class=\"info-box-number\">"
                    "+1 555 0100 200</span>", 400'000)
        << -1;
    for (const char* unit : {"<mi><option><math>", "<annotation-xml><option>", "<title><option>",
                             "<annotation-xml encoding=\"text/html\"><p><math>"})
        QTest::newRow(qPrintable(QStringLiteral("<math> and 100 kB of %1").arg(QLatin1String(unit))))
            << "<math>" + repeated(unit, 100'000) << -1;
}

// The deepest element may lie no deeper than four times kMaxNesting. Where a row gives a count,
// the tree must hold exactly that many elements plus the three the parser adds.
void TestHtmlDocument::nestingIsBoundedWhateverTheElements()
{
    QFETCH(QByteArray, html);
    QFETCH(int, elements);
    const auto document = Document::parse(html);
    QVERIFY(document.ok());
    const TreeShape shape = shapeOf(document->root());
    QVERIFY2(shape.depth <= 4 * platform::html::detail::kMaxNesting, qPrintable(QString::number(shape.depth)));
    if (elements >= 0)
        QCOMPARE(shape.elements, qsizetype(elements) + 3);  // and <html>, <head>, <body>
}

// Whatever comes before it, a run of elements cannot go deeper than the bound allows: markup
// that the nesting scan reads as the parser does is bounded by the scan alone, and markup it
// misreads (a <title> the tree builder ignores inside <select>, misnested formatting that the
// builder re-opens) is closed and laid flat by the parse itself. Nothing is lost either way.
void TestHtmlDocument::noPrefixLiftsTheDepthBound_data()
{
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<QByteArray>("unit");
    QTest::addColumn<bool>("byScan");  // whether the scan bounds it before the parser sees it

    QTest::newRow("no prefix") << QByteArray() << QByteArray("<div>") << true;
    for (const char* prefix : {"<svg><head><title><plaintext></title>", "<math><p><title><plaintext></title>",
                               "<svg><font color=red><title><plaintext></title>",
                               "<math><annotation-xml encoding=\"text/html\"><title><plaintext></title>",
                               "<div><svg><![CDATA[</svg></div>]]>"})
        QTest::newRow(prefix) << QByteArray(prefix) << QByteArray("<div>") << true;
    // The tree builder ignores a <title> inside <select>, so these rows are bounded by the parse
    // itself and must show closings or moves in the counts.
    QTest::newRow("<select><title></select>") << QByteArray("<select><title></select>") << QByteArray("<div>") << false;
    QTest::newRow("<select><title>, a span each")
        << QByteArray("<select><title></select>") << QByteArray("<span class=x>") << false;
    QTest::newRow("misnested formatting") << QByteArray() << QByteArray("<b><div></b>") << false;
}

// Parses prefix plus 2,000 copies of unit with a bound of four, collecting in counts what the
// parse itself had to close early or move up. The depth must stay within treeDepthBound(4), and at
// least 2,000 elements of the unit's tag must remain.
void TestHtmlDocument::noPrefixLiftsTheDepthBound()
{
    QFETCH(QByteArray, prefix);
    QFETCH(QByteArray, unit);
    QFETCH(bool, byScan);
    constexpr int maxNesting = 4;
    constexpr int count = 2000;
    platform::html::detail::ParseCounts counts;
    const auto document = platform::html::detail::parseWithNesting(prefix + unit.repeated(count), maxNesting, &counts);
    QVERIFY(document.ok());
    const Element root = document->root();
    const int depth = shapeOf(root).depth;
    QVERIFY2(depth <= platform::html::detail::treeDepthBound(maxNesting), qPrintable(QString::number(depth)));
    const QString tag = QString::fromLatin1(unit.mid(1, unit.indexOf(unit.contains(' ') ? ' ' : '>') - 1));
    QCOMPARE_GE(root.selectTag(tag)->size(), count);
    // Rows bounded by the scan need no help from the parse, so both counters stay zero; the others
    // must show the parse closing or moving at least one element.
    if (byScan) {
        QCOMPARE(counts.closedEarly, size_t(0));
        QCOMPARE(counts.movedUp, size_t(0));
    } else {
        QCOMPARE_GT(counts.closedEarly + counts.movedUp, size_t(0));
    }
}

// Checks that Element::text is capped in size when one element holds the rest of a long page.
void TestHtmlDocument::textOfOneElementIsBounded()
{
    // Each message element holding all the others: taken whole, every message's text would be
    // the rest of the page.
    QByteArray html;
    // No div is ever closed, so each one holds every later message, and the first div's full text
    // would be all 10,000 messages.
    for (int i = 0; i < 10000; ++i)
        html += "<div class=\"m\"><p>message " + QByteArray::number(i) + " with its code 123456</p>";
    const auto document = Document::parse(html);
    QVERIFY(document.ok());
    const Elements messages = *document->root().selectClass(QStringLiteral("m"));
    QCOMPARE(messages.size(), 10000);
    const QString first = messages.at(0).text();
    QVERIFY(first.startsWith(QLatin1String("message 0 with its code 123456 message 1 ")));
    // A single element's text and the joined text of all 10,000 selected elements must each stay
    // within 16 KiB of UTF-8, while the last element, holding only its own message, returns it
    // whole.
    QVERIFY2(first.toUtf8().size() <= 16 * 1024, qPrintable(QString::number(first.toUtf8().size())));
    QVERIFY(messages.text().toUtf8().size() <= 16 * 1024);
    QCOMPARE(messages.at(9999).text(), QStringLiteral("message 9999 with its code 123456"));
}

// Rows give a saved page, a whole class value to select by and how many elements it must select:
// list items, names, message blocks, times, senders and contents.
void TestHtmlDocument::savedPagesHaveTheScrapedShape_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("className");
    QTest::addColumn<int>("count");

    QTest::newRow("countries: main content") << "sms24_countries.html" << "container-fluid mt-3 p-0" << 1;
    QTest::newRow("countries: country elements") << "sms24_countries.html" << "col-sm-12 col-md-6 col-lg-4" << 6;
    QTest::newRow("countries: names") << "sms24_countries.html" << "placeholder h5" << 6;
    QTest::newRow("country: numbers and decoy") << "sms24_country_united-states.html"
                                                << "fw-bold text-primary placeholder" << 5;
    QTest::newRow("page 1: messages") << "sms24_number_page1.html"
                                      << "shadow-sm bg-light rounded border-start border-info border-5" << 10;
    QTest::newRow("page 1: times") << "sms24_number_page1.html" << "mt-3" << 10;
    QTest::newRow("page 1: senders") << "sms24_number_page1.html" << "mb-1" << 10;
    QTest::newRow("page 1: contents") << "sms24_number_page1.html" << "placeholder text-break" << 10;
    QTest::newRow("page 2: messages") << "sms24_number_page2.html"
                                      << "shadow-sm bg-light rounded border-start border-info border-5" << 3;
    QTest::newRow("page 2: times") << "sms24_number_page2.html" << "mt-3" << 3;
}

// Besides the count, each element is checked by what it is read for. Time elements need a
// data-created value ending in Z as the last attribute of their start tag. Country blocks need a
// link under /en/countries/, and every other selection except the main content must have text.
void TestHtmlDocument::savedPagesHaveTheScrapedShape()
{
    QFETCH(QString, file);
    QFETCH(QString, className);
    QFETCH(int, count);

    const Element root = parseRoot(readFixture(file));
    const Elements found = *root.selectClass(className);
    QCOMPARE(found.size(), count);
    for (const Element element : found) {
        if (className == QLatin1String("mt-3"))
            QVERIFY(element.outerHtml().contains(QRegularExpression(QStringLiteral("data-created=\"[^\"]+Z\">"))));
        else if (className == QLatin1String("col-sm-12 col-md-6 col-lg-4"))
            QVERIFY(element.selectAttribute(QStringLiteral("href"))->first()->attribute(QStringLiteral("href"))
                        ->startsWith(QLatin1String("/en/countries/")));
        else if (className != QLatin1String("container-fluid mt-3 p-0"))
            QVERIFY(!element.text().isEmpty());
    }
}

// Runs the tests without a GUI application object; the moc include supplies the Q_OBJECT code for
// the class declared in this file.
QTEST_GUILESS_MAIN(TestHtmlDocument)
#include "tst_htmldocument.moc"
