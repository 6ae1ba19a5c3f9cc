#pragma once

#include "platform/Result.h"

#include <QColor>
#include <QDateTime>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <optional>

namespace platform {
class UserDefaults;
}

// The website a number comes from.
enum class WebsiteService {
    SMS24,  // the first receive-SMS website, read through the scraping configuration
    T_P_N,  // the second receive-SMS website, read by its fixed page classes
};

QString rawValue(WebsiteService website);
// Exact raw text only ("SMS24", "T_P_N"); any other text, letter case included, is no case.
std::optional<WebsiteService> websiteServiceFromRaw(const QString& raw);

// The seven continents that group the catalogue.
enum class Continents { North_America, South_America, Europe, Asia, Oceania, Africa, Antarctica };

QString rawValue(Continents continent);
std::optional<Continents> continentsFromRaw(const QString& raw);
const std::array<Continents, 7>& allContinents();
// The key a country's continent text is matched against: the raw value with "_" turned into
// a blank, lower-cased ("north america").
QString continentKey(Continents continent);

// One country of a catalogue.
struct Country {
    QString name;
    QString domain;     // page path on a website
    QString prefix;     // dialling code
    QString continent;  // free text holding a continent key in any letter case
    QString icon;       // the country's symbol, shown as text
    QString format;     // display mask of its numbers, "X" per digit

    // Not stored: every read is a new random UUID.
    QUuid id() const { return QUuid::createUuid(); }
    // Whether this country is listed under `continent`: its continent text, lower-cased,
    // contains the continent's key.
    bool liesIn(Continents continent) const;

    bool operator==(const Country&) const = default;

    static platform::Result<Country> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const Country& c, size_t seed = 0) noexcept;

// One virtual number.
struct PhoneNumber {
    QUuid id = QUuid::createUuid();
    QString number;  // as the website shows it, e.g. "+1 555 010 0001"
    std::optional<WebsiteService> website = WebsiteService::SMS24;

    PhoneNumber() = default;
    explicit PhoneNumber(QString number_, std::optional<WebsiteService> website_ = WebsiteService::SMS24)
        : number(std::move(number_)), website(website_)
    {
    }

    bool operator==(const PhoneNumber&) const = default;

    static platform::Result<PhoneNumber> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const PhoneNumber& n, size_t seed = 0) noexcept;

struct Message;

// One sender row, and the sender embedded in each message.
struct SMSSender {
    QString id;
    QString name;
    QList<Message> messages;
    std::optional<QString> icon;  // address of the sender's icon picture
    std::optional<QColor> light;  // avatar gradient, first colour
    std::optional<QColor> dark;   // avatar gradient, second colour
    std::optional<QString> iconText;

    bool operator==(const SMSSender& other) const;

    // How many of the messages are unseen; absent when none are. A message's own `seen`
    // decides when present; otherwise its stored seen flag does (missing counts as unseen).
    std::optional<int> unreadCount(const platform::UserDefaults& defaults) const;
    std::optional<int> unreadCount() const;
};

// One received SMS.
struct Message {
    QString id;
    QString content;
    std::optional<QString> time;              // first website: its time text
    std::optional<QDateTime> timeDateForTPN;  // second website: time worked out from its relative text
    std::optional<bool> seen;
    SMSSender sender;

    bool operator==(const Message& other) const;
    // Whether both are the same SMS as a reader sees it: the same text, time texts and sender
    // name. Ids (new at every read), seen marks and the sender's avatar are not compared.
    bool sameText(const Message& other) const;

    // The user-defaults key of this message's seen flag: sender name, "_", time text.
    QString seenKey() const;

    // Whether the stored seen flag is set. A key that is one of the app's own settings (a
    // sender "chosen" with time "country" makes "chosen_country") is never a seen flag.
    bool isMarkedSeen(const platform::UserDefaults& defaults) const;
    // Sets the stored seen flag; refuses (returns false) a key that is one of the app's own.
    bool markSeen(platform::UserDefaults& defaults) const;
    // Sets the seen flags of many messages with one write of the store.
    static void markSeen(platform::UserDefaults& defaults, const QList<Message>& messages);
};
size_t qHash(const SMSSender& s, size_t seed = 0) noexcept;
size_t qHash(const Message& m, size_t seed = 0) noexcept;

// One chosen number of the history.
struct History {
    Country country;
    std::optional<PhoneNumber> phoneNumber;
    std::optional<QString> number;
    double time = 0;  // seconds since 1970

    QUuid id() const { return QUuid::createUuid(); }
    // What a history row shows: the number's text, else `number`, else nothing.
    QString displayNumber() const;

    bool operator==(const History&) const = default;

    static platform::Result<History> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const History& h, size_t seed = 0) noexcept;
