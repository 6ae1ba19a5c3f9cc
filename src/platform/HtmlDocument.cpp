#include "platform/HtmlDocument.h"

#include "platform/HtmlNesting.h"
#include "platform/HtmlTree.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>

#include <myhtml/myhtml.h>
#include <myhtml/tag.h>
#include <myhtml/token.h>
#include <myhtml/tree.h>

namespace platform::html {

namespace detail {

// myhtml's parser object holds fixed tables; a tree holds the pools its page's records are cut
// from. One parser serves each thread, and it keeps the tree of the thread's last page for the
// next one: the pools are then reused as they are instead of being allocated (and their pages
// faulted in) afresh for every page. A page is only ever parsed on the thread whose parser built
// its tree; the finished tree belongs to its document alone, which may be read and freed on any
// thread. The parser lives as long as its thread or any tree built with it, whichever is longer.
class ThreadParser {
public:
    ThreadParser(const ThreadParser&) = delete;
    ThreadParser& operator=(const ThreadParser&) = delete;
    ~ThreadParser()
    {
        if (m_kept)
            myhtml_tree_destroy(m_kept);
        if (m_parser)
            myhtml_destroy(m_parser);
    }

    // This thread's parser, made on first use; null when myhtml cannot start.
    static std::shared_ptr<ThreadParser> current()
    {
        thread_local std::shared_ptr<ThreadParser> mine;
        if (!mine) {
            std::shared_ptr<ThreadParser> made(new ThreadParser);
            if (made->m_parser)
                mine = std::move(made);
        }
        return mine;
    }

    // An empty tree for a page, on this parser's own thread: the kept one when there is one.
    // Null when myhtml fails.
    myhtml_tree_t* takeTree()
    {
        myhtml_tree_t* tree = nullptr;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            std::swap(tree, m_kept);
        }
        if (tree) {
            myhtml_tree_clean(tree);
            return tree;
        }
        tree = myhtml_tree_create();
        if (tree && myhtml_tree_init(tree, m_parser) != MyHTML_STATUS_OK) {
            myhtml_tree_destroy(tree);
            tree = nullptr;
        }
        return tree;
    }

    // A tree of this parser that is no longer read, from any thread: kept for the thread's next
    // page when `keep` and none is kept yet, freed otherwise.
    void giveBack(myhtml_tree_t* tree, bool keep)
    {
        if (keep) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_kept) {
                m_kept = tree;
                return;
            }
        }
        myhtml_tree_destroy(tree);
    }

private:
    ThreadParser() : m_parser(myhtml_create())
    {
        if (m_parser && myhtml_init(m_parser, MyHTML_OPTIONS_PARSE_MODE_SINGLE, 1, 0) != MyHTML_STATUS_OK) {
            myhtml_destroy(m_parser);
            m_parser = nullptr;
        }
    }

    myhtml_t* m_parser = nullptr;
    std::mutex m_mutex;
    myhtml_tree_t* m_kept = nullptr;
};

// A tree's pools keep the size its largest page needed. The tree of a page larger than this is
// freed rather than kept, so no thread holds on to what one very large page took (a number page
// of a hundred messages is under a third of it).
constexpr qsizetype kKeptTreeMaxPageBytes = 256 * 1024;

// The parsed tree together with the text it was parsed from (tag names as written are read back
// from it) and the parser that built it. The tree is this document's alone and goes back to its
// parser in one step when the document and every element taken from it are gone.
struct DocumentData {
    QByteArray bytes;  // never modified, so never detached from the caller's shared buffer
    std::shared_ptr<ThreadParser> parser;
    myhtml_tree_t* tree = nullptr;
    bool parsed = false;
    std::vector<myhtml_tag_id_t> nonAsciiTags;  // ids of the page's tag names with non-ASCII bytes

    DocumentData() = default;
    DocumentData(const DocumentData&) = delete;
    DocumentData& operator=(const DocumentData&) = delete;
    ~DocumentData()
    {
        if (tree)
            parser->giveBack(tree, parsed && bytes.size() <= kKeptTreeMaxPageBytes);
    }
};

// Holds the tree builder's open elements to the depth bound while it parses, whatever the
// nesting scan made of the page: the scan follows the tokenizer and the tree builder only as far
// as a byte scan can, and where it takes markup for text (or text for markup) the builder may
// keep opening elements it never counted. Before each token, elements open past the bound are
// closed as an end tag would close them (markers and template modes with them, and the insertion
// mode reset from what stays open), so no token costs the builder more than the bound, and the
// parse stays linear in the page's size.
class DepthGuard {
public:
    DepthGuard(myhtml_tree_t* tree, size_t maxOpen) : m_tree(tree), m_maxOpen(std::max<size_t>(maxOpen, 4))
    {
        myhtml_callback_before_token_done_set(m_tree, &DepthGuard::beforeToken, this);
    }
    ~DepthGuard() { myhtml_callback_before_token_done_set(m_tree, nullptr, nullptr); }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

    // How many elements were closed early, for tests and benchmarks.
    size_t closed() const { return m_closed; }

private:
    static void* beforeToken(myhtml_tree_t* tree, myhtml_token_node_t*, void* ctx)
    {
        auto* self = static_cast<DepthGuard*>(ctx);
        if (tree->open_elements->length > self->m_maxOpen)
            self->closeToBound();
        return ctx;
    }

    void closeToBound()
    {
        // Raw text and the text of a table are taken whole before anything else is opened.
        if (m_tree->insert_mode == MyHTML_INSERTION_MODE_TEXT || m_tree->insert_mode == MyHTML_INSERTION_MODE_IN_TABLE_TEXT)
            return;
        while (m_tree->open_elements->length > m_maxOpen - 1) {
            const Node* current = m_tree->open_elements->list[m_tree->open_elements->length - 1];
            myhtml_tree_open_elements_pop(m_tree);
            ++m_closed;
            if (current->ns != MyHTML_NAMESPACE_HTML)
                continue;
            switch (current->tag_id) {
            case MyHTML_TAG_TEMPLATE:
                if (myhtml_tree_template_insertion_length(m_tree) > 0)
                    myhtml_tree_template_insertion_pop(m_tree);
                [[fallthrough]];
            case MyHTML_TAG_TD: case MyHTML_TAG_TH: case MyHTML_TAG_CAPTION: case MyHTML_TAG_APPLET:
            case MyHTML_TAG_MARQUEE: case MyHTML_TAG_OBJECT:
                myhtml_tree_active_formatting_up_to_last_marker(m_tree);
                break;
            default:
                break;
            }
        }
        myhtml_tree_reset_insertion_mode_appropriately(m_tree);
    }

    myhtml_tree_t* m_tree;
    size_t m_maxOpen;
    size_t m_closed = 0;
};

// Lays the tree flat below `maxDepth` (elements, <html> the first): the children of an element
// at that depth that holds elements are moved out, in order, to stand right after it, and so on
// down, so every node keeps its place in document order. The builder can still deepen a subtree
// the guard no longer sees (misnested formatting moves whole subtrees under new elements); this
// makes the bound hold for every tree all the same. Linear: each node moves at most once.
size_t flattenBelow(Node* html, int maxDepth)
{
    size_t moved = 0;
    int depth = 0;
    walk(
        html,
        [&](const Node* node) {
            if (!isElement(node))
                return Visit::Skip;
            if (++depth < maxDepth)
                return Visit::Descend;
            bool holdsElements = false;
            for (const Node* child = firstChild(node); child && !holdsElements; child = nextSibling(child))
                holdsElements = isElement(child);
            if (holdsElements) {
                auto* at = const_cast<Node*>(node);
                Node* anchor = at;
                while (Node* child = firstChild(at)) {
                    myhtml_tree_node_remove(child);
                    myhtml_tree_node_insert_after(anchor, child);
                    anchor = child;
                    ++moved;
                }
            }
            return Visit::Descend;  // nothing left below: left at once, at the same depth
        },
        [&](const Node*) { --depth; });
    return moved;
}

}  // namespace detail

namespace {

using detail::firstChild;
using detail::isElement;
using detail::nextSibling;
using detail::Node;
using detail::parentOf;
using detail::tagOf;
using detail::Visit;
using detail::walk;

myhtml_tree_attr_t* firstAttribute(const Node* node)
{
    return node->token ? node->token->attr_first : nullptr;
}

myhtml_tree_attr_t* nextAttribute(const myhtml_tree_attr_t* attribute)
{
    return attribute->next;
}

std::string_view stringOf(const mycore_string_t& text)
{
    return text.data ? std::string_view(text.data, text.length) : std::string_view();
}

std::string_view attributeName(const myhtml_tree_attr_t* attribute)
{
    return stringOf(attribute->key);
}

std::string_view attributeValue(const myhtml_tree_attr_t* attribute)
{
    return stringOf(attribute->value);
}

// The text of a text or comment node.
std::string_view nodeText(const Node* node)
{
    return node->token ? stringOf(node->token->str) : std::string_view();
}

// Per byte: whether it is ASCII whitespace, and whether it ends a run of visible text (ASCII
// whitespace, or the lead byte of U+00A0 no-break space or of U+FEFF).
enum ByteClass : unsigned char { kWhitespace = 1, kEndsTextRun = 2 };
constexpr std::array<unsigned char, 256> kByteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const unsigned char c : {' ', '\t', '\n', '\r', '\f'})
        classes[c] = kWhitespace | kEndsTextRun;
    classes[0xC2] = kEndsTextRun;
    classes[0xEF] = kEndsTextRun;
    return classes;
}();

bool isAsciiWhitespace(char c)
{
    return kByteClasses[static_cast<unsigned char>(c)] & kWhitespace;
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// Whether some byte of `s` passes `test`, which looks at eight bytes at a time and then at the
// rest one by one (class values and tag names are short, and read for many elements).
template <class WordTest, class ByteTest>
bool anyByte(std::string_view s, WordTest&& wordTest, ByteTest&& byteTest)
{
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (wordTest(word))
            return true;
    }
    for (; i < s.size(); ++i) {
        if (byteTest(static_cast<unsigned char>(s[i])))
            return true;
    }
    return false;
}

bool isAscii(std::string_view s)
{
    return !anyByte(
        s, [](std::uint64_t word) { return (word & kHighBits) != 0; }, [](unsigned char c) { return c >= 0x80; });
}

// Whether `s` holds an upper-case ASCII letter or a byte that is not ASCII at all.
bool hasUpperOrNonAscii(std::string_view s)
{
    return anyByte(
        s,
        [](std::uint64_t word) {
            if (word & kHighBits)
                return true;
            // Every byte is below 0x80 here, so no addition carries into the next byte: the
            // high bit of a byte says whether it is at least 'A', and at least '[' (past 'Z').
            const std::uint64_t fromA = word + kOnes * (0x80 - 'A');
            const std::uint64_t pastZ = word + kOnes * (0x80 - 'Z' - 1);
            return (fromA & ~pastZ & kHighBits) != 0;
        },
        [](unsigned char c) { return c >= 0x80 || (c >= 'A' && c <= 'Z'); });
}

// `lowered` must already be lower-case ASCII.
bool asciiEqualsLowered(std::string_view text, std::string_view lowered)
{
    if (text.size() != lowered.size())
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (asciiLower(text[i]) != lowered[i])
            return false;
    }
    return true;
}

// A value compared, letter case ignored, against many UTF-8 strings of the tree. When both
// sides are ASCII the comparison is byte-wise and allocates nothing; anything else goes through
// Qt's Unicode case folding, which also catches non-ASCII letters that fold to ASCII (the
// Kelvin sign folds to "k").
class CaselessValue {
public:
    explicit CaselessValue(const QString& value) : m_text(value)
    {
        m_folded.reserve(static_cast<size_t>(value.size()));
        for (const QChar c : value) {
            const char16_t u = c.unicode();
            if (u >= 0x80) {
                m_foldIsAscii = false;
                break;
            }
            m_folded.push_back(asciiLower(static_cast<char>(u)));
            m_hasAsciiWhitespace = m_hasAsciiWhitespace || isAsciiWhitespace(static_cast<char>(u));
        }
        if (!m_foldIsAscii)
            foldUnicode();
    }

    bool hasAsciiWhitespace() const { return m_hasAsciiWhitespace; }
    // The case-folded value when it is all ASCII; empty otherwise.
    bool foldIsAscii() const { return m_foldIsAscii; }
    std::string_view folded() const { return m_folded; }

    bool matches(std::string_view text) const
    {
        if (m_foldIsAscii && text.size() == m_folded.size() && asciiEqualsLowered(text, m_folded))
            return true;
        if (isAscii(text))
            return false;
        return matchesUnicode(text);
    }

    // The slow path, for text with non-ASCII characters.
    bool matchesUnicode(std::string_view text) const
    {
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                   .compare(m_text, Qt::CaseInsensitive)
            == 0;
    }

private:
    void foldUnicode()
    {
        m_foldIsAscii = true;
        m_folded.clear();
        m_hasAsciiWhitespace = false;
        for (const uint codePoint : m_text.toUcs4()) {
            const char32_t folded = QChar::toCaseFolded(static_cast<char32_t>(codePoint));
            if (folded >= 0x80) {
                m_foldIsAscii = false;
                m_folded.clear();
            } else if (m_foldIsAscii) {
                m_folded.push_back(static_cast<char>(folded));
            }
            if (codePoint < 0x80 && isAsciiWhitespace(static_cast<char>(codePoint)))
                m_hasAsciiWhitespace = true;
        }
    }

    QString m_text;
    std::string m_folded;
    bool m_foldIsAscii = true;
    bool m_hasAsciiWhitespace = false;
};

template <class Match>
std::vector<Node*> collect(const Node* start, Match&& match)
{
    std::vector<Node*> found;
    found.reserve(16);
    walk(
        start,
        [&](const Node* node) {
            if (!isElement(node))
                return Visit::Skip;
            if (match(node))
                found.push_back(const_cast<Node*>(node));
            return Visit::Descend;
        },
        [](const Node*) {});
    return found;
}

// The tag name: the parser's own (lower-case) for the tags it knows, else as written in the page.
std::string_view tagNameOf(const Node* node, const detail::DocumentData& doc)
{
    const myhtml_tag_id_t id = tagOf(node);
    if (id >= MyHTML_TAG_LAST_ENTRY) {
        const myhtml_position_t written = myhtml_node_raw_position(const_cast<Node*>(node));
        if (written.length > 0 && written.begin + written.length <= static_cast<size_t>(doc.bytes.size()))
            return {doc.bytes.constData() + written.begin, written.length};
    }
    size_t length = 0;
    const char* name = myhtml_tag_name_by_id(doc.tree, id, &length);
    return name ? std::string_view(name, length) : std::string_view();
}

myhtml_tree_attr_t* findAttribute(const Node* node, const CaselessValue& name)
{
    for (myhtml_tree_attr_t* attribute = firstAttribute(node); attribute; attribute = nextAttribute(attribute)) {
        if (name.matches(attributeName(attribute)))
            return attribute;
    }
    return nullptr;
}

// Attribute lookup by a lower-case ASCII name (the parser lower-cases attribute names). Names
// are short: compared in place rather than through a library call each.
template <size_t N>
myhtml_tree_attr_t* findLoweredAttribute(const Node* node, const char (&lowered)[N])
{
    for (myhtml_tree_attr_t* attribute = firstAttribute(node); attribute; attribute = nextAttribute(attribute)) {
        const std::string_view name = attributeName(attribute);
        if (name.size() == N - 1 && std::equal(name.begin(), name.end(), lowered))
            return attribute;
    }
    return nullptr;
}

// Unicode matches for text with non-ASCII characters: the whole value, or one of its names.
bool classMatchesUnicode(std::string_view classes, const CaselessValue& wanted, bool byName)
{
    if (wanted.matchesUnicode(classes))
        return true;
    if (!byName)
        return false;
    size_t i = 0;
    while (i < classes.size()) {
        while (i < classes.size() && isAsciiWhitespace(classes[i]))
            ++i;
        const size_t begin = i;
        while (i < classes.size() && !isAsciiWhitespace(classes[i]))
            ++i;
        const std::string_view name = classes.substr(begin, i - begin);
        if (!name.empty() && !isAscii(name) && wanted.matchesUnicode(name))
            return true;
    }
    return false;
}

using TagSet = std::array<bool, MyHTML_TAG_LAST_ENTRY>;

template <size_t N>
constexpr TagSet tagSet(const myhtml_tag_id_t (&tags)[N])
{
    TagSet set{};
    for (const myhtml_tag_id_t tag : tags)
        set[tag] = true;
    return set;
}

// Elements whose boundaries separate words in the visible text.
constexpr myhtml_tag_id_t kBreakingTags[] = {
    MyHTML_TAG_HTML,     MyHTML_TAG_HEAD,       MyHTML_TAG_TITLE,    MyHTML_TAG_BODY,
    MyHTML_TAG_ADDRESS,  MyHTML_TAG_ARTICLE,    MyHTML_TAG_ASIDE,    MyHTML_TAG_BLOCKQUOTE,
    MyHTML_TAG_BR,       MyHTML_TAG_CAPTION,    MyHTML_TAG_CENTER,   MyHTML_TAG_DD,
    MyHTML_TAG_DETAILS,  MyHTML_TAG_DIR,        MyHTML_TAG_DIV,      MyHTML_TAG_DL,
    MyHTML_TAG_DT,       MyHTML_TAG_FIELDSET,   MyHTML_TAG_FIGCAPTION, MyHTML_TAG_FIGURE,
    MyHTML_TAG_FOOTER,   MyHTML_TAG_FORM,       MyHTML_TAG_FRAMESET, MyHTML_TAG_H1,
    MyHTML_TAG_H2,       MyHTML_TAG_H3,         MyHTML_TAG_H4,       MyHTML_TAG_H5,
    MyHTML_TAG_H6,       MyHTML_TAG_HEADER,     MyHTML_TAG_HGROUP,   MyHTML_TAG_HR,
    MyHTML_TAG_LEGEND,   MyHTML_TAG_LI,         MyHTML_TAG_LISTING,  MyHTML_TAG_MAIN,
    MyHTML_TAG_MENU,     MyHTML_TAG_NAV,        MyHTML_TAG_OL,       MyHTML_TAG_OPTGROUP,
    MyHTML_TAG_OPTION,   MyHTML_TAG_P,          MyHTML_TAG_PLAINTEXT, MyHTML_TAG_PRE,
    MyHTML_TAG_SECTION,  MyHTML_TAG_SUMMARY,    MyHTML_TAG_TABLE,    MyHTML_TAG_TBODY,
    MyHTML_TAG_TD,       MyHTML_TAG_TFOOT,      MyHTML_TAG_TH,       MyHTML_TAG_THEAD,
    MyHTML_TAG_TR,       MyHTML_TAG_UL,         MyHTML_TAG_XMP,
};
constexpr TagSet kBreaking = tagSet(kBreakingTags);

// Elements whose content is never visible text.
constexpr myhtml_tag_id_t kHiddenTags[] = {MyHTML_TAG_SCRIPT, MyHTML_TAG_STYLE, MyHTML_TAG_TEMPLATE,
                                           MyHTML_TAG_NOSCRIPT};
constexpr TagSet kHidden = tagSet(kHiddenTags);

constexpr myhtml_tag_id_t kVoidTags[] = {MyHTML_TAG_AREA,  MyHTML_TAG_BASE, MyHTML_TAG_BR,     MyHTML_TAG_COL,
                                         MyHTML_TAG_EMBED, MyHTML_TAG_HR,   MyHTML_TAG_IMG,    MyHTML_TAG_INPUT,
                                         MyHTML_TAG_LINK,  MyHTML_TAG_META, MyHTML_TAG_SOURCE, MyHTML_TAG_TRACK,
                                         MyHTML_TAG_WBR};
constexpr TagSet kVoid = tagSet(kVoidTags);

// Content of these is written as it is, never escaped.
constexpr myhtml_tag_id_t kRawTextTags[] = {MyHTML_TAG_SCRIPT, MyHTML_TAG_STYLE};
constexpr TagSet kRawText = tagSet(kRawTextTags);

bool inSet(const TagSet& set, myhtml_tag_id_t tag)
{
    return tag < set.size() && set[tag];
}

// Visible text taken from one element (or one list of elements) stops at this many bytes: a
// page that nests its elements deeply cannot make every element's text the whole page.
constexpr size_t kMaxTextBytes = 16 * 1024;

// Appends normalised visible text to `out`: whitespace runs collapse to one space, with none
// before or after what this builder appends; it stops taking text at kMaxTextBytes of `out`.
class TextBuilder {
public:
    explicit TextBuilder(std::string& out) : m_out(out), m_start(out.size()) {}

    void separate() { m_pendingSpace = true; }
    bool full() const { return m_out.size() >= kMaxTextBytes; }

    void append(std::string_view text)
    {
        size_t i = 0;
        const size_t n = text.size();
        while (i < n && !full()) {
            const char c = text[i];
            if (isAsciiWhitespace(c)) {
                m_pendingSpace = true;
                ++i;
                continue;
            }
            if (c == '\xC2' && i + 1 < n && text[i + 1] == '\xA0') {  // U+00A0 no-break space
                m_pendingSpace = true;
                i += 2;
                continue;
            }
            // U+FEFF (a byte-order mark copied into the text, or the old zero-width no-break
            // space) shows nothing: it stays where it joins on to a word before it and goes
            // anywhere else. A text that started with it would lose it when read as UTF-8 and
            // keep the space after it.
            if (c == '\xEF' && i + 2 < n && text[i + 1] == '\xBB' && text[i + 2] == '\xBF') {
                if (!m_pendingSpace && m_out.size() > m_start)
                    m_out.append(text.data() + i, 3);
                i += 3;
                continue;
            }
            size_t end = i + 1;
            while (end < n && !(kByteClasses[static_cast<unsigned char>(text[end])] & kEndsTextRun))
                ++end;
            if (m_pendingSpace && m_out.size() > m_start)
                m_out.push_back(' ');
            m_pendingSpace = false;
            m_out.append(text.data() + i, end - i);
            i = end;
        }
        if (m_out.size() > kMaxTextBytes)
            m_out.resize(utf8Boundary(m_out, kMaxTextBytes));
    }

private:
    // The largest length up to `limit` that does not cut a UTF-8 sequence.
    static size_t utf8Boundary(const std::string& text, size_t limit)
    {
        size_t end = limit;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        return end;
    }

    std::string& m_out;
    size_t m_start;
    bool m_pendingSpace = false;
};

void appendVisibleText(std::string& out, const Node* start)
{
    TextBuilder builder(out);
    walk(
        start,
        [&](const Node* node) {
            if (builder.full())
                return Visit::Stop;
            const myhtml_tag_id_t tag = tagOf(node);
            if (tag == MyHTML_TAG__TEXT) {
                builder.append(nodeText(node));
                return Visit::Skip;
            }
            if (tag < MyHTML_TAG_A || inSet(kHidden, tag))
                return Visit::Skip;
            if (inSet(kBreaking, tag))
                builder.separate();
            return Visit::Descend;
        },
        [&](const Node* node) {
            if (inSet(kBreaking, tagOf(node)))
                builder.separate();
        });
}

// Bytes that may need escaping in text or attribute values.
constexpr std::array<bool, 256> kMayEscape = [] {
    std::array<bool, 256> may{};
    for (const char c : std::string_view("&\"<>\xC2"))
        may[static_cast<unsigned char>(c)] = true;
    return may;
}();

void appendEscaped(std::string& out, std::string_view text, bool attributeValue)
{
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (!kMayEscape[static_cast<unsigned char>(c)])
            continue;
        const char* replacement = nullptr;
        size_t consumed = 1;
        switch (c) {
        case '&':
            replacement = "&amp;";
            break;
        case '"':
            if (attributeValue)
                replacement = "&quot;";
            break;
        case '<':
            if (!attributeValue)
                replacement = "&lt;";
            break;
        case '>':
            if (!attributeValue)
                replacement = "&gt;";
            break;
        case '\xC2':
            if (i + 1 < text.size() && text[i + 1] == '\xA0') {
                replacement = "&nbsp;";
                consumed = 2;
            }
            break;
        default:
            break;
        }
        if (!replacement)
            continue;
        out.append(text.data() + runStart, i - runStart);
        out.append(replacement);
        i += consumed - 1;
        runStart = i + 1;
    }
    out.append(text.data() + runStart, text.size() - runStart);
}

std::string_view attributePrefix(myhtml_tree_attr_t* attribute)
{
    switch (attribute->ns) {
    case MyHTML_NAMESPACE_XLINK:
        return "xlink:";
    case MyHTML_NAMESPACE_XML:
        return "xml:";
    case MyHTML_NAMESPACE_XMLNS:
        return attributeName(attribute) == "xmlns" ? std::string_view() : std::string_view("xmlns:");
    default:
        break;
    }
    return {};
}

void appendStartTag(std::string& out, const Node* node, const detail::DocumentData& doc)
{
    out.push_back('<');
    out.append(tagNameOf(node, doc));
    for (myhtml_tree_attr_t* attribute = firstAttribute(node); attribute; attribute = nextAttribute(attribute)) {
        out.push_back(' ');
        out.append(attributePrefix(attribute));
        out.append(attributeName(attribute));
        out.append("=\"");
        appendEscaped(out, attributeValue(attribute), true);
        out.push_back('"');
    }
    out.push_back('>');
}

QString fromUtf8(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

Error emptySelectorError()
{
    return Error{QStringLiteral("The selector value is empty")};
}

// Whether `needle` (not empty) stands in `classes` as one of its whitespace-separated names.
bool holdsName(std::string_view classes, std::string_view needle)
{
    for (size_t at = classes.find(needle); at != std::string_view::npos; at = classes.find(needle, at + 1)) {
        const size_t end = at + needle.size();
        if ((at == 0 || isAsciiWhitespace(classes[at - 1])) && (end == classes.size() || isAsciiWhitespace(classes[end])))
            return true;
    }
    return false;
}

// An element's class attribute, prepared once for several queries. A value of lower-case ASCII
// (the usual case) is matched byte for byte; any other is split into its names, once.
class ClassNames {
public:
    void reset(std::string_view classes)
    {
        m_whole = classes;
        m_plain = !hasUpperOrNonAscii(classes);
        m_split = false;
    }

    std::string_view whole() const { return m_whole; }
    // Lower-case ASCII only.
    bool plain() const { return m_plain; }

    // For values that are not plain.
    bool ascii() const
    {
        split();
        return m_ascii;
    }
    const std::vector<std::string_view>& names() const
    {
        split();
        return m_names;
    }

private:
    void split() const
    {
        if (m_split)
            return;
        m_split = true;
        m_names.clear();
        unsigned char seen = 0;
        size_t i = 0;
        const size_t n = m_whole.size();
        while (i < n) {
            while (i < n && isAsciiWhitespace(m_whole[i]))
                ++i;
            const size_t begin = i;
            while (i < n && !isAsciiWhitespace(m_whole[i]))
                seen |= static_cast<unsigned char>(m_whole[i++]);
            if (i > begin)
                m_names.push_back(m_whole.substr(begin, i - begin));
        }
        m_ascii = seen < 0x80;
    }

    std::string_view m_whole;
    bool m_plain = true;
    mutable bool m_split = false;
    mutable bool m_ascii = true;
    mutable std::vector<std::string_view> m_names;
};

// The element's class attribute prepared in `scratch`; null when it has none.
const ClassNames* classNamesOf(const Node* node, ClassNames& scratch)
{
    myhtml_tree_attr_t* attribute = findLoweredAttribute(node, "class");
    if (!attribute)
        return nullptr;
    scratch.reset(attributeValue(attribute));
    return &scratch;
}

// Whether an element is selected by a query; built once per selection.
class Matcher {
public:
    static Result<Matcher> make(const Query& query, const detail::DocumentData* doc)
    {
        const QString value = query.kind == Query::Kind::Class ? query.value : query.value.trimmed();
        if (value.isEmpty())
            return emptySelectorError();
        Matcher m(query.kind, value);
        if (query.kind == Query::Kind::Tag && doc) {
            // Tag names are compared letter case ignored. The parser lowers only ASCII letters of
            // a name: known tags and the page's names it lowered to the value are found by the
            // id the tree gave that name; a name with other letters (U+212A KELVIN SIGN folds to
            // "k") by its text, among the few such names of the page.
            const QByteArray lowered = m.m_value.foldIsAscii() ? QByteArray(m.m_value.folded().data(),
                                                                             static_cast<qsizetype>(m.m_value.folded().size()))
                                                               : value.toUtf8();
            const myhtml_tag_id_t id = myhtml_tag_id_by_name(doc->tree, lowered.constData(), static_cast<size_t>(lowered.size()));
            if (id >= MyHTML_TAG_A)
                m.m_tags.push_back(id);
            for (const myhtml_tag_id_t other : doc->nonAsciiTags) {
                size_t length = 0;
                const char* name = myhtml_tag_name_by_id(doc->tree, other, &length);
                if (other != id && name && m.m_value.matchesUnicode(std::string_view(name, length)))
                    m.m_tags.push_back(other);
            }
        }
        return m;
    }

    bool byClass() const { return m_kind == Query::Kind::Class; }

    // Whether `node` is selected; `classes` is its class attribute prepared by classNamesOf.
    bool operator()(const Node* node, const ClassNames* classes) const
    {
        switch (m_kind) {
        case Query::Kind::Class:
            return classes && matchesClass(*classes);
        case Query::Kind::Tag:
            return std::find(m_tags.begin(), m_tags.end(), tagOf(node)) != m_tags.end();
        case Query::Kind::Attribute:
            return findAttribute(node, m_value) != nullptr;
        }
        return false;
    }

    // Whether the class attribute, letter case ignored, equals the value as a whole or holds it
    // as one of its names.
    bool matchesClass(const ClassNames& classes) const
    {
        // A class name never holds whitespace, so a value with whitespace can only match whole.
        const bool byName = !m_value.hasAsciiWhitespace();
        const std::string_view whole = classes.whole();
        if (!m_value.foldIsAscii()) {
            // The value folds to non-ASCII text, which ASCII text never equals.
            return !classes.plain() && !classes.ascii() && classMatchesUnicode(whole, m_value, byName);
        }
        // The folded value is lower-case ASCII: a plain class value matches it byte for byte.
        const std::string_view folded = m_value.folded();
        if (classes.plain())
            return byName ? holdsName(whole, folded) : whole == folded;
        // Simple case folding maps one character to one character, and a non-ASCII character
        // takes at least two bytes: text that matches the ASCII value is never shorter than it,
        // and is exactly as long only when it is ASCII too.
        if (whole.size() <= folded.size())
            return whole.size() == folded.size() && asciiEqualsLowered(whole, folded);
        if (byName) {
            for (const std::string_view name : classes.names())
                if (name.size() == folded.size() && asciiEqualsLowered(name, folded))
                    return true;
        }
        return !classes.ascii() && classMatchesUnicode(whole, m_value, byName);
    }

private:
    Matcher(Query::Kind kind, const QString& value) : m_kind(kind), m_value(value) {}

    Query::Kind m_kind;
    CaselessValue m_value;
    std::vector<myhtml_tag_id_t> m_tags;  // the ids of the tag names that equal the value
};

// The answers of a walk's class queries for the class values it has met. A page repeats the same
// few class values on every entry, so each distinct value is matched once; met again, it is
// recognised by its bytes.
class ClassAnswers {
public:
    // At most 64 queries, all by class.
    explicit ClassAnswers(std::vector<const Matcher*> queries) : m_queries(std::move(queries)) {}

    // Bit k: whether query k selects an element whose class attribute is `classes`.
    std::uint64_t of(std::string_view classes)
    {
        Slot& slot = m_slots[slotOf(classes)];
        if (slot.filled && slot.classes.size() == classes.size() &&
            std::equal(classes.begin(), classes.end(), slot.classes.begin()))
            return slot.answers;
        m_names.reset(classes);
        std::uint64_t answers = 0;
        for (size_t k = 0; k < m_queries.size(); ++k)
            if (m_queries[k]->matchesClass(m_names))
                answers |= std::uint64_t(1) << k;
        slot = Slot{classes, answers, true};
        return answers;
    }

private:
    struct Slot {
        std::string_view classes;  // in the tree, which outlives the walk
        std::uint64_t answers = 0;
        bool filled = false;
    };
    static constexpr int kSlotBits = 5;

    // From the length and the first and last eight bytes; values that share them only take
    // each other's slot.
    static size_t slotOf(std::string_view classes)
    {
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        const size_t n = classes.size();
        if (n > 0)  // a bare `class` has no bytes at all, not even a place to copy none from
            std::memcpy(&head, classes.data(), std::min<size_t>(n, 8));
        if (n > 8)
            std::memcpy(&tail, classes.data() + n - 8, 8);
        const std::uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ULL) ^ n) * 0xFF51AFD7ED558CCDULL;
        return static_cast<size_t>(mixed >> (64 - kSlotBits));
    }

    std::vector<const Matcher*> m_queries;
    ClassNames m_names;
    std::array<Slot, size_t(1) << kSlotBits> m_slots{};
};

}  // namespace

// ---- Document --------------------------------------------------------------------------------

Result<Document> Document::parse(const QByteArray& utf8)
{
    return detail::parseWithNesting(utf8, detail::kMaxNesting);
}

Result<Document> detail::parseWithNesting(const QByteArray& utf8, int maxNesting, ParseCounts* counts)
{
    auto data = std::make_shared<detail::DocumentData>();
    // Sharing the caller's buffer is safe: it is never written through, and a writer on the
    // caller's side detaches first. Bytes the array does not own (QByteArray::fromRawData, which
    // reports no capacity) are copied, as the caller may free them while the tree lives.
    data->bytes = utf8;
    if (data->bytes.capacity() < data->bytes.size())
        data->bytes.detach();
    // A leading byte-order mark only says the page is UTF-8, as a browser's decoder takes it.
    if (data->bytes.startsWith("\xEF\xBB\xBF"))
        data->bytes = data->bytes.sliced(3);
    // Pages are read as UTF-8; anything else has its broken sequences replaced first.
    detail::NestingScan scan = detail::checkAndBoundNesting(data->bytes, maxNesting);
    if (!scan.validUtf8) {
        data->bytes = QString::fromUtf8(data->bytes).toUtf8();
        scan.bounded = detail::boundNesting(data->bytes, maxNesting);
    }
    if (scan.bounded)
        data->bytes = std::move(*scan.bounded);

    data->parser = detail::ThreadParser::current();
    data->tree = data->parser ? data->parser->takeTree() : nullptr;
    if (!data->tree)
        return Error{QStringLiteral("The HTML parser could not be started")};
    const int maxDepth = detail::treeDepthBound(maxNesting);
    bool parsed = false;
    size_t closedEarly = 0;
    {
        const detail::DepthGuard guard(data->tree, static_cast<size_t>(maxDepth));
        parsed = myhtml_parse(data->tree, MyENCODING_UTF_8, data->bytes.constData(), static_cast<size_t>(data->bytes.size())) ==
                 MyHTML_STATUS_OK;
        closedEarly = guard.closed();
    }
    myhtml_tree_node_t* html = parsed ? myhtml_tree_get_node_html(data->tree) : nullptr;
    if (!html)
        return Error{QStringLiteral("The page could not be parsed as HTML")};
    const size_t moved = detail::flattenBelow(html, maxDepth);
    for (size_t id = MyHTML_TAG_LAST_ENTRY; id < data->tree->tags->tags_count; ++id) {
        size_t length = 0;
        const char* name = myhtml_tag_name_by_id(data->tree, id, &length);
        if (name && !isAscii(std::string_view(name, length)))
            data->nonAsciiTags.push_back(static_cast<myhtml_tag_id_t>(id));
    }
    if (counts)
        *counts = {closedEarly, moved};
    data->parsed = true;
    return Document(std::move(data));
}

Element Document::root() const
{
    if (!m_data || !m_data->tree)
        return {};
    return Element(m_data, myhtml_tree_get_node_html(m_data->tree));
}

myhtml_tree_node* detail::nodeOf(const Element& element)
{
    return element.m_node;
}

// ---- Element ---------------------------------------------------------------------------------

QString Element::tagName() const
{
    if (!m_node || !isElement(m_node))
        return {};
    return fromUtf8(tagNameOf(m_node, *m_doc));
}

Result<Elements> Element::selectClass(const QString& className) const
{
    return select(Query{Query::Kind::Class, className});
}

Result<Elements> Element::selectTag(const QString& tag) const
{
    return select(Query{Query::Kind::Tag, tag});
}

Result<Elements> Element::selectAttribute(const QString& name) const
{
    return select(Query{Query::Kind::Attribute, name});
}

Result<Elements> Element::select(const Query& query) const
{
    Result<Matcher> matcher = Matcher::make(query, m_doc.get());
    if (!matcher)
        return matcher.error();
    Elements result;
    result.m_doc = m_doc;
    if (!m_node)
        return result;
    ClassNames names;
    const bool byClass = query.kind == Query::Kind::Class;
    result.m_nodes = collect(m_node, [&](const Node* node) {
        return matcher.value()(node, byClass ? classNamesOf(node, names) : nullptr);
    });
    return result;
}

Result<Entries> Element::selectEntries(const Query& entry, const QList<Query>& parts) const
{
    Result<Matcher> isEntry = Matcher::make(entry, m_doc.get());
    if (!isEntry)
        return isEntry.error();
    Entries result;
    result.partErrors.resize(parts.size());
    std::vector<Matcher> isPart;
    for (qsizetype k = 0; k < parts.size(); ++k) {
        Result<Matcher> matcher = Matcher::make(parts[k], m_doc.get());
        if (matcher) {
            isPart.push_back(std::move(matcher).value());
        } else {
            // A refused part selects nothing; the entry's matcher stands in its place unasked.
            result.partErrors[k] = matcher.error();
            isPart.push_back(isEntry.value());
        }
    }
    result.entries.m_doc = m_doc;
    result.parts.resize(parts.size());
    result.partOwner.resize(parts.size());
    for (Elements& list : result.parts)
        list.m_doc = m_doc;
    if (!m_node)
        return result;
    std::vector<Node*>& entries = result.entries.m_nodes;
    std::vector<qsizetype> open;  // the entries the walk is inside, innermost last

    // The entry query first, then the parts'. Those by class are answered together from the
    // element's class value, the others one by one.
    std::vector<const Matcher*> queries{&isEntry.value()};
    for (const Matcher& part : isPart)
        queries.push_back(&part);
    std::vector<const Matcher*> byClass;
    std::vector<int> classBit(queries.size(), -1);
    for (size_t q = 0; q < queries.size() && byClass.size() < 64; ++q) {
        if (queries[q]->byClass()) {
            classBit[q] = static_cast<int>(byClass.size());
            byClass.push_back(queries[q]);
        }
    }
    ClassAnswers answers(std::move(byClass));
    ClassNames names;
    const bool allByClass = std::find(classBit.begin(), classBit.end(), -1) == classBit.end();
    auto selects = [&](size_t q, const Node* node, myhtml_tree_attr_t* classAttribute, std::uint64_t classAnswers) {
        if (allByClass)  // the usual case: query q answers in bit q
            return ((classAnswers >> q) & 1) != 0;
        if (classBit[q] >= 0)
            return ((classAnswers >> classBit[q]) & 1) != 0;
        if (queries[q]->byClass()) {  // past the 64 answered together
            if (!classAttribute)
                return false;
            names.reset(attributeValue(classAttribute));
            return queries[q]->matchesClass(names);
        }
        return (*queries[q])(node, nullptr);
    };
    walk(
        m_node,
        [&](const Node* node) {
            if (!isElement(node))
                return Visit::Skip;
            // One look-up of the class attribute serves every query.
            myhtml_tree_attr_t* classAttribute = findLoweredAttribute(node, "class");
            const std::uint64_t classAnswers = classAttribute ? answers.of(attributeValue(classAttribute)) : 0;
            if (selects(0, node, classAttribute, classAnswers)) {
                open.push_back(static_cast<qsizetype>(entries.size()));
                entries.push_back(const_cast<Node*>(node));
            }
            for (size_t k = 0; k < isPart.size(); ++k) {
                if (result.partErrors[static_cast<qsizetype>(k)] || !selects(k + 1, node, classAttribute, classAnswers))
                    continue;
                result.parts[static_cast<qsizetype>(k)].m_nodes.push_back(const_cast<Node*>(node));
                result.partOwner[static_cast<qsizetype>(k)].push_back(open.empty() ? -1 : open.back());
            }
            return Visit::Descend;
        },
        [&](const Node* node) {
            if (!open.empty() && entries[static_cast<size_t>(open.back())] == node)
                open.pop_back();
        });
    return result;
}

Result<std::optional<Element>> Element::firstById(const QString& id) const
{
    if (id.isEmpty())
        return emptySelectorError();
    if (!m_node)
        return std::optional<Element>();
    const QByteArray wanted = id.toUtf8();
    const std::string_view wantedView(wanted.constData(), static_cast<size_t>(wanted.size()));
    const Node* found = nullptr;
    walk(
        m_node,
        [&](const Node* node) {
            if (!isElement(node))
                return Visit::Skip;
            myhtml_tree_attr_t* attribute = findLoweredAttribute(node, "id");
            if (attribute && attributeValue(attribute) == wantedView) {
                found = node;
                return Visit::Stop;
            }
            return Visit::Descend;
        },
        [](const Node*) {});
    if (!found)
        return std::optional<Element>();
    return std::optional<Element>(Element(m_doc, const_cast<Node*>(found)));
}

QString Element::text() const
{
    if (!m_node)
        return {};
    std::string out;
    appendVisibleText(out, m_node);
    return fromUtf8(out);
}

std::optional<QString> Element::attribute(const QString& name) const
{
    if (!m_node || !isElement(m_node) || name.isEmpty())
        return std::nullopt;
    myhtml_tree_attr_t* found = findAttribute(m_node, CaselessValue(name));
    if (!found)
        return std::nullopt;
    return fromUtf8(attributeValue(found));
}

bool Element::hasAttribute(const QString& name) const
{
    if (!m_node || !isElement(m_node) || name.isEmpty())
        return false;
    return findAttribute(m_node, CaselessValue(name)) != nullptr;
}

void Element::appendStartTagUtf8(std::string& out) const
{
    if (m_node && isElement(m_node))
        appendStartTag(out, m_node, *m_doc);
}

QString Element::outerHtml() const
{
    if (!m_node)
        return {};
    std::string out;
    out.reserve(256);
    const detail::DocumentData& doc = *m_doc;
    walk(
        m_node,
        [&](const Node* node) {
            const myhtml_tag_id_t tag = tagOf(node);
            if (tag == MyHTML_TAG__TEXT) {
                const Node* parent = parentOf(node);
                if (parent && inSet(kRawText, tagOf(parent)))
                    out.append(nodeText(node));
                else
                    appendEscaped(out, nodeText(node), false);
                return Visit::Skip;
            }
            if (tag == MyHTML_TAG__COMMENT) {
                out.append("<!--");
                out.append(nodeText(node));
                out.append("-->");
                return Visit::Skip;
            }
            if (tag < MyHTML_TAG_A)
                return Visit::Skip;
            appendStartTag(out, node, doc);
            return Visit::Descend;
        },
        [&](const Node* node) {
            if (inSet(kVoid, tagOf(node)))
                return;
            out.append("</");
            out.append(tagNameOf(node, doc));
            out.push_back('>');
        });
    return fromUtf8(out);
}

// ---- Elements --------------------------------------------------------------------------------

QString Elements::text() const
{
    std::string out;
    for (size_t i = 0; i < m_nodes.size() && out.size() < kMaxTextBytes; ++i) {
        if (i > 0)
            out.push_back(' ');
        appendVisibleText(out, m_nodes[i]);
    }
    return fromUtf8(out);
}

void Elements::appendUtf8Text(std::string& out, std::span<const qsizetype> indices) const
{
    for (size_t i = 0; i < indices.size() && out.size() < kMaxTextBytes; ++i) {
        if (i > 0)
            out.push_back(' ');
        appendVisibleText(out, m_nodes[static_cast<size_t>(indices[i])]);
    }
}

}  // namespace platform::html
