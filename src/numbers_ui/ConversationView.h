#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

#include "numbers/Records.h"
#include "numbers_ui/NumbersEnvironment.h"
#include "ui/lists/KeyedRowView.h"

class ChatMessageCardView;
class CopiedView;
class PlainLabel;
class QAbstractButton;
class QLineEdit;
class QStackedWidget;
class SenderAvatarView;
class VisualEffectView;

// The full-screen page of one sender's SMS on the current number: a header with the back button,
// the sender's avatar and name and "Online", the sender's messages as chat bubbles (oldest first,
// newest at the bottom) followed, while native ads are on, by an inline banner, and a dimmed input
// bar from which nothing is ever sent, over the anchored banner. The root view slides it in while
// the hub's `conversation_isPresented` is true.
//
// Each presentation starts afresh: the field empty, no message, new banners (each asks for its
// own ad), and every delayed step of the one before dropped. The page then takes the selected
// sender's messages, marks them seen (their seen flags in the user defaults, written only through
// the message's own setter, which refuses the app's own keys; and the sender's first message in
// the hub's list), and scrolls to its end at once, 1 second later and 3 seconds later. While it is open it follows the hub's refreshes: when the
// sender's messages differ from those shown (by text and time; ids are new at every read and
// seen marks do not count), the page adopts them, marks them seen and scrolls to the end.
//
// Without a selected sender, or with no message, the page says "No messages here yet..." in the
// middle of the room the window leaves. The back button (and the root view's swipe) clears the
// presentation flag; the selected sender stays until another is opened.
class ConversationView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeaderHeight = 50;
    static constexpr int kInputHeight = 50;
    static constexpr int kListTop = kHeaderHeight + 16;
    static constexpr int kListBottom = 120;
    static constexpr int kListSpacing = 8;
    static constexpr int kInlineBannerHeight = 240;
    static constexpr int kScrollFirstMs = 1000;
    static constexpr int kScrollSecondMs = 3000;
    static inline const QString kEmptyTitle = QStringLiteral("No messages here yet...");
    static inline const QString kEmptySubtitle = QStringLiteral("Please wait a couple of minutes!");

    explicit ConversationView(NumbersEnvironment env, QWidget* parent = nullptr);
    ~ConversationView() override;

    // The messages shown, in the sender's order (newest first), and the text of the input field.
    const QList<Message>& messages() const { return m_messages; }
    QString messageText() const;

    KeyedRowView<Message, ChatMessageCardView>* list() const { return m_list; }
    bool showsEmptyState() const;
    // The item that closes the list: the inline banner's frame, or an empty spacer.
    QWidget* trailingItem() const { return m_trailing; }
    QWidget* inlineBanner() const;
    // The anchored banner under the input row; none before the first presentation.
    QWidget* banner() const { return m_banner; }
    QWidget* emptyState() const { return m_empty; }
    QAbstractButton* backButton() const { return m_back; }
    QAbstractButton* sendButton() const { return m_send; }
    QLineEdit* field() const { return m_field; }
    PlainLabel* nameLabel() const { return m_name; }
    SenderAvatarView* avatar() const { return m_avatar; }
    QWidget* header() const { return m_header; }
    QWidget* inputBar() const { return m_inputBar; }
    // The height the empty state is framed to now: the top screen's less 260, at least 0; 340
    // when there is no window to measure.
    int emptyStateHeight() const;

    // What the page does on its events (see above).
    void present();
    void markMessagesSeen();
    void syncSelectedConversation(const QList<SMSSender>& senders);
    // Scrolls to the end at once (animated when animations are on).
    void scrollToLastItem(bool animated);

    void refresh();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void dismissed();
    void renewBanners();
    void applyMessages();
    void applyTrailingItem();
    void placeOverlays();
    bool nativeAdsOn() const;

    NumbersEnvironment m_env;
    QList<Message> m_messages;
    // Owns this presentation's delayed steps: it goes, and they with it, when the page does.
    QPointer<QObject> m_session;

    QWidget* m_background = nullptr;
    QStackedWidget* m_pages = nullptr;
    QWidget* m_empty = nullptr;
    PlainLabel* m_emptyTitle = nullptr;
    PlainLabel* m_emptySubtitle = nullptr;
    KeyedListModel<Message>* m_model = nullptr;
    KeyedRowView<Message, ChatMessageCardView>* m_list = nullptr;
    QWidget* m_trailing = nullptr;
    QWidget* m_header = nullptr;
    VisualEffectView* m_headerBlur = nullptr;
    QAbstractButton* m_back = nullptr;
    SenderAvatarView* m_avatar = nullptr;
    PlainLabel* m_name = nullptr;
    QWidget* m_status = nullptr;
    PlainLabel* m_online = nullptr;
    QWidget* m_inputBar = nullptr;
    VisualEffectView* m_inputBlur = nullptr;
    QWidget* m_inputRow = nullptr;
    QLineEdit* m_field = nullptr;
    QAbstractButton* m_send = nullptr;
    QPointer<QWidget> m_banner;
    CopiedView* m_copied = nullptr;
};
