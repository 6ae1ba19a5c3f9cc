#include "app/ContentView.h"

#include "ads/OpenAd.h"
#include "app/AppConfigViewModel.h"
#include "app/AppScreens.h"
#include "core/InternetViewModel.h"
#include "app/MainView.h"
#include "app/SplashView.h"
#include "mail/MailViewModels.h"
#include "numbers/RequestViewModel.h"
#include "platform/AppLifecycle.h"
#include "ui/view/Binding.h"
#include "ui/indicators/CopiedView.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/view/Geometry.h"
#include "ui/navigation/FullSwipePopHelper.h"

#include <QStackedWidget>

namespace {

// Stands in for a screen that is not part of the app yet: the theme's background, nothing on it.
QWidget* emptyScreen()
{
    return new CustomBackgroundView(std::nullopt);
}

}  // namespace

ContentView::ContentView(QWidget* parent) : ContentView(ScreensFor(appScreens), parent) {}

ContentView::ContentView(Screens screens, QWidget* parent)
    : ContentView(ScreensFor([screens](ContentView&) { return screens; }), parent)
{
}

ContentView::ContentView(ScreensFor screens, QWidget* parent) : QWidget(parent)
{
    // The view models, in the order the rest of the app relies on: the hub's start-up begins
    // before the configuration downloads.
    m_requestVM = new RequestViewModel(this);
    m_internetVM = new InternetViewModel(this);
    m_copyVM = new CopyViewModel(this);
    m_tMailAlertVM = new TMailAlertViewModel(this);
    m_mailServiceVM = new MailServiceViewModel(this);  // loads the stored address once per process
    m_appConfigVM = new AppConfigViewModel(this);
    if (screens)
        m_screens = screens(*this);

    m_searchTerm = new State(QString(), this);
    m_splashIsPresented = new State(true, this);

    m_stack = new QWidget;
    // The root content is the page of a stack at the bottom; the splash and the toast lie over it.
    m_rootPages = new QStackedWidget(m_stack);
    view::fillParent(m_rootPages);
    showRootContent();

    auto* splash = new SplashView(m_requestVM, m_appConfigVM, Binding<bool>::of(m_splashIsPresented), m_stack);
    m_splash = splash;
    Binding<bool>::of(m_splashIsPresented).watch(this, [this] {
        if (!splashIsPresented() && m_splash)
            m_splash->deleteLater();
    });

    m_copied = new CopiedView(m_copyVM, m_stack);

    QWidget* conversation = m_screens.conversation ? m_screens.conversation() : emptyScreen();
    m_swipe = new FullSwipePopHelper(
        m_stack, conversation,
        Binding<bool>::of(m_requestVM, &RequestViewModel::conversation_isPresented,
                          &RequestViewModel::setConversation_isPresented, &RequestViewModel::conversation_isPresentedChanged),
        this);

    connect(m_requestVM, &RequestViewModel::currentCountryChanged, this, &ContentView::showRootContent);
    connect(m_requestVM, &RequestViewModel::currentNumberChanged, this,
            [this] { m_appConfigVM->setBannerTapped(false); });
    connect(m_appConfigVM, &AppConfigViewModel::scrapingConfigChanged, this, [this] {
        if (m_appConfigVM->scrapingConfig() && m_requestVM->countries().isEmpty())
            m_requestVM->fetchCountries();
    });
    // Every activation of the app, the first included, offers the app-open ad.
    connect(&platform::AppLifecycle::instance(), &platform::AppLifecycle::didBecomeActive, this,
            [] { OpenAd::shared().showAdIfAvailable(); });

    // Each layer takes the whole of what holds it: the swipe container this view, the root pages
    // and the splash the stack the container places.
    view::fillParent(m_swipe);
    view::fillParent(splash);
}

ContentView::~ContentView() = default;

QString ContentView::searchTerm() const
{
    return m_searchTerm->value().toString();
}

bool ContentView::splashIsPresented() const
{
    return m_splashIsPresented->value().toBool();
}

void ContentView::showRootContent()
{
    const bool main = m_requestVM->currentCountry().has_value();
    if (m_root && main == (qobject_cast<MainView*>(m_root) != nullptr))
        return;
    // The root goes once the event that replaced it has been handled: a tap inside it (the
    // first-run choice of a number) may be what replaces it.
    if (m_root) {
        m_rootPages->removeWidget(m_root);
        m_root->hide();
        m_root->deleteLater();
    }
    if (main) {
        m_root = new MainView(m_requestVM, m_appConfigVM, m_screens.tabs);
    } else {
        QWidget* chooser = m_screens.chooser ? m_screens.chooser(m_searchTerm) : emptyScreen();
        m_root = new CustomNavigationView(
            chooser, QStringLiteral("Phone Code or Country..."), QStringLiteral("Select Country"),
            [this] { m_searchTerm->setValue(QString()); },
            [this](const QString& text) { m_searchTerm->setValue(text); });
    }
    m_rootPages->addWidget(m_root);
    m_rootPages->setCurrentWidget(m_root);
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    onAppear();
}

void ContentView::onAppear()
{
    m_internetVM->checkConnection();
    m_requestVM->loadHistory([](const QList<History>&) {});
}
