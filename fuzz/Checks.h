#pragma once

#include "FuzzSupport.h"

#include "platform/HtmlDocument.h"
#include "platform/HtmlTree.h"
#include "platform/JsonCoding.h"
#include "platform/Result.h"

#include <algorithm>
#include <concepts>

// Checks more than one target makes.
namespace fuzz {

// The deepest nesting of elements under `root`, `root` counted as one.
inline int elementDepth(const platform::html::Element& root)
{
    namespace detail = platform::html::detail;
    int depth = 0;
    int deepest = 0;
    detail::walk(
        detail::nodeOf(root),
        [&](const detail::Node* node) {
            if (!detail::isElement(node))
                return detail::Visit::Skip;
            deepest = std::max(deepest, ++depth);
            return detail::Visit::Descend;
        },
        [&](const detail::Node*) { --depth; });
    return deepest;
}

// A value that decoded from outside bytes encodes to bytes that decode to an equal value (where
// the type compares), and those encode to the very same bytes again.
template <class T, class Encode, class Decode>
void checkRoundTrip(const T& decoded, Encode encode, Decode decode)
{
    const QByteArray encoded = encode(decoded);
    const platform::Result<T> again = decode(encoded);
    FUZZ_CHECK(again, QString::fromUtf8(encoded));
    if constexpr (std::equality_comparable<T>)
        FUZZ_CHECK(again.value() == decoded, QString::fromUtf8(encoded));
    FUZZ_CHECK(encode(again.value()) == encoded, QString::fromUtf8(encoded));
}

}  // namespace fuzz
