/*
 * Computes pixel density and aspect-fill rectangles for painting, and keeps a view sized to its
 * parent through an event-filter object. That object is a child of the view, found again by its
 * object name so that a second fillParent call adds nothing. It watches the view for parent
 * changes and the current parent for resizes.
 */
#include "ui/view/Geometry.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// Gives its view the parent's rectangle whenever the parent is resized or the view moves to
// another parent.
class ParentFiller : public QObject {
public:
    explicit ParentFiller(QWidget* view) : QObject(view), m_view(view)
    {
        setObjectName(QStringLiteral("view::fillParent"));
        view->installEventFilter(this);
        follow();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_view && event->type() == QEvent::ParentChange)
            follow();
        else if (watched == m_parent && watched == m_view->parentWidget() && event->type() == QEvent::Resize)
            m_view->setGeometry(m_parent->rect());
        return false;
    }

private:
    void follow()
    {
        QWidget* parent = m_view->parentWidget();
        if (parent != m_parent) {
            if (m_parent)
                m_parent->removeEventFilter(this);
            m_parent = parent;
            if (parent)
                parent->installEventFilter(this);
        }
        if (parent)
            m_view->setGeometry(parent->rect());
    }

    QWidget* m_view;
    QPointer<QWidget> m_parent;
};

}  // namespace

namespace view {

qreal pixelRatio(const QPainter& painter)
{
    const QTransform t = painter.deviceTransform();
    // hypot of m11 and m12 is the transform's x-axis scale, even when it is rotated: a 2× image
    // transform on a ratio-1 device gives 2.
    return std::max({1.0, painter.device()->devicePixelRatioF(), std::hypot(t.m11(), t.m12())});
}

QRectF aspectFillSource(QSizeF frame, QSizeF area)
{
    // For frame 1920×1080 and area 100×100, cut is 1080×1080 at (420, 0).
    const QSizeF cut = area.scaled(frame, Qt::KeepAspectRatio);
    return QRectF(QPointF((frame.width() - cut.width()) / 2, (frame.height() - cut.height()) / 2), cut);
}

QRectF aspectFillRect(QSizeF source, QSizeF target)
{
    if (source.isEmpty() || target.isEmpty())
        return {};
    const qreal scale = std::max(target.width() / source.width(), target.height() / source.height());
    const QSizeF drawn = source * scale;
    return QRectF(QPointF((target.width() - drawn.width()) / 2, (target.height() - drawn.height()) / 2), drawn);
}

void fillParent(QWidget* view)
{
    if (!view || view->findChild<QObject*>(QStringLiteral("view::fillParent"), Qt::FindDirectChildrenOnly))
        return;
    new ParentFiller(view);
}

}  // namespace view
