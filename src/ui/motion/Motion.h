#pragma once

#include <QList>
#include <QMargins>
#include <QPixmap>
#include <QPointer>
#include <QRectF>
#include <QRegion>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

#include "ui/motion/Animation.h"
#include "ui/motion/Pictures.h"

// State changes that move: a region cross-fades from its old look to its new one, and tagged
// elements fly between the frames they stand in before and after. Everything is painted from
// snapshots (grabbed pixmaps drawn with an opacity) on a layer laid over the region for the
// length of the spring, so no widget gives up its graphics effect (its shadow) to be faded, what
// lies under is not drawn again on any frame, and the new state takes input from the first
// moment. What is not on screen (see animation::onScreen) changes at once.
namespace motion {

// Tags `element` as the element `id` of the namespace `space` (an ancestor of it). In a transition
// of `space`, when one tagged element leaves and another of the same id appears (or one element
// changes its frame, or a second one of an id appears beside the first), a snapshot flies and
// scales from the old frame to the new one, blending from the old look into the new, while the
// element itself stays unseen until it lands (its drop shadow flies with the snapshot), though it
// takes input in its new place from the first moment.
void matchedGeometry(QWidget* element, const QString& id, QWidget* space);

// One animated state change of `region`. Made before the change, it takes the region's look; on
// commit() (or when it goes), it lays that look over the new one and fades it out on `spring`, and
// flies the elements tagged in `region` as its namespace. A transition opened on a region while
// one of that region (or of an ancestor) is open joins the open one. A region that is not on
// screen, before or after, changes at once; so does everything while animations are off.
class Transition {
public:
    explicit Transition(QWidget* region, Spring spring = Spring::standard());
    ~Transition();
    Transition(const Transition&) = delete;
    Transition& operator=(const Transition&) = delete;

    void commit();

private:
    struct Capture;
    QPointer<QWidget> m_region;
    Spring m_spring;
    std::unique_ptr<Capture> m_capture;
    bool m_open = false;
};

// Runs `change` as a transition of `region`.
void animate(QWidget* region, const std::function<void()>& change, Spring spring = Spring::standard());

// Fades in `widget`, just shown: what was under it is laid over it and fades out.
void fadeIn(QWidget* widget, Spring spring = Spring::standard());
// Shows or hides `widget` with a fade. It keeps its room in its layout while hidden, and takes no
// input then.
void fade(QWidget* widget, bool visible, Spring spring = Spring::standard());

// What a transition draws over its region while it runs: a picture of the region's new look (as
// the window shows it, the flying elements left out), the old look fading out over it, and the
// flights. Drawing everything there, it is opaque, and so is each parent it covers whole
// (ParentCover): a frame repaints only what changes on it (where the two looks differ, and where
// a flight was and is now), and nothing of the region or under it. What changes in the region
// meanwhile shows when the transition lands; a resize of its host lands it at once.
class TransitionLayer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(qreal progress READ progress WRITE setProgress)
public:
    struct Flight {
        QString id;
        QRectF from;  // in the layer's coordinates
        QRectF to;
        QPixmap fromLook;
        QPixmap toLook;  // none: the snapshot fades out where it lands
        QPointer<QWidget> element;  // unseen until it lands (none for a snapshot that fades out)
        // How far each look reaches beyond its frame: the element's drop shadow, which flies with it.
        QMargins fromMargins;
        QMargins toMargins;
    };

    TransitionLayer(QWidget* region, QWidget* host, const QRect& rect, QPixmap oldLook, QList<Flight> flights);
    ~TransitionLayer() override;

    QWidget* region() const { return m_region; }
    // 0 at the start, 1 at rest (a spring may pass it a little on the way).
    qreal progress() const { return m_progress; }
    void setProgress(qreal progress);
    // The region's look before the change (without the elements that fly off their places), and
    // the opacity it is drawn with now.
    const QPixmap& oldLook() const { return m_oldLook; }
    qreal oldLookOpacity() const;
    // The region's look after the change, as the window showed it when the transition began.
    const QPixmap& newLook() const { return m_newLook; }
    // Where the two looks differ (the layer's coordinates): only there does the old look fade.
    const QRegion& fadingArea() const { return m_fading; }
    const QList<Flight>& flights() const { return m_flights; }
    // Where the flight of `id` stands now; empty when there is none.
    QRectF flightFrame(const QString& id) const;

    void run(Spring spring);
    // Lands every flight and goes.
    void finish();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a flight is drawn at `progress`: its frame with its look's reach, on whole device
    // pixels (a look that keeps its size is then copied, not scaled).
    QRectF drawnFrame(qsizetype index, qreal progress) const;
    // The opacity level (of 256) the old look is drawn with at `progress`; a flight's blend of its
    // two looks moves with it.
    static int levelAt(qreal progress);
    // Whether the layer draws at `progress` what it draws at rest.
    bool drawsAsAtRest(qreal progress) const;
    void drawFlight(QPainter& p, qsizetype index) const;

    QPointer<QWidget> m_region;
    QPointer<QWidget> m_host;
    QPixmap m_oldLook;
    QPixmap m_newLook;
    QRegion m_fading;
    QList<Flight> m_flights;
    QList<bool> m_sameLooks;     // per flight: its two looks are one picture
    QList<QRectF> m_drawnFrames;  // per flight: where it was last drawn
    int m_drawnLevel = levelAt(0);  // the level last drawn (the first paint's, at the start)
    qreal m_progress = 0;
    qreal m_dpr = 1;
    bool m_finished = false;
    ParentCover m_cover{this};
};

// Whether `widget` is unseen now while a snapshot flies to or from it (it still takes input).
bool isConcealed(const QWidget* widget);

// The transition running over `region` now, or null.
TransitionLayer* runningTransition(const QWidget* region);

}  // namespace motion
