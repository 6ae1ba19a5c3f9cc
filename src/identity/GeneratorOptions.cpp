/*
 * Maps the generator's name sets and countries to the raw codes used in request paths and to their
 * display titles. It also maps each set to the countries it offers. Two static tables hold one row
 * per case in enum order, so a case finds its row by its integer value. The reverse, from raw text
 * to case, is a linear search. The case lists and each set's countries are references into the
 * tables or into statics built from them once, so they stay valid for the whole run.
 */
#include "identity/GeneratorOptions.h"

#include <QStringView>

#include <array>

namespace {

// One row of a table: the case, its raw value (the set's code or the country's slug) and title.
struct NameSetEntry {
    FakeNameSet value;
    // Views of string literals, which have static storage, so the views never dangle. toString()
    // copies them whenever a QString is needed.
    QStringView raw;
    QStringView title;
    // The countries offered for this set, in order. The first one is the set's default country.
    QList<FakeCountry> countries;
};

struct CountryEntry {
    FakeCountry value;
    QStringView raw;
    QStringView title;
};

// The tables, in the order of the enumerations; the texts are UTF-8 source as shown.
const std::array<NameSetEntry, 38>& nameSets()
{
    using S = FakeNameSet;
    using C = FakeCountry;
    // Rows must stay in the enum's declaration order, because entry() indexes by the enum's
    // integer value. A moved or dropped row makes later cases report another case's code, title
    // and countries. The size must also equal the row count, since any rows not listed are
    // value-initialised with empty views.
    static const std::array<NameSetEntry, 38> kNameSets{{
        {S::English, u"english", u"English", {C::UnitedStates, C::Australia, C::Canada, C::UnitedKingdom,
                                              C::NewZealand, C::Philippines, C::Uganda, C::SouthAfrica}},
        {S::Spanish, u"spanish", u"Spanish - español", {C::Argentina, C::Spain, C::Peru, C::Venezuela}},
        {S::French, u"french", u"French - français", {C::Belgium, C::Canada, C::France}},
        {S::Arabic, u"arabic", u"Arabic - العربية", {C::Jordan}},
        {S::Bulgarian, u"bulgarian", u"Bulgarian - български", {C::Bulgaria}},
        {S::Bengali, u"Bengali", u"Bengali - বাংলাদেশ", {C::Bangladesh}},
        {S::Czech, u"czech", u"Czech - čeština", {C::CzechRepublic}},
        {S::Danish, u"danish", u"Danish - Da nsk", {C::Denmark}},
        {S::German, u"german", u"German - Deutsch", {C::Austria, C::Germany}},
        {S::Greek, u"greek", u"Greek - Ελληνικά", {C::Greece}},
        {S::Persian, u"persian", u"Persian - فارسی", {C::Iran}},
        {S::Finnish, u"finnish", u"Finnish - suomi", {C::Finland}},
        {S::Hungarian, u"hungarian", u"Hungarian - magyar", {C::Hungary}},
        {S::Armenian, u"armenian", u"Armenian - Հայերեն", {C::Armenia}},
        {S::Indonesian, u"indonesian", u"Indonesian - Bahasa Indonesia", {C::Indonesia}},
        {S::Icelandic, u"icelandic", u"Icelandic - íslenska", {C::Iceland}},
        {S::Italian, u"italian", u"Italian - italiano", {C::Italy}},
        {S::Japanese, u"japanese", u"Japanese - 日本語", {C::Japan}},
        {S::Georgian, u"georgian", u"Georgian - ქართული", {C::Georgia}},
        {S::Kazakh, u"kazakh", u"Kazakh - Қазақ", {C::Kazakhstan}},
        {S::Korean, u"korean", u"Korean - 한국어", {C::SouthKorea}},
        {S::Latvian, u"latvian", u"Latvian - Latviešu", {C::Latvia}},
        {S::Montenegro, u"montenegro", u"Montenegro - Црна Гора", {C::Montenegrin}},
        {S::Nepali, u"nepali", u"Nepali - नेपाली", {C::Nepal}},
        {S::Dutch, u"dutch", u"Dutch - Nederlands", {C::Belgium, C::Netherlands}},
        {S::Norwegian, u"norwegian", u"Norwegian - norsk", {C::Norway}},
        {S::Polish, u"polish", u"Polish - polski", {C::Poland}},
        {S::Portuguese, u"portuguese", u"Portuguese - português", {C::Brazil, C::Portugal}},
        {S::Romanian, u"romanian", u"Romanian - România", {C::Moldova, C::Romania}},
        {S::Russian, u"russian", u"Russian - русский", {C::Russia}},
        {S::Slovak, u"slovak", u"Slovak - Slovenčina", {C::Slovakia}},
        {S::Slovenian, u"slovenian", u"Slovenian - Slovenščina", {C::Slovenia}},
        {S::Serbian, u"serbian", u"Serbian - Српски језик", {C::CyrillicSerbia, C::LatinSerbia, C::Serbia}},
        {S::Swedish, u"swedish", u"Swedish - svenska", {C::Sweden}},
        {S::Turkish, u"turkish", u"Turkish - Türkçe", {C::Turkey}},
        {S::Ukrainian, u"ukrainian", u"Ukrainian - українська", {C::Ukraine}},
        {S::Vietnamese, u"vietnamese", u"Vietnamese - Tiếng Việt", {C::Vietnam}},
        {S::Chinese, u"chinese", u"Chinese - 中文", {C::China, C::Taiwan}},
    }};
    return kNameSets;
}

const std::array<CountryEntry, 55>& countryTable()
{
    // The same rule as the name-set table: rows follow FakeCountry order. A country offered by
    // several sets, such as Canada or Belgium, still has a single row here.
    static const std::array<CountryEntry, 55> kCountries{{
        {FakeCountry::UnitedStates, u"united-states", u"United States"},
        {FakeCountry::Jordan, u"jordan", u"Jordan - الأردن"},
        {FakeCountry::Bulgaria, u"bulgaria", u"Bulgaria - България"},
        {FakeCountry::Bangladesh, u"bangladesh", u"Bangladesh - বাংলাদেশ"},
        {FakeCountry::CzechRepublic, u"czech-republic", u"Czech Republic - Česká republika"},
        {FakeCountry::Denmark, u"denmark", u"Denmark - Danmark"},
        {FakeCountry::Austria, u"austria", u"Austria - Österreich"},
        {FakeCountry::Germany, u"germany", u"Germany - Deutschland"},
        {FakeCountry::Greece, u"greece", u"Greece - Ελλάδα"},
        {FakeCountry::Australia, u"australia", u"Australia"},
        {FakeCountry::Canada, u"canada", u"Canada"},
        {FakeCountry::UnitedKingdom, u"united-kingdom", u"United Kingdom"},
        {FakeCountry::NewZealand, u"new-zealand", u"New Zealand"},
        {FakeCountry::Philippines, u"philippines", u"Philippines"},
        {FakeCountry::Uganda, u"uganda", u"Uganda"},
        {FakeCountry::SouthAfrica, u"south-africa", u"South Africa"},
        {FakeCountry::Argentina, u"argentina", u"Argentina"},
        {FakeCountry::Spain, u"spain", u"Spain - España"},
        {FakeCountry::Peru, u"peru", u"Peru - Perú"},
        {FakeCountry::Venezuela, u"venezuela", u"Venezuela"},
        {FakeCountry::Iran, u"iran", u"Iran - ایران"},
        {FakeCountry::Finland, u"finland", u"Finland - Suomi"},
        {FakeCountry::Belgium, u"belgium", u"Belgium - Belgique"},
        {FakeCountry::France, u"france", u"France"},
        {FakeCountry::Hungary, u"hungary", u"Hungary - Magyarország"},
        {FakeCountry::Armenia, u"armenia", u"Armenia - Հայաստան"},
        {FakeCountry::Indonesia, u"indonesia", u"Indonesia"},
        {FakeCountry::Iceland, u"iceland", u"Iceland - Ísland"},
        {FakeCountry::Italy, u"italy", u"Italy - Italia"},
        {FakeCountry::Japan, u"japan", u"Japan - 日本"},
        {FakeCountry::Georgia, u"georgia", u"Georgia - საქართველო"},
        {FakeCountry::Kazakhstan, u"kazakhstan", u"Kazakhstan - Қазақстан"},
        {FakeCountry::SouthKorea, u"south-korea", u"South Korea - 대한민국"},
        {FakeCountry::Latvia, u"latvia", u"Latvia - Latvija"},
        {FakeCountry::Montenegrin, u"montenegrin", u"Montenegrin - Црногорски"},
        {FakeCountry::Nepal, u"nepal", u"Nepal - नेपाल"},
        {FakeCountry::Netherlands, u"netherlands", u"Netherlands - Nederland"},
        {FakeCountry::Norway, u"norway", u"Norway - Norge"},
        {FakeCountry::Poland, u"poland", u"Poland - Polska"},
        {FakeCountry::Brazil, u"brazil", u"Brazil - Brasil"},
        {FakeCountry::Portugal, u"portugal", u"Portugal"},
        {FakeCountry::Moldova, u"moldova", u"Moldova"},
        {FakeCountry::Romania, u"romania", u"Romania - România"},
        {FakeCountry::Russia, u"russia", u"Russia - Россия"},
        {FakeCountry::Slovakia, u"slovakia", u"Slovakia - Slovenská"},
        {FakeCountry::Slovenia, u"slovenia", u"Slovenia - Slovenija"},
        {FakeCountry::CyrillicSerbia, u"cyrillic-serbia", u"Cyrillic, Serbia - Ћирилица, српски"},
        {FakeCountry::LatinSerbia, u"latin-serbia", u"Latin, Serbia - Latin, Srbija"},
        {FakeCountry::Serbia, u"serbia", u"Serbia - Србија"},
        {FakeCountry::Sweden, u"sweden", u"Sweden - Sverige"},
        {FakeCountry::Turkey, u"turkey", u"Turkey - Türkiye"},
        {FakeCountry::Ukraine, u"ukraine", u"Ukraine - Україна"},
        {FakeCountry::Vietnam, u"vietnam", u"Vietnam - Việt Nam"},
        {FakeCountry::China, u"china", u"China - 中国"},
        {FakeCountry::Taiwan, u"taiwan", u"Taiwan - 台灣"},
    }};
    return kCountries;
}

const NameSetEntry& entry(FakeNameSet nameSet)
{
    // There is no bounds check, so this is valid only for a declared case, whose value is below
    // the table size.
    return nameSets()[static_cast<size_t>(nameSet)];
}

const CountryEntry& entry(FakeCountry country)
{
    return countryTable()[static_cast<size_t>(country)];
}

// The case whose raw value is exactly `raw`.
template <class Entry, size_t N>
std::optional<decltype(Entry::value)> fromRaw(const std::array<Entry, N>& table, const QString& raw)
{
    // Compares exactly, case included, and the first matching row wins. For example, "english"
    // finds the English set while "English" finds nothing.
    for (const Entry& e : table)
        if (e.raw == raw)
            return e.value;
    return std::nullopt;
}

// All cases in table order.
template <class Entry, size_t N>
QList<decltype(Entry::value)> casesOf(const std::array<Entry, N>& table)
{
    // Keeps table order, which is enum order, so each position in the result equals the case's
    // enum value.
    QList<decltype(Entry::value)> out;
    for (const Entry& e : table)
        out << e.value;
    return out;
}

}  // namespace

QString rawValue(FakeNameSet nameSet)
{
    // Copies the view into a new QString on every call.
    return entry(nameSet).raw.toString();
}

QString title(FakeNameSet nameSet)
{
    return entry(nameSet).title.toString();
}

const QList<FakeCountry>& countries(FakeNameSet nameSet)
{
    // Returns a reference into the static table, valid for the life of the program.
    return entry(nameSet).countries;
}

std::optional<FakeNameSet> fakeNameSetFromRaw(const QString& raw)
{
    return fromRaw(nameSets(), raw);
}

const QList<FakeNameSet>& allFakeNameSets()
{
    // Built on the first call and cached, so later calls return the same list.
    static const QList<FakeNameSet> all = casesOf(nameSets());
    return all;
}

QString rawValue(FakeCountry country)
{
    return entry(country).raw.toString();
}

QString title(FakeCountry country)
{
    return entry(country).title.toString();
}

std::optional<FakeCountry> fakeCountryFromRaw(const QString& raw)
{
    // "united-kingdom" gives UnitedKingdom, while a title such as "United Kingdom" gives none.
    return fromRaw(countryTable(), raw);
}

const QList<FakeCountry>& allFakeCountries()
{
    static const QList<FakeCountry> all = casesOf(countryTable());
    return all;
}

// English gives the United States, its first listed country, and Spanish gives Argentina.
FakeCountry defaultCountry(FakeNameSet nameSet)
{
    // Every set lists at least one country; the fallback only keeps the rule total.
    return countries(nameSet).value(0, FakeCountry::UnitedStates);
}
