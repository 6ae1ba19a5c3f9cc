/*
 * Maps the catalogue's enums to and from their raw text, reads and writes Country, PhoneNumber and
 * History as JSON objects, and hashes each record so that equal records hash alike. Each fromJson
 * pulls fields through an ObjectReader named after the record and hands the result to its finish.
 * Messages keep their seen flags in user defaults under a key built from sender name and time
 * text. A key that matches one of the app's own settings is never read or written as a flag.
 */
#include "numbers/Records.h"
#include "core/DefaultsKeys.h"

#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"

using platform::json::ObjectReader;

namespace {

// QColor's equality takes an Rgb colour and its ExtendedRgb form as equal, comparing them with
// a tolerance, so no hash of the components can agree with it; only presence is hashed and
// the other fields spread the hash.
size_t hashColor(const std::optional<QColor>& c, size_t seed)
{
    return qHash(c.has_value(), seed);
}

template <class T>
size_t hashOptional(const std::optional<T>& v, size_t seed)
{
    // An absent value hashes as 0; a present one hashes a 1 before the value, so absent and
    // present values mix the seed differently.
    if (!v)
        return qHash(0, seed);
    return qHashMulti(seed, 1, *v);
}

}  // namespace

QString rawValue(WebsiteService website)
{
    switch (website) {
    case WebsiteService::SMS24:
        return QStringLiteral("SMS24");
    case WebsiteService::T_P_N:
        return QStringLiteral("T_P_N");
    }
    // Only reached by a value outside the enumerators, which maps to empty text.
    return {};
}

std::optional<WebsiteService> websiteServiceFromRaw(const QString& raw)
{
    if (raw == QLatin1String("SMS24"))
        return WebsiteService::SMS24;
    if (raw == QLatin1String("T_P_N"))
        return WebsiteService::T_P_N;
    return std::nullopt;
}

const std::array<Continents, 7>& allContinents()
{
    static constexpr std::array<Continents, 7> all{Continents::North_America, Continents::South_America,
                                                   Continents::Europe,        Continents::Asia,
                                                   Continents::Oceania,       Continents::Africa,
                                                   Continents::Antarctica};
    return all;
}

QString rawValue(Continents continent)
{
    switch (continent) {
    case Continents::North_America:
        return QStringLiteral("North_America");
    case Continents::South_America:
        return QStringLiteral("South_America");
    case Continents::Europe:
        return QStringLiteral("Europe");
    case Continents::Asia:
        return QStringLiteral("Asia");
    case Continents::Oceania:
        return QStringLiteral("Oceania");
    case Continents::Africa:
        return QStringLiteral("Africa");
    case Continents::Antarctica:
        return QStringLiteral("Antarctica");
    }
    return {};
}

std::optional<Continents> continentsFromRaw(const QString& raw)
{
    // The lookup goes through rawValue, so the two directions stay in step: "Asia" gives
    // Continents::Asia, and "asia" gives nothing.
    for (Continents c : allContinents())
        if (rawValue(c) == raw)
            return c;
    return std::nullopt;
}

QString continentKey(Continents continent)
{
    // Continents::North_America gives "North_America", then "North America", then "north america".
    return rawValue(continent).replace(QLatin1Char('_'), QLatin1Char(' ')).toLower();
}

// --- Country ---

bool Country::liesIn(Continents c) const
{
    // A substring test: a continent text "North America (Caribbean)" lower-cases to "north america
    // (caribbean)", which contains "north america", so that country lies in North_America.
    return continent.toLower().contains(continentKey(c));
}

platform::Result<Country> Country::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("Country"));
    Country c;
    c.name = in.string("name");
    c.domain = in.string("domain");
    c.prefix = in.string("prefix");
    c.continent = in.string("continent");
    c.icon = in.string("icon");
    c.format = in.string("format");
    return in.finish(std::move(c));
}

QJsonObject Country::toJson() const
{
    return QJsonObject{{QStringLiteral("name"), name},           {QStringLiteral("domain"), domain},
                       {QStringLiteral("prefix"), prefix},       {QStringLiteral("continent"), continent},
                       {QStringLiteral("icon"), icon},           {QStringLiteral("format"), format}};
}

size_t qHash(const Country& c, size_t seed) noexcept
{
    return qHashMulti(seed, c.name, c.domain, c.prefix, c.continent, c.icon, c.format);
}

// --- PhoneNumber ---

platform::Result<PhoneNumber> PhoneNumber::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("PhoneNumber"));
    PhoneNumber n;
    n.id = in.uuid("id");
    n.number = in.string("number");
    // Cleared because the member default is SMS24: a record with no "website" key must read back
    // as no website, matching what toJson writes for it.
    n.website = std::nullopt;
    if (const std::optional<QString> raw = in.optionalString("website")) {
        n.website = websiteServiceFromRaw(*raw);
        // Unknown text fails the whole record rather than quietly dropping the field.
        if (!n.website)
            in.fail(QStringLiteral("PhoneNumber: \"%1\" is not a website").arg(*raw));
    }
    return in.finish(std::move(n));
}

QJsonObject PhoneNumber::toJson() const
{
    QJsonObject o{{QStringLiteral("id"), platform::json::uuidText(id)}, {QStringLiteral("number"), number}};
    // No key is written when there is no website; fromJson reads that back as no website.
    if (website)
        o.insert(QStringLiteral("website"), rawValue(*website));
    return o;
}

size_t qHash(const PhoneNumber& n, size_t seed) noexcept
{
    // The website is shifted by one so that no website (0) hashes differently from SMS24 (0 + 1).
    return qHashMulti(seed, n.id, n.number, n.website ? static_cast<int>(*n.website) + 1 : 0);
}

// --- SMSSender and Message ---

bool SMSSender::operator==(const SMSSender& o) const
{
    return id == o.id && name == o.name && messages == o.messages && icon == o.icon && light == o.light &&
           dark == o.dark && iconText == o.iconText;
}

std::optional<int> SMSSender::unreadCount(const platform::UserDefaults& defaults) const
{
    int count = 0;
    for (const Message& m : messages) {
        // The message's own seen value decides whenever present. Example: seen false, seen absent
        // with no stored flag, and seen true count 2.
        if (m.seen) {
            if (!*m.seen)
                ++count;
        } else if (!m.isMarkedSeen(defaults)) {
            ++count;
        }
    }
    // Zero unseen messages gives no value rather than 0.
    if (count == 0)
        return std::nullopt;
    return count;
}

std::optional<int> SMSSender::unreadCount() const
{
    return unreadCount(platform::UserDefaults::standard());
}

bool Message::operator==(const Message& o) const
{
    return id == o.id && content == o.content && time == o.time && timeDateForTPN == o.timeDateForTPN &&
           seen == o.seen && sender == o.sender;
}

bool Message::sameText(const Message& o) const
{
    return content == o.content && time == o.time && timeDateForTPN == o.timeDateForTPN && sender.name == o.sender.name;
}

QString Message::seenKey() const
{
    // Sender "Bank" with time "12:00" gives "Bank_12:00". A missing time gives "Bank_", so every
    // untimed message of one sender shares a flag.
    return sender.name + QLatin1Char('_') + time.value_or(QString());
}

bool Message::isMarkedSeen(const platform::UserDefaults& defaults) const
{
    const QString key = seenKey();
    // The app-key test comes first, so a colliding setting is never read as a seen flag.
    return !defaults_key::isAppKey(key) && defaults.boolValue(key);
}

bool Message::markSeen(platform::UserDefaults& defaults) const
{
    const QString key = seenKey();
    if (defaults_key::isAppKey(key))
        return false;
    defaults.setBool(key, true);
    return true;
}

void Message::markSeen(platform::UserDefaults& defaults, const QList<Message>& messages)
{
    // Equal keys collapse into one entry, and the store gets a single write; app keys are skipped
    // as in the one-message markSeen.
    QHash<QString, bool> flags;
    for (const Message& m : messages) {
        const QString key = m.seenKey();
        if (!defaults_key::isAppKey(key))
            flags.insert(key, true);
    }
    defaults.setBools(flags);
}

size_t qHash(const SMSSender& s, size_t seed) noexcept
{
    seed = qHashMulti(seed, s.id, s.name);
    for (const Message& m : s.messages)
        seed = qHash(m, seed);
    seed = hashOptional(s.icon, seed);
    seed = hashColor(s.light, seed);
    seed = hashColor(s.dark, seed);
    return hashOptional(s.iconText, seed);
}

size_t qHash(const Message& m, size_t seed) noexcept
{
    seed = qHashMulti(seed, m.id, m.content);
    seed = hashOptional(m.time, seed);
    // The time is hashed by its milliseconds, the same instant that QDateTime equality compares,
    // with a presence marker as in hashOptional.
    seed = m.timeDateForTPN ? qHashMulti(seed, 1, m.timeDateForTPN->toMSecsSinceEpoch()) : qHash(0, seed);
    // Presence and value are mixed separately, so absent, false and true all hash differently.
    seed = m.seen ? qHashMulti(seed, 1, *m.seen) : qHash(0, seed);
    return qHash(m.sender, seed);
}

// --- History ---

QString History::displayNumber() const
{
    // A stored number object wins even when the plain number is also set.
    if (phoneNumber)
        return phoneNumber->number;
    return number.value_or(QString());
}

platform::Result<History> History::fromJson(const QJsonValue& value)
{
    ObjectReader in(value, QStringLiteral("History"));
    History h;
    h.country = in.object<Country>("country");
    h.phoneNumber = in.optionalObject<PhoneNumber>("phoneNumber");
    h.number = in.optionalString("number");
    // Seconds since 1970, as a double.
    h.time = in.number("time");
    return in.finish(std::move(h));
}

QJsonObject History::toJson() const
{
    QJsonObject o{{QStringLiteral("country"), country.toJson()}, {QStringLiteral("time"), time}};
    if (phoneNumber)
        o.insert(QStringLiteral("phoneNumber"), phoneNumber->toJson());
    platform::json::putOptional(o, "number", number);
    return o;
}

size_t qHash(const History& h, size_t seed) noexcept
{
    seed = qHash(h.country, seed);
    // A present number mixes a 1 into the seed before its own hash, and an absent one hashes 0, so
    // the two cases stay apart.
    seed = h.phoneNumber ? qHash(*h.phoneNumber, qHash(1, seed)) : qHash(0, seed);
    seed = hashOptional(h.number, seed);
    return qHash(h.time, seed);
}
