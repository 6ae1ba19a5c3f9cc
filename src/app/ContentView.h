#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

#include "app/MainView.h"

class AppConfigViewModel;
class CopiedView;
class CopyViewModel;
class FullSwipePopHelper;
class InternetViewModel;
class MailServiceViewModel;
class QStackedWidget;
class RequestViewModel;
class State;
class TMailAlertViewModel;

// The content of the app's window. It makes the app-wide view models once and hands them down,
// shows the first-run country chooser until a first number has been chosen and the tab bar from
// then on, lays the splash over both until the splash has run its chain, the copy toast over
// everything, and slides the full-screen conversation in over all of it while the numbers hub
// says a conversation is open.
class ContentView : public QWidget {
    Q_OBJECT
public:
    // The screens that other parts of the app provide; each factory makes a new one. Until a
    // screen exists, a plain page stands in its place.
    struct Screens {
        // The chooser shown in the navigation view; it filters by the search text it is given.
        std::function<QWidget*(State* searchTerm)> chooser;
        // The full-screen conversation with the hub's selected sender.
        std::function<QWidget*()> conversation;
        // The tab bar's screens.
        TabScreens tabs;
    };
    // Makes the screens once the view models exist; they are the root view's to hand on.
    using ScreensFor = std::function<Screens(ContentView& root)>;

    // With the app's own screens.
    explicit ContentView(QWidget* parent = nullptr);
    ContentView(Screens screens, QWidget* parent);
    ContentView(ScreensFor screens, QWidget* parent);
    ~ContentView() override;

    RequestViewModel* requestVM() const { return m_requestVM; }
    InternetViewModel* internetVM() const { return m_internetVM; }
    CopyViewModel* copyVM() const { return m_copyVM; }
    TMailAlertViewModel* tMailAlertVM() const { return m_tMailAlertVM; }
    MailServiceViewModel* mailServiceVM() const { return m_mailServiceVM; }
    AppConfigViewModel* appConfigVM() const { return m_appConfigVM; }

    // The text typed into the chooser's search field.
    QString searchTerm() const;
    bool splashIsPresented() const;
    // The content under the splash: the chooser's navigation view or the tab bar.
    QWidget* rootContent() const { return m_root; }
    QWidget* splash() const { return m_splash; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRootContent();
    void onAppear();

    Screens m_screens;
    // The app-wide view models, made in this order and owned here.
    RequestViewModel* m_requestVM = nullptr;
    InternetViewModel* m_internetVM = nullptr;
    CopyViewModel* m_copyVM = nullptr;
    TMailAlertViewModel* m_tMailAlertVM = nullptr;
    MailServiceViewModel* m_mailServiceVM = nullptr;
    AppConfigViewModel* m_appConfigVM = nullptr;

    State* m_searchTerm = nullptr;
    State* m_splashIsPresented = nullptr;

    FullSwipePopHelper* m_swipe = nullptr;
    QWidget* m_stack = nullptr;  // the root content with the splash and the toast over it
    QStackedWidget* m_rootPages = nullptr;
    QPointer<QWidget> m_root;
    QPointer<QWidget> m_splash;
    CopiedView* m_copied = nullptr;
    bool m_appeared = false;
};
