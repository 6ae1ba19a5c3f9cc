#pragma once

#include "identity/GeneratorOptions.h"
#include "identity/IdentityRecords.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

// One identity from the fake-name web service: the request address, the blocking read of its
// reply, and the mapping of the reply into the identity the Identity tab shows and saves.

// "<set code>-<country slug>/<gender>": the path of one request below the service's base address.
// `gender` must be resolved already ("male" or "female"). Nothing is escaped: the codes and slugs
// are plain ASCII from the fixed tables.
QString fakeNamePath(FakeNameSet nameSet, FakeCountry country, FakeGender gender);
// The whole request address: `base` (the service's base address, without a trailing "/"), "/" and
// the path.
QString fakeNameAddress(const QString& base, FakeNameSet nameSet, FakeCountry country, FakeGender gender);

// Reads one identity from `urlString` (the whole request address) and calls `completion` exactly
// once, on the calling thread, before returning: with the identity on success, with none on any
// failure, after printing "Failed to generate new identity: " and the reason. Failures are an
// address that does not parse or is no web address, no answer (network, name, TLS, timeout), a
// body over 1 MiB, and a body that is not the service's JSON object (an HTML error page, a missing
// key, a number sent as text). The HTTP status is not looked at. `gender` is copied into the
// identity. Blocks for the whole download: never call it on the main thread.
void fetchFakeIdentity(const QString& urlString, FakeGender gender,
                       const std::function<void(std::optional<FakeIdentity>)>& completion);

// The identity made from one reply, with a new id: the name and address as sent, `gender`, and the
// five sections in their fixed titles and order. The age is counted from "birth_data" to `now`
// ("--" when it is no "yyyy-MM-dd" date). Text is copied unchanged; no failure.
FakeIdentity makeFakeIdentity(const FakeIdentity2& reply, FakeGender gender);
FakeIdentity makeFakeIdentity(const FakeIdentity2& reply, FakeGender gender, const QDateTime& now);

// A measure as the identity shows it: the shortest decimal text that reads back as the same
// double, with ".0" after a whole number (175 gives "175.0", -74.006 stays "-74.006").
QString decimalText(double value);
