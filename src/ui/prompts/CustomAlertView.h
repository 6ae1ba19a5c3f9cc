#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

#include "ui/controls/Buttons.h"
#include "ui/prompts/ModalCardView.h"

class QLabel;

// What an alert card says. The texts are shown as plain text.
struct AlertItem {
    // A bundled picture that replaces the round app icon above the card.
    std::optional<QString> image;
    // The orange heading.
    std::optional<QString> title;
    // The explanation. When it speaks of agreeing ("agree" in any case), it is set in bold and the
    // links to the terms of service and the privacy policy follow it. Empty: no line at all.
    QString subtitle;
    // Two red lines above the heading.
    std::optional<QString> title2;
    std::optional<QString> subtitle2;
    QString mainButtonTitle;
    // Without it the card has the main button only.
    std::optional<QString> cancelButtonTitle;

    // Whether the subtitle asks the user to agree to something.
    bool asksForAgreement() const;
};

// The app's own alert: a card over the dimmed screen, with the round app icon (or a picture)
// standing out above its top edge, up to four lines of text, the legal links when the text asks
// for agreement, and one or two buttons. The view covers its parent; the dimmed backdrop swallows
// clicks. The card never closes itself: its owner removes it from the button closures. Return and
// Enter press the main button, Escape the cancel button (the main one when it is alone).
class CustomAlertView : public ModalCardView {
    Q_OBJECT

public:
    static constexpr int kCardWidth = 300;
    // How far the card stands above the centre.
    static constexpr int kLift = 40;
    static constexpr int kCornerRadius = 16;
    // The card's padding around its content.
    static constexpr int kPadding = 16;
    static constexpr int kButtonHeight = 46;
    static constexpr int kButtonBottomPadding = 6;
    static constexpr int kSingleButtonWidth = 200;
    static constexpr int kMainButtonWidth = 160;
    static constexpr int kCancelButtonWidth = 90;
    static constexpr int kButtonSpacing = 20;
    static constexpr int kTextSpacing = 10;
    // The least room between the text and the buttons.
    static constexpr int kTextToButtons = 8;
    static constexpr int kBadgeSide = 30;
    static constexpr int kPictureWidth = 200;
    static constexpr int kPictureRaise = 100;

    // Opens a legal page `url` outside the app (platform::Application::openURL) when it is an
    // http(s) address with a host; anything else is refused (false, and a console line).
    static bool openLink(const QUrl& url);

    CustomAlertView(double rediuceHeightBy, AlertItem item, double iconHeight, std::function<void()> tapped,
                    std::function<void()> cancel, QWidget* parent = nullptr);

    double rediuceHeightBy() const { return m_reduceHeightBy; }
    const AlertItem& item() const { return m_item; }
    double iconHeight() const { return m_iconHeight; }

    // The card's height: the base alert height less the reduction.
    double cardHeight() const;
    // Where the card would stand centred, and where it is drawn (kLift higher), in this view's
    // coordinates. The card is cardHeight() high unless its text needs more room: then it grows
    // to hold it.
    QRect cardLayoutRect() const;
    QRect cardRect() const;
    // The round icon's square, or the picture's frame, in this view's coordinates; empty when the
    // picture is missing.
    QRect iconRect() const;

    QWidget* iconView() const { return m_icon; }
    QAbstractButton* mainButton() const { return m_main; }
    // Null when the item has no cancel title.
    QAbstractButton* cancelButton() const { return m_cancel; }
    // Null unless the subtitle asks for agreement.
    QAbstractButton* termsLink() const { return m_terms; }
    QAbstractButton* privacyLink() const { return m_privacy; }
    // The text lines by role, null when the item does not have that line.
    QLabel* title2Label() const { return m_title2; }
    QLabel* subtitle2Label() const { return m_subtitle2; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

    // Re-applies the colours of the appearance in force and the layout.
    void refresh();

protected:
    void layoutCard() override;

private:
    int textTop() const;
    int textHeight() const;
    void applyColors();

    double m_reduceHeightBy;
    AlertItem m_item;
    double m_iconHeight;
    std::function<void()> m_tapped;
    std::function<void()> m_cancelAction;

    QWidget* m_icon = nullptr;
    QWidget* m_textStack = nullptr;
    QLabel* m_title2 = nullptr;
    QLabel* m_subtitle2 = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    QLabel* m_ampersand = nullptr;
    QAbstractButton* m_terms = nullptr;
    QAbstractButton* m_privacy = nullptr;
    GradientCapsuleButton* m_main = nullptr;
    QAbstractButton* m_cancel = nullptr;
};
