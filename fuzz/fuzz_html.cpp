// The HTML layer: a page parsed as the scrapes parse it, then queried by class, tag, attribute and
// id, and in one pass by entries and parts; each selection holds exactly the elements that match. Input: "<value>|<value>|<value>\n<page>"; the values
// are the names the queries look for.
#include "Checks.h"

#include "platform/HtmlDocument.h"
#include "platform/HtmlNesting.h"
#include "platform/HtmlTree.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <optional>

using namespace platform::html;
using platform::Result;

namespace {

// However a page nests, the tree stays within a few times the nesting bound (elements that the
// bound does not count, such as list items, lie between counted ones), so a parse never costs
// more than linear work.
constexpr int kMaxTreeDepth = 4 * detail::kMaxNesting;  // detail::treeDepthBound(detail::kMaxNesting)

// At most 16 KiB of the page's bytes go into a text. A byte of a page that is not UTF-8 becomes
// one replacement character, so the text holds at most that many UTF-16 units.
constexpr qsizetype kMaxText = 16 * 1024;

// What Element::text() promises: normalised, trimmed, bounded.
void checkText(const QString& text)
{
    FUZZ_CHECK(text.size() <= kMaxText, QString::number(text.size()));
    FUZZ_CHECK(!text.startsWith(u' ') && !text.endsWith(u' '), text.left(80));
    FUZZ_CHECK(!text.contains(QStringLiteral("  ")), text.left(200));
    for (const QChar c : text)
        FUZZ_CHECK(c != u'\t' && c != u'\n' && c != u'\r' && c != u'\f' && c != QChar(0xA0), text.left(200));
}

// Reading the parser's nodes straight, apart from the selection code.
QString utf8(const char* text, size_t length)
{
    return text ? QString::fromUtf8(text, static_cast<qsizetype>(length)) : QString();
}

// The value of the node's first attribute named `name` (letter case ignored).
std::optional<QString> attributeOf(const detail::Node* node, const QString& name)
{
    for (myhtml_tree_attr_t* attribute = myhtml_node_attribute_first(const_cast<detail::Node*>(node)); attribute;
         attribute = myhtml_attribute_next(attribute)) {
        size_t length = 0;
        const char* key = myhtml_attribute_key(attribute, &length);
        if (utf8(key, length).compare(name, Qt::CaseInsensitive) == 0) {
            const char* value = myhtml_attribute_value(attribute, &length);
            return utf8(value ? value : "", value ? length : 0);
        }
    }
    return std::nullopt;
}

bool classHolds(const std::optional<QString>& value, const QString& name)
{
    if (!value)
        return false;
    if (value->compare(name, Qt::CaseInsensitive) == 0)
        return true;
    static const QRegularExpression whitespace(QStringLiteral("[\\t\\n\\f\\r ]+"));
    const QStringList names = value->split(whitespace, Qt::SkipEmptyParts);
    return std::any_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.compare(name, Qt::CaseInsensitive) == 0; });
}

// Whether `query` selects `node`, by the rules of the selection written out anew: the class
// attribute as a whole or one of its names, the name the parser gave the element (ASCII letters
// lowered, others as written), an attribute of the name; letter case ignored each time.
bool selects(const Query& query, const detail::Node* node)
{
    const QString name = query.value.trimmed();
    switch (query.kind) {
    case Query::Kind::Class:
        return classHolds(attributeOf(node, QStringLiteral("class")), query.value);
    case Query::Kind::Tag: {
        size_t length = 0;
        const char* tag = myhtml_tag_name_by_id(node->tree, detail::tagOf(node), &length);
        return utf8(tag, length).compare(name, Qt::CaseInsensitive) == 0;
    }
    case Query::Kind::Attribute:
        return attributeOf(node, name).has_value();
    }
    return false;
}

void checkSelection(const Element& root, const Query& query)
{
    const Result<Elements> found = root.select(query);
    const QString name = query.value.trimmed();
    if (!found) {
        FUZZ_CHECK(name.isEmpty(), found.error().message);
        return;
    }
    // Each element found matches, and each element that matches is found, in document order.
    qsizetype next = 0;
    detail::walk(
        detail::nodeOf(root),
        [&](const detail::Node* node) {
            if (!detail::isElement(node))
                return detail::Visit::Skip;
            const bool wanted = selects(query, node);
            const bool got = next < found.value().size() && detail::nodeOf(found.value().at(next)) == node;
            FUZZ_CHECK(wanted == got, QStringLiteral("%1: kind %2, value %3, element %4")
                                          .arg(wanted ? QStringLiteral("missed") : QStringLiteral("found wrongly"))
                                          .arg(int(query.kind))
                                          .arg(query.value, QString::number(quintptr(node), 16)));
            if (got)
                ++next;
            return detail::Visit::Descend;
        },
        [](const detail::Node*) {});
    FUZZ_CHECK(next == found.value().size(), QStringLiteral("found outside the subtree or out of order"));
    // The list's text: its elements' texts joined by single spaces, within the same 16 KiB.
    QStringList texts;
    for (qsizetype i = 0; i < found.value().size() && i < 20; ++i) {
        texts.append(found.value().at(i).text());
        checkText(texts.last());
    }
    const QString listText = found.value().text();
    FUZZ_CHECK(listText.size() <= kMaxText,
               QStringLiteral("%1 from %2 elements").arg(listText.size()).arg(found.value().size()));
    const QString joined = texts.join(u' ');
    if (found.value().size() <= 20 && joined.toUtf8().size() < kMaxText)
        FUZZ_CHECK(listText == joined, listText.left(200) + QStringLiteral(" / ") + joined.left(200));
}

bool sameElements(const Elements& a, const Elements& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (!(a.at(i) == b.at(i)))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [head, page] = fuzz::split(fuzz::bytes(data, size), '\n');
    QStringList values = QString::fromUtf8(head).split(u'|');
    while (values.size() < 3)
        values.append(values.isEmpty() ? QStringLiteral("a") : values.first());

    const Result<Document> doc = Document::parse(page);
    if (!doc)
        return 0;
    const Element root = doc.value().root();
    FUZZ_CHECK(!root.isNull());
    const int depth = fuzz::elementDepth(root);
    FUZZ_CHECK(depth <= kMaxTreeDepth, QStringLiteral("depth %1").arg(depth));
    checkText(root.text());
    (void)root.outerHtml();

    const QList<Query> queries = {
        {Query::Kind::Class, values[0]},
        {Query::Kind::Tag, values[1]},
        {Query::Kind::Attribute, values[2]},
        {Query::Kind::Class, values[1]},
    };
    for (const Query& query : queries)
        checkSelection(root, query);

    if (const Result<std::optional<Element>> byId = root.firstById(values[0]); byId && *byId)
        FUZZ_CHECK(byId.value()->attribute(QStringLiteral("id")) == values[0], values[0]);

    // One pass by entries and parts finds what the separate selections find.
    const QList<Query> parts(queries.begin() + 1, queries.end());
    const Result<Entries> entries = root.selectEntries(queries[0], parts);
    const Result<Elements> alone = root.select(queries[0]);
    if (entries && alone) {
        FUZZ_CHECK(sameElements(entries.value().entries, alone.value()));
        FUZZ_CHECK(entries.value().parts.size() == parts.size() && entries.value().partOwner.size() == parts.size() &&
                   entries.value().partErrors.size() == parts.size());
        for (qsizetype p = 0; p < parts.size(); ++p) {
            const Result<Elements> part = root.select(parts[p]);
            const std::optional<platform::Error>& refused = entries.value().partErrors[p];
            const std::vector<qsizetype>& owners = entries.value().partOwner[p];
            // A part refused alone (an empty name) selects nothing, for the reason select() gives.
            if (!part) {
                FUZZ_CHECK(refused && refused->message == part.error().message, part.error().message);
                FUZZ_CHECK(entries.value().parts[p].isEmpty() && owners.empty());
                continue;
            }
            FUZZ_CHECK(!refused, refused->message);
            FUZZ_CHECK(sameElements(entries.value().parts[p], part.value()));
            FUZZ_CHECK(owners.size() == static_cast<size_t>(part.value().size()));
            for (const qsizetype owner : owners)
                FUZZ_CHECK(owner >= -1 && owner < alone.value().size(), QString::number(owner));
        }
    }
    return 0;
}
