#pragma once

#include "ui/motion/Animation.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QPropertyAnimation;

// Fades a view, GUI thread only: an opacity from 0 to 1, kept in an opacity effect that is dropped again at 1 (so a
// view at full opacity costs nothing extra). While the view is fully transparent it takes no input:
// clicks reach whatever lies under it and the keyboard passes it by, as on a phone. The fader is a
// child of its view; fadeTo() fades it along a spring.
//
// A view at rest at opacity 0 is drawn clear (OnScreen::setClear): nothing in it is on screen. A
// fade in progress is not clear, whichever way it goes: a fade-in from 0 moves on its spring from
// its first frame, and what moves inside the view moves with it.
class Fader : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE applyOpacity)
public:
    explicit Fader(QWidget* view, qreal opacity = 1.0);

    qreal opacity() const { return m_opacity; }
    // Sets the opacity at once (a fade in progress stops where it stands first).
    void setOpacity(qreal opacity);
    // Moves the opacity to `opacity` along `spring`, taking over from a fade in progress; at once
    // where the view is not on screen.
    void fadeTo(qreal opacity, Spring spring = Spring::standard());
    // Whether the view is clear enough to take no input.
    bool isTransparent() const { return m_opacity < kInputThreshold; }

    // Below this the view takes no input (a phone's hit-test threshold).
    static constexpr qreal kInputThreshold = 0.01;

signals:
    // The view has become clear enough to take no input, or opaque enough to take it again.
    void transparencyChanged(bool transparent);

private:
    void applyOpacity(qreal opacity);
    // Marks the view clear while it rests fully transparent.
    void updateClear();

    QWidget* m_view;
    QGraphicsOpacityEffect* m_effect = nullptr;
    qreal m_opacity = 1.0;
    QPointer<QPropertyAnimation> m_fade;
    bool m_startingFade = false;
};
