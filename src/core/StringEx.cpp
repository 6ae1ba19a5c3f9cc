#include "core/StringEx.h"

#include <QDate>
#include <QSet>
#include <QTime>
#include <QVarLengthArray>
#include <QtNumeric>

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace {

constexpr qint64 kSecondsPerDay = 24 * 60 * 60;
constexpr qint64 kUnixEpochJulianDay = 2440588;  // 1970-01-01

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiDigit(c) || isAsciiLetter(c);
}

// ---------------------------------------------------------------------------------------------
// Fixed-shape date and time fields

// The number written by exactly `count` ASCII digits at `pos`.
std::optional<int> fixedNumber(QStringView text, qsizetype pos, qsizetype count)
{
    if (pos < 0 || pos + count > text.size())
        return std::nullopt;
    int value = 0;
    for (qsizetype i = pos; i < pos + count; ++i) {
        if (!isAsciiDigit(text[i]))
            return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
    }
    return value;
}

// "yyyy-MM-dd" at the start of the text, as a real Gregorian day.
std::optional<QDate> readDate(QStringView text)
{
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-')
        return std::nullopt;
    const auto year = fixedNumber(text, 0, 4);
    const auto month = fixedNumber(text, 5, 2);
    const auto day = fixedNumber(text, 8, 2);
    if (!year || !month || !day)
        return std::nullopt;
    const QDate date(*year, *month, *day);  // year 0000, month 13, 30 February... are invalid
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "yyyy-MM-ddTHH:mm:ss" at the start of the text, as seconds since 1970 when the fields are read
// as UTC. No time zone is involved, so the result does not depend on the device.
std::optional<qint64> readUtcDateTime(QStringView text)
{
    const auto date = readDate(text);
    if (!date || text.size() < 19 || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const auto hour = fixedNumber(text, 11, 2);
    const auto minute = fixedNumber(text, 14, 2);
    const auto second = fixedNumber(text, 17, 2);
    if (!hour || !minute || !second || !QTime::isValid(*hour, *minute, *second))
        return std::nullopt;
    return (date->toJulianDay() - kUnixEpochJulianDay) * kSecondsPerDay + *hour * 3600
           + *minute * 60 + *second;
}

// A UTC offset written "Z", "+hhmm", "-hhmm", "+hh:mm" or "-hh:mm" that makes up the whole text,
// in seconds east of UTC.
std::optional<int> readUtcOffset(QStringView text)
{
    if (text == u"Z")
        return 0;
    if (text.size() != 5 && text.size() != 6)
        return std::nullopt;
    const QChar sign = text[0];
    if (sign != u'+' && sign != u'-')
        return std::nullopt;
    const qsizetype minutePos = text.size() == 6 ? 4 : 3;
    if (text.size() == 6 && text[3] != u':')
        return std::nullopt;
    const auto hours = fixedNumber(text, 1, 2);
    const auto minutes = fixedNumber(text, minutePos, 2);
    if (!hours || !minutes || *hours > 23 || *minutes > 59)
        return std::nullopt;
    const int seconds = *hours * 3600 + *minutes * 60;
    return sign == u'-' ? -seconds : seconds;
}

// Whole calendar years from `from` to `to`, anchored on `from` the way a calendar counts a birthday:
// the count k is the largest (or, backwards, the smallest) for which from + k years has been reached.
int calendarYears(QDate from, QDate to)
{
    int years = to.year() - from.year();
    if (to >= from) {
        while (years > 0 && from.addYears(years) > to)
            --years;
    } else {
        while (years < 0 && from.addYears(years) < to)
            ++years;
    }
    return years;
}

// ---------------------------------------------------------------------------------------------
// Digit runs

// What unitsRead() gives: the units the helpers read on this thread.
thread_local qint64 t_unitsRead = 0;

void noteRead(qsizetype units)
{
    t_unitsRead += units;
}

// The code point at `i` and how many UTF-16 units it takes; a lone surrogate stands for itself.
char32_t codePointAt(QStringView text, qsizetype i, qsizetype& width)
{
    const QChar c = text[i];
    if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        width = 2;
        noteRead(2);
        return QChar::surrogateToUcs4(c, text[i + 1]);
    }
    width = 1;
    noteRead(1);
    return c.unicode();
}

// A piece of a text between two non-digits: its bounds, the end of its first two code points and
// its length in code points (zero for the empty piece between two neighbouring non-digits).
struct DigitRun {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype probeEnd = 0;
    qsizetype length = 0;
};

// Calls `visit` with every piece of `text` between non-digits (the empty ones included), in
// order, until it returns false.
template <class Visit>
void forEachDigitRun(QStringView text, Visit&& visit)
{
    DigitRun run;
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype width = 1;
        const char32_t codePoint = codePointAt(text, i, width);
        if (QChar::isDigit(codePoint)) {
            if (++run.length <= 2)
                run.probeEnd = i + width;
        } else {
            run.end = i;
            if (!visit(run))
                return;
            run = DigitRun{};
            run.start = run.probeEnd = i + width;
        }
        i += width;
    }
    run.end = text.size();
    visit(run);
}

QString withoutSpacesAndDashes(const QString& text)
{
    QString work = text;
    noteRead(2 * text.size());
    work.remove(u' ');
    work.remove(u'-');
    return work;
}

// The digits that follow each "+" of a text, its first digit and its first two: whether the text
// holds "+" followed by the start of a digit run (its first one or two code points, or nothing) is
// then one look-up, however many "+" the text holds. A "+" with no digit after it adds nothing
// but the empty start, so a text of "+" alone costs no more than any other.
class PlusPrefixes {
public:
    explicit PlusPrefixes(QStringView text)
    {
        noteRead(text.size());  // the search for "+" signs, once over the text
        for (qsizetype i = text.indexOf(u'+'); i >= 0; i = text.indexOf(u'+', i + 1)) {
            m_anyPlus = true;
            const qsizetype after = i + 1;
            qsizetype first = 0;
            if (after >= text.size() || !QChar::isDigit(codePointAt(text, after, first)))
                continue;
            m_prefixes.insert(text.sliced(after, first));
            qsizetype second = 0;
            if (after + first < text.size() && QChar::isDigit(codePointAt(text, after + first, second)))
                m_prefixes.insert(text.sliced(after, first + second));
        }
    }

    // Whether "+" followed by `start` (the first one or two code points of a digit run, or an empty
    // piece) occurs in the text.
    bool contains(QStringView start) const { return start.isEmpty() ? m_anyPlus : m_prefixes.contains(start); }

private:
    bool m_anyPlus = false;
    QSet<QStringView> m_prefixes;
};

// A digit run as a count: ASCII digits with an optional leading "+". None when the run holds other
// digits or does not fit a signed 64-bit integer.
std::optional<qint64> readCount(QStringView run)
{
    if (run.startsWith(u'+'))
        run = run.sliced(1);
    if (run.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : run) {
        if (!isAsciiDigit(c))
            return std::nullopt;
        if (qMulOverflow(value, qint64(10), &value)
            || qAddOverflow(value, qint64(c.unicode() - u'0'), &value))
            return std::nullopt;
    }
    return value;
}

// ---------------------------------------------------------------------------------------------
// Link scanner
//
// Tries, at each place a word may begin, in turn: a URL with a scheme, a "mailto:" address, a
// "www." host and a bare domain. A bare domain must end in one of the top-level domains below and
// must not be part of an e-mail address.

// Top-level domains a bare "name.tld" must end in to be taken for a link. Kept to those people meet
// in messages, so that file names such as "notes.md" or "setup.py" are not links.
constexpr auto kKnownTopLevelDomains = std::to_array<std::string_view>({
    "ae",    "agency", "ai",    "app",  "ar",   "art",  "at",     "au",    "be",   "bg",
    "biz",   "blog",   "br",    "ca",   "cc",   "ch",   "cl",     "cloud", "club", "cn",
    "co",    "com",    "cz",    "de",   "dev",  "dk",   "edu",    "es",    "eu",   "fi",
    "fm",    "fr",     "fun",   "gg",   "gl",   "gov",  "gr",     "hk",    "hu",   "id",
    "ie",    "il",     "in",    "info", "int",  "io",   "it",     "jp",    "kr",   "life",
    "link",  "live",   "ly",    "me",   "mil",  "mobi", "mx",     "my",    "net",  "news",
    "nl",    "no",     "nz",    "online", "org", "page", "ph",    "pl",    "pro",  "pt",
    "ro",    "ru",     "sa",    "se",   "sg",   "shop", "site",   "sk",    "store", "tech",
    "th",    "to",     "top",   "tr",   "tv",   "tw",   "ua",     "uk",    "us",   "xyz",
});

bool isKnownTopLevelDomain(QStringView label)
{
    return std::any_of(kKnownTopLevelDomains.begin(), kKnownTopLevelDomains.end(),
                       [label](std::string_view tld) {
                           return label.compare(QLatin1String(tld.data(), qsizetype(tld.size())),
                                                Qt::CaseInsensitive)
                                  == 0;
                       });
}

// A character of a host name label: ASCII letters and digits, "-", and letters of other scripts.
bool isLabelChar(QChar c)
{
    if (c.unicode() < 0x80)
        return isAsciiAlnum(c) || c == u'-';
    return !c.isSurrogate() && c.isLetterOrNumber();
}

// A character a URL may hold after its host: RFC 3986's unreserved and reserved characters, "%",
// and letters, digits and marks of other scripts. Spaces, quotes, angle brackets, braces, other
// punctuation and emoji end the link.
bool isUrlChar(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80) {
        constexpr std::string_view kAsciiUrlPunctuation = "-._~:/?#[]@!$&'()*+,;=%";
        return isAsciiAlnum(c) || kAsciiUrlPunctuation.find(char(u)) != std::string_view::npos;
    }
    return !c.isSurrogate() && (c.isLetterOrNumber() || c.isMark());
}

// Whether a link may begin at `i`: not inside a word, a number, an address or a path.
bool mayStartLinkAt(QStringView s, qsizetype i)
{
    if (!isLabelChar(s[i]) || s[i] == u'-')
        return false;
    if (i == 0)
        return true;
    const QChar before = s[i - 1];
    if (before.isLetterOrNumber() || before.isMark())
        return false;
    constexpr std::u16string_view kJoiners = u"@.-_/%+=&~#\\";
    return kJoiners.find(before.unicode()) == std::u16string_view::npos;
}

bool startsWithAt(QStringView s, qsizetype pos, QLatin1String prefix)
{
    return s.sliced(pos).startsWith(prefix, Qt::CaseInsensitive);
}

// The end of the run of URL characters from `pos`.
qsizetype urlCharsEnd(QStringView s, qsizetype pos)
{
    while (pos < s.size() && isUrlChar(s[pos]))
        ++pos;
    return pos;
}

// Drops trailing sentence punctuation and closing brackets without a partner inside the link.
// The brackets are counted once and the counts follow the end as it moves back.
qsizetype trimLinkEnd(QStringView s, qsizetype start, qsizetype end)
{
    constexpr std::u16string_view kTrailing = u".,;:!?'";
    const QStringView link = s.sliced(start, end - start);
    noteRead(4 * link.size());
    qsizetype openRound = link.count(u'(');
    qsizetype closeRound = link.count(u')');
    qsizetype openSquare = link.count(u'[');
    qsizetype closeSquare = link.count(u']');
    while (end > start) {
        noteRead(1);
        const QChar last = s[end - 1];
        if (kTrailing.find(last.unicode()) != std::u16string_view::npos) {
            --end;
            continue;
        }
        if (last == u')' && closeRound > openRound) {
            --closeRound;
            --end;
            continue;
        }
        if (last == u']' && closeSquare > openSquare) {
            --closeSquare;
            --end;
            continue;
        }
        break;
    }
    return end;
}

// After a host without scheme: an optional ":port", then a path, query or fragment.
qsizetype hostTailEnd(QStringView s, qsizetype pos)
{
    if (pos + 1 < s.size() && s[pos] == u':' && isAsciiDigit(s[pos + 1])) {
        ++pos;
        while (pos < s.size() && isAsciiDigit(s[pos]))
            ++pos;
    }
    if (pos < s.size() && (s[pos] == u'/' || s[pos] == u'?' || s[pos] == u'#'))
        pos = urlCharsEnd(s, pos);
    return pos;
}

// The host names that start at `pos`: the end of each of its dot-separated labels, and where the
// reading stopped. A label neither starts nor ends with "-".
struct Labels {
    QVarLengthArray<qsizetype, 8> ends;
    qsizetype stop = 0;
};

Labels readLabels(QStringView s, qsizetype pos)
{
    Labels labels;
    qsizetype i = pos;
    for (;;) {
        const qsizetype labelStart = i;
        while (i < s.size() && isLabelChar(s[i]))
            ++i;
        if (i == labelStart || s[labelStart] == u'-' || s[i - 1] == u'-')
            break;
        labels.ends.append(i);
        if (i + 1 < s.size() && s[i] == u'.' && isLabelChar(s[i + 1])) {
            ++i;
            continue;
        }
        break;
    }
    labels.stop = i;
    return labels;
}

// The end of a host without scheme at `pos` ("www.example.com", "example.com"), if there is one.
std::optional<qsizetype> bareHostEnd(QStringView s, qsizetype pos)
{
    const Labels labels = readLabels(s, pos);
    const auto partOfEmailAddress = [&](qsizetype end) {
        return end < s.size() && s[end] == u'@';
    };
    if (labels.ends.size() < 2 || partOfEmailAddress(labels.stop))
        return std::nullopt;
    const auto labelAt = [&](qsizetype k) {  // the k-th label, from 0
        const qsizetype begin = k == 0 ? pos : labels.ends[k - 1] + 1;
        return s.sliced(begin, labels.ends[k] - begin);
    };

    if (startsWithAt(s, pos, QLatin1String("www."))) {
        // "www." says it is a host; any alphabetic top-level domain will do.
        const QStringView tld = labelAt(labels.ends.size() - 1);
        if (labels.ends.size() >= 3 && tld.size() >= 2
            && std::all_of(tld.begin(), tld.end(), isAsciiLetter))
            return labels.ends.back();
        return std::nullopt;
    }
    // The longest run of labels that ends in a known top-level domain, so that "example.com.Thanks"
    // still finds "example.com".
    for (qsizetype k = labels.ends.size() - 1; k >= 1; --k) {
        if (isKnownTopLevelDomain(labelAt(k)))
            return partOfEmailAddress(labels.ends[k]) ? std::nullopt
                                                      : std::optional<qsizetype>(labels.ends[k]);
    }
    return std::nullopt;
}

// The end of the link that starts at `pos`, if one does.
std::optional<qsizetype> linkEndAt(QStringView s, qsizetype pos)
{
    for (const QLatin1String scheme :
         {QLatin1String("https://"), QLatin1String("http://"), QLatin1String("ftp://"),
          QLatin1String("mailto:")}) {
        if (!startsWithAt(s, pos, scheme))
            continue;
        const qsizetype body = pos + scheme.size();
        if (body >= s.size() || !isAsciiAlnum(s[body]))
            return std::nullopt;
        return trimLinkEnd(s, pos, urlCharsEnd(s, body));
    }
    const auto hostEnd = bareHostEnd(s, pos);
    if (!hostEnd)
        return std::nullopt;
    return trimLinkEnd(s, pos, hostTailEnd(s, *hostEnd));
}

// ---------------------------------------------------------------------------------------------
// Relative times

struct TimeUnit {
    QLatin1String word;
    qint64 seconds;
};

// A month counts as 30 days and a year as 12 such months.
constexpr std::array<TimeUnit, 7> kUnitWords = {{
    {QLatin1String("sec"), 1},
    {QLatin1String("min"), 60},
    {QLatin1String("hour"), 60 * 60},
    {QLatin1String("day"), kSecondsPerDay},
    {QLatin1String("week"), 7 * kSecondsPerDay},
    {QLatin1String("month"), 30 * kSecondsPerDay},
    {QLatin1String("year"), 12 * 30 * kSecondsPerDay},
}};

// The oldest age relativeTimeToDate gives: 10,000 of its 360-day years.
constexpr qint64 kMaxRelativeSeconds = 10'000 * 12 * 30 * kSecondsPerDay;

// relativeTimeText clamps moments to this many seconds either side of 1970, which keeps every
// calendar step well inside QDateTime's range.
constexpr double kFarSeconds = 1e13;

// Whole calendar months from `earlier` to `later` (earlier <= later, both in the same offset).
qint64 calendarMonths(const QDateTime& earlier, const QDateTime& later)
{
    const QDate a = earlier.date();
    const QDate b = later.date();
    int months = (b.year() - a.year()) * 12 + (b.month() - a.month());
    while (months > 0 && earlier.addMonths(months) > later)
        --months;
    return months;
}

}  // namespace

namespace StringEx {

std::optional<int> ageInYears(const QString& birthDate)
{
    return ageInYears(birthDate, QDateTime::currentDateTime());
}

std::optional<int> ageInYears(const QString& birthDate, const QDateTime& now)
{
    if (birthDate.size() != 10 || !now.isValid())
        return std::nullopt;
    const auto birth = readDate(birthDate);
    if (!birth)
        return std::nullopt;
    // The birth date is midnight local time, so it has been reached exactly when today's local
    // date is on or after it.
    return calendarYears(*birth, now.toLocalTime().date());
}

QStringList digitRuns(const QString& text, int minLength)
{
    const QString work = withoutSpacesAndDashes(text);
    const QStringView view(work);
    const PlusPrefixes plusPrefixes(text);
    QStringList runs;
    forEachDigitRun(view, [&](const DigitRun& run) {
        if (run.length >= minLength) {
            const QStringView piece = view.sliced(run.start, run.end - run.start);
            const bool plus = plusPrefixes.contains(view.sliced(run.start, run.probeEnd - run.start));
            runs.append(plus ? QLatin1Char('+') + piece.toString() : piece.toString());
        }
        return true;
    });
    return runs;
}

std::optional<QString> firstLink(const QString& text)
{
    const QStringView s(text);
    for (qsizetype i = 0; i < s.size(); ++i) {
        noteRead(1);
        if (!mayStartLinkAt(s, i))
            continue;
        if (const auto end = linkEndAt(s, i)) {
            QString link = s.sliced(i, *end - i).toString();
            noteRead(4 * link.size());
            link.remove(u']');
            link.remove(u'[');
            link.remove(u')');
            link.remove(u'(');
            return link;
        }
    }
    return std::nullopt;
}

QString firstWordOnOwnLine(const QString& text)
{
    // Joining the space-separated pieces as "first \n rest-with-spaces" is the same as turning
    // the first space into a line break.
    QString result = text;
    const qsizetype space = result.indexOf(u' ');
    if (space >= 0)
        result[space] = u'\n';
    return result;
}

QString applyingMask(const QString& number, const QString& mask, QChar placeholder)
{
    QString result;
    result.reserve(number.size() + mask.size());
    for (const QChar c : number) {
        if (isAsciiDigit(c))
            result.append(c);
    }
    if (mask.isEmpty() || result.isEmpty())
        return result;
    for (qsizetype i = 0; i < mask.size() && i < result.size(); ++i) {
        if (mask[i] != placeholder)
            result.insert(i, mask[i]);
    }
    return result;
}

QDateTime relativeTimeToDate(const QString& text)
{
    return relativeTimeToDate(text, QDateTime::currentDateTime());
}

QDateTime relativeTimeToDate(const QString& text, const QDateTime& now)
{
    const QString lower = text.toLower();
    noteRead(text.size());
    const auto unit = std::find_if(kUnitWords.begin(), kUnitWords.end(), [&lower](const TimeUnit& u) {
        noteRead(lower.size());
        return lower.contains(u.word);
    });
    if (unit == kUnitWords.end())
        return now;

    // The first digit run counts; a "+" before it would not change the count.
    const QString work = withoutSpacesAndDashes(text);
    const QStringView view(work);
    qint64 count = 0;
    forEachDigitRun(view, [&](const DigitRun& run) {
        if (run.length == 0)
            return true;
        count = readCount(view.sliced(run.start, run.end - run.start)).value_or(0);
        return false;
    });
    qint64 seconds = 0;
    if (qMulOverflow(count, unit->seconds, &seconds) || seconds > kMaxRelativeSeconds)
        seconds = kMaxRelativeSeconds;

    const QDateTime result = now.addSecs(-seconds);
    return result.isValid() ? result : now;
}

std::optional<double> isoDateToSeconds(const QString& text)
{
    // yyyy-MM-ddTHH:mm:ss.ffffffZ
    constexpr qsizetype kLength = 27;
    if (text.size() != kLength || text[19] != u'.' || text[26] != u'Z')
        return std::nullopt;
    const auto seconds = readUtcDateTime(text);
    const auto micros = fixedNumber(text, 20, 6);
    if (!seconds || !micros)
        return std::nullopt;
    return double(*seconds) + double(*micros) / 1e6;
}

QString isoDateToClockText(const QString& text)
{
    const auto fields = readUtcDateTime(text);
    if (!fields)
        return {};
    const auto offset = readUtcOffset(QStringView(text).sliced(19));
    if (!offset)
        return {};
    const QTime local = QDateTime::fromSecsSinceEpoch(*fields - *offset, Qt::LocalTime).time();
    if (!local.isValid())
        return {};
    return QStringLiteral("%1:%2")
        .arg(local.hour(), 2, 10, QLatin1Char('0'))
        .arg(local.minute(), 2, 10, QLatin1Char('0'));
}

qint64 unitsRead()
{
    return t_unitsRead;
}

}  // namespace StringEx

QString relativeTimeText(double secondsSince1970)
{
    return relativeTimeText(secondsSince1970, QDateTime::currentDateTime());
}

QString relativeTimeText(double secondsSince1970, const QDateTime& now)
{
    if (!std::isfinite(secondsSince1970) || !now.isValid())
        return {};

    const auto clampedMillis = [](double seconds) {
        return qint64(std::floor(std::clamp(seconds, -kFarSeconds, kFarSeconds) * 1000.0));
    };
    const qint64 momentMs = clampedMillis(secondsSince1970);
    const qint64 nowMs = clampedMillis(double(now.toMSecsSinceEpoch()) / 1000.0);
    const bool past = momentMs <= nowMs;
    const qint64 spanSeconds = (past ? nowMs - momentMs : momentMs - nowMs) / 1000;
    if (spanSeconds < 1)
        return QStringLiteral("now");

    qint64 count = 0;
    const char* unit = nullptr;
    if (spanSeconds < 60) {
        count = spanSeconds;
        unit = "second";
    } else if (spanSeconds < 60 * 60) {
        count = spanSeconds / 60;
        unit = "minute";
    } else if (spanSeconds < kSecondsPerDay) {
        count = spanSeconds / (60 * 60);
        unit = "hour";
    } else if (spanSeconds < 7 * kSecondsPerDay) {
        count = spanSeconds / kSecondsPerDay;
        unit = "day";
    } else {
        // Months and years go by the calendar, in the local offset of now.
        const int offset = now.toLocalTime().offsetFromUtc();
        const QDateTime moment = QDateTime::fromMSecsSinceEpoch(momentMs, Qt::OffsetFromUTC, offset);
        const QDateTime reference = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::OffsetFromUTC, offset);
        const qint64 months = past ? calendarMonths(moment, reference)
                                   : calendarMonths(reference, moment);
        if (months >= 12) {
            count = months / 12;
            unit = "year";
        } else if (months >= 1) {
            count = months;
            unit = "month";
        } else {
            count = spanSeconds / (7 * kSecondsPerDay);
            unit = "week";
        }
    }

    const QString phrase = QStringLiteral("%1 %2%3")
                               .arg(count)
                               .arg(QLatin1String(unit))
                               .arg(count == 1 ? QString() : QStringLiteral("s"));
    return past ? phrase + QStringLiteral(" ago") : QStringLiteral("in ") + phrase;
}
