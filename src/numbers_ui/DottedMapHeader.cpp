/*
 * Draws two map pictures scaled to the view's width and tinted with the main gradient, and
 * supplies two helpers for the number screens: a zero-size view that flips a boolean binding on a
 * left-button release, and graphics effects that recolour whatever a view paints. The header works
 * out each map's rectangle from its own height and kGap. paintEvent then asks tinted() for a
 * picture of that rectangle's size at the device pixel ratio, and the picture is drawn again only
 * when the size, density or appearance stored in that map's cache differs. The effects grab the
 * source pixmap, lay a gradient over its painted pixels with SourceIn, and draw the result back in
 * device coordinates.
 */
#include "numbers_ui/DottedMapHeader.h"

#include <QGraphicsEffect>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>

#include <functional>

#include "core/Theme.h"
#include "numbers_ui/CardFrame.h"
#include "ui/accessibility/Accessibility.h"
#include "ui/assets/Assets.h"
#include "ui/view/Geometry.h"
#include "ui/view/Appearance.h"

namespace {

const QString kUpperMap = QStringLiteral("map_dotted_2");
const QString kLowerMap = QStringLiteral("map_dotted");

// Fills what `painter` has drawn so far with `gradient`, only where it is not transparent.
void fillDrawn(QPainter& painter, const QRectF& area, const QLinearGradient& gradient)
{
    // SourceIn keeps the alpha already drawn and takes the colour from the gradient, so
    // transparent pixels stay transparent. The mode is not restored because each caller's painter
    // ends right after this call.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(area, gradient);
}

// An empty view that flips its binding on every tap.
class ToggleOnTap : public QWidget {
public:
    ToggleOnTap(Binding<bool> flag, QWidget* parent) : QWidget(parent), m_flag(std::move(flag))
    {
        // Fixed at 0×0 so it takes no room in a layout.
        setFixedSize(0, 0);
        a11y::hide(this);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // Only a left-button release flips the flag; other buttons leave it as it is.
        if (event->button() != Qt::LeftButton)
            return;
        const Binding<bool> flag = m_flag;  // the change may take this view down
        flag.set(!flag.get());
    }

private:
    Binding<bool> m_flag;
};

// Draws the source, then the gradient over it where it drew.
class GradientTintEffect : public QGraphicsEffect {
public:
    GradientTintEffect(std::function<QLinearGradient(const QRectF&)> gradient, QObject* parent)
        : QGraphicsEffect(parent), m_gradient(std::move(gradient))
    {
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint offset;
        // DeviceCoordinates gives the pixmap in device pixels and sets offset to where it belongs,
        // so the tint is applied pixel for pixel.
        const QPixmap source = sourcePixmap(Qt::DeviceCoordinates, &offset);
        if (source.isNull())
            return;
        // Premultiplied ARGB lets QPainter compose onto the image. A null source returns above and
        // draws nothing.
        QImage tinted = source.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&tinted);
            const QRectF area(QPointF(0, 0), QSizeF(tinted.size()));
            fillDrawn(p, area, m_gradient(area));
        }
        painter->save();
        // The identity transform stops the painter's transform from being applied a second time to
        // a pixmap that is already in device coordinates.
        painter->setWorldTransform(QTransform());
        painter->drawImage(offset, tinted);
        painter->restore();
    }

private:
    std::function<QLinearGradient(const QRectF&)> m_gradient;
};

}  // namespace

DottedMapHeader::DottedMapHeader(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    a11y::hide(this);
    view::followAppearance(this, [this] { update(); });
}

void DottedMapHeader::setOpacity(qreal opacity)
{
    // Out-of-range values are pinned: 1.4 becomes 1 and -0.2 becomes 0.
    m_opacity = std::clamp(opacity, 0.0, 1.0);
    update();
}

QSizeF DottedMapHeader::mapSize(const QString& name) const
{
    // An asset with no known size gives an empty size. paintEvent then skips that map.
    const QSizeF own(assets::imageSize(name));
    if (own.isEmpty())
        return {};
    // Keeps the asset's proportions at the view's width: a 300×150 asset in a 600-wide view
    // becomes 600×300.
    return {qreal(width()), width() * own.height() / own.width()};
}

QRectF DottedMapHeader::upperMapRect() const
{
    const QSizeF size = mapSize(kUpperMap);
    // For a view 500 high, half is (500 − 80) / 2 = 210, so the upper map's bottom edge sits at y
    // 210. The division by 2.0 keeps fractional halves.
    const qreal half = (height() - kGap) / 2.0;
    return {QPointF(0, half - size.height()), size};
}

QRectF DottedMapHeader::lowerMapRect() const
{
    const QSizeF size = mapSize(kLowerMap);
    const qreal half = (height() - kGap) / 2.0;
    // Continuing the example, the lower map's top edge sits at 210 + 80 = 290, leaving the kGap
    // band empty between the two maps.
    return {QPointF(0, half + kGap), size};
}

const QImage& DottedMapHeader::tinted(Tinted& cache, const QString& name, const QSizeF& size, qreal dpr)
{
    const int look = int(appearance());
    // A cached null image is never reused; each paint requests it again until it loads.
    if (cache.size == size && cache.dpr == dpr && cache.appearance == look && !cache.image.isNull())
        return cache.image;
    cache.size = size;
    cache.dpr = dpr;
    cache.appearance = look;
    // toSize rounds, so a size under one point would ask for a 0×0 image. expandedTo asks for at
    // least 1×1 instead.
    cache.image = assets::image(name, size.toSize().expandedTo(QSize(1, 1)), dpr);
    if (!cache.image.isNull()) {
        QPainter p(&cache.image);
        const QRectF area(QPointF(0, 0), size);
        // The gradient runs from the picture's bottom edge to its top edge.
        fillDrawn(p, area, mainGradient(area.bottomLeft(), area.topLeft()));
    }
    return cache.image;
}

void DottedMapHeader::paintEvent(QPaintEvent*)
{
    if (width() <= 0)
        return;
    QPainter p(this);
    // The opacity applies to both maps drawn below.
    p.setOpacity(m_opacity);
    // Drawn at the density of the device it lands on, so the picture is copied, not scaled.
    const qreal dpr = view::pixelRatio(p);
    const QRectF upper = upperMapRect();
    const QRectF lower = lowerMapRect();
    if (!upper.isEmpty())
        p.drawImage(upper, tinted(m_upper, kUpperMap, upper.size(), dpr));
    if (!lower.isEmpty())
        p.drawImage(lower, tinted(m_lower, kLowerMap, lower.size(), dpr));
}

QWidget* toggleOnTap(Binding<bool> flag, QWidget* parent)
{
    return new ToggleOnTap(std::move(flag), parent);
}

void tintWithOrangeGradient(QWidget* view)
{
    // The effect is parented to the view. Qt deletes any effect the view already had.
    view->setGraphicsEffect(new GradientTintEffect(
        // The palette's gradient runs in the unit square of what it fills: the whole view.
        [](const QRectF&) { return orangeGradient(); },
        view));
}

void tintWithMainGradient(QWidget* view)
{
    view->setGraphicsEffect(new GradientTintEffect(
        [view](const QRectF& area) {
            // Light at the trailing edge, dark at the leading one, as the view reads.
            const bool rtl = view->isRightToLeft();
            // Left to right, the gradient runs topLeft to topRight; right to left, it runs the
            // other way. It is worked out at every draw, so a change of direction shows on the
            // next paint.
            return mainGradient(rtl ? area.topRight() : area.topLeft(), rtl ? area.topLeft() : area.topRight());
        },
        view));
}
