#include "app/ContentView.h"

#include <QResizeEvent>

#include "ads/OpenAd.h"
#include "app/AppConfigViewModel.h"
#include "app/InternetViewModel.h"
#include "app/MainView.h"
#include "app/SplashView.h"
#include "mail/MailViewModels.h"
#include "numbers/RequestViewModel.h"
#include "platform/AppLifecycle.h"
#include "ui/Binding.h"
#include "ui/CopiedView.h"
#include "ui/CopyViewModel.h"
#include "ui/CustomBackgroundView.h"
#include "ui/CustomNavigationView.h"
#include "ui/FullSwipePopHelper.h"

namespace {

// Stands in for a screen that is not part of the app yet: the theme's background, nothing on it.
QWidget* emptyScreen()
{
    return new CustomBackgroundView(std::nullopt);
}

}  // namespace

ContentView::ContentView(QWidget* parent) : ContentView(Screens{}, parent) {}

ContentView::ContentView(Screens screens, QWidget* parent) : QWidget(parent), m_screens(std::move(screens))
{
    // The view models, in the order the rest of the app relies on: the hub's start-up begins
    // before the configuration downloads.
    m_requestVM = new RequestViewModel(this);
    m_internetVM = new InternetViewModel(this);
    m_copyVM = new CopyViewModel(this);
    m_tMailAlertVM = new TMailAlertViewModel(this);
    m_mailServiceVM = new MailServiceViewModel(this);  // loads the stored address once per process
    m_appConfigVM = new AppConfigViewModel(this);

    m_searchTerm = new State(QString(), this);
    m_splashIsPresented = new State(true, this);

    m_stack = new QWidget;
    showRootContent();

    auto* splash = new SplashView(m_requestVM, m_appConfigVM, Binding<bool>::of(m_splashIsPresented), m_stack);
    m_splash = splash;
    Binding<bool>::of(m_splashIsPresented).watch(this, [this] {
        if (!splashIsPresented() && m_splash)
            m_splash->deleteLater();
    });

    m_copied = new CopiedView(m_copyVM, m_stack);

    QWidget* conversation = m_screens.conversation ? m_screens.conversation() : emptyScreen();
    m_swipe = new FullSwipePopHelper(m_stack, conversation,
                                     Binding<bool>::property(m_requestVM, "conversation_isPresented"), this);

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

    m_stack->installEventFilter(this);
    layoutLayers();
}

ContentView::~ContentView() = default;

bool ContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_stack && event->type() == QEvent::Resize)
        layoutLayers();
    return QWidget::eventFilter(watched, event);
}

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
    if (m_root && main == m_rootIsMain)
        return;
    delete m_root;
    if (main) {
        m_root = new MainView(m_requestVM, m_appConfigVM, m_stack);
    } else {
        QWidget* chooser = m_screens.chooser ? m_screens.chooser(m_searchTerm) : emptyScreen();
        m_root = new CustomNavigationView(
            chooser, QStringLiteral("Phone Code or Country..."), QStringLiteral("Select Country"),
            [this] { m_searchTerm->setValue(QString()); },
            [this](const QString& text) { m_searchTerm->setValue(text); }, m_stack);
    }
    m_rootIsMain = main;
    m_root->setGeometry(m_stack->rect());
    m_root->lower();
    m_root->show();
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

void ContentView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutLayers();
}

void ContentView::layoutLayers()
{
    m_swipe->setGeometry(rect());
    // The swipe container places the stack; the layers inside it follow the stack's size.
    const QRect inner = m_stack->rect();
    if (inner.isEmpty())
        return;
    if (m_root)
        m_root->setGeometry(inner);
    if (m_splash)
        m_splash->setGeometry(inner);
}
