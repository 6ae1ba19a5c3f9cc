/*
 * Draws a countdown ring from a bound seconds value and drives such a value in tenths.
 * CountDownView calls refresh whenever the binding or the appearance changes. refresh springs
 * arcProgress toward the share left, and paintEvent draws the track, the gradient arc and the
 * label from it. CountdownTicker bumps a run number on each start and stop so that steps already
 * scheduled by an earlier run do nothing.
 */
#include "ui/indicators/CountDownView.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "platform/Dispatch.h"
#include "ui/motion/Animation.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"
#include "core/Fonts.h"
#include "core/Theme.h"

namespace {

// The number of seconds used for drawing: a value that is not a number counts as not started,
// and ±infinity as far past either end, so the arithmetic below stays finite.
double finiteSeconds(double seconds)
{
    // NaN counts as not started, which gives a full ring and the label 6.
    if (std::isnan(seconds))
        return 0;
    return std::clamp(seconds, -1e6, 1e6);
}

}  // namespace

QList<QColor> CountDownView::defaultColors()
{
    return {QColor(4, 231, 199),   QColor(78, 168, 249),  QColor(152, 73, 254), QColor(189, 27, 248),
            QColor(245, 157, 151), QColor(248, 174, 108), QColor(4, 231, 199)};
}

CountDownView::CountDownView(Binding<double> seconds, QWidget* parent)
    : QWidget(parent), m_seconds(std::move(seconds)), m_colors(defaultColors())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    view::fillParent(this);
    m_seconds.watch(this, [this] { refresh(); });
    view::followAppearance(this, [this] { refresh(); });
    // Starting the arc at its target means the first showing draws the ring in place, with no
    // spring.
    m_targetProgress = progress(this->seconds());
    m_arcProgress = m_targetProgress;
}

void CountDownView::setColors(const QList<QColor>& colors)
{
    m_colors = colors;
    update();
}

void CountDownView::setLineWidth(double width)
{
    m_lineWidth = std::max(0.0, width);
    update();
}

void CountDownView::setRingSize(double size)
{
    m_size = std::max(0.0, size);
    update();
}

QMargins CountDownView::edgePadding(const QMargins& insets)
{
    // For example, insets (0, 44, 0, 0) give the padding (16, 44, 16, 16).
    auto pad = [](int inset) { return inset != 0 ? inset : kEdgeGap; };
    return {pad(insets.left()), pad(insets.top()), pad(insets.right()), pad(insets.bottom())};
}

void CountDownView::setSafeAreaInsets(const QMargins& insets)
{
    m_insets = insets;
    update();
}

long long CountDownView::label(double seconds)
{
    // For example, 2.3 s gives floor(2.7) + 1 = 3, 4.9 s gives 1, and 0 s gives 6.
    return static_cast<long long>(std::floor(kDuration - finiteSeconds(seconds))) + 1;
}

double CountDownView::progress(double seconds)
{
    // For example, 2 s gives 0.6; negative seconds clamp to 1 and anything past 5 s clamps to 0.
    return std::clamp((kDuration - finiteSeconds(seconds)) / kDuration, 0.0, 1.0);
}

double CountDownView::seconds() const
{
    return m_seconds.get();
}

bool CountDownView::isShowing() const
{
    return finiteSeconds(seconds()) < kDuration;
}

QRectF CountDownView::ringRect() const
{
    const QMargins pad = edgePadding(m_insets);
    // For example, width 400, a right padding of 16 and a size of 30 put the ring's left edge at x
    // = 354.
    return {width() - pad.right() - m_size, static_cast<qreal>(pad.top()), m_size, m_size};
}

void CountDownView::setArcProgress(qreal progress)
{
    m_arcProgress = progress;
    update();
}

void CountDownView::refresh()
{
    const double target = progress(seconds());
    // A spring starts only when the target moves; an appearance change alone just repaints.
    if (target != m_targetProgress) {
        m_targetProgress = target;
        animation::spring(this, "arcProgress", target, Spring{1.0, 1.0, 1.0});
    }
    update();
}

void CountDownView::paintEvent(QPaintEvent*)
{
    if (!isShowing())
        return;
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    const QRectF ring = ringRect();
    const QColor label = systemColors().label.resolved();

    // The track: the whole circle, barely there.
    p.setPen(QPen(withOpacity(label, 0.05), m_lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);

    // The ring: from the top, clockwise, coloured around the circle in the same direction.
    const qreal share = std::clamp<qreal>(m_arcProgress, 0, 1);
    if (share > 0 && !m_colors.isEmpty()) {
        // An angle of 90 degrees is the top of the ring, since Qt measures angles
        // counter-clockwise from three o'clock.
        QConicalGradient gradient(ring.center(), 90);
        // A gradient with a single colour still needs both end stops to fill the whole circle.
        if (m_colors.size() == 1) {
            gradient.setColorAt(0, m_colors.first());
            gradient.setColorAt(1, m_colors.first());
        } else {
            // A conical gradient runs counter-clockwise; the colours are laid out clockwise.
            const qsizetype last = m_colors.size() - 1;
            for (qsizetype i = 0; i <= last; ++i)
                gradient.setColorAt(1.0 - static_cast<qreal>(i) / static_cast<qreal>(last), m_colors.at(i));
        }
        QPen pen(QBrush(gradient), m_lineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        QPainterPath arc;
        arc.arcMoveTo(ring, 90);
        // A negative sweep runs clockwise; for example, a share of 0.6 sweeps -216 degrees.
        arc.arcTo(ring, 90, -360.0 * share);
        p.drawPath(arc);
    }

    p.setPen(withOpacity(label, 0.3));
    p.setFont(styleFont(TextStyle::Caption));
    p.drawText(ring, Qt::AlignCenter, QString::number(CountDownView::label(seconds())));
}

CountdownTicker::CountdownTicker(QObject* parent) : QObject(parent) {}

void CountdownTicker::start()
{
    // Bumping the run number makes any step that is already pending return without acting.
    ++m_run;
    if (m_tenths != 0) {
        m_tenths = 0;
        emit secondsChanged();
    }
    setRunning(true);
    scheduleStep();
}

void CountdownTicker::stop()
{
    ++m_run;
    setRunning(false);
}

void CountdownTicker::scheduleStep()
{
    const quint64 run = m_run;
    platform::dispatch::after(std::chrono::milliseconds(kStepMilliseconds), this, [this, run] {
        // A step from an earlier run, or one that arrives after stop, is dropped.
        if (run != m_run || !m_running)
            return;
        ++m_tenths;
        emit secondsChanged();
        // The count stops at tenth 50, where seconds() reads exactly 5.0 and finished fires once.
        if (m_tenths < kLastTenth) {
            scheduleStep();
            return;
        }
        setRunning(false);
        emit finished();
    });
}

void CountdownTicker::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    emit runningChanged();
}
