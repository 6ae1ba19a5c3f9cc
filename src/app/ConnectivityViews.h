#pragma once

#include <QString>
#include <QUuid>
#include <QWidget>

#include <functional>

#include "ui/view/Binding.h"

class BundledPicture;
class GradientCapsuleButton;
class QAbstractButton;
class QLabel;
class VisualEffectView;

// The offline notice that screens lay over themselves while the network is missing: a blurred
// pane over the whole screen with a picture, "Whoops!", a line asking to check the connection and
// a "Try again!" button. Each tap on the button gives one soft haptic and a new token in
// `tryAgainTapped`; the owner watches the token and retries what it could not load. The view keeps
// no state of its own. Its owner gives it its frame (usually the whole screen). It follows the
// appearance by itself.
class NoInternetView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 20;
    static constexpr int kPictureHeight = 100;
    static constexpr QSize kButtonSize{140, 50};

    explicit NoInternetView(Binding<QUuid> tryAgainTapped, QWidget* parent = nullptr);

    VisualEffectView* backdrop() const { return m_backdrop; }
    BundledPicture* picture() const { return m_picture; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* messageLabel() const { return m_message; }
    QAbstractButton* tryAgainButton() const;

    // Re-applies the colours of the appearance in force.
    void refresh();

private:
    Binding<QUuid> m_tryAgainTapped;
    VisualEffectView* m_backdrop = nullptr;
    QWidget* m_content = nullptr;
    BundledPicture* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_message = nullptr;
    GradientCapsuleButton* m_button = nullptr;
};

// The error notice of a failed load: an angry cat, a title, an explanation and one button that runs
// `action`. The three texts are shown as given, as plain text. The content stands in the middle of
// the frame its owner gives it, 80 points in from either side.
class Error404View : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 4;
    static constexpr int kSidePadding = 80;
    static constexpr int kPictureSide = 180;
    static constexpr int kTopPadding = 20;  // above the title and above the button
    static constexpr int kButtonVerticalPadding = 14;
    static constexpr int kButtonHorizontalPadding = 40;

    Error404View(QString title, QString subtitle, QString btnTitle, std::function<void()> action,
                 QWidget* parent = nullptr);

    BundledPicture* picture() const { return m_picture; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    QAbstractButton* button() const;

    // Re-applies the colours of the appearance in force.
    void refresh();

private:
    std::function<void()> m_action;
    BundledPicture* m_picture = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_subtitle = nullptr;
    GradientCapsuleButton* m_button = nullptr;
};
