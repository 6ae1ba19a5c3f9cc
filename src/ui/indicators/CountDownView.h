#pragma once

#include <QColor>
#include <QList>
#include <QMargins>
#include <QObject>
#include <QRectF>
#include <QWidget>

#include "ui/view/Binding.h"

// A five-second countdown: a ring that starts full at the top and empties clockwise as `seconds`
// grows from 0 to 5, over a faint track, with the whole seconds left (plus one) in its middle. The
// view covers its parent and lets mouse events through; the ring stands in the top-trailing
// corner. At 5 seconds and beyond it draws nothing but keeps its place. Its owner drives
// `seconds` (see CountdownTicker).
class CountDownView : public QWidget {
    Q_OBJECT
    // The share of the ring drawn, following `seconds` along a spring.
    Q_PROPERTY(qreal arcProgress READ arcProgress WRITE setArcProgress)

public:
    static constexpr double kDuration = 5.0;
    // The gap to an edge that has no safe-area inset.
    static constexpr int kEdgeGap = 16;

    // The ring's colours, in order around it from the top: teal, blue, violet, purple, salmon,
    // orange and the teal again.
    static QList<QColor> defaultColors();

    explicit CountDownView(Binding<double> seconds, QWidget* parent = nullptr);

    QList<QColor> colors() const { return m_colors; }
    void setColors(const QList<QColor>& colors);
    double lineWidth() const { return m_lineWidth; }
    void setLineWidth(double width);
    // The side of the square that holds the ring.
    double ringSize() const { return m_size; }
    void setRingSize(double size);

    // The space kept around the ring: each edge's safe-area inset, or kEdgeGap where it is 0.
    static QMargins edgePadding(const QMargins& safeAreaInsets);
    // Safe-area insets of the screen around the view; none on a desktop window.
    void setSafeAreaInsets(const QMargins& insets);
    QMargins safeAreaInsets() const { return m_insets; }

    // The number in the ring for `seconds`: the whole seconds left, plus one.
    static long long label(double seconds);
    // The share of the ring drawn for `seconds`, from 1 (full) to 0.
    static double progress(double seconds);

    double seconds() const;
    // Whether anything is drawn: only while fewer than five seconds have passed.
    bool isShowing() const;
    // Where the ring stands, in this view's coordinates.
    QRectF ringRect() const;

    qreal arcProgress() const { return m_arcProgress; }
    void setArcProgress(qreal progress);

    // Follows `seconds`; a change of the ring moves along a spring (response 1, damping 1).
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Binding<double> m_seconds;
    QList<QColor> m_colors;
    double m_lineWidth = 2;
    double m_size = 30;
    QMargins m_insets;
    qreal m_arcProgress = 1;
    qreal m_targetProgress = 1;
};

// Drives a countdown's `seconds` from 0 to exactly 5 in tenths, one tenth every 100 ms. It counts
// whole tenths and publishes tenths / 10, so the last value is 5.0 itself: adding 0.1 fifty times
// in floating point stops just short of 5, where a countdown would never finish.
class CountdownTicker : public QObject {
    Q_OBJECT
    Q_PROPERTY(double seconds READ seconds NOTIFY secondsChanged)
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)

public:
    static constexpr int kStepMilliseconds = 100;
    static constexpr int kLastTenth = 50;

    explicit CountdownTicker(QObject* parent = nullptr);

    double seconds() const { return m_tenths / 10.0; }
    int tenths() const { return m_tenths; }
    bool isRunning() const { return m_running; }

    // Starts from 0 (again, when already running or done).
    void start();
    // Stops where it stands.
    void stop();

signals:
    void secondsChanged();
    void runningChanged();
    // The count reached 5 seconds.
    void finished();

private:
    void scheduleStep();
    void setRunning(bool running);

    int m_tenths = 0;
    bool m_running = false;
    // Steps already scheduled cannot be taken back; each run has its own number, and a step of an
    // earlier run does nothing.
    quint64 m_run = 0;
};
