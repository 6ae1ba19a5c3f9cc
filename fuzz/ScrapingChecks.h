#pragma once

#include "FuzzSupport.h"

#include "numbers/ScrapingUtils.h"
#include "platform/HtmlDocument.h"

// One page of the first website read by every operation of the scraping engine with the
// configuration in force, and what they give held to the engine's promises.
namespace fuzz {

inline void scrapeFirstWebsitePage(const QByteArray& page)
{
    using platform::html::Document;
    using platform::html::Element;
    const platform::Result<Document> doc = Document::parse(page);
    if (!doc)
        return;
    const Element root = doc.value().root();

    // Countries and numbers, as the hub reads them.
    if (const std::optional<Element> main = ScrapingUtils::countriesMainContent(root)) {
        for (const Element& country : ScrapingUtils::countryElements(*main))
            (void)ScrapingUtils::countryName(country);
    }
    const QStringList numberRemovals = ScrapingUtils::config()->phone_number_should_remove;
    for (const Element& number : ScrapingUtils::phoneNumberElements(root))
        (void)ScrapingUtils::removingAll(number.text(), numberRemovals);

    // Messages: the one-pass read agrees with the message list and with the separate reads.
    const ScrapingUtils::Elements messages = ScrapingUtils::messageElements(root);
    const QList<ScrapingUtils::MessageEntry> entries = ScrapingUtils::messageEntries(root);
    const QList<ScrapingUtils::ScrapedMessage> scraped = ScrapingUtils::scrapeMessages(root);
    (void)ScrapingUtils::messageTimeElements(root);
    FUZZ_CHECK(entries.size() == messages.size(),
               QStringLiteral("%1 entries, %2 messages").arg(entries.size()).arg(messages.size()));
    FUZZ_CHECK(scraped.size() == messages.size(),
               QStringLiteral("%1 scraped, %2 messages").arg(scraped.size()).arg(messages.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(entries[i].message == messages.at(i));
        const std::optional<QString> time = ScrapingUtils::messageTime(entries[i].time);
        FUZZ_CHECK(scraped[i].time == time, scraped[i].time.value_or(QStringLiteral("<none>")) + QStringLiteral(" / ") +
                                                 time.value_or(QStringLiteral("<none>")));
    }
    // Where no message holds another, sender and content are what the separate reads give.
    if (messages.size() <= 50) {
        bool nested = false;
        for (const Element& message : messages)
            nested = nested || ScrapingUtils::messageElements(message).size() != 1;
        for (qsizetype i = 0; !nested && i < messages.size(); ++i) {
            FUZZ_CHECK(scraped[i].sender == ScrapingUtils::messageSender(messages.at(i)), scraped[i].sender);
            FUZZ_CHECK(scraped[i].content == ScrapingUtils::messageContent(messages.at(i)), scraped[i].content);
        }
    }
    // A limit takes the first messages of the whole list.
    const qsizetype limit = 2;
    const QList<ScrapingUtils::ScrapedMessage> first = ScrapingUtils::scrapeMessages(root, limit);
    FUZZ_CHECK(first.size() == std::min(limit, scraped.size()), QString::number(first.size()));
    for (qsizetype i = 0; i < first.size(); ++i)
        FUZZ_CHECK(first[i].sender == scraped[i].sender && first[i].content == scraped[i].content &&
                   first[i].time == scraped[i].time);
}

}  // namespace fuzz
