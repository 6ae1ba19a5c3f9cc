#pragma once

#include <QUuid>
#include <QWidget>

#include <optional>

#include "ads/AdContext.h"
#include "identity_ui/IdentityWidgets.h"
#include "ui/view/Binding.h"

class CountDownView;
class CountdownTicker;
class NativeAdCardView;
class TextButton;
class VisualEffectView;

// The interlude before a generation: a native ad over a blurred screen, with a five-second
// countdown ring. Five seconds after it comes on screen, "Generate" fades in and slides down into
// place, with "Cancel" under it. "Generate" asks for a generation by giving `doGenerate` a new
// value and closes the interlude; "Cancel" only closes it (through `showNativeBeforeGenerate`).
// Until they show, both buttons take no input; once either has run, the interlude takes no more
// taps, so a second tap while it fades out starts nothing. Each presentation is a new view.
class NativeWithGenerateButton : public IdentityOverlay {
    Q_OBJECT
    // How far the buttons are in: 0 hidden (transparent, "Generate" 100 points higher), 1 in place.
    Q_PROPERTY(qreal reveal READ reveal WRITE setReveal)
public:
    static constexpr int kAdMinimumHeight = 400;
    static constexpr int kButtonHeight = 50;
    static constexpr int kPadding = 16;
    static constexpr int kHiddenOffset = 100;
    static constexpr std::chrono::milliseconds kButtonDelay{5000};

    static inline const QString kSlot = QStringLiteral("fake_generator_after_btn");

    // With `ads`, the ad area holds the native-ad card of the placement shown before Generate;
    // without, it stays empty (it keeps its height all the same).
    NativeWithGenerateButton(Binding<bool> showNativeBeforeGenerate, Binding<QUuid> doGenerate,
                             std::optional<AdContext> ads = std::nullopt, QWidget* parent = nullptr);

    bool showGenerateBtn() const { return m_showGenerateBtn; }
    double seconds() const;
    QWidget* adArea() const { return m_adArea; }
    NativeAdCardView* adCard() const { return m_adCard; }
    GradientButton* generateButton() const { return m_generate; }
    TextButton* cancelButton() const { return m_cancel; }
    CountDownView* countDown() const { return m_countDown; }

    qreal reveal() const { return m_reveal; }
    void setReveal(qreal reveal);

    void generateTapped();
    void cancelTapped();

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showButtons();
    void placeContent();
    void close(bool generate);

    Binding<bool> m_showNativeBeforeGenerate;
    Binding<QUuid> m_doGenerate;
    VisualEffectView* m_blur = nullptr;
    CountdownTicker* m_ticker = nullptr;
    CountDownView* m_countDown = nullptr;
    QWidget* m_adArea = nullptr;
    NativeAdCardView* m_adCard = nullptr;
    GradientButton* m_generate = nullptr;
    TextButton* m_cancel = nullptr;
    bool m_showGenerateBtn = false;
    bool m_started = false;
    bool m_done = false;
    qreal m_reveal = 0;
};
