#pragma once

#include "ui/effects/Shapes.h"

class QWidget;

// Where the ad views stand and how they are cut. GUI thread only.
namespace ads {

// The width the ad layouts are measured against, the way a phone measures them against its screen:
// the app's scene window (the first phone window) as wide as it is now, or the phone's width when
// there is no window yet.
double screenWidth();

// Rounds the chosen corners of `view` as it is now; the radius is capped at half the view's shorter
// side. A native ad's text asset draws its own plate with smooth corners; any other view is masked
// (its children included), and later resizes keep the mask as it was.
void roundCorners(QWidget* view, RoundedCorner::Corners corners, double radius);

}  // namespace ads
