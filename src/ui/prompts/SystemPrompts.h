#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/prompts/ModalCardView.h"

class QAbstractButton;
class QLabel;

// The system's permission and rating prompts, drawn the way a phone draws its own alerts: a small
// rounded card over the dimmed window, with a bold title, a short message and a row (or a stack)
// of buttons. They are presented over the top view of the app's key window.
namespace prompts {

// A system-style alert card. It covers its parent; the dimmed backdrop swallows clicks. Each
// button closes the card: the card is removed from the window first, then the button's action
// runs, on the main queue. A card removed without a button (its window closed) runs `onClosed`.
// Readers meet it as an alert named by its title and described by its message; while it is shown
// the keyboard focus stays inside it, starting at the preferred button (or the first one that
// can take it). Its buttons are drawn in the kit's default tint; the system's own prompts below
// (tracking, push, rating) draw theirs in the system blue. Return and Enter press the preferred
// button (without one, the focused button), Escape the cancel button, or the only button.
class SystemAlertView : public ModalCardView {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 270;
    static constexpr int kCornerRadius = 14;
    static constexpr int kButtonHeight = 44;

    struct Button {
        QString title;
        bool preferred = false;  // drawn bold
        std::function<void()> action;
        bool cancel = false;  // the one Escape presses
    };

    // `stacked` puts the buttons under each other instead of side by side.
    SystemAlertView(const QString& title, const QString& message, QList<Button> buttons, bool stacked,
                    QWidget* parent = nullptr);
    ~SystemAlertView() override;

    // Runs when the card goes away without any of its buttons.
    void setOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }

    // Puts `accessory` between the message and the buttons; the card takes ownership.
    void setAccessory(QWidget* accessory);
    // Shows the bundled picture `imageName` above the title, `side` points square.
    void setIcon(const QString& imageName, int side);

    // Presents the card over `presenter` (presentation::present). False, and the card deleted
    // without running `onClosed`, when that is refused.
    bool presentOver(QWidget* presenter);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QList<QAbstractButton*> buttons() const { return m_buttons; }
    // The button titled `title`, or null.
    QAbstractButton* button(const QString& title) const;

    // Re-applies the colours of the appearance in force.
    void refresh();

private:
    QWidget* m_content = nullptr;
    QLabel* m_icon = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QWidget* m_accessorySlot = nullptr;
    QList<QAbstractButton*> m_buttons;
    QList<Button> m_specs;
    std::function<void()> m_onClosed;
};

// A system-style action sheet: a card standing at the bottom of the dimmed window with a small
// title, a message and one button per action, and under it a Cancel button on a card of its own.
// Each button closes the sheet: the sheet is removed from the window first, then the button's
// action runs, on the main queue. A tap on the dim around the cards, and Escape, are Cancel;
// Return and Enter press the focused button.
// Readers meet it as a dialog named by its title; the keyboard focus starts at the first action.
class ActionSheetView : public ModalCardView {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 480;
    static constexpr int kMargin = 8;
    static constexpr int kCornerRadius = 14;
    static constexpr int kButtonHeight = 57;

    struct Action {
        QString title;
        std::function<void()> action;
    };

    ActionSheetView(const QString& title, const QString& message, QList<Action> actions,
                    std::function<void()> cancel = {}, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    // The actions' buttons, in order, without Cancel.
    QList<QAbstractButton*> buttons() const { return m_buttons; }
    QAbstractButton* cancelButton() const { return m_cancel; }
    // The action button titled `title` (or Cancel), or null.
    QAbstractButton* button(const QString& title) const;
    // The card under the actions' card that holds Cancel.
    QWidget* cancelCard() const { return m_cancelCard; }

    // Closes the sheet and runs the cancel action, as the Cancel button does.
    void cancel();

    // Re-applies the colours of the appearance in force.
    void refresh();

protected:
    void layoutCard() override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void choose(const std::function<void()>& action);

    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    QList<QAbstractButton*> m_buttons;
    QWidget* m_cancelCard = nullptr;
    QAbstractButton* m_cancel = nullptr;
    QList<Action> m_actions;
    std::function<void()> m_cancelAction;
};

// The alert of one line and an OK button ("That's your current number", say), the way the
// system shows an alert with a title and no message.
SystemAlertView* makeInfoAlert(const QString& title, std::function<void()> dismissed = {});

// The share sheet of a text, where a phone shows its activity sheet: "Copy" puts the text on the
// clipboard, "Mail" (only where mail can be sent) hands it to the mail client as a message body.
ActionSheetView* makeShareSheet(const QString& text);

// The tracking-permission prompt: "Ask App Not to Track" / "Allow". `answer` gets true for
// Allow, false for Ask App Not to Track, none when the card went away unanswered.
SystemAlertView* makeTrackingPrompt(std::function<void(std::optional<bool>)> answer);

// The notification-permission prompt: "Don't Allow" / "Allow".
SystemAlertView* makePushPrompt(std::function<void(std::optional<bool>)> answer);

// Five stars to pick a rating from, for the rating prompt. Readers meet it as a slider named
// "Rating"; the arrow keys, Home, End and the digits 1 to 5 pick a rating from the keyboard.
class StarRatingView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
public:
    static constexpr int kStarSize = 30;
    static constexpr int kSpacing = 8;

    explicit StarRatingView(QWidget* parent = nullptr);

    // 0 (none picked) to 5.
    int rating() const { return m_rating; }
    void setRating(int rating);

    QSize sizeHint() const override;
    // The star `index` (0 to 4) in this view's coordinates.
    QRect starRect(int index) const;

signals:
    void ratingChanged(int rating);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_rating = 0;
};

// The rating prompt: the app icon, five stars, "Not Now" / "Submit" (Submit once a star is
// picked). `answer` gets the stars, or none for Not Now or when the card went away.
SystemAlertView* makeRatingPrompt(std::function<void(std::optional<int>)> answer);

// Connects the tracking, push and store-review prompts of the platform layer to the cards above,
// presented over the top view of the app's key window (nothing is shown, and the service hears
// so, while there is no window). GUI thread; installing again replaces the earlier connection.
void installSystemPrompts();
// Disconnects them again (tests).
void uninstallSystemPrompts();

}  // namespace prompts
