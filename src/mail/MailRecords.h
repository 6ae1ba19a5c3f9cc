#pragma once

#include "platform/Result.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// One mail of the temporary-mail service, in the service's own shape and JSON keys.
//
// JSON rules (those of platform/JsonCoding.h): a required key that is missing, null or of
// another type fails the whole mail, nested records included; an optional key that is absent
// or null is absent; unknown keys are ignored; encoding leaves absent optionals out.
//
// Every record is identified by its `id`, compares equal field by field and hashes
// consistently with that equality.

// Who sent a mail.
struct Sender {
    QString id;
    QString display_name;  // first line of the inbox row, name in the details header
    QString email;         // address line of the details header

    bool operator==(const Sender&) const = default;

    static platform::Result<Sender> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const Sender& sender, size_t seed = 0) noexcept;

// One attached file. Its picture lives on the service under
// "/api/emails/<email_id>/attachments/<id>".
struct MailAttachment {
    QString id;
    QString email_id;
    QString file_name;
    QString content_type;
    QString size_for_human;   // e.g. "2 KB", the row's size label
    double size_in_bytes = 0; // any JSON number, whole or fractional

    // Field by field; sizes compare as floating-point numbers (0 equals -0, NaN equals nothing).
    bool operator==(const MailAttachment&) const = default;

    static platform::Result<MailAttachment> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const MailAttachment& attachment, size_t seed = 0) noexcept;

// One received mail.
struct MailInfo {
    QString id;
    QString subject;
    QString created_at;  // "yyyy-MM-dd'T'HH:mm:ssZ" as the service sends it
    Sender sender;
    std::optional<QString> read;  // absent: unread; otherwise when it was read
    bool has_html = false;
    bool has_text = false;
    std::optional<QString> content;                    // HTML body; absent while not loaded
    std::optional<QList<MailAttachment>> attachments;  // absent and empty are different values

    // Every field, the sender's included. An absent optional equals only another absent one;
    // attachment lists compare element by element, so a mail holding a NaN size equals
    // nothing, not even a copy of itself.
    bool operator==(const MailInfo& other) const;

    static platform::Result<MailInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const MailInfo& mail, size_t seed = 0) noexcept;
