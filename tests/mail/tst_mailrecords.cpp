// The mail records: the service's JSON keys, optional fields, strict decoding, equality and
// hashing.
#include "mail/MailRecords.h"
#include "platform/JsonCoding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTest>

#include <functional>
#include <limits>

using Mutation = std::function<void(MailInfo&)>;

// Registering both types as metatypes lets the data functions put them into QTest columns and lets
// QFETCH read them back.
Q_DECLARE_METATYPE(MailInfo)
Q_DECLARE_METATYPE(Mutation)

namespace {

// Only the id varies between calls, so two calls with the same id give equal attachments. The
// twin, set and duplicate cases rely on that. The size 2048 is a whole number held in a double.
MailAttachment sampleAttachment(const QString& id = QStringLiteral("att-1"))
{
    return MailAttachment{id,
                          QStringLiteral("mail-7"),
                          QStringLiteral("Receipt.PNG"),
                          QStringLiteral("image/png"),
                          QStringLiteral("2 KB"),
                          2048};
}

// Every field is filled: both optional texts are set, and the list holds two attachments that
// differ only in id. has_html and has_text differ, so flipping either flag changes the value.
MailInfo sampleMail()
{
    MailInfo m;
    m.id = QStringLiteral("mail-7");
    m.subject = QStringLiteral("Your code is 4417");
    m.created_at = QStringLiteral("2024-05-01T09:30:00+0000");
    m.sender = Sender{QStringLiteral("snd-3"), QStringLiteral("Larch Post"), QStringLiteral("post@larch.example")};
    m.read = QStringLiteral("2024-05-01T11:02:15+02:00");
    m.has_html = true;
    m.has_text = false;
    m.content = QStringLiteral("<p>Your code is <b>4417</b></p>");
    m.attachments = QList<MailAttachment>{sampleAttachment(), sampleAttachment(QStringLiteral("att-2"))};
    return m;
}

// Resetting the three optionals leaves only the required fields. Encoding this mail must therefore
// write exactly six keys.
MailInfo minimalMail()
{
    MailInfo m = sampleMail();
    m.read.reset();
    m.content.reset();
    m.attachments.reset();
    return m;
}

// `base` with the keys of `set` written over it (a null value writes a JSON null) and the
// keys of `remove` taken out.
QJsonObject patched(QJsonObject base, const QJsonObject& set = {}, const QStringList& remove = {})
{
    // The keys of set are written before remove runs, so a key named in both lists ends up absent.
    for (auto it = set.begin(); it != set.end(); ++it)
        base.insert(it.key(), it.value());
    for (const QString& key : remove)
        base.remove(key);
    return base;
}

QJsonObject senderObject()
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("snd-3")},
                       {QStringLiteral("display_name"), QStringLiteral("Larch Post")},
                       {QStringLiteral("email"), QStringLiteral("post@larch.example")}};
}

// Holds the same values as sampleAttachment() with its default id, so it decodes to the first
// attachment of sampleMail.
QJsonObject attachmentObject()
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("att-1")},
                       {QStringLiteral("email_id"), QStringLiteral("mail-7")},
                       {QStringLiteral("file_name"), QStringLiteral("Receipt.PNG")},
                       {QStringLiteral("content_type"), QStringLiteral("image/png")},
                       {QStringLiteral("size_for_human"), QStringLiteral("2 KB")},
                       {QStringLiteral("size_in_bytes"), 2048}};
}

// The sender and the single attachment are parameters so that a failure row can break one nested
// field and leave the rest well formed. Its content differs from sampleMail's, so it serves for
// decoding and not for equality with sampleMail.
QJsonObject mailObject(const QJsonObject& sender = senderObject(), const QJsonObject& attachment = attachmentObject())
{
    return QJsonObject{{QStringLiteral("id"), QStringLiteral("mail-7")},
                       {QStringLiteral("subject"), QStringLiteral("Your code is 4417")},
                       {QStringLiteral("created_at"), QStringLiteral("2024-05-01T09:30:00+0000")},
                       {QStringLiteral("sender"), sender},
                       {QStringLiteral("read"), QStringLiteral("2024-05-01T11:02:15+02:00")},
                       {QStringLiteral("has_html"), true},
                       {QStringLiteral("has_text"), false},
                       {QStringLiteral("content"), QStringLiteral("<p>hi</p>")},
                       {QStringLiteral("attachments"), QJsonArray{attachment}}};
}

// The compact JSON bytes built here are what the decoder gets, the same form as input read from
// the service.
QByteArray text(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Key lists are sorted on both sides so that comparisons of key sets do not depend on order.
QStringList sortedKeys(const QJsonObject& object)
{
    QStringList keys = object.keys();
    keys.sort();
    return keys;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

}  // namespace

class TestMailRecords : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A mail as the service writes it decodes field by field under the service's keys.
    void decodesTheServiceShape()
    {
        // The raw text carries keys the records do not hold: "avatar" in the sender, "inline" in
        // the attachment and "mailbox" at the top. Decoding must skip them and still succeed. It
        // also has a null read and a fractional size.
        const QByteArray service = R"({
            "id": "6631f0c2",
            "subject": "Welcome",
            "created_at": "2024-05-01T09:30:00+0000",
            "sender": {"id": "s1", "display_name": "Larch Post", "email": "post@larch.example", "avatar": "x"},
            "read": null,
            "has_html": true,
            "has_text": true,
            "content": "<p>Hello</p>",
            "attachments": [{"id": "a1", "email_id": "6631f0c2", "file_name": "photo.jpeg",
                             "content_type": "image/jpeg", "size_for_human": "1.5 KB",
                             "size_in_bytes": 1536.5, "inline": false}],
            "mailbox": "me@example.com"
        })";
        const platform::Result<MailInfo> r = platform::json::decode<MailInfo>(service);
        // The error message is read only on the failing branch, because error() is meaningful only
        // when decoding failed.
        QVERIFY2(r.ok(), r.ok() ? "" : qPrintable(r.error().message));
        const MailInfo& m = r.value();
        QCOMPARE(m.id, QStringLiteral("6631f0c2"));
        QCOMPARE(m.subject, QStringLiteral("Welcome"));
        QCOMPARE(m.created_at, QStringLiteral("2024-05-01T09:30:00+0000"));
        QCOMPARE(m.sender, (Sender{QStringLiteral("s1"), QStringLiteral("Larch Post"),
                                   QStringLiteral("post@larch.example")}));
        // A JSON null for read must give an absent optional, not an empty string.
        QVERIFY(!m.read.has_value());
        QVERIFY(m.has_html);
        QVERIFY(m.has_text);
        QCOMPARE(m.content, std::optional<QString>(QStringLiteral("<p>Hello</p>")));
        QVERIFY(m.attachments.has_value());
        QCOMPARE(m.attachments->size(), 1);
        // 1536.5 must come back unrounded, which shows the size is kept as a double rather than an
        // integer.
        QCOMPARE(m.attachments->at(0),
                 (MailAttachment{QStringLiteral("a1"), QStringLiteral("6631f0c2"), QStringLiteral("photo.jpeg"),
                                 QStringLiteral("image/jpeg"), QStringLiteral("1.5 KB"), 1536.5}));
    }

    // Encoding writes every present field under the service's key, with the JSON type the
    // service uses, and leaves absent optionals out entirely.
    void encodesTheServiceKeys()
    {
        // The full mail must produce exactly these nine keys. Extra keys or renamed keys fail the
        // sorted comparison.
        const QJsonObject full = sampleMail().toJson();
        QCOMPARE(sortedKeys(full), sorted({"id", "subject", "created_at", "sender", "read", "has_html", "has_text",
                                           "content", "attachments"}));
        QVERIFY(full.value(QLatin1String("has_html")).isBool());
        QVERIFY(full.value(QLatin1String("read")).isString());
        QVERIFY(full.value(QLatin1String("sender")).isObject());
        QCOMPARE(sortedKeys(full.value(QLatin1String("sender")).toObject()), sorted({"id", "display_name", "email"}));
        const QJsonArray attachments = full.value(QLatin1String("attachments")).toArray();
        QCOMPARE(attachments.size(), 2);
        const QJsonObject attachment = attachments.at(0).toObject();
        QCOMPARE(sortedKeys(attachment),
                 sorted({"id", "email_id", "file_name", "content_type", "size_for_human", "size_in_bytes"}));
        // The size is written as a JSON number: 2048 is written and read back as 2048.0.
        QVERIFY(attachment.value(QLatin1String("size_in_bytes")).isDouble());
        QCOMPARE(attachment.value(QLatin1String("size_in_bytes")).toDouble(), 2048.0);

        // In the minimal mail the absent optionals are left out entirely, leaving the six required
        // keys.
        const QJsonObject minimal = minimalMail().toJson();
        QCOMPARE(sortedKeys(minimal), sorted({"id", "subject", "created_at", "sender", "has_html", "has_text"}));
        // None of minimal's strings contains the word "null", so a match in the serialized bytes
        // could only be a JSON null value.
        QVERIFY(!platform::json::serialize(minimal).contains("null"));
    }

    void roundTrip_data()
    {
        // Each row is encoded, serialized and decoded again, and must come back equal to what went
        // in.
        QTest::addColumn<MailInfo>("mail");
        QTest::newRow("every field") << sampleMail();
        QTest::newRow("no optionals") << minimalMail();
        // An empty attachment list is present but holds nothing. It must not turn into an absent
        // list on the way back.
        MailInfo empty = minimalMail();
        empty.attachments = QList<MailAttachment>{};
        QTest::newRow("empty attachment list") << empty;
        MailInfo twins = sampleMail();
        twins.attachments = QList<MailAttachment>{sampleAttachment(), sampleAttachment()};
        QTest::newRow("twin attachments") << twins;
        // Empty strings in read and content are present values, and an empty required subject is
        // still a value. All three must survive.
        MailInfo blank = minimalMail();
        blank.read = QString();
        blank.content = QString();
        blank.subject.clear();
        QTest::newRow("empty texts are present") << blank;
        MailInfo sizes = sampleMail();
        (*sizes.attachments)[0].size_in_bytes = 1536.75;
        (*sizes.attachments)[1].size_in_bytes = 9007199254740993.0;
        // The second size is above 2^53 and is held as the nearest double, 9007199254740992.
        // Serializing must write enough digits to read that same double back.
        QTest::newRow("fractional and large sizes") << sizes;
        MailInfo unicode = sampleMail();
        // The subject mixes a non-ASCII letter, a dash, a character outside the Basic Multilingual
        // Plane (a surrogate pair in QString), a double quote and a backslash. The quote and
        // backslash need escaping in JSON.
        unicode.subject = QStringLiteral("Bestätigung \u2014 \U0001F4E7 \"quoted\" \\ back");
        unicode.sender.display_name = QStringLiteral("Zoë");
        QTest::newRow("unicode and escapes") << unicode;
    }
    void roundTrip()
    {
        QFETCH(MailInfo, mail);
        // This is the same path the service data takes: toJson, then serialize to bytes, then
        // decode.
        const QByteArray bytes = platform::json::serialize(mail.toJson());
        const platform::Result<MailInfo> back = platform::json::decode<MailInfo>(bytes);
        QVERIFY2(back.ok(), back.ok() ? "" : qPrintable(back.error().message));
        QVERIFY(back.value() == mail);
        QCOMPARE(qHash(back.value()), qHash(mail));
        // Presence is compared on its own so that an empty text or list that decodes as absent
        // shows up directly in the failure output.
        QCOMPARE(back->read.has_value(), mail.read.has_value());
        QCOMPARE(back->attachments.has_value(), mail.attachments.has_value());
    }

    // Optional keys: absent and null both give an absent field, and encoding writes no key
    // for it; a value of another type fails the mail.
    void optionalFields_data()
    {
        QTest::addColumn<QString>("key");
        // Undefined is only a marker. The test removes the key and does not put it back.
        QTest::addColumn<QJsonValue>("value");  // undefined: key left out
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("present");
        // read and content follow the same rules. Absent and null give absent, an empty string is
        // present, and a number or bool fails the whole mail.
        for (const char* key : {"read", "content"}) {
            QTest::addRow("%s absent", key) << key << QJsonValue(QJsonValue::Undefined) << true << false;
            QTest::addRow("%s null", key) << key << QJsonValue(QJsonValue::Null) << true << false;
            QTest::addRow("%s empty text", key) << key << QJsonValue(QString()) << true << true;
            QTest::addRow("%s number", key) << key << QJsonValue(1) << false << false;
            QTest::addRow("%s bool", key) << key << QJsonValue(true) << false << false;
        }
        QTest::newRow("attachments absent") << "attachments" << QJsonValue(QJsonValue::Undefined) << true << false;
        QTest::newRow("attachments null") << "attachments" << QJsonValue(QJsonValue::Null) << true << false;
        QTest::newRow("attachments empty") << "attachments" << QJsonValue(QJsonArray{}) << true << true;
        // An object or a string where an array belongs fails. The string "[]" is not parsed as a
        // list.
        QTest::newRow("attachments object") << "attachments" << QJsonValue(attachmentObject()) << false << false;
        QTest::newRow("attachments text") << "attachments" << QJsonValue(QStringLiteral("[]")) << false << false;
        // A null element in the list fails the mail instead of being skipped.
        QTest::newRow("attachments with null element")
            << "attachments" << QJsonValue(QJsonArray{attachmentObject(), QJsonValue::Null}) << false << false;
    }
    void optionalFields()
    {
        QFETCH(QString, key);
        QFETCH(QJsonValue, value);
        QFETCH(bool, ok);
        QFETCH(bool, present);
        // The key is removed first, so an Undefined row leaves it out and every other row replaces
        // the value.
        QJsonObject json = mailObject();
        json.remove(key);
        if (!value.isUndefined())
            json.insert(key, value);

        const platform::Result<MailInfo> r = platform::json::decode<MailInfo>(text(json));
        QCOMPARE(r.ok(), ok);
        if (!ok)
            return;
        const MailInfo& m = r.value();
        // Any key other than read or content falls through to attachments, the only other key in
        // the table.
        const bool decodedPresent = key == QLatin1String("read")      ? m.read.has_value()
                                    : key == QLatin1String("content") ? m.content.has_value()
                                                                      : m.attachments.has_value();
        QCOMPARE(decodedPresent, present);
        if (key == QLatin1String("attachments") && present)
            QVERIFY(m.attachments->isEmpty());

        const QJsonObject again = m.toJson();
        QCOMPARE(again.contains(key), present);
        if (present)
            QCOMPARE(again.value(key), value);
    }

    void failures_data()
    {
        QTest::addColumn<QByteArray>("json");

        // For each required key, both a missing key and a null value must fail. Unlike read and
        // content, null is not taken as absent here.
        for (const char* key : {"id", "subject", "created_at", "sender", "has_html", "has_text"}) {
            QTest::addRow("mail %s missing", key) << text(patched(mailObject(), {}, {key}));
            QTest::addRow("mail %s null", key) << text(patched(mailObject(), {{key, QJsonValue::Null}}));
        }
        // Each row puts a JSON value of the wrong type into one required key. The text "true" and
        // the number 1 are not accepted as booleans.
        QTest::newRow("mail id number") << text(patched(mailObject(), {{"id", 7}}));
        QTest::newRow("subject array") << text(patched(mailObject(), {{"subject", QJsonArray{}}}));
        QTest::newRow("has_html as text") << text(patched(mailObject(), {{"has_html", "true"}}));
        QTest::newRow("has_text as number") << text(patched(mailObject(), {{"has_text", 1}}));
        QTest::newRow("sender as text") << text(patched(mailObject(), {{"sender", "post@larch.example"}}));

        // The three sender keys are required in the same way: missing or null fails the mail, and
        // so does a number for email.
        for (const char* key : {"id", "display_name", "email"}) {
            QTest::addRow("sender %s missing", key) << text(mailObject(patched(senderObject(), {}, {key})));
            QTest::addRow("sender %s null", key)
                << text(mailObject(patched(senderObject(), {{key, QJsonValue::Null}})));
        }
        QTest::newRow("sender email number") << text(mailObject(patched(senderObject(), {{"email", 5}})));

        // Each of the six attachment keys is required, size_in_bytes included.
        for (const char* key : {"id", "email_id", "file_name", "content_type", "size_for_human", "size_in_bytes"}) {
            QTest::addRow("attachment %s missing", key)
                << text(mailObject(senderObject(), patched(attachmentObject(), {}, {key})));
            QTest::addRow("attachment %s null", key)
                << text(mailObject(senderObject(), patched(attachmentObject(), {{key, QJsonValue::Null}})));
        }
        // The size must be a JSON number. Neither the text "2048" nor the bool true is converted.
        QTest::newRow("size as text")
            << text(mailObject(senderObject(), patched(attachmentObject(), {{"size_in_bytes", "2048"}})));
        QTest::newRow("size as bool")
            << text(mailObject(senderObject(), patched(attachmentObject(), {{"size_in_bytes", true}})));
        QTest::newRow("attachment id number")
            << text(mailObject(senderObject(), patched(attachmentObject(), {{"id", 1}})));
        // A bad attachment after a good one still fails the whole mail.
        QJsonObject second = mailObject();
        // Only the second element lacks content_type, so decoding has to check every element, not
        // just the first.
        second.insert(QStringLiteral("attachments"),
                      QJsonArray{attachmentObject(), patched(attachmentObject(), {}, {"content_type"})});
        QTest::newRow("second attachment broken") << text(second);

        // The top level must be a JSON object. An array, a bare string, truncated JSON and empty
        // input all fail.
        QTest::newRow("array at the top") << QByteArray("[]");
        QTest::newRow("text at the top") << QByteArray(R"("mail")");
        QTest::newRow("not JSON") << QByteArray(R"({"id": "m1",)");
        QTest::newRow("empty input") << QByteArray();
    }
    void failures()
    {
        QFETCH(QByteArray, json);
        const platform::Result<MailInfo> r = platform::json::decode<MailInfo>(json);
        QVERIFY(!r.ok());
        // Every failure must carry a non-empty message, whatever part of the input it came from.
        QVERIFY(!r.error().message.isEmpty());
    }

    // Nested records decode on their own by the same rules.
    void nestedRecordsOnTheirOwn()
    {
        // Decoded on its own, a sender also ignores unknown keys, and a value that is not an
        // object fails.
        QVERIFY(Sender::fromJson(patched(senderObject(), {{"extra", 1}})).ok());
        QVERIFY(!Sender::fromJson(QJsonValue(QStringLiteral("x"))).ok());
        // The integer 2048 and the double 2048.0 are the same JSON number to the record. Both
        // decode to 2048.0 and compare equal.
        const platform::Result<MailAttachment> whole =
            MailAttachment::fromJson(patched(attachmentObject(), {{"size_in_bytes", 2048}}));
        const platform::Result<MailAttachment> fractional =
            MailAttachment::fromJson(patched(attachmentObject(), {{"size_in_bytes", 2048.0}}));
        QVERIFY(whole.ok() && fractional.ok());
        QCOMPARE(whole->size_in_bytes, 2048.0);
        QVERIFY(whole.value() == fractional.value());
        // The generic decoder also works for the nested type straight from bytes, and -> reaches
        // the decoded value.
        QCOMPARE(platform::json::decode<MailAttachment>(R"({"id":"a","email_id":"m","file_name":"f",
            "content_type":"t","size_for_human":"1 B","size_in_bytes":2048})")->size_in_bytes,
                 2048.0);
    }

    // Each field takes part in equality and in the hash.
    void everyFieldCounts_data()
    {
        QTest::addColumn<Mutation>("change");
        // Each mutation changes one thing in a copy of sampleMail, so an inequality can come only
        // from that one change.
        QTest::newRow("id") << Mutation([](MailInfo& m) { m.id += QLatin1Char('x'); });
        QTest::newRow("subject") << Mutation([](MailInfo& m) { m.subject = QStringLiteral("Other"); });
        QTest::newRow("created_at")
            << Mutation([](MailInfo& m) { m.created_at = QStringLiteral("2024-05-02T09:30:00+0000"); });
        QTest::newRow("sender id") << Mutation([](MailInfo& m) { m.sender.id = QStringLiteral("snd-4"); });
        QTest::newRow("sender name") << Mutation([](MailInfo& m) { m.sender.display_name = QStringLiteral("Post"); });
        QTest::newRow("sender email") << Mutation([](MailInfo& m) { m.sender.email = QStringLiteral("a@b.example"); });
        QTest::newRow("read only") << Mutation([](MailInfo& m) { m.read = QStringLiteral("2024-05-01T12:00:00Z"); });
        QTest::newRow("read absent") << Mutation([](MailInfo& m) { m.read.reset(); });
        // sampleMail has read set, so an empty string here must differ both from the original
        // stamp and from the absent case in the row above.
        QTest::newRow("read absent vs empty") << Mutation([](MailInfo& m) { m.read = QString(); });
        QTest::newRow("has_html") << Mutation([](MailInfo& m) { m.has_html = !m.has_html; });
        QTest::newRow("has_text") << Mutation([](MailInfo& m) { m.has_text = !m.has_text; });
        QTest::newRow("content") << Mutation([](MailInfo& m) { m.content.reset(); });
        QTest::newRow("attachments absent") << Mutation([](MailInfo& m) { m.attachments.reset(); });
        QTest::newRow("attachments empty") << Mutation([](MailInfo& m) { m.attachments->clear(); });
        // The two attachments differ by id, so swapping them makes a different list: order counts.
        QTest::newRow("attachment order")
            << Mutation([](MailInfo& m) { std::swap((*m.attachments)[0], (*m.attachments)[1]); });
        QTest::newRow("one attachment more")
            << Mutation([](MailInfo& m) {
                   // The element is copied first so that append is not handed a reference into the
                   // list it is growing.
                   const MailAttachment last = m.attachments->constLast();
                   m.attachments->append(last);
               });
        QTest::newRow("content_type")
            << Mutation([](MailInfo& m) { (*m.attachments)[1].content_type = QStringLiteral("a/b"); });
        QTest::newRow("size") << Mutation([](MailInfo& m) { (*m.attachments)[0].size_in_bytes = 2049; });
        // The same string moves from read to content. A hash that ignored which field holds a
        // value would not tell the two mails apart.
        QTest::newRow("text moved between optionals") << Mutation([](MailInfo& m) {
            m.read.reset();
            m.content = QStringLiteral("2024-05-01T11:02:15+02:00");
        });
    }
    void everyFieldCounts()
    {
        QFETCH(Mutation, change);
        const MailInfo original = sampleMail();
        MailInfo other = original;
        // The copy is checked equal first, so the later inequality comes from change alone.
        QVERIFY(other == original);
        change(other);
        QVERIFY(!(other == original));
        // A hash difference is not required for unequal values in general, but it is required for
        // each of these fixed changes.
        QVERIFY(qHash(other) != qHash(original));
    }

    // Sizes are compared as doubles. Because 0.0 == -0.0, the two must also hash alike, with or
    // without a seed. NaN is unequal to itself, so a record holding it is unequal to its own copy.
    void sizesCompareAsFloatingPoint()
    {
        MailAttachment zero = sampleAttachment();
        zero.size_in_bytes = 0.0;
        MailAttachment negativeZero = zero;
        negativeZero.size_in_bytes = -0.0;
        QVERIFY(zero == negativeZero);
        QCOMPARE(qHash(zero), qHash(negativeZero));
        // With seed 42 the two must still match, so the seed must not break the zero case.
        QCOMPARE(qHash(zero, 42), qHash(negativeZero, 42));

        MailInfo a = minimalMail();
        a.attachments = QList<MailAttachment>{zero};
        MailInfo b = minimalMail();
        b.attachments = QList<MailAttachment>{negativeZero};
        QVERIFY(a == b);
        QCOMPARE(qHash(a), qHash(b));

        MailAttachment nan = sampleAttachment();
        nan.size_in_bytes = std::numeric_limits<double>::quiet_NaN();
        const MailAttachment copy = nan;
        // Because of NaN, this record cannot be found again by equality, for example in a QSet.
        QVERIFY(!(nan == copy));
        MailInfo c = minimalMail();
        c.attachments = QList<MailAttachment>{nan};
        const MailInfo cCopy = c;
        QVERIFY(!(c == cCopy));
    }

    // Twin attachments are one value; equal mails are one set entry.
    void equalValuesShareOneIdentity()
    {
        // The set keeps one entry per equal value: twin attachments collapse to 1, a different id
        // gives 2, and two equal full mails plus the minimal one give 2.
        QCOMPARE(QSet<MailAttachment>({sampleAttachment(), sampleAttachment()}).size(), 1);
        QCOMPARE(QSet<MailAttachment>({sampleAttachment(), sampleAttachment(QStringLiteral("att-2"))}).size(), 2);
        QCOMPARE(QSet<MailInfo>({sampleMail(), sampleMail(), minimalMail()}).size(), 2);
        const Sender s = sampleMail().sender;
        QCOMPARE(QSet<Sender>({s, s}).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestMailRecords)
#include "tst_mailrecords.moc"
