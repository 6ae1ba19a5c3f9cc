/*
 * Keeps a list of live phone windows and lets a widget present a view over its window. present
 * parents the view to the window, marks it as an overlay and records presenter to view. An event
 * filter installed once per window refits every marked overlay on each resize, while resizeEvent
 * refits the root view, which is lowered beneath them. Dismissing first takes down whatever the
 * presented view itself presents, then deletes it.
 */
#include "ui/PhoneWindow.h"

#include <QEvent>
#include <QHash>
#include <QResizeEvent>

namespace {

QList<PhoneWindow*>& allWindows()
{
    static QList<PhoneWindow*> windows;
    return windows;
}

// Marks a child of a window as an overlay that follows the window's size.
constexpr const char* kOverlay = "_ferrow_overlay";

// Keeps every overlay of a window the size of the window.
class OverlayFitter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            auto* window = static_cast<QWidget*>(watched);
            for (QObject* child : window->children()) {
                auto* w = qobject_cast<QWidget*>(child);
                if (w && w->property(kOverlay).toBool())
                    w->setGeometry(window->rect());
            }
        }
        // Returning false lets the window handle its own resize as usual once the overlays are
        // refitted.
        return false;
    }
};

void fitOverlays(QWidget* window)
{
    constexpr const char* kFitted = "_ferrow_overlays_fitted";
    // The property stops a second filter on the same window; the filter is a child of the window
    // and goes with it.
    if (window->property(kFitted).toBool())
        return;
    window->setProperty(kFitted, true);
    window->installEventFilter(new OverlayFitter(window));
}

// Who presents what. Entries go when either side is destroyed.
QHash<const QWidget*, QPointer<QWidget>>& presentedViews()
{
    static QHash<const QWidget*, QPointer<QWidget>> views;
    return views;
}

}  // namespace

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent)
{
    resize(kPhoneSize);
    setMinimumSize(320, 480);
    allWindows().append(this);
}

PhoneWindow::~PhoneWindow()
{
    allWindows().removeAll(this);
}

void PhoneWindow::setRootView(QWidget* root)
{
    if (root == m_root)
        return;
    delete m_root;
    m_root = root;
    if (m_root) {
        m_root->setParent(this);
        m_root->setGeometry(rect());
        // Lowered so overlays already shown over the window stay above the new root.
        m_root->lower();
        m_root->show();
    }
}

QList<PhoneWindow*> PhoneWindow::windows()
{
    return allWindows();
}

void PhoneWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_root)
        m_root->setGeometry(rect());
}

namespace presentation {

bool present(QWidget* presenter, QWidget* view)
{
    if (!view)
        return false;
    QWidget* window = presenter ? presenter->window() : nullptr;
    // A presenter that already shows something gets nothing new, and the refused view is deleted
    // here, so the caller hands over ownership in every case where a view is passed.
    if (!window || presented(presenter)) {
        delete view;
        return false;
    }
    fitOverlays(window);
    view->setParent(window);
    view->setProperty(kOverlay, true);
    view->setGeometry(window->rect());
    view->show();
    view->raise();
    presentedViews().insert(presenter, view);
    QObject::connect(presenter, &QObject::destroyed, view, [presenter] { presentedViews().remove(presenter); });
    return true;
}

QWidget* presented(const QWidget* presenter)
{
    const auto it = presentedViews().constFind(presenter);
    // The QPointer reads null once the view is destroyed, so such an entry counts as presenting
    // nothing.
    return it == presentedViews().cend() ? nullptr : it->data();
}

void dismiss(QWidget* presenter)
{
    QPointer<QWidget> view = presentedViews().take(presenter);
    if (!view)
        return;
    dismiss(view);  // what it presents goes first
    delete view.data();
}

void takeDown(QWidget* presenter, QWidget* view)
{
    if (!view)
        return;
    if (presenter && presented(presenter) == view)
        dismiss(presenter);
    else
        delete view;
}

}  // namespace presentation
