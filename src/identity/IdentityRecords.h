#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

// The gender option of the identity generator. `Random` is an option only: it is resolved to
// `Male` or `Female` before a request, so generated and saved identities carry one of those two.
enum class FakeGender { Random, Male, Female };

// "random", "male", "female": the request path component and the stored JSON text.
QString rawValue(FakeGender gender);
// "Random", "Male", "Female".
QString displayText(FakeGender gender);
// Exact, case-sensitive match of the whole text; anything else ("Male", "") is no gender.
std::optional<FakeGender> fakeGenderFromRaw(const QString& raw);
const std::array<FakeGender, 3>& allFakeGenders();

// `Male` and `Female` as they are; `Random` becomes `Male` or `Female`, each with probability one
// half, drawn without bias from the system's secure random source. `randomWord` replaces that
// source (tests).
FakeGender resolvedGender(FakeGender gender);
FakeGender resolvedGender(FakeGender gender, const std::function<std::uint64_t()>& randomWord);

// One titled value of an identity's section. Two entries with equal title and content are the
// same row.
struct ExtraInfo {
    QString title;    // e.g. "Home phone"
    QString content;  // the value a tap copies

    bool operator==(const ExtraInfo&) const = default;

    static platform::Result<ExtraInfo> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const ExtraInfo& info, size_t seed = 0) noexcept;

// One generated identity, as shown, copied and saved. All nine keys are required in its JSON.
struct FakeIdentity {
    QString id;  // upper-case UUID text made when the identity is built; kept when stored
    QString full_name;
    QString address;
    FakeGender gender = FakeGender::Male;
    QList<ExtraInfo> more_section;      // shown without a header
    QList<ExtraInfo> phone_section;     // "Phone"
    QList<ExtraInfo> internet_section;  // "Internet"
    QList<ExtraInfo> body_section;      // "Body Features"
    QList<ExtraInfo> other_section;     // "Other"

    // A new identity with a fresh id.
    static FakeIdentity make(QString fullName, QString address, FakeGender gender, QList<ExtraInfo> more,
                             QList<ExtraInfo> phone, QList<ExtraInfo> internet, QList<ExtraInfo> body,
                             QList<ExtraInfo> other);

    // Equality covers all nine fields, the id included.
    bool operator==(const FakeIdentity&) const = default;

    static platform::Result<FakeIdentity> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const FakeIdentity& identity, size_t seed = 0) noexcept;

// One saved identity: the name the user gave it, when it was saved, and the identity.
struct IdentityHistory {
    QString name;
    double time = 0;  // seconds since 1970 UTC
    FakeIdentity identity;

    // Not stored: a new random UUID on every read, so no two reads agree.
    std::optional<QUuid> id() const { return QUuid::createUuid(); }

    // Compares name, time and identity.
    bool operator==(const IdentityHistory&) const = default;

    static platform::Result<IdentityHistory> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const IdentityHistory& entry, size_t seed = 0) noexcept;

// The fake-name service's reply: one object of 19 keys, all required. The four measures must be
// JSON numbers (integral or not); the other fifteen must be strings.
struct FakeIdentity2 {
    QString name;
    QString maiden_name;
    QString address;
    double latitude = 0;
    double longitude = 0;
    QString birth_data;  // "yyyy-MM-dd"
    QString phone_h;
    QString phone_w;
    QString email_u;  // before the "@"
    QString email_d;  // after the "@"
    QString username;
    QString useragent;
    QString company;
    double height = 0;  // a bare number, no unit
    double weight = 0;
    QString blood;
    QString eye;
    QString hair;
    QString sport;

    bool operator==(const FakeIdentity2&) const = default;

    static platform::Result<FakeIdentity2> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};
size_t qHash(const FakeIdentity2& reply, size_t seed = 0) noexcept;

// The answer of a social-security-number check, as the SSN alert shows it. All six keys are
// required text. Neither equatable nor hashable.
struct ValidSSN {
    QString ssn;
    QString issuance_location;
    QString first_year_issued;
    QString last_year_issued;
    QString estimated_age;
    QString valid;  // the verdict line

    // Not stored: a new random UUID on every read.
    std::optional<QUuid> id() const { return QUuid::createUuid(); }

    static platform::Result<ValidSSN> fromJson(const QJsonValue& value);
    QJsonObject toJson() const;
};

// The saved identities live as one JSON array, newest first, under this user-defaults key.

// The stored array's bytes. Decoding is all or nothing: one broken entry fails the whole list.
platform::Result<QList<IdentityHistory>> decodeIdentityHistoryList(const QByteArray& bytes);
QByteArray encodeIdentityHistoryList(const QList<IdentityHistory>& entries);
