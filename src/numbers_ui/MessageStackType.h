#pragma once

#include <array>
#include <cstddef>
#include <optional>

// The two layouts of the Messages tab's list: one row per sender, or one row per message.
enum class MessageStackType {
    SENDERS,  // raw value 0
    RECENT,   // raw value 1
};

// The layout's raw value: 0 for SENDERS, 1 for RECENT.
double rawValue(MessageStackType type);
// The layout of exactly that raw value; none for any other value.
std::optional<MessageStackType> messageStackType(double rawValue);
// Both layouts in order: SENDERS, then RECENT.
const std::array<MessageStackType, 2>& allMessageStackTypes();
// Hashed by its raw value.
size_t qHash(MessageStackType type, size_t seed = 0) noexcept;
