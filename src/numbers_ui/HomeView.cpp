/*
 * Builds and runs the Messages tab: a header holding the current number's card and a house-ad
 * slot, and a HomePanel whose painted top edge is raised behind the chosen StackTabButton. Under
 * the tabs, a stacked list area switches between the loader, an empty page and HomeMessagesView,
 * and an optional banner shares that area's grid cell. The layout type and the limit-alert flag
 * live in two State objects owned by the view, and HomeMessagesView reaches them through Bindings.
 * A change to the layout, the hub's country or messages, connectivity, the ad configuration or the
 * appearance runs refresh(), which recomputes visibility, panel shape, tab selection and the shown
 * page from current state alone. Message fetches come from appearing, the repeating tick, a new
 * current number and the offline overlay's retry.
 */
#include "numbers_ui/HomeView.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "ui/onscreen/RepeatingTick.h"
#include "ads/LocalBannerView.h"
#include "core/Fonts.h"
#include "core/InternetViewModel.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/CardFrame.h"
#include "numbers_ui/CentredPage.h"
#include "numbers_ui/HomeMessagesView.h"
#include "numbers_ui/NumberPrompts.h"
#include "numbers_ui/PhoneCardView.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/effects/CustomBackgroundView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/media/LottieView.h"
#include "ui/motion/Motion.h"
#include "ui/effects/Shapes.h"
#include "ui/prompts/SystemPrompts.h"

namespace {

QString stackTitle(MessageStackType type)
{
    return type == MessageStackType::RECENT ? QObject::tr("Recent") : QObject::tr("Senders");
}

// The panel under the header: the background colour in a bar whose top edge is raised behind the
// chosen tab.
class HomePanel : public QWidget {
public:
    explicit HomePanel(QWidget* parent = nullptr) : QWidget(parent)
    {
        view::followAppearance(this, [this] { update(); });
    }

    // Equal values return early, so refresh() can call this freely without repainting.
    void setValue(double value)
    {
        if (value == m_value)
            return;
        m_value = value;
        update();
    }
    double value() const { return m_value; }
    // The same path is filled in paintEvent and blurred for HomeView's panel shadow, so the panel
    // and its shadow always share one outline.
    QPainterPath shape() const { return MainHomeShape{m_value}.path(QRectF(rect())); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape(), themeColors().background.resolved());
    }

private:
    // Starts at 1, the Senders value, matching the initial SENDERS state, so the first refresh()
    // finds nothing to change.
    double m_value = 1;
};

}  // namespace

// ---- StackTabButton

StackTabButton::StackTabButton(MessageStackType type, const QString& title, QWidget* parent)
    : QAbstractButton(parent), m_type(type)
{
    setText(title);
    setFont(systemFont(18, QFont::Light));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(int(MainHomeShape::tabHeight));
    a11y::setRole(this, QAccessible::PageTab);
    a11y::setSelected(this, false);
    view::followAppearance(this, [this] { update(); });
}

void StackTabButton::setSelected(bool selected)
{
    // Returning on an unchanged state keeps a repeated refresh() from restarting the spring.
    if (selected == m_selected)
        return;
    m_selected = selected;
    a11y::setSelected(this, selected);
    // The spring runs from the current m_selection towards 1 or 0; each step writes the
    // intermediate value and repaints, which is what titleColor() blends on.
    animation::spring(this, "selection", m_selection, selected ? 1.0 : 0.0, [this](const QVariant& v) {
        m_selection = v.toDouble();
        update();
    });
}

QColor StackTabButton::titleColor() const
{
    const QColor chosen = themeColors().labelColor.resolved();
    // Clamped so that any value outside 0..1 during the animation cannot push the colour past
    // white or past the label colour.
    const qreal t = std::clamp<qreal>(m_selection, 0, 1);
    // Linear blend from white (1) towards the label colour: with t = 0.5 and a red of 0.2, the
    // result is 1 + (0.2 − 1) × 0.5 = 0.6.
    const auto mix = [t](float other, float c) { return other + (c - other) * float(t); };
    return QColor::fromRgbF(mix(1, chosen.redF()), mix(1, chosen.greenF()), mix(1, chosen.blueF()),
                            mix(1, chosen.alphaF()));
}

void StackTabButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    if (isDown())
        p.setOpacity(0.6);
    p.setPen(titleColor());
    p.setFont(font());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    // The focus ring is inset 8 points at the sides and 6 at top and bottom, with a corner radius
    // of 8.
    a11y::paintFocusRing(p, this, QRectF(rect()).adjusted(8, 6, -8, -6), 8, themeColors().accentColor.resolved());
}

void StackTabButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
        // To the neighbouring tab of the row.
        for (QObject* sibling : parentWidget()->children()) {
            auto* tab = qobject_cast<StackTabButton*>(sibling);
            // Left takes the first sibling tab lying further left, and Right the first one not
            // further left. With two tabs this is the other tab; at the row's end nothing matches
            // and focus stays put.
            if (tab && tab != this && (tab->x() < x()) == (event->key() == Qt::Key_Left)) {
                tab->setFocus(Qt::TabFocusReason);
                break;
            }
        }
        // The arrow key is consumed whether or not focus moved, so it goes no further.
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// ---- HomeView

HomeView::HomeView(NumbersEnvironment env, QWidget* parent) : QWidget(parent), m_env(std::move(env))
{
    // The layout is stored as its raw value; messagesStackType() maps it back.
    m_stackType = new State(rawValue(MessageStackType::SENDERS), this);
    m_showLimitAlert = new State(false, this);

    m_content = new QWidget(this);
    view::fillParent(m_content);
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The header: the current number's card and the house-ad card.
    m_header = new QWidget;
    auto* header = new QVBoxLayout(m_header);
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(kHeaderSpacing);
    m_phoneCard = new PhoneCardView(m_env.requestVM, m_env.copyVM);
    header->addWidget(m_phoneCard);
    m_houseAdSlot = new QWidget;
    auto* slot = new QVBoxLayout(m_houseAdSlot);
    slot->setContentsMargins(int(horizontalPadding), 0, int(horizontalPadding), 8);
    m_houseAd = new LocalBannerView(m_env.ads);
    slot->addWidget(m_houseAd);
    header->addWidget(m_houseAdSlot);
    column->addWidget(m_header);

    // The panel: the two tabs, the list area and the banner.
    auto* panel = new HomePanel;
    m_panel = panel;
    auto* panelColumn = new QVBoxLayout(m_panel);
    panelColumn->setContentsMargins(0, 0, 0, 0);
    panelColumn->setSpacing(0);
    auto* tabRow = new QWidget;
    a11y::setRole(tabRow, QAccessible::PageTabList);
    a11y::name(tabRow, tr("Layout"));
    auto* tabs = new QHBoxLayout(tabRow);
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->setSpacing(0);
    for (MessageStackType type : allMessageStackTypes()) {
        auto* tab = new StackTabButton(type, stackTitle(type));
        // Clicks go through selectStackType() rather than setting the state directly, so every tap
        // also counts towards the pop-up ad.
        connect(tab, &QAbstractButton::clicked, this, [this, type] { selectStackType(type); });
        // A stretch of 1 on each tab splits the row evenly.
        tabs->addWidget(tab, 1);
        m_tabs.append(tab);
    }
    panelColumn->addWidget(tabRow);

    auto* listArea = new QWidget;
    m_listArea = listArea;
    m_listPages = new QStackedLayout(listArea);
    m_loader = new LottieView(QStringLiteral("message_loader"), 1.0, LottieLoopMode::loop());
    m_loader->setFixedSize(kLoaderSize);
    a11y::name(m_loader, tr("Loading messages"));
    auto* strip = new CustomBackgroundView(std::nullopt, m_loader);
    // The strip lies across the loader's bottom kLoaderStrip points: for 340×180 and 20, it sits
    // at y 160 and is 340 wide.
    strip->setGeometry(0, kLoaderSize.height() - kLoaderStrip, kLoaderSize.width(), kLoaderStrip);
    m_loaderPage = centredPage(m_loader, 0);
    m_listPages->addWidget(m_loaderPage);
    m_emptyPage = new QWidget;
    m_listPages->addWidget(m_emptyPage);
    // The binding's getter reads the State, its setter writes the raw value, and its watcher
    // connects valueChanged with the listener as context, so the connection ends when the listener
    // is destroyed.
    m_messages = new HomeMessagesView(m_env, Binding<MessageStackType>(
                                                 [this] { return messagesStackType(); },
                                                 [this](const MessageStackType& type) { m_stackType->setValue(rawValue(type)); },
                                                 [this](QObject* listener, std::function<void()> onChange) {
                                                     QObject::connect(m_stackType, &State::valueChanged, listener,
                                                                      std::move(onChange));
                                                 }),
                                      Binding<bool>::of(m_showLimitAlert));
    // refresh() picks pages by widget pointer, so the order in which they are added here carries
    // no meaning.
    m_listPages->addWidget(m_messages);
    // The anchored banner stands over the list, at its foot: the list reaches the tab bar, and
    // the banner, once it has risen, covers its last 60 points.
    auto* listCell = new QGridLayout;
    listCell->setContentsMargins(0, 0, 0, 0);
    listCell->addWidget(listArea, 0, 0);
    // makeBanner may return null; in that case the list has no overlay and no bars.
    m_banner = m_env.makeBanner();
    if (m_banner) {
        listCell->addWidget(m_banner, 0, 0);
        // A bar over both lists, like a header: the keyboard's focus is scrolled clear of it.
        view::setBarsOver(m_messages->sendersList(), {m_banner});
        view::setBarsOver(m_messages->recentList(), {m_banner});
    }
    panelColumn->addLayout(listCell, 1);
    column->addWidget(m_panel, 1);

    // Over everything while offline with nothing to show.
    m_offline = m_env.makeOfflineOverlay(this, [this] { onTryAgain(); });

    // Lowering the flag fires this watcher again, but presentLimitAlertIfAsked returns at once
    // while the flag is false.
    Binding<bool>::of(m_showLimitAlert).watch(this, [this] { presentLimitAlertIfAsked(); });
    connect(m_stackType, &State::valueChanged, this, &HomeView::refresh);
    if (RequestViewModel* hub = m_env.requestVM) {
        connect(hub, &RequestViewModel::currentCountryChanged, this, &HomeView::refresh);
        connect(hub, &RequestViewModel::messagesChanged, this, &HomeView::refresh);
        // A new number goes to onCurrentNumberChange instead of refresh(), because the old
        // messages must be cleared first.
        connect(hub, &RequestViewModel::currentNumberChanged, this, &HomeView::onCurrentNumberChange);
    }
    if (InternetViewModel* internet = m_env.internetVM)
        connect(internet, &InternetViewModel::isConnectedChanged, this, &HomeView::refresh);
    m_env.ads.configuration.watch(this, [this] { refresh(); });

    // The refresh runs for as long as the tab exists, shown or not.
    m_timer = new RepeatingTick(std::chrono::milliseconds(kRefreshMilliseconds), [this] { onTimerTick(); }, this);
    m_timer->start();

    // Brings visibility in line with the initial state before the first show.
    refresh();
    view::followAppearance(this, [this] {
        // The cached panel shadow is dropped so it is rebuilt on the next paint.
        m_panelShadow.clear();
        refresh();
        update();
    });
}

HomeView::~HomeView() = default;

MessageStackType HomeView::messagesStackType() const
{
    // An unknown raw value falls back to SENDERS.
    return messageStackType(m_stackType->value().toDouble()).value_or(MessageStackType::SENDERS);
}

bool HomeView::showLimitAlert() const
{
    return m_showLimitAlert->value().toBool();
}

StackTabButton* HomeView::tabButton(MessageStackType type) const
{
    for (StackTabButton* tab : m_tabs)
        if (tab->type() == type)
            return tab;
    return nullptr;
}

void HomeView::refresh()
{
    RequestViewModel* hub = m_env.requestVM;
    const bool hasCountry = hub && hub->currentCountry();
    const bool connected = m_env.internetVM && m_env.internetVM->isConnected();
    // No hub counts as no messages, which leads to the loader or empty page and possibly the
    // offline overlay.
    const bool noMessages = !hub || hub->messages().isEmpty();

    // Visibility is set only when it differs, and the header and panel always share it.
    if (m_header->isHidden() == hasCountry) {
        m_header->setVisible(hasCountry);
        m_panel->setVisible(hasCountry);
    }
    const std::optional<AppConfiguration> configuration = m_env.ads.configuration.get();
    // The house ad shows only when a configuration exists and its premium banner is active.
    const bool houseAd = configuration && configuration->premium_banner.is_active;
    if (m_houseAdSlot->isHidden() == houseAd)
        m_houseAdSlot->setVisible(houseAd);

    const MessageStackType type = messagesStackType();
    auto* panel = static_cast<HomePanel*>(m_panel);
    const double value = type == MessageStackType::SENDERS ? 1 : 0;
    if (value != panel->value()) {
        // The raised part changes sides at once, never passing through a flat top; the shadow
        // follows its shape.
        panel->setValue(value);
        // The shape changed, so the cached shadow must be rebuilt.
        m_panelShadow.clear();
        update();
    }
    for (StackTabButton* tab : m_tabs)
        tab->setSelected(tab->type() == type);

    QWidget* page = m_messages;
    if (noMessages)
        page = connected ? m_loaderPage : m_emptyPage;
    if (m_listPages->currentWidget() != page)
        m_listPages->setCurrentWidget(page);

    showOverlay(m_offline, !connected && noMessages);
}

HomeView::ListPage HomeView::listPage() const
{
    QWidget* page = m_listPages->currentWidget();
    if (page == m_messages)
        return ListPage::List;
    return page == m_loaderPage ? ListPage::Loader : ListPage::Empty;
}

bool HomeView::offlineShown() const
{
    return m_offline && !m_offline->isHidden();
}

void HomeView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The tab coming on screen, not the window coming back.
    if (!event->spontaneous())
        onAppearRefresh();
}

void HomeView::onAppearRefresh()
{
    // Here a connectivity check is asked for, while the tick only reads the last answer through
    // isConnected().
    const bool connected = m_env.internetVM && m_env.internetVM->checkConnection();
    m_isOffline = !connected;
    if (m_isOffline)
        presentOfflineAlert();
    else if (m_env.requestVM && m_env.requestVM->messages().isEmpty())
        m_env.requestVM->fetchMessages(false);
    m_env.reviewIfNeeded();
    refresh();
}

void HomeView::onTimerTick()
{
    // The last answer of the check: the tick runs none of its own.
    if (m_env.internetVM && m_env.internetVM->isConnected() && m_env.requestVM)
        m_env.requestVM->fetchMessages(false);
}

void HomeView::onCurrentNumberChange()
{
    if (!m_env.requestVM)
        return;
    // Emptied before the fetch so that noMessages holds and refresh() can show the loader until
    // the new number's messages arrive.
    m_env.requestVM->setMessages({});
    m_env.requestVM->fetchMessages(false);
}

void HomeView::onTryAgain()
{
    if (!m_env.internetVM)
        return;
    // Not the last answer, which said offline: the network may well be back since.
    m_env.internetVM->checkConnectionAfresh(this, [this](bool connected) {
        if (connected && m_env.requestVM)
            m_env.requestVM->fetchMessages(false);
    });
}

double HomeView::panelValue() const
{
    return static_cast<HomePanel*>(m_panel)->value();
}

void HomeView::selectStackType(MessageStackType type)
{
    // The list changes its layout inside the change: its old look fades out over the new one.
    motion::animate(m_listArea, [&] { m_stackType->setValue(rawValue(type)); });
    // Every tap counts, the tab already chosen included.
    m_env.interstitialIfDue(0);
}

void HomeView::presentOfflineAlert()
{
    // Only one offline alert at a time; the QPointer becomes null once the alert is destroyed,
    // which allows the next one.
    if (m_offlineAlert)
        return;
    const QPointer<HomeView> self(this);
    // Guarded by a QPointer because the alert can outlive the view. Both OK and closing run this,
    // and either clears m_isOffline.
    const auto dismissed = [self] {
        if (self)
            self->m_isOffline = false;
    };
    auto* alert = new prompts::SystemAlertView(kOfflineTitle, kOfflineMessage,
                                               {prompts::SystemAlertView::Button{tr("OK"), true, dismissed}}, false);
    alert->setOnClosed(dismissed);
    // Stored only when presentation succeeds, so a failed presentation does not block later
    // alerts.
    if (alert->presentOver(this))
        m_offlineAlert = alert;
}

void HomeView::presentLimitAlertIfAsked()
{
    if (!showLimitAlert())
        return;
    // The environment is copied into the Watch lambda so the rewarded ad can still be asked for
    // after the view is gone.
    const NumbersEnvironment env = m_env;
    const QPointer<HomeView> self(this);
    const auto lower = [self] {
        if (self)
            self->m_showLimitAlert->setValue(false);
    };
    // "Watch" lowers the flag first, then asks for the rewarded video; "Cancel" only lowers it.
    if (!presentLimitAlert(
            this, false,
            [lower, env] {
                lower();
                env.rewardedAd();
            },
            lower))
        lower();
}

void HomeView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QLinearGradient gradient = mainGradient(QPointF(0, 0), QPointF(width(), height()));
    p.fillRect(rect(), gradient);

    if (m_panel->isVisible()) {
        // The panel's shadow falls upwards onto the header.
        const QRect panel(m_panel->mapTo(this, QPoint(0, 0)), m_panel->size());
        const qreal dpr = view::pixelRatio(p);
        // The shadow is cached by size and device pixel ratio; the builder runs only on a cache
        // miss or after the cache is cleared.
        const softshadow::Shadow& shadow = m_panelShadow.get(panel.size(), dpr, [&] {
            // Only the top edge casts a shadow that shows (the panel covers the rest): a band of it
            // is blurred, so the shadow can follow the raised part as it slides.
            QPainterPath band;
            // The band is tabHeight plus 32 points tall, enough to hold the raised part and its
            // blur.
            band.addRect(QRectF(0, 0, panel.width(), MainHomeShape::tabHeight + 4 * 8));
            const QPainterPath shape = static_cast<HomePanel*>(m_panel)->shape().intersected(band);
            // 10% black with a blur of 8, shifted 4 points up so the shadow falls onto the header.
            return softshadow::make(shape, QColor(0, 0, 0, int(0.1 * 255)), 8, QPointF(0, -4), dpr);
        });
        p.drawImage(QPointF(panel.topLeft()) + shadow.origin, shadow.image);
    }
    // The number card's shadow falls onto the header under it (and under the panel).
    m_phoneCard->paintShadow(p, QPointF(m_phoneCard->mapTo(this, QPoint(0, 0))) + m_phoneCard->cardRect().topLeft());
}
