#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Checks of UTF-8 text as it comes from outside, byte by byte where it is not ASCII and a word at
// a time where it is.
namespace platform::utf8 {

inline constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

// The length of the well-formed sequence that starts with the byte at `p` (not ASCII), or 0 when
// none starts there: no overlong forms, no surrogates, nothing past U+10FFFF, nothing cut off by
// `end`.
inline size_t sequenceLength(const unsigned char* p, const unsigned char* end)
{
    const unsigned char c = *p;
    size_t length = 0;
    unsigned char low = 0x80;  // the allowed range of the second byte
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;  // no overlong forms
        else if (c == 0xED)
            high = 0x9F;  // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;  // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (static_cast<size_t>(end - p) < length || p[1] < low || p[1] > high)
        return 0;
    for (size_t i = 2; i < length; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF)
            return 0;
    return length;
}

// Whether [p, end) is well-formed UTF-8.
inline bool isValid(const unsigned char* p, const unsigned char* end)
{
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & kHighBits)
                break;
            p += 8;
        }
        while (p < end && *p < 0x80)
            ++p;
        if (p == end)
            return true;
        const size_t length = sequenceLength(p, end);
        if (length == 0)
            return false;
        p += length;
    }
    return true;
}

inline bool isValid(const char* data, size_t size)
{
    const auto* p = reinterpret_cast<const unsigned char*>(data);
    return isValid(p, p + size);
}

}  // namespace platform::utf8
