#pragma once

#include "ads/AdContext.h"
#include "ads/AdViewSupport.h"

#include <QPointer>
#include <QWidget>

class NativeAdController;

// The inline native ad that screens put into their layouts: it hosts the native-ad controller of
// its slot and takes no room, and shows nothing, until a native ad of its placement has been bound.
// Then it takes the size of the view bound last for that placement and comes into view with a
// spring (response 0.7 s, damping 0.9).
//
// It copies its placement's entry of the shared store twice a second while it is shown and its own
// copy is still `none`; once it has copied `loaded` or `failed` it never looks again (a card that
// copied `failed` stays hidden even if its own controller succeeds later). The controller, and
// with it the request, exists only while ads may load (canLoadAd); before that the card holds
// nothing and does not poll. Within the width it is given the card stands by `alignment`
// (leading for the recent-messages row, centred elsewhere). The card does not look at the
// native-ad switch; its hosts do.
class NativeAdCardView : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QSize shownSize READ shownSize WRITE setShownSize)
public:
    static constexpr int kTickMilliseconds = 500;

    NativeAdCardView(AdContext context, NativeModel item, Qt::Alignment alignment, QWidget* parent = nullptr);

    const NativeModel& item() const { return m_item; }
    Qt::Alignment alignment() const { return m_alignment; }
    // The card's copy of its placement's entry and state.
    const NativeAdViewEntry& nativeAdView() const { return m_nativeAdView; }
    NativeAdState nativeAdState() const { return m_nativeAdState; }
    // The hosted controller (null while ads may not load yet), and the frame it stands in.
    NativeAdController* controller() const { return m_controller; }
    QWidget* adFrame() const { return m_frame; }
    bool isPolling() const { return m_tick->isRunning(); }
    // The frame's size as it stands (the spring moves it).
    QSize shownSize() const { return m_shownSize; }
    void setShownSize(const QSize& size);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();
    void placeFrame();
    void updatePolling();

    AdContext m_context;
    NativeModel m_item;
    Qt::Alignment m_alignment;
    NativeAdViewEntry m_nativeAdView;
    NativeAdState m_nativeAdState = NativeAdState::none;
    QWidget* m_frame = nullptr;
    ads::Fader* m_fader = nullptr;
    QPointer<NativeAdController> m_controller;
    ads::RepeatingTick* m_tick = nullptr;
    QSize m_shownSize;  // the frame's size as the spring moves it
};
