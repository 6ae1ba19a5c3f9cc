#pragma once

#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QWidget>

#include <algorithm>

// What the kit's picture layers share: a fade's (FadeLayer, ui/motion/Fader.h) and a
// transition's (motion::TransitionLayer, ui/motion/Motion.h) draw pictures of what they stand
// for, and a frame draws again only where it changes.

// The level (of 256) a picture is drawn with at `opacity` (clamped to 0...1): two opacities of one
// level draw alike, so a step within a level draws nothing new.
inline int opacityLevel(qreal opacity)
{
    return qRound(std::clamp<qreal>(opacity, 0, 1) * 255);
}

// Where `picture` draws anything (a pixel not fully clear), in points: per row of pixels, the span
// from the first such pixel to the last.
QRegion drawnArea(const QImage& picture);
// Where two pictures of one size differ, in points, per row as above (pictures of two sizes, or
// null ones, differ all over `whole`).
QRegion differenceOf(const QImage& a, const QImage& b, const QRect& whole);

// What a picture layer (a fade's, a transition's) does to the parents it covers while it draws
// everything over its rectangle, what lies under it included: each parent it covers whole is
// painted as opaque meanwhile, so a frame of the layer repaints its own rectangle and nothing
// under it. The parents made so are given back as they were when the cover is lifted or goes.
// GUI thread only.
class ParentCover {
public:
    explicit ParentCover(QWidget* layer) : m_layer(layer) {}
    ~ParentCover() { set(false); }
    ParentCover(const ParentCover&) = delete;
    ParentCover& operator=(const ParentCover&) = delete;

    // Covers the parents the layer covers whole now (none while it is hidden), or lifts the cover.
    void set(bool covering);
    // Whether the cover made `widget` opaque (its own background is then what lies under the layer).
    bool madeOpaque(const QWidget* widget) const;

private:
    QWidget* m_layer;
    QList<QPointer<QWidget>> m_madeOpaque;
};
