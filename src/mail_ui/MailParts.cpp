#include "mail_ui/MailParts.h"

#include <QApplication>
#include <QStackedLayout>
#include <QTextLayout>

#include "ui/Extensions.h"

namespace mailui {

namespace {

// Lays `text` out in `width`, at most `maxLines` lines; `elided` tells whether text was left over.
QList<QTextLine> layOut(QTextLayout& layout, qreal width, int maxLines, bool& elided)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    QList<QTextLine> lines;
    qreal y = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        lines.append(line);
    }
    elided = !lines.isEmpty() && lines.last().textStart() + lines.last().textLength() < layout.text().size();
    layout.endLayout();
    return lines;
}

}  // namespace

QColor dividerColor()
{
    return withOpacity(systemColors().label.resolved(), 0.2);
}

Divider::Divider(Qt::Orientation orientation, QWidget* parent) : QWidget(parent), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setFixedHeight(1);
    else
        setFixedWidth(1);
    view::followAppearance(this, [this] { update(); });
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Half a point: one pixel on a screen of twice the density.
    const qreal thickness = 0.5;
    if (m_orientation == Qt::Horizontal)
        p.fillRect(QRectF(0, (height() - thickness) / 2, width(), thickness), dividerColor());
    else
        p.fillRect(QRectF((width() - thickness) / 2, 0, thickness, height()), dividerColor());
}

qreal drawWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font, const QColor& color,
                  int maxLines, Qt::Alignment alignment)
{
    QTextLayout layout(text, font);
    bool elided = false;
    const QList<QTextLine> lines = layOut(layout, box.width(), maxLines, elided);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    const QFontMetricsF metrics(font);
    qreal height = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QTextLine& line = lines[i];
        QString shown = text.mid(line.textStart(), line.textLength());
        if (i == lines.size() - 1 && elided)
            shown = metrics.elidedText(shown.trimmed() + QChar(0x2026), Qt::ElideRight, box.width());
        else
            shown = shown.trimmed();
        const QRectF lineBox(box.left(), box.top() + line.y(), box.width(), line.height());
        painter.drawText(lineBox, int(alignment | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
        height = line.y() + line.height();
    }
    painter.restore();
    return height;
}

qreal wrappedHeight(const QString& text, const QFont& font, qreal width, int maxLines)
{
    QTextLayout layout(text, font);
    bool elided = false;
    const QList<QTextLine> lines = layOut(layout, width, maxLines, elided);
    return lines.isEmpty() ? 0 : lines.last().y() + lines.last().height();
}

namespace {

// Remembers which kind of input came last.
class InputWatcher : public QObject {
public:
    bool keyboard = false;

    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            keyboard = true;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
            keyboard = false;
            break;
        default:
            break;
        }
        return false;
    }
};

}  // namespace

bool lastInputWasKeyboard()
{
    static InputWatcher* watcher = [] {
        auto* w = new InputWatcher;
        w->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(w);
        return w;
    }();
    return watcher->keyboard;
}

void switchPage(QStackedLayout* pages, QWidget* next)
{
    QWidget* leaving = pages->currentWidget();
    if (leaving == next)
        return;
    const bool keyboard = lastInputWasKeyboard();
    QWidget* focused = QApplication::focusWidget();
    const bool focusLeaves = focused && leaving && leaving->isAncestorOf(focused);
    // Let go first, so hiding the page does not hand the focus on by itself.
    if (focusLeaves)
        focused->clearFocus();
    pages->setCurrentWidget(next);
    if (!focusLeaves || !keyboard)
        return;
    for (QWidget* w = next->nextInFocusChain(); w && w != next; w = w->nextInFocusChain()) {
        if (!next->isAncestorOf(w))
            continue;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(next)) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

}  // namespace mailui
