/*
 * Converts the scraping configuration between JSON and its structs, and supplies the built-in
 * default. Each ScrapingConfig field has a key of the same name: selection items are objects with
 * "type" and "id", the time slice is an object with "from" and "to", and removal lists are arrays
 * of strings. The byte-array fromJson parses the text and hands the value to the object overload.
 * That overload reads every key through one ObjectReader, whose finish call produces the result.
 * toJson writes the same fourteen keys back in that shape.
 */
#include "numbers/ScrapingConfig.h"

#include "platform/JsonCoding.h"

using platform::json::ObjectReader;

namespace {

platform::Result<ScrapingItem> itemFromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("ScrapingItem"));
    // Braced initialisation evaluates left to right, so "type" is always read before "id".
    ScrapingItem item{in.string("type"), in.string("id")};
    return in.finish(std::move(item));
}

platform::Result<SliceItem> sliceFromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("SliceItem"));
    SliceItem slice{in.string("from"), in.string("to")};
    return in.finish(std::move(slice));
}

// ObjectReader decodes nested records through T::fromJson; these adapters give the two
// nested records that form without widening their public surface.
struct ItemCodec : ScrapingItem {
    static platform::Result<ItemCodec> fromJson(const QJsonValue& v)
    {
        auto r = itemFromJson(v);
        if (!r)
            return r.error();
        // ItemCodec adds no members, so it is aggregate-initialised from the decoded ScrapingItem
        // as its only base.
        return ItemCodec{r.value()};
    }
};
struct SliceCodec : SliceItem {
    static platform::Result<SliceCodec> fromJson(const QJsonValue& v)
    {
        auto r = sliceFromJson(v);
        if (!r)
            return r.error();
        return SliceCodec{r.value()};
    }
};

QJsonObject toJson(const ScrapingItem& item)
{
    return QJsonObject{{QStringLiteral("type"), item.type}, {QStringLiteral("id"), item.id}};
}

}  // namespace

platform::Result<ScrapingConfig> ScrapingConfig::fromJson(const QJsonObject& object)
{
    ObjectReader in(object, QStringLiteral("ScrapingConfig"));
    ScrapingConfig c;
    // The adapters hold no data of their own, so storing what they decode in the plain
    // ScrapingItem and SliceItem fields loses nothing.
    c.countries_main_content = in.object<ItemCodec>("countries_main_content");
    c.country_element = in.object<ItemCodec>("country_element");
    c.country_name = in.object<ItemCodec>("country_name");
    c.country_should_remove = in.strings("country_should_remove");
    c.phone_number = in.object<ItemCodec>("phone_number");
    c.phone_number_should_remove = in.strings("phone_number_should_remove");
    c.messages_element = in.object<ItemCodec>("messages_element");
    c.message_sender = in.object<ItemCodec>("message_sender");
    c.message_content = in.object<ItemCodec>("message_content");
    c.message_should_remove = in.strings("message_should_remove");
    c.sender_should_remove = in.strings("sender_should_remove");
    c.message_times_element = in.object<ItemCodec>("message_times_element");
    c.message_time_slice = in.object<SliceCodec>("message_time_slice");
    c.time_should_remove = in.strings("time_should_remove");
    return in.finish(std::move(c));
}

platform::Result<ScrapingConfig> ScrapingConfig::fromJson(const QByteArray& document)
{
    platform::Result<QJsonValue> doc = platform::json::parse(document);
    if (!doc)
        return doc.error();
    // toObject yields an empty object for any JSON value that is not an object, such as an array,
    // and that object then fails on the required keys.
    return fromJson(doc.value().toObject());
}

QJsonObject ScrapingConfig::toJson() const
{
    // The slice is written inline because the helper toJson takes only a ScrapingItem; the output
    // carries exactly the keys fromJson reads, so a written configuration can be read back.
    return QJsonObject{
        {QStringLiteral("countries_main_content"), ::toJson(countries_main_content)},
        {QStringLiteral("country_element"), ::toJson(country_element)},
        {QStringLiteral("country_name"), ::toJson(country_name)},
        {QStringLiteral("country_should_remove"), QJsonArray::fromStringList(country_should_remove)},
        {QStringLiteral("phone_number"), ::toJson(phone_number)},
        {QStringLiteral("phone_number_should_remove"), QJsonArray::fromStringList(phone_number_should_remove)},
        {QStringLiteral("messages_element"), ::toJson(messages_element)},
        {QStringLiteral("message_sender"), ::toJson(message_sender)},
        {QStringLiteral("message_content"), ::toJson(message_content)},
        {QStringLiteral("message_should_remove"), QJsonArray::fromStringList(message_should_remove)},
        {QStringLiteral("sender_should_remove"), QJsonArray::fromStringList(sender_should_remove)},
        {QStringLiteral("message_times_element"), ::toJson(message_times_element)},
        {QStringLiteral("message_time_slice"),
         QJsonObject{{QStringLiteral("from"), message_time_slice.from}, {QStringLiteral("to"), message_time_slice.to}}},
        {QStringLiteral("time_should_remove"), QJsonArray::fromStringList(time_should_remove)},
    };
}

const ScrapingConfig& ScrapingConfig::builtInDefault()
{
    // Built once, on first use; function-local statics are initialised exactly once even
    // when several threads arrive together.
    static const ScrapingConfig config = [] {
        // Every default item selects by class. The country, phone number and time removal lists
        // are left empty, so those texts are not stripped by default.
        const QString cls = QStringLiteral("class");
        ScrapingConfig c;
        c.countries_main_content = {cls, QStringLiteral("container-fluid mt-3 p-0")};
        c.country_element = {cls, QStringLiteral("col-sm-12 col-md-6 col-lg-4")};
        c.country_name = {cls, QStringLiteral("placeholder h5")};
        c.phone_number = {cls, QStringLiteral("fw-bold text-primary placeholder")};
        c.messages_element = {cls, QStringLiteral("shadow-sm bg-light rounded border-start border-info border-5")};
        c.message_sender = {cls, QStringLiteral("mb-1")};
        c.message_content = {cls, QStringLiteral("placeholder text-break")};
        // Removal runs entry by entry in order, so the longer forms come first: "From: Bank" loses
        // "From: " and becomes "Bank", whereas removing "From" first would leave ": Bank".
        c.message_should_remove = {QStringLiteral("From: "), QStringLiteral("From:"), QStringLiteral("From "),
                                   QStringLiteral("From"),   QStringLiteral("#> "),  QStringLiteral("s2 < \" >")};
        c.sender_should_remove = {QStringLiteral("From: "), QStringLiteral("From:"), QStringLiteral("From "),
                                  QStringLiteral("From")};
        c.message_times_element = {cls, QStringLiteral("mt-3")};
        // The time is the text between data-created=" and the next "> in the time element's
        // markup.
        c.message_time_slice = {QStringLiteral("data-created=\""), QStringLiteral("\">")};
        return c;
    }();
    return config;
}
