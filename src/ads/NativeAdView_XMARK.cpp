#include "ads/NativeAdView_XMARK.h"

#include "ads/AdGeometry.h"
#include "ads/AdUnits.h"
#include "ads/BannerView.h"
#include "ads/NativeAdController.h"
#include "ads/OpenAd.h"
#include "core/Fonts.h"
#include "core/Theme.h"
#include "platform/Dispatch.h"
#include "platform/Haptics.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Motion.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/prompts/ModalLayer.h"
#include "ui/effects/VisualEffectView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>

#include <algorithm>
#include <chrono>

namespace {

using std::chrono::milliseconds;

constexpr Spring kOverlaySpring{1.5, 0.8};
constexpr int kLiftedBy = 50;
constexpr int kCloseMarkInset = 46;
constexpr int kGlyphSide = 16;
constexpr int kGlyphPadding = 6;
constexpr int kDismissTop = 10;
constexpr int kDismissHeight = 30 + 2 * 4;
constexpr int kDismissPadding = 16;
const QString kCloseAd = QStringLiteral("Close ad");

// The faint dark disc under the close mark, drawn once per size, pressed state and pixel ratio:
// the mark is repainted whenever what lies behind it is.
QPixmap closeMarkDisc(int side, bool down, qreal dpr)
{
    const QString key = QLatin1String("ferrow-close-disc:") + QString::number(side) + QLatin1Char(down ? 'd' : 'u') +
                        QString::number(qRound(dpr * 100));
    QPixmap disc;
    if (QPixmapCache::find(key, &disc))
        return disc;
    disc = QPixmap(QSize(side, side) * dpr);
    disc.setDevicePixelRatio(dpr);
    disc.fill(Qt::transparent);
    QPainter p(&disc);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, down ? 110 : 61));  // black at 0.3, then at 0.8 of that
    p.drawEllipse(QRectF(0, 0, side, side));
    p.end();
    QPixmapCache::insert(key, disc);
    return disc;
}

// The round close mark: a thin white cross on a faint dark disc.
class CloseMark : public QAbstractButton {
public:
    explicit CloseMark(QWidget* parent) : QAbstractButton(parent)
    {
        const int side = kGlyphSide + 2 * kGlyphPadding;
        setFixedSize(side, side);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        a11y::name(this, kCloseAd);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        p.drawPixmap(QPointF(0, 0), closeMarkDisc(width(), isDown(), view::pixelRatio(p)));
        const QPixmap glyph = assets::symbol(QStringLiteral("xmark"), Qt::white, QSize(kGlyphSide, kGlyphSide),
                                             view::pixelRatio(p));
        p.drawPixmap(QPointF(kGlyphPadding, kGlyphPadding), glyph);
        a11y::paintFocusRing(p, this, QRectF(rect()), width() / 2.0, themeColors().accentColor.resolved());
    }
};

// "Dismiss": a light title in the main dark colour in a thin rounded outline of the same colour.
class DismissButton : public QAbstractButton {
public:
    explicit DismissButton(QWidget* parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Dismiss"));
        setAccessibleName(text());
        setFont(systemFont(14, QFont::Light));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }

    QSize sizeHint() const override
    {
        // Asked on every layout of the overlay (its ad grows on a spring); the title is measured once.
        if (m_measured != text()) {
            m_measured = text();
            m_textWidth = fontMetrics().horizontalAdvance(text());
        }
        return {m_textWidth + 2 * kDismissPadding, kDismissHeight};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // Drawn once per look and copied after: the button stands over the blurred backdrop and is
        // repainted whenever what lies behind it moves.
        QPainter p(this);
        const qreal dpr = view::pixelRatio(p);
        const QString look = text() + QLatin1Char(':') + QString::number(width()) + QLatin1Char('x') +
                             QString::number(height()) + QLatin1Char('@') + QString::number(qRound(dpr * 100)) +
                             (isDown() ? QLatin1Char('d') : QLatin1Char('u')) + (a11y::showsFocusRing(this) ? QLatin1Char('f') : QLatin1Char('n')) +
                             QString::number(themeColors().mainDarkColor.resolved().rgba(), 16) +
                             QString::number(themeColors().accentColor.resolved().rgba(), 16);
        if (look != m_look) {
            m_picture = QPixmap(size() * dpr);
            m_picture.setDevicePixelRatio(dpr);
            m_picture.fill(Qt::transparent);
            QPainter picture(&m_picture);
            drawLook(picture);
            m_look = look;
        }
        p.drawPixmap(QPointF(0, 0), m_picture);
    }

private:
    void drawLook(QPainter& p)
    {
        p.setRenderHint(QPainter::Antialiasing);
        const QColor dark = themeColors().mainDarkColor.resolved();
        const QColor outline = withOpacity(dark, 0.5);
        if (isDown())
            p.setOpacity(0.6);
        const bool ring = a11y::showsFocusRing(this);
        p.setPen(QPen(ring ? themeColors().accentColor.resolved() : outline, ring ? 2 : 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.setPen(dark);
        p.setFont(font());
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
    }

    QPixmap m_picture;
    QString m_look;  // what m_picture was drawn for
    mutable QString m_measured;
    mutable int m_textWidth = 0;
};

// The thin line from the close mark down to the ad.
class Line : public QWidget {
public:
    explicit Line(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 77)); }
};

}  // namespace

NativeAdView_XMARK::NativeAdView_XMARK(AdContext context, NativeModel item, NativeAdViewEntry nativeAdView,
                                       NativeAdState nativeAdState, bool displayNativeAd, bool hideNativeAd,
                                       QWidget* parent)
    : QWidget(parent),
      m_context(std::move(context)),
      m_item(std::move(item)),
      m_nativeAdView(std::move(nativeAdView)),
      m_nativeAdState(nativeAdState),
      m_displayNativeAd(displayNativeAd),
      m_hideNativeAd(hideNativeAd)
{
    setObjectName(QStringLiteral("fullScreenNativeAd"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::name(this, QStringLiteral("Advertisement"));  // the dialog readers meet while it shows its ad
    a11y::setHidden(this, true);
    a11y::setModalEngaged(this, false);
    a11y::makeModal(this);
    m_tick = RepeatingTick::whileOnScreen(this, milliseconds(kTickMilliseconds), [this] { onTimerTick(); });
    m_context.canLoadAd.watch(this, [this] { refresh(); });
    m_context.configuration.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

NativeAdView_XMARK::~NativeAdView_XMARK() = default;

bool NativeAdView_XMARK::usesNativeAd() const
{
    const std::optional<AppConfiguration> published = m_context.configuration.get();
    return published && published->admob.use_xmark_native;
}

int NativeAdView_XMARK::adWidth() const
{
    if (m_builtNative)
        return m_adSize.width();
    return std::min(static_cast<int>(ads::screenWidth()) - 40, 600);
}

bool NativeAdView_XMARK::isTakingInput() const
{
    return m_content && !m_hideNativeAd && m_nativeAdState == NativeAdState::loaded;
}

void NativeAdView_XMARK::refresh()
{
    const bool wanted = m_displayNativeAd && m_context.canLoadAd.get();
    if (!wanted) {
        delete m_content;  // for good once dismissed; not yet while ads may not load
        m_blur = nullptr;
        m_closeMark = nullptr;
        m_line = nullptr;
        m_adFrame = nullptr;
        m_dismiss = nullptr;
        m_arrival = nullptr;
        m_contentFader = nullptr;
    } else {
        if (!m_content)
            buildContent();
        if (m_builtNative != usesNativeAd() || (!m_controller && !m_banner))
            buildAdRow();
    }
    applyState(false);
    update();
}

void NativeAdView_XMARK::buildContent()
{
    m_content = new QWidget(this);
    m_content->setObjectName(QStringLiteral("fullScreenNativeAdContent"));
    m_content->setGeometry(rect());
    m_contentFader = new Fader(m_content, m_hideNativeAd ? 0 : 1);

    m_blur = new VisualEffectView(std::nullopt, m_content);
    m_blur->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_adFrame = new QWidget(m_content);
    m_adFrame->setObjectName(QStringLiteral("fullScreenNativeAdFrame"));
    m_line = new Line(m_content);
    m_closeMark = new CloseMark(m_content);
    connect(m_closeMark, &QAbstractButton::clicked, this, &NativeAdView_XMARK::dismissAd);
    // The safe control: the focus goes there when the overlay comes by itself, not to the ad.
    a11y::setPreferredFocus(m_closeMark);
    m_dismiss = new DismissButton(m_content);
    connect(m_dismiss, &QAbstractButton::clicked, this, &NativeAdView_XMARK::dismissAd);
    // The ad and the close mark fly to their new places when the close mark rises or drops.
    motion::matchedGeometry(m_adFrame, QStringLiteral("ad"), m_content);
    motion::matchedGeometry(m_closeMark, QStringLiteral("closeMark"), m_content);

    m_arrival = new QWidget(m_content);
    m_arrival->setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::setRole(m_arrival, QAccessible::AlertMessage);
    a11y::name(m_arrival, kCloseAd);
    m_arrival->hide();  // shown as the overlay comes

    // A fade from clear holds the controls back until its first step: the focus and readers come
    // in then.
    connect(m_contentFader, &Fader::transparencyChanged, this, [this] { updateInput(); });
    m_content->show();
}

void NativeAdView_XMARK::buildAdRow()
{
    delete m_controller;
    delete m_banner;
    m_builtNative = usesNativeAd();
    if (m_builtNative) {
        m_controller = new NativeAdController(m_item, m_context.shared().native, m_context.isIpad, m_adFrame);
        view::fillParent(m_controller);
        m_controller->show();
    } else {
        m_banner = new InlineBannerView(m_context, ads::units::overlayBanner(), kBannerHeight,
                                        [this](bool loaded) { onFallbackBannerResult(loaded); }, m_adFrame);
        view::fillParent(m_banner);
        m_banner->show();
    }
    relayout();
}

void NativeAdView_XMARK::onTimerTick()
{
    const NativeAdStore& store = m_context.shared().native;
    const bool sharedHasNews =
        store.nativeAdStates.contains(m_item.adType) && store.state(m_item.adType) != NativeAdState::none;
    if (sharedHasNews && m_nativeAdState == NativeAdState::none && !m_isSet) {
        m_isSet = true;
        platform::dispatch::after(milliseconds(kRevealDelayMilliseconds), this,
                                  [this] { revealAd([this] { syncFromSharedState(); }); });
    }
    updatePolling();
}

void NativeAdView_XMARK::syncFromSharedState()
{
    const NativeAdStore& store = m_context.shared().native;
    m_nativeAdView = store.view(m_item.adType);
    m_nativeAdState = store.state(m_item.adType);
    m_hideNativeAd = false;
}

void NativeAdView_XMARK::onFallbackBannerResult(bool loaded)
{
    if (!loaded || m_isSet)
        return;
    m_isSet = true;
    updatePolling();
    platform::dispatch::after(milliseconds(kRevealDelayMilliseconds), this, [this] {
        revealAd([this] {
            m_nativeAdState = NativeAdState::loaded;
            m_hideNativeAd = false;
        });
    });
}

void NativeAdView_XMARK::revealAd(std::function<void()> step)
{
    step();
    applyState(true);
    platform::dispatch::after(milliseconds(kCloseMarkDelayMilliseconds), this, [this] { moveCloseMark(true); });
}

void NativeAdView_XMARK::dismissAd()
{
    platform::Haptics::impact(platform::Haptics::Impact::Soft);
    m_hideNativeAd = true;
    moveCloseMark(false);
    applyState(true);
    platform::dispatch::after(milliseconds(kRemoveDelayMilliseconds), this, [this] {
        m_displayNativeAd = false;
        refresh();
    });
    // Offered later even if the overlay is gone by then.
    if (!OpenAd::openAdWasShown()) {
        platform::dispatch::after(milliseconds(kOpenAdDelayMilliseconds), &OpenAd::shared(),
                                  [] { OpenAd::shared().showAdIfAvailable(); });
    }
}

void NativeAdView_XMARK::dismissKeyboard()
{
    // Ends text editing, wherever it is.
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->testAttribute(Qt::WA_InputMethodEnabled))
        focus->clearFocus();
}

void NativeAdView_XMARK::applyState(bool animated)
{
    if (m_content) {
        // The parts first: a fade that makes the content take input again hands the focus into it.
        placeParts();
        const bool loaded = m_nativeAdState == NativeAdState::loaded;
        const QSize adTarget = !m_builtNative ? QSize(adWidth(), kBannerHeight)
                                              : (loaded ? m_nativeAdView.size : QSize(0, 0));
        const qreal opacity = m_hideNativeAd ? 0.0 : 1.0;
        if (animated) {
            animation::spring(this, "adSize", adTarget, kOverlaySpring);
            m_contentFader->fadeTo(opacity, kOverlaySpring);
        } else {
            setAdSize(adTarget);
            m_contentFader->setOpacity(opacity);
        }
    }
    updateInput();
    updatePolling();
}

void NativeAdView_XMARK::placeParts()
{
    if (!m_content)
        return;
    const bool loaded = m_nativeAdState == NativeAdState::loaded;
    m_blur->setVisible(loaded);
    m_closeMark->setVisible(loaded);
    m_dismiss->setVisible(loaded && m_showXMark);
    m_adFrame->setVisible(m_builtNative ? loaded : true);
    relayout();
}

void NativeAdView_XMARK::moveCloseMark(bool shown)
{
    // The content's look before the change fades out over the new one on the overlay's spring:
    // "Dismiss" fades in (or out) with it, and the ad and the close mark fly between their places.
    motion::animate(
        m_content,
        [this, shown] {
            m_showXMark = shown;
            placeParts();
        },
        kOverlaySpring);
}

void NativeAdView_XMARK::updateInput()
{
    const bool taking = isTakingInput();
    setAttribute(Qt::WA_TransparentForMouseEvents, !taking);
    // Modal for the keyboard and for readers while it shows its ad, from the moment its controls
    // can take the focus (the close mark gets it); otherwise readers meet the tabs under it and
    // not the overlay.
    const bool engaged = taking && m_contentFader && !m_contentFader->isTransparent();
    if (engaged == m_engaged)
        return;
    m_engaged = engaged;
    a11y::setHidden(this, !engaged);
    a11y::setModalEngaged(this, engaged);
    if (!m_arrival)
        return;
    m_arrival->setVisible(engaged);
    if (engaged)
        a11y::alert(m_arrival);
}

void NativeAdView_XMARK::updatePolling()
{
    if (m_content && m_builtNative && isVisible() && !m_isSet && m_nativeAdState == NativeAdState::none)
        m_tick->start();
    else
        m_tick->stop();
}

void NativeAdView_XMARK::setAdSize(const QSize& size)
{
    if (size == m_adSize)
        return;
    m_adSize = size;
    relayout();
}

void NativeAdView_XMARK::relayout()
{
    if (!m_content)
        return;
    m_content->setGeometry(rect());
    m_blur->setGeometry(m_content->rect());

    // One centred column, lifted by 50: the close mark's row, the ad, and "Dismiss" once it shows.
    const int adW = std::max(0, adWidth());
    const QSize ad = m_builtNative ? m_adSize : QSize(adW, kBannerHeight);
    const int buttonRow = m_dismiss->isVisibleTo(m_content) ? kDismissTop + kDismissHeight : 0;
    const int columnHeight = kCloseMarkRowHeight + ad.height() + buttonRow;
    const int top = (height() - columnHeight) / 2 - kLiftedBy;
    const int rowLeft = (width() - adW) / 2;

    const int markX = rowLeft + adW - kCloseMarkInset - m_closeMark->width();
    const int markY = top + qRound(closeMarkDrop());
    m_closeMark->move(markX, markY);
    const int lineTop = markY + m_closeMark->height();
    const int lineBottom = top + kCloseMarkRowHeight;
    m_line->setGeometry(markX + m_closeMark->width() / 2, lineTop, 1, std::max(0, lineBottom - lineTop));
    m_line->setVisible(m_closeMark->isVisibleTo(m_content) && lineBottom > lineTop);

    m_adFrame->setGeometry((width() - ad.width()) / 2, top + kCloseMarkRowHeight, ad.width(), ad.height());
    const QSize button = m_dismiss->sizeHint();
    m_dismiss->setGeometry((width() - button.width()) / 2, top + kCloseMarkRowHeight + ad.height() + kDismissTop,
                           button.width(), button.height());
    // The close mark, made after the ad's frame, hangs over the ad until it rises.
    if (m_arrival)
        m_arrival->setGeometry(m_closeMark->geometry());
}

void NativeAdView_XMARK::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void NativeAdView_XMARK::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updatePolling();
}

void NativeAdView_XMARK::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updatePolling();
}

void NativeAdView_XMARK::mousePressEvent(QMouseEvent* event)
{
    // Only reached while the ad is shown: the backdrop takes the click and ends text editing.
    dismissKeyboard();
    event->accept();
}

void NativeAdView_XMARK::keyPressEvent(QKeyEvent* event)
{
    // A dialog's keys while the ad shows: Return and Enter press the focused control, Escape the
    // close mark, which closes it as "Dismiss" does, from the moment the ad shows.
    if (!isTakingInput() || !modal::pressDialogKey(this, event, nullptr, m_closeMark))
        QWidget::keyPressEvent(event);
}

bool NativeAdView_XMARK::focusNextPrevChild(bool next)
{
    if (!isTakingInput())
        return QWidget::focusNextPrevChild(next);
    // Tab goes round the overlay's own controls, in the order they stand on screen.
    QWidget* to = view::nextTabStop(this, QApplication::focusWidget(), next);
    if (!to)
        return false;
    to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

// ---- placement over the tabs ------------------------------------------------------------------

FullScreenAdOverlay::FullScreenAdOverlay(QWidget* host, AdContext context)
    : QObject(host), m_host(host), m_context(std::move(context))
{
    m_context.configuration.watch(this, [this] { refresh(); });
    refresh();
}

void FullScreenAdOverlay::refresh()
{
    const std::optional<AppConfiguration> published = m_context.configuration.get();
    const bool wanted = published && published->admob.native_ad_enabled;
    if (!wanted) {
        delete m_overlay;
        return;
    }
    if (m_overlay)
        return;
    m_overlay = new NativeAdView_XMARK(m_context, NativeModel{QStringLiteral("home"), NativeAdType::IN_HOME_SCREEN, QSizeF(0, 0)},
                                       NativeAdViewEntry{}, NativeAdState::none,
                                       Constants::appConfiguration().admob.native_ad_enabled, true, m_host);
    view::fillParent(m_overlay);
    m_overlay->raise();
    m_overlay->show();
}
