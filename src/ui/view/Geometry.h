#pragma once

#include <QPainter>
#include <QRectF>
#include <QSizeF>

class QWidget;

// Where a view stands and how its pictures fit: pixel density, aspect fill, a view that fills its
// parent. GUI thread only.
namespace view {

// Device pixels per point where `painter` paints, at least 1. A redirected painter (a view
// rendered into an image) reports its view's ratio while its transform carries the image's, so
// both are taken into account.
qreal pixelRatio(const QPainter& painter);

// The part of a `frame`-sized picture that fills an `area`-sized rectangle at the same proportions
// (the source rectangle of an aspect fill): all of it along one side, centred and cut along the
// other.
QRectF aspectFillSource(QSizeF frame, QSizeF area);

// The other side of the same fill: the frame a picture of `source` size covers when it is scaled,
// keeping its proportions, just enough to fill `target`, centred on it (what overflows is for the
// caller to cut off). Empty when either size is.
QRectF aspectFillRect(QSizeF source, QSizeF target);

// Keeps `view` the size of its parent: gives it the parent's rectangle now and again on every
// resize of the parent, and follows the view to a new parent. The watcher is a child of `view`
// and goes with it; a second call adds nothing.
void fillParent(QWidget* view);

}  // namespace view
