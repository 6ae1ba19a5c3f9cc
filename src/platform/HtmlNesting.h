#pragma once

#include <QByteArray>

#include <optional>

namespace platform::html::detail {

// How deep a page may nest elements before the rest is laid flat, as browsers do past 512
// levels. Counted roughly as a tree builder keeps elements open: elements that close themselves
// or are closed by their next sibling (void elements, <p>, <li>, table rows and cells, ...) do
// not count, so the tree may be somewhat deeper.
inline constexpr int kMaxNesting = 500;

// The page with its nesting bounded, or std::nullopt when it stays within `maxDepth` (the usual
// case: nothing is copied then). Past the bound, the element open at the bound is closed before
// the next one opens, so further elements stand side by side at that depth, each holding what
// follows it up to the next; the end tag of an element closed that way is dropped. Comments, raw-text elements (script, style, textarea, ...) and quoted attribute
// values are skipped as the HTML tokenizer skips them. The tree builder's work on an element
// grows with the depth it is opened at, so this keeps parsing linear in the page's size.
std::optional<QByteArray> boundNesting(const QByteArray& html, int maxDepth = kMaxNesting);

}  // namespace platform::html::detail
