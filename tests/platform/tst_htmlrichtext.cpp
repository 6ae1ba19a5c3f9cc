// Outside HTML bounded before a rich-text view sees it: deep tables and deep elements laid flat
// with all their text, a page too large or too costly shown as its text, an ordinary newsletter
// left as it is, and nothing of a script, a comment or a broken name written back.
#include "platform/HtmlRichText.h"

#include "support/MailBodies.h"

#include <QAbstractTextDocumentLayout>
#include <QRegularExpression>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <functional>

using platform::html::RichText;
using platform::html::RichTextLimits;

namespace {

// How deep the written page nests tables and elements (void elements and style sheets aside).
struct Nesting {
    int tables = 0;
    int elements = 0;
};

Nesting nestingOf(const QString& page)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-z0-9:-]+)[^>]*>"));
    static const QStringList voids{"br", "img", "hr", "meta", "link", "col", "input", "wbr", "area", "base", "embed",
                                   "param", "source", "track"};
    Nesting deepest;
    Nesting now;
    QString withoutStyles = page;
    withoutStyles.remove(QRegularExpression(QStringLiteral("<style[^>]*>.*?</style>"),
                                            QRegularExpression::DotMatchesEverythingOption));
    for (auto it = tag.globalMatch(withoutStyles); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString name = m.captured(2);
        if (voids.contains(name))
            continue;
        const int step = m.captured(1).isEmpty() ? 1 : -1;
        now.elements += step;
        if (name == QLatin1String("table"))
            now.tables += step;
        deepest.elements = std::max(deepest.elements, now.elements);
        deepest.tables = std::max(deepest.tables, now.tables);
    }
    return deepest;
}

// The words a generated body marks: "L<level>", "N<level>" and "Deepest", in order.
QStringList markedWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\b(?:L\\d+|N\\d+|Deepest)\\b"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured(0);
    return words;
}

// How deep a rich-text document nests its tables.
int tableDepthOf(QTextFrame* frame)
{
    int deepest = 0;
    for (QTextFrame* child : frame->childFrames())
        deepest = std::max(deepest, tableDepthOf(child));
    return deepest + (qobject_cast<QTextTable*>(frame) ? 1 : 0);
}

// Whether any run of text, block or table cell of a rich-text document has a background of the
// colour `colour` or a text colour of it.
bool drawsInColour(const QTextDocument& document, const QColor& colour)
{
    const auto is = [&colour](const QBrush& brush) { return brush.style() != Qt::NoBrush && brush.color() == colour; };
    std::function<bool(QTextFrame*)> inFrames = [&](QTextFrame* frame) {
        if (is(frame->frameFormat().background()))
            return true;
        const QList<QTextFrame*> children = frame->childFrames();
        return std::any_of(children.begin(), children.end(), inFrames);
    };
    if (inFrames(document.rootFrame()))
        return true;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (is(block.blockFormat().background()))
            return true;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (is(format.background()) || (format.hasProperty(QTextFormat::ForegroundBrush) && is(format.foreground())))
                return true;
        }
        if (auto* table = qobject_cast<QTextTable*>(document.frameAt(block.position())))
            if (is(table->cellAt(block.position()).format().background()))
                return true;
    }
    return false;
}

QString withoutTags(QString page)
{
    return page.replace(QRegularExpression(QStringLiteral("<[^>]*>")), QStringLiteral(" "));
}

}  // namespace

class TestHtmlRichText : public QObject {
    Q_OBJECT

private slots:
    // However deep, a body comes out as HTML no deeper than the bounds, with every word in place;
    // one that costs too much even laid flat comes out as its text, every word in place.
    void deepBodiesAreLaidFlatWithAllTheirText_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("flattened");
        QTest::addColumn<bool>("text");
        for (const int depth : {4, 16, 18, 20, 24})
            QTest::newRow(qPrintable(QStringLiteral("tables nested %1 deep").arg(depth)))
                << mailbodies::nestedTables(depth) << (depth > 4) << false;
        QTest::newRow("tables nested 4000 deep") << mailbodies::nestedTables(4000) << true << false;
        QTest::newRow("divs nested 4000 deep") << mailbodies::nested(QStringLiteral("div"), 4000) << true << false;
        QTest::newRow("bold text nested 4000 deep") << mailbodies::nested(QStringLiteral("b"), 4000) << true << false;
        QTest::newRow("lists nested 3000 deep") << mailbodies::nested(QStringLiteral("ul"), 3000) << true << false;
        QTest::newRow("quotes nested 100 deep") << mailbodies::nested(QStringLiteral("blockquote"), 100) << true << false;
        // Within every other bound, but laid out whole it costs the main thread twice what a page
        // may take: its deeper tables are laid flat.
        QTest::newRow("9.6 kB of paragraphs in seven tables") << mailbodies::paragraphsInSevenTables() << true << false;
    }
    void deepBodiesAreLaidFlatWithAllTheirText()
    {
        QFETCH(QString, html);
        QFETCH(bool, flattened);
        QFETCH(bool, text);
        const RichTextLimits limits;
        const RichText result = platform::html::boundForRichText(html, limits);
        if (text) {
            QCOMPARE(result.kind, RichText::Kind::Text);
            QCOMPARE(markedWords(result.content), markedWords(html));
            return;
        }
        QCOMPARE(result.kind, RichText::Kind::Html);
        QCOMPARE(result.flattened, flattened);
        QVERIFY2(result.layoutWork <= limits.layoutBudget, qPrintable(QString::number(result.layoutWork)));
        const Nesting nesting = nestingOf(result.content);
        QVERIFY2(nesting.tables <= limits.maxTableDepth, qPrintable(QString::number(nesting.tables)));
        // Elements: the bound, plus the parts of the kept tables (a body, a row and a cell each).
        QVERIFY2(nesting.elements <= limits.maxDepth + 3 * limits.maxTableDepth + 2,
                 qPrintable(QString::number(nesting.elements)));
        QCOMPARE(markedWords(withoutTags(result.content)), markedWords(html));
    }

    // Text of a style sheet is never read for markup by the bound: whatever hides in it (tables
    // nested without end) reaches the rich-text view only as checked style text, or not at all. As
    // the view reads the written page, it nests no table deeper than the bound kept, and lays out
    // at once.
    void markupInStyleTextStaysOut_data()
    {
        using mailbodies::StyleRoute;
        QTest::addColumn<QString>("html");
        const std::pair<StyleRoute, const char*> routes[] = {{StyleRoute::InStyle, "style text"},
                                                           {StyleRoute::InSvgStyle, "an SVG's style text"},
                                                           {StyleRoute::StyleBelowDepth, "style text below 70 divs"}};
        for (const auto& [route, name] : routes)
            for (const int depth : {16, 18, 4000})
                QTest::newRow(qPrintable(QStringLiteral("tables %1 deep in %2").arg(depth).arg(QLatin1String(name))))
                    << mailbodies::styleSmuggledTables(route, depth);
        const QString tables = mailbodies::nestedTables(18);
        QString escaped = tables;
        escaped.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
        QTest::newRow("tables in a MathML style's text") << "<p>Hello</p><math><style>&lt;/style&gt;" + escaped + "</style></math>";
        QTest::newRow("tables in an SVG style's character data")
            << "<p>Hello</p><svg><style><![CDATA[</style>" + tables + "]]></style></svg>";
        QTest::newRow("tables in an SVG style's element") << "<p>Hello</p><svg><style><g>&lt;/style&gt;" + escaped + "</g></style></svg>";
        QTest::newRow("tables in a title") << "<title>Hello</title><p>Hello</p><title>" + tables + "</title>";
        QTest::newRow("tables in a text area") << "<p>Hello</p><textarea>" + tables + "</textarea>";
        QTest::newRow("tables in a style in a table") << "<table><tr><td>Hello<style><td>" + tables + "</style></td></tr></table>";
    }
    void markupInStyleTextStaysOut()
    {
        QFETCH(QString, html);
        const RichTextLimits limits;
        const RichText result = platform::html::boundForRichText(html, limits);
        QCOMPARE(result.kind, RichText::Kind::Html);
        QTextDocument document;
        document.setHtml(result.content);
        const int depth = tableDepthOf(document.rootFrame());
        QVERIFY2(depth <= result.tableDepth && depth <= limits.maxTableDepth,
                 qPrintable(QStringLiteral("%1 tables deep, %2 kept").arg(depth).arg(result.tableDepth)));
        QVERIFY2(nestingOf(result.content).tables <= result.tableDepth, qPrintable(result.content.left(300)));
        QVERIFY2(document.toPlainText().contains(QStringLiteral("Hello")), qPrintable(document.toPlainText().left(200)));
        document.setTextWidth(358);
        QVERIFY(document.documentLayout()->documentSize().height() > 0);
    }

    // SVG and MathML take any element name anywhere, the names of a table's parts too. A part of a
    // table outside a kept table goes out as a block with its text: the rich-text view builds a
    // table around any it finds, a table the bound would not have counted.
    void tablePartsOutsideTablesAreLaidFlat_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<int>("tables");  // the depth the page's own tables take
        QTest::newRow("cell in MathML") << "<math><td>Hello" << 0;
        QTest::newRow("cell in SVG") << "<svg><td>Hello" << 0;
        QTest::newRow("row and cell in MathML") << "<math><tr><td>Hello" << 0;
        QTest::newRow("header cell in SVG") << "<svg><th>Hello</th></svg>" << 0;
        QTest::newRow("caption and columns in SVG") << "<svg><caption>Hello</caption><colgroup><col></colgroup></svg>" << 0;
        QTest::newRow("row group in MathML") << "<math><tbody><tr><td>Hello</td></tr></tbody></math>" << 0;
        QTest::newRow("cell in SVG in a table") << "<table><tr><td>a<svg><td>Hello</td></svg></td></tr></table>" << 1;
        QTest::newRow("cells 200 deep in MathML") << "<math>" + QStringLiteral("<td>x").repeated(200) + "Hello" << 0;
        QTest::newRow("rows 200 deep in SVG") << "<svg>" + QStringLiteral("<tr><td>x").repeated(200) + "Hello" << 0;
    }
    void tablePartsOutsideTablesAreLaidFlat()
    {
        QFETCH(QString, html);
        QFETCH(int, tables);
        const RichText result = platform::html::boundForRichText(html);
        QCOMPARE(result.kind, RichText::Kind::Html);
        QCOMPARE(result.tableDepth, tables);
        QTextDocument document;
        document.setHtml(result.content);
        QCOMPARE(tableDepthOf(document.rootFrame()), tables);
        QVERIFY2(document.toPlainText().contains(QStringLiteral("Hello")), qPrintable(document.toPlainText().left(200)));
    }

    // A style sheet with nothing hidden in it is kept, for the view to follow, as are style
    // attributes; colours the view cannot read (it draws them black) are left out of both, the
    // page's other colours and styles kept.
    void stylesKeepOnlyColoursTheViewReads_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<QStringList>("leftOut");
        for (const char* value : {"inherit", "initial", "unset", "revert", "currentColor", "CurrentColor", "var(--ink)",
                                  "inherit !important", "rgb(1 2 3)", "palette(base)", "bluish"}) {
            const QString v = QLatin1String(value);
            QTest::newRow(qPrintable("attribute " + v))
                << "<p style=\"background-color:" + v + "; color: " + v + ";font-weight:bold\">bar</p>"
                << QStringList{"font-weight:bold"} << QStringList{v, "background-color"};
            QTest::newRow(qPrintable("sheet " + v))
                << "<style>p { color:#c00000; background-color:" + v + " } .a{color:" + v + "}</style><p class=\"a\">bar</p>"
                << QStringList{"p { color:#c00000;", ".a{}</style>"} << QStringList{v, "background-color"};
            QTest::newRow(qPrintable("shorthand " + v))
                << "<div style=\"background:" + v + " url(https://e.example/a.png) no-repeat; border: 1px solid " + v + "\">bar</div>"
                << QStringList{"\">bar</div>"} << QStringList{v};
            QTest::newRow(qPrintable("attributes " + v))
                << "<table bgcolor=\"" + v + "\"><tr><td bgcolor=\"" + v + "\"><font color=\"" + v + "\">bar</font></td></tr></table>"
                << QStringList{"<font>"} << QStringList{v};
        }
        QTest::newRow("known colours")
            << "<style>/* a; b */ a > b { color: Red !important; background: #fff url(https://e.example/a.png) repeat-x }</style>"
               "<p style=\"color:rgba(1, 2, 3, 0.5);background-color:hsl(120,50%,50%);border-color:transparent\">bar</p>"
               "<table bgcolor=\"#f2f2f2\" style=\"border-collapse:collapse; border-radius:4px; border: 1px solid #ccc\"><tr><td>bar</td></tr></table>"
            << QStringList{"a > b { color: Red !important; background: #fff url(https://e.example/a.png) repeat-x }",
                           "color:rgba(1, 2, 3, 0.5);background-color:hsl(120,50%,50%);border-color:transparent",
                           "bgcolor=\"#f2f2f2\"", "border-collapse:collapse; border-radius:4px; border: 1px solid #ccc"}
            << QStringList{"a; b"};
        // A background shorthand the view reads in part draws black: "repeat", "fixed" and "scroll".
        QTest::newRow("background words the view cannot read")
            << "<p style=\"background:#2a6df4 repeat\">a</p><p style=\"background: #2a6df4 fixed\">b</p>"
               "<p style=\"background:scroll #2a6df4;font-size:20px\">c</p><p style=\"background:#2a6df4 no-repeat\">d</p>"
            << QStringList{"<p style=\"font-size:20px\">c</p>", "<p style=\"background:#2a6df4 no-repeat\">d</p>"}
            << QStringList{"#2a6df4 repeat\"", "fixed", "scroll"};
        QTest::newRow("a laid-flat table's colour")
            << mailbodies::nestedTables(12).replace(QStringLiteral("<td>L11 "), QStringLiteral("<td bgcolor=\"inherit\" style=\"color:unset;padding:2px\">L11 "))
            << QStringList{"style=\"padding:2px\""} << QStringList{"inherit", "unset"};
    }
    void stylesKeepOnlyColoursTheViewReads()
    {
        QFETCH(QString, html);
        QFETCH(QStringList, kept);
        QFETCH(QStringList, leftOut);
        const RichText result = platform::html::boundForRichText(html);
        QCOMPARE(result.kind, RichText::Kind::Html);
        for (const QString& part : kept)
            QVERIFY2(result.content.contains(part), qPrintable(part + QStringLiteral(" in ") + result.content));
        for (const QString& part : leftOut)
            QVERIFY2(!result.content.contains(part, Qt::CaseInsensitive), qPrintable(part + QStringLiteral(" in ") + result.content));
        // As the view reads the page: no black bar, no black text.
        QTextDocument document;
        document.setHtml(result.content);
        QVERIFY2(!drawsInColour(document, Qt::black), qPrintable(result.content));
    }

    // A newsletter as mail tools write it is written back table for table; only its comments go.
    void anOrdinaryNewsletterKeepsItsShape()
    {
        const QString html = mailbodies::newsletter(30);
        const RichText result = platform::html::boundForRichText(html);
        QCOMPARE(result.kind, RichText::Kind::Html);
        QVERIFY(!result.flattened);
        QCOMPARE(result.tableDepth, 4);
        QCOMPARE(nestingOf(result.content).tables, 4);
        QCOMPARE(result.content.count(QStringLiteral("<table")), html.count(QStringLiteral("<table")));
        QCOMPARE(result.content.count(QStringLiteral("bgcolor=\"#2a6df4\"")), 30);
        QVERIFY(result.content.contains(QStringLiteral("<style>body{margin:0;padding:0} .btn a{color:#ffffff;")));
        QVERIFY(result.content.contains(QStringLiteral("Example &amp; Co.")));
        QVERIFY(!result.content.contains(QStringLiteral("preheader")));
    }

    // Many cells deep in tables cost more layout than a page may take: tables are kept only as deep
    // as the budget allows, the rest laid flat; a page that costs too much even flat is text.
    void layoutWorkIsBounded()
    {
        QString wide = QStringLiteral("<table><tr><td><table><tr><td><table><tr><td><table><tr><td><table><tr><td>");
        for (int row = 0; row < 400; ++row)
            wide += QStringLiteral("<table><tr><td>N%1 cell</td><td>more</td></tr></table>").arg(row);
        wide += QStringLiteral("</td></tr></table></td></tr></table></td></tr></table></td></tr></table></td></tr></table>");
        const RichText bounded = platform::html::boundForRichText(wide);
        QCOMPARE(bounded.kind, RichText::Kind::Html);
        QVERIFY(bounded.flattened);
        QVERIFY2(bounded.tableDepth < 6, qPrintable(QString::number(bounded.tableDepth)));
        QVERIFY(nestingOf(bounded.content).tables <= bounded.tableDepth);
        QCOMPARE(markedWords(withoutTags(bounded.content)), markedWords(wide));

        RichTextLimits tight;
        tight.layoutBudget = 100;
        const RichText plain = platform::html::boundForRichText(wide, tight);
        QCOMPARE(plain.kind, RichText::Kind::Text);
        QCOMPARE(markedWords(plain.content), markedWords(wide));
    }

    // Elements that draw nearly nothing still cost the view their layout, again for every table
    // around them, as does each line of preformatted text and each cell of a table's grid, the
    // empty ones a short row is filled up with too. The bound counts them all: a body of them
    // deep in tables keeps only the tables the budget pays for (or, costing too much even laid
    // flat, is shown as its text), and the document the view builds from what the bound wrote
    // holds no more layout work than the budget and a half, its text whole. (Before, such bodies
    // passed as a few hundred units and took seconds.)
    void everythingLaidOutIsCounted_data()
    {
        QTest::addColumn<QString>("html");
        for (const char* filler : {"<hr>", "<br>", "<img width=10 height=10>", "<li></li>", "<p>.</p>", "<b>x</b> "})
            for (const int count : {2000, 8000})
                QTest::newRow(qPrintable(QStringLiteral("%1 x %2 in 8 tables").arg(QLatin1String(filler)).arg(count)))
                    << mailbodies::fillersInTables(QLatin1String(filler), 8, count);
        const QString lines = mailbodies::fillersInTables(QStringLiteral("\n"), 8, 8000);
        QTest::newRow("line feeds in <pre> in 8 tables")
            << QString(lines).replace(QStringLiteral("Top"), QStringLiteral("<pre>Top")).replace(QStringLiteral("Bottom"), QStringLiteral("Bottom</pre>"));
        QTest::newRow("line feeds kept by a style attribute")
            << QString(lines).replace(QStringLiteral("Top"), QStringLiteral("<div style=\"WHITE-SPACE: pre-wrap\">Top"))
                   .replace(QStringLiteral("Bottom"), QStringLiteral("Bottom</div>"));
        QTest::newRow("line feeds kept by a style sheet") << "<style>td { white-space: pre }</style>" + lines;
        QString ragged = QStringLiteral("<table>") + QStringLiteral("<tr><td>y</td></tr>").repeated(300) + QStringLiteral("<tr>") +
                         QStringLiteral("<td>z</td>").repeated(300) + QStringLiteral("</tr></table>");
        QTest::newRow("300 rows of a cell, then a row of 300") << "Top" + ragged + "Bottom";
        QTest::newRow("a cell 20000 columns wide over 50 rows")
            << "Top<table><tr><td colspan=\"20000\">x</td></tr>" + QStringLiteral("<tr><td>y</td></tr>").repeated(50) + "</table>Bottom";
        QTest::newRow("cells 2000 rows high, 8 tables deep") << mailbodies::fillersInTables(QStringLiteral("<table><tr><td rowspan=2000>x</td></tr></table>"), 7, 10);
    }
    void everythingLaidOutIsCounted()
    {
        QFETCH(QString, html);
        const RichTextLimits limits;
        const RichText result = platform::html::boundForRichText(html, limits);
        QTextDocument document;
        if (result.kind == RichText::Kind::Html) {
            QVERIFY2(result.layoutWork <= limits.layoutBudget, qPrintable(QString::number(result.layoutWork)));
            document.setHtml(result.content);
            const double built = platform::html::layoutWorkOf(document);
            QVERIFY2(built <= limits.layoutBudget * 1.5,
                     qPrintable(QStringLiteral("the view's document holds %1 units, the bound counted %2").arg(built).arg(result.layoutWork)));
        } else {
            document.setPlainText(result.content);
        }
        const QString text = document.toPlainText();
        QVERIFY(text.contains(QStringLiteral("Top")));
        QVERIFY(text.contains(QStringLiteral("Bottom")));
    }

    // On pages as mails are written the bound counts what the view's document holds: within half
    // as much again either way, tables kept whole.
    void theCountMatchesTheViewsDocument_data()
    {
        QTest::addColumn<QString>("html");
        QTest::newRow("a newsletter") << mailbodies::newsletter(12);
        QTest::newRow("paragraphs in seven tables") << mailbodies::paragraphsInSevenTables();
        QTest::newRow("words in cells") << mailbodies::wordsInCells(9500);
        QTest::newRow("a long mail") << mailbodies::largeBody(40 * 1024);
        QTest::newRow("a list") << "<ul>" + QStringLiteral("<li>An item of the list, <b>bold</b> in part</li>").repeated(200) + "</ul>";
    }
    void theCountMatchesTheViewsDocument()
    {
        QFETCH(QString, html);
        const RichText result = platform::html::boundForRichText(html);
        QCOMPARE(result.kind, RichText::Kind::Html);
        QTextDocument document;
        document.setHtml(result.content);
        const double built = platform::html::layoutWorkOf(document);
        QVERIFY2(built <= result.layoutWork * 1.5 && built >= result.layoutWork / 1.5,
                 qPrintable(QStringLiteral("the view's document holds %1 units, the bound counted %2").arg(built).arg(result.layoutWork)));
    }

    // Control characters of C0 other than tab, line feed and carriage return, and DEL, are drawn as nothing
    // (the view would look for a glyph for each in every font, on every pass of its layout);
    // vertical tabs and form feeds are the spaces the view takes them for. Wherever they come from.
    void controlCharactersAreDropped_data()
    {
        QTest::addColumn<QString>("html");
        QTest::addColumn<qsizetype>("maxBytes");
        QTest::addColumn<QString>("shown");
        QString every;
        for (char16_t c = 1; c < 0x20; ++c)
            every += QChar(c);
        every += QChar(0x7F);
        QTest::newRow("every control in a paragraph") << "<p>a" + every + "b</p>" << qsizetype(512 * 1024) << QStringLiteral("a b");
        QTest::newRow("after each letter in cells")
            << mailbodies::wordsInCells(300, QChar(0x0F)) << qsizetype(512 * 1024) << QStringLiteral("Your order ships");
        QTest::newRow("in preformatted text") << QStringLiteral("<pre>x\x0F" "y\x0B" "z\fw</pre>") << qsizetype(512 * 1024) << QStringLiteral("xy z w");
        QTest::newRow("as character references") << QStringLiteral("<p>a&#15;b&#x1;c&#x0C;d</p>") << qsizetype(512 * 1024) << QStringLiteral("abc d");
        QTest::newRow("in a body shown as its text") << "<p>a" + every + "b</p><pre>x\x01" "y</pre>" << qsizetype(1) << QStringLiteral("a b\nxy");
    }
    void controlCharactersAreDropped()
    {
        QFETCH(QString, html);
        QFETCH(qsizetype, maxBytes);
        QFETCH(QString, shown);
        RichTextLimits limits;
        limits.maxBytes = maxBytes;
        const RichText result = platform::html::boundForRichText(html, limits);
        QTextDocument document;
        if (result.kind == RichText::Kind::Html)
            document.setHtml(result.content);
        else
            document.setPlainText(result.content);
        const QString text = document.toPlainText();
        QVERIFY2(std::none_of(text.begin(), text.end(), [](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == u'\x7f'; }),
                 qPrintable(text.toUtf8().toHex(' ')));
        QVERIFY2(text.contains(shown), qPrintable(text.left(80)));
    }

    // A body larger than a view can lay out is shown as its text: paragraphs on lines of their own,
    // no markup, cut with "…" past the bound.
    void aVeryLargeBodyIsShownAsItsText()
    {
        const QString html = mailbodies::largeBody(2 * 1024 * 1024);
        const RichTextLimits limits;
        const RichText result = platform::html::boundForRichText(html, limits);
        QCOMPARE(result.kind, RichText::Kind::Text);
        QVERIFY(result.textCut);
        QVERIFY(result.content.size() <= limits.maxTextChars + 1);
        QVERIFY(result.content.startsWith(
            QStringLiteral("Paragraph 0 of a long mail with a link and some bold words to read.\nParagraph 1 of")));
        QVERIFY(result.content.endsWith(QChar(0x2026)));
        QVERIFY(!result.content.contains(QLatin1Char('<')));

        const RichText small = platform::html::boundForRichText(QStringLiteral("<p>a <b>b</b></p><pre>  c\n  d</pre>x<br>y"),
                                                               RichTextLimits{.maxBytes = 1});
        QCOMPARE(small.kind, RichText::Kind::Text);
        QCOMPARE(small.content, QStringLiteral("a b\n  c\n  d\nx\ny"));
        QVERIFY(!small.textCut);
    }

    // Scripts and comments are left out; names a rich-text parser would read otherwise lose their
    // tags, and attribute values stay values.
    void nothingButThePageIsWrittenBack()
    {
        const RichText result = platform::html::boundForRichText(QStringLiteral(
            "<p>one<script>alert('<b>x</b>')</script><!-- hidden --> <x\"y>two</x\"y> "
            "<a href='https://e.example/?a=1&amp;b=\"2\"' on\"click=\"z\">three</a><template><p>inert</p></template></p>"));
        QCOMPARE(result.kind, RichText::Kind::Html);
        QVERIFY(!result.content.contains(QStringLiteral("script")));
        QVERIFY(!result.content.contains(QStringLiteral("alert")));
        QVERIFY(!result.content.contains(QStringLiteral("hidden")));
        QVERIFY(!result.content.contains(QStringLiteral("inert")));
        QVERIFY(!result.content.contains(QStringLiteral("x\"y")));
        QVERIFY(!result.content.contains(QStringLiteral("on\"click")));
        QVERIFY(result.content.contains(QStringLiteral("<p>one two <a href=\"https://e.example/?a=1&amp;b=&quot;2&quot;\">three</a></p>")));
    }
};

QTEST_MAIN(TestHtmlRichText)
#include "tst_htmlrichtext.moc"
