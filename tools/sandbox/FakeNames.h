#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// The sandbox's fake-name service: one made-up identity per request of
// "/<set code>-<country slug>/<male|female>", built from small lists of names, streets, cities and
// the like: a pure function of the path and a seed. A pair of set and country that the service
// does not offer, or another gender, has no identity.
namespace sandbox::fakenames {

// Whether the service offers `setCode` with `countrySlug` (both exactly as in a request path).
bool offers(const QString& setCode, const QString& countrySlug);

// The identity for a request path below the service's mount, or none when the path names no
// offered set, country and gender. Its 19 keys are those the app reads; "height" is a whole number.
std::optional<QJsonObject> identityFor(const QString& path, quint64 seed);

}  // namespace sandbox::fakenames
