#pragma once

#include <QString>
#include <QtGlobal>

class QTextDocument;

// Outside HTML (the body of a received mail) made safe for a rich-text view before the view sees
// it. A rich-text layout lays out a table's cells more than once to size its columns, so its work
// doubles with every level of tables nested inside another (a few hundred bytes of tables nested
// 16 deep took seconds, 4,000 deep overflowed the stack), and its parser's work grows with the
// square of the nesting. The page is parsed as a browser parses it and written out again with:
// - tables nested deeper than the page can afford laid flat: the deeper tables, rows and cells
//   become plain blocks one under the other, their text and colours kept;
// - elements nested deeper than `maxDepth` written without their tags, their content kept;
// - no scripts and no comments;
// - style sheets only as text with no markup in it (any '<' leaves the sheet out), and only where
//   the element would be kept: nothing in a sheet is read for markup, so nothing in one may be;
// - colours the view cannot read (a keyword such as "inherit" or "currentColor", which it would
//   draw as black) left out of style sheets, style attributes and colour attributes;
// - no control characters of C0 in its text but tab, line feed and carriage return, and no DEL
//   (a browser draws nothing for them; the view searches every font for a glyph for each, on
//   every layout pass), vertical tabs and form feeds written as the spaces the view takes them for.
// What a page can afford is a budget of layout work, counted for all the view lays out (runs of
// text, blocks empty or not, line breaks, pictures, every cell of a table's grid), each doubled
// for every table around it; a page that does not fit even with every table laid flat, or that is
// larger than `maxBytes`, is shown as its text (without those control characters either).
namespace platform::html {

// Units of layout work, each about 10 µs of the main thread's time to lay out and draw a
// phone-sized page in the mail details screen, colours of the appearance applied (measured with
// bench_mailbody, shape by shape: a table around anything doubles its cost, since a table lays out
// again whatever its cells hold, empty elements too).
namespace cost {
constexpr double kRun = 0.8;          // a run of text
constexpr double kPer100Bytes = 9.0;  // and every 100 bytes of it
constexpr double kCell = 0.7;         // a cell of a table
constexpr double kBlock = 0.3;        // a block: a paragraph, a rule, a list item, a line of preformatted text
constexpr double kBreak = 0.15;       // a line break
constexpr double kPicture = 0.4;      // a picture
}  // namespace cost

struct RichTextLimits {
    qsizetype maxBytes = 512 * 1024;  // UTF-8 bytes of a page shown as HTML
    int maxTableDepth = 8;            // tables inside tables, at most
    int maxDepth = 64;                // elements inside elements (the parts of a table not counted)
    // Units of layout work (cost, below), each counted twice over for every table around it. A
    // unit is about 10 µs of the main thread's time to lay out and draw a phone-sized page: the
    // budget keeps a page under 100 ms.
    double layoutBudget = 6000;
    qsizetype maxTextChars = 100000;  // of a page shown as text; the rest is left out
};

struct RichText {
    enum class Kind { Html, Text };
    Kind kind = Kind::Html;
    QString content;          // the page to show, or its text
    int tableDepth = 0;       // the deepest nesting of tables kept (HTML)
    bool flattened = false;   // tables or elements were laid flat (HTML)
    double layoutWork = 0;    // units of layout work of the page as written (HTML)
    bool textCut = false;     // the text was longer than maxTextChars (text)
};

RichText boundForRichText(const QString& html, const RichTextLimits& limits = {});

// The units of layout work of a rich-text document as the view built it, counted as above from
// what the view will lay out: each block, run of text, line break and picture, and each cell of a
// table's grid, doubled for every table around it. What a page shown as HTML really costs, to hold
// the bound's count against: a page within the budget builds a document within half as much again.
double layoutWorkOf(const QTextDocument& document);

}  // namespace platform::html
