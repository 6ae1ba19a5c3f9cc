#include "app/MainView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "ads/NativeAdView_XMARK.h"
#include "app/AppConfigViewModel.h"
#include "numbers/RequestViewModel.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/accessibility/Focus.h"
#include "ui/assets/Assets.h"
#include "ui/effects/CustomBackgroundView.h"
#include "core/Fonts.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/text/PlainLabel.h"
#include "ui/view/Appearance.h"
#include "core/Theme.h"

namespace {

constexpr QSize kIconSize{24, 24};
constexpr int kIconTop = 6;
constexpr int kTitleTop = 33;
constexpr int kTitleHeight = 12;
constexpr qreal kTitleSize = 10;

const QString kFillSuffix = QStringLiteral("_fill");

// The bar's material: nearly opaque, the way a phone's tab bar looks over plain content.
const AppearanceColor kBarColor{QColor(249, 249, 249, 240), QColor(22, 22, 22, 240)};
const AppearanceColor kHairlineColor{QColor(0, 0, 0, 77), QColor(255, 255, 255, 38)};

// What stands in a tab until its screen is built: the tab's title on the theme background.
QWidget* placeholderScreen(const QString& title)
{
    auto* page = new CustomBackgroundView(std::nullopt);
    auto* column = new QVBoxLayout(page);
    auto* label = new PlainLabel(title, page);
    label->setFont(styleFont(TextStyle::Title2));
    label->setAlignment(Qt::AlignCenter);
    view::keepTextColor(label, [] { return systemColors().label.resolved(); });
    column->addWidget(label);
    return page;
}

}  // namespace

namespace mainview_detail {

// One item of the tab bar: the icon, drawn as a template in the item's colour, over the title.
// Readers take it for a tab of the bar's tab list, marked selected while its tab is. The keyboard
// reaches it through its bar (one tab stop for the whole bar, the arrow keys between the items);
// Space or Enter selects it. A ring in the accent colour shows where the focus is.
class TabBarItem : public QAbstractButton {
public:
    TabBarItem(const QString& title, TabBar* bar);

    const QString& imageName() const { return m_imageName; }

    void setLook(const QString& imageName, const QColor& color)
    {
        if (imageName == m_imageName && color == m_color)
            return;
        m_imageName = imageName;
        m_color = color;
        m_icon = QImage();
        update();
    }

    QSize sizeHint() const override { return {64, MainView::kTabBarHeight}; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        a11y::paintFocusRing(p, this, QRectF(rect()).adjusted(3, 3, -3, -3), kFocusRadius,
                                 themeColors().accentColor.resolved());
        if (isDown())
            p.setOpacity(0.6);
        // Drawn at twice the size at least, so the icon stays sharp in a picture taken at a
        // higher density than the screen's.
        const qreal dpr = std::max<qreal>(devicePixelRatioF(), 2);
        if (m_icon.isNull() || m_icon.devicePixelRatio() != dpr) {
            m_icon = assets::tintedImage(m_imageName, kIconSize, dpr, m_color);
        }
        p.drawImage(QRectF(QPointF((width() - kIconSize.width()) / 2.0, kIconTop), QSizeF(kIconSize)), m_icon);
        p.setPen(m_color);
        p.setFont(font());
        p.drawText(QRect(0, kTitleTop, width(), kTitleHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                   fontMetrics().elidedText(text(), Qt::ElideRight, width()));
    }

private:
    static constexpr qreal kFocusRadius = 8;

    TabBar* m_bar;
    QString m_imageName;
    QColor m_color;
    QImage m_icon;
};

// The bar under the tabs: the items side by side, each as wide as the others, on the bar's
// material with a hairline along its top. Readers take it for a tab list. Tab reaches it once: at
// the item that has been focused last, or else the selected one (the first while none is).
class TabBar : public QWidget {
public:
    explicit TabBar(QWidget* parent) : QWidget(parent)
    {
        setFixedHeight(MainView::kTabBarHeight);
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(0, 0, 0, 0);
        m_row->setSpacing(0);
        a11y::setRole(this, QAccessible::PageTabList);
        a11y::name(this, QObject::tr("Tab Bar"));
    }

    void addItem(TabBarItem* item)
    {
        m_row->addWidget(item, 1);
        m_items.append(item);
    }

    // Makes `item` the bar's one tab stop.
    void setTabStop(TabBarItem* item)
    {
        for (TabBarItem* each : std::as_const(m_items))
            each->setFocusPolicy(each == item ? Qt::TabFocus : Qt::NoFocus);
    }

    // The tab stop follows the selection, unless an item holds the focus: then it stays there.
    void followSelection(TabBarItem* selected)
    {
        for (TabBarItem* item : std::as_const(m_items)) {
            if (item->hasFocus())
                return;
        }
        setTabStop(selected ? selected : m_items.value(0));
    }

    // Moves the focus `steps` items on from `from` (backwards when negative), going round at the
    // ends.
    void moveFocus(TabBarItem* from, int steps)
    {
        const qsizetype count = m_items.size();
        focusAt(((m_items.indexOf(from) + steps) % count + count) % count);
    }

    // Moves the focus to the item at `index`; -1 for the last one.
    void focusAt(qsizetype index)
    {
        TabBarItem* target = index < 0 ? m_items.last() : m_items.at(index);
        setTabStop(target);
        target->setFocus(Qt::OtherFocusReason);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), kBarColor.resolved());
        p.fillRect(QRectF(0, 0, width(), 1.0 / devicePixelRatioF()), kHairlineColor.resolved());
    }

private:
    QHBoxLayout* m_row = nullptr;
    QList<TabBarItem*> m_items;
};

TabBarItem::TabBarItem(const QString& title, TabBar* bar) : QAbstractButton(bar), m_bar(bar)
{
    setText(title);
    setFont(systemFont(kTitleSize, QFont::Medium));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);  // the bar decides which item is its tab stop
    a11y::setRole(this, QAccessible::PageTab);
    a11y::name(this, title);
}

void TabBarItem::keyPressEvent(QKeyEvent* event)
{
    // Left and right as the items stand on screen, also in a right-to-left layout.
    const int forward = isRightToLeft() ? -1 : 1;
    switch (event->key()) {
    case Qt::Key_Right:
        m_bar->moveFocus(this, forward);
        break;
    case Qt::Key_Left:
        m_bar->moveFocus(this, -forward);
        break;
    case Qt::Key_Home:
        m_bar->focusAt(0);
        break;
    case Qt::Key_End:
        m_bar->focusAt(-1);
        break;
    default:
        QAbstractButton::keyPressEvent(event);  // Space presses; Return and Enter too (the app's key rule)
        return;
    }
    event->accept();
}

void TabBarItem::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    m_bar->setTabStop(this);
}

}  // namespace mainview_detail

using mainview_detail::TabBar;
using mainview_detail::TabBarItem;

const QList<MainView::TabInfo>& MainView::tabs()
{
    static const QList<TabInfo> list{
        {Tab::home, QStringLiteral("Messages"), QStringLiteral("ic_chat"), false},
        {Tab::tMail, QStringLiteral("EMail"), QStringLiteral("ic_email"), true},
        {Tab::fakeGenerator, QStringLiteral("Identity"), QStringLiteral("ic_id_card"), false},
        {Tab::profile, QStringLiteral("Settings"), QStringLiteral("ic_settings"), true},
    };
    return list;
}

MainView::MainView(RequestViewModel* requestVM, AppConfigViewModel* appVM, QWidget* parent)
    : MainView(requestVM, appVM, TabScreens{}, parent)
{
}

MainView::MainView(RequestViewModel* requestVM, AppConfigViewModel* appVM, TabScreens screens, QWidget* parent)
    : QWidget(parent), m_requestVM(requestVM), m_appVM(appVM)
{
    const auto factoryFor = [&screens](Tab tab) -> const std::function<QWidget*()>& {
        switch (tab) {
        case Tab::home:
            return screens.home;
        case Tab::tMail:
            return screens.tMail;
        case Tab::fakeGenerator:
            return screens.fakeGenerator;
        case Tab::profile:
        case Tab::community:
            break;
        }
        return screens.profile;
    };

    // The tabs' pages over the bar: one page shows at a time.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);
    m_tabBar = new TabBar(this);
    column->addWidget(m_tabBar);
    for (const TabInfo& info : tabs()) {
        Entry e{info, factoryFor(info.tag)};
        e.item = new TabBarItem(info.title, m_tabBar);
        m_tabBar->addItem(e.item);
        const Tab tag = info.tag;
        connect(e.item, &QAbstractButton::clicked, this, [this, tag] {
            if (m_requestVM)
                m_requestVM->setSelectedTab(tag);
        });
        m_entries.append(e);
    }
    // The full-screen native ad stands over the tabs and the tab bar.
    if (m_appVM)
        new FullScreenAdOverlay(this, m_appVM->adContext());

    if (m_requestVM)
        connect(m_requestVM, &RequestViewModel::selectedTabChanged, this, &MainView::refresh);
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

MainView::~MainView() = default;

const MainView::Entry* MainView::entry(Tab tab) const
{
    for (const Entry& e : m_entries) {
        if (e.info.tag == tab)
            return &e;
    }
    return nullptr;
}

QWidget* MainView::builtPage(Tab tab)
{
    auto it = std::find_if(m_entries.begin(), m_entries.end(), [tab](const Entry& e) { return e.info.tag == tab; });
    if (it == m_entries.end())
        return nullptr;
    Entry& e = *it;
    if (!e.page) {
        e.screen = e.make ? e.make() : nullptr;
        if (!e.screen)
            e.screen = placeholderScreen(e.info.title);
        e.page = e.info.inNavigationStack ? new NavigationStack(e.screen, std::nullopt) : e.screen;
        m_pages->addWidget(e.page);
        // Qt puts a widget made now at the end of the window's focus chain, after the bar, and
        // picks a first focus along that chain by itself (when the window becomes active, when a
        // page goes). The page stands above the bar, so its controls go first, right after the
        // pages' own container (which holds a Tab stop's policy only while Qt's setTabOrder is
        // told so). Tab itself follows the screen (a11y::moveTabFocus).
        const Qt::FocusPolicy policy = m_pages->focusPolicy();
        m_pages->setFocusPolicy(Qt::TabFocus);
        QWidget* previous = m_pages;
        for (QWidget* w : e.page->findChildren<QWidget*>()) {
            if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && !w->focusProxy()) {
                QWidget::setTabOrder(previous, w);
                previous = w;
            }
        }
        m_pages->setFocusPolicy(policy);
    }
    return e.page;
}

QWidget* MainView::selectedView() const
{
    const Entry* e = m_requestVM ? entry(m_requestVM->selectedTab()) : nullptr;
    return e ? e->page : nullptr;
}

QWidget* MainView::page(Tab tab) const
{
    const Entry* e = entry(tab);
    return e ? e->page : nullptr;
}

QWidget* MainView::screen(Tab tab) const
{
    const Entry* e = entry(tab);
    return e ? e->screen : nullptr;
}

QWidget* MainView::tabBar() const
{
    return m_tabBar;
}

QAbstractButton* MainView::tabItem(Tab tab) const
{
    const Entry* e = entry(tab);
    return e ? e->item : nullptr;
}

QString MainView::itemImageName(Tab tab) const
{
    const Entry* e = entry(tab);
    return e ? e->item->imageName() : QString();
}

void MainView::refresh()
{
    const Tab selected = m_requestVM ? m_requestVM->selectedTab() : Tab::home;
    const QColor accent = themeColors().accentColor.resolved();
    const QColor gray = systemColors().gray.resolved();
    TabBarItem* selectedItem = nullptr;
    for (const Entry& e : std::as_const(m_entries)) {
        const bool isSelected = e.info.tag == selected;
        e.item->setLook(isSelected ? e.info.imageName + kFillSuffix : e.info.imageName, isSelected ? accent : gray);
        a11y::setSelected(e.item, isSelected);
        if (isSelected)
            selectedItem = e.item;
    }
    m_tabBar->followSelection(selectedItem);

    // A tag that no tab carries leaves the last page on screen (the first one at the start).
    QWidget* next = builtPage(selected);
    if (!next)
        next = m_visiblePage ? m_visiblePage : builtPage(m_entries.first().info.tag);
    if (next != m_visiblePage) {
        // A tab chosen from inside the page that goes (a number taken in Settings shows Messages):
        // the keyboard's focus goes to the first control of the page that comes, not wherever Qt's
        // focus chain leads. Chosen on the tab bar, the focus stays on the bar.
        QWidget* focus = QApplication::focusWidget();
        const bool focusLeaves = focus && m_visiblePage && m_visiblePage->isAncestorOf(focus);
        m_visiblePage = next;
        m_pages->setCurrentWidget(next);
        if (focusLeaves)
            a11y::handFocus(nullptr, next);
    }
    m_tabBar->update();
    update();
}

void MainView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), themeColors().background.resolved());
}
