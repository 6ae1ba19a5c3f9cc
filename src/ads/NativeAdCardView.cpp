#include "ads/NativeAdCardView.h"

#include "ads/NativeAdController.h"
#include "platform/Dispatch.h"
#include "ui/motion/Animation.h"
#include "ui/view/Geometry.h"

#include <QVBoxLayout>

namespace {

constexpr Spring kCardSpring{0.7, 0.9, 1.0};

}  // namespace

NativeAdCardView::NativeAdCardView(AdContext context, NativeModel item, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_item(std::move(item)), m_alignment(alignment)
{
    setObjectName(QStringLiteral("nativeAdCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_frame = new QWidget(this);
    m_frame->setObjectName(QStringLiteral("nativeAdFrame"));
    m_fader = new Fader(m_frame, 0);
    m_tick = RepeatingTick::whileOnScreen(this, std::chrono::milliseconds(kTickMilliseconds), [this] { tick(); });
    m_context.canLoadAd.watch(this, [this] { refresh(); });
    placeFrame();
    refresh();
}

NativeAdController* NativeAdCardView::controller() const
{
    return m_controller;
}

QSize NativeAdCardView::sizeHint() const
{
    return m_shownSize;
}

void NativeAdCardView::setShownSize(const QSize& size)
{
    if (size == m_shownSize)
        return;
    m_shownSize = size;
    updateGeometry();
    placeFrame();
}

void NativeAdCardView::refresh()
{
    if (m_context.canLoadAd.get() && !m_controller && isVisible()) {
        m_controller = new NativeAdController(m_item, m_context.shared().native, m_context.isIpad, m_frame);
        view::fillParent(m_controller);
        // A window of another width lays every bound view of the placement out again; once all
        // have been, the card takes the size now published, so it holds its ad whole.
        connect(m_controller, &NativeAdController::resizedForScreen, this, [this] {
            platform::dispatch::onMain(this, [this] { followPublishedSize(); });
        });
        m_controller->show();
    }
    updatePolling();
}

void NativeAdCardView::tick()
{
    const NativeAdStore& store = m_context.shared().native;
    m_nativeAdView = store.view(m_item.adType);
    m_nativeAdState = store.state(m_item.adType);
    if (m_nativeAdState == NativeAdState::none)
        return;  // nothing yet: the card stays as it is and looks again
    const bool loaded = m_nativeAdState == NativeAdState::loaded;
    const QSize size = loaded ? m_nativeAdView.size : QSize(0, 0);
    const qreal opacity = loaded ? 1.0 : 0.0;
    if (m_animated) {
        animation::spring(this, "shownSize", size, kCardSpring);
        m_fader->fadeTo(opacity, kCardSpring);
    } else {
        setShownSize(size);
        m_fader->setOpacity(opacity);
    }
    updatePolling();
}

void NativeAdCardView::followPublishedSize()
{
    // Only a card that shows its ad follows; one that copied `failed` stays hidden.
    if (m_nativeAdState != NativeAdState::loaded)
        return;
    const NativeAdViewEntry published = m_context.shared().native.view(m_item.adType);
    if (published.size == m_nativeAdView.size)
        return;
    m_nativeAdView.size = published.size;
    if (m_animated)
        animation::spring(this, "shownSize", published.size, kCardSpring);
    else
        setShownSize(published.size);
}

void NativeAdCardView::updatePolling()
{
    // Only a shown card that holds its controller and has copied nothing yet looks at the store.
    if (isVisible() && m_controller && m_nativeAdState == NativeAdState::none)
        m_tick->start();
    else
        m_tick->stop();
}

void NativeAdCardView::placeFrame()
{
    int x = 0;
    if (m_alignment & Qt::AlignHCenter)
        x = (width() - m_shownSize.width()) / 2;
    else if (m_alignment & Qt::AlignRight)
        x = width() - m_shownSize.width();
    m_frame->setGeometry(x, 0, m_shownSize.width(), m_shownSize.height());
}

void NativeAdCardView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();  // the polling with it
}

void NativeAdCardView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updatePolling();
}

void NativeAdCardView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeFrame();
}

// ---- the place a host keeps for a card ----------------------------------------------------------

NativeAdSlot::NativeAdSlot(AdContext context, NativeModel item, Qt::Alignment alignment, QWidget* parent)
    : NativeAdSlot(std::move(context), std::move(item), alignment,
                   [] { return Constants::appConfiguration().admob.native_ad_enabled; }, parent)
{
}

NativeAdSlot::NativeAdSlot(AdContext context, NativeModel item, Qt::Alignment alignment, std::function<bool()> isOn,
                           QWidget* parent)
    : QWidget(parent), m_context(std::move(context)), m_item(std::move(item)), m_alignment(alignment), m_isOn(std::move(isOn))
{
    setObjectName(QStringLiteral("nativeAdSlot"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_context.configuration.watch(this, [this] { refresh(); });
    if (!m_isOn())
        hide();
}

void NativeAdSlot::refresh()
{
    if (!m_isOn()) {
        delete m_card;
        hide();
        return;
    }
    if (parentWidget())
        show();  // on screen with its host, it comes back here from showEvent
    if (!m_card && isVisible()) {
        m_card = new NativeAdCardView(m_context, m_item, m_alignment);
        m_card->setAnimated(m_animated);
        layout()->addWidget(m_card);
        m_card->show();  // made on screen: its controller asks at once
    }
}

void NativeAdSlot::renew()
{
    delete m_card;
    refresh();
}

void NativeAdSlot::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refresh();
}
