#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Small stateless helpers on texts and dates shared by the views, the identity generator and the
// scrapes. None of them caches anything, so every function may run on any thread. Each
// time-dependent helper has an overload taking "now" explicitly; the plain form uses the current
// time. "Local time" is the device's time zone as the C library sees it (TZ).
namespace StringEx {

// Whole calendar years from a "yyyy-MM-dd" birth date (midnight local time) to now: one less while
// this year's birthday is still ahead. A 29 February birthday counts as reached on 28 February in
// common years. A birth date in the future gives a negative count. None for a text that is not
// exactly "yyyy-MM-dd" (four, two and two ASCII digits) or names no real day.
std::optional<int> ageInYears(const QString& birthDate);
std::optional<int> ageInYears(const QString& birthDate, const QDateTime& now);

// The runs of decimal digits (any script, QChar::isDigit) of a text, in order, after every space and
// every dash has been removed, so "123-456" and "1 2" each form one run. Runs shorter than
// minLength characters are dropped. A run is given a leading "+" when the text itself holds "+"
// followed by the run's first two characters ("+1555 is calling" gives "+1555").
QStringList digitRuns(const QString& text, int minLength);

// The first link of a text as a reader of a message would see it: a URL with an http, https or ftp
// scheme, a "mailto:" address, a "www." host, or a bare domain with a well-known top-level domain
// ("example.com/verify?x=1"). Plain e-mail addresses are not links. Trailing sentence punctuation
// and unbalanced closing brackets are not part of the link. Every "[", "]", "(" and ")" is removed
// from the result. None when the text holds no link.
std::optional<QString> firstLink(const QString& text);

// The text with its first space turned into a line break: "Alpha Beta Gamma" gives "Alpha" on one
// line and "Beta Gamma" on the next. A text without a space comes back unchanged.
QString firstWordOnOwnLine(const QString& text);

// The ASCII digits of a number laid into a display mask: walking the mask and the digits together,
// each mask character other than the placeholder is inserted at its own position. Digits beyond the
// mask stay at the end; mask characters after the last digit are left out. Positions are QString
// indices. With an empty mask, or a number without digits, the bare digits come back.
QString applyingMask(const QString& number, const QString& mask, QChar placeholder);

// The moment a relative-time text such as "5 min ago" or "2 Hours" names. The first unit word the
// lower-cased text contains, tested in the order sec, min, hour, day, week, month (30 days), year
// (360 days), is multiplied by the first digit run (see digitRuns). A text without a unit word or
// without a readable count gives now. Ages beyond 10,000 such years, and counts whose product would
// overflow, are clamped to 10,000 years, so the result is always a valid moment not after now.
QDateTime relativeTimeToDate(const QString& text);
QDateTime relativeTimeToDate(const QString& text, const QDateTime& now);

// Seconds since 1970 of a UTC time written exactly "yyyy-MM-ddTHH:mm:ss.ffffffZ" (six fraction
// digits), keeping the microseconds as the fraction. None for any other shape or an impossible
// date or time.
std::optional<double> isoDateToSeconds(const QString& text);

// "HH:mm" in local time of a time written "yyyy-MM-ddTHH:mm:ss" followed by its UTC offset, which
// may be "+hhmm", "-hhmm", "+hh:mm", "-hh:mm" or "Z". The empty text when the input has another
// shape or names an impossible date or time.
QString isoDateToClockText(const QString& text);

// How many UTF-16 units digitRuns, firstLink and relativeTimeToDate have read on this thread so
// far, the searches they hand to Qt included (firstLink: its scan and the link's end). Their work
// on a text follows this count, which stays within a small multiple of the text's length.
qint64 unitsRead();

}  // namespace StringEx

// How long ago (or ahead) a moment is, in English with full unit names: "now" within a second,
// then "N seconds", "minutes", "hours", "days" (under a week), "weeks" (under a calendar month),
// "months" (under a calendar year) and "years", each truncated to the largest unit that is at least
// one, as "5 minutes ago" or "in 2 days" ("1 minute ago" in the singular). Months and years are
// counted on the calendar in the local offset of now. The empty text for a moment that is not a
// finite number; moments further than 10^13 seconds (about 317,000 years) from 1970 are clamped.
QString relativeTimeText(double secondsSince1970);
QString relativeTimeText(double secondsSince1970, const QDateTime& now);
