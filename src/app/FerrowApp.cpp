/*
 * Starts the app in a fixed order: the app-wide look of lists and text views, the desktop colour
 * scheme watcher, the delegate's launch sequence, then the window with its title, icon, system
 * prompts and review hook. Web addresses among the arguments become the scene's URL contexts when
 * the delegate connects the window, and only after that is the root content view made and set on
 * the window. The window has no parent, so the app deletes it itself.
 */
#include "app/FerrowApp.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QUrl>

#include "app/AppDelegate.h"
#include "app/ContentView.h"
#include "app/StoreReviewHook.h"
#include "app/WindowLifecycle.h"
#include "platform/Bundle.h"
#include "platform/Http.h"
#include "platform/StoreReview.h"
#include "ui/prompts/SystemPrompts.h"
#include "ui/assets/Assets.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"

namespace {

// Lists show no vertical scroll indicator unless a list asks for one (property
// "showsVerticalScrollIndicator" set to true before it is first shown).
class ListAppearance : public QObject {
public:
    using QObject::QObject;
    // Acts on Polish, which a widget gets before its first showing, so the opt-in property must be
    // set by then.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Polish) {
            if (auto* list = qobject_cast<QAbstractItemView*>(watched)) {
                if (!list->property("showsVerticalScrollIndicator").toBool())
                    list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            }
        }
        // Never consumes the event; every widget still receives its own Polish.
        return false;
    }
};

}  // namespace

void FerrowApp::applyAppearance()
{
    // Without a QApplication (a bare QCoreApplication) no widget look is set at all.
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    QApplication::setFont(styleFont(TextStyle::Body));

    QPalette lists = QApplication::palette();
    lists.setColor(QPalette::Base, themeColors().background.resolved());
    // Set by class name, so every item view subclass takes the theme background.
    QApplication::setPalette(lists, "QAbstractItemView");

    QPalette text = QApplication::palette();
    text.setColor(QPalette::Base, Qt::transparent);
    QApplication::setPalette(text, "QTextEdit");
    QApplication::setPalette(text, "QPlainTextEdit");

    // Static, so running again on each appearance change installs the filter only once.
    static bool filtering = false;
    if (!filtering) {
        filtering = true;
        app->installEventFilter(new ListAppearance(app));
    }
}

Appearance FerrowApp::appearanceFor(platform::DesktopColorScheme::Scheme scheme)
{
    return scheme == platform::DesktopColorScheme::Scheme::PreferDark ? Appearance::Dark : Appearance::Light;
}

FerrowApp::FerrowApp(const QStringList& arguments, QObject* parent) : QObject(parent)
{
    applyAppearance();
    // Palette colours are resolved when applied, so each appearance change applies them again.
    connect(&AppearanceNotifier::instance(), &AppearanceNotifier::appearanceChanged, this, [] { applyAppearance(); });
    // The desktop's colour scheme, once it is known and whenever it changes, sets the appearance.
    m_colorScheme = new platform::DesktopColorScheme(this);
    connect(m_colorScheme, &platform::DesktopColorScheme::schemeChanged, this,
            [](platform::DesktopColorScheme::Scheme scheme) { setAppearance(appearanceFor(scheme)); });
    // Started after the connection, so a scheme reported at start is heard too.
    m_colorScheme->start();

    m_delegate = new AppDelegate(this);
    m_delegate->didFinishLaunching(std::nullopt);

    m_window = new PhoneWindow;
    m_window->setWindowTitle(platform::Bundle::main().displayName());
    m_window->setWindowIcon(QIcon(QPixmap::fromImage(assets::image(QStringLiteral("app_icon"), QSize(128, 128)))));
    new WindowLifecycle(m_window);

    // What the platform would show on the app's behalf: the tracking, notification and rating
    // prompts.
    prompts::installSystemPrompts();
    storeReviewRequester() = [](PhoneWindow* scene) { platform::StoreReview::shared().requestReview(scene); };

    SceneConnectionOptions options;
    for (const QString& argument : arguments) {
        // Strict parsing; only addresses that pass as web addresses are kept, other arguments are
        // dropped.
        const QUrl url(argument, QUrl::StrictMode);
        if (platform::http::isWebAddress(url))
            options.urlContexts.append(platform::OpenURLContext{url});
    }
    m_delegate->connectScene(m_window, options);

    m_content = new ContentView;
    m_window->setRootView(m_content);
}

FerrowApp::~FerrowApp()
{
    // The window has no parent, so nothing else deletes it.
    delete m_window;
}

void FerrowApp::show()
{
    m_window->show();
}

void FerrowApp::bringToFront()
{
    // A minimised window has to be restored; a plain show would leave it minimised.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
