// The first website's pages read by the scraping engine with its built-in configuration.
#include "ScrapingChecks.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    ScrapingUtils::setConfig(ScrapingConfig::builtInDefault());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::scrapeFirstWebsitePage(fuzz::bytes(data, size));
    return 0;
}
