#include "platform/HtmlDocument.h"

#include <QList>


#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include <gumbo.h>

namespace platform::html {

namespace detail {

// Gumbo's defaults, except that parse errors are not recorded. Nothing here reads them, and
// gumbo copies the whole open-element stack into every error: on a page of unclosed nested
// elements that grows with the square of the depth (a 750 KB page of unclosed <div>s took
// about 20 GB). Allocation stays with gumbo's default malloc/free.
const GumboOptions& parseOptions()
{
    static const GumboOptions options = [] {
        GumboOptions o = kGumboDefaultOptions;
        o.max_errors = 0;
        return o;
    }();
    return options;
}

// The parsed tree together with the bytes it points into. Gumbo's nodes keep pointers into the
// source buffer (original tag text, attribute source text), so both live and die together.
struct DocumentData {
    QByteArray bytes;  // never modified, so never detached from the caller's shared buffer
    GumboOutput* output = nullptr;

    DocumentData() = default;
    DocumentData(const DocumentData&) = delete;
    DocumentData& operator=(const DocumentData&) = delete;
    ~DocumentData()
    {
        if (output)
            gumbo_destroy_output(&parseOptions(), output);
    }
};

}  // namespace detail

namespace {

using Node = GumboNode;

bool isElement(const Node* node)
{
    return node->type == GUMBO_NODE_ELEMENT || node->type == GUMBO_NODE_TEMPLATE;
}

const GumboElement& elementOf(const Node* node)
{
    return node->v.element;
}

const Node* childAt(const GumboVector& children, unsigned int i)
{
    return static_cast<const Node*>(children.data[i]);
}

const GumboAttribute* attributeAt(const GumboVector& attributes, unsigned int i)
{
    return static_cast<const GumboAttribute*>(attributes.data[i]);
}

std::string_view view(const char* text)
{
    return text ? std::string_view(text) : std::string_view();
}

bool isAsciiWhitespace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAscii(std::string_view s)
{
    // Eight bytes at a time: class values and tag names are almost always ASCII.
    constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
    size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, s.data() + i, sizeof word);
        if (word & kHighBits)
            return false;
    }
    for (; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    }
    return true;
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

// Visits `start` and its subtree in document order without recursion. `enter(node)` returns
// whether to go into the node's children; for every node it returns true for, `leave(node)`
// follows once its children are done. Only elements are ever descended into.
template <class Enter, class Leave>
void walk(const Node* start, Enter&& enter, Leave&& leave)
{
    if (!enter(start))
        return;
    struct Frame {
        const Node* node;
        unsigned int next;
    };
    // Pages rarely nest deeper than a few dozen levels: the frames live on the call stack until
    // a deeper page moves them to the heap.
    constexpr size_t kInline = 64;
    std::array<Frame, kInline> inlineFrames;
    std::vector<Frame> heapFrames;
    Frame* frames = inlineFrames.data();
    size_t capacity = kInline;
    size_t depth = 0;
    frames[depth++] = {start, 0};
    while (depth > 0) {
        Frame& frame = frames[depth - 1];
        const Node* node = frame.node;
        if (isElement(node) && frame.next < elementOf(node).children.length) {
            const Node* child = childAt(elementOf(node).children, frame.next++);
            if (!enter(child))
                continue;
            if (depth == capacity) {
                if (heapFrames.empty())
                    heapFrames.assign(frames, frames + depth);
                heapFrames.resize(capacity * 2);
                frames = heapFrames.data();
                capacity = heapFrames.size();
            }
            frames[depth++] = {child, 0};
        } else {
            --depth;
            leave(node);
        }
    }
}

template <class Match>
std::vector<const Node*> collect(const Node* start, Match&& match)
{
    std::vector<const Node*> found;
    found.reserve(16);
    walk(
        start,
        [&](const Node* node) {
            if (!isElement(node))
                return false;
            if (match(node))
                found.push_back(node);
            return true;
        },
        [](const Node*) {});
    return found;
}

// The tag name as written in the source, for tags gumbo has no name of its own for.
std::string_view originalTagName(const GumboElement& element)
{
    GumboStringPiece piece = element.original_tag;
    if (!piece.data || piece.length < 2 || piece.data[0] != '<' || piece.data[piece.length - 1] != '>')
        return {};
    gumbo_tag_from_original_text(&piece);
    return {piece.data, piece.length};
}

std::string_view tagNameOf(const GumboElement& element)
{
    if (element.tag == GUMBO_TAG_UNKNOWN)
        return originalTagName(element);
    return view(gumbo_normalized_tagname(element.tag));
}

const GumboAttribute* findAttribute(const GumboElement& element, const CaselessValue& name)
{
    const GumboVector& attributes = element.attributes;
    for (unsigned int i = 0; i < attributes.length; ++i) {
        const GumboAttribute* attribute = attributeAt(attributes, i);
        if (name.matches(view(attribute->name)))
            return attribute;
    }
    return nullptr;
}

// Whether the NUL-terminated `name` equals `lowered` (lower-case ASCII), letter case ignored.
bool nameEquals(const char* name, std::string_view lowered)
{
    for (const char c : lowered) {
        if (asciiLower(*name) != c)
            return false;
        ++name;
    }
    return *name == '\0';
}

// Attribute lookup by a lower-case ASCII name, without building anything.
const GumboAttribute* findLoweredAttribute(const GumboElement& element, std::string_view lowered)
{
    const GumboVector& attributes = element.attributes;
    for (unsigned int i = 0; i < attributes.length; ++i) {
        const GumboAttribute* attribute = attributeAt(attributes, i);
        if (nameEquals(attribute->name, lowered))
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

bool classMatches(std::string_view classes, const CaselessValue& wanted)
{
    // A class name never holds whitespace, so a value with whitespace can only match whole.
    const bool byName = !wanted.hasAsciiWhitespace();
    if (!wanted.foldIsAscii()) {
        // The value folds to non-ASCII text, which ASCII text never equals.
        return !isAscii(classes) && classMatchesUnicode(classes, wanted, byName);
    }
    // Simple case folding maps one character to one character, and a non-ASCII character takes
    // at least two bytes: text that matches the ASCII value is never shorter than it, and is
    // exactly as long only when it is ASCII too.
    const std::string_view folded = wanted.folded();
    const size_t length = folded.size();
    if (classes.size() <= length)
        return classes.size() == length && asciiEqualsLowered(classes, folded);
    if (!byName)
        return !isAscii(classes) && classMatchesUnicode(classes, wanted, false);

    unsigned char seen = 0;
    size_t i = 0;
    const size_t n = classes.size();
    while (i < n) {
        while (i < n && isAsciiWhitespace(classes[i]))
            ++i;
        const size_t begin = i;
        while (i < n && !isAsciiWhitespace(classes[i]))
            seen |= static_cast<unsigned char>(classes[i++]);
        if (i - begin == length && asciiEqualsLowered(classes.substr(begin, length), folded))
            return true;
    }
    return seen >= 0x80 && classMatchesUnicode(classes, wanted, true);
}

template <size_t N>
constexpr std::array<bool, GUMBO_TAG_LAST + 1> tagSet(const GumboTag (&tags)[N])
{
    std::array<bool, GUMBO_TAG_LAST + 1> set{};
    for (const GumboTag tag : tags)
        set[static_cast<size_t>(tag)] = true;
    return set;
}

// Elements whose boundaries separate words in the visible text.
constexpr GumboTag kBreakingTags[] = {
    GUMBO_TAG_HTML,     GUMBO_TAG_HEAD,       GUMBO_TAG_TITLE,    GUMBO_TAG_BODY,
    GUMBO_TAG_ADDRESS,  GUMBO_TAG_ARTICLE,    GUMBO_TAG_ASIDE,    GUMBO_TAG_BLOCKQUOTE,
    GUMBO_TAG_BR,       GUMBO_TAG_CAPTION,    GUMBO_TAG_CENTER,   GUMBO_TAG_DD,
    GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,        GUMBO_TAG_DIV,      GUMBO_TAG_DL,
    GUMBO_TAG_DT,       GUMBO_TAG_FIELDSET,   GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
    GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,       GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,
    GUMBO_TAG_H2,       GUMBO_TAG_H3,         GUMBO_TAG_H4,       GUMBO_TAG_H5,
    GUMBO_TAG_H6,       GUMBO_TAG_HEADER,     GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,
    GUMBO_TAG_LEGEND,   GUMBO_TAG_LI,         GUMBO_TAG_LISTING,  GUMBO_TAG_MAIN,
    GUMBO_TAG_MENU,     GUMBO_TAG_NAV,        GUMBO_TAG_OL,       GUMBO_TAG_OPTGROUP,
    GUMBO_TAG_OPTION,   GUMBO_TAG_P,          GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,
    GUMBO_TAG_SECTION,  GUMBO_TAG_SUMMARY,    GUMBO_TAG_TABLE,    GUMBO_TAG_TBODY,
    GUMBO_TAG_TD,       GUMBO_TAG_TFOOT,      GUMBO_TAG_TH,       GUMBO_TAG_THEAD,
    GUMBO_TAG_TR,       GUMBO_TAG_UL,         GUMBO_TAG_XMP,
};
constexpr auto kBreaking = tagSet(kBreakingTags);

// Elements whose content is never visible text.
constexpr GumboTag kHiddenTags[] = {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TEMPLATE,
                                    GUMBO_TAG_NOSCRIPT};
constexpr auto kHidden = tagSet(kHiddenTags);

constexpr GumboTag kVoidTags[] = {GUMBO_TAG_AREA, GUMBO_TAG_BASE,  GUMBO_TAG_BR,     GUMBO_TAG_COL,
                                  GUMBO_TAG_EMBED, GUMBO_TAG_HR,   GUMBO_TAG_IMG,    GUMBO_TAG_INPUT,
                                  GUMBO_TAG_LINK, GUMBO_TAG_META,  GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK,
                                  GUMBO_TAG_WBR};
constexpr auto kVoid = tagSet(kVoidTags);

// Content of these is written as it is, never escaped.
constexpr GumboTag kRawTextTags[] = {GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE};
constexpr auto kRawText = tagSet(kRawTextTags);

bool inSet(const std::array<bool, GUMBO_TAG_LAST + 1>& set, GumboTag tag)
{
    const auto index = static_cast<size_t>(tag);
    return index < set.size() && set[index];
}

// Appends normalised visible text to `out`: whitespace runs collapse to one space, with none
// before or after what this builder appends.
class TextBuilder {
public:
    explicit TextBuilder(std::string& out) : m_out(out), m_start(out.size()) {}

    void separate() { m_pendingSpace = true; }

    void append(std::string_view text)
    {
        size_t i = 0;
        const size_t n = text.size();
        while (i < n) {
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
            size_t end = i + 1;
            while (end < n && !isAsciiWhitespace(text[end]) && text[end] != '\xC2')
                ++end;
            if (m_pendingSpace && m_out.size() > m_start)
                m_out.push_back(' ');
            m_pendingSpace = false;
            m_out.append(text.data() + i, end - i);
            i = end;
        }
    }

private:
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
            switch (node->type) {
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_CDATA:
            case GUMBO_NODE_WHITESPACE:
                builder.append(view(node->v.text.text));
                return false;
            case GUMBO_NODE_ELEMENT: {
                const GumboTag tag = elementOf(node).tag;
                if (inSet(kHidden, tag))
                    return false;
                if (inSet(kBreaking, tag))
                    builder.separate();
                return true;
            }
            case GUMBO_NODE_TEMPLATE:
            case GUMBO_NODE_DOCUMENT:
            case GUMBO_NODE_COMMENT:
                break;
            }
            return false;
        },
        [&](const Node* node) {
            if (inSet(kBreaking, elementOf(node).tag))
                builder.separate();
        });
}

void appendEscaped(std::string& out, std::string_view text, bool attributeValue)
{
    size_t runStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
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

std::string_view attributePrefix(const GumboAttribute& attribute)
{
    switch (attribute.attr_namespace) {
    case GUMBO_ATTR_NAMESPACE_XLINK:
        return "xlink:";
    case GUMBO_ATTR_NAMESPACE_XML:
        return "xml:";
    case GUMBO_ATTR_NAMESPACE_XMLNS:
        return view(attribute.name) == "xmlns" ? std::string_view() : std::string_view("xmlns:");
    case GUMBO_ATTR_NAMESPACE_NONE:
        break;
    }
    return {};
}

void appendStartTag(std::string& out, const GumboElement& element)
{
    out.push_back('<');
    out.append(tagNameOf(element));
    const GumboVector& attributes = element.attributes;
    for (unsigned int i = 0; i < attributes.length; ++i) {
        const GumboAttribute* attribute = attributeAt(attributes, i);
        out.push_back(' ');
        out.append(attributePrefix(*attribute));
        out.append(view(attribute->name));
        out.append("=\"");
        appendEscaped(out, view(attribute->value), true);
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

// Whether an element is selected by a query; built once per selection.
class Matcher {
public:
    static Result<Matcher> make(const Query& query)
    {
        const QString value = query.kind == Query::Kind::Class ? query.value : query.value.trimmed();
        if (value.isEmpty())
            return emptySelectorError();
        Matcher m(query.kind, value);
        if (query.kind == Query::Kind::Tag) {
            const QByteArray utf8 = value.toUtf8();
            m.m_tag = gumbo_tagn_enum(utf8.constData(), static_cast<unsigned int>(utf8.size()));
        }
        return m;
    }

    bool operator()(const Node* node) const
    {
        const GumboElement& element = elementOf(node);
        switch (m_kind) {
        case Query::Kind::Class: {
            const GumboAttribute* classes = findLoweredAttribute(element, "class");
            return classes && classMatches(view(classes->value), m_value);
        }
        case Query::Kind::Tag:
            if (m_tag != GUMBO_TAG_UNKNOWN)
                return element.tag == m_tag;
            return element.tag == GUMBO_TAG_UNKNOWN && m_value.matches(originalTagName(element));
        case Query::Kind::Attribute:
            return findAttribute(element, m_value) != nullptr;
        }
        return false;
    }

private:
    Matcher(Query::Kind kind, const QString& value) : m_kind(kind), m_value(value) {}

    Query::Kind m_kind;
    CaselessValue m_value;
    GumboTag m_tag = GUMBO_TAG_UNKNOWN;
};

}  // namespace

// ---- Document --------------------------------------------------------------------------------

Result<Document> Document::parse(const QByteArray& utf8)
{
    // Gumbo records source positions in 32-bit fields and cannot take larger buffers.
    if (static_cast<quint64>(utf8.size()) >= std::numeric_limits<std::uint32_t>::max())
        return Error{QStringLiteral("The page is too large to parse (%1 bytes)").arg(utf8.size())};

    auto data = std::make_shared<detail::DocumentData>();
    // Sharing the caller's buffer is safe: it is never written through, and a writer on the
    // caller's side detaches first. Bytes the array does not own (QByteArray::fromRawData, which
    // reports no capacity) are copied, as the caller may free them while the tree lives.
    data->bytes = utf8;
    if (data->bytes.capacity() < data->bytes.size())
        data->bytes.detach();
    data->output = gumbo_parse_with_options(&detail::parseOptions(), data->bytes.constData(),
                                            static_cast<size_t>(data->bytes.size()));
    if (!data->output || !data->output->root)
        return Error{QStringLiteral("The page could not be parsed as HTML")};
    return Document(std::move(data));
}

Element Document::root() const
{
    if (!m_data || !m_data->output)
        return {};
    return Element(m_data, m_data->output->root);
}

// ---- Element ---------------------------------------------------------------------------------

QString Element::tagName() const
{
    if (!m_node || !isElement(m_node))
        return {};
    return fromUtf8(tagNameOf(elementOf(m_node)));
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
    Result<Matcher> matcher = Matcher::make(query);
    if (!matcher)
        return matcher.error();
    Elements result;
    result.m_doc = m_doc;
    if (!m_node)
        return result;
    result.m_nodes = collect(m_node, [&](const Node* node) { return matcher.value()(node); });
    return result;
}

Result<Entries> Element::selectEntries(const Query& entry, const Query& part) const
{
    Result<Matcher> isEntry = Matcher::make(entry);
    if (!isEntry)
        return isEntry.error();
    Result<Matcher> isPart = Matcher::make(part);
    if (!isPart)
        return isPart.error();
    Entries result;
    result.entries.m_doc = m_doc;
    result.parts.m_doc = m_doc;
    if (!m_node)
        return result;
    std::vector<const Node*>& entries = result.entries.m_nodes;
    std::vector<qsizetype> open;  // the entries the walk is inside, innermost last
    walk(
        m_node,
        [&](const Node* node) {
            if (!isElement(node))
                return false;
            if (isEntry.value()(node)) {
                open.push_back(static_cast<qsizetype>(entries.size()));
                entries.push_back(node);
            }
            if (isPart.value()(node)) {
                result.parts.m_nodes.push_back(node);
                result.partOwner.push_back(open.empty() ? -1 : open.back());
            }
            return true;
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
            if (found || !isElement(node))
                return false;
            const GumboAttribute* attribute = findLoweredAttribute(elementOf(node), "id");
            if (attribute && view(attribute->value) == wantedView) {
                found = node;
                return false;
            }
            return true;
        },
        [](const Node*) {});
    if (!found)
        return std::optional<Element>();
    return std::optional<Element>(Element(m_doc, found));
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
    const GumboAttribute* found = findAttribute(elementOf(m_node), CaselessValue(name));
    if (!found)
        return std::nullopt;
    return fromUtf8(view(found->value));
}

bool Element::hasAttribute(const QString& name) const
{
    if (!m_node || !isElement(m_node) || name.isEmpty())
        return false;
    return findAttribute(elementOf(m_node), CaselessValue(name)) != nullptr;
}

QString Element::outerHtml() const
{
    if (!m_node)
        return {};
    std::string out;
    out.reserve(256);
    walk(
        m_node,
        [&](const Node* node) {
            switch (node->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                appendStartTag(out, elementOf(node));
                return true;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE: {
                const Node* parent = node->parent;
                const bool raw = parent && isElement(parent) && inSet(kRawText, elementOf(parent).tag);
                if (raw)
                    out.append(view(node->v.text.text));
                else
                    appendEscaped(out, view(node->v.text.text), false);
                return false;
            }
            case GUMBO_NODE_CDATA:
                out.append("<![CDATA[");
                out.append(view(node->v.text.text));
                out.append("]]>");
                return false;
            case GUMBO_NODE_COMMENT:
                out.append("<!--");
                out.append(view(node->v.text.text));
                out.append("-->");
                return false;
            case GUMBO_NODE_DOCUMENT:
                break;
            }
            return false;
        },
        [&](const Node* node) {
            const GumboElement& element = elementOf(node);
            if (inSet(kVoid, element.tag))
                return;
            out.append("</");
            out.append(tagNameOf(element));
            out.push_back('>');
        });
    return fromUtf8(out);
}

// ---- Elements --------------------------------------------------------------------------------

QString Elements::text() const
{
    std::string out;
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        if (i > 0)
            out.push_back(' ');
        appendVisibleText(out, m_nodes[i]);
    }
    return fromUtf8(out);
}

}  // namespace platform::html
