#pragma once

#include <QAbstractButton>
#include <QPointF>
#include <QString>

#include <optional>

#include "core/Theme.h"

// The app's two button looks: the gradient capsule of its main actions and a button that is only
// its title. Both follow the appearance in force when they paint.

// A capsule filled with the app's main gradient, its title in white bold (the body style) in the
// middle, elided when the capsule is too short. It is kHeight high and takes the width its layout
// offers; pressed, the whole button fades.
class GradientCapsuleButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kHeight = 46;

    // Which way the gradient runs from the dark colour to the light one.
    enum class GradientDirection {
        LeadingToTrailing,  // dark at the leading (left) end, light at the trailing end
        BottomToTop,        // dark at the bottom, light at the top
    };

    explicit GradientCapsuleButton(const QString& title, QWidget* parent = nullptr);

    void setGradientDirection(GradientDirection direction);
    GradientDirection gradientDirection() const { return m_direction; }

    // A soft shadow under the capsule in the main dark colour at `alpha`, blurred by `radius`
    // and moved by `offset`. Replaces any graphics effect the button had.
    void setSoftShadow(qreal radius, QPointF offset, qreal alpha);
    bool hasSoftShadow() const { return m_shadowAlpha.has_value(); }

    // Re-applies the colours of the appearance in force (the shadow's among them).
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GradientDirection m_direction = GradientDirection::LeadingToTrailing;
    std::optional<qreal> m_shadowAlpha;
};

// A button that is only its title, in a tint colour (the kit's default tint unless told otherwise;
// grey while disabled). Pressed, the title fades, or, with a pressed highlight, the button's rectangle
// is filled behind it. The title is elided when the button is too narrow.
class TextButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& title, QWidget* parent = nullptr);
    TextButton(const QString& title, const QFont& font, QWidget* parent = nullptr);

    void setTint(const AppearanceColor& tint);
    // One colour whatever the appearance.
    void setTint(const QColor& tint) { setTint(AppearanceColor{tint, tint}); }
    // The tint in the appearance in force.
    QColor tint() const { return m_tint.resolved(); }

    // How much of the tint's opacity the pressed title keeps (0.3 by default).
    void setPressedOpacity(qreal opacity);
    // Fills the rectangle with `color` while pressed, the title keeping its tint; none goes back
    // to fading the title.
    void setPressedHighlight(std::optional<AppearanceColor> color);

    // Room kept free on the left and on the right of the title.
    void setHorizontalPadding(int padding);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppearanceColor m_tint;
    qreal m_pressedOpacity = 0.3;
    std::optional<AppearanceColor> m_highlight;
    int m_padding = 0;
};
