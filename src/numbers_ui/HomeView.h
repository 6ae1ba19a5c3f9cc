#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

#include "numbers_ui/MessageStackType.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/effects/SoftShadow.h"
#include "ui/prompts/SystemPrompts.h"

class HomeMessagesView;
class LocalBannerView;
class PhoneCardView;
class QStackedLayout;
class State;

class RepeatingTick;

// One of the two tabs over the Messages tab's panel: its title in light type, in the label colour
// while it is the chosen layout (it stands on the raised part of the panel) and in white otherwise
// (on the gradient). Readers meet a tab; Left and Right move between the two.
class StackTabButton : public QAbstractButton {
    Q_OBJECT
public:
    StackTabButton(MessageStackType type, const QString& title, QWidget* parent = nullptr);
    MessageStackType type() const { return m_type; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // The title's colour now: white, or the label colour once chosen, blending on the spring of
    // the change in between.
    QColor titleColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    MessageStackType m_type;
    bool m_selected = false;
    qreal m_selection = 0;  // 0 white, 1 the label colour
};

// The Messages tab. On the app's gradient: the card of the current number with its QR code and,
// while the configuration's house-ad card is active, that card; under them a panel in the
// background colour whose top edge is raised behind the chosen one of its two tabs, "Senders" and
// "Recent", over the list of the hub's senders or messages (a loader while there are none), and
// the anchored banner laid over the list at its foot. Without a current country only the gradient
// shows.
//
// The tab drives the refresh of the current number's SMS. It asks the hub for them
//   - when it appears (after a connectivity check), online and with no messages;
//   - when the current number changes, after emptying the list (so the loader shows at once);
//   - after "Try again!" on the offline notice, as soon as a fresh check (not the last answer)
//     says online;
//   - every 10 seconds, while the last connectivity answer says online. The timer runs for as long
//     as the tab exists, whether it is shown or a conversation covers it.
// Appearing offline raises the alert "No internet connection"; offline with no messages, the
// offline notice covers the tab until the network is back or messages have come. A tap on either
// tab counts towards the pop-up ad at once. A suggested number tapped with the free numbers used
// up (and rewarded ads on) raises the limit alert, whose "Watch" plays the rewarded video.
class HomeView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRefreshMilliseconds = 10000;
    static constexpr QSize kLoaderSize{340, 180};
    static constexpr int kLoaderStrip = 20;
    static constexpr int kHeaderSpacing = 6;
    static inline const QString kOfflineTitle = QStringLiteral("No internet connection");
    static inline const QString kOfflineMessage = QStringLiteral("Please check your internet and try again");

    explicit HomeView(NumbersEnvironment env, QWidget* parent = nullptr);
    ~HomeView() override;

    MessageStackType messagesStackType() const;
    void selectStackType(MessageStackType type);
    bool showLimitAlert() const;
    // Whether the offline alert is up (set when the tab appears offline).
    bool isOffline() const { return m_isOffline; }

    enum class ListPage { Loader, Empty, List };
    ListPage listPage() const;
    bool offlineShown() const;

    PhoneCardView* phoneCard() const { return m_phoneCard; }
    LocalBannerView* houseAd() const { return m_houseAd; }
    QWidget* header() const { return m_header; }
    QWidget* panel() const { return m_panel; }
    // How far the panel's raised part stands towards Senders: 1 there, 0 under Recent.
    double panelValue() const;
    // The region under the tabs whose look changes with the layout.
    QWidget* listArea() const { return m_listArea; }
    StackTabButton* tabButton(MessageStackType type) const;
    HomeMessagesView* messagesView() const { return m_messages; }
    QWidget* loader() const { return m_loader; }
    QWidget* offlineView() const { return m_offline; }
    QWidget* banner() const { return m_banner; }
    prompts::SystemAlertView* offlineAlert() const { return m_offlineAlert; }

    // What the tab does on its events (see above).
    void onAppearRefresh();
    void onTimerTick();
    void onCurrentNumberChange();
    void onTryAgain();

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void presentOfflineAlert();
    void presentLimitAlertIfAsked();

    NumbersEnvironment m_env;
    State* m_stackType = nullptr;
    State* m_showLimitAlert = nullptr;
    bool m_isOffline = false;
    RepeatingTick* m_timer = nullptr;

    QWidget* m_content = nullptr;
    QWidget* m_header = nullptr;
    PhoneCardView* m_phoneCard = nullptr;
    QWidget* m_houseAdSlot = nullptr;
    LocalBannerView* m_houseAd = nullptr;
    QWidget* m_panel = nullptr;
    QList<StackTabButton*> m_tabs;
    QWidget* m_listArea = nullptr;
    QStackedLayout* m_listPages = nullptr;
    QWidget* m_loaderPage = nullptr;
    QWidget* m_loader = nullptr;
    QWidget* m_emptyPage = nullptr;
    HomeMessagesView* m_messages = nullptr;
    QWidget* m_banner = nullptr;
    QPointer<QWidget> m_offline;
    QPointer<prompts::SystemAlertView> m_offlineAlert;
    softshadow::Cached m_panelShadow;
};
