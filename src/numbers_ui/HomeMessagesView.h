#pragma once

#include <QPointer>
#include <QWidget>

#include <optional>

#include "ads/AdContext.h"
#include "ads/NativeModel.h"
#include "numbers/Records.h"
#include "numbers_ui/MessageStackType.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/view/Binding.h"
#include "ui/lists/KeyedRowView.h"

class ConversationCardView;
class NativeAdCardView;
class NativeAdSlot;
class MessageCardView;
class QStackedWidget;
class SuggestedNumbersView;

// A row of the Messages tab's lists that stands for a native ad: the place of an ad card of its
// placement, which holds the card while `isOn` (the published configuration's native-ad switch)
// says so, and is nothing (no height at all) otherwise.
class NativeAdRow : public QWidget {
    Q_OBJECT
public:
    NativeAdRow(AdContext ads, NativeModel item, Qt::Alignment alignment, std::function<bool()> isOn,
                QWidget* parent = nullptr);

    NativeAdSlot* slot() const { return m_slot; }
    NativeAdCardView* card() const;
    const NativeModel& item() const;

private:
    NativeAdSlot* m_slot = nullptr;
};

// The row of a sender: its conversation card, inset `horizontalPadding` on both sides.
class ConversationRow : public QWidget {
    Q_OBJECT
public:
    explicit ConversationRow(QWidget* parent = nullptr);
    ConversationCardView* card() const { return m_card; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    ConversationCardView* m_card = nullptr;
};

// The scrolling body of the Messages tab, under its layout switch: the hub's senders (SENDERS),
// with the current country's other numbers under them, or its messages one by one (RECENT), with
// the hub's native-ad placeholders turned into ad rows (only the hub's own: an SMS that speaks of
// "nativead" is an SMS). A faint fade of the background lies over the top of the list.
//
// - A tap on a sender opens its conversation: the hub's selected conversation, then its
//   presentation flag, and a pop-up ad counted 1 second later.
// - The suggested numbers are asked for each time the senders come on screen, and whenever the
//   current country changes, while the hub has none; only the current country's numbers are
//   offered. A tap on one (after a soft haptic) opens the confirmation sheet, or, with the free
//   numbers used up and rewarded ads on, sets `showLimitAlert` for the tab to show its alert.
//   "Choose this Number" takes it (switching to the Messages tab) and counts a pop-up ad 1 second
//   later.
//
// Rows are made once per sender or message and updated in place; a refresh that brings the same
// list makes, deletes and moves nothing. Another current number starts both lists at their top.
class HomeMessagesView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeHeight = 30;
    static constexpr int kSenderSpacing = 6;
    static constexpr int kVerticalPadding = 24;
    static constexpr int kBottomPadding = 50;
    static constexpr int kInterstitialDelaySeconds = 1;
    static constexpr int kChatAdHeight = 80;

    HomeMessagesView(NumbersEnvironment env, Binding<MessageStackType> messagesStackType, Binding<bool> showLimitAlert,
                     QWidget* parent = nullptr);
    ~HomeMessagesView() override;

    KeyedRowView<SMSSender, QWidget>* sendersList() const { return m_senderList; }
    KeyedRowView<Message, QWidget>* recentList() const { return m_recentList; }
    // The list on screen.
    KeyedRowViewBase* shownList() const;
    SuggestedNumbersView* suggestions() const { return m_suggestions; }
    const std::optional<PhoneNumber>& selectedPhone() const { return m_selectedPhone; }
    // The card of a sender, once made.
    ConversationCardView* senderCard(const QString& name) const;

    void openConversation(const SMSSender& sender);
    void selectSuggestedNumber(const PhoneNumber& phone);
    // Asks the hub for the current country's numbers when it has none.
    void fetchSuggestionsIfNeeded();

    // Re-applies the hub's lists, the layout and the ad rows.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool nativeAdsOn() const;
    void applyLayout();
    void applySuggestions();
    void confirmSuggestion();

    NumbersEnvironment m_env;
    Binding<MessageStackType> m_stackType;
    Binding<bool> m_showLimitAlert;
    std::optional<PhoneNumber> m_selectedPhone;
    bool m_adsOn = false;
    bool m_fetchingSuggestions = false;

    QStackedWidget* m_lists = nullptr;
    KeyedListModel<SMSSender>* m_senders = nullptr;
    KeyedRowView<SMSSender, QWidget>* m_senderList = nullptr;
    KeyedListModel<Message>* m_recent = nullptr;
    KeyedRowView<Message, QWidget>* m_recentList = nullptr;
    SuggestedNumbersView* m_suggestions = nullptr;
    QWidget* m_fade = nullptr;
};
