/*
 * Keeps a process-wide list of phone windows and a map from each presenter to the overlay it
 * presents, and answers "which screen is on top" from them. Windows add themselves on construction
 * and remove themselves on destruction, so the list holds only live windows, oldest first.
 * present() makes the overlay a full-size, modal, raised child of the presenter's window and
 * records it. dismiss() undoes a chain of presentations deepest first. The application functions
 * start from the first window in the list and walk down through containers and presentations.
 */
#include "ui/navigation/PhoneWindow.h"

#include <QHash>

#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/view/Geometry.h"

namespace {

// A function-local static, built on first use, so no file-level static has to be constructed
// before the first window registers.
QList<PhoneWindow*>& allWindows()
{
    static QList<PhoneWindow*> windows;
    return windows;
}

// Who presents what. Entries go when either side is destroyed.
QHash<const QWidget*, QPointer<QWidget>>& presentedViews()
{
    // Values are QPointer, so a view deleted some other way reads as null rather than dangling,
    // and presented() then reports nothing.
    static QHash<const QWidget*, QPointer<QWidget>> views;
    return views;
}

}  // namespace

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent)
{
    resize(kPhoneSize);
    // The minimum is below kPhoneSize, so the window can be shrunk under its starting size.
    setMinimumSize(320, 480);
    allWindows().append(this);
    a11y::setRole(this, QAccessible::Window);
}

PhoneWindow::~PhoneWindow()
{
    allWindows().removeAll(this);
}

void PhoneWindow::setRootView(QWidget* root)
{
    if (root == m_root)
        return;
    // m_root is a QPointer, so if the old root was already deleted elsewhere this deletes null and
    // does nothing.
    delete m_root;
    m_root = root;
    if (m_root) {
        m_root->setParent(this);
        view::fillParent(m_root);
        // Overlays are also children of the window; lowering the root keeps it beneath any overlay
        // already shown.
        m_root->lower();
        m_root->show();
    }
}

QList<PhoneWindow*> PhoneWindow::windows()
{
    return allWindows();
}

bool PhoneWindow::focusNextPrevChild(bool next)
{
    // The accessibility order is tried first; Qt's own focus chain is used only when it returns
    // false.
    return a11y::moveTabFocus(this, next) || QWidget::focusNextPrevChild(next);
}

namespace presentation {

bool present(QWidget* presenter, QWidget* view)
{
    if (!view)
        return false;
    QWidget* window = presenter ? presenter->window() : nullptr;
    // Either refusal deletes the view, so the caller never keeps ownership after calling. A
    // presenter whose overlay was deleted directly reads as presenting nothing and may present
    // again.
    if (!window || presented(presenter)) {
        delete view;
        return false;
    }
    view->setParent(window);
    view::fillParent(view);
    a11y::makeModal(view);
    view->show();
    view->raise();
    presentedViews().insert(presenter, view);
    // The view is the connection's context, so the lambda is dropped if the view dies first. The
    // QPointer value covers that side.
    QObject::connect(presenter, &QObject::destroyed, view, [presenter] { presentedViews().remove(presenter); });
    return true;
}

QWidget* presented(const QWidget* presenter)
{
    const auto it = presentedViews().constFind(presenter);
    return it == presentedViews().cend() ? nullptr : it->data();
}

void dismiss(QWidget* presenter)
{
    // take() removes the entry before recursing. For A presents B presents C, dismiss(A) takes B,
    // dismiss(B) takes C, dismiss(C) finds nothing, then C is deleted, then B.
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

namespace application {

QWidget* topViewController(QWidget* base)
{
    if (!base)
        return nullptr;
    // The containers are interfaces rather than QWidget subclasses, so they are found by
    // cross-cast. A navigation container with no visible view yields null. A tab container with
    // nothing selected falls through to the presentation check.
    if (auto* navigation = dynamic_cast<NavigationContainer*>(base))
        return topViewController(navigation->visibleView());
    if (auto* tabs = dynamic_cast<TabContainer*>(base)) {
        if (QWidget* selected = tabs->selectedView())
            return topViewController(selected);
    }
    if (QWidget* shown = presentation::presented(base))
        return topViewController(shown);
    return base;
}

PhoneWindow* currentWindowScene()
{
    const QList<PhoneWindow*> scenes = PhoneWindow::windows();
    // The first entry is the oldest window still alive.
    return scenes.isEmpty() ? nullptr : scenes.first();
}

PhoneWindow* currentKeyWindow()
{
    PhoneWindow* scene = currentWindowScene();
    return scene && scene->isVisible() ? scene : nullptr;
}

PhoneWindow* firstKeyWindow()
{
    static QPointer<PhoneWindow> kept;
    // `kept` is a QPointer that is cleared when the window is destroyed. A null result leaves it
    // null, so the lookup runs again on the next call.
    if (!kept)
        kept = currentKeyWindow();
    return kept;
}

}  // namespace application
