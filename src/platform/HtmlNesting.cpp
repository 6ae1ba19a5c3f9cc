#include "platform/HtmlNesting.h"
#include "platform/Utf8.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace platform::html::detail {

namespace {

// An end tag closes the innermost open element of its name among this many; further down the
// stack it is taken as a stray end tag (which a tree builder ignores, or uses to close far
// less than the whole stack).
constexpr size_t kEndTagReach = 16;

// Per byte: whether it is HTML whitespace; whether it ends a tag name (whitespace, '/' or '>'), an
// attribute's name (those and '=') or an unquoted attribute value (whitespace or '>').
enum ByteClass : unsigned char { kSpace = 1, kEndsName = 2, kEndsAttributeName = 4, kEndsUnquotedValue = 8 };
constexpr std::array<unsigned char, 256> kByteClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const unsigned char c : {' ', '\t', '\n', '\r', '\f'})
        classes[c] = kSpace | kEndsName | kEndsAttributeName | kEndsUnquotedValue;
    classes['/'] = kEndsName | kEndsAttributeName;
    classes['>'] = kEndsName | kEndsAttributeName | kEndsUnquotedValue;
    classes['='] = kEndsAttributeName;
    return classes;
}();

bool is(char c, ByteClass byteClass)
{
    return kByteClasses[static_cast<unsigned char>(c)] & byteClass;
}

bool isSpace(char c)
{
    return is(c, kSpace);
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// A tag name as one number, so names are told apart by plain comparisons: a name of up to eight
// ASCII characters (no NUL) is its bytes in order from the lowest; any other name is numbered
// among the other names of the page (kOtherName set), and none of the known names is one of those.
using NameKey = std::uint64_t;
constexpr NameKey kOtherName = NameKey(1) << 63;

constexpr NameKey keyOf(std::string_view name)
{
    NameKey key = 0;
    for (size_t i = 0; i < name.size(); ++i)
        key |= NameKey(static_cast<unsigned char>(name[i])) << (8 * i);
    return key;
}

constexpr NameKey operator""_key(const char* name, size_t size)
{
    return keyOf(std::string_view(name, size));
}

// How the HTML tree builder keeps elements open decides what is counted. An element it never
// keeps open, or closes again when the next of its kind comes unless a counted element lies
// between, cannot make the tree more than a few times deeper than the count and is not counted:
// - void elements, and the <html>, <head> and <body> that merge with the ones already open;
// - <p>, closed by the next <p> or block unless a scope boundary (a counted element: <table>,
//   <object>, <button>, ...) lies between;
// - table sections, rows and cells, which a table keeps one level deep and which outside a
//   table are dropped.
// Every other element is counted, including those the builder closes only in some contexts:
// <li>, <dd> and <dt> (each stops at the others), <option> and <optgroup> (closed only when an
// <option> is the current node), <rb>, <rt>, <rp> and <rtc> (closed only inside a <ruby>), and
// in SVG and MathML content every element at all. For those the closing rule is modelled below,
// closing an element only where the builder surely does, so the count never falls behind.
bool neverDeepens(NameKey name)
{
    switch (name) {
    case "area"_key: case "base"_key: case "basefont"_key: case "bgsound"_key: case "br"_key:
    case "col"_key: case "embed"_key: case "frame"_key: case "hr"_key: case "image"_key:
    case "img"_key: case "input"_key: case "keygen"_key: case "link"_key: case "meta"_key:
    case "param"_key: case "source"_key: case "track"_key: case "wbr"_key:
    case "html"_key: case "head"_key: case "body"_key: case "p"_key:
    case "tr"_key: case "td"_key: case "th"_key: case "tbody"_key: case "thead"_key:
    case "tfoot"_key: case "colgroup"_key: case "caption"_key:
        return true;
    default:
        return false;
    }
}

// The open elements of the same group that a start tag of `name` closes when one is the current
// node (nothing for elements without such a rule).
bool closesCurrent(NameKey name, NameKey current)
{
    switch (name) {
    case "li"_key:
        return current == "li"_key;
    case "dd"_key: case "dt"_key:
        return current == "dd"_key || current == "dt"_key;
    case "option"_key: case "optgroup"_key:
        return current == "option"_key;
    default:
        return false;
    }
}

// The elements "generate implied end tags" closes while one is the current node; for <rt> and
// <rp> with <rtc> left open.
bool impliedEnd(NameKey name, bool keepRtc)
{
    switch (name) {
    case "dd"_key: case "dt"_key: case "li"_key: case "optgroup"_key: case "option"_key:
    case "rb"_key: case "rp"_key: case "rt"_key:
        return true;
    case "rtc"_key:
        return !keepRtc;
    default:
        return false;
    }
}

// Elements a <ruby> is out of scope beyond (those of the default scope that are counted; table
// cells and captions always lie inside a counted <table>).
bool isScopeBoundary(NameKey name)
{
    switch (name) {
    case "applet"_key: case "table"_key: case "marquee"_key: case "object"_key: case "template"_key:
        return true;
    default:
        return false;
    }
}

// Start tags that leave SVG or MathML content for HTML (with <blockquote>, a longer name; <font>
// only with some attributes, so it is left out: staying in foreign content counts more, never less).
bool breaksOutOfForeignContent(NameKey name)
{
    switch (name) {
    case "b"_key: case "big"_key: case "body"_key: case "br"_key:
    case "center"_key: case "code"_key: case "dd"_key: case "div"_key: case "dl"_key:
    case "dt"_key: case "em"_key: case "embed"_key: case "h1"_key: case "h2"_key: case "h3"_key:
    case "h4"_key: case "h5"_key: case "h6"_key: case "head"_key: case "hr"_key: case "i"_key:
    case "img"_key: case "li"_key: case "listing"_key: case "menu"_key: case "meta"_key:
    case "nobr"_key: case "ol"_key: case "p"_key: case "pre"_key: case "ruby"_key: case "s"_key:
    case "small"_key: case "span"_key: case "strong"_key: case "strike"_key: case "sub"_key:
    case "sup"_key: case "table"_key: case "tt"_key: case "u"_key: case "ul"_key: case "var"_key:
        return true;
    default:
        return false;
    }
}

// Elements whose content is text up to their end tag (outside SVG and MathML).
bool isRawText(NameKey name)
{
    switch (name) {
    case "script"_key: case "style"_key: case "xmp"_key: case "iframe"_key: case "noembed"_key:
    case "noframes"_key: case "textarea"_key: case "title"_key:
        return true;
    default:
        return false;
    }
}

bool isForeignRoot(NameKey name)
{
    constexpr NameKey svg = "svg"_key;
    constexpr NameKey math = "math"_key;
    return name == svg || name == math;
}

// The first byte from `i` on that is '<' or not ASCII, or `n`.
size_t skipPlainAscii(const unsigned char* s, size_t i, size_t n)
{
#ifdef __SSE2__
    const __m128i opening = _mm_set1_epi8('<');
    while (n - i >= 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        // A byte's high bit: set when it is not ASCII, or when it is '<' (the comparison's 0xFF).
        const int marks = _mm_movemask_epi8(_mm_or_si128(chunk, _mm_cmpeq_epi8(chunk, opening)));
        if (marks != 0)
            return i + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(marks)));
        i += 16;
    }
#else
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    while (n - i >= 8) {
        std::uint64_t word;
        std::memcpy(&word, s + i, sizeof word);
        const std::uint64_t opening = word ^ (kOnes * '<');
        if (((opening - kOnes) & ~opening & utf8::kHighBits) != 0 || (word & utf8::kHighBits) != 0)
            break;
        i += 8;
    }
#endif
    while (i < n && s[i] < 0x80 && s[i] != '<')
        ++i;
    return i;
}

// One pass over a page: its nesting bounded and, with `Validate`, its text checked as UTF-8 on
// the way. The bytes between tags are searched for the next '<' and checked together; the bytes
// of tags, comments and raw text are checked as the search passes over them next.
template <bool Validate>
class Scanner {
public:
    Scanner(const QByteArray& html, int maxDepth)
        : m_s(html.constData()), m_n(static_cast<size_t>(html.size())), m_max(static_cast<size_t>(std::max(1, maxDepth)))
    {
    }

    NestingScan run()
    {
        size_t i = 0;
        while (i < m_n) {
            const size_t lt = nextOpening(i);
            if (lt >= m_n)
                break;
            i = markup(lt);
        }
        if constexpr (Validate)
            checkUpTo(m_n);
        if (m_invalid)
            return {std::nullopt, false};
        if (!m_rewritten)
            return {std::nullopt, true};
        m_out.append(m_s + m_copied, static_cast<qsizetype>(m_n - m_copied));
        return {std::move(m_out), true};
    }

private:
    // What starts with the '<' at `lt`; returns where scanning goes on.
    size_t markup(size_t lt)
    {
        const size_t next = lt + 1;
        if (next >= m_n)
            return m_n;
        const char c = m_s[next];
        if (c == '!') {
            if (startsWith(next + 1, "--"))
                return commentEnd(next + 1);
            // Under an SVG or MathML element (an integration point too) a CDATA section is text up
            // to its "]]>"; elsewhere it is a bogus comment like any other "<!".
            if (!m_open.empty() && (top().flags & kForeign) && startsWith(next + 1, "[CDATA["))
                return afterText(next + 8, "]]>");
            return afterChar(next, '>');
        }
        if (c == '?')
            return afterChar(next, '>');
        if (c == '/') {
            if (next + 1 < m_n && isAsciiLetter(m_s[next + 1]))
                return endTag(lt, next + 1);
            return afterChar(next, '>');  // "</>" and bogus comments
        }
        if (isAsciiLetter(c))
            return startTag(lt, next);
        return next;  // a '<' in text
    }

    bool startsWith(size_t at, std::string_view text) const
    {
        return at + text.size() <= m_n && std::memcmp(m_s + at, text.data(), text.size()) == 0;
    }

    size_t afterChar(size_t from, char c) const
    {
        const void* found = std::memchr(m_s + from, c, m_n - from);
        return found ? static_cast<size_t>(static_cast<const char*>(found) - m_s) + 1 : m_n;
    }

    // The position after the first `text` from `from`, or the end of the page.
    size_t afterText(size_t from, std::string_view text) const
    {
        const std::string_view rest(m_s + from, m_n - from);
        const size_t found = rest.find(text);
        return found == std::string_view::npos ? m_n : from + found + text.size();
    }

    // `dashes` is at the "--" after "<!"; a comment ends at "-->" or "--!>" (at the earliest
    // right after its opening, as in "<!-->").
    size_t commentEnd(size_t dashes) const
    {
        for (size_t i = dashes; i + 2 < m_n; ++i) {
            if (m_s[i] != '-' || m_s[i + 1] != '-')
                continue;
            if (m_s[i + 2] == '>')
                return i + 3;
            if (m_s[i + 2] == '!' && i + 3 < m_n && m_s[i + 3] == '>')
                return i + 4;
        }
        return m_n;
    }

    // Reads the tag name from `at` into m_key; returns where it ends.
    size_t readName(size_t at)
    {
        size_t i = at;
        NameKey key = 0;
        bool plain = true;  // ASCII without NUL
        for (; i < m_n && !is(m_s[i], kEndsName); ++i) {
            const auto c = static_cast<unsigned char>(lower(m_s[i]));
            plain = plain && c != 0 && c < 0x80;
            if (i - at < 8)
                key |= NameKey(c) << (8 * (i - at));
        }
        const size_t length = i - at;
        m_key = plain && length <= 8 ? key : otherName(at, length);
        return i;
    }

    // The key of a name that is not short and plain: numbered in the order the page first uses it.
    NameKey otherName(size_t at, size_t length)
    {
        std::string name(m_s + at, length);
        for (char& c : name)
            c = lower(c);
        const auto [found, added] = m_otherNames.try_emplace(name, kOtherName | m_otherNames.size());
        if (added)
            m_otherNameTexts.push_back(std::move(name));
        return found->second;
    }

    // The name a key stands for, lower-cased.
    std::string nameOf(NameKey key) const
    {
        if (key & kOtherName)
            return m_otherNameTexts[static_cast<size_t>(key & ~kOtherName)];
        std::string name;
        for (; key != 0; key >>= 8)
            name.push_back(static_cast<char>(key & 0xFF));
        return name;
    }

    // The next '<' from `i`, or the end of the page.
    size_t nextOpening(size_t i)
    {
        if constexpr (!Validate) {
            const void* found = std::memchr(m_s + i, '<', m_n - i);
            return found ? static_cast<size_t>(static_cast<const char*>(found) - m_s) : m_n;
        } else {
            checkUpTo(i);
            if (m_invalid)
                return m_n;
            const auto* bytes = reinterpret_cast<const unsigned char*>(m_s);
            for (;;) {
                i = skipPlainAscii(bytes, i, m_n);
                if (i >= m_n || bytes[i] == '<')
                    break;
                const size_t length = utf8::sequenceLength(bytes + i, bytes + m_n);
                if (length == 0) {
                    m_invalid = true;
                    return m_n;
                }
                i += length;
            }
            m_checked = std::max(m_checked, i);
            return i;
        }
    }

    // Checks the bytes not checked yet before `to` (a tag, a comment, raw text just passed over).
    // Scanning stops at the first broken sequence.
    void checkUpTo(size_t to)
    {
        if (to <= m_checked || m_invalid)
            return;
        const auto* bytes = reinterpret_cast<const unsigned char*>(m_s);
        if (!utf8::isValid(bytes + m_checked, bytes + to))
            m_invalid = true;
        m_checked = to;
    }

    // Skips a tag's attributes from `i`; returns the position after its '>', or std::nullopt when
    // the page ends inside the tag. `selfClosing`: whether it ended with "/>".
    std::optional<size_t> skipAttributes(size_t i, bool& selfClosing)
    {
        selfClosing = false;
        m_leavesForeignContent = false;
        m_htmlEncoding = false;
        m_encodingSeen = false;
        const bool font = m_key == "font"_key;
        const bool annotation = isNamed(m_key, "annotation-xml");
        while (i < m_n) {
            const char c = m_s[i];
            if (c == '>')
                return i + 1;
            if (isSpace(c)) {
                ++i;
                continue;
            }
            if (c == '/') {
                selfClosing = i + 1 < m_n && m_s[i + 1] == '>';
                ++i;
                continue;
            }
            // A name (its first character may be '='), then maybe a value.
            const size_t nameAt = i;
            ++i;
            while (i < m_n && !is(m_s[i], kEndsAttributeName))
                ++i;
            const std::string_view name(m_s + nameAt, i - nameAt);
            if (font && (equalsLowered(name, "color") || equalsLowered(name, "face") || equalsLowered(name, "size")))
                m_leavesForeignContent = true;
            const bool encoding = annotation && equalsLowered(name, "encoding");
            while (i < m_n && isSpace(m_s[i]))
                ++i;
            if (i >= m_n || m_s[i] != '=')
                continue;
            ++i;
            while (i < m_n && isSpace(m_s[i]))
                ++i;
            const size_t valueAt = i;
            if (i < m_n && (m_s[i] == '"' || m_s[i] == '\'')) {
                const void* quote = std::memchr(m_s + i + 1, m_s[i], m_n - i - 1);
                const size_t valueEnd = quote ? static_cast<size_t>(static_cast<const char*>(quote) - m_s) : m_n;
                if (encoding)
                    noteEncoding(std::string_view(m_s + valueAt + 1, valueEnd - valueAt - 1));
                i = quote ? valueEnd + 1 : m_n;
                continue;
            }
            while (i < m_n && !is(m_s[i], kEndsUnquotedValue))
                ++i;
            if (encoding)
                noteEncoding(std::string_view(m_s + valueAt, i - valueAt));
        }
        return std::nullopt;
    }

    static bool equalsLowered(std::string_view text, std::string_view lowered)
    {
        if (text.size() != lowered.size())
            return false;
        for (size_t k = 0; k < text.size(); ++k)
            if (lower(text[k]) != lowered[k])
                return false;
        return true;
    }

    // An <annotation-xml> with one of these encodings holds HTML (the first such attribute counts,
    // as the tree builder keeps only the first of a name).
    void noteEncoding(std::string_view value)
    {
        if (m_encodingSeen)
            return;
        m_encodingSeen = true;
        m_htmlEncoding = equalsLowered(value, "text/html") || equalsLowered(value, "application/xhtml+xml");
    }

    // Where the raw text that starts at `from` ends: at the "</name" that closes it.
    size_t rawTextEnd(size_t from, std::string_view name)
    {
        size_t i = from;
        while (i < m_n) {
            const size_t lt = nextOpening(i);
            if (lt >= m_n)
                return m_n;
            size_t at = lt + 2;
            if (lt + 1 < m_n && m_s[lt + 1] == '/' && at + name.size() <= m_n) {
                bool same = true;
                for (size_t k = 0; k < name.size() && same; ++k)
                    same = lower(m_s[at + k]) == name[k];
                at += name.size();
                if (same && (at == m_n || isSpace(m_s[at]) || m_s[at] == '/' || m_s[at] == '>'))
                    return lt;
            }
            i = lt + 1;
        }
        return m_n;
    }

    size_t startTag(size_t lt, size_t nameAt)
    {
        bool selfClosing = false;
        const std::optional<size_t> closed = skipAttributes(readName(nameAt), selfClosing);
        if (!closed)
            return m_n;  // cut off inside the tag: no element
        const size_t end = *closed;
        if (inForeignContent() || (!m_open.empty() && (top().flags & kMathText) && (m_key == "mglyph"_key || isNamed(m_key, "malignmark")))) {
            if (!(breaksOutOfForeignContent(m_key) || isNamed(m_key, "blockquote") || (m_key == "font"_key && m_leavesForeignContent))) {
                if (!selfClosing)
                    push(lt, Entry{m_key, foreignFlags(m_key, top().flags & kMath)});
                return end;
            }
            // Back to HTML: the tree builder closes the SVG and MathML elements around, up to an
            // HTML element or an integration point, and takes the tag as it takes it there.
            while (inForeignContent())
                popTop();
        }
        if (isForeignRoot(m_key)) {
            if (!selfClosing)
                push(lt, Entry{m_key, std::uint8_t(m_key == "math"_key ? kForeign | kMath : kForeign)});
            return end;
        }
        if ((m_key & kOtherName) && nameOf(m_key) == "plaintext")
            return m_n;
        if (isRawText(m_key)) {
            push(lt, Entry{m_key, 0});
            return rawTextEnd(end, nameOf(m_key));
        }
        if (neverDeepens(m_key))
            return end;
        closeFor(m_key);
        std::uint8_t flags = 0;
        if (isScopeBoundary(m_key))
            flags = kBoundary;
        else if (m_key == "ruby"_key)
            flags = kRuby;
        push(lt, Entry{m_key, flags});
        return end;
    }

    // What the tree builder closes on its own before it opens an element of `name` (HTML content).
    void closeFor(NameKey name)
    {
        if (!m_open.empty() && !(top().flags & kForeign) && closesCurrent(name, top().name)) {
            popTop();
        } else if (name == "rb"_key || name == "rtc"_key || name == "rt"_key || name == "rp"_key) {
            if (!rubyInScope())
                return;
            const bool keepRtc = name == "rt"_key || name == "rp"_key;
            while (!m_open.empty() && !(top().flags & kForeign) && impliedEnd(top().name, keepRtc))
                popTop();
        }
    }

    // Flags of an open element: its namespace, and what the closing rules look for.
    enum EntryFlag : std::uint8_t { kForeign = 1, kIntegrationPoint = 2, kRuby = 4, kBoundary = 8, kMath = 16, kMathText = 32 };
    struct Entry {
        NameKey name = kNoName;
        std::uint8_t flags = 0;
    };

    static bool isForeignElement(const Entry& e) { return (e.flags & (kForeign | kIntegrationPoint)) == kForeign; }

    // An element opened in SVG or MathML content (`math`: in MathML). The elements whose content
    // is HTML again are scope boundaries as well: <annotation-xml> is one by its encoding; in
    // MathML's text elements <mglyph> and <malignmark> stay MathML.
    std::uint8_t foreignFlags(NameKey name, bool math) const
    {
        const std::uint8_t ns = math ? kForeign | kMath : kForeign;
        const bool mathText = math && (name == "mi"_key || name == "mo"_key || name == "mn"_key || name == "ms"_key ||
                                       name == "mtext"_key);
        const bool integrationPoint = math ? mathText || (isNamed(name, "annotation-xml") && m_htmlEncoding)
                                           : (name == "desc"_key || name == "title"_key || isNamed(name, "foreignobject"));
        if (!integrationPoint)
            return ns;
        return std::uint8_t(ns | kIntegrationPoint | kBoundary | (mathText ? kMathText : 0));
    }

    bool isNamed(NameKey key, std::string_view name) const
    {
        return (key & kOtherName) && nameOf(key) == name;
    }

    // Whether the current node is an SVG or MathML element whose content is not HTML.
    bool inForeignContent() const { return !m_open.empty() && isForeignElement(top()); }

    // Whether a <ruby> is open with no scope boundary opened after it.
    bool rubyInScope() const
    {
        const qsizetype ruby = m_rubies.empty() ? -1 : m_rubies.back();
        const qsizetype boundary = m_boundaries.empty() ? -1 : m_boundaries.back();
        return ruby > boundary;
    }

    // The open elements, innermost last; the last may stand at the bound (m_atBound).
    const Entry& top() const { return m_open.back(); }

    // An element opened by the start tag that begins at `start`.
    void push(size_t start, Entry entry)
    {
        if (m_open.size() >= m_max && m_atBound) {
            // Too deep: the element opened last at the bound is closed first, so this one stands
            // beside it, at the same depth, and holds what follows it.
            copyTo(start);
            const std::string closed = nameOf(top().name);
            m_out.append("</");
            m_out.append(closed.data(), static_cast<qsizetype>(closed.size()));
            m_out.append('>');
            m_flattened.push_back(top().name);
            popTop();
        }
        m_atBound = m_open.size() >= m_max;
        const auto at = static_cast<qsizetype>(m_open.size());
        if (entry.flags & kRuby)
            m_rubies.push_back(at);
        if (entry.flags & kBoundary)
            m_boundaries.push_back(at);
        m_open.push_back(entry);
    }

    void popTop()
    {
        resizeOpen(m_open.size() - 1);
    }

    void resizeOpen(size_t size)
    {
        m_open.resize(size);
        while (!m_rubies.empty() && static_cast<size_t>(m_rubies.back()) >= size)
            m_rubies.pop_back();
        while (!m_boundaries.empty() && static_cast<size_t>(m_boundaries.back()) >= size)
            m_boundaries.pop_back();
        m_atBound = m_atBound && size > m_max;
    }

    size_t endTag(size_t lt, size_t nameAt)
    {
        bool selfClosing = false;
        const std::optional<size_t> closed = skipAttributes(readName(nameAt), selfClosing);
        if (!closed)
            return m_n;
        const size_t end = *closed;
        if (m_atBound && top().name == m_key) {
            popTop();
            return end;
        }
        if (popTo(m_flattened, m_key)) {
            // Its element was closed already: the end tag goes.
            copyTo(lt);
            m_copied = end;
            return end;
        }
        const size_t reach = std::min(m_open.size(), kEndTagReach);
        for (size_t k = 1; k <= reach; ++k) {
            if (m_open[m_open.size() - k].name == m_key) {
                resizeOpen(m_open.size() - k);
                break;
            }
        }
        return end;
    }

    static bool popTo(std::vector<NameKey>& stack, NameKey name)
    {
        const size_t reach = std::min(stack.size(), kEndTagReach);
        for (size_t k = 1; k <= reach; ++k) {
            if (stack[stack.size() - k] == name) {
                stack.resize(stack.size() - k);
                return true;
            }
        }
        return false;
    }

    // Copies the page up to `to` into the rewritten page, which starts on the first change.
    void copyTo(size_t to)
    {
        if (!m_rewritten) {
            m_rewritten = true;
            m_out.reserve(static_cast<qsizetype>(m_n + m_n / 8));
        }
        m_out.append(m_s + m_copied, static_cast<qsizetype>(to - m_copied));
        m_copied = to;
    }

    const char* m_s;
    size_t m_n;
    size_t m_max;
    size_t m_checked = 0;   // the bytes before this are well-formed UTF-8
    bool m_invalid = false;  // a broken sequence was met: the scan has stopped
    static constexpr NameKey kNoName = 0;  // no name is empty
    std::vector<Entry> m_open;         // counted elements open, innermost last
    bool m_atBound = false;            // whether the innermost stands at the bound (one past m_max)
    std::vector<qsizetype> m_rubies;      // positions in m_open of the open <ruby> elements
    std::vector<qsizetype> m_boundaries;  // positions in m_open of the open scope boundaries
    std::vector<NameKey> m_flattened;  // elements closed early whose end tags are still to come
    NameKey m_key = kNoName;           // the tag name last read
    bool m_leavesForeignContent = false;  // the tag last read is a <font> that leaves SVG and MathML
    bool m_htmlEncoding = false;          // the tag last read is an <annotation-xml> holding HTML
    bool m_encodingSeen = false;          // an encoding attribute was met in that tag
    std::unordered_map<std::string, NameKey> m_otherNames;
    std::vector<std::string> m_otherNameTexts;  // by number
    bool m_rewritten = false;
    QByteArray m_out;
    size_t m_copied = 0;
};

}  // namespace

std::optional<QByteArray> boundNesting(const QByteArray& html, int maxDepth)
{
    return Scanner<false>(html, maxDepth).run().bounded;
}

NestingScan checkAndBoundNesting(const QByteArray& html, int maxDepth)
{
    return Scanner<true>(html, maxDepth).run();
}

}  // namespace platform::html::detail
