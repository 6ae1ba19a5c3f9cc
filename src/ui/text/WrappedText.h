#pragma once

#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

// How the app wraps text, the one way every view that shows a text of more than one line does it
// (PlainLabel's wrapped mode, and views that draw their text themselves):
// - the text's own line breaks are kept ("\n", "\r\n", U+2028 and U+2029 end a line);
// - lines break at word boundaries, and inside a word only when the word stands alone on its line
//   and is wider than it (a long link or code): nothing is ever cut off at the side;
// - with a line limit, the last line allowed holds what is left of the text, cut with "…" when it
//   does not fit.
// Lines are as high as the font's lines in a laid-out text, one under the other.
namespace wrapped {

struct Lines {
    QStringList lines;     // as drawn: without the spaces a line ends in; at least one (maybe empty)
    qreal lineHeight = 0;  // of each line
    qreal widest = 0;      // the advance of the widest line
    bool cut = false;      // the line limit cut the text

    qsizetype count() const { return lines.size(); }
    // The height and width the lines take, in whole points.
    int height() const;
    int width() const;
};

// `text` in `font`, in lines no wider than `width` (at least one point), at most `maxLines`
// lines (0: no limit).
Lines layOut(const QString& text, const QFont& font, qreal width, int maxLines = 0);

// The width `text` takes in `font` on lines that never wrap: its widest line.
qreal naturalWidth(const QString& text, const QFont& font);

// Draws the lines one under the other from the top of `box` (or centred in it or at its bottom, as
// `alignment` says), each aligned in the box's width as `alignment` says, in the painter's font and
// pen. The painter's font must be the one the lines were laid out in.
void paint(QPainter& painter, const Lines& lines, const QRectF& box, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

// The lines of one text, kept for the last few widths asked for until the text, the font or the
// line limit changes: layouts ask a wrapped text for its height many times over.
class Cache {
public:
    const Lines& lines(const QString& text, const QFont& font, int width, int maxLines = 0) const;
    void clear() const;

private:
    struct Entry {
        int width;
        Lines lines;
    };
    mutable QString m_text;
    mutable QFont m_font;
    mutable int m_maxLines = -1;
    mutable QList<Entry> m_entries;
};

}  // namespace wrapped
