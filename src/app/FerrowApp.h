#pragma once

#include <QObject>
#include <QStringList>

class AppDelegate;
class ContentView;
class PhoneWindow;

// The app itself: it sets the look of lists and text views for the whole app, runs the
// application delegate's launch sequence, and opens the one window whose content is the root
// view. Made once, after the QApplication, on the GUI thread.
class FerrowApp : public QObject {
    Q_OBJECT
public:
    // `arguments` are the command-line arguments left once the remote addresses have been taken:
    // http(s) addresses among them are handed to the scene as the URLs the app was opened with.
    explicit FerrowApp(const QStringList& arguments = {}, QObject* parent = nullptr);
    ~FerrowApp() override;

    // Shows the window; its first showing is the app's first activation.
    void show();
    // Brings the window forward: shown, restored from minimised, raised and active (a second
    // start of the app asks for this).
    void bringToFront();

    PhoneWindow* window() const { return m_window; }
    ContentView* contentView() const { return m_content; }
    AppDelegate* appDelegate() const { return m_delegate; }

    // Sets the app-wide look: the body font, no vertical scroll indicator on lists, the theme's
    // background behind lists and collections, and a clear background behind text views.
    static void applyAppearance();

private:
    AppDelegate* m_delegate = nullptr;
    PhoneWindow* m_window = nullptr;
    ContentView* m_content = nullptr;
};
