#pragma once

#include <QByteArray>

#include <optional>

namespace platform::html::detail {

// How deep a page may nest elements before the rest is laid flat, as browsers do past 512
// levels. Counted as the HTML tree builder keeps elements open: elements it never keeps open, or
// closes whenever the next of their kind comes (void elements, <p>, table rows and cells), do not
// count; elements it closes only in some contexts (<li>, <option>, <rt>, ..., anything inside SVG
// or MathML) count unless it surely closes them. The tree may be a few times deeper than the
// count, never more.
inline constexpr int kMaxNesting = 500;

// The depth, in elements (<html> the first), that no parsed tree goes past with the nesting
// bound `maxNesting`, whatever the page: elements the count leaves out (list items, table rows
// and cells, ...) lie between counted ones, and past this the parse closes and lays flat what
// the count missed.
constexpr int treeDepthBound(int maxNesting)
{
    return 4 * (maxNesting < 1 ? 1 : maxNesting);
}

// The page with its nesting bounded, or std::nullopt when it stays within `maxDepth` (the usual
// case: nothing is copied then). Past the bound, the element open at the bound is closed before
// the next one opens, so further elements stand side by side at that depth, each holding what
// follows it up to the next; the end tag of an element closed that way is dropped. Comments,
// raw-text elements (script, style, textarea, ...), CDATA sections in SVG and MathML and quoted
// attribute values are skipped as the HTML tokenizer skips them; a tag that leaves SVG or MathML
// closes the foreign elements around it as the tree builder does. The tree builder's work on an
// element grows with the depth it is opened at, so this keeps parsing linear in the page's size
// (what a scan of bytes cannot tell, the parse itself bounds: see treeDepthBound).
std::optional<QByteArray> boundNesting(const QByteArray& html, int maxDepth = kMaxNesting);

// What checkAndBoundNesting found.
struct NestingScan {
    std::optional<QByteArray> bounded;  // as boundNesting gives it; nothing when the page is no UTF-8
    bool validUtf8 = true;             // whether the page is well-formed UTF-8 (see http::isValidUtf8)
};

// The UTF-8 check and boundNesting in one pass over the page's bytes. A page that is not UTF-8
// is only reported as such: its nesting is bounded once its broken sequences are replaced.
NestingScan checkAndBoundNesting(const QByteArray& html, int maxDepth = kMaxNesting);

}  // namespace platform::html::detail
