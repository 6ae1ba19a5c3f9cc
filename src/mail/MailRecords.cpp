/*
 * Reads, writes, compares and hashes the three mail records. Each fromJson fills a blank record
 * field by field through one ObjectReader and passes it to finish(), which builds the Result.
 * toJson writes the same keys back, leaving absent optionals out. Equality is field by field, with
 * a hand-written check for attachment lists. The qHash functions feed the same fields through one
 * chained seed, so values that compare equal hash equal.
 */
#include "mail/MailRecords.h"

#include "platform/JsonCoding.h"

#include <algorithm>

using platform::json::ObjectReader;
using AttachmentList = platform::json::ArrayOf<MailAttachment>;

namespace {

// An optional contributes 0 when absent, or 1 followed by its value.
size_t hashOptional(const std::optional<QString>& value, size_t seed)
{
    // Absent hashes as 0 and present as 1 followed by the text, so an absent value and a present
    // empty string hash differently.
    if (!value)
        return qHash(0, seed);
    return qHashMulti(seed, 1, *value);
}

}  // namespace

// --- Sender ---

platform::Result<Sender> Sender::fromJson(const QJsonValue& value)
{
    // The label names the record the reader is decoding.
    ObjectReader in(value, QStringLiteral("Sender"));
    Sender s;
    s.id = in.string("id");
    s.display_name = in.string("display_name");
    s.email = in.string("email");
    // The record is handed over whole; a required key that was missing, null or of another type
    // fails it here.
    return in.finish(std::move(s));
}

QJsonObject Sender::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("display_name"), display_name},
                       {QStringLiteral("email"), email}};
}

size_t qHash(const Sender& s, size_t seed) noexcept
{
    return qHashMulti(seed, s.id, s.display_name, s.email);
}

// --- MailAttachment ---

platform::Result<MailAttachment> MailAttachment::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("MailAttachment"));
    MailAttachment a;
    a.id = in.string("id");
    a.email_id = in.string("email_id");
    a.file_name = in.string("file_name");
    a.content_type = in.string("content_type");
    a.size_for_human = in.string("size_for_human");
    // Kept as a double, so a fractional size such as 1.5 survives a round trip.
    a.size_in_bytes = in.number("size_in_bytes");
    return in.finish(std::move(a));
}

QJsonObject MailAttachment::toJson() const
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("email_id"), email_id},
                       {QStringLiteral("file_name"), file_name},
                       {QStringLiteral("content_type"), content_type},
                       {QStringLiteral("size_for_human"), size_for_human},
                       {QStringLiteral("size_in_bytes"), size_in_bytes}};
}

size_t qHash(const MailAttachment& a, size_t seed) noexcept
{
    // -0 equals 0, so both hash as 0.
    const double size = a.size_in_bytes == 0 ? 0.0 : a.size_in_bytes;
    return qHashMulti(seed, a.id, a.email_id, a.file_name, a.content_type, a.size_for_human, size);
}

// --- MailInfo ---

platform::Result<MailInfo> MailInfo::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("MailInfo"));
    MailInfo m;
    m.id = in.string("id");
    m.subject = in.string("subject");
    m.created_at = in.string("created_at");
    // A sender that fails to decode fails the whole mail.
    m.sender = in.object<Sender>("sender");
    m.read = in.optionalString("read");
    m.has_html = in.flag("has_html");
    m.has_text = in.flag("has_text");
    m.content = in.optionalString("content");
    // An absent or null key leaves attachments absent, while an empty array gives a present, empty
    // list.
    if (std::optional<AttachmentList> list = in.optionalObject<AttachmentList>("attachments"))
        m.attachments = std::move(list->items);
    return in.finish(std::move(m));
}

bool MailInfo::operator==(const MailInfo& o) const
{
    // QList's own equality takes two lists sharing their data as equal without looking at
    // the elements, which would make a NaN size equal to itself.
    const auto sameAttachments = [](const std::optional<QList<MailAttachment>>& a,
                                    const std::optional<QList<MailAttachment>>& b) {
        // Two absent lists are equal; one absent and one present are not.
        if (!a || !b)
            return !a && !b;
        // The four-iterator form also compares lengths, and each element goes through
        // MailAttachment's own equality.
        return std::equal(a->cbegin(), a->cend(), b->cbegin(), b->cend());
    };
    return id == o.id && subject == o.subject && created_at == o.created_at && sender == o.sender &&
           read == o.read && has_html == o.has_html && has_text == o.has_text && content == o.content &&
           sameAttachments(attachments, o.attachments);
}

QJsonObject MailInfo::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), id},
                  {QStringLiteral("subject"), subject},
                  {QStringLiteral("created_at"), created_at},
                  {QStringLiteral("sender"), sender.toJson()},
                  {QStringLiteral("has_html"), has_html},
                  {QStringLiteral("has_text"), has_text}};
    // An absent value writes no key.
    platform::json::putOptional(o, "read", read);
    platform::json::putOptional(o, "content", content);
    if (attachments)
        o.insert(QStringLiteral("attachments"), platform::json::encodeArray(*attachments));
    return o;
}

size_t qHash(const MailInfo& m, size_t seed) noexcept
{
    // The sender's three fields are folded in directly, in the order qHash(Sender) uses.
    seed = qHashMulti(seed, m.id, m.subject, m.created_at, m.sender.id, m.sender.display_name, m.sender.email);
    seed = hashOptional(m.read, seed);
    seed = qHashMulti(seed, m.has_html, m.has_text);
    seed = hashOptional(m.content, seed);
    // Absent adds 0, while present adds 1 and the count, so an absent list and an empty one hash
    // apart.
    if (!m.attachments)
        return qHash(0, seed);
    seed = qHashMulti(seed, 1, m.attachments->size());
    for (const MailAttachment& a : *m.attachments)
        seed = qHash(a, seed);
    return seed;
}
