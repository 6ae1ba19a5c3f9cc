/*
 * Builds the full-screen house-ad card from a kind and an ad, plus the drawing helpers it shares
 * with the banner. The constructor lays out a top bar, a light panel and, for app-open ads, a
 * Continue button. The top bar holds the "Ad" mark, the advertiser and, for the other kinds, a
 * status label, a progress ring and a close button. The panel holds the icon, headline, body and
 * call to action. Both ways of closing emit closeTapped. After start(), tick() re-arms itself
 * every kTickMilliseconds and counts m_tenths up to totalTenths(); it then marks the reward and
 * emits rewardEarned. showRun() maps that count onto the ring, status text and close mark for each
 * kind, and refresh() reapplies the theme colours and then runs it.
 */
#include "ads/AdCardView.h"

#include "platform/Dispatch.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Appearance.h"
#include "ui/accessibility/Focus.h"
#include "ui/prompts/ModalLayer.h"
#include "ui/text/PlainLabel.h"
#include "core/Fonts.h"
#include "core/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace ads {

namespace {

// Side of the countdown ring and of the close button; also the top bar's minimum height.
constexpr int kRingSide = 36;
constexpr int kIconSide = 88;

// The small "Ad" mark every ad carries, as a view of its own. Readers meet it as the text it shows.
class AdBadge : public QWidget {
public:
    explicit AdBadge(QWidget* parent) : QWidget(parent)
    {
        // At 20 points high, paintAdBadge picks its 12-point font.
        setFixedSize(28, 20);
        // It paints its text rather than holding it, so it is exposed to assistive tools as static
        // text named "Ad".
        a11y::setRole(this, QAccessible::StaticText);
        a11y::name(this, QStringLiteral("Ad"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintAdBadge(p, QRectF(rect()));
    }
};

// The light, rounded panel the ad stands on.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(themeColors().cardColor.resolved());
        // 24-point corners. The card colour is read from the theme on each paint, so an appearance
        // change shows on the next repaint.
        p.drawRoundedRect(QRectF(rect()), 24, 24);
    }
};

}  // namespace

void paintAdBadge(QPainter& p, const QRectF& rect)
{
    // save/restore keeps the caller's pen, brush and font for whatever it draws after the badge.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(themeColors().amberColor);
    // The radius is capped at half the height so short badges stay pill-shaped: 14 high gives 5, 8
    // high gives 4.
    const double radius = std::min(5.0, rect.height() / 2);
    p.drawRoundedRect(rect, radius, radius);
    p.setPen(QColor(28, 30, 38));
    // 12-point text from 18 points high up, 10-point below: the card's 20-high badge gets 12, and
    // the banner's 14-high one gets 10.
    p.setFont(systemFont(rect.height() >= 18 ? 12 : 10, QFont::Bold));
    p.drawText(rect, Qt::AlignCenter, QStringLiteral("Ad"));
    p.restore();
}

QPixmap houseAdIcon(const QString& name, int side, double radius, qreal dpr)
{
    // Falls back to app_icon when the name is empty or no image has that name.
    const QString picture = !name.isEmpty() && assets::hasImage(name) ? name : QStringLiteral("app_icon");
    const QImage source = assets::image(picture, QSize(side, side), dpr);
    // Painted at physical pixels (side × ratio) and tagged with the ratio, so it draws at the
    // logical side.
    QImage rounded(QSize(side, side) * dpr, QImage::Format_ARGB32_Premultiplied);
    rounded.setDevicePixelRatio(dpr);
    rounded.fill(Qt::transparent);
    QPainter p(&rounded);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, side, side), radius, radius);
    // The light fill under the clip shows through wherever the source is transparent or failed to
    // load.
    p.fillPath(clip, QColor(244, 245, 250));
    p.setClipPath(clip);
    // A null source leaves just the filled rounded square.
    if (!source.isNull())
        p.drawImage(QRectF(0, 0, side, side), source);
    p.end();
    return QPixmap::fromImage(rounded);
}

// ---- ring -------------------------------------------------------------------------------------

AdRingView::AdRingView(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kRingSide, kRingSide);
    // Clicks pass through the ring to the widgets beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void AdRingView::setProgress(double progress)
{
    // Out-of-range values are clamped into 0..1, and a repaint happens only on a real change.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
}

void AdRingView::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void AdRingView::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
}

void AdRingView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double line = 3;
    // Inset by half the pen width, so the 3-point stroke stays inside the widget.
    const QRectF ring = QRectF(rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 90));
    p.drawEllipse(ring);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 255, 255, 70), line));
    p.drawEllipse(ring);
    // The arc starts at twelve o'clock (90°), and its negative span runs clockwise: progress 0.25
    // spans -1440 sixteenths, a quarter turn.
    if (m_progress > 0) {
        QPen arc(Qt::white, line);
        arc.setCapStyle(Qt::RoundCap);
        p.setPen(arc);
        // Qt's angles run counter-clockwise from three o'clock in sixteenths of a degree.
        p.drawArc(ring, 90 * 16, -qRound(m_progress * 360 * 16));
    }
    // The check mark replaces the number; text shows only while unchecked and non-empty.
    if (m_checked) {
        const QPixmap mark = assets::symbol(QStringLiteral("checkmark"), Qt::white, QSize(16, 16), devicePixelRatioF());
        p.drawPixmap(QPointF((width() - 16) / 2.0, (height() - 16) / 2.0), mark);
    } else if (!m_text.isEmpty()) {
        p.setPen(Qt::white);
        p.setFont(systemFont(14, QFont::Bold));
        p.drawText(rect(), Qt::AlignCenter, m_text);
    }
}

// ---- button -----------------------------------------------------------------------------------

AdFilledButton::AdFilledButton(QWidget* parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize AdFilledButton::sizeHint() const
{
    const QFontMetrics metrics(font());
    // Text width plus 16 points on each side, at a fixed 52-point height.
    return {metrics.horizontalAdvance(text()) + 32, 52};
}

void AdFilledButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.fillPath(shape, m_fill);
    // Pressed state lays translucent black over the fill.
    if (isDown())
        p.fillPath(shape, QColor(0, 0, 0, 40));
    if (!m_symbol.isEmpty()) {
        // The symbol takes half the smaller side: 18 on the 36-point close button.
        const int side = qMin(width(), height()) / 2;
        const QPixmap glyph = assets::symbol(m_symbol, m_textColor, QSize(side, side), devicePixelRatioF());
        p.drawPixmap(QPointF((width() - side) / 2.0, (height() - side) / 2.0), glyph);
    } else {
        p.setPen(m_textColor);
        p.setFont(font());
        // Elided to leave 12 points on each side.
        const QString shown = QFontMetrics(font()).elidedText(text(), Qt::ElideRight, width() - 24);
        p.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown);
    }
    // The focus ring follows the button's corner radius.
    a11y::paintFocusRing(p, this, QRectF(rect()), m_radius, themeColors().accentColor.resolved());
}

// ---- card -------------------------------------------------------------------------------------

AdCardView::AdCardView(AdKind kind, HouseAd ad, QWidget* parent) : QWidget(parent), m_kind(kind), m_ad(std::move(ad))
{
    setObjectName(QStringLiteral("adCard"));
    // paintEvent fills the whole rect with the backdrop, so Qt need not clear behind it first.
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(static_cast<int>(horizontalPadding), 16, static_cast<int>(horizontalPadding), 28);
    column->setSpacing(0);

    // Top bar: the ad mark and the advertiser, then the countdown, the progress and the close mark.
    // Its texts are white on the backdrop in either appearance.
    auto* bar = new QHBoxLayout;
    bar->setSpacing(8);
    bar->addWidget(new AdBadge(this));
    auto* advertiser = new PlainLabel(m_ad.advertiser, this);
    advertiser->setFont(systemFont(15, QFont::DemiBold));
    view::setTextColor(advertiser, Qt::white);
    bar->addWidget(advertiser, 1);
    // The countdown, ring and close mark are created only for the rewarded kinds. For AppOpen they
    // never exist, and showRun's AppOpen case touches none of them.
    if (m_kind != AdKind::AppOpen) {
        m_status = new PlainLabel(this);
        m_status->setFont(systemFont(13, QFont::Medium));
        view::setTextColor(m_status, Qt::white);
        m_status->setObjectName(QStringLiteral("adStatus"));
        bar->addWidget(m_status);
        m_ring = new AdRingView(this);
        m_ring->setObjectName(QStringLiteral("adRing"));
        bar->addWidget(m_ring);
        m_close = new AdFilledButton(this);
        m_close->setObjectName(QStringLiteral("adCloseButton"));
        a11y::name(m_close, QStringLiteral("Close ad"));
        m_close->setSymbol(QStringLiteral("xmark"));
        m_close->setFill(QColor(0, 0, 0, 90));
        // Half the ring side makes the close button a circle that matches the ring.
        m_close->setCornerRadius(kRingSide / 2.0);
        m_close->setFixedSize(kRingSide, kRingSide);
        bar->addWidget(m_close);
        connect(m_close, &QAbstractButton::clicked, this, &AdCardView::closeTapped);
    }
    // The same height on every card, with or without the controls.
    auto* barHolder = new QWidget(this);
    barHolder->setMinimumHeight(kRingSide);
    barHolder->setLayout(bar);
    // Zeroed margins let the bar's widgets and the holder's minimum alone set its height.
    bar->setContentsMargins(0, 0, 0, 0);
    column->addWidget(barHolder);
    // The stretches above and below the panel keep it centred in the leftover height.
    column->addStretch(1);

    // The ad itself on a light card.
    auto* card = new Panel(this);
    card->setObjectName(QStringLiteral("adContent"));
    auto* content = new QVBoxLayout(card);
    content->setContentsMargins(24, 28, 24, 24);
    content->setSpacing(12);
    // The icon only decorates: the headline below names the ad.
    auto* icon = new QLabel(card);
    icon->setTextFormat(Qt::PlainText);
    // Rendered once at ratio 2 with a 20-point radius, whatever the screen's ratio.
    icon->setPixmap(houseAdIcon(m_ad.icon, kIconSide, 20, 2.0));
    icon->setFixedSize(kIconSide, kIconSide);
    a11y::hide(icon);
    content->addWidget(icon, 0, Qt::AlignHCenter);
    content->addSpacing(4);
    m_headline = new PlainLabel(m_ad.headline, card);
    m_headline->setFont(systemFont(24, QFont::Bold));
    m_headline->setWrapped(true);
    m_headline->setAlignment(Qt::AlignHCenter);
    m_headline->setObjectName(QStringLiteral("adHeadline"));
    content->addWidget(m_headline);
    m_body = new PlainLabel(m_ad.body, card);
    m_body->setFont(systemFont(16));
    m_body->setWrapped(true);
    m_body->setAlignment(Qt::AlignHCenter);
    m_body->setObjectName(QStringLiteral("adBody"));
    content->addWidget(m_body);
    content->addSpacing(8);
    m_callToAction = new AdFilledButton(card);
    m_callToAction->setObjectName(QStringLiteral("adCallToAction"));
    m_callToAction->setText(m_ad.callToAction);
    m_callToAction->setFont(systemFont(17, QFont::Bold));
    // The call to action is always the orange gradient; only the close controls differ by kind.
    m_callToAction->setFill(orangeGradient());
    m_callToAction->setCornerRadius(14);
    m_callToAction->setFixedHeight(52);
    content->addWidget(m_callToAction);
    connect(m_callToAction, &QAbstractButton::clicked, this, &AdCardView::callToActionTapped);
    column->addWidget(card);

    column->addStretch(1);
    if (m_kind == AdKind::AppOpen) {
        m_continue = new AdFilledButton(this);
        m_continue->setObjectName(QStringLiteral("adContinueButton"));
        m_continue->setText(QStringLiteral("Continue"));
        m_continue->setFont(systemFont(17, QFont::DemiBold));
        // Translucent white lets the backdrop show through the Continue button.
        m_continue->setFill(QColor(255, 255, 255, 56));
        m_continue->setCornerRadius(14);
        m_continue->setFixedHeight(52);
        column->addWidget(m_continue);
        connect(m_continue, &QAbstractButton::clicked, this, &AdCardView::closeTapped);
    }
    // The card comes up by itself: the focus starts on what closes it, never on the advertiser's
    // button. While the interstitial's close mark waits for its countdown, the card holds the focus
    // itself, and the mark takes it when it shows.
    a11y::setPreferredFocus(m_continue ? static_cast<QWidget*>(m_continue) : m_close);
    // Appearance changes rerun refresh(). The direct call right after applies the current colours
    // and the starting countdown at once.
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

int AdCardView::totalTenths() const
{
    // The run's length in ticks, by whole-number division: if the delay were 5 s and a tick 100
    // ms, this would give 50.
    switch (m_kind) {
    case AdKind::RewardedInterstitial:
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kCloseMarkDelay).count() /
                                kTickMilliseconds);
    case AdKind::Rewarded:
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kRewardDuration).count() /
                                kTickMilliseconds);
    case AdKind::AppOpen:
        return 0;
    }
    // Reached only by a value outside the enum's listed cases.
    return 0;
}

bool AdCardView::isCloseMarkShown() const
{
    // False for AppOpen, which has no close mark, and while the interstitial's countdown is
    // running.
    return m_close && !m_close->isHidden();
}

double AdCardView::rewardProgress() const
{
    const int total = totalTenths();
    // The share of ticks gone, capped at 1. It is 0 when the total is 0, as for AppOpen, so
    // nothing is divided by zero.
    return total > 0 ? std::min(1.0, static_cast<double>(m_tenths) / total) : 0.0;
}

void AdCardView::start()
{
    // A second start would begin a second tick chain, so it returns early. AppOpen has no timer at
    // all.
    if (m_started || m_kind == AdKind::AppOpen)
        return;
    m_started = true;
    platform::dispatch::after(std::chrono::milliseconds(kTickMilliseconds), this, [this] { tick(); });
}

void AdCardView::tick()
{
    // A tick that arrives after the reward ends the chain.
    if (m_rewarded)
        return;
    ++m_tenths;
    if (m_tenths >= totalTenths()) {
        // The reward is marked and shown before the signal, so receivers see the final state. No
        // further tick is scheduled.
        markRewarded();
        emit rewardEarned();
        return;
    }
    showRun();
    // Each tick schedules only the next one, so the chain stops as soon as a tick returns without
    // re-arming.
    platform::dispatch::after(std::chrono::milliseconds(kTickMilliseconds), this, [this] { tick(); });
}

void AdCardView::markRewarded()
{
    // Keeps a repeated call from redoing the final display.
    if (m_rewarded)
        return;
    m_rewarded = true;
    showRun();
}

void AdCardView::refresh()
{
    // The texts on the light card, then the backdrop and the card, in the appearance in force.
    const ThemeColors& colors = themeColors();
    // The headline gets the primary colour and the body the secondary, both read fresh for the
    // current appearance.
    view::setTextColor(m_headline, colors.primary.resolved());
    view::setTextColor(m_body, colors.secondary.resolved());
    // The repaint picks up the panel's colour; showRun then restores the countdown display.
    update();
    showRun();
}

void AdCardView::showRun()
{
    const int total = totalTenths();
    // Ticks left, and 0 once rewarded.
    const int left = m_rewarded ? 0 : std::max(0, total - m_tenths);
    // Rounds up to whole seconds: 41 ticks left gives 5, 40 gives 4, 1 gives 1.
    const int secondsLeft = (left + 9) / 10;
    switch (m_kind) {
    case AdKind::RewardedInterstitial:
        // The close mark takes the countdown's place once it has run.
        m_ring->setVisible(!m_rewarded);
        // Here the ring drains, since progress is the share still left; in the Rewarded case it
        // fills instead.
        m_ring->setProgress(total > 0 ? static_cast<double>(left) / total : 0);
        m_ring->setText(QString::number(secondsLeft));
        // The close mark appears only once the countdown is over, and the status label stays
        // hidden for this kind.
        m_close->setVisible(m_rewarded);
        m_status->setVisible(false);
        break;
    case AdKind::Rewarded:
        // The ring fills with the run and is full once the reward is earned, when the check mark
        // takes the number's place.
        m_ring->setProgress(m_rewarded ? 1.0 : rewardProgress());
        m_ring->setChecked(m_rewarded);
        m_ring->setText(QString::number(secondsLeft));
        m_status->setText(m_rewarded ? QStringLiteral("Reward earned")
                                     : QStringLiteral("Reward in %1 s").arg(secondsLeft));
        break;
    case AdKind::AppOpen:
        break;
    }
}

void AdCardView::keyPressEvent(QKeyEvent* event)
{
    // A dialog's keys: Return and Enter press the focused control; Escape closes the ad where a
    // tap could ("Continue", or the close mark once it shows).
    QAbstractButton* cancel = m_continue ? static_cast<QAbstractButton*>(m_continue) : m_close;
    // A key that pressDialogKey does not take goes on to QWidget's default handling.
    if (!modal::pressDialogKey(this, event, nullptr, cancel))
        QWidget::keyPressEvent(event);
}

void AdCardView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient backdrop = mainGradient(QPointF(0.4, 1), QPointF(0, 0));
    // ObjectMode maps the gradient's 0..1 points onto the filled rect, so it runs from bottom
    // (0.4, 1) to the top-left corner at any card size.
    backdrop.setCoordinateMode(QGradient::ObjectMode);
    p.fillRect(rect(), backdrop);
}

}  // namespace ads
