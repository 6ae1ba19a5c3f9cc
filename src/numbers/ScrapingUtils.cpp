#include "numbers/ScrapingUtils.h"

#include "platform/Bundle.h"
#include "platform/Console.h"

#include <QStringMatcher>

#include <atomic>
#include <cstring>
#include <span>
#include <vector>

using platform::Result;
using platform::html::Element;
using platform::html::Elements;

namespace {

// The selection kinds are spelled as constants with underscores; the names compared with an
// item's type are those constants with every "_" removed, lower-cased.
QString kindName(const char* constant)
{
    return QString::fromLatin1(constant).remove(QLatin1Char('_')).toLower();
}

const QString& classKind()
{
    static const QString name = kindName("_CLASS");
    return name;
}
const QString& tagKind()
{
    static const QString name = kindName("_TAG");
    return name;
}
const QString& attributeKind()
{
    static const QString name = kindName("_ATTRIBUTE");
    return name;
}
const QString& idKind()
{
    static const QString name = kindName("_ID");
    return name;
}

// Every occurrence of `from` in `text` replaced by `to`, left to right, as QString::replace does.
// Done in place: `to` is never longer than what it replaces here, or it is copied once.
void replaceAll(std::string& text, std::string_view from, std::string_view to)
{
    size_t hit = text.find(from);
    if (from.empty() || hit == std::string::npos)
        return;
    if (to.size() > from.size()) {
        std::string result;
        result.reserve(text.size() + to.size());
        size_t kept = 0;
        while (hit != std::string::npos) {
            result.append(text, kept, hit - kept);
            result.append(to);
            kept = hit + from.size();
            hit = text.find(from, kept);
        }
        result.append(text, kept);
        text.swap(result);
        return;
    }
    // What is still to be read always lies at or after what has been written.
    char* const data = text.data();
    size_t write = hit;
    size_t read = hit;
    while (hit != std::string::npos) {
        std::memmove(data + write, data + read, hit - read);
        write += hit - read;
        if (!to.empty())  // an empty replacement may have no storage at all
            std::memcpy(data + write, to.data(), to.size());
        write += to.size();
        read = hit + from.size();
        hit = text.find(from, read);
    }
    const size_t rest = text.size() - read;
    std::memmove(data + write, data + read, rest);
    text.resize(write + rest);
}

// A removal list made ready once per configuration: one matcher per entry.
class Removals {
public:
    Removals() = default;
    explicit Removals(const QStringList& entries)
    {
        for (const QString& entry : entries)
            if (!entry.isEmpty())
                m_matchers.emplace_back(entry, Qt::CaseSensitive);
    }

    // Every occurrence of each entry removed, entry by entry in order, as QString::remove does.
    QString applied(QString text) const
    {
        for (const QStringMatcher& matcher : m_matchers) {
            qsizetype hit = matcher.indexIn(text);
            if (hit < 0)
                continue;
            const qsizetype length = matcher.pattern().size();
            QString kept;
            kept.reserve(text.size());
            qsizetype from = 0;
            while (hit >= 0) {
                kept.append(QStringView(text).mid(from, hit - from));
                from = hit + length;
                hit = matcher.indexIn(text, from);
            }
            kept.append(QStringView(text).mid(from));
            text = std::move(kept);
        }
        return text;
    }

private:
    std::vector<QStringMatcher> m_matchers;
};

// A removal list for UTF-8 text, which is what the page's texts are before they become QStrings:
// the same matches, since a UTF-8 sequence matches exactly where its characters do.
class Utf8Removals {
public:
    Utf8Removals() = default;
    explicit Utf8Removals(const QStringList& entries)
    {
        for (const QString& entry : entries) {
            const QByteArray utf8 = entry.toUtf8();
            // An entry that is no proper text (a lone surrogate) is never found in page text.
            if (!utf8.isEmpty() && QString::fromUtf8(utf8) == entry)
                m_entries.emplace_back(utf8.constData(), static_cast<size_t>(utf8.size()));
        }
    }

    void apply(std::string& text) const
    {
        for (const std::string& entry : m_entries)
            replaceAll(text, entry, {});
    }

private:
    std::vector<std::string> m_entries;
};

// The configuration in force with its removal lists made ready.
struct Prepared {
    explicit Prepared(ScrapingConfig c)
        : config(std::move(c)),
          country(config.country_should_remove),
          message(config.message_should_remove),
          sender(config.sender_should_remove),
          time(config.time_should_remove),
          messageUtf8(config.message_should_remove),
          senderUtf8(config.sender_should_remove),
          timeUtf8(config.time_should_remove),
          sliceFrom(config.message_time_slice.from.toStdString()),
          sliceTo(config.message_time_slice.to.toStdString())
    {
    }
    ScrapingConfig config;
    Removals country;
    Removals message;
    Removals sender;
    Removals time;
    Utf8Removals messageUtf8;
    Utf8Removals senderUtf8;
    Utf8Removals timeUtf8;
    std::string sliceFrom;
    std::string sliceTo;
};

std::atomic<std::shared_ptr<const Prepared>>& configSlot()
{
    static std::atomic<std::shared_ptr<const Prepared>> slot{std::make_shared<const Prepared>(ScrapingUtils::defaultConfig())};
    return slot;
}

std::shared_ptr<const Prepared> prepared()
{
    return configSlot().load();
}

// The brand rules, with the app's display name read once for a whole page.
struct Brand {
    Brand()
        : name(platform::Bundle::main().displayName()),
          slug(QString(name).replace(QLatin1Char(' '), QLatin1Char('-')).toLower()),
          nameUtf8(name.toStdString()),
          slugUtf8(slug.toStdString())
    {
    }
    QString name;
    QString slug;
    std::string nameUtf8;
    std::string slugUtf8;

    // Both rewrite `text` on the way.
    QString sender(std::string& text) const
    {
        rebrand(text, nameUtf8);
        QString sender = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
        if (sender.size() == 3 && sender.toLower() == QLatin1String("sms"))
            sender = sender.toUpper();
        return sender;
    }
    QString content(std::string& text) const
    {
        rebrand(text, slugUtf8);
        return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    }

private:
    static void rebrand(std::string& text, std::string_view to)
    {
        replaceAll(text, "sms24", to);
        replaceAll(text, "SMS24", to);
    }
};

// A message's time from its optional time element. The markers are looked for in the start tag
// first, where the site keeps the time: only when they are not both there is the whole element
// written out (the first occurrences in a prefix are the first in the whole text). `scratch` is
// a buffer to work in.
std::optional<QString> sliceTime(const Prepared& p, const std::optional<Element>& timeElement, std::string& scratch)
{
    const SliceItem& slice = p.config.message_time_slice;
    auto cut = [&](const QString& description) -> std::optional<QString> {
        const qsizetype from = description.indexOf(slice.from);
        if (from < 0)
            return std::nullopt;
        const qsizetype start = from + slice.from.size();
        const qsizetype to = description.indexOf(slice.to, start);
        if (to < 0)
            return std::nullopt;
        return p.time.applied(description.mid(start, to - start));
    };
    if (timeElement) {
        std::string& start = scratch;
        start.assign("Optional(Element ");
        timeElement->appendStartTagUtf8(start);
        const size_t from = start.find(p.sliceFrom);
        const size_t to = from == std::string::npos ? from : start.find(p.sliceTo, from + p.sliceFrom.size());
        if (to != std::string::npos) {
            const size_t begin = from + p.sliceFrom.size();
            start.resize(to);
            start.erase(0, begin);
            p.timeUtf8.apply(start);
            return QString::fromUtf8(start.data(), static_cast<qsizetype>(start.size()));
        }
    }
    return cut(ScrapingUtils::describe(timeElement));
}

void reportFailure(const platform::Error& error)
{
    platform::Console::print(QStringLiteral("Failed to fetch data ") + error.localizedDescription());
}

// The list selection of an item: class, tag or attribute; every other kind selects by class.
platform::html::Query queryFor(const ScrapingItem& item)
{
    using Kind = platform::html::Query::Kind;
    if (item.type == classKind())
        return {Kind::Class, item.id};
    if (item.type == tagKind())
        return {Kind::Tag, item.id};
    if (item.type == attributeKind())
        return {Kind::Attribute, item.id};
    return {Kind::Class, item.id};
}

Result<Elements> select(const Element& element, const ScrapingItem& item)
{
    return element.select(queryFor(item));
}

// The text of what an item selects inside `element`; "id" takes the one element with that id.
QString selectedText(const Element& element, const ScrapingItem& item)
{
    if (item.type == idKind()) {
        Result<std::optional<Element>> found = element.firstById(item.id);
        if (!found) {
            reportFailure(found.error());
            return {};
        }
        return found.value() ? found.value()->text() : QString();
    }
    Result<Elements> list = select(element, item);
    if (!list) {
        reportFailure(list.error());
        return {};
    }
    return list.value().text();
}

}  // namespace

const ScrapingConfig& ScrapingUtils::defaultConfig()
{
    return ScrapingConfig::builtInDefault();
}

std::shared_ptr<const ScrapingConfig> ScrapingUtils::config()
{
    std::shared_ptr<const Prepared> p = prepared();
    return std::shared_ptr<const ScrapingConfig>(p, &p->config);
}

void ScrapingUtils::setConfig(ScrapingConfig config)
{
    configSlot().store(std::make_shared<const Prepared>(std::move(config)));
}

Elements ScrapingUtils::elements(const Element& element, const ScrapingItem& item)
{
    Result<Elements> list = select(element, item);
    if (!list) {
        reportFailure(list.error());
        return {};
    }
    return std::move(list).value();
}

std::optional<Element> ScrapingUtils::countriesMainContent(const Element& document)
{
    const ScrapingItem item = config()->countries_main_content;
    if (item.type == idKind()) {
        Result<std::optional<Element>> found = document.firstById(item.id);
        if (!found) {
            reportFailure(found.error());
            return std::nullopt;
        }
        return found.value();
    }
    return elements(document, item).first();
}

Elements ScrapingUtils::countryElements(const Element& mainContent)
{
    return elements(mainContent, config()->country_element);
}

QString ScrapingUtils::countryName(const Element& countryElement)
{
    const std::shared_ptr<const Prepared> p = prepared();
    return p->country.applied(selectedText(countryElement, p->config.country_name));
}

Elements ScrapingUtils::phoneNumberElements(const Element& document)
{
    return elements(document, config()->phone_number);
}

Elements ScrapingUtils::messageElements(const Element& document)
{
    return elements(document, config()->messages_element);
}

Elements ScrapingUtils::messageTimeElements(const Element& document)
{
    return elements(document, config()->message_times_element);
}

QString ScrapingUtils::messageSender(const Element& messageElement)
{
    const std::shared_ptr<const Prepared> p = prepared();
    std::string text = p->sender.applied(selectedText(messageElement, p->config.message_sender)).toStdString();
    return Brand().sender(text);
}

QString ScrapingUtils::messageContent(const Element& messageElement)
{
    const std::shared_ptr<const Prepared> p = prepared();
    std::string text = p->message.applied(selectedText(messageElement, p->config.message_content)).toStdString();
    return Brand().content(text);
}

namespace {

// The message elements of a page with, per part (the time, and maybe the sender and content
// items), the indices of the part's elements each message holds innermost.
struct PageEntries {
    platform::html::Entries page;
    qsizetype count = 0;
    // Per part: the indices into page.parts[part] of each message's elements, message by message
    // (those of message i from start[part][i] to start[part][i + 1]).
    std::vector<std::vector<qsizetype>> owned;
    std::vector<std::vector<qsizetype>> start;

    std::span<const qsizetype> held(size_t part, qsizetype message) const
    {
        const std::vector<qsizetype>& from = start[part];
        const auto first = static_cast<size_t>(from[static_cast<size_t>(message)]);
        const auto last = static_cast<size_t>(from[static_cast<size_t>(message) + 1]);
        return std::span<const qsizetype>(owned[part]).subspan(first, last - first);
    }
    std::vector<std::optional<Element>> times;
};

std::optional<PageEntries> pageEntries(const Element& document, const Prepared& p, const QList<ScrapingItem>& moreParts,
                                       qsizetype limit)
{
    QList<platform::html::Query> parts{queryFor(p.config.message_times_element)};
    for (const ScrapingItem& item : moreParts)
        parts.append(queryFor(item));
    Result<platform::html::Entries> found = document.selectEntries(queryFor(p.config.messages_element), parts);
    if (!found) {
        reportFailure(found.error());
        return std::nullopt;
    }
    PageEntries out;
    out.page = std::move(found).value();
    // A refused part (an empty value, say) fails as its own selector would, alone: the messages
    // stay, each without that part.
    for (const std::optional<platform::Error>& refused : out.page.partErrors)
        if (refused)
            reportFailure(*refused);
    const qsizetype all = out.page.entries.size();
    out.count = limit < 0 ? all : std::min(limit, all);
    out.owned.resize(static_cast<size_t>(parts.size()));
    out.start.resize(static_cast<size_t>(parts.size()));
    for (size_t k = 0; k < out.owned.size(); ++k) {
        // Counted, then placed: one array per part, not one per message.
        const std::vector<qsizetype>& owners = out.page.partOwner.at(static_cast<qsizetype>(k));
        std::vector<qsizetype>& start = out.start[k];
        start.assign(static_cast<size_t>(out.count) + 1, 0);
        for (const qsizetype owner : owners)
            if (owner >= 0 && owner < out.count)
                ++start[static_cast<size_t>(owner) + 1];
        for (size_t i = 1; i < start.size(); ++i)
            start[i] += start[i - 1];
        std::vector<qsizetype> next(start.begin(), start.end() - 1);
        out.owned[k].resize(static_cast<size_t>(start.back()));
        for (size_t j = 0; j < owners.size(); ++j)
            if (owners[j] >= 0 && owners[j] < out.count)
                out.owned[k][static_cast<size_t>(next[static_cast<size_t>(owners[j])]++)] = static_cast<qsizetype>(j);
    }

    // The time of a message: the first time element it holds. Times kept beside the messages go
    // with them in order, when there is one for each.
    const platform::html::Elements& times = out.page.parts.at(0);
    out.times.resize(static_cast<size_t>(out.count));
    bool anyInside = false;
    for (const qsizetype owner : out.page.partOwner.at(0))
        anyInside = anyInside || owner >= 0;
    for (qsizetype i = 0; i < out.count; ++i) {
        const qsizetype first = out.start[0][static_cast<size_t>(i)];
        if (first < out.start[0][static_cast<size_t>(i) + 1])
            out.times[static_cast<size_t>(i)] = times.at(out.owned[0][static_cast<size_t>(first)]);
        else if (!anyInside && times.size() == all)
            out.times[static_cast<size_t>(i)] = times.at(i);
    }
    return out;
}

bool selectsById(const ScrapingItem& item)
{
    return item.type == idKind();
}

}  // namespace

QList<ScrapingUtils::MessageEntry> ScrapingUtils::messageEntries(const Element& document, qsizetype limit)
{
    const std::shared_ptr<const Prepared> p = prepared();
    const std::optional<PageEntries> found = pageEntries(document, *p, {}, limit);
    if (!found)
        return {};
    QList<MessageEntry> entries;
    entries.reserve(found->count);
    for (qsizetype i = 0; i < found->count; ++i)
        entries.append(MessageEntry{found->page.entries.at(i), found->times[static_cast<size_t>(i)]});
    return entries;
}

QList<ScrapingUtils::ScrapedMessage> ScrapingUtils::scrapeMessages(const Element& document, qsizetype limit)
{
    const std::shared_ptr<const Prepared> p = prepared();
    const ScrapingConfig& c = p->config;
    // An "id" item takes the one element with that id inside each message: read per message.
    const bool inOnePass = !selectsById(c.message_sender) && !selectsById(c.message_content);
    const std::optional<PageEntries> found =
        pageEntries(document, *p, inOnePass ? QList<ScrapingItem>{c.message_sender, c.message_content} : QList<ScrapingItem>{},
                    limit);
    if (!found)
        return {};
    const Brand brand;
    QList<ScrapedMessage> messages;
    messages.reserve(found->count);
    // One buffer serves every text of the page in turn.
    std::string text;
    text.reserve(256);
    auto partText = [&](size_t part, qsizetype i, const ScrapingItem& item) {
        text.clear();
        if (inOnePass)
            found->page.parts.at(static_cast<qsizetype>(part)).appendUtf8Text(text, found->held(part, i));
        else
            text = selectedText(found->page.entries.at(i), item).toStdString();
    };
    for (qsizetype i = 0; i < found->count; ++i) {
        ScrapedMessage message;
        partText(1, i, c.message_sender);
        p->senderUtf8.apply(text);
        message.sender = brand.sender(text);
        partText(2, i, c.message_content);
        p->messageUtf8.apply(text);
        message.content = brand.content(text);
        message.time = sliceTime(*p, found->times[static_cast<size_t>(i)], text);
        messages.append(std::move(message));
    }
    return messages;
}

QString ScrapingUtils::describe(const std::optional<Element>& element)
{
    if (!element)
        return QStringLiteral("nil");
    return QStringLiteral("Optional(Element ") + element->outerHtml() + QLatin1Char(')');
}

std::optional<QString> ScrapingUtils::messageTime(const std::optional<Element>& timeElement)
{
    std::string scratch;
    return sliceTime(*prepared(), timeElement, scratch);
}

QString ScrapingUtils::removingAll(QString text, const QStringList& entries)
{
    for (const QString& entry : entries)
        if (!entry.isEmpty())
            text.remove(entry, Qt::CaseSensitive);
    return text;
}
