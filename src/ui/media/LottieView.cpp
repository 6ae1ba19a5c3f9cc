/*
 * Hosts a LottieAnimationView that shows the cached animation of a name at a given speed and loop
 * mode. It plays from construction and resumes when the app comes back from the background, and
 * the player is resized to follow this view.
 */
#include "ui/media/LottieView.h"

#include <utility>

LottieView::LottieView(QString name, double speed, LottieLoopMode loopMode, LottieAnimationView* animationView,
                       QWidget* parent)
    : QWidget(parent), m_name(std::move(name)), m_speed(speed), m_loopMode(loopMode), m_animationView(animationView)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // When no player is supplied, one is made; either way this view becomes its parent and owner.
    if (!m_animationView)
        m_animationView = new LottieAnimationView;
    m_animationView->setParent(this);
    m_animationView->setGeometry(rect());

    m_animationView->setAnimation(LottieAnimationCache::shared().animation(m_name));
    m_animationView->setContentMode(LottieAnimationView::ContentMode::AspectFit);
    m_animationView->setAnimationSpeed(m_speed);
    m_animationView->setLoopMode(m_loopMode);
    m_animationView->setBackgroundBehavior(LottieAnimationView::BackgroundBehavior::PauseAndRestore);
    m_animationView->play();
    m_animationView->show();
}

void LottieView::updateInputs(const QString& name, double speed, LottieLoopMode loopMode)
{
    m_name = name;
    m_speed = speed;
    m_loopMode = loopMode;
}

void LottieView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The player takes the view's size; where it sits is left as it is.
    if (m_animationView)
        m_animationView->resize(size());
}
