#include "platform/HtmlRichText.h"

#include "platform/HtmlDocument.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <myhtml/myhtml.h>

#include <QColor>

#include "platform/HtmlTree.h"

namespace platform::html {

namespace {

using detail::isElement;
using detail::Node;
using detail::tagOf;
using detail::Visit;

// myhtml's calls take nodes they do not change as changeable.
Node* mutableNode(const Node* node)
{
    return const_cast<Node*>(node);
}

std::string_view nameOf(const Node* node)
{
    size_t length = 0;
    const char* name = myhtml_tag_name_by_id(node->tree, tagOf(node), &length);
    return name ? std::string_view(name, length) : std::string_view();
}

std::string_view textOf(const Node* node)
{
    size_t length = 0;
    const char* text = myhtml_node_text(mutableNode(node), &length);
    return text ? std::string_view(text, length) : std::string_view();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isBlank(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), isSpace);
}

// Visits `start` and its subtree in document order (detail::walk): `enter(node)` tells whether to
// go into an element's children; `leave(node)` follows for every element gone into, once its
// children are done.
template <class Enter, class Leave>
void traverse(const Node* start, Enter&& enter, Leave&& leave)
{
    detail::walk(
        start, [&](const Node* node) { return enter(node) ? Visit::Descend : Visit::Skip; },
        [&](const Node* node) { leave(node); });
}

// What never shows: scripts, and templates (inert until a script uses them).
bool isHidden(myhtml_tag_id_t tag)
{
    return tag == MyHTML_TAG_SCRIPT || tag == MyHTML_TAG_TEMPLATE;
}

// Elements that hold no content.
bool isVoid(myhtml_tag_id_t tag)
{
    switch (tag) {
    case MyHTML_TAG_AREA: case MyHTML_TAG_BASE: case MyHTML_TAG_BR: case MyHTML_TAG_COL:
    case MyHTML_TAG_EMBED: case MyHTML_TAG_HR: case MyHTML_TAG_IMG: case MyHTML_TAG_INPUT:
    case MyHTML_TAG_LINK: case MyHTML_TAG_META: case MyHTML_TAG_PARAM: case MyHTML_TAG_SOURCE:
    case MyHTML_TAG_TRACK: case MyHTML_TAG_WBR: case MyHTML_TAG_KEYGEN:
        return true;
    default:
        return false;
    }
}

// The parts of a table other than the table itself.
bool isTablePart(myhtml_tag_id_t tag)
{
    switch (tag) {
    case MyHTML_TAG_TBODY: case MyHTML_TAG_THEAD: case MyHTML_TAG_TFOOT: case MyHTML_TAG_TR: case MyHTML_TAG_TD:
    case MyHTML_TAG_TH: case MyHTML_TAG_CAPTION: case MyHTML_TAG_COLGROUP: case MyHTML_TAG_COL:
        return true;
    default:
        return false;
    }
}

// Elements that stand as blocks of their own: their text never runs into their neighbours'.
bool isBlock(myhtml_tag_id_t tag)
{
    switch (tag) {
    case MyHTML_TAG_ADDRESS: case MyHTML_TAG_ARTICLE: case MyHTML_TAG_ASIDE: case MyHTML_TAG_BLOCKQUOTE:
    case MyHTML_TAG_BODY: case MyHTML_TAG_CAPTION: case MyHTML_TAG_CENTER: case MyHTML_TAG_DD:
    case MyHTML_TAG_DETAILS: case MyHTML_TAG_DIV: case MyHTML_TAG_DL: case MyHTML_TAG_DT:
    case MyHTML_TAG_FIELDSET: case MyHTML_TAG_FIGCAPTION: case MyHTML_TAG_FIGURE: case MyHTML_TAG_FOOTER:
    case MyHTML_TAG_FORM: case MyHTML_TAG_H1: case MyHTML_TAG_H2: case MyHTML_TAG_H3: case MyHTML_TAG_H4:
    case MyHTML_TAG_H5: case MyHTML_TAG_H6: case MyHTML_TAG_HEADER: case MyHTML_TAG_HR: case MyHTML_TAG_LI:
    case MyHTML_TAG_MAIN: case MyHTML_TAG_NAV: case MyHTML_TAG_OL: case MyHTML_TAG_P: case MyHTML_TAG_PRE:
    case MyHTML_TAG_SECTION: case MyHTML_TAG_SUMMARY: case MyHTML_TAG_TABLE: case MyHTML_TAG_TR:
    case MyHTML_TAG_UL: case MyHTML_TAG_TBODY: case MyHTML_TAG_THEAD: case MyHTML_TAG_TFOOT:
        return true;
    default:
        return false;
    }
}

// Elements whose text keeps its spaces and line breaks.
bool keepsWhitespace(myhtml_tag_id_t tag)
{
    return tag == MyHTML_TAG_PRE || tag == MyHTML_TAG_TEXTAREA || tag == MyHTML_TAG_LISTING ||
           tag == MyHTML_TAG_PLAINTEXT || tag == MyHTML_TAG_XMP;
}

// Whether a tag or attribute name can be written back as it is: a rich-text parser reads other
// characters in it (quotes, '=', '<') as markup of its own.
bool isPlainName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
               c == ':' || c == '.';
    });
}

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lower(x) == lower(y); });
}

bool endsWithIgnoringCase(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && equalsIgnoringCase(text.substr(text.size() - end.size()), end);
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && isSpace(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

// A colour a rich-text view reads as the page means it: a name, a hexadecimal colour, or rgb(),
// hsl() and hsv() of numbers. The view draws any other value of a colour (a keyword such as
// "inherit" or "currentColor", a variable, a misspelt name) as black: text black, backgrounds a
// solid black bar over their text.
bool isKnownColour(std::string_view value)
{
    value = trimmed(value);
    if (const size_t open = value.find('('); open != std::string_view::npos) {
        const std::string_view function = trimmed(value.substr(0, open));
        static constexpr std::string_view kFunctions[] = {"rgb", "rgba", "hsl", "hsla", "hsv", "hsva"};
        if (std::none_of(std::begin(kFunctions), std::end(kFunctions),
                         [function](std::string_view f) { return equalsIgnoringCase(function, f); }))
            return false;
        if (value.back() != ')')
            return false;
        const std::string_view arguments = value.substr(open + 1, value.size() - open - 2);
        return arguments.find(',') != std::string_view::npos &&
               std::all_of(arguments.begin(), arguments.end(), [](char c) {
                   return (c >= '0' && c <= '9') || c == '.' || c == ',' || c == '%' || c == '-' || isSpace(c);
               });
    }
    return !value.empty() && std::all_of(value.begin(), value.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
    }) && QColor::isValidColor(QLatin1String(value.data(), static_cast<qsizetype>(value.size())));
}

// The HTML attributes that name a colour.
bool isColourAttribute(std::string_view name)
{
    static constexpr std::string_view kNames[] = {"bgcolor", "color", "text", "link", "vlink", "alink", "bordercolor"};
    return std::any_of(std::begin(kNames), std::end(kNames), [name](std::string_view n) { return equalsIgnoringCase(name, n); });
}

// The shorthands that set a colour among other things, and the words of each the view reads as
// the page means them besides colours, lengths and a picture's address. The view draws a
// shorthand with any other word as black (for a background: "repeat", "fixed" and "scroll" too).
constexpr std::string_view kBackgroundWords[] = {"none", "repeat-x", "repeat-y", "no-repeat", "left", "right",
                                                 "top", "bottom", "center", "auto"};
constexpr std::string_view kBorderWords[] = {"none", "hidden", "dotted", "dashed", "solid", "double", "groove",
                                             "ridge", "inset", "outset", "thin", "medium", "thick"};

bool isKnownShorthandWord(std::string_view word, bool background)
{
    if (word.empty() || isKnownColour(word))
        return true;
    if (const char c = word.front(); (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+')
        return true;
    if (const size_t open = word.find('('); open != std::string_view::npos)
        return equalsIgnoringCase(trimmed(word.substr(0, open)), "url");
    const auto is = [word](std::string_view known) { return equalsIgnoringCase(word, known); };
    return background ? std::any_of(std::begin(kBackgroundWords), std::end(kBackgroundWords), is)
                      : std::any_of(std::begin(kBorderWords), std::end(kBorderWords), is);
}

// Whether a declaration ("property: value") sets a colour to a value the view would draw black.
bool setsUnknownColour(std::string_view declaration)
{
    const size_t colon = declaration.find(':');
    if (colon == std::string_view::npos)
        return false;
    const std::string_view property = trimmed(declaration.substr(0, colon));
    std::string_view value = trimmed(declaration.substr(colon + 1));
    if (const size_t bang = value.find('!'); bang != std::string_view::npos)
        value = trimmed(value.substr(0, bang));  // "!important"
    if (endsWithIgnoringCase(property, "color"))
        return !isKnownColour(value);
    const bool background = equalsIgnoringCase(property, "background");
    const auto is = [property](std::string_view name) { return equalsIgnoringCase(property, name); };
    if (!background && !is("border") && !is("border-top") && !is("border-right") && !is("border-bottom") &&
        !is("border-left"))
        return false;
    // The words of the shorthand, a function's arguments kept with its name.
    size_t start = 0;
    int parentheses = 0;
    for (size_t i = 0; i <= value.size(); ++i) {
        const char c = i < value.size() ? value[i] : ' ';
        if (c == '(')
            ++parentheses;
        else if (c == ')')
            parentheses = std::max(0, parentheses - 1);
        else if (parentheses == 0 && (isSpace(c) || c == ',')) {
            if (!isKnownShorthandWord(value.substr(start, i - start), background))
                return true;
            start = i + 1;
        }
    }
    return false;
}

// Style text (a style sheet, or the declarations of a style attribute) without its comments and
// without the declarations that set a colour to a value the view would draw black.
std::string withKnownColours(std::string_view css)
{
    std::string plain;  // without comments
    plain.reserve(css.size());
    char quote = 0;
    for (size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const size_t end = css.find("*/", i + 2);
            i = end == std::string_view::npos ? css.size() : end + 1;
            plain += ' ';
            continue;
        }
        plain += c;
    }
    std::string out;
    out.reserve(plain.size());
    size_t start = 0;
    int parentheses = 0;
    quote = 0;
    for (size_t i = 0; i <= plain.size(); ++i) {
        const char c = i < plain.size() ? plain[i] : ';';
        if (quote) {
            quote = c == quote ? 0 : quote;
            continue;
        }
        if (c == '"' || c == '\'')
            quote = c;
        else if (c == '(')
            ++parentheses;
        else if (c == ')')
            parentheses = std::max(0, parentheses - 1);
        if (parentheses > 0 || (c != ';' && c != '{' && c != '}'))
            continue;
        const std::string_view part = std::string_view(plain).substr(start, i - start);
        // A selector goes before '{'; declarations go before ';' and '}'.
        const bool dropped = c != '{' && setsUnknownColour(part);
        if (!dropped)
            out += part;
        if (i < plain.size() && !(dropped && c == ';'))
            out += c;
        start = i + 1;
    }
    return out;
}

// A control character of C0 other than tab, line feed and carriage return, or DEL. A browser
// draws nothing for one; the rich-text view looks for a glyph for it in every fallback font, finds
// none, and does so again on every pass of its layout (a few hundred of them in table cells cost
// more than the rest of the page). Vertical tab and form feed it takes for spaces, which they stay.
bool isDroppedControl(char c)
{
    return (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\v' && c != '\f') ||
           c == '\x7f';
}

bool isSpacingControl(char c)
{
    return c == '\v' || c == '\f';
}

// Text as the page shows it: without the control characters drawn as nothing, and vertical tabs
// and form feeds as the spaces they stand for.
std::string shownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        if (isSpacingControl(c))
            shown += ' ';
        else if (!isDroppedControl(c))
            shown += c;
    }
    return shown;
}

void appendEscaped(std::string& out, std::string_view text, bool attribute)
{
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"':
            if (attribute) {
                out += "&quot;";
                break;
            }
            out += c;
            break;
        default: out += c; break;
        }
    }
}

std::string_view attributeOf(const Node* node, std::string_view name)
{
    for (myhtml_tree_attr_t* a = myhtml_node_attribute_first(mutableNode(node)); a; a = myhtml_attribute_next(a)) {
        size_t length = 0;
        const char* key = myhtml_attribute_key(a, &length);
        if (key && std::string_view(key, length) == name) {
            const char* value = myhtml_attribute_value(a, &length);
            return value ? std::string_view(value, length) : std::string_view();
        }
    }
    return {};
}

void appendStartTag(std::string& out, const Node* node)
{
    out += '<';
    out += nameOf(node);
    for (myhtml_tree_attr_t* a = myhtml_node_attribute_first(mutableNode(node)); a; a = myhtml_attribute_next(a)) {
        size_t keyLength = 0;
        const char* key = myhtml_attribute_key(a, &keyLength);
        const std::string_view name(key ? key : "", keyLength);
        if (!key || !isPlainName(name))
            continue;
        size_t valueLength = 0;
        const char* valueText = myhtml_attribute_value(a, &valueLength);
        const std::string_view value(valueText ? valueText : "", valueText ? valueLength : 0);
        if (isColourAttribute(name) && !isKnownColour(value))
            continue;
        out += ' ';
        out += name;
        out += "=\"";
        if (equalsIgnoringCase(name, "style"))
            appendEscaped(out, withKnownColours(value), true);
        else
            appendEscaped(out, value, true);
        out += '"';
    }
    out += '>';
}

void appendEndTag(std::string& out, const Node* node)
{
    out += "</";
    out += nameOf(node);
    out += '>';
}

// A part of a table laid flat: a block that keeps the part's class (for the page's style rules)
// and its background. Its alignment goes: a block passes it on to all it holds, where a table cell
// does not pass it into the tables inside it.
void appendFlatBlock(std::string& out, const Node* node)
{
    out += "<div";
    if (const std::string_view name = attributeOf(node, "class"); !name.empty()) {
        out += " class=\"";
        appendEscaped(out, name, true);
        out += '"';
    }
    std::string style;
    if (const std::string_view colour = attributeOf(node, "bgcolor"); !colour.empty())
        style.append("background-color:").append(colour).append(";");
    style.append(attributeOf(node, "style"));
    style = withKnownColours(style);
    if (!style.empty()) {
        out += " style=\"";
        appendEscaped(out, style, true);
        out += '"';
    }
    out += '>';
}

using namespace cost;

// The layout work of a page by the nesting of tables: what is laid out at each depth.
//
// Blocks with content (a paragraph, a list item, a laid-flat table's parts) are written as blocks
// only while elements are not nested deeper than `maxDepth`, a laid-flat table adding its table,
// row and cell to the nesting; deeper ones are written without their tags, ending a line at most.
// So each is counted by how deep it stands among elements other than the parts of tables.
struct Work {
    explicit Work(int depthLimit) : maxDepth(depthLimit) {}

    // Blocks by how deep they stand among elements other than the parts of tables.
    using Blocks = std::map<int, double>;

    struct Level {
        double cells = 0;  // the grid cells of the tables that end at this depth, kept as tables
        Blocks parts;      // the same tables' own blocks, rows and cells, when laid flat
        Blocks blocks;     // blocks with content
        double other = 0;  // text, rules, breaks and pictures
        double lineOpeners = 0;  // runs of text and pictures
    };
    const int maxDepth;
    std::vector<Level> levels;  // per table depth

    Level& at(int tables)
    {
        if (static_cast<size_t>(tables) >= levels.size())
            levels.resize(static_cast<size_t>(tables) + 1);
        return levels[static_cast<size_t>(tables)];
    }

    void addBlock(Blocks& blocks, int depth) { blocks[std::min(depth, maxDepth)] += 1; }

    // How many of `blocks`, standing `flatParts` elements deeper than counted, are still written
    // as blocks, and how many without their tags.
    std::pair<double, double> split(const Blocks& blocks, int flatParts) const
    {
        double shallow = 0;
        double deep = 0;
        for (const auto& [depth, count] : blocks)
            (depth + flatParts < maxDepth ? shallow : deep) += count;
        return {shallow, deep};
    }

    // With tables kept `kept` deep and the deeper ones laid flat, their parts blocks. A block
    // written without its tags ends the line its text is on, if there is one since the last break:
    // no more breaks than runs of text and pictures.
    double cost(int kept) const
    {
        double total = 0;
        for (size_t d = 0; d < levels.size(); ++d) {
            const int tables = static_cast<int>(d);
            const Level& level = levels[d];
            auto [shallow, deep] = split(level.blocks, 3 * std::max(0, tables - kept));
            double work = level.other;
            if (tables <= kept) {
                work += level.cells;
            } else {
                const auto [shallowParts, deepParts] = split(level.parts, 3 * (tables - 1 - kept));
                shallow += shallowParts;
                deep += deepParts;
            }
            work += kBlock * shallow + kBreak * std::min(deep, level.lineOpeners);
            total += work * std::ldexp(1.0, std::min(tables, kept));
        }
        return total;
    }
};

// Whether style text (a sheet, or the declarations of a style attribute) keeps the spaces and line
// breaks of some text: then each line of it is a block of its own, blank lines too.
bool keepsWhitespaceByStyle(std::string_view css)
{
    std::string lowered(css);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), lower);
    const std::string_view text(lowered);
    for (size_t at = 0; (at = text.find("white-space", at)) != std::string_view::npos; at += 11) {
        if (text.substr(at + 11, 40).find("pre") != std::string_view::npos)
            return true;
    }
    return false;
}

// Whether any text of the page keeps its spaces and line breaks by a style (an attribute, or a
// sheet that may reach any element).
bool stylesKeepWhitespace(const Node* root)
{
    bool keeps = false;
    traverse(
        root,
        [&](const Node* node) {
            if (keeps || !isElement(node) || isHidden(tagOf(node)))
                return false;
            if (keepsWhitespaceByStyle(attributeOf(node, "style")))
                keeps = true;
            if (tagOf(node) == MyHTML_TAG_STYLE) {
                for (const Node* child = myhtml_node_child(mutableNode(node)); child; child = myhtml_node_next(mutableNode(child)))
                    keeps = keeps || (tagOf(child) == MyHTML_TAG__TEXT && keepsWhitespaceByStyle(textOf(child)));
                return false;
            }
            return !isVoid(tagOf(node));
        },
        [](const Node*) {});
    return keeps;
}

// A span (colspan, rowspan) as the view reads it: its leading digits, 1 without any, bounded where
// it costs more than any budget anyway.
double spanOf(std::string_view value)
{
    double span = 0;
    for (const char c : trimmed(value)) {
        if (c < '0' || c > '9')
            break;
        span = std::min(span * 10 + (c - '0'), 1e6);
    }
    return std::max(span, 1.0);
}

bool isRowGroup(myhtml_tag_id_t tag)
{
    return tag == MyHTML_TAG_TBODY || tag == MyHTML_TAG_THEAD || tag == MyHTML_TAG_TFOOT;
}

// Whether a row or cell is part of its table's grid: a row right in its table or in one of its row
// groups, a cell right in such a row. Anywhere else (in SVG, say) it is laid flat.
bool isGridPart(const Node* node)
{
    const Node* parent = myhtml_node_parent(mutableNode(node));
    if (!parent)
        return false;
    const myhtml_tag_id_t tag = tagOf(node);
    if (tag == MyHTML_TAG_TD || tag == MyHTML_TAG_TH)
        return tagOf(parent) == MyHTML_TAG_TR && isGridPart(parent);
    if (tag != MyHTML_TAG_TR)
        return false;
    if (tagOf(parent) == MyHTML_TAG_TABLE)
        return true;
    const Node* table = myhtml_node_parent(mutableNode(parent));
    return isRowGroup(tagOf(parent)) && table && tagOf(table) == MyHTML_TAG_TABLE;
}

// The cells of a table's grid as the view builds it: every row as wide as the widest, spans
// counted, and as many rows as the spans reach. A row with fewer cells is filled up with empty
// ones, each laid out as any cell is.
double gridCellsOf(const Node* table)
{
    double rows = 0;
    double reached = 0;  // the rows the spans reach
    double columns = 0;
    const auto row = [&](const Node* tr) {
        double width = 0;
        for (const Node* cell = myhtml_node_child(mutableNode(tr)); cell; cell = myhtml_node_next(mutableNode(cell))) {
            if (tagOf(cell) != MyHTML_TAG_TD && tagOf(cell) != MyHTML_TAG_TH)
                continue;
            width += spanOf(attributeOf(cell, "colspan"));
            reached = std::max(reached, rows + spanOf(attributeOf(cell, "rowspan")));
        }
        columns = std::max(columns, width);
        ++rows;
    };
    for (const Node* child = myhtml_node_child(mutableNode(table)); child; child = myhtml_node_next(mutableNode(child))) {
        if (tagOf(child) == MyHTML_TAG_TR) {
            row(child);
        } else if (isRowGroup(tagOf(child))) {
            for (const Node* tr = myhtml_node_child(mutableNode(child)); tr; tr = myhtml_node_next(mutableNode(tr)))
                if (tagOf(tr) == MyHTML_TAG_TR)
                    row(tr);
        }
    }
    return std::max(rows, reached) * columns;
}

// Whether an element adds to the nesting the element bound counts: not a table, nor a part of one
// in its grid.
bool addsDepth(const Node* node)
{
    const myhtml_tag_id_t tag = tagOf(node);
    if (tag == MyHTML_TAG_TABLE)
        return false;
    if (tag == MyHTML_TAG_TR || tag == MyHTML_TAG_TD || tag == MyHTML_TAG_TH)
        return !isGridPart(node);
    if (isRowGroup(tag)) {
        const Node* parent = myhtml_node_parent(mutableNode(node));
        return !(parent && tagOf(parent) == MyHTML_TAG_TABLE);
    }
    return true;
}

Work measure(const Node* root, int maxDepth)
{
    Work work(maxDepth);
    int tables = 0;
    int depth = 0;  // elements around the node, the parts of tables not counted
    const bool preformattedByStyle = stylesKeepWhitespace(root);
    int preformatted = 0;
    traverse(
        root,
        [&](const Node* node) {
            const myhtml_tag_id_t tag = tagOf(node);
            if (tag == MyHTML_TAG__TEXT) {
                const std::string_view text = textOf(node);
                const bool keepsLines = preformattedByStyle || preformatted > 0;
                Work::Level& level = work.at(tables);
                if (!isBlank(text) || (keepsLines && !text.empty())) {
                    level.other += kRun + kPer100Bytes * static_cast<double>(text.size()) / 100.0;
                    level.lineOpeners += 1;
                }
                if (keepsLines)
                    level.other += kBlock * static_cast<double>(std::count(text.begin(), text.end(), '\n'));
                return false;
            }
            if (!isElement(node) || isHidden(tag) || tag == MyHTML_TAG_HEAD || tag == MyHTML_TAG_STYLE)
                return false;  // style sheets are read, not laid out
            if (tag == MyHTML_TAG_IMG || tag == MyHTML_TAG_INPUT)
                work.at(tables).lineOpeners += 1;
            if (tag == MyHTML_TAG_TABLE) {
                ++tables;
                work.at(tables).cells += kCell * gridCellsOf(node);
                work.addBlock(work.at(tables).parts, depth);
            } else if (tag == MyHTML_TAG_TR || tag == MyHTML_TAG_TD || tag == MyHTML_TAG_TH) {
                // Laid flat with its table, or on its own outside any grid: a block.
                work.addBlock(isGridPart(node) ? work.at(tables).parts : work.at(tables).blocks, depth);
            } else if (tag == MyHTML_TAG_BR) {
                work.at(tables).other += kBreak;
            } else if (tag == MyHTML_TAG_IMG) {
                work.at(tables).other += kPicture;
            } else if (tag == MyHTML_TAG_HR) {
                work.at(tables).other += kBlock;  // written at any depth
            } else if (isBlock(tag) && !isRowGroup(tag)) {
                work.addBlock(work.at(tables).blocks, depth);
            }
            if (isVoid(tag))
                return false;
            if (addsDepth(node))
                ++depth;
            if (keepsWhitespace(tag))
                ++preformatted;
            return true;
        },
        [&](const Node* node) {
            const myhtml_tag_id_t tag = tagOf(node);
            if (tag == MyHTML_TAG_TABLE)
                --tables;
            if (addsDepth(node))
                --depth;
            if (keepsWhitespace(tag))
                --preformatted;
        });
    return work;
}

// The page written out again within the bounds.
class Writer {
public:
    Writer(int keptTables, int maxDepth) : m_keptTables(keptTables), m_maxDepth(maxDepth) {}

    std::string write(const Node* root)
    {
        traverse(root, [this](const Node* node) { return enter(node); }, [this](const Node* node) { leave(node); });
        return std::move(m_out);
    }

    bool flattened() const { return m_flattened; }

private:
    // What entering an element wrote, so leaving it writes the matching end.
    enum class Done { Kept, KeptTable, KeptPart, FlatTable, FlatBlock, Unwrapped, UnwrappedBlock };

    bool enter(const Node* node)
    {
        const myhtml_tag_id_t tag = tagOf(node);
        if (tag == MyHTML_TAG__TEXT) {
            const std::string_view text = textOf(node);
            appendEscaped(m_out, shownText(text), false);
            m_lineOpen = m_lineOpen || !isBlank(text);
            return false;
        }
        if (!isElement(node) || isHidden(tag))
            return false;  // comments, the doctype, scripts
        if (tag == MyHTML_TAG_STYLE) {
            writeStyleSheet(node);
            return false;
        }
        if (isVoid(tag)) {
            if (tag != MyHTML_TAG_COL || inKeptTable())
                appendStartTag(m_out, node);
            m_lineOpen = m_lineOpen || tag == MyHTML_TAG_IMG || tag == MyHTML_TAG_INPUT;
            if (tag == MyHTML_TAG_BR || tag == MyHTML_TAG_HR)
                m_lineOpen = false;
            return false;
        }
        if (!isPlainName(nameOf(node))) {
            m_done.push_back(Done::Unwrapped);  // an element no other parser would read alike: its content
            return true;
        }
        const Done done = open(node, tag);
        m_done.push_back(done);
        if (done == Done::UnwrappedBlock)
            endLine();  // what came before stays on a line of its own
        else if (startsLine(done, tag))
            m_lineOpen = false;
        return true;
    }

    // A style sheet goes out as the text of the style element, which a rich-text parser reads
    // without looking for markup in it up to the element's end tag. Any '<' in that text could end
    // it early and start markup the bounds never saw (the text of a style element in an SVG
    // picture even has its entities decoded), so a sheet with one is left out, as is a sheet
    // nested deeper than elements are kept. A sheet is text only: elements in it are left out.
    void writeStyleSheet(const Node* node)
    {
        if (m_depth >= m_maxDepth) {
            m_flattened = true;
            return;
        }
        std::string sheet;
        for (const Node* child = myhtml_node_child(mutableNode(node)); child; child = myhtml_node_next(mutableNode(child))) {
            if (tagOf(child) == MyHTML_TAG__TEXT)
                sheet += textOf(child);
        }
        if (sheet.find('<') != std::string::npos)
            return;
        appendStartTag(m_out, node);
        m_out += withKnownColours(sheet);
        appendEndTag(m_out, node);
    }

    // Whether what was written for an element starts (or, left, ends) a line of its own.
    static bool startsLine(Done done, myhtml_tag_id_t tag)
    {
        return done == Done::FlatTable || done == Done::FlatBlock || done == Done::KeptTable ||
               done == Done::KeptPart || (done == Done::Kept && isBlock(tag));
    }

    // A block written without its tags ends the line its text is on, if any.
    void endLine()
    {
        if (!m_lineOpen)
            return;
        m_out += "<br>";
        m_lineOpen = false;
    }

    Done open(const Node* node, myhtml_tag_id_t tag)
    {
        if (tag == MyHTML_TAG_TABLE) {
            if (m_flatTables == 0 && m_tables < m_keptTables) {
                ++m_tables;
                appendStartTag(m_out, node);
                return Done::KeptTable;
            }
            m_flattened = true;
            ++m_flatTables;
            return block(node);
        }
        if (isTablePart(tag)) {
            if (inKeptTable()) {
                appendStartTag(m_out, node);
                return Done::KeptPart;
            }
            if (tag == MyHTML_TAG_TR || tag == MyHTML_TAG_TD || tag == MyHTML_TAG_TH || tag == MyHTML_TAG_CAPTION)
                return block(node);
            return Done::Unwrapped;  // row groups hold nothing of their own
        }
        if (m_depth < m_maxDepth) {
            ++m_depth;
            appendStartTag(m_out, node);
            return Done::Kept;
        }
        m_flattened = true;
        return isBlock(tag) ? Done::UnwrappedBlock : Done::Unwrapped;
    }

    // Whether the element being entered sits right inside a kept table or a kept part of one.
    // Only there does a part of a table go out as one: an HTML page puts them nowhere else, but
    // SVG and MathML take any name anywhere (a "td" right inside <math>), and a rich-text parser
    // builds a table around a part it finds outside one, a table the bounds never counted.
    bool inKeptTable() const
    {
        return m_flatTables == 0 && !m_done.empty() && (m_done.back() == Done::KeptTable || m_done.back() == Done::KeptPart);
    }

    // A laid-flat table or part of one: a block while there is depth for it.
    Done block(const Node* node)
    {
        if (m_depth >= m_maxDepth)
            return Done::UnwrappedBlock;
        ++m_depth;
        appendFlatBlock(m_out, node);
        return tagOf(node) == MyHTML_TAG_TABLE ? Done::FlatTable : Done::FlatBlock;
    }

    void leave(const Node* node)
    {
        const Done done = m_done.back();
        m_done.pop_back();
        const myhtml_tag_id_t tag = tagOf(node);
        if (tag == MyHTML_TAG_TABLE && done != Done::KeptTable)
            --m_flatTables;
        switch (done) {
        case Done::Kept:
            --m_depth;
            appendEndTag(m_out, node);
            break;
        case Done::KeptTable:
            --m_tables;
            appendEndTag(m_out, node);
            break;
        case Done::KeptPart:
            appendEndTag(m_out, node);
            break;
        case Done::FlatTable:
        case Done::FlatBlock:
            --m_depth;
            m_out += "</div>";
            break;
        case Done::UnwrappedBlock:
            endLine();
            break;
        case Done::Unwrapped:
            break;
        }
        if (startsLine(done, tag))
            m_lineOpen = false;
    }

    const int m_keptTables;
    const int m_maxDepth;
    int m_tables = 0;      // tables kept around the node
    int m_flatTables = 0;  // tables laid flat around it
    int m_depth = 0;       // elements written around it, the parts of kept tables not counted
    bool m_lineOpen = false;  // text was written since the last break of a line
    bool m_flattened = false;
    std::vector<Done> m_done;
    std::string m_out;
};

// The page's text: blocks on lines of their own, runs of spaces as one outside preformatted text,
// at most `maxChars` characters (then "…").
class TextWriter {
public:
    explicit TextWriter(qsizetype maxChars) : m_maxChars(maxChars) {}

    void write(const Node* root)
    {
        traverse(root, [this](const Node* node) { return enter(node); }, [this](const Node* node) { leave(node); });
    }

    QString text() const
    {
        QString text = QString::fromUtf8(m_out).trimmed();
        if (m_cut)
            text += QChar(0x2026);
        return text;
    }
    bool cut() const { return m_cut; }

private:
    bool enter(const Node* node)
    {
        if (m_cut)
            return false;
        const myhtml_tag_id_t tag = tagOf(node);
        if (tag == MyHTML_TAG__TEXT) {
            append(shownText(textOf(node)));
            return false;
        }
        if (!isElement(node) || isHidden(tag) || tag == MyHTML_TAG_HEAD || tag == MyHTML_TAG_STYLE ||
            tag == MyHTML_TAG_TITLE)
            return false;
        if (tag == MyHTML_TAG_BR) {
            lineBreak(true);
            return false;
        }
        if (isBlock(tag))
            lineBreak(false);
        else if (tag == MyHTML_TAG_TD || tag == MyHTML_TAG_TH)
            space();
        if (keepsWhitespace(tag))
            ++m_preformatted;
        return !isVoid(tag);
    }

    void leave(const Node* node)
    {
        const myhtml_tag_id_t tag = tagOf(node);
        if (keepsWhitespace(tag))
            --m_preformatted;
        if (isBlock(tag))
            lineBreak(false);
    }

    void append(std::string_view text)
    {
        if (m_preformatted > 0) {
            put(text);
            return;
        }
        size_t i = 0;
        while (i < text.size()) {
            if (isSpace(text[i])) {
                space();
                while (i < text.size() && isSpace(text[i]))
                    ++i;
                continue;
            }
            const size_t start = i;
            while (i < text.size() && !isSpace(text[i]))
                ++i;
            put(text.substr(start, i - start));
        }
    }

    void space()
    {
        if (!m_out.empty() && m_out.back() != ' ' && m_out.back() != '\n')
            put(" ");
    }

    // A new line, unless the text is at the start of one; `always` for a <br>, which may leave an
    // empty line. Never more than one empty line in a row.
    void lineBreak(bool always)
    {
        while (!m_out.empty() && m_out.back() == ' ')
            m_out.pop_back();
        if (m_out.empty())
            return;
        const bool atLineStart = m_out.back() == '\n';
        const bool afterEmptyLine = m_out.size() >= 2 && m_out[m_out.size() - 2] == '\n' && atLineStart;
        if ((!atLineStart || always) && !afterEmptyLine)
            put("\n");
    }

    void put(std::string_view text)
    {
        // Counted in bytes, which is never fewer than the characters they make.
        const size_t room = static_cast<size_t>(std::max<qsizetype>(0, m_maxChars)) - std::min(m_out.size(), static_cast<size_t>(m_maxChars));
        if (text.size() <= room) {
            m_out += text;
            return;
        }
        size_t end = room;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;  // not inside a character
        m_out.append(text.substr(0, end));
        m_cut = true;
    }

    const qsizetype m_maxChars;
    int m_preformatted = 0;
    bool m_cut = false;
    std::string m_out;
};

RichText asText(const Node* root, const RichTextLimits& limits)
{
    RichText result;
    result.kind = RichText::Kind::Text;
    if (!root)
        return result;
    TextWriter writer(limits.maxTextChars);
    writer.write(root);
    result.content = writer.text();
    result.textCut = writer.cut();
    return result;
}

}  // namespace

RichText boundForRichText(const QString& html, const RichTextLimits& limits)
{
    const QByteArray bytes = html.toUtf8();
    const Result<Document> document = Document::parse(bytes);
    const Node* root = document ? detail::nodeOf(document->root()) : nullptr;
    if (!root) {
        // Nothing a parser can read: the characters as they are, but for the controls drawn as
        // nothing.
        const std::string shown = shownText(bytes.toStdString());
        const QString text = QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size()));
        RichText result;
        result.kind = RichText::Kind::Text;
        result.content = text.left(limits.maxTextChars);
        result.textCut = text.size() > limits.maxTextChars;
        return result;
    }
    if (bytes.size() > limits.maxBytes)
        return asText(root, limits);

    const Work work = measure(root, std::max(1, limits.maxDepth));
    int kept = std::max(0, limits.maxTableDepth);
    while (kept >= 0 && work.cost(kept) > limits.layoutBudget)
        --kept;
    if (kept < 0)
        return asText(root, limits);

    Writer writer(kept, std::max(1, limits.maxDepth));
    const std::string page = writer.write(root);
    RichText result;
    result.content = QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
    result.flattened = writer.flattened();
    const int deepest = static_cast<int>(work.levels.size()) - 1;
    result.tableDepth = std::min(kept, std::max(0, deepest));
    result.layoutWork = work.cost(kept);
    return result;
}

}  // namespace platform::html
