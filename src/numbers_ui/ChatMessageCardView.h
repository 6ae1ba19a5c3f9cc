#pragma once

#include <QWidget>

#include <optional>

#include "numbers/Records.h"

class CopyViewModel;
class ExportRow;
class PlainLabel;

// One message of a conversation as a chat bubble: the text on the card colour at the leading side
// (every SMS comes in), its clock time in the free space beside the bubble, and under it the export
// row of its codes and link. A message of the sender "hkdsflwjkefurew" would stand at the trailing
// side on the app's gradient, as a message of the user's own; no such sender is ever made. The
// bubble takes at most 55 % of the page's width (the list is inset `horizontalPadding` on both
// sides) and wraps its text inside it. The text is plain and shown as it came, line separators
// included.
class ChatMessageCardView : public QWidget {
    Q_OBJECT
public:
    static inline const QString kOwnSender = QStringLiteral("hkdsflwjkefurew");
    static constexpr int kBubblePadding = 16;
    static constexpr int kBubbleRadius = 30;
    static constexpr int kTimeOffset = 44;
    static constexpr int kSpacing = 8;
    static constexpr int kBottomPadding = 10;
    static inline const QString kUnreadableTime = QStringLiteral("--:--");

    explicit ChatMessageCardView(CopyViewModel* copyVM, QWidget* parent = nullptr);

    void setMessage(const Message& message);
    const Message& message() const { return m_message; }
    bool isOutgoing() const;

    // The time beside the bubble: "HH:mm", "--:--" for a time text that does not read, none when
    // the message tells no time.
    std::optional<QString> timeText() const;
    PlainLabel* textLabel() const { return m_text; }
    PlainLabel* timeLabel() const { return m_time; }
    ExportRow* exportRow() const { return m_exports; }
    // The bubble's rectangle in a card `width` wide.
    QRect bubbleRect(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void refreshColors();

    Message m_message;
    PlainLabel* m_text = nullptr;
    PlainLabel* m_time = nullptr;
    ExportRow* m_exports = nullptr;
    mutable int m_bubbleFor = -1;
    mutable QRect m_bubble;
};
