#pragma once

#include <QColor>

#include <functional>

class QObject;
class QWidget;

// How views follow the light/dark appearance and keep their text colours. GUI thread only.
namespace view {

// Sets the colour `view` draws its text in (a label's, say) in its own palette.
void setTextColor(QWidget* view, const QColor& color);

// Runs `apply` (the view's refresh(), say) on every change of the light/dark appearance, for as
// long as `view` lives. Views call it once, from their constructor.
void followAppearance(QObject* view, std::function<void()> apply);

// Gives `view` the text colour `color()` now and again on every change of the light/dark
// appearance, for as long as it lives.
void keepTextColor(QWidget* view, std::function<QColor()> color);

}  // namespace view
