#pragma once

#include <QPointer>
#include <QWidget>

#include "numbers/Records.h"

class CopyViewModel;
class ExportRow;
class PlainLabel;
class SenderAvatarView;

class RepeatingTick;

// One SMS in the Messages tab's recent list: the text in a rounded bubble (three quarters of the
// list's width at most), under it the sender's avatar, name and how long ago the message came,
// and under that the export row of its codes and link. The age is worked out from the message's
// own time (the card's making less 50 hours when the message tells none) and drawn again against
// the clock every 10 seconds while the card is shown. The card stands in a list inset
// `horizontalPadding` on both sides and keeps 10 points free below itself. Every text is plain.
class MessageCardView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kBubblePadding = 16;
    static constexpr int kBubbleRadius = 30;
    static constexpr int kSpacing = 6;
    static constexpr int kRowSpacing = 8;
    static constexpr int kBottomPadding = 10;
    static constexpr int kTickMilliseconds = 10000;
    // The age shown for a message that tells no time: that long before the card was made.
    static constexpr double kUnknownAgeSeconds = 180000;

    explicit MessageCardView(CopyViewModel* copyVM, QWidget* parent = nullptr);

    void setMessage(const Message& message);
    const Message& message() const { return m_message; }

    // The moment whose age is shown, in seconds since 1970, and the age as shown.
    double shownTime() const { return m_time; }
    QString ageText() const;
    QString bubbleText() const;
    PlainLabel* textLabel() const { return m_text; }
    PlainLabel* senderLabel() const { return m_name; }
    PlainLabel* ageLabel() const { return m_age; }
    ExportRow* exportRow() const { return m_exports; }
    SenderAvatarView* avatar() const { return m_avatar; }
    // The width the bubble may take in a card `width` wide.
    static int blockWidth(int width);
    // Where the bubble stands in a card `width` wide.
    QRect bubbleRect(int width) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshTime();
    void refreshAge();
    void refreshColors();
    void place();

    Message m_message;
    const double m_madeAt;
    double m_time;
    PlainLabel* m_text = nullptr;
    SenderAvatarView* m_avatar = nullptr;
    PlainLabel* m_name = nullptr;
    PlainLabel* m_age = nullptr;
    ExportRow* m_exports = nullptr;
    RepeatingTick* m_tick = nullptr;
    mutable int m_bubbleFor = -1;  // the width the bubble was last measured for
    mutable QRect m_bubble;
};
