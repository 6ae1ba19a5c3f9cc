/*
 * Two widgets live here. ActivityIndicator advances m_step modulo 8 on a 125 ms timer and reports
 * each step to VisualEffectView::contentChanged. OnScreen::follow starts that timer when the
 * indicator appears and stops it when it leaves. drawContent paints the spokes; paintEvent calls
 * it, and owners that draw it through SelfDrawnView can call it too. ProgressView centres the
 * indicator and a wrapped label between two stretches, and gives the indicator the label's text as
 * its accessible name.
 */
#include "ui/controls/ProgressView.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "core/Fonts.h"
#include "core/Theme.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/view/Appearance.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/text/PlainLabel.h"
#include "ui/effects/VisualEffectView.h"

namespace {

// 1000 / 8 = 125 ms per step, so the brightest spoke goes once round each second.
constexpr int kStepMs = 1000 / ActivityIndicator::kSpokes;

}  // namespace

ActivityIndicator::ActivityIndicator(QWidget* parent) : QWidget(parent)
{
    setFixedSize(kSide, kSide);
    // Lets clicks pass through to whatever lies underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::setRole(this, QAccessible::Animation);
    a11y::name(this, tr("Loading"));
    m_timer = new QTimer(this);
    m_timer->setInterval(kStepMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        m_step = (m_step + 1) % kSpokes;
        VisualEffectView::contentChanged(this, rect());
    });
    view::followAppearance(this, [this] { update(); });
    // The timer runs only while the indicator is on screen, so a hidden indicator costs no
    // repaints.
    OnScreen::follow(this, this, [this](bool onScreen) {
        if (onScreen)
            m_timer->start();
        else
            m_timer->stop();
    });
}

void ActivityIndicator::setColor(std::optional<QColor> color)
{
    // An equal value, including none replaced by none, skips the repaint.
    if (color == m_color)
        return;
    m_color = std::move(color);
    update();
}

bool ActivityIndicator::isSpinning() const
{
    return m_timer->isActive();
}

void ActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    drawContent(p);
}

void ActivityIndicator::drawContent(QPainter& p)
{
    // Restores the painter's state at the end, so a caller's painter is left as it was given.
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QColor color = m_color.value_or(systemColors().secondaryLabel.resolved());
    // For the 20 px side: outer 10, inner 4.5, thickness 2.2. Each line ends at −8.9, so its round
    // cap reaches exactly the edge.
    const qreal side = std::min(width(), height());
    const qreal outer = side / 2;
    const qreal inner = outer * 0.45;
    const qreal thickness = side * 0.11;
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at the current step is the brightest; those behind it fade out.
        const int behind = (m_step - i + kSpokes) % kSpokes;
        // Opacity runs from 1 to 0.2: at step 3, spoke 3 is fully opaque, spoke 2 is at 1 − 0.8/7
        // ≈ 0.89, and spoke 4 (seven steps behind) is at 0.2.
        const QColor spoke = withOpacity(color, 1.0 - 0.8 * behind / (kSpokes - 1));
        QPen pen(spoke, thickness, Qt::SolidLine, Qt::RoundCap);
        p.setPen(pen);
        p.save();
        // 45° between spokes; spoke 0 points straight up.
        p.rotate(360.0 * i / kSpokes);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + thickness / 2));
        p.restore();
    }
    p.restore();
}

ProgressView::ProgressView(const QString& label, QWidget* parent) : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(kSpacing);
    column->addStretch(1);
    m_indicator = new ActivityIndicator(this);
    column->addWidget(m_indicator, 0, Qt::AlignHCenter);
    auto* text = new PlainLabel(label, this);
    text->setFont(styleFont(TextStyle::Body));
    text->setAlignment(Qt::AlignHCenter);
    text->setWrapped(true);
    m_label = text;
    // A hidden label takes no room in the layout, so an empty text leaves the indicator alone in
    // the centre.
    m_label->setVisible(!label.isEmpty());
    column->addWidget(m_label);
    column->addStretch(1);
    // Without a text the indicator keeps its own "Loading" name.
    if (!label.isEmpty())
        a11y::name(m_indicator, label);
    view::followAppearance(this, [this] { refresh(); });
    refresh();
}

void ProgressView::setLabelStyle(TextStyle style)
{
    m_label->setFont(styleFont(style));
}

QSize ProgressView::sizeHint() const
{
    const QString text = m_label->isHidden() ? QString() : m_label->text();
    // Flags 0 measure the text unwrapped, giving its one-line width plus the label's side margins.
    const int line = text.isEmpty() ? 0
                                    : QFontMetrics(m_label->font()).boundingRect(QRect(), 0, text).width() +
                                          m_label->contentsMargins().left() + m_label->contentsMargins().right();
    // The width is never below the indicator's 20 px. A 150 px line gives 150, and the height
    // comes from the layout's heightForWidth at that width.
    const int w = std::max(ActivityIndicator::kSide, line);
    return {w, heightForWidth(w)};
}

void ProgressView::refresh()
{
    view::setTextColor(m_label, systemColors().secondaryLabel.resolved());
}
