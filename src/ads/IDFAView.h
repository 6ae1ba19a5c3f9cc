#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <functional>

#include "ui/controls/Buttons.h"
#include "ui/prompts/ModalCardView.h"

class QLabel;

// The card shown before the system's tracking prompt: it says why the app asks and leads on with
// "Continue". It fills its parent over a light dim; the card stands in the middle. "Continue" runs
// `action` and nothing else: hiding the card is its owner's business. Return, Enter and Escape
// press it too, as the one button of an alert.
class IDFAView : public ModalCardView {
    Q_OBJECT
public:
    static constexpr int kCardWidth = 300;
    static constexpr int kCornerRadius = 20;
    static constexpr int kPadding = 16;
    static constexpr int kExtraVerticalPadding = 10;
    static constexpr int kSpacing = 40;

    explicit IDFAView(std::function<void()> action, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    QLabel* textLabel() const { return m_text; }
    QAbstractButton* continueButton() const { return m_continue; }

    // Re-applies the colours of the appearance in force.
    void refresh();

private:
    std::function<void()> m_action;
    QLabel* m_title = nullptr;
    QLabel* m_text = nullptr;
    QAbstractButton* m_continue = nullptr;
};
