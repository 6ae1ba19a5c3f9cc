/*
 * Measures the ad layouts against the current window's width, and rounds chosen corners of a view,
 * either by handing the shape to a native ad's asset label or by masking the widget.
 */
#include "ads/AdGeometry.h"

#include "ads/NativeAdSdk.h"

#include "ui/navigation/PhoneWindow.h"

#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QWidget>

namespace ads {

double screenWidth()
{
    if (const PhoneWindow* scene = application::currentWindowScene())
        return scene->width();
    return PhoneWindow::kPhoneSize.width();
}

// ---- corners ----------------------------------------------------------------------------------

void roundCorners(QWidget* view, RoundedCorner::Corners corners, double radius)
{
    // A null view, or one with no size yet, is left uncut.
    if (!view || view->rect().isEmpty())
        return;
    if (auto* label = qobject_cast<AssetLabel*>(view)) {
        label->setCornerShape(RoundedCorner{radius, corners});
        return;
    }
    const QPainterPath path = RoundedCorner{radius, corners}.path(QRectF(view->rect()));
    // A polygon region is pixel-aligned, so the mask's curves are not antialiased.
    view->setMask(QRegion(path.toFillPolygon().toPolygon()));
}

}  // namespace ads
