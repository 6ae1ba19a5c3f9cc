#pragma once

#include "ui/motion/Animation.h"
#include "ui/motion/Pictures.h"

#include <QEasingCurve>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QPropertyAnimation;
class FadeLayer;

// Fades a view, GUI thread only: an opacity from 0 to 1. The view keeps its graphics effect (it
// has none of the fader's) and its enabled state; it is drawn through a picture of it on a layer
// (FadeLayer) while its opacity is below 1, and straight onto the window again at 1, where the
// fader costs nothing.
//
// Input follows where the fade goes, as for every state change of the kit: a view fading in takes
// clicks and the keyboard from the first moment, a view fading out to nothing from its first
// moment no longer does, and a view at rest below kInputThreshold takes none: clicks reach
// whatever lies under it and Tab passes it by, as on a phone. The fader is a child of its view;
// fadeTo() fades it along a spring.
//
// A view at rest at opacity 0 is drawn clear (OnScreen::setClear): nothing in it is on screen. A
// fade in progress is not clear, whichever way it goes: a fade-in from 0 moves on its spring from
// its first frame, and what moves inside the view moves with it.
class Fader : public QObject {
    Q_OBJECT
    Q_PROPERTY(qreal opacity READ opacity WRITE applyOpacity)
public:
    explicit Fader(QWidget* view, qreal opacity = 1.0);
    ~Fader() override;

    qreal opacity() const { return m_opacity; }
    // Sets the opacity at once (a fade in progress stops where it stands first).
    void setOpacity(qreal opacity);
    // Moves the opacity to `opacity` along `spring`, taking over from a fade in progress; at once
    // where the view is not on screen.
    void fadeTo(qreal opacity, Spring spring = Spring::standard());
    // The same along a timed curve (a fade that has to keep step with other timed moves).
    void fadeTo(qreal opacity, int milliseconds, const QEasingCurve& curve);
    // Whether a fade runs now.
    bool isFading() const { return m_fade; }
    // Whether the view takes no input now (see above).
    bool isTransparent() const { return m_inputOff; }
    // The layer the view is drawn on while its opacity is below 1; null at 1 and at rest at 0.
    FadeLayer* layer() const { return m_layer; }

    // Below this the view takes no input (a phone's hit-test threshold).
    static constexpr qreal kInputThreshold = 0.01;

signals:
    // The view has become clear enough to take no input, or opaque enough to take it again.
    void transparencyChanged(bool transparent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyOpacity(qreal opacity);
    void startFade(QPropertyAnimation* fade, qreal target);
    // Draws the view as the opacity and the fade ask: itself, through its layer, or not at all.
    void updateDrawing();
    void setInputOff(bool off);
    // Marks the view clear while it rests fully transparent.
    void updateClear();
    void setHeld(bool held);
    void watch(QWidget* widget, bool on);

    QWidget* m_view;
    QPointer<FadeLayer> m_layer;
    qreal m_opacity = 1.0;
    QPointer<QPropertyAnimation> m_fade;
    bool m_startingFade = false;
    bool m_held = false;         // the view's own drawing is held back (drawn by the layer, or not at all)
    bool m_inputOff = false;
    bool m_ownerTransparent = false;  // the view's own mark for clicks, given back when it takes input again
};

// What a faded view is drawn as: a picture of it, taken once and drawn with the fader's opacity
// on a layer laid over it (in the view's parent, right above the view, so what stood above the
// view stays above). While a fade runs, the layer also holds a picture of what lies under the view
// and one of the view drawn over it (both opaque), and is opaque itself, and so is each parent it
// covers whole (ParentCover): a frame repaints only where the view draws anything, blending the
// one picture into the other with the opacity, and nothing under it. At rest part-way it is
// see-through, over what lies under as it is. The pictures are taken again when the view is
// resized, moved, shown or hidden, and on a light/dark switch; where something in it moves, is
// resized, shown or hidden, that part of the view's picture is drawn again.
class FadeLayer : public QWidget {
    Q_OBJECT
public:
    // Made in the parent of `view`, which it follows from follow() on.
    explicit FadeLayer(QWidget* view);
    ~FadeLayer() override;

    QWidget* view() const { return m_view; }
    // The opacity the view's picture is drawn with.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    // Whether the layer draws what lies under the view too (while a fade runs).
    bool drawsUnder() const { return m_drawsUnder; }
    void setDrawsUnder(bool drawsUnder);
    // Takes the view's picture (with `under`, also what lies under it) again before the next paint.
    void invalidate(bool under);
    // The window shows what lies under the view now (it was drawing nothing): the picture of that
    // may be copied from the window instead of drawn.
    void setUnderShown();
    // Draws `rect` (the view's coordinates) of the view's picture again before the next paint.
    void invalidateLook(const QRect& rect);
    // Stands where the view stands, right above it, shown while it is.
    void follow();
    // How often the view's picture has been taken.
    int takes() const { return m_takes; }
    // Whether the layer is drawing the pictures it takes (the view's own drawing then passes).
    bool isTaking() const { return m_taking; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void take();

    QPointer<QWidget> m_view;
    ParentCover m_cover{this};
    QPixmap m_look;
    QPixmap m_under;
    QPixmap m_over;      // the look drawn over what lies under it, while a fade runs
    QRegion m_drawn;     // where the look draws anything
    bool m_overStale = true;
    qreal m_opacity = 1.0;
    bool m_drawsUnder = false;
    bool m_lookStale = true;
    bool m_underShown = false;
    QRect m_lookDirty;
    bool m_underStale = true;
    bool m_taking = false;
    int m_takes = 0;
};
