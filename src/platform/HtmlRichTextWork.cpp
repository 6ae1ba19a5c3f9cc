#include "platform/HtmlRichText.h"

#include <QString>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <cmath>

namespace platform::html {

namespace {

using namespace cost;

// The layout work of the blocks and cells in `frame`, with `tables` tables around it. A table's
// grid has a cell at every row and column, however few cells its rows name.
double frameWork(QTextFrame* frame, int tables)
{
    double work = 0;
    if (auto* table = qobject_cast<QTextTable*>(frame)) {
        ++tables;
        work += kCell * table->rows() * table->columns() * std::ldexp(1.0, tables);
    }
    const double factor = std::ldexp(1.0, tables);
    for (QTextFrame::iterator it = frame->begin(); !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            work += frameWork(child, tables);
            continue;
        }
        const QTextBlock block = it.currentBlock();
        double blockWork = kBlock;
        for (QTextBlock::iterator part = block.begin(); !part.atEnd(); ++part) {
            const QString text = part.fragment().text();
            // A picture stands in its run as one character, which is no text to shape.
            if (std::any_of(text.begin(), text.end(), [](QChar c) { return !c.isSpace() && c != QChar::ObjectReplacementCharacter; }))
                blockWork += kRun + kPer100Bytes * static_cast<double>(text.size()) / 100.0;
            blockWork += kBreak * static_cast<double>(text.count(QChar::LineSeparator));
            blockWork += kPicture * static_cast<double>(text.count(QChar::ObjectReplacementCharacter));
        }
        work += blockWork * factor;
    }
    return work;
}

}  // namespace

double layoutWorkOf(const QTextDocument& document)
{
    return frameWork(document.rootFrame(), 0);
}

}  // namespace platform::html
