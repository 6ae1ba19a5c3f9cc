// The generator's option tables: the name sets and countries in their order, their codes, titles
// and country lists, and construction from a code.
#include "identity/GeneratorOptions.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

class TestGeneratorOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The request's path components in table order, as the fake-name service knows them: a
    // row out of place, a case that reaches another case's row, or a misspelt code or slug
    // asks the service for someone else or for nothing.
    void codesAndSlugsInTableOrder()
    {
        QStringList codes;
        for (FakeNameSet set : allFakeNameSets())
            codes << rawValue(set);
        // "Bengali" is the only code with a capital letter.
        QCOMPARE(codes, (QStringList{"english",    "spanish",    "french",  "arabic",    "bulgarian",  "Bengali",
                                     "czech",      "danish",     "german",  "greek",     "persian",    "finnish",
                                     "hungarian",  "armenian",   "indonesian", "icelandic", "italian", "japanese",
                                     "georgian",   "kazakh",     "korean",  "latvian",   "montenegro", "nepali",
                                     "dutch",      "norwegian",  "polish",  "portuguese", "romanian",  "russian",
                                     "slovak",     "slovenian",  "serbian", "swedish",   "turkish",    "ukrainian",
                                     "vietnamese", "chinese"}));
        QStringList slugs;
        for (FakeCountry country : allFakeCountries())
            slugs << rawValue(country);
        QCOMPARE(slugs, (QStringList{"united-states", "jordan",      "bulgaria",    "bangladesh",  "czech-republic",
                                     "denmark",       "austria",     "germany",     "greece",      "australia",
                                     "canada",        "united-kingdom", "new-zealand", "philippines", "uganda",
                                     "south-africa",  "argentina",   "spain",       "peru",        "venezuela",
                                     "iran",          "finland",     "belgium",     "france",      "hungary",
                                     "armenia",       "indonesia",   "iceland",     "italy",       "japan",
                                     "georgia",       "kazakhstan",  "south-korea", "latvia",      "montenegrin",
                                     "nepal",         "netherlands", "norway",      "poland",      "brazil",
                                     "portugal",      "moldova",     "romania",     "russia",      "slovakia",
                                     "slovenia",      "cyrillic-serbia", "latin-serbia", "serbia", "sweden",
                                     "turkey",        "ukraine",     "vietnam",     "china",       "taiwan"}));
        // Each case reaches its own row (the case named in code is the one requested), and a
        // row's code and title name the same set or country.
        const auto englishName = [](const QString& title) {
            // Keeps the part before " - ", lower-cases it, drops commas and turns spaces into
            // hyphens. "Cyrillic, Serbia - Ћирилица, српски" becomes "cyrillic-serbia", and
            // "United States", which has no " - ", becomes "united-states".
            return title.section(QStringLiteral(" - "), 0, 0).toLower().remove(u',').replace(u' ', u'-');
        };
        for (qsizetype i = 0; i < allFakeNameSets().size(); ++i) {
            const FakeNameSet set = allFakeNameSets().at(i);
            // Each enum value equals its row's index, so casting a case to int gives its place in
            // the table.
            QCOMPARE(int(set), int(i));
            // The code is lower-cased here because the title's English part is lower-cased, so
            // "Bengali" still matches "bengali".
            QCOMPARE(englishName(title(set)), rawValue(set).toLower());
        }
        for (qsizetype i = 0; i < allFakeCountries().size(); ++i) {
            const FakeCountry country = allFakeCountries().at(i);
            QCOMPARE(int(country), int(i));
            // No lower-casing is needed because the slug pattern checked below allows only
            // lower-case letters.
            QCOMPARE(englishName(title(country)), rawValue(country));
        }
    }

    // Codes and slugs are path components: plain ASCII, unique, and read back to their case.
    void codesAreUniquePathComponentsThatReadBack()
    {
        const QRegularExpression lowerCode(QStringLiteral("^[a-z]+$"));
        QSet<QString> codes;
        for (FakeNameSet set : allFakeNameSets()) {
            const QString code = rawValue(set);
            // Only lower-case letters are allowed, with "Bengali" the single exception.
            QVERIFY2(lowerCode.match(code).hasMatch() || code == QLatin1String("Bengali"), qPrintable(code));
            QVERIFY(!codes.contains(code));
            codes << code;
            // Reading the code back gives the same case, which shows no two rows share a code.
            QCOMPARE(fakeNameSetFromRaw(code), std::optional(set));
            QVERIFY(!title(set).isEmpty());
        }
        // Lower-case words joined by single hyphens, with no leading, trailing or doubled hyphen.
        const QRegularExpression slugShape(QStringLiteral("^[a-z]+(-[a-z]+)*$"));
        QSet<QString> slugs;
        for (FakeCountry country : allFakeCountries()) {
            const QString slug = rawValue(country);
            QVERIFY2(slugShape.match(slug).hasMatch(), qPrintable(slug));
            QVERIFY(!slugs.contains(slug));
            slugs << slug;
            QCOMPARE(fakeCountryFromRaw(slug), std::optional(country));
        }
    }

    void constructionIsAnExactMatch_data()
    {
        QTest::addColumn<QString>("raw");
        // -1 in this column means the construction must give no set.
        QTest::addColumn<int>("nameSet");  // -1: none
        QTest::newRow("Bengali keeps its capital") << "Bengali" << int(FakeNameSet::Bengali);
        QTest::newRow("bengali in lower case") << "bengali" << -1;
        QTest::newRow("English") << "english" << int(FakeNameSet::English);
        QTest::newRow("case name") << "English" << -1;
        // No trimming: a trailing space fails, as does any change of case.
        QTest::newRow("padded") << "english " << -1;
        QTest::newRow("a country slug") << "united-states" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void constructionIsAnExactMatch()
    {
        QFETCH(QString, raw);
        QFETCH(int, nameSet);
        const std::optional<FakeNameSet> set = fakeNameSetFromRaw(raw);
        QCOMPARE(set ? int(*set) : -1, nameSet);
        // Country slugs are matched by case too. This check does not depend on the row and runs in
        // every one.
        QCOMPARE(fakeCountryFromRaw(QStringLiteral("United-States")), std::nullopt);
    }

    // The 38 lists hold 57 entries: every country, Belgium and Canada twice.
    void everyCountryBelongsToASet()
    {
        // Counts how many lists each country appears in.
        QHash<FakeCountry, int> seen;
        qsizetype entries = 0;
        for (FakeNameSet set : allFakeNameSets()) {
            QVERIFY(!countries(set).isEmpty());
            entries += countries(set).size();
            for (FakeCountry c : countries(set))
                ++seen[c];
        }
        QCOMPARE(entries, 57);
        // The 55 distinct countries are every case of `allFakeCountries()`; the two extra entries
        // are the second Belgium and the second Canada.
        QCOMPARE(seen.size(), 55);
        for (FakeCountry c : allFakeCountries())
            QCOMPARE(seen.value(c), (c == FakeCountry::Belgium || c == FakeCountry::Canada) ? 2 : 1);
    }

    void defaultCountryIsTheFirstOfTheSet_data()
    {
        QTest::addColumn<FakeNameSet>("nameSet");
        QTest::addColumn<FakeCountry>("country");
        QTest::newRow("English") << FakeNameSet::English << FakeCountry::UnitedStates;
        QTest::newRow("Spanish") << FakeNameSet::Spanish << FakeCountry::Argentina;
        // French and Dutch both start with Belgium.
        QTest::newRow("French: Belgium, not France") << FakeNameSet::French << FakeCountry::Belgium;
        QTest::newRow("German") << FakeNameSet::German << FakeCountry::Austria;
        QTest::newRow("Dutch") << FakeNameSet::Dutch << FakeCountry::Belgium;
        QTest::newRow("Portuguese") << FakeNameSet::Portuguese << FakeCountry::Brazil;
        QTest::newRow("Romanian") << FakeNameSet::Romanian << FakeCountry::Moldova;
        QTest::newRow("Serbian") << FakeNameSet::Serbian << FakeCountry::CyrillicSerbia;
        QTest::newRow("Chinese") << FakeNameSet::Chinese << FakeCountry::China;
        // "montenegro" is a set code, while its country's slug is "montenegrin".
        QTest::newRow("Montenegro, a set") << FakeNameSet::Montenegro << FakeCountry::Montenegrin;
    }
    void defaultCountryIsTheFirstOfTheSet()
    {
        QFETCH(FakeNameSet, nameSet);
        QFETCH(FakeCountry, country);
        QCOMPARE(defaultCountry(nameSet), country);
        // Checks that `defaultCountry` agrees with the head of `countries`.
        QCOMPARE(countries(nameSet).first(), country);
    }

    void listsAndTitlesAsWritten()
    {
        // Lists keep their written order, not alphabetical or table order.
        QCOMPARE(countries(FakeNameSet::English),
                 (QList<FakeCountry>{FakeCountry::UnitedStates, FakeCountry::Australia, FakeCountry::Canada,
                                     FakeCountry::UnitedKingdom, FakeCountry::NewZealand, FakeCountry::Philippines,
                                     FakeCountry::Uganda, FakeCountry::SouthAfrica}));
        QCOMPARE(countries(FakeNameSet::Serbian),
                 (QList<FakeCountry>{FakeCountry::CyrillicSerbia, FakeCountry::LatinSerbia, FakeCountry::Serbia}));
        // Verbatim, the odd spacing and the right-to-left scripts included.
        QCOMPARE(title(FakeNameSet::Danish), QStringLiteral("Danish - Da nsk"));
        QCOMPARE(title(FakeNameSet::Arabic), QStringLiteral("Arabic - العربية"));
        QCOMPARE(title(FakeNameSet::Persian), QStringLiteral("Persian - فارسی"));
        QCOMPARE(title(FakeNameSet::Bengali), QStringLiteral("Bengali - বাংলাদেশ"));
        QCOMPARE(title(FakeNameSet::Spanish), QStringLiteral("Spanish - español"));
        QCOMPARE(title(FakeCountry::Jordan), QStringLiteral("Jordan - الأردن"));
        QCOMPARE(title(FakeCountry::Iran), QStringLiteral("Iran - ایران"));
        QCOMPARE(title(FakeCountry::CyrillicSerbia), QStringLiteral("Cyrillic, Serbia - Ћирилица, српски"));
        // A country title may have no " - " part at all.
        QCOMPARE(title(FakeCountry::UnitedStates), QStringLiteral("United States"));
        // A two-word country gets a hyphenated slug.
        QCOMPARE(rawValue(FakeCountry::CzechRepublic), QStringLiteral("czech-republic"));
    }
};

QTEST_GUILESS_MAIN(TestGeneratorOptions)
#include "tst_generatoroptions.moc"
