#pragma once

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include "ui/view/Binding.h"

class QPropertyAnimation;

// Lays `content` over `mainContent` while the `show` binding is true, the way a pushed screen
// covers the one below it, and lets the user push the overlay away with a swipe to the right.
//
// The overlay slides in from the trailing edge when `show` turns true and out to it when `show`
// turns false, on the app's spring for state changes. While the overlay is up the main content stands a little to the left and follows
// the overlay back as it is dragged. A horizontal drag on the overlay starts once the finger has
// moved 10 points sideways; until then, and for mostly vertical moves, the overlay's own children
// get the events as usual (taps, scrolling). Letting go of a drag further right than 40 % of the
// width dismisses the overlay (`show` is set to false); a shorter drag, or one to the left,
// springs it back. A tap that lands while the overlay slides presses the control it landed on
// (motion::keepTapsOnSlide).
//
// While `show` is true the overlay is the screen for readers and the keyboard (a11y::makeModal):
// they meet nothing of the main content under it, the focus moves into it, and when `show` turns
// false the focus goes back to where it was. Readers meet the overlay as a pane unless it has a
// role of its own.
//
// The binding should notify its changes (a property with a changed signal or a `State`);
// otherwise call `refresh()` after changing it. GUI thread only.
class FullSwipePopHelper : public QWidget {
    Q_OBJECT
    // Horizontal offset of the overlay while it is dragged, in points; 0 at rest.
    Q_PROPERTY(double offset READ offset WRITE setOffset NOTIFY offsetChanged)
    // How far the overlay has come in: 0 off at the trailing edge, 1 in place.
    Q_PROPERTY(double presentation READ presentation WRITE setPresentation NOTIFY presentationChanged)
public:
    // How far a drag must move sideways before it counts, in points.
    static constexpr double kMinimumDragDistance = 10.0;
    // The default animation length, and that of the release: linear at twice the default speed.
    static constexpr int kDefaultAnimationMs = 350;
    static constexpr int kReleaseAnimationMs = kDefaultAnimationMs / 2;

    // Takes ownership of both views.
    FullSwipePopHelper(QWidget* mainContent, QWidget* content, Binding<bool> show, QWidget* parent = nullptr);
    ~FullSwipePopHelper() override;

    // The horizontal shift of the main content, in points, for the overlay shown or not, dragged
    // by `offset`, in a container `width` wide: -80 at rest, back to 0 once the overlay has moved
    // 80/90 of the width; 0 while the overlay is hidden, dragged to the left, or the width is 0.
    static double mainContentShift(bool show, double offset, double width);
    // Whether letting go of a drag of `translation` points in a container `width` wide dismisses
    // the overlay: only past 40 % of the width, to the right.
    static bool dismisses(double translation, double width);

    double offset() const { return m_offset; }
    void setOffset(double offset);
    double presentation() const { return m_presentation; }
    void setPresentation(double presentation);

    // Whether a drag of the overlay is under way.
    bool isDragging() const { return m_dragging; }
    // The shift the main content stands at now.
    double currentMainShift() const;

    QWidget* mainContent() const { return m_main; }
    QWidget* content() const { return m_content; }

    // Reads the binding again and shows or hides the overlay to match.
    void refresh();

signals:
    void offsetChanged();
    void presentationChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    enum class Transition { Owner, Release };

    void syncShow(Transition transition);
    void relayout();
    void watchTree(QWidget* widget);
    void unwatchTree(QWidget* widget);
    void beginDrag();
    void endDrag(double translation);
    void animateOffset(double to);

    QPointer<QWidget> m_main;
    QPointer<QWidget> m_content;
    QWidget* m_shadow = nullptr;
    Binding<bool> m_show;
    bool m_shown = false;
    double m_offset = 0;
    double m_presentation = 0;

    // The press being followed on the overlay.
    bool m_tracking = false;
    bool m_vertical = false;  // it moved vertically first: it belongs to the content
    bool m_dragging = false;
    bool m_synthesizing = false;
    bool m_releasing = false;  // the binding is being set by a release
    QPointF m_pressGlobal;
    QPointer<QWidget> m_pressTarget;
    QPointer<QPropertyAnimation> m_offsetAnimation;
};
