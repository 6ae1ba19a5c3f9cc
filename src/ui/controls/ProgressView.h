#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

#include "core/Fonts.h"
#include "ui/effects/VisualEffectView.h"

class QLabel;
class QTimer;

// The spinning activity indicator of a phone: eight spokes around a centre, the brightest one
// stepping round once a second, in the secondary label colour. It turns only while it is on screen.
// Readers meet it as a busy indicator named by its owner (a11y::name), "Loading" otherwise.
class ActivityIndicator : public QWidget, public SelfDrawnView {
    Q_OBJECT
public:
    static constexpr int kSide = 20;
    static constexpr int kSpokes = 8;

    explicit ActivityIndicator(QWidget* parent = nullptr);

    // Whether the spokes are turning now.
    bool isSpinning() const;
    // The spoke drawn brightest.
    int step() const { return m_step; }
    // Draws the spokes in `color` (white on a coloured button, say) instead of the secondary
    // label colour; none goes back to that.
    void setColor(std::optional<QColor> color);

    QSize sizeHint() const override { return {kSide, kSide}; }
    void drawContent(QPainter& painter) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer* m_timer = nullptr;
    int m_step = 0;
    std::optional<QColor> m_color;
};

// An indicator with a line of text under it ("Loading", "Checking for mail..."), centred in the
// frame its owner gives it. The text is plain text, in the body style and the secondary label
// colour, and shows whole: it wraps at word breaks where the frame is narrower than the line.
// Readers meet the text; the indicator is named by it.
class ProgressView : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSpacing = 8;

    explicit ProgressView(const QString& label, QWidget* parent = nullptr);

    ActivityIndicator* indicator() const { return m_indicator; }
    QLabel* label() const { return m_label; }
    // The text style of the line (the body style unless set).
    void setLabelStyle(TextStyle style);

    // Re-applies the colours of the appearance in force.
    void refresh();

    // As wide as the line is on one line; in a narrower frame the line wraps at word breaks and
    // the height follows (heightForWidth).
    QSize sizeHint() const override;

private:
    ActivityIndicator* m_indicator = nullptr;
    QLabel* m_label = nullptr;
};
