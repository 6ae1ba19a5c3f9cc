/*
 * Builds made-up identities as JSON objects for request paths of the form
 * "/<set>-<country>/<male|female>". offers() checks a set and country against a table of text
 * lines. identityFor() parses the path, seeds a random generator from the caller's seed and a hash
 * of the path, and draws every field from small fixed lists. The same path and seed always give
 * the same identity. Each field consumes values from the generator, so adding or reordering a draw
 * changes every value drawn after it.
 */
#include "FakeNames.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringList>

#include <array>

namespace sandbox::fakenames {

namespace {

// The sets and their countries, as the service lists them.
const char kOffers[] =
    "english: united-states australia canada united-kingdom new-zealand philippines uganda south-africa\n"
    "spanish: argentina spain peru venezuela\n"
    "french: belgium canada france\n"
    "arabic: jordan\n"
    "bulgarian: bulgaria\n"
    "Bengali: bangladesh\n"
    "czech: czech-republic\n"
    "danish: denmark\n"
    "german: austria germany\n"
    "greek: greece\n"
    "persian: iran\n"
    "finnish: finland\n"
    "hungarian: hungary\n"
    "armenian: armenia\n"
    "indonesian: indonesia\n"
    "icelandic: iceland\n"
    "italian: italy\n"
    "japanese: japan\n"
    "georgian: georgia\n"
    "kazakh: kazakhstan\n"
    "korean: south-korea\n"
    "latvian: latvia\n"
    "montenegro: montenegrin\n"
    "nepali: nepal\n"
    "dutch: belgium netherlands\n"
    "norwegian: norway\n"
    "polish: poland\n"
    "portuguese: brazil portugal\n"
    "romanian: moldova romania\n"
    "russian: russia\n"
    "slovak: slovakia\n"
    "slovenian: slovenia\n"
    "serbian: cyrillic-serbia latin-serbia serbia\n"
    "swedish: sweden\n"
    "turkish: turkey\n"
    "ukrainian: ukraine\n"
    "vietnamese: vietnam\n"
    "chinese: china taiwan\n";

// Draws one entry of a fixed list, with each index in [0, N) equally likely, and returns it as
// UTF-8 text.
template <size_t N>
QString pick(QRandomGenerator& random, const std::array<const char*, N>& list)
{
    return QString::fromUtf8(list[random.bounded(static_cast<quint32>(N))]);
}

// Given names are drawn from the list for the gender in the path; surnames, streets and cities
// come from lists shared by both genders.
constexpr std::array<const char*, 10> kMaleNames{"Tobin", "Arlo",    "Corin", "Dace",  "Emmet",
                                                 "Falk",  "Garrick", "Hollis", "Ivo", "Jory"};
constexpr std::array<const char*, 10> kFemaleNames{"Mara",  "Liesl", "Nessa", "Orla",   "Petra",
                                                   "Quilla", "Rhea", "Sabine", "Tamsin", "Wren"};
constexpr std::array<const char*, 10> kSurnames{"Quillon", "Reyl",     "Ashdown", "Birchall", "Corrow",
                                                "Dunmere", "Elsworth", "Fenwick", "Galloway", "Harrow"};
constexpr std::array<const char*, 8> kStreets{"Larch Row",    "Birch Lane",  "Kettle Street", "Mill Road",
                                              "Orchard Way", "Heron Close", "Tanner's Walk", "Saltmarsh Drive"};
constexpr std::array<const char*, 8> kCities{"Fennick",  "Ashby Vale", "Marrow Bay", "Tollbridge",
                                             "Quenby",   "Stillwater", "Oldcastle",  "Brinemouth"};
constexpr std::array<const char*, 3> kDomains{"example.com", "example.net", "example.org"};
constexpr std::array<const char*, 3> kUserAgents{
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120.0 Safari/537.36",
    "Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0",
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 13_5) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/16.6 Safari/605.1.15"};
constexpr std::array<const char*, 6> kCompanies{"Larchworks",     "Kettlo Ltd",    "Orbix Systems",
                                                "Tripzy Holdings", "Voltra Energy", "Snackr Foods"};
constexpr std::array<const char*, 8> kBloodTypes{"A+", "A-", "B+", "B-", "AB+", "AB-", "O+", "O-"};
constexpr std::array<const char*, 5> kEyes{"Brown", "Blue", "Green", "Hazel", "Gray"};
constexpr std::array<const char*, 6> kHair{"Black, Straight", "Brown, Wavy", "Blond, Curly",
                                           "Red, Straight",   "Gray, Short", "Auburn, Long"};
constexpr std::array<const char*, 6> kSports{"Tennis", "Rowing", "Cycling", "Fencing", "Curling", "Archery"};

// "united-states" as "United States".
QString countryName(const QString& slug)
{
    // Upper-cases the first letter of each hyphen-separated word and joins the words with spaces,
    // e.g. "new-zealand" becomes "New Zealand" and "czech-republic" becomes "Czech Republic".
    QStringList words = slug.split(QLatin1Char('-'));
    for (QString& word : words)
        word[0] = word[0].toUpper();
    return words.join(QLatin1Char(' '));
}

// A text of `count` decimal digits.
QString digits(QRandomGenerator& random, int count)
{
    // Each character is '0' plus a value in [0, 10), so a count of 4 can give "0071": leading
    // zeros are kept, unlike a formatted integer.
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + random.bounded(10));
    return out;
}

// A number with four decimals in [low, high).
double fourDecimals(QRandomGenerator& random, int low, int high)
{
    // Whole ten-thousandths, divided once, so the number reads back as its four decimals.
    const qint64 steps = qint64(low) * 10000 + random.bounded(static_cast<quint32>((high - low) * 10000));
    // For example, low -60 and high 70 give a range of 1,300,000 steps; a draw of 1,234,567 gives
    // steps -600000 + 1234567 = 634567, which is 63.4567. The largest result is 69.9999, so high
    // itself is never reached.
    return static_cast<double>(steps) / 10000.0;
}

}  // namespace

// Compares the text before the colon with setCode exactly and case-sensitively, then looks for
// countrySlug among the space-separated slugs after it. For example, ("french", "canada") is
// offered and ("english", "france") is not. Only the first line whose set matches is searched.
bool offers(const QString& setCode, const QString& countrySlug)
{
    // The table is split into lines once, on the first call; a function-local static is
    // initialised only once even when several threads call at the same time.
    static const QStringList lines = QString::fromUtf8(kOffers).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (line.left(colon) == setCode)
            return line.mid(colon + 1).split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(countrySlug);
    }
    return false;
}

std::optional<QJsonObject> identityFor(const QString& path, quint64 seed)
{
    // The set may use letters of either case but no hyphen, so the first hyphen ends it. For
    // "/english-united-states/female" the captures are "english", "united-states" and "female".
    // Any other gender, or extra path segments, fails the anchored match.
    static const QRegularExpression shape(QStringLiteral("^/([A-Za-z]+)-([a-z-]+)/(male|female)$"));
    const QRegularExpressionMatch match = shape.match(path);
    if (!match.hasMatch() || !offers(match.captured(1), match.captured(2)))
        return std::nullopt;
    // The gender decides both the list of given names and the base values for height and weight
    // below.
    const bool male = match.captured(3) == QLatin1String("male");

    // One generator per identity, seeded by the seed and the path.
    quint64 hash = 1469598103934665603ULL;  // FNV-1a of the path's UTF-8 bytes
    // The byte is cast to unsigned char so that UTF-8 bytes of 0x80 and above are not
    // sign-extended before the XOR.
    for (const char byte : path.toUtf8())
        hash = (hash ^ static_cast<unsigned char>(byte)) * 1099511628211ULL;
    // Both halves of the seed and of the path hash feed the generator, so changing either the seed
    // or a single character of the path gives a different sequence.
    const std::array<quint32, 4> words{quint32(seed), quint32(seed >> 32), quint32(hash), quint32(hash >> 32)};
    QRandomGenerator random(words.data(), words.data() + words.size());

    const QString given = male ? pick(random, kMaleNames) : pick(random, kFemaleNames);
    const QString surname = pick(random, kSurnames);
    // The year lies in 1950 to 2004 and the month in 01 to 12, both zero-padded. The day is at
    // most 28 so that every month has it, e.g. "1987-02-28".
    const QString birth = QStringLiteral("%1-%2-%3")
                              .arg(1950 + random.bounded(55))
                              .arg(1 + random.bounded(12), 2, 10, QLatin1Char('0'))
                              .arg(1 + random.bounded(28), 2, 10, QLatin1Char('0'));
    // These two digits are drawn once and used by both the e-mail user part and the username, so
    // the two always end alike.
    const QString number = digits(random, 2);
    // Height is 165 to 194 for male and 152 to 181 for female. Weight is a whole number of tenths
    // divided by ten, so a male value of 620 to 1019 gives 62.0 to 101.9.
    return QJsonObject{
        {QStringLiteral("name"), given + QLatin1Char(' ') + surname},
        {QStringLiteral("maiden_name"), pick(random, kSurnames)},
        {QStringLiteral("address"), QStringLiteral("%1 %2, %3, %4")
                                        .arg(1 + random.bounded(240))
                                        .arg(pick(random, kStreets), pick(random, kCities),
                                             countryName(match.captured(2)))},
        {QStringLiteral("latitude"), fourDecimals(random, -60, 70)},
        {QStringLiteral("longitude"), fourDecimals(random, -180, 180)},
        {QStringLiteral("birth_data"), birth},
        {QStringLiteral("phone_h"), QStringLiteral("555-010-") + digits(random, 4)},
        {QStringLiteral("phone_w"), QStringLiteral("555-020-") + digits(random, 4)},
        {QStringLiteral("email_u"), given.toLower() + QLatin1Char('.') + surname.toLower() + number},
        {QStringLiteral("email_d"), pick(random, kDomains)},
        {QStringLiteral("username"), given.toLower() + surname.left(1).toLower() + number},
        {QStringLiteral("useragent"), pick(random, kUserAgents)},
        {QStringLiteral("company"), pick(random, kCompanies)},
        {QStringLiteral("height"), (male ? 165 : 152) + static_cast<int>(random.bounded(30))},
        {QStringLiteral("weight"), ((male ? 620 : 480) + static_cast<int>(random.bounded(400))) / 10.0},
        {QStringLiteral("blood"), pick(random, kBloodTypes)},
        {QStringLiteral("eye"), pick(random, kEyes)},
        {QStringLiteral("hair"), pick(random, kHair)},
        {QStringLiteral("sport"), pick(random, kSports)},
    };
}

}  // namespace sandbox::fakenames
