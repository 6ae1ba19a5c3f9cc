/*
 * Draws a twelve-spoke spinner over an optional caption. A timer, started on show only while
 * animations are enabled and stopped on hide, advances the step every 80 ms and repaints the
 * spinner, which reads that step through a pointer into its ProgressView.
 */
#include "ui/ProgressView.h"

#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "ui/Accessibility.h"
#include "ui/Animation.h"
#include "ui/Extensions.h"
#include "ui/PlainLabel.h"

namespace {

constexpr int kSpokes = 12;
constexpr int kStepMs = 80;

// The twelve spokes, the one at the current step darkest and the ones behind it fading.
class Spinner : public QWidget {
public:
    // `step` points at the owning ProgressView's counter; the spinner is its child, so the counter
    // outlives it.
    explicit Spinner(const int* step, QWidget* parent) : QWidget(parent), m_step(step)
    {
        setFixedSize(ProgressView::kSpinnerSide, ProgressView::kSpinnerSide);
        a11y::hide(this);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(width() / 2.0, height() / 2.0);
        const qreal outer = width() / 2.0;
        const QColor color = systemColors().secondaryLabel.resolved();
        for (int i = 0; i < kSpokes; ++i) {
            // Age counts how many steps a spoke lies behind the current one: at step 5, spoke 5
            // has age 0 and full alpha, spoke 4 has age 1 and alpha 11/12, and spoke 6 has age 11,
            // whose 1/12 is raised to the 0.15 floor.
            const int age = (*m_step - i + kSpokes) % kSpokes;
            QColor spoke = color;
            spoke.setAlphaF(float(std::max(0.15, 1.0 - age / double(kSpokes))));
            p.save();
            // Each spoke is turned 30 degrees from the last and runs from half to 92% of the
            // radius.
            p.rotate(i * 360.0 / kSpokes);
            p.setPen(QPen(spoke, outer * 0.18, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -outer * 0.5), QPointF(0, -outer * 0.92));
            p.restore();
        }
    }

private:
    const int* m_step;
};

}  // namespace

ProgressView::ProgressView(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    m_spinner = new Spinner(&m_step, this);
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_label = new PlainLabel(label, this);
    m_label->setFont(styleFont(TextStyle::Caption));
    m_label->setAlignment(Qt::AlignHCenter);
    m_label->setVisible(!label.isEmpty());
    column->addWidget(m_label, 0, Qt::AlignHCenter);
    a11y::setRole(this, QAccessible::ProgressBar);
    // With no caption, the accessible name falls back to a generic one.
    a11y::name(this, label.isEmpty() ? tr("In progress") : label);
    if (!label.isEmpty())
        a11y::hide(m_label);  // the indicator carries it

    m_timer = new QTimer(this);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        m_spinner->update();
    });
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void ProgressView::refresh()
{
    view::setTextColor(m_label, systemColors().secondaryLabel.resolved());
    m_spinner->update();
}

void ProgressView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (animation::enabled())
        m_timer->start();
}

void ProgressView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer->stop();
}
