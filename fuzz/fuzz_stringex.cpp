// The text helpers that read scraped SMS texts and dates. Their results are held to what they
// promise; and when fuzzing, those that read SMS texts run once more on a short input repeated
// to 64 KiB, which must take linear time (a short repeated piece is how a text makes a helper quadratic).
#include "FuzzSupport.h"

#include "core/StringEx.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace {

const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
constexpr qint64 kFurthestBackSeconds = 10000LL * 360 * 24 * 3600;
const QString kMask = QStringLiteral("+X (XXX) XXX-XXXX");

// The decimal digits of a text, by code point (digits of any script, beyond the BMP too). Lists
// of them are compared with std::ranges::equal: Qt 6.4's QList<uint>::operator== hands memcmp a
// null pointer for an empty list.
QList<uint> digitsOf(const QString& text)
{
    QList<uint> digits = text.toUcs4();
    digits.removeIf([](uint c) { return !QChar::isDigit(static_cast<char32_t>(c)); });
    return digits;
}

// The first `count` code points of a text.
QString leftCodePoints(const QString& text, int count)
{
    qsizetype end = 0;
    for (int i = 0; i < count && end < text.size(); ++i)
        end += text[end].isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
    return text.left(end);
}

void checkDigitRuns(const QString& text, int minLength)
{
    const QStringList runs = StringEx::digitRuns(text, minLength);
    QList<uint> joined;  // the runs' digits
    for (const QString& run : runs) {
        const bool plus = run.startsWith(u'+');
        const QString digits = plus ? run.mid(1) : run;
        const QList<uint> codePoints = digits.toUcs4();
        FUZZ_CHECK(codePoints.size() >= minLength && std::ranges::equal(digitsOf(digits), codePoints), run);
        if (plus)
            FUZZ_CHECK(text.contains(u'+' + leftCodePoints(digits, 2)), run);
        joined += codePoints;
    }
    // With no length bar, every digit of the text is in a run, in order.
    if (minLength <= 1)
        FUZZ_CHECK(std::ranges::equal(joined, digitsOf(text)), runs.join(u','));
}

QString withoutBrackets(QString text)
{
    static const QRegularExpression brackets(QStringLiteral("[\\[\\]()]"));
    return text.remove(brackets);
}

void checkHelpers(const QString& text)
{
    checkDigitRuns(text, 1);
    checkDigitRuns(text, 4);

    if (const std::optional<QString> link = StringEx::firstLink(text)) {
        FUZZ_CHECK(!link->isEmpty());
        FUZZ_CHECK(withoutBrackets(*link) == *link, *link);
        FUZZ_CHECK(withoutBrackets(text).contains(*link), *link);
    }

    QString firstLine = text;
    if (const qsizetype space = firstLine.indexOf(u' '); space >= 0)
        firstLine[space] = u'\n';
    FUZZ_CHECK(StringEx::firstWordOnOwnLine(text) == firstLine);

    // A mask without digits of its own: the digits come through in order.
    QString asciiDigits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            asciiDigits.append(c);
    const QString masked = StringEx::applyingMask(text, kMask, u'X');
    QString maskedDigits;
    for (const QChar c : masked)
        if (c >= u'0' && c <= u'9')
            maskedDigits.append(c);
    FUZZ_CHECK(maskedDigits == asciiDigits, masked);

    const QDateTime when = StringEx::relativeTimeToDate(text, kNow);
    FUZZ_CHECK(when.isValid() && when <= kNow && when.secsTo(kNow) <= kFurthestBackSeconds, when.toString(Qt::ISODate));

    if (const std::optional<double> seconds = StringEx::isoDateToSeconds(text))
        FUZZ_CHECK(std::isfinite(*seconds));
    const QString clock = StringEx::isoDateToClockText(text);
    static const QRegularExpression clockShape(QStringLiteral("^\\d\\d:\\d\\d$"));
    FUZZ_CHECK(clock.isEmpty() || clockShape.match(clock).hasMatch(), clock);
    if (StringEx::ageInYears(text, kNow))
        FUZZ_CHECK(text.size() == 10, text);

    bool isNumber = false;
    const double moment = text.toDouble(&isNumber);
    if (isNumber)
        FUZZ_CHECK(relativeTimeText(moment, kNow).isEmpty() == !std::isfinite(moment));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    return 0;
}

// The helpers that read SMS texts on a short text repeated to 16 KiB: the units each reads stay
// within a small multiple of the text's length (a helper that went back over the text for each
// piece of it reads the square of it). A count, so the replay holds it on any machine.
void checkUnitsRead(const QString& text)
{
    const QString large = text.repeated(std::max<qsizetype>(1, 16 * 1024 / text.size()));
    const auto check = [&](const char* what, qint64 perUnit, auto&& work) {
        const qint64 before = StringEx::unitsRead();
        work();
        const qint64 read = StringEx::unitsRead() - before;
        if (read > perUnit * large.size())
            fuzz::fail(what, QStringLiteral("%1 units read for %2").arg(read).arg(large.size()));
    };
    // Lowered, searched for each of the seven unit words, then the first digit run.
    check("relativeTimeToDate reads each unit a few times", 16, [&] { (void)StringEx::relativeTimeToDate(large, kNow); });
    // The scan, the brackets of the link counted once, then taken out of it.
    check("firstLink reads each unit a few times", 16, [&] { (void)StringEx::firstLink(large); });
    // Spaces and dashes dropped, "+" signs looked for, each unit read once more: about 5 reads.
    check("digitRuns reads each unit a few times", 8, [&] { (void)StringEx::digitRuns(large, 1); });
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = QString::fromUtf8(fuzz::bytes(data, size));
    checkHelpers(text);
    if (!text.isEmpty() && size <= 16)
        checkUnitsRead(text);

    const qsizetype largeSize = fuzz::linearCheckBytes();
    if (text.isEmpty() || size > 16 || largeSize == 0)
        return 0;
    const QString large = text.repeated(std::max<qsizetype>(1, largeSize / text.size()));
    fuzz::linearWork("digitRuns in linear time", 250, [&] { (void)StringEx::digitRuns(large, 1); });
    fuzz::linearWork("firstLink in linear time", 250, [&] { (void)StringEx::firstLink(large); });
    fuzz::linearWork("relativeTimeToDate in linear time", 250, [&] { (void)StringEx::relativeTimeToDate(large, kNow); });
    // A country's mask is a short text of the catalogue; only the number is outside text.
    fuzz::linearWork("applyingMask in linear time", 250, [&] { (void)StringEx::applyingMask(large, kMask, u'X'); });
    return 0;
}
