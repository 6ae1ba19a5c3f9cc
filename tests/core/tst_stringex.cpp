/*
 * Tests for StringEx and the global relativeTimeText, as QtTest data-driven slots: each xxx_data
 * slot fills a table, and QtTest runs the matching xxx slot once per row, reading the columns back
 * through QFETCH. digitRuns is also checked against plainDigitRuns, a plain reference reading, on
 * seeded random texts. The time-zone tests switch the process zone with TimeZoneScope and skip
 * when the zone data is missing. initTestCase runs first and requires local time to equal UTC,
 * since the fixed-clock tables depend on that.
 */
#include "core/StringEx.h"

#include <QtTest>

#include <cmath>
#include <ctime>
#include <limits>

namespace {

// Switches the process to another time zone for one test and back afterwards.
class TimeZoneScope {
public:
    // Records whether TZ was set, and its value, before overwriting it, so the destructor can put
    // back exactly the earlier state.
    explicit TimeZoneScope(const char* zone)
        : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_savedZone(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        // The C library caches the zone; tzset makes it re-read TZ so that local-time conversions
        // inside this scope use the new zone.
        tzset();
    }
    ~TimeZoneScope()
    {
        // An originally absent TZ is unset again rather than set to the saved bytes, so the
        // process returns to its default zone lookup.
        if (m_hadZone)
            qputenv("TZ", m_savedZone);
        else
            qunsetenv("TZ");
        tzset();
    }
    // Copying is deleted because two copies would each restore TZ, and the second restore could
    // undo a later scope.
    TimeZoneScope(const TimeZoneScope&) = delete;
    TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
    // True when TZ existed at construction; decides between restoring and unsetting.
    bool m_hadZone;
    QByteArray m_savedZone;
};

// New York is five hours behind UTC in winter and four in summer; without zone data the C library
// silently falls back to UTC, and the tests below would prove nothing.
bool inNewYorkTime()
{
    // Compares local noon offsets in mid-January and mid-July 2024 with -18000 and -14400 seconds;
    // both must match before a test trusts the zone switch.
    return QDateTime(QDate(2024, 1, 15), QTime(12, 0)).offsetFromUtc() == -5 * 3600
           && QDateTime(QDate(2024, 7, 15), QTime(12, 0)).offsetFromUtc() == -4 * 3600;
}

// Builds a UTC moment; hour and minute default to noon so that date-only rows stay clear of day
// boundaries.
QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute), Qt::UTC);
}

constexpr qint64 kDay = 86400;
// 10,000 years of 360 days: 3,600,000 days × 86,400 = 311,040,000,000 seconds, the largest
// look-back the relativeTimeToDate rows expect.
constexpr qint64 kTenThousandYears = 10'000LL * 360 * kDay;

}  // namespace

// Each private slot is a test function; a slot named xxx_data supplies the rows for the slot xxx.
class TestStringEx : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void digitRuns_data();
    void digitRuns();
    void digitRunsMatchPlainReading();

    void applyingMask_data();
    void applyingMask();

    void firstWordOnOwnLine_data();
    void firstWordOnOwnLine();

    void firstLink_data();
    void firstLink();

    void relativeTimeToDate_data();
    void relativeTimeToDate();
    void relativeTimeToDateUsesCurrentTime();

    void isoDateToSeconds_data();
    void isoDateToSeconds();
    void isoDateToSecondsReadsUtcInAnyZone();

    void isoDateToClockText_data();
    void isoDateToClockText();
    void isoDateToClockTextShowsLocalTime();

    void ageInYears_data();
    void ageInYears();
    void ageInYearsCountsLocalDays();

    void relativeTimeText_data();
    void relativeTimeText();
    void relativeTimeTextFarMoments();
};

// If this comparison fails, QtTest runs none of the other slots, so wrong-zone results never show
// up as row failures.
void TestStringEx::initTestCase()
{
    // The data tables below are written for a UTC device.
    QCOMPARE(QDateTime(QDate(2024, 6, 15), QTime(12, 0)).offsetFromUtc(), 0);
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::digitRuns_data()
{
    // The minimum is counted in characters (code points), not UTF-16 units, as the wide-digit rows
    // show.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("minLength");
    QTest::addColumn<QStringList>("expected");

    // Spaces and dashes are removed before runs are found, so "123-456" becomes one six-digit run.
    QTest::newRow("dash joins a code") << "Your code is 123-456" << 3 << QStringList{"123456"};
    QTest::newRow("short run dropped") << "Code 12 or 9876" << 3 << QStringList{"9876"};
    QTest::newRow("plus kept") << "+1555 is calling" << 3 << QStringList{"+1555"};
    // Whether a run gets a "+" is decided by searching the original text for "+" followed by the
    // run's first two digits; "+1 555" holds "+1 " but not "+15", so no plus.
    QTest::newRow("plus cut off by a space") << "+1 555 is calling" << 3 << QStringList{"1555"};
    // The "+12" in the parentheses matches the first two digits of 12345 too, so both runs get a
    // plus.
    QTest::newRow("probe found elsewhere") << "ref 12345 (+12)" << 1 << QStringList{"+12345", "+12"};
    QTest::newRow("equal runs repeat") << "111 x 111" << 3 << QStringList{"111", "111"};
    QTest::newRow("min length one") << "a1b22c" << 1 << QStringList{"1", "22"};
    QTest::newRow("no digits") << "hello there" << 1 << QStringList{};
    QTest::newRow("empty") << "" << 1 << QStringList{};
    QTest::newRow("arabic-indic digits") << QString::fromUtf8("رمز ١٢٣٤") << 3
                                         << QStringList{QString::fromUtf8("١٢٣٤")};
    // Mathematical bold digits lie outside the BMP: three characters in six UTF-16 units.
    QTest::newRow("wide digits counted as characters")
        << QString::fromUtf8("code 𝟏𝟐𝟑") << 3 << QStringList{QString::fromUtf8("𝟏𝟐𝟑")};
    QTest::newRow("wide digits too short") << QString::fromUtf8("code 𝟏𝟐𝟑") << 4 << QStringList{};
    // The first wide run has only two digits and is dropped, but its "+𝟏𝟐" in the text still
    // supplies the plus for the later three-digit run.
    QTest::newRow("plus before a wide digit") << QString::fromUtf8("+𝟏𝟐 then 𝟏𝟐𝟑") << 3
                                              << QStringList{QString::fromUtf8("+𝟏𝟐𝟑")};
    // With minimum length 0, each non-digit and the end of text close an empty piece; here "+"
    // alone is found in the text, so each empty piece becomes "+".
    QTest::newRow("empty pieces with plus") << "+a" << 0 << QStringList{"+", "+", "+"};
    QTest::newRow("empty pieces without plus") << "ab" << 0 << QStringList{"", "", ""};
    // Both single-digit runs have the probe "7", and "+7" occurs in the text, so the second run
    // also gets a plus.
    QTest::newRow("plus then one digit") << "+7 x 7" << 1 << QStringList{"+7", "+7"};
    QStringList manyRuns;
    for (int i = 0; i < 4096; ++i)
        manyRuns << "123";
    // 4096 copies of "123a" give 16,384 characters and 4096 runs.
    QTest::newRow("16 kB of runs") << QStringLiteral("123a").repeated(4096) << 3 << manyRuns;
    QStringList manyPlusRuns;
    for (int i = 0; i < 2048; ++i)
        manyPlusRuns << "+12" << "+12";
    // Every run's probe is "12", and "+12" occurs in the text, so all 4096 runs carry a plus.
    QTest::newRow("16 kB of plus runs") << QStringLiteral("+12a12b").repeated(2048) << 2 << manyPlusRuns;
}

void TestStringEx::digitRuns()
{
    QFETCH(QString, text);
    QFETCH(int, minLength);
    QFETCH(QStringList, expected);
    QCOMPARE(StringEx::digitRuns(text, minLength), expected);
}

// The runs read the plain way: every piece's "+" looked for in the whole text.
QStringList plainDigitRuns(const QString& text, int minLength)
{
    // The same removal of spaces and dashes as the table expects, done on a copy; the "+" lookup
    // below still uses the untouched text.
    QString work = text;
    work.remove(u' ');
    work.remove(u'-');
    QStringList runs;
    // Working in code points makes a digit outside the BMP count as one character toward minLength
    // and the probe.
    const QList<uint> codePoints = work.toUcs4();
    QString piece;
    QString probe;
    qsizetype length = 0;
    // Closes the current piece: keeps it if it is long enough, then resets all three accumulators
    // for the next run.
    const auto finish = [&] {
        // ">=" means minLength 0 keeps empty pieces, which is why non-digits yield empty or "+"
        // entries.
        if (length >= minLength)
            runs.append(text.contains(QLatin1Char('+') + probe) ? QLatin1Char('+') + piece : piece);
        piece.clear();
        probe.clear();
        length = 0;
    };
    for (const uint codePoint : codePoints) {
        // QChar::isDigit takes the Unicode decimal-digit category, so Arabic-Indic and
        // mathematical bold digits join runs just like ASCII.
        if (!QChar::isDigit(codePoint)) {
            finish();
            continue;
        }
        // Turns the single code point back into a one-character string, two UTF-16 units for a
        // digit outside the BMP.
        const QString c = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1);
        piece += c;
        // The probe keeps at most the first two digits; it is the string looked up after "+".
        if (++length <= 2)
            probe += c;
    }
    finish();
    return runs;
}

void TestStringEx::digitRunsMatchPlainReading()
{
    // Random texts over the characters the rules turn on: digits of two scripts and one outside
    // the BMP, "+", spaces, dashes and other characters.
    const QStringList alphabet{"0", "1", "2", "+", " ", "-", "a", QString::fromUtf8("٣"), QString::fromUtf8("𝟏"), "\n"};
    // A fixed seed makes every round the same on every run, so a failure can be reproduced.
    QRandomGenerator random(28);
    for (int round = 0; round < 3000; ++round) {
        QString text;
        // bounded's upper bound is exclusive, so texts are 1 to 23 characters long.
        const int length = static_cast<int>(random.bounded(1, 24));
        for (int i = 0; i < length; ++i)
            text += alphabet[static_cast<qsizetype>(random.bounded(static_cast<int>(alphabet.size())))];
        for (const int minLength : {0, 1, 2, 3}) {
            const QStringList expected = plainDigitRuns(text, minLength);
            // The failure message gives the text and minimum length so that the failing case can
            // be added to the table.
            if (StringEx::digitRuns(text, minLength) != expected)
                QFAIL(qPrintable(QStringLiteral("\"%1\", %2").arg(text).arg(minLength)));
        }
    }
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::applyingMask_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QChar>("placeholder");
    QTest::addColumn<QString>("expected");

    // In the mask each placeholder takes the next digit of the number and every other mask
    // character is copied as written.
    const QChar x(u'X');
    // The digits are 155501; output stops with the last digit, so the literal after "01" is not
    // emitted.
    QTest::newRow("digits run out first") << "155 501" << "+X (XXX) XXX" << x << "+1 (555) 01";
    QTest::newRow("formatting ignored") << "+1-555-01" << "+X (XXX) XXX" << x << "+1 (555) 01";
    // A literal is written only when a digit follows, so three digits give no trailing dash.
    QTest::newRow("exactly the first group") << "123" << "XXX-XXX" << x << "123";
    QTest::newRow("one past the group") << "1234" << "XXX-XXX" << x << "123-4";
    // Digits left over after the last placeholder are appended as they are.
    QTest::newRow("digits beyond the mask") << "1234567" << "XXX-XXX" << x << "123-4567";
    QTest::newRow("full mask") << "15551234567" << "+X (XXX) XXX-XXXX" << x << "+1 (555) 123-4567";
    // With no mask, the result is only the digits, with formatting removed.
    QTest::newRow("empty mask") << "+1 (555)" << "" << x << "1555";
    QTest::newRow("no digits") << "abc" << "XXX" << x << "";
    // A digit in the mask is a literal, so "0" is copied and the number fills the two
    // placeholders.
    QTest::newRow("mask digits inserted") << "12" << "0XX" << x << "012";
    QTest::newRow("other placeholder") << "5551234" << "(###) ###" << QChar(u'#') << "(555) 1234";
    // Arabic-Indic digits are dropped here, unlike in digitRuns; only 4 and 5 reach the mask.
    QTest::newRow("only ASCII digits kept") << QString::fromUtf8("١٢٣ 45") << "X-X" << x << "4-5";
}

void TestStringEx::applyingMask()
{
    QFETCH(QString, number);
    QFETCH(QString, mask);
    QFETCH(QChar, placeholder);
    QFETCH(QString, expected);
    QCOMPARE(StringEx::applyingMask(number, mask, placeholder), expected);
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::firstWordOnOwnLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("single word") << "Alpha" << "Alpha";
    // Only the first space becomes a line break; later spaces stay.
    QTest::newRow("three words") << "Alpha Beta Gamma" << "Alpha\nBeta Gamma";
    // With two spaces only the first is replaced, so the second begins the new line.
    QTest::newRow("two spaces") << "Alpha  Beta" << "Alpha\n Beta";
    QTest::newRow("trailing space") << "Alpha " << "Alpha\n";
    // A leading space is the first space, so the result starts with a line break.
    QTest::newRow("leading space") << " Alpha" << "\nAlpha";
    QTest::newRow("empty") << "" << "";
}

void TestStringEx::firstWordOnOwnLine()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringEx::firstWordOnOwnLine(text), expected);
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::firstLink_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");  // empty: no link

    // Schemes
    QTest::newRow("https with path") << "Verify at https://example.com/a?b=1." << "https://example.com/a?b=1";
    // Scheme matching ignores case, and the link keeps its original case.
    QTest::newRow("upper-case scheme") << "GO HTTPS://EXAMPLE.COM NOW" << "HTTPS://EXAMPLE.COM";
    QTest::newRow("ftp") << "files: ftp://files.example.net/pub" << "ftp://files.example.net/pub";
    QTest::newRow("scheme with any host") << "http://localhost:8080/x" << "http://localhost:8080/x";
    // Trailing punctuation such as "!" is cut from the end of the link.
    QTest::newRow("mailto") << "write to mailto:john@example.com!" << "mailto:john@example.com";
    // A scheme with nothing after it is not a link, and the row expects no other match.
    QTest::newRow("scheme without host") << "see http:// later" << "";
    QTest::newRow("first of two") << "a http://one.example b www.two.com" << "http://one.example";
    // Non-ASCII letters stay part of the path; the comma after them ends the link.
    QTest::newRow("international path") << QString::fromUtf8("https://example.com/путь, ok")
                                        << QString::fromUtf8("https://example.com/путь");
    // The emoji is not taken into the link.
    QTest::newRow("emoji ends link") << QString::fromUtf8("https://example.com/a😀") << "https://example.com/a";

    // Hosts without scheme
    QTest::newRow("www") << "go to www.example.org, then" << "www.example.org";
    QTest::newRow("www unusual tld") << "www.example.museum" << "www.example.museum";
    // Without a scheme, a dotted host followed by a path is accepted.
    QTest::newRow("bare domain with path") << "Open example.com/verify?x=1 now" << "example.com/verify?x=1";
    QTest::newRow("shortener") << "Code 1234. bit.ly/abc" << "bit.ly/abc";
    QTest::newRow("country domain") << "shop.example.co.uk/deals" << "shop.example.co.uk/deals";
    QTest::newRow("port") << "example.com:8443/login" << "example.com:8443/login";
    // A period followed directly by a capital letter ends the domain here.
    QTest::newRow("domain ends before text") << "Visit example.com.Thanks" << "example.com";
    QTest::newRow("after colon") << "Link:example.com" << "example.com";

    // Not links
    QTest::newRow("email address") << "mail me at john.doe@example.com" << "";
    // After skipping the address, the search goes on and finds the later domain.
    QTest::newRow("email then domain") << "a@b.com or site.org" << "site.org";
    QTest::newRow("domain inside address") << "write to example.com.team@corp.org" << "";
    QTest::newRow("email at www") << "x@www.example.com" << "";
    // File-name suffixes and numbers with dots are not taken as domains.
    QTest::newRow("file name") << "see report.pdf and notes.md" << "";
    QTest::newRow("numbers") << "version 2.0.1 costs 1.50" << "";
    QTest::newRow("abbreviation") << "e.g. this, i.e. that" << "";
    QTest::newRow("longer word than tld") << "visit example.community" << "";
    QTest::newRow("plain text") << "no link here" << "";
    QTest::newRow("empty") << "" << "";

    // Punctuation and brackets
    QTest::newRow("in parentheses") << "(see https://example.com/x)" << "https://example.com/x";
    QTest::newRow("in square brackets") << "[https://example.com]" << "https://example.com";
    QTest::newRow("in quotes") << "\"https://example.com\"" << "https://example.com";
    QTest::newRow("question mark") << "did you see example.com?" << "example.com";
    // The closing bracket and the period after it are both cut off.
    QTest::newRow("bracket then period") << "(at https://example.com/a)." << "https://example.com/a";
    // The table expects a balanced bracket pair inside the path to be dropped from the result, not
    // kept.
    QTest::newRow("balanced brackets removed") << "https://en.wikipedia.org/wiki/Foo_(bar) ok"
                                               << "https://en.wikipedia.org/wiki/Foo_bar";

    // 16 kB texts
    QTest::newRow("16,000 closing brackets") << "http://a" + QString(16000, u')') << "http://a";
    QTest::newRow("balanced long tail") << "http://a" + QString(8000, u'(') + QString(8000, u')') + "."
                                        << "http://a";
    QTest::newRow("unbalanced long tail") << "http://a/" + QString(4000, u'[') + QString(6000, u']') + "!?"
                                          << "http://a/";
    QTest::newRow("brackets and periods") << "see example.com/" + QStringLiteral(").").repeated(5000)
                                          << "example.com/";
    QTest::newRow("many words, link last") << QStringLiteral("word ").repeated(3000) + "www.example.org"
                                           << "www.example.org";
}

void TestStringEx::firstLink()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // An empty expected string means firstLink must return nothing; the failure message then shows
    // the link that was returned.
    const std::optional<QString> link = StringEx::firstLink(text);
    if (expected.isEmpty())
        QVERIFY2(!link, qPrintable(link.value_or(QString())));
    else
        QCOMPARE(link.value_or(QStringLiteral("<none>")), expected);
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::relativeTimeToDate_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("secondsBack");

    // secondsBack is the distance from the fixed now back to the returned date: the count times
    // the unit.
    QTest::newRow("minutes") << "5 min ago" << qint64(300);
    QTest::newRow("capitalised hours") << "2 Hours" << qint64(7200);
    // A month counts as 30 days: 3 × 30 × 86,400 = 7,776,000.
    QTest::newRow("months of 30 days") << "3 months" << qint64(7'776'000);
    // A year counts as 360 days: 360 × 86,400 = 31,104,000.
    QTest::newRow("year of 360 days") << "1 year ago" << qint64(31'104'000);
    QTest::newRow("weeks") << "3 weeks ago" << 3 * 7 * kDay;
    // Only the first digit run is the count, here 1, and "sec" is chosen over "min" when both
    // appear, so the result is one second.
    QTest::newRow("sec wins, first run") << "1 minute 30 seconds" << qint64(1);
    // Without a digit nothing is subtracted, and the date equals now.
    QTest::newRow("no digit") << "an hour ago" << qint64(0);
    QTest::newRow("no unit") << "just now" << qint64(0);
    // Spaces between digits are dropped, so "1 2" reads as 12.
    QTest::newRow("spaces join digits") << "1 2 days" << 12 * kDay;
    QTest::newRow("leading plus") << "+5 min" << qint64(300);
    QTest::newRow("other-script digits unread") << QString::fromUtf8("٥ min") << qint64(0);
    // A count too large for 64 bits gives no shift at all.
    QTest::newRow("count beyond int64") << "99999999999999999999 days" << qint64(0);
    // A product past the limit is clamped to kTenThousandYears instead of wrapping.
    QTest::newRow("product overflows") << "99999999999999 years" << kTenThousandYears;
    QTest::newRow("past the clamp") << "20000 years ago" << kTenThousandYears;
    QTest::newRow("at the clamp") << "10000 years ago" << kTenThousandYears;
    // The first run "1" is the count, though 7,999 more follow; the unit at the end still applies:
    // 60 seconds.
    QTest::newRow("16 kB of runs, first counts") << QStringLiteral("1x").repeated(8000) + "min" << qint64(60);
    // Each "+" ends a run, so the first run is 7; "sec" gives 7 seconds.
    QTest::newRow("16 kB of plus runs") << QStringLiteral("+7 ").repeated(5000) + "sec" << qint64(7);
    QTest::newRow("count after 16 kB of letters") << QString(16000, u'x') + "42 hours" << qint64(42 * 3600);
}

void TestStringEx::relativeTimeToDate()
{
    QFETCH(QString, text);
    QFETCH(qint64, secondsBack);
    // A local date-time; initTestCase has made sure local time is UTC.
    const QDateTime now(QDate(2024, 6, 15), QTime(12, 0));
    const QDateTime date = StringEx::relativeTimeToDate(text, now);
    // Even clamped results must stay valid dates.
    QVERIFY(date.isValid());
    QCOMPARE(date.secsTo(now), secondsBack);
}

void TestStringEx::relativeTimeToDateUsesCurrentTime()
{
    // With no now argument the current time is used, so the result must lie 300 seconds before the
    // window bracketed by the two readings.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime date = StringEx::relativeTimeToDate(QStringLiteral("5 min ago"));
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(date >= before.addSecs(-300) && date <= after.addSecs(-300));

    // The far past stays a valid moment in local time, in any zone.
    const TimeZoneScope zone("America/New_York");
    // Even the clamp's look-back of about 9,856 calendar years must stay a valid local moment in a
    // zone with offsets and daylight saving.
    const QDateTime ancient = StringEx::relativeTimeToDate(QStringLiteral("99999999999999 years"));
    QVERIFY(ancient.isValid());
    QVERIFY(ancient < before);
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::isoDateToSeconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("seconds");

    // Only the form with exactly six fraction digits and an upper-case Z is accepted; each row
    // below breaks one rule of that form.
    QTest::newRow("epoch") << "1970-01-01T00:00:00.000000Z" << true << 0.0;
    // 2024-02-29T12:34:56Z is 1,709,210,096 seconds; the microseconds are added as a fraction.
    QTest::newRow("microseconds kept") << "2024-02-29T12:34:56.123456Z" << true << 1709210096.123456;
    // Half a second before the epoch gives -0.5, so the fraction counts forward from a negative
    // whole second.
    QTest::newRow("before 1970") << "1969-12-31T23:59:59.500000Z" << true << -0.5;
    QTest::newRow("last microsecond of day") << "2023-12-31T23:59:59.999999Z" << true << 1704067199.999999;

    QTest::newRow("no fraction") << "2024-01-01T00:00:00Z" << false << 0.0;
    QTest::newRow("three fraction digits") << "2024-01-01T00:00:00.123Z" << false << 0.0;
    QTest::newRow("seven fraction digits") << "2024-01-01T00:00:00.1234567Z" << false << 0.0;
    QTest::newRow("month 13") << "2024-13-01T00:00:00.000000Z" << false << 0.0;
    // Calendar checks reject impossible days, including 29 February in a common year.
    QTest::newRow("30 February") << "2024-02-30T00:00:00.000000Z" << false << 0.0;
    QTest::newRow("29 February, common year") << "2023-02-29T00:00:00.000000Z" << false << 0.0;
    QTest::newRow("hour 24") << "2024-01-01T24:00:00.000000Z" << false << 0.0;
    QTest::newRow("minute 60") << "2024-01-01T00:60:00.000000Z" << false << 0.0;
    QTest::newRow("second 60") << "2024-01-01T00:00:60.000000Z" << false << 0.0;
    QTest::newRow("year 0000") << "0000-01-01T00:00:00.000000Z" << false << 0.0;
    QTest::newRow("offset instead of Z") << "2024-01-01T00:00:00.000000+0000" << false << 0.0;
    QTest::newRow("lower-case z") << "2024-01-01T00:00:00.000000z" << false << 0.0;
    QTest::newRow("space for T") << "2024-01-01 00:00:00.000000Z" << false << 0.0;
    QTest::newRow("trailing space") << "2024-01-01T00:00:00.000000Z " << false << 0.0;
    QTest::newRow("sign in field") << "2024-01-01T+1:00:00.000000Z" << false << 0.0;
    // Only ASCII digits are read in the fields.
    QTest::newRow("other-script digits") << QString::fromUtf8("٢٠٢٤-01-01T00:00:00.000000Z") << false << 0.0;
    QTest::newRow("empty") << "" << false << 0.0;
}

void TestStringEx::isoDateToSeconds()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, seconds);
    const std::optional<double> result = StringEx::isoDateToSeconds(text);
    QCOMPARE(result.has_value(), valid);
    if (valid)
        QVERIFY2(std::abs(*result - seconds) < 1e-6, qPrintable(QString::number(*result, 'f', 6)));
}

void TestStringEx::isoDateToSecondsReadsUtcInAnyZone()
{
    // The Z marks UTC, so the local New York zone must not shift the result.
    const TimeZoneScope zone("America/New_York");
    if (!inNewYorkTime())
        QSKIP("no time zone data for America/New_York");
    const std::optional<double> result =
        StringEx::isoDateToSeconds(QStringLiteral("2024-02-29T12:34:56.123456Z"));
    QVERIFY(result);
    QVERIFY2(std::abs(*result - 1709210096.123456) < 1e-6, qPrintable(QString::number(*result, 'f', 6)));
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::isoDateToClockText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    // The result is the local hour and minute; on this UTC device they equal UTC.
    QTest::newRow("minute after midnight") << "2024-03-05T00:01:00+0000" << "00:01";
    QTest::newRow("padded hour and minute") << "2024-03-05T07:05:59+0000" << "07:05";
    // 18:31 at -05:30 is 00:01 UTC the next day.
    QTest::newRow("negative half-hour offset") << "2024-03-04T18:31:00-0530" << "00:01";
    QTest::newRow("offset with colon") << "2024-03-05T05:31:00+05:30" << "00:01";
    QTest::newRow("Z") << "2024-03-05T23:45:00Z" << "23:45";
    // 23:59 at -01:00 is 00:59 UTC, past midnight into the next day.
    QTest::newRow("offset crosses the day") << "2024-03-05T23:59:00-0100" << "00:59";

    // The form requires seconds, no fraction and a full offset; each row below lacks one of these
    // or has a field out of range.
    QTest::newRow("no offset") << "2024-03-05T00:01:00" << "";
    QTest::newRow("no seconds") << "2024-03-05T00:01+0000" << "";
    QTest::newRow("fraction of seconds") << "2024-03-05T00:01:00.000+0000" << "";
    QTest::newRow("month 13") << "2024-13-05T00:01:00+0000" << "";
    QTest::newRow("hour 24") << "2024-03-05T24:01:00+0000" << "";
    QTest::newRow("offset hour 24") << "2024-03-05T00:01:00+2400" << "";
    QTest::newRow("short offset") << "2024-03-05T00:01:00+00" << "";
    QTest::newRow("garbage") << "yesterday" << "";
    QTest::newRow("empty") << "" << "";
}

void TestStringEx::isoDateToClockText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(StringEx::isoDateToClockText(text), expected);
}

void TestStringEx::isoDateToClockTextShowsLocalTime()
{
    const TimeZoneScope zone("America/New_York");
    if (!inNewYorkTime())
        QSKIP("no time zone data for America/New_York");
    // 05:01 UTC in March is 00:01 in New York at -5 hours.
    QCOMPARE(StringEx::isoDateToClockText(QStringLiteral("2024-03-05T05:01:00+0000")), QStringLiteral("00:01"));
    // In July New York is at -4, so 04:01Z is also 00:01.
    QCOMPARE(StringEx::isoDateToClockText(QStringLiteral("2024-07-01T04:01:00Z")), QStringLiteral("00:01"));
    // 00:01 at -05:00 is 05:01 UTC, and back to 00:01 in New York.
    QCOMPARE(StringEx::isoDateToClockText(QStringLiteral("2024-03-05T00:01:00-0500")), QStringLiteral("00:01"));
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::ageInYears_data()
{
    QTest::addColumn<QString>("birthDate");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("years");

    const QDateTime june15 = utc(2024, 6, 15);
    // A birthday counts from the first minute of the day: 2024 - 2000 = 24.
    QTest::newRow("birthday today") << "2000-06-15" << utc(2024, 6, 15, 0, 0) << true << 24;
    // One day before the birthday, even at 23:59, the age is one year less.
    QTest::newRow("birthday tomorrow") << "2000-06-16" << utc(2024, 6, 15, 23, 59) << true << 23;
    QTest::newRow("birthday yesterday") << "2000-06-14" << june15 << true << 24;
    QTest::newRow("born today") << "2024-06-15" << june15 << true << 0;
    // In a common year, 28 February counts as the birthday of someone born on 29 February: 2023 -
    // 2004 = 19.
    QTest::newRow("leap birthday, 28 Feb") << "2004-02-29" << utc(2023, 2, 28) << true << 19;
    QTest::newRow("leap birthday, 27 Feb") << "2004-02-29" << utc(2023, 2, 27) << true << 18;
    QTest::newRow("leap birthday, leap year") << "2004-02-29" << utc(2024, 2, 29) << true << 20;
    // A birth date in the future is still accepted and gives a negative age.
    QTest::newRow("born in the future") << "2030-01-01" << june15 << true << -5;

    // Birth dates must be exactly yyyy-MM-dd with a real calendar date.
    QTest::newRow("empty") << "" << june15 << false << 0;
    QTest::newRow("month 13") << "2000-13-01" << june15 << false << 0;
    QTest::newRow("29 February, common year") << "2001-02-29" << june15 << false << 0;
    QTest::newRow("unpadded") << "2000-6-15" << june15 << false << 0;
    QTest::newRow("other order") << "15.06.2000" << june15 << false << 0;
    QTest::newRow("with time") << "2000-06-15T00:00" << june15 << false << 0;
    QTest::newRow("year 0000") << "0000-01-01" << june15 << false << 0;
    QTest::newRow("letters") << "abcd-ef-gh" << june15 << false << 0;
}

void TestStringEx::ageInYears()
{
    QFETCH(QString, birthDate);
    QFETCH(QDateTime, now);
    QFETCH(bool, valid);
    QFETCH(int, years);
    const std::optional<int> age = StringEx::ageInYears(birthDate, now);
    QCOMPARE(age.has_value(), valid);
    if (valid)
        QCOMPARE(*age, years);
}

void TestStringEx::ageInYearsCountsLocalDays()
{
    // Without now, the current date is used; a 1 January birthday is always reached, so the age is
    // just the difference in years.
    QCOMPARE(StringEx::ageInYears(QStringLiteral("2000-01-01")),
             std::optional<int>(QDate::currentDate().year() - 2000));

    const TimeZoneScope zone("America/New_York");
    if (!inNewYorkTime())
        QSKIP("no time zone data for America/New_York");
    // 02:00 UTC on 15 June is still the evening of 14 June in New York.
    QCOMPARE(StringEx::ageInYears(QStringLiteral("2000-06-15"), utc(2024, 6, 15, 2, 0)),
             std::optional<int>(23));
    // 04:00 UTC is midnight in New York on 15 June, so the birthday has arrived: 24.
    QCOMPARE(StringEx::ageInYears(QStringLiteral("2000-06-15"), utc(2024, 6, 15, 4, 0)),
             std::optional<int>(24));
}

// ---------------------------------------------------------------------------------------------

void TestStringEx::relativeTimeText_data()
{
    QTest::addColumn<double>("offset");  // seconds from now to the moment
    QTest::addColumn<QString>("expected");

    const double day = double(kDay);
    // Offsets of less than one second either way read as "now".
    QTest::newRow("exactly now") << 0.0 << "now";
    QTest::newRow("half a second ago") << -0.5 << "now";
    QTest::newRow("almost a second ahead") << 0.9 << "now";
    QTest::newRow("1 second") << -1.0 << "1 second ago";
    // Seconds are truncated toward zero: 1.9 seconds ago reads as 1 second.
    QTest::newRow("truncated seconds") << -1.9 << "1 second ago";
    QTest::newRow("59 seconds") << -59.0 << "59 seconds ago";
    QTest::newRow("1 minute") << -60.0 << "1 minute ago";
    QTest::newRow("59 minutes") << -3599.0 << "59 minutes ago";
    QTest::newRow("1 hour") << -3600.0 << "1 hour ago";
    QTest::newRow("23 hours") << -(day - 1) << "23 hours ago";
    QTest::newRow("1 day") << -day << "1 day ago";
    QTest::newRow("6 days") << -(7 * day - 1) << "6 days ago";
    QTest::newRow("1 week") << -7 * day << "1 week ago";
    // Months are calendar months: 30 days before 15 June is 16 May, still short of a month, so
    // weeks are used.
    QTest::newRow("30 days before 15 June") << -30 * day << "4 weeks ago";
    QTest::newRow("31 days before 15 June") << -31 * day << "1 month ago";
    // 2024 is a leap year, so 365 days before 15 June 2024 is 16 June 2023, one day short of a
    // year.
    QTest::newRow("365 days") << -365 * day << "11 months ago";
    QTest::newRow("366 days") << -366 * day << "1 year ago";
    QTest::newRow("3660 days") << -3660 * day << "10 years ago";
    QTest::newRow("in 1 second") << 1.0 << "in 1 second";
    // 90 seconds truncate to one whole minute.
    QTest::newRow("in 90 seconds") << 90.0 << "in 1 minute";
    QTest::newRow("in 2 days") << 2 * day << "in 2 days";
    // 30 days after 15 June is 15 July, a full calendar month.
    QTest::newRow("30 days after 15 June") << 30 * day << "in 1 month";
    // Values that are not finite give an empty text.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("infinitely ahead") << std::numeric_limits<double>::infinity() << "";
    QTest::newRow("infinitely ago") << -std::numeric_limits<double>::infinity() << "";
}

void TestStringEx::relativeTimeText()
{
    QFETCH(double, offset);
    QFETCH(QString, expected);
    const QDateTime now = utc(2024, 6, 15);
    // The moment is given as seconds since the epoch, as a double, so fractional and non-finite
    // values can be passed.
    const double moment = double(now.toSecsSinceEpoch()) + offset;
    // relativeTimeText is a global function, not a member of StringEx.
    QCOMPARE(::relativeTimeText(moment, now), expected);
}

void TestStringEx::relativeTimeTextFarMoments()
{
    const double nowSeconds = double(QDateTime::currentSecsSinceEpoch());
    // Without now, the current time is used; 150 seconds truncate to 2 minutes and lie far from
    // the 120 and 180 second steps.
    QCOMPARE(::relativeTimeText(nowSeconds - 150), QStringLiteral("2 minutes ago"));

    // A moment far outside QDateTime's range must still give a text in years rather than fail.
    const QString ahead = ::relativeTimeText(1e300);
    QVERIFY2(ahead.startsWith(QLatin1String("in ")) && ahead.endsWith(QLatin1String(" years")),
             qPrintable(ahead));
    const QString ago = ::relativeTimeText(-1e300);
    QVERIFY2(ago.endsWith(QLatin1String(" years ago")), qPrintable(ago));
}

// Runs the suite with a QCoreApplication and no GUI.
QTEST_GUILESS_MAIN(TestStringEx)
#include "tst_stringex.moc"
