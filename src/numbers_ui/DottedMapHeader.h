#pragma once

#include <QImage>
#include <QWidget>

#include "ui/view/Binding.h"

// The first-run chooser's backdrop: two dotted world maps ("map_dotted_2" above, "map_dotted"
// below), each as wide as the view and keeping its proportions, whose dots show the app's main
// gradient, dark at the bottom and light at the top. The view's height is split in two halves
// with an 80-point gap between them: the first map stands at the bottom of the upper half, the
// second at the top of the lower half. It takes no taps and readers do not see it.
class DottedMapHeader : public QWidget {
    Q_OBJECT
public:
    static constexpr int kGap = 80;

    explicit DottedMapHeader(QWidget* parent = nullptr);

    // How opaque the maps are drawn (1 by default).
    void setOpacity(qreal opacity);
    qreal opacity() const { return m_opacity; }

    // Where each map lands in the view.
    QRectF upperMapRect() const;
    QRectF lowerMapRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The map picture `name`, `size` large, tinted with the gradient; drawn again only when the
    // size, the density or the appearance changes.
    struct Tinted {
        QImage image;
        QSizeF size;
        qreal dpr = 0;
        int appearance = -1;
    };
    const QImage& tinted(Tinted& cache, const QString& name, const QSizeF& size, qreal dpr);
    QSizeF mapSize(const QString& name) const;

    qreal m_opacity = 1;
    Tinted m_upper;
    Tinted m_lower;
};

// The number screens' shorthand for a tap-to-toggle label: an empty view, taking no space, that
// flips `flag` on every tap it gets. Readers do not see it. The view belongs to `parent`.
QWidget* toggleOnTap(Binding<bool> flag, QWidget* parent = nullptr);

// Tints everything `view` draws with a gradient, kept where the view draws and nothing else: the
// app's orange gradient (top to bottom), or its main gradient from the light colour at the trailing
// edge to the dark one at the leading edge. Replaces any graphics effect the view had.
void tintWithOrangeGradient(QWidget* view);
void tintWithMainGradient(QWidget* view);
