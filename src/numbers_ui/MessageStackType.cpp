/*
 * Maps the two list layouts to and from the raw numbers 0 and 1, lists both in order, and hashes
 * each by its raw number.
 */
#include "numbers_ui/MessageStackType.h"

#include <QHashFunctions>

double rawValue(MessageStackType type)
{
    return type == MessageStackType::RECENT ? 1.0 : 0.0;
}

std::optional<MessageStackType> messageStackType(double raw)
{
    // The comparison is exact: 0.5 or 1.0000001 gives none.
    if (raw == 0.0)
        return MessageStackType::SENDERS;
    if (raw == 1.0)
        return MessageStackType::RECENT;
    return std::nullopt;
}

const std::array<MessageStackType, 2>& allMessageStackTypes()
{
    static constexpr std::array<MessageStackType, 2> all{MessageStackType::SENDERS, MessageStackType::RECENT};
    return all;
}

size_t qHash(MessageStackType type, size_t seed) noexcept
{
    // Hashing the raw value keeps the hash in step with rawValue.
    return ::qHash(rawValue(type), seed);
}
