#pragma once

#include <QPointer>
#include <QWidget>

#include "ui/view/Binding.h"

class LottieView;
class VisualEffectView;

// The "saved" confirmation: a small dark frosted card (100 × 70 points, corners rounded 16) with the
// check-mark animation playing once, centred in its parent unless a layout places it. It shows
// while the bound flag is true and nothing while it is false. Each time it comes on screen it
// sets the flag back to false 1.5 seconds later, and leaves with a spring (its look fades out
// where it stood; it is gone at once). Readers are told "Saved" each time it comes on screen,
// unless an overlay covers it.
class SavedCheckMarkView : public QWidget {
    Q_OBJECT

public:
    static inline const QString kText = QStringLiteral("Saved");
    static constexpr QSize kCardSize{100, 70};
    static constexpr int kAnimationSide = 70;
    static constexpr int kShowMilliseconds = 1500;

    explicit SavedCheckMarkView(Binding<bool> savedCheckMarkAnimation, QWidget* parent = nullptr);

    // The animation on show, or null while the card is not.
    LottieView* animation() const { return m_animation; }
    // The alert readers are told of, over the card while it shows.
    QWidget* announcer() const { return m_announcer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows or hides the card to match the flag.
    void refresh();
    void scheduleHide();
    void hideCheckMark();
    void centerInParent();

    Binding<bool> m_binding;
    VisualEffectView* m_background = nullptr;
    QWidget* m_announcer = nullptr;
    QPointer<LottieView> m_animation;
};
