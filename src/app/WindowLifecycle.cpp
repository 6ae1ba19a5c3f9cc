/*
 * Keeps the shared AppLifecycle state in step with one window: the constructor installs an event
 * filter, each show, hide or window-state change reruns update(), and update() picks Active for a
 * visible, unminimised window, otherwise Background once the app was active or the window is
 * minimised.
 */
#include "app/WindowLifecycle.h"

#include <QEvent>
#include <QWidget>

#include "platform/AppLifecycle.h"

using platform::AppLifecycle;

WindowLifecycle::WindowLifecycle(QWidget* window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    if (!window->isVisible())
        AppLifecycle::instance().setState(AppLifecycle::State::Inactive);
    else
        update();
}

bool WindowLifecycle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::WindowStateChange:
            update();
            break;
        default:
            break;
        }
    }
    // Returns false so the window still gets every event.
    return false;
}

void WindowLifecycle::update()
{
    AppLifecycle& lifecycle = AppLifecycle::instance();
    if (m_window->isVisible() && !m_window->isMinimized()) {
        lifecycle.setState(AppLifecycle::State::Active);
        return;
    }
    // Hiding a window that was never shown is no return to the background: the app has not
    // started yet.
    if (lifecycle.state() == AppLifecycle::State::Active || m_window->isMinimized())
        lifecycle.setState(AppLifecycle::State::Background);
}
