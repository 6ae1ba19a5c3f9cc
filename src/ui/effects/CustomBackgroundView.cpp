/*
 * Fills the view with the theme's background colour each time it paints, either the whole
 * rectangle or only the outline of an optional RoundedCorner clip. The appearance hook and
 * refresh() only repaint, so the colour is read anew each time. The edges are stored and returned
 * unchanged.
 */
#include "ui/effects/CustomBackgroundView.h"

#include <QPainter>

#include "core/Theme.h"
#include "ui/view/Appearance.h"

CustomBackgroundView::CustomBackgroundView(std::optional<Qt::Edges> edges, QWidget* parent)
    : QWidget(parent), m_edges(edges)
{
    view::followAppearance(this, [this] { refresh(); });
}

void CustomBackgroundView::setClipShape(std::optional<RoundedCorner> shape)
{
    m_clip = shape;
    update();
}

QPainterPath CustomBackgroundView::fillPath() const
{
    const QRectF r(rect());
    if (m_clip)
        return m_clip->path(r);
    QPainterPath p;
    p.addRect(r);
    return p;
}

void CustomBackgroundView::refresh()
{
    update();
}

void CustomBackgroundView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor color = themeColors().background.resolved();
    // Without a clip, a plain rectangle fill needs no antialiasing.
    if (!m_clip) {
        p.fillRect(rect(), color);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(fillPath(), color);
}
