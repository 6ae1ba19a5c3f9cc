#pragma once

#include "ads/AdContext.h"
#include "ui/motion/Fader.h"
#include "ui/onscreen/RepeatingTick.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class NativeAdController;

// The inline native ad that screens put into their layouts: it hosts the native-ad controller of
// its slot and takes no room, and shows nothing, until a native ad of its placement has been bound.
// Then it takes the size of the view bound last for that placement and comes into view with a
// spring (response 0.7 s, damping 0.9).
//
// It copies its placement's entry of the shared store twice a second while it is shown and its own
// copy is still `none`; once it has copied `loaded` or `failed` it never looks again (a card that
// copied `failed` stays hidden even if its own controller succeeds later). The controller, and
// with it the request, is made once the card is on screen while ads may load (canLoadAd); before
// that the card holds nothing and does not poll. Within the width it is given the card stands by
// `alignment` (leading for the recent-messages row, centred elsewhere). When the window takes
// another width and the bound views are laid out for it, a card that shows its ad takes the size
// then published. The card does not look at
// the native-ad switch; its hosts do (see NativeAdSlot).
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
    NativeAdController* controller() const;
    QWidget* adFrame() const { return m_frame; }
    bool isPolling() const { return m_tick->isRunning(); }
    // The frame's size as it stands (the spring moves it).
    QSize shownSize() const { return m_shownSize; }
    void setShownSize(const QSize& size);
    // Whether the card comes into view along its spring (the default), or takes its size and
    // opacity at once, as a list row that must not move its neighbours by animation does.
    bool isAnimated() const { return m_animated; }
    void setAnimated(bool animated) { m_animated = animated; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void tick();
    void followPublishedSize();
    void placeFrame();
    void updatePolling();

    AdContext m_context;
    NativeModel m_item;
    Qt::Alignment m_alignment;
    NativeAdViewEntry m_nativeAdView;
    NativeAdState m_nativeAdState = NativeAdState::none;
    QWidget* m_frame = nullptr;
    Fader* m_fader = nullptr;
    QPointer<NativeAdController> m_controller;
    RepeatingTick* m_tick = nullptr;
    QSize m_shownSize;  // the frame's size as the spring moves it
    bool m_animated = true;
};

// The place a host keeps in its column for one native-ad card. The card is made when the place
// comes on screen while the host's native-ad switch is on, and taken away as soon as the switch is
// off; the place is hidden, and takes no room, while the switch is off. The switch is read each
// time the place is shown or refreshed and whenever the published configuration changes; by
// default it is `native_ad_enabled` of Constants::appConfiguration().
//
// A card belongs to the column that holds it: renew() lets it go when its host builds that column
// again (a face that comes back), so the next showing makes a new card, whose controller shows the
// slot's cached ad while it is at most 99 s old and asks for a new one after that.
//
// The host may give the place margins and a minimum height of its own; it keeps them, around the
// card, while the switch is on.
class NativeAdSlot : public QWidget {
    Q_OBJECT
public:
    NativeAdSlot(AdContext context, NativeModel item, Qt::Alignment alignment, QWidget* parent = nullptr);
    NativeAdSlot(AdContext context, NativeModel item, Qt::Alignment alignment, std::function<bool()> isOn,
                 QWidget* parent = nullptr);

    const NativeModel& item() const { return m_item; }
    // The card while there is one.
    NativeAdCardView* card() const { return m_card; }
    // Whether the cards made from now on come into view along their spring (see NativeAdCardView).
    void setCardsAnimated(bool animated) { m_animated = animated; }

    // Reads the switch again: removes the card while it is off, makes one when the place is on
    // screen and has none.
    void refresh();
    // Lets the card go; a new one is made when the place is next on screen.
    void renew();

protected:
    void showEvent(QShowEvent* event) override;

private:
    AdContext m_context;
    NativeModel m_item;
    Qt::Alignment m_alignment;
    std::function<bool()> m_isOn;
    QPointer<NativeAdCardView> m_card;
    bool m_animated = true;
};
