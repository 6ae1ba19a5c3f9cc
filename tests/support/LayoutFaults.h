#pragma once

#include <QFontMetricsF>
#include <QLabel>
#include <QRectF>
#include <QStringList>
#include <QStyle>
#include <QWidget>

#include <functional>

#include "ui/assets/BundledPicture.h"
#include "ui/navigation/NavigationBarParts.h"
#include "ui/text/PlainLabel.h"

// What a screen shows wrongly in its layout, as a person would see it: two texts or pictures that
// stand in one another's way, and a text that does not show whole. Walks every shown widget of a
// tree and lists:
// - an overlap: two sibling labels or pictures whose drawn parts (a label's text as it is aligned
//   in the label, a picture where it lands in its frame) cover each other;
// - a cut: a single-line label narrower than its text, a wrapped label lower than its lines or cut
//   by its line limit, a label whose text runs out of its parent.
// `cutByDesign` names the labels whose design cuts them (a one-line preview ending in "…").
namespace layoutfaults {

namespace detail {

inline bool isPicture(const QWidget* w)
{
    return dynamic_cast<const BundledPicture*>(w) || dynamic_cast<const navigation_detail::SymbolView*>(w);
}

inline QString describe(const QWidget* w)
{
    QString name = QString::fromLatin1(w->metaObject()->className());
    if (auto* label = qobject_cast<const QLabel*>(w))
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    else if (auto* picture = dynamic_cast<const BundledPicture*>(w))
        name += QStringLiteral(" [%1]").arg(picture->name());
    else if (isPicture(w))
        name += QStringLiteral(" [symbol]");
    const QRect g = w->geometry();
    return name + QStringLiteral(" at %1,%2 %3x%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height());
}

// Where a label's text stands inside it.
inline QRectF textRect(const QLabel* label)
{
    const int m = label->margin();
    const QRectF box = QRectF(label->contentsRect()).adjusted(m, m, -m, -m);
    QSizeF size;
    auto* plain = qobject_cast<const PlainLabel*>(label);
    if (plain && plain->isWrapped()) {
        const wrapped::Lines& lines = plain->linesFor(label->width());
        size = QSizeF(lines.widest, lines.height());
    } else {
        const QFontMetricsF metrics(label->font());
        qreal widest = 0;
        const QStringList lines = label->text().split(QLatin1Char('\n'));
        for (const QString& line : lines)
            widest = std::max(widest, metrics.horizontalAdvance(line));
        size = QSizeF(widest, metrics.height() * lines.size());
    }
    const Qt::Alignment a = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    qreal x = box.left();
    if (a & Qt::AlignRight)
        x = box.right() - size.width();
    else if (a & Qt::AlignHCenter)
        x = box.left() + (box.width() - size.width()) / 2;
    qreal y = box.top() + (box.height() - size.height()) / 2;
    if (a & Qt::AlignTop)
        y = box.top();
    else if (a & Qt::AlignBottom)
        y = box.bottom() - size.height();
    return {QPointF(x, y), size};
}

// The drawn part of a label or picture in its parent's coordinates; empty for anything else.
inline QRectF drawnRect(const QWidget* w)
{
    QRectF inside;
    if (auto* label = qobject_cast<const QLabel*>(w)) {
        if (!label->text().isEmpty())
            inside = textRect(label);
        else if (!label->pixmap().isNull())
            inside = QRectF(label->contentsRect());
    } else if (auto* picture = dynamic_cast<const BundledPicture*>(w)) {
        inside = picture->pictureRect();
    } else if (isPicture(w)) {
        inside = QRectF(w->rect());
    }
    return inside.translated(w->pos());
}

inline QString cutOf(const QLabel* label)
{
    if (label->text().isEmpty())
        return {};
    auto* plain = qobject_cast<const PlainLabel*>(label);
    if (plain && plain->isWrapped()) {
        if (plain->linesFor(label->width()).cut)
            return QStringLiteral("cut by its line limit");
        if (label->height() < plain->heightForWidth(label->width()))
            return QStringLiteral("%1 high for lines of %2").arg(label->height()).arg(plain->heightForWidth(label->width()));
    } else if (label->wordWrap()) {
        if (label->height() < label->heightForWidth(label->width()))
            return QStringLiteral("%1 high for lines of %2").arg(label->height()).arg(label->heightForWidth(label->width()));
    } else if (label->width() < label->sizeHint().width()) {
        return QStringLiteral("%1 wide for a text of %2").arg(label->width()).arg(label->sizeHint().width());
    }
    if (const QWidget* parent = label->parentWidget()) {
        const QRectF drawn = drawnRect(label);
        if (!QRectF(parent->rect()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(drawn))
            return QStringLiteral("runs out of its parent (%1 wide)").arg(parent->width());
    }
    return {};
}

inline void walk(const QWidget* w, const QWidget* root, const std::function<bool(const QWidget*)>& cutByDesign,
                 QStringList& faults)
{
    QList<const QWidget*> parts;
    for (QObject* child : w->children()) {
        auto* c = qobject_cast<const QWidget*>(child);
        if (!c || c->isWindow() || !c->isVisibleTo(root) || c->size().isEmpty())
            continue;
        if (auto* label = qobject_cast<const QLabel*>(c)) {
            if (!cutByDesign || !cutByDesign(c)) {
                const QString cut = cutOf(label);
                if (!cut.isEmpty())
                    faults << QStringLiteral("cut: %1 in %2: %3").arg(describe(c), describe(w), cut);
            }
        }
        if (!drawnRect(c).isEmpty())
            parts << c;
        walk(c, root, cutByDesign, faults);
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        for (qsizetype j = i + 1; j < parts.size(); ++j) {
            // Half a point of slack: parts that only touch do not overlap.
            const QRectF a = drawnRect(parts.at(i)).adjusted(0.5, 0.5, -0.5, -0.5);
            const QRectF b = drawnRect(parts.at(j)).adjusted(0.5, 0.5, -0.5, -0.5);
            if (a.intersects(b))
                faults << QStringLiteral("overlap: %1 and %2 in %3").arg(describe(parts.at(i)), describe(parts.at(j)), describe(w));
        }
    }
}

}  // namespace detail

// The shown label under `root` whose text is `text`, if any: what the check above sees of a text.
inline const QLabel* labelShowing(const QWidget* root, const QString& text)
{
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->text() == text && label->isVisibleTo(root))
            return label;
    return nullptr;
}

// Every overlap and cut among the shown widgets under `root`, one line each; none when it lays out
// well.
inline QStringList faults(const QWidget* root, const std::function<bool(const QWidget*)>& cutByDesign = {})
{
    QStringList found;
    detail::walk(root, root, cutByDesign, found);
    return found;
}

}  // namespace layoutfaults
