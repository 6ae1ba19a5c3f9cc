#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

#include "core/Tab.h"
#include "ui/navigation/PhoneWindow.h"

class AppConfigViewModel;
class QAbstractButton;
class QStackedWidget;
class RequestViewModel;

namespace mainview_detail {
class TabBar;
class TabBarItem;
}  // namespace mainview_detail

// The screens of the four tabs; each factory makes a new one. A factory left empty gives a plain
// page with the tab's title in its place.
struct TabScreens {
    std::function<QWidget*()> home;           // Messages
    std::function<QWidget*()> tMail;          // EMail, shown in a navigation stack
    std::function<QWidget*()> fakeGenerator;  // Identity
    std::function<QWidget*()> profile;        // Settings, shown in a navigation stack
};

// The app's main screen once a country has been chosen: the four tabs Messages, EMail, Identity
// and Settings over a tab bar at the bottom. The selected tab is the numbers hub's `selectedTab`:
// a tap on a tab item sets it, and whoever sets it switches the visible tab. A value no tab
// carries (Tab::community) shows every item unselected and leaves the last page on screen.
//
// Each item shows its icon over its title; the icon is the bundled image of the tab's base name,
// or of the base name followed by "_fill" while the tab is selected, drawn as a template in the
// accent colour (selected) or grey. A tab's screen is made when the tab is first shown (the
// selected one with the view), so a tab never shown asks nothing of the network or the ad
// service; once made, it keeps its state while the user switches tabs.
//
// Readers meet the bar as a tab list of four tabs, the selected one marked. For the keyboard the
// bar is one tab stop (the selected tab, or the one focused last); the arrow keys, Home and End
// move between the tabs and Space or Enter selects the focused one.
class MainView : public QWidget, public TabContainer {
    Q_OBJECT
public:
    static constexpr int kTabBarHeight = 49;

    struct TabInfo {
        Tab tag;
        QString title;
        QString imageName;  // the base name, without "_fill"
        bool inNavigationStack;
    };
    // The tabs in display order.
    static const QList<TabInfo>& tabs();

    MainView(RequestViewModel* requestVM, AppConfigViewModel* appVM, QWidget* parent = nullptr);
    MainView(RequestViewModel* requestVM, AppConfigViewModel* appVM, TabScreens screens, QWidget* parent = nullptr);
    ~MainView() override;

    // The selected tab's page, or null while no tab is selected.
    QWidget* selectedView() const override;
    // A tab's page: its navigation stack for EMail and Settings, else its screen. Null for a tag
    // that no tab carries, and for a tab not shown yet.
    QWidget* page(Tab tab) const;
    // A tab's screen as its factory made it; null until the tab is first shown.
    QWidget* screen(Tab tab) const;
    // The page on screen.
    QWidget* visiblePage() const { return m_visiblePage; }

    QWidget* tabBar() const;
    QAbstractButton* tabItem(Tab tab) const;
    // The image a tab's item shows now.
    QString itemImageName(Tab tab) const;

    // Re-applies the selection and the colours of the appearance in force.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Entry {
        TabInfo info;
        std::function<QWidget*()> make;
        QWidget* screen = nullptr;
        QWidget* page = nullptr;
        mainview_detail::TabBarItem* item = nullptr;
    };
    const Entry* entry(Tab tab) const;
    // The tab's page, made now if it has not been.
    QWidget* builtPage(Tab tab);

    QPointer<RequestViewModel> m_requestVM;
    QPointer<AppConfigViewModel> m_appVM;  // for the full-screen ad overlay
    QList<Entry> m_entries;
    QStackedWidget* m_pages = nullptr;  // the tabs' pages, the visible one on top
    mainview_detail::TabBar* m_tabBar = nullptr;
    QWidget* m_visiblePage = nullptr;
};
