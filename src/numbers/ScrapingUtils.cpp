#include "numbers/ScrapingUtils.h"

#include "platform/Bundle.h"
#include "platform/Console.h"

#include <atomic>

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

std::atomic<std::shared_ptr<const ScrapingConfig>>& configSlot()
{
    static std::atomic<std::shared_ptr<const ScrapingConfig>> slot{
        std::make_shared<const ScrapingConfig>(ScrapingUtils::defaultConfig())};
    return slot;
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
    return configSlot().load();
}

void ScrapingUtils::setConfig(ScrapingConfig config)
{
    configSlot().store(std::make_shared<const ScrapingConfig>(std::move(config)));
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
    const std::shared_ptr<const ScrapingConfig> c = config();
    return removingAll(selectedText(countryElement, c->country_name), c->country_should_remove);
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
    const std::shared_ptr<const ScrapingConfig> c = config();
    QString sender = removingAll(selectedText(messageElement, c->message_sender), c->sender_should_remove);

    const QString displayName = platform::Bundle::main().displayName();
    sender.replace(QStringLiteral("sms24"), displayName);
    sender.replace(QStringLiteral("SMS24"), displayName);
    if (sender.toLower() == QLatin1String("sms"))
        sender = sender.toUpper();
    return sender;
}

QString ScrapingUtils::messageContent(const Element& messageElement)
{
    const std::shared_ptr<const ScrapingConfig> c = config();
    QString content = removingAll(selectedText(messageElement, c->message_content), c->message_should_remove);

    const QString slug = platform::Bundle::main().displayName().replace(QLatin1Char(' '), QLatin1Char('-')).toLower();
    content.replace(QStringLiteral("sms24"), slug);
    content.replace(QStringLiteral("SMS24"), slug);
    return content;
}

QList<ScrapingUtils::MessageEntry> ScrapingUtils::messageEntries(const Element& document, qsizetype limit)
{
    const std::shared_ptr<const ScrapingConfig> c = config();
    Result<platform::html::Entries> found =
        document.selectEntries(queryFor(c->messages_element), {queryFor(c->message_times_element)});
    if (!found) {
        reportFailure(found.error());
        return {};
    }
    const platform::html::Entries& page = found.value();
    const qsizetype count = limit < 0 ? page.entries.size() : std::min(limit, page.entries.size());
    QList<MessageEntry> entries;
    entries.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        entries.append(MessageEntry{page.entries.at(i), std::nullopt});

    const platform::html::Elements& times = page.parts.at(0);
    const std::vector<qsizetype>& owners = page.partOwner.at(0);
    bool anyInside = false;
    for (size_t j = 0; j < owners.size(); ++j) {
        const qsizetype owner = owners[j];
        if (owner < 0)
            continue;
        anyInside = true;
        if (owner < count && !entries[owner].time)
            entries[owner].time = times.at(static_cast<qsizetype>(j));
    }
    if (!anyInside && times.size() == page.entries.size()) {
        for (qsizetype i = 0; i < count; ++i)
            entries[i].time = times.at(i);
    }
    return entries;
}

QString ScrapingUtils::describe(const std::optional<Element>& element)
{
    if (!element)
        return QStringLiteral("nil");
    return QStringLiteral("Optional(Element ") + element->outerHtml() + QLatin1Char(')');
}

std::optional<QString> ScrapingUtils::messageTime(const std::optional<Element>& timeElement)
{
    const std::shared_ptr<const ScrapingConfig> c = config();
    const QString description = describe(timeElement);
    const SliceItem& slice = c->message_time_slice;
    const qsizetype from = description.indexOf(slice.from);
    if (from < 0)
        return std::nullopt;
    const qsizetype start = from + slice.from.size();
    const qsizetype to = description.indexOf(slice.to, start);
    if (to < 0)
        return std::nullopt;
    return removingAll(description.mid(start, to - start), c->time_should_remove);
}

QString ScrapingUtils::removingAll(QString text, const QStringList& entries)
{
    for (const QString& entry : entries)
        if (!entry.isEmpty())
            text.remove(entry, Qt::CaseSensitive);
    return text;
}
