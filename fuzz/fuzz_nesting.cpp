// The depth bound of the HTML layer as a property of every page: parsed with a small nesting
// bound chosen by the input, no tree is deeper than the bound allows, however the page is built
// to mislead the nesting scan (markup it takes for text, text it takes for markup, elements the
// tree builder re-opens or moves). Input: one byte that chooses the bound (1 to 16), then the page.
#include "Checks.h"

#include "platform/HtmlDocument.h"
#include "platform/HtmlNesting.h"

using namespace platform::html;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::setUpEnvironment();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const int maxNesting = 1 + data[0] % 16;
    const QByteArray page = fuzz::bytes(data + 1, size - 1);
    const platform::Result<Document> doc = detail::parseWithNesting(page, maxNesting);
    if (!doc)
        return 0;
    const Element root = doc.value().root();
    FUZZ_CHECK(!root.isNull());
    const int depth = fuzz::elementDepth(root);
    FUZZ_CHECK(depth <= detail::treeDepthBound(maxNesting),
               QStringLiteral("depth %1 with the bound %2").arg(depth).arg(maxNesting));
    // The tree laid flat is still a tree its readers walk whole.
    (void)root.text();
    (void)root.outerHtml();
    return 0;
}
