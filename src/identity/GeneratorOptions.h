#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The options of the identity generator besides the gender: the name set (the language and naming
// customs of the generated person) and a country of that name set. Their raw values are the path
// components of the fake-name request; their titles are what the options sheet and the results
// header show, exactly as written here, scripts of every direction included. The tables are fixed
// in the program. Nothing here is stored.

// The 38 name sets, in table order.
enum class FakeNameSet {
    English,
    Spanish,
    French,
    Arabic,
    Bulgarian,
    Bengali,
    Czech,
    Danish,
    German,
    Greek,
    Persian,
    Finnish,
    Hungarian,
    Armenian,
    Indonesian,
    Icelandic,
    Italian,
    Japanese,
    Georgian,
    Kazakh,
    Korean,
    Latvian,
    Montenegro,
    Nepali,
    Dutch,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    Slovak,
    Slovenian,
    Serbian,
    Swedish,
    Turkish,
    Ukrainian,
    Vietnamese,
    Chinese,
};

// The 55 countries, in table order. Two of them (CyrillicSerbia, LatinSerbia) are scripts of a
// country rather than countries.
enum class FakeCountry {
    UnitedStates,
    Jordan,
    Bulgaria,
    Bangladesh,
    CzechRepublic,
    Denmark,
    Austria,
    Germany,
    Greece,
    Australia,
    Canada,
    UnitedKingdom,
    NewZealand,
    Philippines,
    Uganda,
    SouthAfrica,
    Argentina,
    Spain,
    Peru,
    Venezuela,
    Iran,
    Finland,
    Belgium,
    France,
    Hungary,
    Armenia,
    Indonesia,
    Iceland,
    Italy,
    Japan,
    Georgia,
    Kazakhstan,
    SouthKorea,
    Latvia,
    Montenegrin,
    Nepal,
    Netherlands,
    Norway,
    Poland,
    Brazil,
    Portugal,
    Moldova,
    Romania,
    Russia,
    Slovakia,
    Slovenia,
    CyrillicSerbia,
    LatinSerbia,
    Serbia,
    Sweden,
    Turkey,
    Ukraine,
    Vietnam,
    China,
    Taiwan,
};

// The name-set code: lower-case ASCII except "Bengali".
QString rawValue(FakeNameSet nameSet);
QString title(FakeNameSet nameSet);
// The countries offered for the set, never empty; the first is the set's default.
const QList<FakeCountry>& countries(FakeNameSet nameSet);
// Exact, case-sensitive match of the whole code; anything else is no name set.
std::optional<FakeNameSet> fakeNameSetFromRaw(const QString& raw);
const QList<FakeNameSet>& allFakeNameSets();

// The country slug: lower-case ASCII words joined by "-".
QString rawValue(FakeCountry country);
QString title(FakeCountry country);
std::optional<FakeCountry> fakeCountryFromRaw(const QString& raw);
const QList<FakeCountry>& allFakeCountries();

// The set's first country: what the country becomes when the set changes.
FakeCountry defaultCountry(FakeNameSet nameSet);

// Hashed by their raw values, as they compare.
inline size_t qHash(FakeNameSet nameSet, size_t seed = 0) noexcept
{
    return qHash(rawValue(nameSet), seed);
}
inline size_t qHash(FakeCountry country, size_t seed = 0) noexcept
{
    return qHash(rawValue(country), seed);
}
