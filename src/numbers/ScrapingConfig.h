#pragma once

#include "platform/Result.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

// One element selection of the first website's pages: a kind ("class", "tag", "attribute" or
// "id") and the value the kind needs.
struct ScrapingItem {
    QString type;
    QString id;

    bool operator==(const ScrapingItem&) const = default;
};

// The two markers around a message's time in the markup of its time element.
struct SliceItem {
    QString from;
    QString to;

    bool operator==(const SliceItem&) const = default;
};

// Where the first receive-SMS website keeps its countries, numbers, messages, senders and
// times, and which texts to strip from what is found there.
struct ScrapingConfig {
    ScrapingItem countries_main_content;
    ScrapingItem country_element;
    ScrapingItem country_name;
    QStringList country_should_remove;
    ScrapingItem phone_number;
    QStringList phone_number_should_remove;
    ScrapingItem messages_element;
    ScrapingItem message_sender;
    ScrapingItem message_content;
    QStringList message_should_remove;
    QStringList sender_should_remove;
    ScrapingItem message_times_element;
    SliceItem message_time_slice;
    QStringList time_should_remove;

    bool operator==(const ScrapingConfig&) const = default;

    // All fourteen keys are required; a missing key, a null or a value of another type fails
    // the whole document. Unknown keys are ignored.
    static platform::Result<ScrapingConfig> fromJson(const QJsonObject& object);
    static platform::Result<ScrapingConfig> fromJson(const QByteArray& document);
    QJsonObject toJson() const;

    // The configuration in force until a downloaded one replaces it.
    static const ScrapingConfig& builtInDefault();
};
