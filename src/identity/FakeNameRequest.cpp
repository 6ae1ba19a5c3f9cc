/*
 * Builds the fake-name service's request address from a name set, country and gender. It then
 * fetches the reply synchronously, decodes it as FakeIdentity2 and maps it into a FakeIdentity
 * with five titled sections. Every failure path goes through fail(), which logs and completes with
 * none, so each call reaches exactly one completion.
 */
#include "identity/FakeNameRequest.h"

#include "core/StringEx.h"
#include "platform/Console.h"
#include "platform/Http.h"
#include "platform/JsonCoding.h"

#include <QLocale>
#include <QUrl>

#include <cmath>

namespace {

// A reply is one small JSON object; anything this large is not one.
constexpr qsizetype kMaxReplyBytes = qsizetype(1) << 20;

// Logs before completing, so the message is already printed when the caller reacts to the empty
// result.
void fail(const QString& reason, const std::function<void(std::optional<FakeIdentity>)>& completion)
{
    platform::Console::print(QStringLiteral("Failed to generate new identity: ") + reason);
    completion(std::nullopt);
}

}  // namespace

QString fakeNamePath(FakeNameSet nameSet, FakeCountry country, FakeGender gender)
{
    // For example, the English set, the United States and a male gender give
    // "english-united-states/male".
    return rawValue(nameSet) + QLatin1Char('-') + rawValue(country) + QLatin1Char('/') + rawValue(gender);
}

QString fakeNameAddress(const QString& base, FakeNameSet nameSet, FakeCountry country, FakeGender gender)
{
    return base + QLatin1Char('/') + fakeNamePath(nameSet, country, gender);
}

void fetchFakeIdentity(const QString& urlString, FakeGender gender,
                       const std::function<void(std::optional<FakeIdentity>)>& completion)
{
    // An address that does not parse still ends in one completion, so a caller waiting for the
    // answer is never left waiting.
    const QUrl url(urlString, QUrl::StrictMode);
    if (!url.isValid() || !platform::http::isWebAddress(url)) {
        fail(QStringLiteral("\"%1\" is not a valid web address").arg(urlString), completion);
        return;
    }
    // Starts from the plain read options and changes only the body cap, so an oversized reply
    // fails in the transport before it reaches the decoder.
    platform::http::Options options = platform::http::plainRead();
    options.maxBodyBytes = kMaxReplyBytes;
    const platform::Result<platform::http::Response> response = platform::http::get(url, options);
    if (!response) {
        fail(response.error().localizedDescription(), completion);
        return;
    }
    // Decoding runs only on a fully read body. A decode error's description becomes the logged
    // reason.
    const platform::Result<FakeIdentity2> reply = platform::json::decode<FakeIdentity2>(response->body);
    if (!reply) {
        fail(reply.error().localizedDescription(), completion);
        return;
    }
    completion(makeFakeIdentity(reply.value(), gender));
}

FakeIdentity makeFakeIdentity(const FakeIdentity2& reply, FakeGender gender)
{
    // Reads the clock here, so the age can also be computed against a given moment through the
    // other overload.
    return makeFakeIdentity(reply, gender, QDateTime::currentDateTime());
}

FakeIdentity makeFakeIdentity(const FakeIdentity2& r, FakeGender gender, const QDateTime& now)
{
    // None when birth_data does not parse, which the Age row shows as "--".
    const std::optional<int> age = StringEx::ageInYears(r.birth_data, now);
    // The email row joins the local part and the domain with '@', so two empty fields show as "@".
    return FakeIdentity::make(
        r.name, r.address, gender,
        {
            {QStringLiteral("Geo coordinates"), decimalText(r.latitude) + QStringLiteral(", ") + decimalText(r.longitude)},
            {QStringLiteral("Mother's maiden name"), r.maiden_name},
            {QStringLiteral("Date of birth"), r.birth_data},
            {QStringLiteral("Age"), age ? QString::number(*age) : QStringLiteral("--")},
        },
        {
            {QStringLiteral("Home phone"), r.phone_h},
            {QStringLiteral("Work phone"), r.phone_w},
        },
        {
            {QStringLiteral("Email address"), r.email_u + QLatin1Char('@') + r.email_d},
            {QStringLiteral("Username"), r.username},
            {QStringLiteral("Browser user agent"), r.useragent},
        },
        {
            {QStringLiteral("Height"), decimalText(r.height)},
            {QStringLiteral("Weight"), decimalText(r.weight)},
            {QStringLiteral("Eye color"), r.eye},
            {QStringLiteral("Blood type"), r.blood},
            {QStringLiteral("Hair"), r.hair},
        },
        {
            {QStringLiteral("Company"), r.company},
            {QStringLiteral("Favorite sport"), r.sport},
        });
}

QString decimalText(double value)
{
    // Whole numbers below 2^53 are written out in full with ".0"; beyond that, and for small
    // fractions, the shortest form switches to an exponent ("1e+16", "1e-05").
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e16) {
        // 175 formats as "175" here and gets ".0" appended below.
        const QString whole = QString::number(value, 'f', 0);
        // Puts back the sign of negative zero if formatting dropped it, so -0.0 reads "-0.0"
        // rather than "0.0".
        return (std::signbit(value) && !whole.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString()) + whole +
               QStringLiteral(".0");
    }
    // Covers fractions, non-finite values and whole numbers of 1e16 or more. For example, -74.006
    // stays "-74.006".
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}
