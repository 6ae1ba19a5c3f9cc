/*
 * Turns the identity records into JSON and back, hashes them, and turns the Random gender into
 * Male or Female. Each fromJson reads its keys one by one through an ObjectReader, and finish then
 * turns what the reader met into the Result. Each toJson writes the same keys that fromJson reads,
 * so a record read back from its own JSON compares equal. Each qHash combines the fields that
 * equality compares. The history list is coded as one JSON array of entries.
 */
#include "identity/IdentityRecords.h"

#include "platform/JsonCoding.h"

#include <QJsonArray>
#include <QRandomGenerator>

using platform::json::ObjectReader;
using Section = platform::json::ArrayOf<ExtraInfo>;

// --- FakeGender ---

QString rawValue(FakeGender gender)
{
    // A value outside the three enumerators falls past the switch to an empty string, and
    // fakeGenderFromRaw matches that to no gender.
    switch (gender) {
    case FakeGender::Random:
        return QStringLiteral("random");
    case FakeGender::Male:
        return QStringLiteral("male");
    case FakeGender::Female:
        return QStringLiteral("female");
    }
    return {};
}

// Labels for display only; fakeGenderFromRaw does not accept them back.
QString displayText(FakeGender gender)
{
    switch (gender) {
    case FakeGender::Random:
        return QStringLiteral("Random");
    case FakeGender::Male:
        return QStringLiteral("Male");
    case FakeGender::Female:
        return QStringLiteral("Female");
    }
    return {};
}

std::optional<FakeGender> fakeGenderFromRaw(const QString& raw)
{
    // Parses by comparing against rawValue of each of the three genders, so text and parse cannot
    // drift apart.
    for (FakeGender g : allFakeGenders())
        if (rawValue(g) == raw)
            return g;
    return std::nullopt;
}

const std::array<FakeGender, 3>& allFakeGenders()
{
    // Same order as the enum: Random, Male, Female.
    static constexpr std::array<FakeGender, 3> all{FakeGender::Random, FakeGender::Male, FakeGender::Female};
    return all;
}

FakeGender resolvedGender(FakeGender gender)
{
    // Each call draws a fresh 64-bit word from the system's secure generator.
    return resolvedGender(gender, [] { return QRandomGenerator::system()->generate64(); });
}

FakeGender resolvedGender(FakeGender gender, const std::function<std::uint64_t()>& randomWord)
{
    // Male and Female come back as they are, and randomWord is not called for them.
    if (gender != FakeGender::Random)
        return gender;
    // Indices 0 to 2 give Male and 3 to 5 give Female, so an even draw over six gives each gender
    // one half.
    static constexpr std::array<FakeGender, 6> table{FakeGender::Male,   FakeGender::Male,   FakeGender::Male,
                                                     FakeGender::Female, FakeGender::Female, FakeGender::Female};
    // Lemire's multiply-and-reject: the high word of r * 6 is uniform over 0..5 once the low
    // words below 2^64 mod 6 are drawn again.
    constexpr std::uint64_t bound = table.size();
    // This is 2^64 mod 6. 0 - 6 wraps to 2^64 - 6, and (2^64 - 6) mod 6 = 4, so low words 0 to 3
    // are drawn again.
    constexpr std::uint64_t threshold = (0 - bound) % bound;
    // Each pass takes a new word. A rejection happens for only 4 of 2^64 values, so the loop
    // almost always ends on its first pass.
    for (;;) {
        const std::uint64_t r = randomWord();
        // The wrap is defined behaviour because the type is unsigned.
        const std::uint64_t low = r * bound;  // the product modulo 2^64
        // A low word under the threshold would make some high words one step more likely than
        // others, so that draw is thrown away.
        if (low < threshold)
            continue;
        // The high word of the 128-bit product, from the two 32-bit halves of r.
        const std::uint64_t high = ((r >> 32) * bound + (((r & 0xffffffffu) * bound) >> 32)) >> 32;
        // Example: r = 2^63 + 1. The halves are 2^31 and 1, and (3·2^32 + (6 >> 32)) >> 32 = 3.
        // The low word is 6, which is at least 4, so the draw is kept and table[3] gives Female.
        return table[static_cast<size_t>(high)];
    }
}

// --- ExtraInfo ---

platform::Result<ExtraInfo> ExtraInfo::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("ExtraInfo"));
    ExtraInfo e;
    e.title = in.string("title");
    e.content = in.string("content");
    // finish gives e, or the failure the reader met while reading title or content.
    return in.finish(std::move(e));
}

QJsonObject ExtraInfo::toJson() const
{
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("content"), content}};
}

size_t qHash(const ExtraInfo& info, size_t seed) noexcept
{
    // Hashes exactly the two fields that equality compares, so equal rows hash equal.
    return qHashMulti(seed, info.title, info.content);
}

// --- FakeIdentity ---

FakeIdentity FakeIdentity::make(QString fullName, QString address, FakeGender gender, QList<ExtraInfo> more,
                                QList<ExtraInfo> phone, QList<ExtraInfo> internet, QList<ExtraInfo> body,
                                QList<ExtraInfo> other)
{
    FakeIdentity f;
    // Each call makes a new UUID, so two identities built from the same values still differ in id
    // and compare unequal.
    f.id = platform::json::uuidText(QUuid::createUuid());
    f.full_name = std::move(fullName);
    f.address = std::move(address);
    f.gender = gender;
    f.more_section = std::move(more);
    f.phone_section = std::move(phone);
    f.internet_section = std::move(internet);
    f.body_section = std::move(body);
    f.other_section = std::move(other);
    return f;
}

platform::Result<FakeIdentity> FakeIdentity::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("FakeIdentity"));
    FakeIdentity f;
    f.id = in.string("id");
    f.full_name = in.string("full_name");
    f.address = in.string("address");
    const QString gender = in.string("gender");
    // The gender text is matched only if every read so far has succeeded. Otherwise the reader
    // already holds a failure, and gender keeps its Male default.
    if (in.ok()) {
        // Text other than the three raw values, such as "Male" or "", fails the whole record.
        if (const std::optional<FakeGender> g = fakeGenderFromRaw(gender))
            f.gender = *g;
        else
            in.fail(QStringLiteral("FakeIdentity.gender: \"%1\" is not a gender").arg(gender));
    }
    // Each section is a nested JSON array, decoded entry by entry as ExtraInfo. Only its items are
    // kept.
    f.more_section = in.object<Section>("more_section").items;
    f.phone_section = in.object<Section>("phone_section").items;
    f.internet_section = in.object<Section>("internet_section").items;
    f.body_section = in.object<Section>("body_section").items;
    f.other_section = in.object<Section>("other_section").items;
    return in.finish(std::move(f));
}

QJsonObject FakeIdentity::toJson() const
{
    using platform::json::encodeArray;
    // The gender goes out as its raw value, the text that fromJson parses back. Each section goes
    // out as an array of ExtraInfo objects.
    return QJsonObject{
        {QStringLiteral("id"), id},
        {QStringLiteral("full_name"), full_name},
        {QStringLiteral("address"), address},
        {QStringLiteral("gender"), rawValue(gender)},
        {QStringLiteral("more_section"), encodeArray(more_section)},
        {QStringLiteral("phone_section"), encodeArray(phone_section)},
        {QStringLiteral("internet_section"), encodeArray(internet_section)},
        {QStringLiteral("body_section"), encodeArray(body_section)},
        {QStringLiteral("other_section"), encodeArray(other_section)},
    };
}

size_t qHash(const FakeIdentity& f, size_t seed) noexcept
{
    // The enum is hashed as its int value, so the equal genders of two equal identities always
    // give the same hash.
    return qHashMulti(seed, f.id, f.full_name, f.address, static_cast<int>(f.gender), f.more_section,
                      f.phone_section, f.internet_section, f.body_section, f.other_section);
}

// --- FakeIdentity2 ---

platform::Result<FakeIdentity2> FakeIdentity2::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("FakeIdentity2"));
    FakeIdentity2 r;
    r.name = in.string("name");
    r.maiden_name = in.string("maiden_name");
    r.address = in.string("address");
    // The four measures are read as numbers, not as text.
    r.latitude = in.number("latitude");
    r.longitude = in.number("longitude");
    r.birth_data = in.string("birth_data");
    r.phone_h = in.string("phone_h");
    r.phone_w = in.string("phone_w");
    r.email_u = in.string("email_u");
    r.email_d = in.string("email_d");
    r.username = in.string("username");
    r.useragent = in.string("useragent");
    r.company = in.string("company");
    r.height = in.number("height");
    r.weight = in.number("weight");
    r.blood = in.string("blood");
    r.eye = in.string("eye");
    r.hair = in.string("hair");
    r.sport = in.string("sport");
    return in.finish(std::move(r));
}

QJsonObject FakeIdentity2::toJson() const
{
    return QJsonObject{
        {QStringLiteral("name"), name},         {QStringLiteral("maiden_name"), maiden_name},
        {QStringLiteral("address"), address},   {QStringLiteral("latitude"), latitude},
        {QStringLiteral("longitude"), longitude}, {QStringLiteral("birth_data"), birth_data},
        {QStringLiteral("phone_h"), phone_h},   {QStringLiteral("phone_w"), phone_w},
        {QStringLiteral("email_u"), email_u},   {QStringLiteral("email_d"), email_d},
        {QStringLiteral("username"), username}, {QStringLiteral("useragent"), useragent},
        {QStringLiteral("company"), company},   {QStringLiteral("height"), height},
        {QStringLiteral("weight"), weight},     {QStringLiteral("blood"), blood},
        {QStringLiteral("eye"), eye},           {QStringLiteral("hair"), hair},
        {QStringLiteral("sport"), sport},
    };
}

size_t qHash(const FakeIdentity2& r, size_t seed) noexcept
{
    // All nineteen fields are hashed in two calls, and the first call's result is the seed of the
    // second.
    seed = qHashMulti(seed, r.name, r.maiden_name, r.address, r.latitude, r.longitude, r.birth_data, r.phone_h,
                      r.phone_w, r.email_u, r.email_d);
    return qHashMulti(seed, r.username, r.useragent, r.company, r.height, r.weight, r.blood, r.eye, r.hair, r.sport);
}

// --- ValidSSN ---

platform::Result<ValidSSN> ValidSSN::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("ValidSSN"));
    ValidSSN v;
    v.ssn = in.string("ssn");
    v.issuance_location = in.string("issuance_location");
    v.first_year_issued = in.string("first_year_issued");
    v.last_year_issued = in.string("last_year_issued");
    v.estimated_age = in.string("estimated_age");
    v.valid = in.string("valid");
    return in.finish(std::move(v));
}

QJsonObject ValidSSN::toJson() const
{
    return QJsonObject{{QStringLiteral("ssn"), ssn},
                       {QStringLiteral("issuance_location"), issuance_location},
                       {QStringLiteral("first_year_issued"), first_year_issued},
                       {QStringLiteral("last_year_issued"), last_year_issued},
                       {QStringLiteral("estimated_age"), estimated_age},
                       {QStringLiteral("valid"), valid}};
}

// --- IdentityHistory ---

platform::Result<IdentityHistory> IdentityHistory::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("IdentityHistory"));
    IdentityHistory h;
    h.name = in.string("name");
    h.time = in.number("time");
    // The nested identity is read under the same rules as FakeIdentity::fromJson, so a bad
    // identity fails the whole entry.
    h.identity = in.object<FakeIdentity>("identity");
    return in.finish(std::move(h));
}

QJsonObject IdentityHistory::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},
                       {QStringLiteral("time"), time},
                       {QStringLiteral("identity"), identity.toJson()}};
}

size_t qHash(const IdentityHistory& h, size_t seed) noexcept
{
    // The identity is hashed through FakeIdentity's qHash, which includes its id.
    return qHashMulti(seed, h.name, h.time, h.identity);
}

platform::Result<QList<IdentityHistory>> decodeIdentityHistoryList(const QByteArray& bytes)
{
    // The bytes are parsed as one JSON array, and every element goes through
    // IdentityHistory::fromJson.
    return platform::json::decodeArray<IdentityHistory>(bytes);
}

QByteArray encodeIdentityHistoryList(const QList<IdentityHistory>& entries)
{
    // Each entry goes through toJson, and the array is turned into the bytes that
    // decodeIdentityHistoryList reads back.
    return platform::json::serialize(platform::json::encodeArray(entries));
}
