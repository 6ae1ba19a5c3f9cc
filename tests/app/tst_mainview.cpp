// The tab bar: which tab a tap selects, which images the items show, the hub's selection driving
// the visible tab, the navigation stacks of EMail and Settings, and where code outside the view
// tree finds the screen on top.

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include "app/AppConfigViewModel.h"
#include "app/MainView.h"
#include "numbers/RequestViewModel.h"
#include "platform/Dispatch.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "support/Screenshot.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"

using platform::Remote;

Q_DECLARE_METATYPE(Tab)

namespace {

// The hub and the configuration holder with nothing to reach, and the tab bar in a shown window.
struct Fixture {
    explicit Fixture(TabScreens screens = {})
    {
        animation::setEnabled(false);
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        platform::UserDefaults::standard().clear();
        requestVM = std::make_unique<RequestViewModel>();
        appVM = std::make_unique<AppConfigViewModel>();
        window = std::make_unique<PhoneWindow>();
        view = new MainView(requestVM.get(), appVM.get(), std::move(screens));
        window->setRootView(view);
        window->show();
    }
    ~Fixture()
    {
        window.reset();
        for (int i = 0; i < 4; ++i)
            QCoreApplication::sendPostedEvents();
        // The store writes later; its folder goes with the fixture.
        platform::UserDefaults::standard().synchronize();
    }

    // The tabs whose items show their "_fill" image.
    QList<Tab> filled() const
    {
        QList<Tab> tabs;
        for (const MainView::TabInfo& info : MainView::tabs()) {
            const QString name = view->itemImageName(info.tag);
            if (name == info.imageName + QStringLiteral("_fill"))
                tabs << info.tag;
            else if (name != info.imageName)
                qWarning() << "unexpected image" << name;
        }
        return tabs;
    }

    QTemporaryDir dir;
    ConsoleCapture console;  // the failed start-up fetches print
    std::unique_ptr<RequestViewModel> requestVM;
    std::unique_ptr<AppConfigViewModel> appVM;
    std::unique_ptr<PhoneWindow> window;
    MainView* view = nullptr;
};

QString pageTitle(QWidget* page)
{
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    for (QLabel* label : labels) {
        if (!label->text().isEmpty())
            return label->text();
    }
    return {};
}

}  // namespace

class TestMainView : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing leaves the machine: every fetch meets a closed local port.
        for (Remote remote : {Remote::ConfigServer, Remote::FirstSite, Remote::SecondSite, Remote::ConnectivityProbe})
            QVERIFY(platform::RemoteAddresses::set(remote, QStringLiteral("http://127.0.0.1:9")));
    }
    void cleanupTestCase() { platform::RemoteAddresses::reset(); }

    // The tabs in order, with a plain page showing each title until the screens are built. A
    // tab's page is made when the tab is first shown, the selected one with the view.
    void tabsInOrder()
    {
        Fixture f;
        for (Tab tab : {Tab::tMail, Tab::fakeGenerator, Tab::profile})
            QVERIFY(!f.view->screen(tab) && !f.view->page(tab));
        const QList<Tab> order{Tab::home, Tab::tMail, Tab::fakeGenerator, Tab::profile};
        const QStringList titles{"Messages", "EMail", "Identity", "Settings"};
        const QStringList images{"ic_chat", "ic_email", "ic_id_card", "ic_settings"};
        QCOMPARE(MainView::tabs().size(), order.size());
        int previousX = -1;
        for (int i = 0; i < order.size(); ++i) {
            const MainView::TabInfo& info = MainView::tabs().at(i);
            QCOMPARE(info.tag, order[i]);
            QCOMPARE(info.title, titles[i]);
            QCOMPARE(info.imageName, images[i]);
            QAbstractButton* item = f.view->tabItem(info.tag);
            QCOMPARE(item->text(), titles[i]);
            QVERIFY(item->x() > previousX);
            previousX = item->x();
            f.requestVM->setSelectedTab(info.tag);
            QCOMPARE(pageTitle(f.view->screen(info.tag)), titles[i]);
            // EMail and Settings stand in navigation stacks, the others do not.
            const bool stacked = qobject_cast<NavigationStack*>(f.view->page(info.tag)) != nullptr;
            QCOMPARE(stacked, info.tag == Tab::tMail || info.tag == Tab::profile);
        }
        QCOMPARE(f.view->tabBar()->height(), MainView::kTabBarHeight);
        QCOMPARE(f.view->tabBar()->geometry().bottom(), f.view->rect().bottom());
        f.requestVM->setSelectedTab(Tab::home);
        QCOMPARE(f.view->visiblePage(), f.view->page(Tab::home));
        QCOMPARE(f.view->page(Tab::community), nullptr);
    }

    // Each factory runs once, when its tab is first shown; the screen then stays through the
    // switches.
    void screensAreMadeWhenFirstShown()
    {
        QMap<Tab, int> made;
        TabScreens screens;
        const auto counted = [&made](Tab tab, const QString& title) {
            return [&made, tab, title] {
                ++made[tab];
                return new QLabel(title);
            };
        };
        screens.home = counted(Tab::home, QStringLiteral("Messages"));
        screens.tMail = counted(Tab::tMail, QStringLiteral("EMail"));
        screens.fakeGenerator = counted(Tab::fakeGenerator, QStringLiteral("Identity"));
        screens.profile = counted(Tab::profile, QStringLiteral("Settings"));
        Fixture f(screens);
        QCOMPARE(made, (QMap<Tab, int>{{Tab::home, 1}}));
        f.requestVM->setSelectedTab(Tab::fakeGenerator);
        QVERIFY(f.view->screen(Tab::fakeGenerator)->isVisible());
        f.requestVM->setSelectedTab(Tab::community);  // no tab: the last page stays
        f.requestVM->setSelectedTab(Tab::home);
        f.requestVM->setSelectedTab(Tab::fakeGenerator);
        QCOMPARE(made, (QMap<Tab, int>{{Tab::home, 1}, {Tab::fakeGenerator, 1}}));
        QVERIFY(!f.view->screen(Tab::tMail));
    }

    void tapSelects_data()
    {
        QTest::addColumn<Tab>("tab");
        QTest::newRow("Messages") << Tab::home;
        QTest::newRow("EMail") << Tab::tMail;
        QTest::newRow("Identity") << Tab::fakeGenerator;
        QTest::newRow("Settings") << Tab::profile;
    }
    // A tap sets the hub's selection; only that item shows its filled image, in the accent
    // colour, and only its page is on screen.
    void tapSelects()
    {
        QFETCH(Tab, tab);
        Fixture f;
        // Start somewhere else, so every row is a real change.
        f.requestVM->setSelectedTab(tab == Tab::profile ? Tab::home : Tab::profile);
        QTest::mouseClick(f.view->tabItem(tab), Qt::LeftButton);
        QCOMPARE(f.requestVM->selectedTab(), tab);
        QCOMPARE(f.filled(), QList<Tab>{tab});
        for (const MainView::TabInfo& info : MainView::tabs()) {
            QWidget* page = f.view->page(info.tag);  // none for a tab never shown
            QCOMPARE(page && page->isVisible(), info.tag == tab);
        }
        QCOMPARE(f.view->selectedView(), f.view->page(tab));
        QCOMPARE(f.view->page(tab)->geometry(), QRect(0, 0, f.view->width(), f.view->height() - MainView::kTabBarHeight));
    }

    // The hub's selection drives the tabs; a tag no tab carries shows every item unfilled and
    // leaves the last page on screen.
    void selectionFollowsTheHub()
    {
        Fixture f;
        f.requestVM->setSelectedTab(Tab::fakeGenerator);
        QCOMPARE(f.filled(), QList<Tab>{Tab::fakeGenerator});
        QVERIFY(f.view->page(Tab::fakeGenerator)->isVisible());
        QVERIFY(!f.view->page(Tab::home)->isVisible());

        f.requestVM->setSelectedTab(Tab::community);
        QCOMPARE(f.filled(), QList<Tab>{});
        QCOMPARE(f.view->selectedView(), nullptr);
        QCOMPARE(f.view->visiblePage(), f.view->page(Tab::fakeGenerator));
        QVERIFY(f.view->page(Tab::fakeGenerator)->isVisible());
        QCOMPARE(application::topViewController(f.view), f.view);

        f.requestVM->setSelectedTab(Tab::home);
        QCOMPARE(f.filled(), QList<Tab>{Tab::home});
        QVERIFY(f.view->page(Tab::home)->isVisible());
        QVERIFY(!f.view->page(Tab::fakeGenerator)->isVisible());
    }

    // Code outside the view tree finds the screen on top through the tab bar and into the
    // selected tab's navigation stack.
    void topViewControllerFollowsTheStack()
    {
        QPointer<QWidget> mail;
        TabScreens screens;
        screens.tMail = [&mail] { return mail = new QLabel(QStringLiteral("Inbox")); };
        Fixture f(screens);
        QCOMPARE(application::topViewController(f.view), f.view->screen(Tab::home));

        f.requestVM->setSelectedTab(Tab::tMail);
        QCOMPARE(f.view->screen(Tab::tMail), mail.data());
        QCOMPARE(application::topViewController(f.view), mail.data());
        auto* stack = qobject_cast<NavigationStack*>(f.view->page(Tab::tMail));
        QVERIFY(stack);
        QCOMPARE(NavigationStack::enclosing(mail), stack);
        auto* detail = new QLabel(QStringLiteral("A mail"));
        stack->push(detail, QStringLiteral("From Orbix"));
        QCOMPARE(application::topViewController(f.view), detail);

        // The tab keeps its stack while another one is shown.
        f.requestVM->setSelectedTab(Tab::profile);
        QCOMPARE(application::topViewController(f.view), f.view->screen(Tab::profile));
        f.requestVM->setSelectedTab(Tab::tMail);
        QCOMPARE(application::topViewController(f.view), detail);
        QCOMPARE(stack->depth(), 2);
    }

    void screenshots()
    {
        if (screenshot::folder().isEmpty())
            QSKIP("FERROW_SCREENSHOTS is not set");
        Fixture f;
        for (const MainView::TabInfo& info : MainView::tabs()) {
            f.requestVM->setSelectedTab(info.tag);
            screenshot::save(f.window.get(), QStringLiteral("tabbar-") + info.title.toLower());
        }
        setAppearance(Appearance::Dark);
        {
            Fixture dark;
            dark.requestVM->setSelectedTab(Tab::profile);
            screenshot::save(dark.window.get(), QStringLiteral("tabbar-settings-dark"));
        }
        setAppearance(Appearance::Light);
    }
};

QTEST_MAIN(TestMainView)
#include "tst_mainview.moc"
