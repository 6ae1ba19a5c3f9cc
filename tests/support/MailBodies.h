#pragma once

#include <QString>

// Mail bodies made on the spot for the mail tests and benchmarks: hostile nestings, a very large
// body, and a newsletter as mail tools write them.
namespace mailbodies {

// Tables `depth` deep, one cell each, a word of text at every level ("L1" outermost).
inline QString nestedTables(int depth)
{
    QString html;
    html.reserve(depth * 40);
    for (int i = 1; i <= depth; ++i)
        html += QStringLiteral("<table><tr><td>L%1 ").arg(i);
    html += QStringLiteral("Deepest");
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</td></tr></table>");
    return html;
}

// Ways a body hides markup in style text, each with tables `depth` deep behind it.
enum class StyleRoute {
    InStyle,          // raw text of a style element
    InSvgStyle,       // a style element of an SVG picture, whose text has its entities decoded
    StyleBelowDepth,  // a style element nested deeper than elements are kept
};

inline QString styleSmuggledTables(StyleRoute route, int depth)
{
    QString tables = nestedTables(depth);
    switch (route) {
    case StyleRoute::InStyle:
        return QStringLiteral("<p>Hello</p><style><td>") + tables + QStringLiteral("</style>");
    case StyleRoute::InSvgStyle:
        return QStringLiteral("<p>Hello</p><svg><style>&lt;/style&gt;") +
               tables.replace(QLatin1Char('<'), QStringLiteral("&lt;")).replace(QLatin1Char('>'), QStringLiteral("&gt;")) +
               QStringLiteral("</style></svg>");
    case StyleRoute::StyleBelowDepth:
        return QStringLiteral("<p>Hello</p>") + QStringLiteral("<div>").repeated(70) + QStringLiteral("<style>") + tables +
               QStringLiteral("</style>") + QStringLiteral("</div>").repeated(70);
    }
    return {};
}

// `depth` elements of `tag` one inside the other, a word of text at every level.
inline QString nested(const QString& tag, int depth)
{
    QString html;
    for (int i = 1; i <= depth; ++i)
        html += QStringLiteral("<%1>N%2 ").arg(tag).arg(i);
    html += QStringLiteral("Deepest");
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</%1>").arg(tag);
    return html;
}

// About 9.6 kB of paragraphs in tables seven deep, most of them near the top: a body that fits
// every bound of the rich-text view with all its tables kept.
inline QString paragraphsInSevenTables()
{
    static constexpr int kParagraphs[] = {48, 20, 12, 8, 6, 5, 5};  // per level, the outermost first
    QString html;
    int level = 0;
    for (const int paragraphs : kParagraphs) {
        ++level;
        html += QStringLiteral("<table width=\"100%\"><tr><td>");
        for (int i = 0; i < paragraphs; ++i)
            html += QStringLiteral("<p>Paragraph %1 at level %2: a few more words of a mail, a line or two of text to read.</p>").arg(i).arg(level);
    }
    for (int i = 0; i < level; ++i)
        html += QStringLiteral("</td></tr></table>");
    return html;
}

// `count` copies of `filler` (an empty element such as "<hr>", or a short text) in the innermost
// cell of tables `depth` deep, as a body that draws nearly nothing yet makes a text layout lay the
// fillers out again at every table around them.
inline QString fillersInTables(const QString& filler, int depth, int count)
{
    QString html;
    html.reserve(depth * 30 + count * filler.size() + 20);
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("<table><tr><td>");
    html += QStringLiteral("Top");
    for (int i = 0; i < count; ++i)
        html += filler;
    html += QStringLiteral("Bottom");
    for (int i = 0; i < depth; ++i)
        html += QStringLiteral("</td></tr></table>");
    return html;
}

// About `bytes` of words in the cells of a table four cells wide, with `control` (a control
// character, or nothing) after every `every`-th letter.
inline QString wordsInCells(int bytes, QChar control = QChar(), int every = 1)
{
    static const QString kWords[] = {QStringLiteral("Your"), QStringLiteral("order"), QStringLiteral("ships"),
                                     QStringLiteral("today"), QStringLiteral("from"), QStringLiteral("Springfield")};
    QString html = QStringLiteral("<table width=\"100%\">");
    int letters = 0;
    for (int cell = 0; html.size() < bytes; ++cell) {
        if (cell % 4 == 0)
            html += QStringLiteral("<tr>");
        html += QStringLiteral("<td>");
        for (int w = 0; w < 3; ++w) {
            for (const QChar letter : kWords[(cell + w) % 6]) {
                html += letter;
                if (!control.isNull() && ++letters % every == 0)
                    html += control;
            }
            html += QLatin1Char(' ');
        }
        html += QStringLiteral("</td>");
        if (cell % 4 == 3)
            html += QStringLiteral("</tr>");
    }
    return html + QStringLiteral("</table>");
}

// About `bytes` of paragraphs, each with a link and some bold words.
inline QString largeBody(int bytes)
{
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; html.size() < bytes; ++i)
        html += QStringLiteral("<p>Paragraph %1 of a long mail with <a href=\"https://example.com/%1\">a link</a> "
                               "and some <b>bold</b> words to read.</p>\n")
                    .arg(i);
    return html + QStringLiteral("</body></html>");
}

// A newsletter: a centred 600-wide table of rows, each row a table of columns, buttons as tables
// (four tables deep), a logo, pictures and a footer; `articles` stories.
inline QString newsletter(int articles = 6)
{
    QString html = QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Weekly news</title>\n"
        "<style>body{margin:0;padding:0} .btn a{color:#ffffff;text-decoration:none} h1{font-size:24px} .muted{color:#888888;font-size:12px}</style></head>\n"
        "<body style=\"background-color:#f2f2f2\">\n"
        "<!-- preheader -->\n"
        "<table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" bgcolor=\"#f2f2f2\"><tr><td align=\"center\">\n"
        "<table width=\"600\" cellpadding=\"0\" cellspacing=\"0\" border=\"0\" bgcolor=\"#ffffff\">\n"
        "<tr><td style=\"padding:20px\"><table width=\"100%\"><tr><td><img src=\"https://cdn.example.com/logo.png\" width=\"120\" height=\"40\" alt=\"Example News\"></td><td align=\"right\" class=\"muted\">View in browser</td></tr></table></td></tr>\n"
        "<tr><td style=\"padding:0 20px\"><h1>Your week in review</h1><p>Hello Sam, here is what happened this week at Example &amp; Co. We picked the stories you read most.</p></td></tr>\n"
        "");
    for (int i = 1; i <= articles; ++i) {
        html += QStringLiteral("<tr><td style=\"padding:10px 20px\"><table width=\"100%\" cellpadding=\"0\" cellspacing=\"0\"><tr>\n"
        "<td width=\"180\" valign=\"top\"><img src=\"https://cdn.example.com/story%1.jpg\" width=\"170\" height=\"110\" alt=\"Story %1\"></td>\n"
        "<td valign=\"top\" style=\"padding-left:10px\"><h3 style=\"margin:0\">Story number %1: a headline that runs on</h3>\n"
        "<p style=\"margin:6px 0\">A short summary of the story, two or three sentences long, so the reader knows whether to click through to the whole article.</p>\n"
        "<table cellpadding=\"0\" cellspacing=\"0\" class=\"btn\"><tr><td bgcolor=\"#2a6df4\" style=\"padding:8px 14px\"><a href=\"https://example.com/story/%1\">Read more</a></td></tr></table>\n"
        "</td></tr></table></td></tr>\n"
        "")
                    .arg(i);
    }
    html += QStringLiteral("<tr><td style=\"padding:20px\" class=\"muted\"><table width=\"100%\"><tr><td>You get this mail because you signed up at example.com.<br><a href=\"https://example.com/unsubscribe\">Unsubscribe</a> &middot; <a href=\"https://example.com/prefs\">Preferences</a></td></tr></table>\n"
        "<p class=\"muted\">Example Inc., 1 Main Street, Springfield</p></td></tr>\n"
        "</table>\n"
        "</td></tr></table>\n"
        "</body></html>");
    return html;
}

}  // namespace mailbodies
