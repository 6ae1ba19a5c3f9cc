// The second website's pages read by its service: the numbers of a country page and the messages
// of a number page, both from the same bytes.
#include "FuzzSupport.h"

#include "numbers/ScrapingUtils.h"
#include "numbers/TPNService.h"

namespace {
const QDateTime kNow(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);
// Ten thousand 360-day years, the furthest back a relative time text may reach.
constexpr qint64 kFurthestBackSeconds = 10000LL * 360 * 24 * 3600;
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    ScrapingUtils::setConfig(ScrapingConfig::builtInDefault());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString page = QString::fromUtf8(fuzz::bytes(data, size));

    if (const platform::Result<QList<PhoneNumber>> numbers = TPNService::parseNumbers(page)) {
        for (const PhoneNumber& number : numbers.value()) {
            FUZZ_CHECK(TPNService::isNumberText(number.number), number.number);
            FUZZ_CHECK(number.website == WebsiteService::T_P_N);
        }
    }

    TPNService service;
    service.setIcons({QStringLiteral("google"), QStringLiteral("telegram")});
    if (const platform::Result<QList<Message>> messages = service.parseMessages(page, kNow)) {
        FUZZ_CHECK(messages.value().size() <= TPNService::kMaxMessageBlocks);
        for (const Message& message : messages.value()) {
            FUZZ_CHECK(!message.content.isEmpty());
            FUZZ_CHECK(message.timeDateForTPN && message.timeDateForTPN->isValid());
            FUZZ_CHECK(*message.timeDateForTPN <= kNow && message.timeDateForTPN->secsTo(kNow) <= kFurthestBackSeconds,
                       message.timeDateForTPN->toString(Qt::ISODate));
            FUZZ_CHECK(message.sender.light && message.sender.dark, message.sender.name);
        }
    }
    return 0;
}
