#include "ui/indicators/SavedCheckMarkView.h"

#include <QEvent>
#include <QLayout>

#include <chrono>
#include <utility>

#include "platform/Dispatch.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/media/LottieView.h"
#include "ui/motion/Motion.h"
#include "ui/effects/VisualEffectView.h"

SavedCheckMarkView::SavedCheckMarkView(Binding<bool> savedCheckMarkAnimation, QWidget* parent)
    : QWidget(parent), m_binding(std::move(savedCheckMarkAnimation))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(kCardSize);

    m_background = new VisualEffectView(BlurStyle::Dark, this);
    m_background->setCornerRadius(16);
    m_background->setGeometry(rect());
    m_announcer = new QWidget(this);
    m_announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_announcer->setGeometry(rect());
    a11y::setRole(m_announcer, QAccessible::AlertMessage);
    a11y::name(m_announcer, kText);
    m_announcer->hide();  // shown by each showing of the card

    if (parent)
        parent->installEventFilter(this);
    centerInParent();

    m_binding.watch(this, [this] { refresh(); });
    // Hidden until the flag is first seen true; shown at once when it already is.
    setVisible(false);
    refresh();
}

void SavedCheckMarkView::refresh()
{
    if (m_binding.get()) {
        if (!m_animation) {
            // A new animation for each showing, so it plays from the start.
            m_animation = new LottieView(QStringLiteral("check_mark"), 0.8, LottieLoopMode::playOnce(), nullptr, this);
            m_animation->setGeometry((width() - kAnimationSide) / 2, (height() - kAnimationSide) / 2, kAnimationSide,
                                     kAnimationSide);
            m_animation->show();
        }
        if (isHidden())
            show();  // on screen now (or when the parent is): showEvent schedules the hide
        return;
    }
    if (isHidden())
        return;
    m_announcer->hide();  // on its way out, no longer there to read
    motion::fade(this, false);
    delete m_animation;
}

void SavedCheckMarkView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    centerInParent();
    if (m_binding.get()) {
        scheduleHide();
        if (!a11y::isCovered(this))
            a11y::alert(m_announcer);
    }
}

void SavedCheckMarkView::scheduleHide()
{
    platform::dispatch::after(std::chrono::milliseconds(kShowMilliseconds), this, [this] { hideCheckMark(); });
}

void SavedCheckMarkView::hideCheckMark()
{
    // The spring of the way out is this view's own (refresh); the flag just goes false.
    QPointer<SavedCheckMarkView> self(this);
    m_binding.set(false);
    // A flag without a change signal is followed here.
    if (self)
        refresh();
}

bool SavedCheckMarkView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        centerInParent();
    return QWidget::eventFilter(watched, event);
}

void SavedCheckMarkView::centerInParent()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    if (QLayout* layout = parent->layout(); layout && layout->indexOf(this) >= 0)
        return;
    move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
}
