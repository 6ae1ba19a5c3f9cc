// The remote app configuration. A document that decodes encodes to one that decodes equal and
// encodes to the same bytes again.
#include "Checks.h"

#include "core/AppConfiguration.h"
#include "platform/JsonCoding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const platform::Result<AppConfiguration> first = AppConfiguration::decode(fuzz::bytes(data, size));
    if (!first)
        return 0;
    fuzz::checkRoundTrip(
        first.value(), [](const AppConfiguration& c) { return platform::json::serialize(c.toJson()); },
        [](const QByteArray& bytes) { return AppConfiguration::decode(bytes); });
    return 0;
}
