/*
 * Shows the home screen's messages either grouped by sender or as recent messages, chosen by a
 * binding, with native ad rows wherever the hub's data marks them and a background fade over the
 * top. Two keyed list models take the hub's senders and messages. Their key functions decide which
 * row widgets are kept, and their equality functions decide which rows need updating. The row
 * factories build ad rows, conversation rows or message cards. Suggested numbers for the current
 * country sit under the sender list; a tap on one checks the quota, asks for confirmation, then
 * has the hub choose the number. Hub signals, the stack binding and the ad configuration drive the
 * refresh, the layout and the suggestions.
 */
#include "numbers_ui/HomeMessagesView.h"

#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"
#include "core/Theme.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/ConversationCardView.h"
#include "numbers_ui/MessageCardView.h"
#include "numbers_ui/MessageRows.h"
#include "numbers_ui/NumberPrompts.h"
#include "numbers_ui/NumberQuota.h"
#include "numbers_ui/SuggestedNumbersView.h"
#include "platform/Haptics.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"

namespace {

// The background fading out over the top of the list.
class TopFade : public QWidget {
public:
    explicit TopFade(QWidget* parent) : QWidget(parent)
    {
        // Taps pass through the fade to the list underneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        a11y::hide(this);
        view::followAppearance(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QColor background = themeColors().background.resolved();
        // Full background colour at the top, fully transparent at the bottom; resizeEvent sets its
        // height to kFadeHeight.
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, background);
        gradient.setColorAt(1, withOpacity(background, 0));
        p.fillRect(rect(), gradient);
    }
};

QString senderKey(const SMSSender& sender)
{
    // Placeholders carry their place in their id; a sender is its name (ids are new at every read).
    if (RequestViewModel::isNativeAdRow(sender))
        return sender.id;
    // A sender named Bank gets the key "sender:Bank". senderCard builds the same key to find its
    // row.
    return QStringLiteral("sender:") + sender.name;
}

QString recentKey(const Message& message)
{
    // Every ad placeholder message maps to the one key "native-ad".
    if (RequestViewModel::isNativeAdMessage(message))
        return QStringLiteral("native-ad");
    return messageRowKey(message);
}

bool sameSender(const SMSSender& a, const SMSSender& b)
{
    return RequestViewModel::sameSenders({a}, {b});
}

bool sameMessage(const Message& a, const Message& b)
{
    // Rows count as unchanged when the text matches and the sender's icon, light, dark and
    // iconText fields match. A change in any other field does not update the card.
    return a.sameText(b) && a.sender.icon == b.sender.icon && a.sender.light == b.sender.light &&
           a.sender.dark == b.sender.dark && a.sender.iconText == b.sender.iconText;
}

}  // namespace

// ---- NativeAdRow

NativeAdRow::NativeAdRow(AdContext ads, NativeModel item, Qt::Alignment alignment, std::function<bool()> isOn,
                         QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The slot holds the ad. The row only wraps it in a column without margins.
    m_slot = new NativeAdSlot(std::move(ads), std::move(item), alignment, std::move(isOn), this);
    column->addWidget(m_slot);
}

NativeAdCardView* NativeAdRow::card() const
{
    return m_slot->card();
}

const NativeModel& NativeAdRow::item() const
{
    return m_slot->item();
}

// ---- ConversationRow

ConversationRow::ConversationRow(QWidget* parent) : QWidget(parent)
{
    m_card = new ConversationCardView(this);
    setFixedHeight(ConversationCardView::kHeight);
}

void ConversationRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // With a width of 390 and padding of 16, the card is 358 wide. The max with 0 guards views
    // narrower than both insets.
    const int inset = int(horizontalPadding);
    m_card->setGeometry(inset, 0, std::max(0, width() - 2 * inset), ConversationCardView::kHeight);
}

// ---- HomeMessagesView

HomeMessagesView::HomeMessagesView(NumbersEnvironment env, Binding<MessageStackType> messagesStackType,
                                   Binding<bool> showLimitAlert, QWidget* parent)
    : QWidget(parent),
      m_env(std::move(env)),
      m_stackType(std::move(messagesStackType)),
      m_showLimitAlert(std::move(showLimitAlert))
{
    m_lists = new QStackedWidget(this);
    view::fillParent(m_lists);

    m_senders = new KeyedListModel<SMSSender>(senderKey, sameSender, this);
    m_senderList = new KeyedRowView<SMSSender, QWidget>(
        m_senders,
        [this](const SMSSender& sender) -> QWidget* {
            // Ad placeholders get an ad row kChatAdHeight high. Its on/off callback reads the
            // configuration each time it is asked.
            if (RequestViewModel::isNativeAdRow(sender))
                return new NativeAdRow(m_env.ads,
                                       NativeModel{sender.id, NativeAdType::INSIDE_CHAT, QSizeF(0, kChatAdHeight)},
                                       Qt::AlignHCenter, [this] { return nativeAdsOn(); });
            auto* row = new ConversationRow;
            ConversationCardView* card = row->card();
            // The card's sender is read at click time, so a row updated with new data opens the
            // current sender.
            connect(card, &QAbstractButton::clicked, this, [this, card] { openConversation(card->sender()); });
            return row;
        },
        [this](QWidget& widget, const SMSSender& sender) {
            // Ad rows only refresh their slot; conversation rows take the new sender.
            if (auto* ad = qobject_cast<NativeAdRow*>(&widget))
                ad->slot()->refresh();
            else if (auto* row = qobject_cast<ConversationRow*>(&widget))
                row->card()->setSender(sender);
        });
    m_senderList->setAccessibleName(tr("Senders"));
    m_senderList->setSpacing(kSenderSpacing);
    m_senderList->setSectionSpacing(0);
    // The bottom margin adds kBottomPadding to the usual vertical padding.
    m_senderList->setListMargins(QMargins(0, kVerticalPadding, 0, kVerticalPadding + kBottomPadding));
    m_senderList->setEstimatedRowHeight(ConversationCardView::kHeight);
    m_suggestions = new SuggestedNumbersView([this](const PhoneNumber& phone) { selectSuggestedNumber(phone); });
    m_senderList->setFooterWidget(m_suggestions);
    m_lists->addWidget(m_senderList);

    m_recent = new KeyedListModel<Message>(recentKey, sameMessage, this);
    m_recentList = new KeyedRowView<Message, QWidget>(
        m_recent,
        [this](const Message& message) -> QWidget* {
            if (RequestViewModel::isNativeAdMessage(message)) {
                auto* row = new NativeAdRow(
                    m_env.ads, NativeModel{QStringLiteral("inside_messages"), NativeAdType::INSIDE_MESSAGES, QSizeF(0, 0)},
                    Qt::AlignLeft, [this] { return nativeAdsOn(); });
                // This row's card comes into view without animation: it must not move the
                // messages around it along a spring.
                row->slot()->setCardsAnimated(false);
                return row;
            }
            // Every other message gets a message card that shares the copy view model.
            return new MessageCardView(m_env.copyVM);
        },
        [this](QWidget& widget, const Message& message) {
            if (auto* ad = qobject_cast<NativeAdRow*>(&widget))
                ad->slot()->refresh();
            else if (auto* card = qobject_cast<MessageCardView*>(&widget))
                card->setMessage(message);
        });
    m_recentList->setAccessibleName(tr("Recent messages"));
    m_recentList->setListMargins(QMargins(int(horizontalPadding), kVerticalPadding, int(horizontalPadding),
                                          kVerticalPadding + kBottomPadding));
    m_recentList->setEstimatedRowHeight(120);
    m_lists->addWidget(m_recentList);

    m_fade = new TopFade(this);

    // Without a hub, no signals are connected and the lists fill only through refresh, which also
    // checks for the hub.
    if (RequestViewModel* hub = m_env.requestVM) {
        // A read changes both lists, one signal each: each signal publishes its own list.
        connect(hub, &RequestViewModel::sendersChanged, this,
                [this] { m_senders->publish(m_env.requestVM->senders()); });
        connect(hub, &RequestViewModel::messagesChanged, this,
                [this] { m_recent->publish(m_env.requestVM->messages()); });
        connect(hub, &RequestViewModel::currentCountryNumbersChanged, this, &HomeMessagesView::applySuggestions);
        connect(hub, &RequestViewModel::currentNumberChanged, this, [this] {
            // Another number's lists start at their top, not where the last number's were left.
            for (KeyedRowViewBase* list : {static_cast<KeyedRowViewBase*>(m_senderList),
                                           static_cast<KeyedRowViewBase*>(m_recentList)})
                list->verticalScrollBar()->setValue(0);
            applySuggestions();
        });
        connect(hub, &RequestViewModel::currentCountryChanged, this, [this] {
            applySuggestions();
            // A new country may have no numbers yet, so a fetch can start here.
            fetchSuggestionsIfNeeded();
        });
    }
    m_stackType.watch(this, [this] { applyLayout(); });
    // Changes to the ad configuration go through refresh, which detects a change of the on/off
    // state.
    m_env.ads.configuration.watch(this, [this] { refresh(); });
    refresh();
}

HomeMessagesView::~HomeMessagesView() = default;

bool HomeMessagesView::nativeAdsOn() const
{
    const std::optional<AppConfiguration> configuration = m_env.ads.configuration.get();
    // No configuration yet counts as ads off.
    return configuration && configuration->admob.native_ad_enabled;
}

void HomeMessagesView::refresh()
{
    const bool ads = nativeAdsOn();
    // The equality functions ignore the ad setting, so publishing alone would leave the rows
    // unchanged. When the setting flips, both lists update their rows explicitly.
    const bool adsChanged = ads != m_adsOn;
    m_adsOn = ads;
    if (RequestViewModel* hub = m_env.requestVM) {
        m_senders->publish(hub->senders());
        m_recent->publish(hub->messages());
    }
    if (adsChanged) {
        m_senderList->updateRows();
        m_recentList->updateRows();
    }
    applyLayout();
    applySuggestions();
}

void HomeMessagesView::applyLayout()
{
    QWidget* list = m_stackType.get() == MessageStackType::RECENT ? static_cast<QWidget*>(m_recentList)
                                                                   : static_cast<QWidget*>(m_senderList);
    // Returns early when the right list already shows, so repeated calls do not refetch
    // suggestions.
    if (m_lists->currentWidget() == list)
        return;
    m_lists->setCurrentWidget(list);
    // A hidden view skips the fetch; showEvent makes it once the view is shown.
    if (list == m_senderList && isVisible())
        fetchSuggestionsIfNeeded();
}

KeyedRowViewBase* HomeMessagesView::shownList() const
{
    // The cast holds because only the two keyed lists are ever added to the stack.
    return static_cast<KeyedRowViewBase*>(m_lists->currentWidget());
}

void HomeMessagesView::applySuggestions()
{
    RequestViewModel* hub = m_env.requestVM;
    if (!hub)
        return;
    const std::optional<Country>& country = hub->currentCountry();
    const std::optional<Country>& numbersOf = hub->currentCountryNumbersCountry();
    // Numbers are offered only as the current country's.
    const bool ofCurrent = country && numbersOf && numbersOf->name == country->name;
    m_suggestions->setNumbers(ofCurrent ? country : std::nullopt,
                              ofCurrent ? hub->currentCountryNumbers() : QList<PhoneNumber>(), hub->currentNumber());
}

void HomeMessagesView::fetchSuggestionsIfNeeded()
{
    RequestViewModel* hub = m_env.requestVM;
    // The fetch is skipped without a hub or a country, when numbers are already there, or while
    // one is in flight.
    if (!hub || !hub->currentCountry() || !hub->currentCountryNumbers().isEmpty() || m_fetchingSuggestions)
        return;
    m_fetchingSuggestions = true;
    // The flag clears whatever the result. The numbers themselves are not used here; they reach
    // the view from the hub through applySuggestions.
    hub->fetchPhoneNumbers(*hub->currentCountry(), this, [this](const QList<PhoneNumber>&) {
        m_fetchingSuggestions = false;
    });
}

void HomeMessagesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only shows the application starts count, not spontaneous ones from the window system.
    if (!event->spontaneous() && m_lists->currentWidget() == m_senderList)
        fetchSuggestionsIfNeeded();
}

void HomeMessagesView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The fade spans the width and is raised above the lists, which were added first.
    m_fade->setGeometry(0, 0, width(), kFadeHeight);
    m_fade->raise();
}

ConversationCardView* HomeMessagesView::senderCard(const QString& name) const
{
    // An unknown name gives row −1 and so a null card, as does a row that is not a conversation
    // row.
    const int row = m_senders->rowOfKey(QStringLiteral("sender:") + name);
    auto* widget = row >= 0 ? qobject_cast<ConversationRow*>(m_senderList->rowWidget(row)) : nullptr;
    return widget ? widget->card() : nullptr;
}

void HomeMessagesView::openConversation(const SMSSender& sender)
{
    RequestViewModel* hub = m_env.requestVM;
    if (!hub)
        return;
    // The selection is set before presenting, so the conversation opens on this sender.
    hub->setSelectedConversation(sender);
    hub->setConversation_isPresented(true);
    m_env.interstitialIfDue(kInterstitialDelaySeconds);
}

void HomeMessagesView::selectSuggestedNumber(const PhoneNumber& phone)
{
    RequestViewModel* hub = m_env.requestVM;
    if (!hub || !hub->currentCountry())
        return;
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
    m_selectedPhone = phone;
    // At the quota limit, the binding raises the alert and no confirmation shows.
    if (numberTapOutcome(false) == NumberTapOutcome::LimitAlert) {
        m_showLimitAlert.set(true);
        return;
    }
    // The confirmation may answer after this view is gone; the guarded pointer then drops the
    // callback.
    const QPointer<HomeMessagesView> self(this);
    presentNumberConfirmation(this, *hub->currentCountry(), phone.number, [self] {
        if (self)
            self->confirmSuggestion();
    });
}

void HomeMessagesView::confirmSuggestion()
{
    RequestViewModel* hub = m_env.requestVM;
    // Nothing happens unless a suggested number was selected earlier.
    if (!hub || !hub->currentCountry() || !m_selectedPhone)
        return;
    // Copied first so the interstitial call reads no member of this view after chooseNumber runs.
    const NumbersEnvironment env = m_env;
    hub->chooseNumber(*hub->currentCountry(), *m_selectedPhone, true);
    env.interstitialIfDue(kInterstitialDelaySeconds);
}
