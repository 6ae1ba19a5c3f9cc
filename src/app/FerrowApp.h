#pragma once

#include <QObject>
#include <QStringList>

#include "core/Theme.h"
#include "platform/DesktopColorScheme.h"

class AppDelegate;
class ContentView;
class PhoneWindow;

// The app itself: it sets the look of lists and text views for the whole app, runs the
// application delegate's launch sequence, and opens the one window whose content is the root
// view. Made once, after the QApplication, on the GUI thread.
//
// The app's light or dark appearance follows the desktop's colour scheme where the desktop's
// portal tells it, read at start and followed while the app runs; without a portal it is the
// app's own switch (setAppearance).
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
    // The desktop's colour scheme, which the appearance follows.
    platform::DesktopColorScheme* desktopColorScheme() const { return m_colorScheme; }

    // The appearance for a desktop colour scheme: dark where dark is preferred, else light.
    static Appearance appearanceFor(platform::DesktopColorScheme::Scheme scheme);

    // Sets the app-wide look: the body font, no vertical scroll indicator on lists, the theme's
    // background behind lists and collections, and a clear background behind text views. Runs
    // again on every change of the appearance.
    static void applyAppearance();

private:
    platform::DesktopColorScheme* m_colorScheme = nullptr;
    AppDelegate* m_delegate = nullptr;
    PhoneWindow* m_window = nullptr;
    ContentView* m_content = nullptr;
};
