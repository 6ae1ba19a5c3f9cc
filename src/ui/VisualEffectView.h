#pragma once

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <optional>

// The blur styles, numbered as the phone numbers them.
enum class BlurStyle {
    ExtraLight = 0,
    Light = 1,
    Dark = 2,
    Regular = 4,  // light or dark with the appearance
};

// A frosted pane: it shows what lies behind it in its window, blurred and tinted by its style.
// What lies behind is the window's own background and every widget stacked below this one on the
// way down to it; widgets above it (and its own children) are never part of it.
//
// The backdrop is taken again when the pane is shown, moved or resized, every half second while
// it is visible and its window has painted anything since, and on refresh().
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

    // Takes the backdrop again now.
    void refresh();

    // The tint laid over the blur for `style` in the current appearance.
    static QColor tint(BlurStyle style);
    // How far the blur reaches, in points.
    static constexpr int kBlurRadius = 24;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshSoon();
    // The half-second round: only when the window has painted since the last backdrop.
    void refreshIfPainted();
    // What lies behind the pane, with `margin` points around it where the window has them, drawn
    // at `scale` pixels per point, and where the pane sits in that picture (in points).
    QImage grabBehind(int margin, qreal scale, QRect* pane) const;

    std::optional<BlurStyle> m_style;
    qreal m_cornerRadius = 0;
    QImage m_backdrop;        // blurred, at a quarter of a pixel per point, with a margin around the pane
    QRectF m_backdropSource;  // where the pane lies in it
    QImage m_behind;          // what lay behind at the last refresh, as drawn for it
    QTimer m_timer;
    QPointer<QWidget> m_watchedWindow;
    bool m_windowPainted = true;
    bool m_refreshQueued = false;
};
