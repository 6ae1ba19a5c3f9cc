// A downloaded scraping configuration, then a first-website page read with it. Input: the
// configuration's JSON, a NUL byte, the page. A configuration that decodes encodes to one that
// decodes equal.
#include "Checks.h"
#include "ScrapingChecks.h"

#include "platform/JsonCoding.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto [json, page] = fuzz::split(fuzz::bytes(data, size), '\0');
    platform::Result<ScrapingConfig> config = ScrapingConfig::fromJson(json);
    if (!config)
        return 0;
    fuzz::checkRoundTrip(
        config.value(), [](const ScrapingConfig& c) { return platform::json::serialize(c.toJson()); },
        [](const QByteArray& bytes) { return ScrapingConfig::fromJson(bytes); });

    ScrapingUtils::setConfig(std::move(config).value());
    fuzz::scrapeFirstWebsitePage(page);
    return 0;
}
