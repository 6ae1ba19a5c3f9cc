#pragma once

#include "numbers/ScrapingConfig.h"
#include "platform/HtmlDocument.h"

#include <memory>
#include <optional>

// The scraping engine of the first receive-SMS website: the configuration in force and the
// selectors the numbers hub runs on that website's parsed pages. No error leaves it: a parser
// failure prints "Failed to fetch data …" and gives the empty result.
class ScrapingUtils {
public:
    ScrapingUtils() = delete;

    using Element = platform::html::Element;
    using Elements = platform::html::Elements;

    // The configuration in force. Reading it and replacing it are one indivisible step each:
    // a reader always holds one whole configuration, old or new.
    static std::shared_ptr<const ScrapingConfig> config();
    static void setConfig(ScrapingConfig config);
    // The built-in default, built once on first use however many threads ask at once.
    static const ScrapingConfig& defaultConfig();

    static std::optional<Element> countriesMainContent(const Element& document);
    static Elements countryElements(const Element& mainContent);
    static QString countryName(const Element& countryElement);
    static Elements phoneNumberElements(const Element& document);
    static Elements messageElements(const Element& document);
    static Elements messageTimeElements(const Element& document);
    static QString messageSender(const Element& messageElement);
    static QString messageContent(const Element& messageElement);

    // A message element of a number page with the time element of its own entry.
    struct MessageEntry {
        Element message;
        std::optional<Element> time;
    };
    // The first `limit` message elements of a number page (all when negative), in document order,
    // from one pass over the page. A message's time element is the first one inside it, so a
    // stray or missing time element touches only its own message. On a page whose messages hold
    // no time element at all (times kept beside them), the times go with the messages in order
    // when there are as many of each, and none otherwise.
    static QList<MessageEntry> messageEntries(const Element& document, qsizetype limit = -1);

    // What the numbers hub takes from one message of a number page.
    struct ScrapedMessage {
        QString sender;                // as messageSender gives it
        QString content;               // as messageContent gives it
        std::optional<QString> time;   // as messageTime gives it for the message's own time element
    };
    // The first `limit` messages of a number page (all when negative), read in one pass over the
    // page with one configuration and one display name. A message's sender and content come from
    // the sender and content elements inside it that no message nested in it holds; on a page
    // whose messages do not nest, that is exactly what messageSender and messageContent give.
    static QList<ScrapedMessage> scrapeMessages(const Element& document, qsizetype limit = -1);

    // The shared list selector behind the list operations.
    static Elements elements(const Element& element, const ScrapingItem& item);

    // A message's time: the text between `message_time_slice`'s markers in the description of
    // the optional time element, cleaned by `time_should_remove`; absent when a marker is missing.
    static std::optional<QString> messageTime(const std::optional<Element>& timeElement);

    // The description a time is sliced from: "Optional(Element <outer html>)", or "nil".
    static QString describe(const std::optional<Element>& element);

    // Every literal, case-sensitive occurrence of each entry removed, entry by entry in order.
    static QString removingAll(QString text, const QStringList& entries);
};
