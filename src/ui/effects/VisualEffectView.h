#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <optional>

class QPainter;

// The blur styles, numbered as the phone numbers them.
enum class BlurStyle {
    ExtraLight = 0,
    Light = 1,
    Dark = 2,
    Regular = 4,  // light or dark with the appearance
};

// A view whose picture changes by itself (an animation's frames, a video's) and that can draw that
// picture on request: a pane that blurs it then takes each new frame by drawing just this, not by
// rendering the view through its window. It draws what its paintEvent draws, in its own
// coordinates, at whatever scale the painter has; its children are drawn apart.
class SelfDrawnView {
public:
    virtual ~SelfDrawnView() = default;
    virtual void drawContent(QPainter& painter) = 0;
};

// A frosted pane: it shows what lies behind it in its window, blurred and tinted by its style.
// What lies behind is the window's own background and every widget stacked below this one on the
// way down to it; widgets above it (and its own children) are never part of it.
//
// The pane keeps what lies behind it at a quarter of a pixel per point (drawn at half a pixel per
// point and averaged down), blurred and tinted there, and scales that up when it paints. It takes
// all of it when it is shown, moved or resized, on refresh() and on a light/dark switch (and then
// paints all of itself again, whatever else is repainted over it). After
// that only what changes is taken and blurred again:
//   - a view whose picture changes on its own (an animation, a video) reports each change through
//     contentChanged(); the pane draws that view again between what lies under and over it (kept
//     from the first change), at most every kFrameInterval;
//   - any other repaint asked of the window makes the pane look again a moment later at what was
//     repainted over it (and at the margin around it within the blur's reach), and blur again
//     only the part that differs.
// A square pane that covers all of its parent (and the parents above it that it covers too) is
// opaque: what lies under it is not painted on screen, only into its backdrop.
class VisualEffectView : public QWidget {
    Q_OBJECT

public:
    // No style is the regular one.
    explicit VisualEffectView(std::optional<BlurStyle> style = std::nullopt, QWidget* parent = nullptr);
    ~VisualEffectView() override;

    // The style in force.
    BlurStyle style() const { return m_style.value_or(BlurStyle::Regular); }
    void setStyle(std::optional<BlurStyle> style);

    // Rounds the pane's corners (0: square).
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);

    // Takes the backdrop again now, all of it.
    void refresh();

    // `view`'s picture changed within `rect` (its own coordinates) by itself, as an animation's frame
    // or a video's does: what of the rectangle shows on screen is repainted, and every pane that
    // `view` lies behind takes the change into its backdrop. Views that animate on their own call
    // this instead of update(), and are best a SelfDrawnView. Returns whether any of the rectangle
    // shows on screen itself; when none does (it lies under an opaque pane), the view's changes
    // are seen only through the pane's backdrop, which takes no more than one every kFrameInterval.
    static bool contentChanged(QWidget* view, const QRect& rect);

    // `view` has just been given a graphics effect, or lost one: every pane in it works out again,
    // now, whether it may be painted as opaque. (Panes also find out on their own, on the next turn
    // of the loop; code that fades a view calls this so that no paint comes in between.)
    static void effectChanged(QWidget* view);
    // `view` is drawn through a picture of it (a fade's layer) instead of straight onto the window,
    // or is drawn itself again: no pane in it covers what lies under it meanwhile. Works out every
    // pane in it again, now.
    static void setDrawnAsPicture(QWidget* view, bool drawnAsPicture);

    // The tint laid over the blur for `style` in the current appearance.
    static QColor tint(BlurStyle style);
    // How far the blur reaches, in points.
    static constexpr int kBlurRadius = 24;
    // Points per pixel of the backdrop.
    static constexpr int kCell = 4;
    // The shortest time between two takes of changes reported through contentChanged.
    static constexpr int kFrameInterval = 66;
    static constexpr int kFrameSlack = 8;
    // How long after another repaint of the window the pane looks again at what may have changed.
    static constexpr int kCheckDelay = 250;

    // Whether the pane is opaque now (see above).
    bool isOpaqueCover() const { return !m_cover.isEmpty(); }
    // The part of the window (its coordinates, points) whose backdrop was blurred again at the last
    // change; empty when the last look found nothing new.
    QRect lastBlurred() const { return m_lastBlurred; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // What lies under a view that reports its own changes, and what lies over it on the way up to
    // the pane, each drawn at kGrabScale over the view's cells: a change of the view is then its
    // own drawing put between the two, without drawing anything else again.
    struct Layers {
        QPointer<QWidget> view;
        QRect cells;   // the view's rectangle in backdrop pixels
        QImage under;  // everything drawn before the view
        QImage over;   // everything drawn after it, clear where nothing is
    };

    void refreshSoon();
    // Takes the changes reported through contentChanged, now or when the next frame is due.
    void scheduleFrame();
    void takeReportedChanges();
    // Takes everything behind again; with `changedOnly`, only where something may have changed
    // (takeSuspect), unless the pane moved or changed its look. `repaint`: shows what changed now
    // (from inside a paint, the paint going on shows it).
    void takeAll(bool changedOnly, bool repaint = true);
    void takeSuspect();
    // Puts a new picture of what lies behind into `cells` (backdrop pixels) and blurs again what
    // differs; returns the part of the backdrop blurred again.
    QRect put(const QImage& behind, const QRect& cells);
    // Blurs and tints the backdrop again within `cells` and as far as a change there reaches.
    QRect blurCells(const QRect& cells);
    // Draws what lies behind the pane within `area` (window coordinates) in the order it is
    // painted: what comes before `split` onto `before`, what comes after it onto `after` (the
    // split view itself onto neither). The painters are set to the window's coordinates.
    void drawBehind(QPainter* before, QPainter* after, const QWidget* split, const QRect& area) const;
    // What lies behind the pane in `area` (window coordinates, whole cells) at a pixel per cell.
    QImage takeBehind(const QRect& area) const;
    // The layers of `view`, made again when they are missing or stale.
    Layers* layersOf(QWidget* view);
    // Repaints the part of the pane over `window` (window coordinates) now.
    void repaintWindowRect(const QRect& window);
    bool liesBehindThis(const QWidget* view) const;
    // Whether the pane keeps `view` (lying behind it) from being painted where they overlap.
    bool hides(const QWidget* view) const;
    // Tells every pane that `view` lies behind of a change of it within `rect` (its coordinates);
    // what of the rectangle no opaque pane covers.
    static QRegion reportBehindPanes(QWidget* view, const QRect& rect);
    // Makes the pane (and the parents it covers) opaque or not, as it is now.
    void updateCover();
    void uncover();
    bool covers(const QWidget* widget) const;
    bool madeOpaque(const QWidget* widget) const;
    // The pane's rectangle in its window.
    QRect windowRect() const;
    // `rect` (window coordinates) in whole backdrop pixels.
    QRect cellsOf(const QRect& rect) const;

    std::optional<BlurStyle> m_style;
    qreal m_cornerRadius = 0;

    QRect m_area;        // the part of the window the backdrop holds (points)
    QImage m_behind;     // what lies behind, a pixel per kCell points
    QImage m_backdrop;   // the same blurred and tinted
    QColor m_tinted;     // the tint the backdrop carries
    QRect m_lastBlurred;
    QRect m_takenAt;     // where the pane stood in its window when all of it was last taken
    QRegion m_suspect;   // repainted on screen since, not by the pane itself (window coordinates)
    QRect m_ownRepaint;  // what the pane is repainting itself (window coordinates)

    QList<QPointer<QWidget>> m_reported;  // views that reported changes not taken yet
    QList<Layers> m_layers;

    QTimer m_frameTimer;  // takes reported changes
    QTimer m_checkTimer;  // looks at everything after another repaint
    QElapsedTimer m_sinceFrame;
    QPointer<QWidget> m_watchedWindow;

    QList<QPointer<QWidget>> m_cover;       // opaque while the pane stands, the pane first
    QList<QPointer<QWidget>> m_madeOpaque;  // of those, the ones the pane made so
    QList<QPointer<QWidget>> m_watchedParents;
};
