/*
 * Maps each placement to its raw name and back through one table, and gives placements, states,
 * sizes and slots hashes that agree with their equality so they can key a QHash. Numbers hash by
 * their bit pattern, with -0 folded into 0. The store starts with the overlay's placement already
 * seeded.
 */
#include "ads/NativeModel.h"

#include "ads/NativeAdSdk.h"

#include <QHashFunctions>

#include <array>
#include <bit>

namespace {

struct Placement {
    NativeAdType type;
    const char* raw;
};

constexpr std::array<Placement, 5> kPlacements{{
    {NativeAdType::INSIDE_MESSAGES, "INSIDE_MESSAGES"},
    {NativeAdType::IN_HOME_SCREEN, "IN_HOME_SCREEN"},
    {NativeAdType::IDENTITY_HOME, "IDENTITY_HOME"},
    {NativeAdType::IDENTITY_AFTER_BUTTON, "IDENTITY_AFTER_BUTTON"},
    {NativeAdType::INSIDE_CHAT, "INSIDE_CHAT"},
}};

// A number's bits, with -0 as 0 so that equal numbers hash alike.
quint64 bitsOf(double value)
{
    // -0.0 == 0.0 is true, so both take +0.0's bits; without this, the equal sizes 0 x -0 and 0 x
    // 0 would hash apart.
    return std::bit_cast<quint64>(value == 0.0 ? 0.0 : value);
}

}  // namespace

QString rawValue(NativeAdType type)
{
    for (const Placement& p : kPlacements) {
        if (p.type == type)
            return QString::fromLatin1(p.raw);
    }
    // A value not in the table gives an empty string.
    return {};
}

std::optional<NativeAdType> nativeAdType(const QString& text)
{
    for (const Placement& p : kPlacements) {
        if (text == QLatin1String(p.raw))
            return p.type;
    }
    // The match is exact and case-sensitive: "in_home_screen" gives nullopt.
    return std::nullopt;
}

size_t qHash(NativeAdType type, size_t seed) noexcept
{
    return qHash(rawValue(type), seed);
}

size_t qHash(NativeAdState state, size_t seed) noexcept
{
    return qHash(static_cast<int>(state), seed);
}

bool NativeModel::operator==(const NativeModel& other) const
{
    // Widths and heights are compared exactly rather than with QSizeF's fuzzy ==, so equal models
    // always have equal hashes.
    return id == other.id && adType == other.adType && size.width() == other.size.width() &&
           size.height() == other.size.height();
}

size_t qHash(const QSizeF& size, size_t seed) noexcept
{
    return qHashMulti(seed, bitsOf(size.width()), bitsOf(size.height()));
}

size_t qHash(const NativeModel& model, size_t seed) noexcept
{
    return qHashMulti(seed, model.id, rawValue(model.adType), bitsOf(model.size.width()), bitsOf(model.size.height()));
}

NativeAdStore::NativeAdStore()
{
    nativeAdViews.insert(NativeAdType::IN_HOME_SCREEN, NativeAdViewEntry{});
    nativeAdStates.insert(NativeAdType::IN_HOME_SCREEN, NativeAdState::none);
}

NativeAdViewEntry NativeAdStore::view(NativeAdType type) const
{
    // A placement with no entry gets a default-constructed entry: a null view of size 0 x 0.
    return nativeAdViews.value(type);
}

NativeAdState NativeAdStore::state(NativeAdType type) const
{
    return nativeAdStates.value(type, NativeAdState::none);
}
