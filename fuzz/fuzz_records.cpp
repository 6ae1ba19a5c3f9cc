// The JSON records of numbers, mail and identities, as stored in the settings and as the services
// send them. Input: one byte that picks the record, then its JSON. A record that decodes encodes
// to JSON that decodes to an equal record and encodes to the same bytes again.
#include "Checks.h"

#include "identity/IdentityRecords.h"
#include "mail/MailRecords.h"
#include "numbers/Records.h"
#include "platform/JsonCoding.h"

namespace {

using platform::json::serialize;

template <class T>
void roundTrip(const QJsonValue& value)
{
    if (const platform::Result<T> decoded = T::fromJson(value))
        fuzz::checkRoundTrip(
            decoded.value(), [](const T& record) { return serialize(record.toJson()); },
            [](const QByteArray& bytes) { return platform::json::decode<T>(bytes); });
}

template <class T>
void roundTripArray(const QByteArray& json)
{
    if (const platform::Result<QList<T>> decoded = platform::json::decodeArray<T>(json))
        fuzz::checkRoundTrip(
            decoded.value(), [](const QList<T>& list) { return serialize(platform::json::encodeArray(list)); },
            [](const QByteArray& bytes) { return platform::json::decodeArray<T>(bytes); });
}

void savedIdentities(const QByteArray& json)
{
    if (const platform::Result<QList<IdentityHistory>> decoded = decodeIdentityHistoryList(json))
        fuzz::checkRoundTrip(decoded.value(), encodeIdentityHistoryList, decodeIdentityHistoryList);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray json = fuzz::bytes(data + 1, size - 1);
    const int kind = data[0] % 14;
    if (kind == 12)
        return savedIdentities(json), 0;
    if (kind == 13)
        return roundTripArray<MailInfo>(json), 0;
    const platform::Result<QJsonValue> value = platform::json::parse(json);
    if (!value)
        return 0;
    switch (kind) {
    case 0: roundTrip<Country>(value.value()); break;
    case 1: roundTrip<PhoneNumber>(value.value()); break;
    case 2: roundTrip<History>(value.value()); break;
    case 3: roundTrip<Sender>(value.value()); break;
    case 4: roundTrip<MailAttachment>(value.value()); break;
    case 5: roundTrip<MailInfo>(value.value()); break;
    case 6: roundTrip<ExtraInfo>(value.value()); break;
    case 7: roundTrip<FakeIdentity>(value.value()); break;
    case 8: roundTrip<IdentityHistory>(value.value()); break;
    case 9: roundTrip<FakeIdentity2>(value.value()); break;
    case 10: roundTrip<ValidSSN>(value.value()); break;
    case 11: roundTripArray<Country>(json); break;
    default: break;
    }
    return 0;
}
