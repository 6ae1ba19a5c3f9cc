#include "ui/navigation/FullSwipePopHelper.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

#include "ui/accessibility/Accessibility.h"
#include "ui/motion/Animation.h"
#include "ui/motion/SlideTaps.h"

namespace {

// How the overlay comes in and goes when the owner changes the binding: the app's spring for state
// changes. Its little overshoot is held at the overlay's place, so the main content never shows
// through at the trailing edge.
const Spring kPresentSpring = Spring::standard();

// At rest the main content stands this far to the left under the overlay.
constexpr double kRestingShift = 80.0;
// The drag, scaled to this many points over the full width, brings it back.
constexpr double kShiftScale = 90.0;
// Past the full width the formula would push it right; it is capped at 0 anyway.
constexpr double kBeyondShift = 10.0;

// Dragged further than this share of the width (W ÷ 2.5), a release dismisses the overlay.
constexpr double kDismissDivisor = 2.5;

// The soft shadow along the overlay's leading edge while it stands off its place, so its edge
// shows against a main content of a similar colour. Decoration only: it takes no input.
class EdgeShadow : public QWidget {
public:
    static constexpr int kWidth = 14;

    explicit EdgeShadow(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QLinearGradient fade(0, 0, width(), 0);
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, QColor(0, 0, 0, 36));
        QPainter(this).fillRect(rect(), fade);
    }
};

}  // namespace

FullSwipePopHelper::FullSwipePopHelper(QWidget* mainContent, QWidget* content, Binding<bool> show,
                                       QWidget* parent)
    : QWidget(parent),
      m_main(mainContent ? mainContent : new QWidget),
      m_content(content ? content : new QWidget),
      m_show(std::move(show))
{
    m_main->setParent(this);
    m_content->setParent(this);
    m_main->show();
    m_shadow = new EdgeShadow(this);
    m_content->raise();

    m_shown = m_show.get();
    m_presentation = m_shown ? 1.0 : 0.0;
    if (QAccessible::queryAccessibleInterface(m_content)->role() == QAccessible::Client)
        a11y::setRole(m_content, QAccessible::Pane);
    a11y::setModalEngaged(m_content, m_shown);
    a11y::makeModal(m_content);

    watchTree(m_content);
    // A tap that lands while the overlay slides in or out presses what it landed on.
    motion::keepTapsOnSlide(m_content);
    m_show.watch(this, [this] { syncShow(m_releasing ? Transition::Release : Transition::Owner); });
    relayout();
}

FullSwipePopHelper::~FullSwipePopHelper()
{
    // The overlay's widgets go after this part of the object; they must not call back into it.
    if (m_content)
        unwatchTree(m_content);
}

double FullSwipePopHelper::mainContentShift(bool show, double offset, double width)
{
    if (!show || offset < 0 || !(width > 0))
        return 0;
    const double p = offset / width * kShiftScale;
    const double s = p <= kShiftScale ? p - kRestingShift : kBeyondShift;
    return std::min(s, 0.0);
}

bool FullSwipePopHelper::dismisses(double translation, double width)
{
    return translation > width / kDismissDivisor;
}

void FullSwipePopHelper::setOffset(double offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    relayout();
    emit offsetChanged();
}

void FullSwipePopHelper::setPresentation(double presentation)
{
    if (presentation == m_presentation)
        return;
    m_presentation = presentation;
    relayout();
    emit presentationChanged();
}

double FullSwipePopHelper::currentMainShift() const
{
    // The shift follows the overlay in and out: all of it while the overlay is in place, none
    // once it is gone.
    return m_presentation * mainContentShift(true, m_offset, width());
}

void FullSwipePopHelper::refresh()
{
    syncShow(Transition::Owner);
}

void FullSwipePopHelper::syncShow(Transition transition)
{
    const bool want = m_show.get();
    if (want == m_shown)
        return;
    m_shown = want;
    // Modal from the moment it is asked for until it is let go, slide or no slide.
    a11y::setModalEngaged(m_content, want);
    if (!want) {
        // Whatever press the overlay was following is over.
        m_tracking = false;
        if (m_dragging) {
            m_dragging = false;
            animateOffset(0);
        }
    }
    relayout();
    const double target = want ? 1.0 : 0.0;
    if (transition == Transition::Release)
        animation::linear(this, "presentation", target, kReleaseAnimationMs);
    else
        animation::spring(this, "presentation", target, kPresentSpring);
}

void FullSwipePopHelper::relayout()
{
    const int w = width();
    const int h = height();
    if (m_main)
        m_main->setGeometry(static_cast<int>(std::lround(currentMainShift())), 0, w, h);
    if (m_content) {
        // The overlay never moves left of its place.
        const double x = std::max(1.0 - m_presentation, 0.0) * w + std::max(m_offset, 0.0);
        m_content->setGeometry(static_cast<int>(std::lround(x)), 0, w, h);
        const bool visible = m_shown || m_presentation > 0;
        if (visible != m_content->isVisibleTo(this))
            m_content->setVisible(visible);
        const int left = m_content->x();
        m_shadow->setGeometry(left - EdgeShadow::kWidth, 0, EdgeShadow::kWidth, h);
        m_shadow->setVisible(visible && left > 0 && left < w);
    }
}

void FullSwipePopHelper::resizeEvent(QResizeEvent* event)
{
    relayout();
    QWidget::resizeEvent(event);
}

void FullSwipePopHelper::watchTree(QWidget* widget)
{
    widget->installEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            watchTree(static_cast<QWidget*>(child));
    }
}

void FullSwipePopHelper::unwatchTree(QWidget* widget)
{
    widget->removeEventFilter(this);
    for (QObject* child : widget->children()) {
        if (child->isWidgetType())
            unwatchTree(static_cast<QWidget*>(child));
    }
}

void FullSwipePopHelper::animateOffset(double to)
{
    m_offsetAnimation = animation::linear(this, "offset", to, kReleaseAnimationMs);
}

void FullSwipePopHelper::beginDrag()
{
    m_dragging = true;
    if (m_offsetAnimation)
        m_offsetAnimation->stop();  // the finger takes over from a release still settling
    // The widget that got the press loses it: a release far outside it ends the press without
    // a click.
    if (m_pressTarget) {
        const QPointF outside(-QWIDGETSIZE_MAX, -QWIDGETSIZE_MAX);
        QMouseEvent cancel(QEvent::MouseButtonRelease, outside, outside, Qt::LeftButton, Qt::NoButton,
                           Qt::NoModifier);
        m_synthesizing = true;
        QCoreApplication::sendEvent(m_pressTarget, &cancel);
        m_synthesizing = false;
    }
}

void FullSwipePopHelper::endDrag(double translation)
{
    m_dragging = false;
    m_tracking = false;
    const bool dismiss = dismisses(translation, width());
    animateOffset(0);
    if (!dismiss)
        return;
    // Both changes run in the one release animation.
    QPointer<FullSwipePopHelper> self(this);
    m_releasing = true;
    m_show.set(false);
    if (!self)
        return;
    m_releasing = false;
    syncShow(Transition::Release);
}

bool FullSwipePopHelper::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded: {
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (child->isWidgetType())
            watchTree(static_cast<QWidget*>(child));
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_synthesizing || me->button() != Qt::LeftButton || !m_shown || !watched->isWidgetType())
            break;
        auto* widget = static_cast<QWidget*>(watched);
        // A press that a child ignored comes by again on its way up to the parents: the first
        // widget that saw it is the one holding it.
        if (m_tracking && me->globalPosition() == m_pressGlobal && m_pressTarget && widget != m_pressTarget
            && widget->isAncestorOf(m_pressTarget))
            break;
        if (m_dragging) {
            // The release of the last drag never came: let the overlay settle first.
            m_dragging = false;
            animateOffset(0);
        }
        m_tracking = true;
        m_vertical = false;
        m_pressGlobal = me->globalPosition();
        m_pressTarget = widget;
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_synthesizing || !m_tracking)
            break;
        if (!(me->buttons() & Qt::LeftButton)) {
            // The button went up where nobody saw it.
            m_tracking = false;
            if (m_dragging) {
                m_dragging = false;
                animateOffset(0);
            }
            break;
        }
        const QPointF moved = me->globalPosition() - m_pressGlobal;
        if (!m_dragging) {
            if (m_vertical)
                break;
            if (std::abs(moved.x()) < kMinimumDragDistance) {
                // A move that goes vertical first is the content's (a scroll, say).
                if (std::abs(moved.y()) >= kMinimumDragDistance)
                    m_vertical = true;
                break;
            }
            beginDrag();
        }
        setOffset(moved.x());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (m_synthesizing || me->button() != Qt::LeftButton)
            break;
        if (m_dragging) {
            endDrag(me->globalPosition().x() - m_pressGlobal.x());
            return true;
        }
        m_tracking = false;
        break;
    }
    case QEvent::MouseButtonDblClick:
        if (m_dragging)
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
