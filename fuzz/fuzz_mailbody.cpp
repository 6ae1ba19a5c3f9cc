// The body of a received mail: bounded for rich text, then laid out by Qt's text document at the
// mail view's width. The bound's promises are checked against what Qt really builds: no table
// nested deeper than the bound reports, no element deeper than its limit, no more layout work in
// the document than the budget and a half (counted, without a clock), no control character the
// view would search every font for, and the layout done within a bounded time. (fuzz_maildetails
// shows the body in the mail details screen itself.)
#include "Checks.h"

#include "platform/HtmlDocument.h"
#include "platform/HtmlRichText.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <utility>
#include <vector>

using namespace platform::html;
using platform::Result;

namespace {

// The deepest nesting of tables in the laid-out document.
int tableDepth(QTextFrame* root)
{
    int deepest = 0;
    std::vector<std::pair<QTextFrame*, int>> todo{{root, 0}};
    while (!todo.empty()) {
        auto [frame, depth] = todo.back();
        todo.pop_back();
        if (qobject_cast<QTextTable*>(frame))
            ++depth;
        deepest = std::max(deepest, depth);
        for (QTextFrame* child : frame->childFrames())
            todo.emplace_back(child, depth);
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::setUpEnvironment();
    // Taken down by the replay before the statics of Qt's own; libFuzzer never takes it down.
    auto* const app = new QGuiApplication(*argc, *argv);
    fuzz::endSteps().push_back([app] { delete app; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString html = QString::fromUtf8(fuzz::bytes(data, size));
    const RichTextLimits limits;
    const RichText bounded = boundForRichText(html, limits);

    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Inter"), 16));
    if (bounded.kind == RichText::Kind::Text) {
        FUZZ_CHECK(bounded.content.size() <= limits.maxTextChars, QString::number(bounded.content.size()));
        document.setPlainText(bounded.content);
    } else {
        FUZZ_CHECK(bounded.tableDepth >= 0 && bounded.tableDepth <= limits.maxTableDepth,
                   QString::number(bounded.tableDepth));
        FUZZ_CHECK(bounded.content.toUtf8().size() <= 2 * limits.maxBytes, QString::number(bounded.content.size()));
        // What the bound wrote, read again as a browser reads it: elements no deeper than the
        // limit, plus the html and body elements and four per table kept (table, section, row,
        // cell), which the limit does not count.
        if (const Result<Document> reread = Document::parse(bounded.content)) {
            const int depth = fuzz::elementDepth(reread.value().root());
            const int allowed = limits.maxDepth + 2 + 4 * bounded.tableDepth;
            FUZZ_CHECK(depth <= allowed, QStringLiteral("depth %1 > %2").arg(depth).arg(allowed));
        }
        document.setHtml(bounded.content);
        const int built = tableDepth(document.rootFrame());
        FUZZ_CHECK(built <= bounded.tableDepth,
                   QStringLiteral("Qt built tables %1 deep, the bound reported %2").arg(built).arg(bounded.tableDepth));
        const double work = layoutWorkOf(document);
        FUZZ_CHECK(work <= limits.layoutBudget * 1.5,
                   QStringLiteral("Qt's document holds %1 units of layout work, the bound counted %2").arg(work).arg(bounded.layoutWork));
    }
    const QString text = document.toPlainText();
    const auto control = std::find_if(text.begin(), text.end(), [](QChar c) { return (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == u'\x7f'; });
    FUZZ_CHECK(control == text.end(), QStringLiteral("U+%1").arg(control->unicode(), 4, 16, QLatin1Char('0')));
    // The mail details' width. The bound keeps the layout well under 100 ms in a normal build;
    // the instrumented build is several times slower.
    fuzz::linearWork("layout within its budget", 2000, [&] {
        document.setTextWidth(358);
        (void)document.size();
    });
    return 0;
}
