#pragma once

#include <QFont>

#include <optional>

#include "numbers/Records.h"
#include "ui/controls/CardButton.h"

class SenderAvatarView;

// The row of one sender in the Messages tab's senders list: the sender's avatar with a green
// status dot, its name, its newest message on one line with that message's clock time, and, while
// some of its messages are unseen, a round badge with their count. The host makes the card
// tappable (`clicked`). The unread count is read from the messages' seen marks each time the
// sender is set (the list sets it again when seen marks change). Readers meet a button named by
// the sender, described by the unread count and the newest message.
class ConversationCardView : public CardButton {
    Q_OBJECT
public:
    static constexpr int kPadding = 8;
    static constexpr int kAvatarSide = 60;
    static constexpr int kHeight = kAvatarSide + 2 * kPadding;
    static constexpr int kCornerRadius = 20;
    static constexpr int kBadgeSide = 24;
    static constexpr int kTimeRoom = 60;  // kept free for the time at the message line's end
    static inline const QString kNoMessage = QStringLiteral("-- -- --");

    explicit ConversationCardView(QWidget* parent = nullptr);

    void setSender(const SMSSender& sender);
    const SMSSender& sender() const { return m_sender; }

    // What the card shows: the newest message's text (or "-- -- --"), its clock time (none when
    // the sender has no message or its time does not read), and the badge's text and font (none
    // while nothing is unseen).
    QString messageText() const;
    std::optional<QString> timeText() const { return m_time; }
    std::optional<QString> badgeText() const;
    QFont badgeFont() const;
    SenderAvatarView* avatar() const { return m_avatar; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateName();

    SMSSender m_sender;
    std::optional<int> m_unread;
    std::optional<QString> m_time;
    SenderAvatarView* m_avatar = nullptr;
};
