#pragma once

#include <QPointer>
#include <QWidget>

// The app's window: a phone-sized top-level widget (390 × 844 points, resizable). Its root view
// fills it; what is presented over it (sheets, alerts, full-screen covers and ads) are child
// overlays of the window that take the whole window, newest on top. Each window is a scene of the
// app; the first one made is the app's scene. Readers see it as a window named by its title. Tab
// and Shift+Tab go through its controls in the order they stand on screen, round inside the overlay
// in force while one is modal (a11y::moveTabFocus, a11y::makeModal).
class PhoneWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize kPhoneSize{390, 844};

    explicit PhoneWindow(QWidget* parent = nullptr);
    ~PhoneWindow() override;

    // The content under every overlay; the window takes ownership. Replaces the previous root.
    void setRootView(QWidget* root);
    QWidget* rootView() const { return m_root; }

    // Every window, in the order they were made (the app's scenes).
    static QList<PhoneWindow*> windows();

protected:
    bool focusNextPrevChild(bool next) override;

private:
    QPointer<QWidget> m_root;
};

// Presenting one view over another, the way a phone presents a screen modally: the presented view
// becomes an overlay filling the presenter's window, and the presenter remembers it until it is
// dismissed. A presenter presents one view at a time. A presented view is modal for readers and
// the keyboard while it is shown (a11y::makeModal): a dialog unless it says otherwise.
namespace presentation {

// Presents `view` over `presenter`'s window. The window takes ownership of `view`. Refused (false,
// and `view` deleted) when `presenter` already presents something or has no window.
bool present(QWidget* presenter, QWidget* view);
// The view `presenter` presents, or null.
QWidget* presented(const QWidget* presenter);
// Removes and deletes what `presenter` presents (and what that presents in turn).
void dismiss(QWidget* presenter);
// Takes `view` down: dismissed from `presenter` when that presents it, otherwise simply deleted
// (it was shown some other way, or its presenter is gone).
void takeDown(QWidget* presenter, QWidget* view);

}  // namespace presentation

// Containers that show one of several screens say which, so code outside the view tree can find
// the screen on top to present from.
class NavigationContainer {
public:
    virtual ~NavigationContainer() = default;
    // The screen on top of the stack.
    virtual QWidget* visibleView() const = 0;
};

class TabContainer {
public:
    virtual ~TabContainer() = default;
    // The selected tab's screen, or null while no tab is selected.
    virtual QWidget* selectedView() const = 0;
};

// Where code outside the view tree presents things (sheets, ads, the consent form) and finds its
// scene. GUI thread only.
namespace application {

// The screen on top, starting from `base`: a navigation container is followed into its visible
// screen, a tab container into its selected screen (when one is selected), a view that presents
// another into the presented one, recursively. Null for a null base.
QWidget* topViewController(QWidget* base);

// The app's scene: the first phone window made, or null when there is none.
PhoneWindow* currentWindowScene();
// The key window of the app's scene: that window once it is shown, else null. Looked up afresh.
PhoneWindow* currentKeyWindow();
// The key window, kept once found. A lookup that finds none is not kept, so a later call looks
// again; a kept window that is destroyed is forgotten.
PhoneWindow* firstKeyWindow();

}  // namespace application
