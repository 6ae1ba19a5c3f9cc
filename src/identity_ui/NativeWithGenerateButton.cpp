#include "identity_ui/NativeWithGenerateButton.h"

#include <algorithm>

#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"  // complete for the card's pointer to it
#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/controls/Buttons.h"
#include "ui/indicators/CountDownView.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/effects/VisualEffectView.h"

namespace {

constexpr int kSpacing = 8;

}  // namespace

NativeWithGenerateButton::NativeWithGenerateButton(Binding<bool> showNativeBeforeGenerate, Binding<QUuid> doGenerate,
                                                   std::optional<AdContext> ads, QWidget* parent)
    : IdentityOverlay(std::nullopt, parent),
      m_showNativeBeforeGenerate(std::move(showNativeBeforeGenerate)),
      m_doGenerate(std::move(doGenerate))
{
    a11y::name(this, tr("Advertisement"));
    m_blur = new VisualEffectView(std::nullopt, this);
    view::fillParent(m_blur);

    m_ticker = new CountdownTicker(this);
    m_countDown = new CountDownView(
        Binding<double>::of(m_ticker, &CountdownTicker::seconds, &CountdownTicker::secondsChanged), this);

    m_adArea = new QWidget(this);
    if (ads)
        m_adCard = new NativeAdCardView(*ads, NativeModel{kSlot, NativeAdType::IDENTITY_AFTER_BUTTON, QSizeF(0, 0)},
                                        Qt::AlignCenter, m_adArea);

    m_generate = new GradientButton(QStringLiteral("Generate"), this);
    m_generate->setColors(themeColors().mainLightColor, themeColors().accentColor);
    m_generate->setFont(styleFont(TextStyle::Body));
    m_generate->setCornerRadius(12);
    m_generate->setShadow(themeColors().mainLightColor, 0.4, 10, 10);
    m_cancel = new TextButton(QStringLiteral("Cancel"), styleFont(TextStyle::Caption), this);
    m_cancel->setFocusPolicy(Qt::StrongFocus);
    // Until Generate shows, the interlude holds the focus itself, never the ad's button; then
    // Generate takes it.
    a11y::setPreferredFocus(m_generate);

    connect(m_generate, &QAbstractButton::clicked, this, &NativeWithGenerateButton::generateTapped);
    connect(m_cancel, &QAbstractButton::clicked, this, &NativeWithGenerateButton::cancelTapped);
    view::followAppearance(this, [this] { setReveal(m_reveal); });
    setReveal(0);
}

double NativeWithGenerateButton::seconds() const
{
    return m_ticker->seconds();
}

void NativeWithGenerateButton::showEvent(QShowEvent* event)
{
    IdentityOverlay::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    m_ticker->start();
    platform::dispatch::after(kButtonDelay, this, [this] { showButtons(); });
}

void NativeWithGenerateButton::showButtons()
{
    m_showGenerateBtn = true;
    animation::spring(this, "reveal", 1.0);
    setReveal(m_reveal);  // the buttons take input from now on, also while they fade in
}

void NativeWithGenerateButton::setReveal(qreal reveal)
{
    m_reveal = reveal;
    const qreal opacity = std::clamp(reveal, 0.0, 1.0);
    m_generate->setDrawOpacity(opacity);
    m_cancel->setTint(withOpacity(systemColors().label.resolved(), 0.7 * opacity));
    // Until they show, the buttons are out of sight and reach: no clicks, no focus, nothing for
    // readers. Once shown they take taps while they fade in, until one has run.
    for (QAbstractButton* button : {static_cast<QAbstractButton*>(m_generate), static_cast<QAbstractButton*>(m_cancel)}) {
        button->setVisible(m_showGenerateBtn);
        button->setEnabled(!m_done);
    }
    placeContent();
}

void NativeWithGenerateButton::resizeEvent(QResizeEvent* event)
{
    IdentityOverlay::resizeEvent(event);
    placeContent();
}

void NativeWithGenerateButton::placeContent()
{
    m_countDown->setGeometry(rect());
    // The column stands in the middle; while the buttons are out, "Generate" sits 100 points
    // higher and the column is that much shorter.
    const int offset = qRound(kHiddenOffset * (1 - m_reveal));
    const int adHeight = std::max(kAdMinimumHeight, m_adCard ? m_adCard->sizeHint().height() : 0);
    const int cancelHeight = m_cancel->sizeHint().height();
    const int total = (adHeight + 2 * kPadding) + kSpacing + (kButtonHeight + 2 * kPadding - offset) + kSpacing + cancelHeight;
    int y = (height() - total) / 2;
    m_adArea->setGeometry(kPadding, y + kPadding, width() - 2 * kPadding, adHeight);
    if (m_adCard)
        m_adCard->setGeometry(m_adArea->rect());
    y += adHeight + 2 * kPadding + kSpacing;
    m_generate->setGeometry(kPadding, y + kPadding - offset, width() - 2 * kPadding, kButtonHeight);
    y += kButtonHeight + 2 * kPadding - offset + kSpacing;
    const int cancelWidth = m_cancel->sizeHint().width() + 16;
    m_cancel->setGeometry((width() - cancelWidth) / 2, y, cancelWidth, cancelHeight);
    m_countDown->raise();
    m_generate->raise();
    m_cancel->raise();
}

void NativeWithGenerateButton::generateTapped()
{
    close(true);
}

void NativeWithGenerateButton::cancelTapped()
{
    close(false);
}

void NativeWithGenerateButton::close(bool generate)
{
    // One step per interlude, and none before the buttons show.
    if (m_done || !m_showGenerateBtn)
        return;
    m_done = true;
    setReveal(m_reveal);
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
    // Through copies: the owner may remove this view when it hears of either change.
    const Binding<QUuid> doGenerate = m_doGenerate;
    const Binding<bool> shown = m_showNativeBeforeGenerate;
    if (generate)
        doGenerate.set(QUuid::createUuid());
    shown.set(false);
}
