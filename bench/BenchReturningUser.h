#pragma once

// The user defaults of a returning user, as the launch benchmarks set them: a number of the
// United States chosen and tracking answered.

#include "core/DefaultsKeys.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace bench {

// A stored record: its JSON, as the app's records keep themselves in the user defaults.
inline QByteArray stored(const QJsonObject& record)
{
    return QJsonDocument(record).toJson(QJsonDocument::Compact);
}

// With `withMessages`, the stored number is one of the first website's, which has messages; else
// it names no website.
inline void storeReturningUser(platform::UserDefaults& store, bool withMessages)
{
    store.setData(defaults_key::chosenCountry,
                  stored(QJsonObject{{QStringLiteral("name"), QStringLiteral("United States")},
                                     {QStringLiteral("domain"), QStringLiteral("/en/countries/united-states")},
                                     {QStringLiteral("prefix"), QStringLiteral("+1")},
                                     {QStringLiteral("continent"), QStringLiteral("North America")},
                                     {QStringLiteral("icon"), QStringLiteral("🇺🇸")},
                                     {QStringLiteral("format"), QStringLiteral("+X XXX XXX XXXX")}}));
    QJsonObject number{{QStringLiteral("id"), QStringLiteral("6f1c1f3e-8a53-4bb4-9f2e-1b2d0a7c9e11")},
                       {QStringLiteral("number"), QStringLiteral("+1 555 010 0001")}};
    if (withMessages)
        number.insert(QStringLiteral("website"), QStringLiteral("SMS24"));
    store.setData(defaults_key::chosenPhoneNumber, stored(number));
    store.setString(platform::TrackingPermission::kStatusKey,
                    platform::TrackingPermission::statusName(platform::TrackingPermission::Status::Authorized));
}

}  // namespace bench
