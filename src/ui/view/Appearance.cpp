/*
 * Sets a view's text colour through its own palette, and reruns a callback on every appearance
 * change with the view as the connection's context, so Qt drops the connection when the view is
 * destroyed.
 */
#include "ui/view/Appearance.h"

#include <QPalette>
#include <QWidget>

#include "core/Theme.h"

namespace view {

void setTextColor(QWidget* view, const QColor& color)
{
    if (!view)
        return;
    QPalette palette = view->palette();
    palette.setColor(QPalette::WindowText, color);
    view->setPalette(palette);
}

void followAppearance(QObject* view, std::function<void()> apply)
{
    if (!view || !apply)
        return;
    QObject::connect(&AppearanceNotifier::instance(), &AppearanceNotifier::appearanceChanged, view,
                     [apply = std::move(apply)] { apply(); });
}

void keepTextColor(QWidget* view, std::function<QColor()> color)
{
    if (!view || !color)
        return;
    const auto apply = [view, color = std::move(color)] { setTextColor(view, color()); };
    // Applied once now, because the signal only reports later changes.
    apply();
    followAppearance(view, apply);
}

}  // namespace view
