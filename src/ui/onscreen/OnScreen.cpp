#include "ui/onscreen/OnScreen.h"

#include <QEvent>
#include <QHash>

#include <utility>

namespace {

// The views drawn clear, each with the connection that forgets it when it goes. Asked on every
// step of every animation (for each parent up to the window), so a lookup, not a property by name.
QHash<const QWidget*, QMetaObject::Connection>& clearViews()
{
    static QHash<const QWidget*, QMetaObject::Connection> views;
    return views;
}

}  // namespace

OnScreen::OnScreen(QWidget* view) : QObject(view), m_view(view)
{
    setObjectName(QStringLiteral("onScreen"));
    view->installEventFilter(this);
    watchWindow();
    m_onScreen = check(view);
}

OnScreen* OnScreen::of(QWidget* view)
{
    if (!view)
        return nullptr;
    if (auto* existing = view->findChild<OnScreen*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new OnScreen(view);
}

void OnScreen::follow(QWidget* view, QObject* context, std::function<void(bool)> apply)
{
    OnScreen* watcher = of(view);
    if (!watcher || !context)
        return;
    connect(watcher, &OnScreen::changed, context, apply);
    apply(watcher->isOnScreen());
}

bool OnScreen::check(const QWidget* view)
{
    if (!view || !view->isVisible() || view->window()->isMinimized())
        return false;
    for (const QWidget* w = view; w; w = w->parentWidget()) {
        if (isClear(w))
            return false;
    }
    return true;
}

void OnScreen::setClear(QWidget* view, bool clear)
{
    if (!view || isClear(view) == clear)
        return;
    if (clear) {
        clearViews().insert(view, connect(view, &QObject::destroyed, [view] { clearViews().remove(view); }));
    } else {
        disconnect(clearViews().take(view));
    }
    // Everything watched in the view follows, the view itself included.
    const QList<OnScreen*> watchers = view->findChildren<OnScreen*>();
    for (OnScreen* watcher : watchers)
        watcher->reevaluate();
}

bool OnScreen::isClear(const QWidget* view)
{
    return view && clearViews().contains(view);
}

void OnScreen::watchWindow()
{
    QWidget* window = m_view->window();
    if (window == m_window)
        return;
    if (m_window && m_window != m_view)
        m_window->removeEventFilter(this);
    m_window = window;
    if (m_window != m_view)
        m_window->installEventFilter(this);
}

void OnScreen::reevaluate()
{
    watchWindow();
    const bool onScreen = check(m_view);
    if (onScreen == m_onScreen)
        return;
    m_onScreen = onScreen;
    emit changed(onScreen);
}

bool OnScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Showing or hiding any view the watched one lies in reaches it as its own show or hide; a
    // new parent may bring a new window; the window tells of being minimised and restored.
    switch (event->type()) {
    case QEvent::Hide:
        // A window hides itself from inside ~QWidget too, when whatever derives from QWidget is
        // gone already and must not be called. A view that is its own window hears of its hiding
        // on the next turn of the loop: if it was destroyed, so was its watcher, and nothing comes.
        if (watched == m_view && m_view->isWindow()) {
            QMetaObject::invokeMethod(this, [this] { reevaluate(); }, Qt::QueuedConnection);
            break;
        }
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::WindowStateChange:
        if (watched == m_view || watched == m_window)
            reevaluate();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
