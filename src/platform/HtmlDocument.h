#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct myhtml_tree_node;

namespace platform::html {

class Element;

namespace detail {
struct DocumentData;
// The parser's node behind an element, for readers of the tree in this folder.
myhtml_tree_node* nodeOf(const Element& element);
}

class Elements;
struct Entries;
class Document;

namespace detail {
// What the parse did to hold a page to its depth bound.
struct ParseCounts {
    size_t closedEarly = 0;  // elements the tree builder still held open past the bound, closed
    size_t movedUp = 0;      // nodes moved up out of elements at the bound after the parse
};
// Document::parse with the nesting bound `maxNesting` in place of kMaxNesting; the tree is never
// deeper than treeDepthBound(maxNesting) elements.
Result<Document> parseWithNesting(const QByteArray& utf8, int maxNesting, ParseCounts* counts = nullptr);
}

// What a selection picks: elements by class, by tag name or by an attribute they carry (the
// rules of Element::selectClass, selectTag and selectAttribute).
struct Query {
    enum class Kind { Class, Tag, Attribute };
    Kind kind = Kind::Class;
    QString value;
};

// One element of a parsed page. It keeps the whole parsed page (and the text it was parsed
// from) alive, so an element can be handed around and outlive the Document object itself.
class Element {
public:
    Element() = default;

    bool isNull() const { return m_node == nullptr; }

    // Lower-case tag name; unknown and custom tags by the text they were written with.
    QString tagName() const;

    // Every element of this element's subtree, the element itself included, in document order:
    // - whose class attribute, letter case ignored, equals `className` as a whole or holds it
    //   as one of its whitespace-separated names;
    // - whose tag name equals `tag` (trimmed, letter case ignored);
    // - that carries the attribute `name` (trimmed), whatever its value.
    // An empty (or all-blank) value is refused with an error.
    Result<Elements> selectClass(const QString& className) const;
    Result<Elements> selectTag(const QString& tag) const;
    Result<Elements> selectAttribute(const QString& name) const;
    Result<Elements> select(const Query& query) const;

    // In one pass over the subtree: the elements `entry` selects and those each of `parts`
    // selects, each part with the innermost selected entry that holds it (see Entries). A part
    // whose value is refused (as select() refuses it) selects nothing and leaves its error in
    // Entries::partErrors; only a refused `entry` fails the whole selection.
    Result<Entries> selectEntries(const Query& entry, const QList<Query>& parts) const;

    // The first element of the subtree whose id attribute equals `id` exactly; std::nullopt when
    // there is none. An empty id is refused with an error.
    Result<std::optional<Element>> firstById(const QString& id) const;

    // The visible text of the element and its descendants: runs of whitespace (no-break space
    // included) become one space, the result is trimmed; block elements and <br> separate
    // words; script, style and template contribute nothing. At most 16 KiB of it.
    QString text() const;

    // The value of attribute `name` (letter case ignored); std::nullopt when it is absent.
    std::optional<QString> attribute(const QString& name) const;
    bool hasAttribute(const QString& name) const;

    // The element serialised as HTML: start tag with its attributes in their order (values in
    // double quotes), content and end tag.
    QString outerHtml() const;
    // The start of outerHtml(), the start tag alone, appended to `out` as UTF-8.
    void appendStartTagUtf8(std::string& out) const;

    bool operator==(const Element& other) const { return m_node == other.m_node; }

private:
    friend class Document;
    friend class Elements;
    friend myhtml_tree_node* detail::nodeOf(const Element& element);
    Element(std::shared_ptr<const detail::DocumentData> doc, myhtml_tree_node* node)
        : m_doc(std::move(doc)), m_node(node)
    {
    }

    std::shared_ptr<const detail::DocumentData> m_doc;
    myhtml_tree_node* m_node = nullptr;
};

// A list of elements of one page, in document order.
class Elements {
public:
    Elements() = default;

    qsizetype size() const { return static_cast<qsizetype>(m_nodes.size()); }
    bool isEmpty() const { return m_nodes.empty(); }
    Element at(qsizetype i) const { return Element(m_doc, m_nodes[static_cast<size_t>(i)]); }
    std::optional<Element> first() const
    {
        if (m_nodes.empty())
            return std::nullopt;
        return at(0);
    }

    // The texts of the elements joined by single spaces; empty for an empty list. At most
    // 16 KiB of text in all.
    QString text() const;

    // What text() gives for the elements at `indices` (positions in this list), appended to
    // `out` as UTF-8; the 16 KiB bound counts what `out` already holds.
    void appendUtf8Text(std::string& out, std::span<const qsizetype> indices) const;

    class const_iterator {
    public:
        using difference_type = std::ptrdiff_t;
        using value_type = Element;
        const_iterator(const Elements* list, size_t i) : m_list(list), m_i(i) {}
        Element operator*() const { return Element(m_list->m_doc, m_list->m_nodes[m_i]); }
        const_iterator& operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const const_iterator& o) const { return m_i == o.m_i; }

    private:
        const Elements* m_list;
        size_t m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_nodes.size()}; }

private:
    friend class Element;
    std::shared_ptr<const detail::DocumentData> m_doc;
    std::vector<myhtml_tree_node*> m_nodes;
};

// Entries of a page (messages, say) and their parts (their times), from one pass.
struct Entries {
    Elements entries;     // in document order
    QList<Elements> parts;  // per part query, in document order
    // Per part query, for each of its elements: the index in `entries` of the innermost entry
    // that holds it, or -1.
    QList<std::vector<qsizetype>> partOwner;
    // Per part query: why it was refused, or nothing when it selected.
    QList<std::optional<Error>> partErrors;
};

// A parsed HTML5 page (myhtml builds the tree). The document keeps its own copy of the text; the
// tree lives exactly as long as the document or any element taken from it. Elements nested
// deeper than about 500 levels are laid side by side at that depth, as browsers do, and no page
// gives a tree deeper than detail::treeDepthBound(detail::kMaxNesting) elements.
class Document {
public:
    static Result<Document> parse(const QByteArray& utf8);
    static Result<Document> parse(const QString& html) { return parse(html.toUtf8()); }

    // The document node's element view: the <html> element, whose subtree is the whole page.
    Element root() const;

private:
    friend Result<Document> detail::parseWithNesting(const QByteArray&, int, detail::ParseCounts*);
    explicit Document(std::shared_ptr<const detail::DocumentData> data) : m_data(std::move(data)) {}
    std::shared_ptr<const detail::DocumentData> m_data;
};

}  // namespace platform::html
