/*
 * Breaks plain text into lines at a width and draws them. paragraphsOf splits the text at its own
 * line breaks, and layOut wraps each paragraph with QTextLayout, trimming trailing spaces from
 * every line. Under a line limit, the last allowed line takes the rest of the text, elided with
 * "…". paint stacks the resulting lines one line height apart inside a box. Cache keeps layOut's
 * results for up to four widths of one text, font and limit.
 */
#include "ui/text/WrappedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace wrapped {

namespace {

// The Unicode line and paragraph separators break a paragraph just as \n and \r do.
constexpr char16_t kLineSeparator = 0x2028;
constexpr char16_t kParagraphSeparator = 0x2029;

// The text's own lines.
QStringList paragraphsOf(const QString& text)
{
    QStringList paragraphs;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        if (c != u'\n' && c != u'\r' && c != kLineSeparator && c != kParagraphSeparator)
            continue;
        paragraphs << text.mid(start, i - start);
        // A "\r\n" pair is one break: skipping its \n keeps "a\r\nb" at two paragraphs, "a" and
        // "b", with no empty one between them.
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    // The text after the last break, empty when the text ends with one, so "a\n" gives "a" and "".
    paragraphs << text.mid(start);
    return paragraphs;
}

QString withoutTrailingSpaces(QString line)
{
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1).isSpace())
        --end;
    line.truncate(end);
    return line;
}

}  // namespace

int Lines::height() const
{
    // The 0.001 keeps rounding noise from adding a pixel: three lines of 16.0000001 give 48, not
    // 49.
    return static_cast<int>(std::ceil(lineHeight * static_cast<qreal>(lines.size()) - 0.001));
}

int Lines::width() const
{
    return static_cast<int>(std::ceil(widest - 0.001));
}

Lines layOut(const QString& text, const QFont& font, qreal width, int maxLines)
{
    // A width of zero or less is laid out at 1.
    const qreal room = std::max<qreal>(1, width);
    const QFontMetricsF metrics(font);
    Lines result;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(false);

    const QStringList paragraphs = paragraphsOf(text);
    for (qsizetype para = 0; para < paragraphs.size(); ++para) {
        const QString& paragraph = paragraphs.at(para);
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        bool any = false;
        for (;;) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(room);
            result.lineHeight = std::max(result.lineHeight, line.height());
            any = true;
            // Reached when this line is the last the limit allows: with maxLines 2, the first line
            // wraps normally and the second line takes everything left.
            if (maxLines > 0 && result.lines.size() == maxLines - 1) {
                // The last line allowed takes the rest of the text, cut with "…" when it is longer.
                QString rest = paragraph.mid(line.textStart());
                // Later paragraphs are joined with spaces, so their text still shows on the last
                // line rather than vanishing.
                for (qsizetype more = para + 1; more < paragraphs.size(); ++more)
                    rest += QLatin1Char(' ') + paragraphs.at(more);
                rest = withoutTrailingSpaces(rest);
                const QString shown = metrics.elidedText(rest, Qt::ElideRight, room);
                // cut is set only when elision actually shortened the text.
                result.cut = shown != rest;
                result.lines << shown;
                result.widest = std::max(result.widest, metrics.horizontalAdvance(shown));
                layout.endLayout();
                return result;
            }
            const QString piece = withoutTrailingSpaces(paragraph.mid(line.textStart(), line.textLength()));
            result.lines << piece;
            // Capped at the room, so a line that overflows it never reports a width beyond the one
            // asked for.
            result.widest = std::max(result.widest, std::min(room, line.naturalTextWidth()));
        }
        layout.endLayout();
        // A paragraph that yielded no line still takes one, so blank lines keep their height.
        if (!any)
            result.lines << QString();  // an empty line of its own
    }
    // Falls back to the font's height so height() and paint never use a zero line height.
    if (result.lineHeight <= 0)
        result.lineHeight = std::ceil(metrics.height());
    return result;
}

qreal naturalWidth(const QString& text, const QFont& font)
{
    const QFontMetricsF metrics(font);
    qreal widest = 0;
    for (const QString& paragraph : paragraphsOf(text))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    return widest;
}

void paint(QPainter& painter, const Lines& lines, const QRectF& box, Qt::Alignment alignment)
{
    const qreal block = lines.lineHeight * static_cast<qreal>(lines.lines.size());
    qreal y = box.top();
    // Vertical alignment moves the whole block of lines; without it the block starts at the top.
    if (alignment & Qt::AlignVCenter)
        y += (box.height() - block) / 2;
    else if (alignment & Qt::AlignBottom)
        y += box.height() - block;
    const Qt::Alignment horizontal = (alignment & Qt::AlignHorizontal_Mask) ? (alignment & Qt::AlignHorizontal_Mask)
                                                                            : Qt::Alignment(Qt::AlignLeft);
    for (const QString& line : lines.lines) {
        // Each line gets its own row of one line height, centred vertically in it, and is never
        // wrapped again by drawText.
        painter.drawText(QRectF(box.left(), y, box.width(), lines.lineHeight),
                         int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, line);
        y += lines.lineHeight;
    }
}

const Lines& Cache::lines(const QString& text, const QFont& font, int width, int maxLines) const
{
    constexpr qsizetype kWidthsKept = 4;
    // A change of text, font or limit discards every width kept.
    if (text != m_text || maxLines != m_maxLines || font != m_font) {
        m_text = text;
        m_font = font;
        m_maxLines = maxLines;
        m_entries.clear();
    }
    for (const Entry& entry : std::as_const(m_entries))
        if (entry.width == width)
            return entry.lines;
    // At four widths the oldest one added goes first; a hit does not move an entry.
    if (m_entries.size() == kWidthsKept)
        m_entries.removeFirst();
    m_entries.append({width, layOut(text, font, width, maxLines)});
    // The reference lives in m_entries, so it holds only until a later call adds or clears
    // entries.
    return m_entries.last().lines;
}

void Cache::clear() const
{
    m_entries.clear();
    m_maxLines = -1;
}

}  // namespace wrapped
