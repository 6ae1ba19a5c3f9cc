#include "platform/HtmlNesting.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::html::detail {

namespace {

// An end tag closes the innermost open element of its name among this many; further down the
// stack it is taken as a stray end tag (which a tree builder ignores, or uses to close far
// less than the whole stack).
constexpr size_t kEndTagReach = 16;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool oneOf(std::string_view name, std::initializer_list<std::string_view> names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Elements that never hold others, and elements a following sibling or parent closes on its
// own: neither makes the tree deeper.
bool countsForNesting(std::string_view name)
{
    return !oneOf(name, {"area",     "base",  "basefont", "bgsound", "br",     "col",   "embed", "frame",   "hr",
                         "image",    "img",   "input",    "keygen",  "link",   "meta",  "param", "source",  "track",
                         "wbr",      "p",     "li",       "dd",      "dt",     "option", "optgroup", "tr", "td",
                         "th",       "tbody", "thead",    "tfoot",   "colgroup", "caption", "rb", "rt", "rp",
                         "rtc",      "html",  "head",     "body"});
}

// Elements whose content is text up to their end tag (outside SVG and MathML).
bool isRawText(std::string_view name)
{
    return oneOf(name, {"script", "style", "xmp", "iframe", "noembed", "noframes", "textarea", "title"});
}

class Scanner {
public:
    Scanner(const QByteArray& html, int maxDepth)
        : m_s(html.constData()), m_n(static_cast<size_t>(html.size())), m_max(static_cast<size_t>(std::max(1, maxDepth)))
    {
    }

    std::optional<QByteArray> run()
    {
        size_t i = 0;
        while (i < m_n) {
            const void* found = std::memchr(m_s + i, '<', m_n - i);
            if (!found)
                break;
            const size_t lt = static_cast<size_t>(static_cast<const char*>(found) - m_s);
            i = markup(lt);
        }
        if (!m_rewritten)
            return std::nullopt;
        m_out.append(m_s + m_copied, static_cast<qsizetype>(m_n - m_copied));
        return m_out;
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

    // The tag name from `at`, lower-cased, and where it ends.
    size_t readName(size_t at, std::string& name) const
    {
        name.clear();
        size_t i = at;
        while (i < m_n && !isSpace(m_s[i]) && m_s[i] != '/' && m_s[i] != '>') {
            name.push_back(lower(m_s[i]));
            ++i;
        }
        return i;
    }

    // Skips a tag's attributes from `i`; returns the position after its '>', or std::nullopt when
    // the page ends inside the tag. `selfClosing`: whether it ended with "/>".
    std::optional<size_t> skipAttributes(size_t i, bool& selfClosing) const
    {
        selfClosing = false;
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
            ++i;
            while (i < m_n && !isSpace(m_s[i]) && m_s[i] != '/' && m_s[i] != '>' && m_s[i] != '=')
                ++i;
            while (i < m_n && isSpace(m_s[i]))
                ++i;
            if (i >= m_n || m_s[i] != '=')
                continue;
            ++i;
            while (i < m_n && isSpace(m_s[i]))
                ++i;
            if (i < m_n && (m_s[i] == '"' || m_s[i] == '\'')) {
                i = afterChar(i + 1, m_s[i]);
                continue;
            }
            while (i < m_n && !isSpace(m_s[i]) && m_s[i] != '>')
                ++i;
        }
        return std::nullopt;
    }

    // Where the raw text that starts at `from` ends: at the "</name" that closes it.
    size_t rawTextEnd(size_t from, std::string_view name) const
    {
        size_t i = from;
        while (i < m_n) {
            const void* found = std::memchr(m_s + i, '<', m_n - i);
            if (!found)
                return m_n;
            const size_t lt = static_cast<size_t>(static_cast<const char*>(found) - m_s);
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
        const std::optional<size_t> closed = skipAttributes(readName(nameAt, m_name), selfClosing);
        if (!closed)
            return m_n;  // cut off inside the tag: no element
        const size_t end = *closed;
        if (m_name == "svg" || m_name == "math") {
            if (!selfClosing)
                ++m_foreign;
        } else if (m_foreign == 0 && m_name == "plaintext") {
            return m_n;
        } else if (m_foreign == 0 && isRawText(m_name)) {
            push(lt);
            return rawTextEnd(end, m_name);
        }
        if (selfClosing && m_foreign > 0)
            return end;
        push(lt);
        return end;
    }

    // An element of m_name opened by the start tag that begins at `start`.
    void push(size_t start)
    {
        if (!countsForNesting(m_name))
            return;
        if (m_open.size() < m_max) {
            m_open.push_back(m_name);
            return;
        }
        // Too deep: the element opened last at the bound is closed first, so this one stands
        // beside it, at the same depth, and holds what follows it.
        if (!m_atBound.empty()) {
            copyTo(start);
            m_out.append("</");
            m_out.append(m_atBound.data(), static_cast<qsizetype>(m_atBound.size()));
            m_out.append('>');
            m_flattened.push_back(m_atBound);
        }
        m_atBound = m_name;
    }

    size_t endTag(size_t lt, size_t nameAt)
    {
        bool selfClosing = false;
        const std::optional<size_t> closed = skipAttributes(readName(nameAt, m_name), selfClosing);
        if (!closed)
            return m_n;
        const size_t end = *closed;
        if ((m_name == "svg" || m_name == "math") && m_foreign > 0)
            --m_foreign;
        if (!countsForNesting(m_name))
            return end;
        if (!m_atBound.empty() && m_atBound == m_name) {
            m_atBound.clear();
            return end;
        }
        if (popTo(m_flattened, m_name)) {
            // Its element was closed already: the end tag goes.
            copyTo(lt);
            m_copied = end;
            return end;
        }
        if (popTo(m_open, m_name))
            m_atBound.clear();  // closing an element further out closes the one at the bound too
        return end;
    }

    static bool popTo(std::vector<std::string>& stack, const std::string& name)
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
    std::vector<std::string> m_open;       // counted elements open, innermost last
    std::string m_atBound;                 // the element open at the bound, if any
    std::vector<std::string> m_flattened;  // elements closed early whose end tags are still to come
    int m_foreign = 0;                     // open <svg> and <math> elements
    std::string m_name;
    bool m_rewritten = false;
    QByteArray m_out;
    size_t m_copied = 0;
};

}  // namespace

std::optional<QByteArray> boundNesting(const QByteArray& html, int maxDepth)
{
    return Scanner(html, maxDepth).run();
}

}  // namespace platform::html::detail
