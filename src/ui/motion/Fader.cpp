#include "ui/motion/Fader.h"

#include "ui/effects/VisualEffectView.h"
#include "ui/onscreen/OnScreen.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include <algorithm>

Fader::Fader(QWidget* view, qreal opacity) : QObject(view), m_view(view)
{
    m_opacity = -1;  // so the first value is applied in full
    setOpacity(opacity);
}

void Fader::setOpacity(qreal opacity)
{
    if (m_fade) {
        disconnect(m_fade, nullptr, this, nullptr);
        m_fade->stop();  // deletes it
    }
    applyOpacity(opacity);
}

void Fader::fadeTo(qreal opacity, Spring spring)
{
    if (m_fade)
        disconnect(m_fade, nullptr, this, nullptr);  // taken over below
    // The view is no longer clear when the spring asks whether it is on screen.
    m_startingFade = true;
    updateClear();
    m_fade = animation::spring(this, "opacity", std::clamp<qreal>(opacity, 0, 1), spring);
    m_startingFade = false;
    if (m_fade) {
        connect(m_fade, &QObject::destroyed, this, [this] {
            m_fade = nullptr;
            updateClear();
        });
    }
    updateClear();
}

void Fader::applyOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == m_opacity)
        return;
    const bool wasTransparent = m_opacity >= 0 && isTransparent();
    const bool first = m_opacity < 0;
    m_opacity = opacity;
    if (opacity >= 1) {
        if (m_effect) {
            m_view->setGraphicsEffect(nullptr);  // deletes the effect
            m_effect = nullptr;
            VisualEffectView::effectChanged(m_view);
        }
    } else {
        if (!m_effect) {
            m_effect = new QGraphicsOpacityEffect(m_view);
            m_view->setGraphicsEffect(m_effect);
            VisualEffectView::effectChanged(m_view);
        }
        m_effect->setOpacity(opacity);
    }
    if (first || wasTransparent != isTransparent()) {
        // Clicks pass through a clear view; disabled, it and its controls leave the focus chain.
        m_view->setAttribute(Qt::WA_TransparentForMouseEvents, isTransparent());
        m_view->setEnabled(!isTransparent());
        if (!first)
            emit transparencyChanged(isTransparent());
    }
    updateClear();
}

void Fader::updateClear()
{
    // Nothing in a view at rest at 0 is on screen, so what plays in it rests; a fade on its way
    // in or out shows.
    OnScreen::setClear(m_view, isTransparent() && !m_fade && !m_startingFade);
}

