#include "ui/text/PlainLabel.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>

PlainLabel::PlainLabel(QWidget* parent) : PlainLabel(QString(), parent) {}

PlainLabel::PlainLabel(const QString& text, QWidget* parent) : QLabel(parent)
{
    // Before the text, so it is never read as markup, not even once.
    setTextFormat(Qt::PlainText);
    setText(text);
}

void PlainLabel::setWrapped(bool wrapped)
{
    if (wrapped == m_wrapped)
        return;
    m_wrapped = wrapped;
    // The label's own wrap flag keeps the size policy's height-for-width flag in step with the
    // mode (QLabel sets it again on every change of text); its sizes and drawing are this class's.
    setWordWrap(wrapped);
    updateGeometry();
    update();
}

void PlainLabel::setMaxLines(int lines)
{
    lines = std::max(0, lines);
    if (lines == m_maxLines)
        return;
    m_maxLines = lines;
    updateGeometry();
    update();
}

QMargins PlainLabel::textMargins() const
{
    const int around = frameWidth() + margin();
    return contentsMargins() + QMargins(around, around, around, around);
}

const wrapped::Lines& PlainLabel::linesFor(int width) const
{
    const QMargins around = textMargins();
    return m_lines.lines(text(), font(), std::max(1, width - around.left() - around.right()), m_maxLines);
}

int PlainLabel::heightForWidth(int width) const
{
    if (!m_wrapped)
        return QLabel::heightForWidth(width);
    const QMargins around = textMargins();
    return linesFor(width).height() + around.top() + around.bottom();
}

QSize PlainLabel::sizeHint() const
{
    if (!m_wrapped)
        return QLabel::sizeHint();
    // As wide as the longest line unbroken; a layout gives it less, and the lines wrap.
    const QMargins around = textMargins();
    const int natural = static_cast<int>(std::ceil(wrapped::naturalWidth(text(), font()))) + 1;
    const int w = natural + around.left() + around.right();
    return {w, heightForWidth(w)};
}

QSize PlainLabel::minimumSizeHint() const
{
    if (!m_wrapped)
        return QLabel::minimumSizeHint();
    const QMargins around = textMargins();
    const int natural = static_cast<int>(std::ceil(wrapped::naturalWidth(text(), font()))) + 1;
    const int narrow = std::min(natural, 4 * fontMetrics().averageCharWidth());
    // One line of the font (the text laid out at a width it may never get would cost far more).
    const int lineHeight = static_cast<int>(std::ceil(wrapped::layOut(QStringLiteral(" "), font(), 100).lineHeight));
    return {narrow + around.left() + around.right(), lineHeight + around.top() + around.bottom()};
}

void PlainLabel::paintEvent(QPaintEvent* event)
{
    if (!m_wrapped) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    p.setFont(font());
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    const QRect box = rect().marginsRemoved(textMargins());
    wrapped::paint(p, linesFor(width()), QRectF(box), QStyle::visualAlignment(layoutDirection(), alignment()));
}
