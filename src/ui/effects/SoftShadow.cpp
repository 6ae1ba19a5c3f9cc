#include "ui/effects/SoftShadow.h"

#include <QEvent>
#include <QHash>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "core/Theme.h"
#include "ui/view/Geometry.h"

namespace softshadow {

namespace {

// One running-sum box blur of `count` samples spaced `stride` apart, window 2·r + 1, with the
// edges treated as transparent.
void boxBlur(uchar* data, int count, int stride, int r, std::vector<int>& line)
{
    line.assign(static_cast<size_t>(count), 0);
    for (int i = 0; i < count; ++i)
        line[static_cast<size_t>(i)] = data[static_cast<ptrdiff_t>(i) * stride];
    const int window = 2 * r + 1;
    int sum = 0;
    for (int i = 0; i <= std::min(r, count - 1); ++i)
        sum += line[static_cast<size_t>(i)];
    for (int i = 0; i < count; ++i) {
        data[static_cast<ptrdiff_t>(i) * stride] = static_cast<uchar>((sum + window / 2) / window);
        const int enter = i + r + 1;
        const int leave = i - r;
        if (enter < count)
            sum += line[static_cast<size_t>(enter)];
        if (leave >= 0)
            sum -= line[static_cast<size_t>(leave)];
    }
}

// The box radius whose three passes add up to a Gaussian of `sigma` pixels.
int boxRadiusFor(qreal sigma)
{
    return std::max(0, static_cast<int>(std::lround((std::sqrt(4 * sigma * sigma + 1) - 1) / 2)));
}

// `shape` (in pixels) filled into a `pixels`-sized picture, blurred with `boxRadius` and coloured.
QImage blurred(const QPainterPath& shape, QSize pixels, int boxRadius, const QColor& color)
{
    QImage mask(pixels, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(shape, Qt::black);
    }
    if (boxRadius > 0) {
        std::vector<int> line;
        const int stride = static_cast<int>(mask.bytesPerLine());
        for (int pass = 0; pass < 3; ++pass) {
            for (int y = 0; y < pixels.height(); ++y)
                boxBlur(mask.scanLine(y), pixels.width(), 1, boxRadius, line);
            for (int x = 0; x < pixels.width(); ++x)
                boxBlur(mask.bits() + x, pixels.height(), stride, boxRadius, line);
        }
    }
    QImage out(pixels, QImage::Format_ARGB32_Premultiplied);
    const int a0 = color.alpha();
    for (int y = 0; y < pixels.height(); ++y) {
        const uchar* src = mask.constScanLine(y);
        auto* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < pixels.width(); ++x) {
            const int a = (src[x] * a0 + 127) / 255;
            dst[x] = qPremultiply(qRgba(color.red(), color.green(), color.blue(), a));
        }
    }
    return out;
}

// One blur and where to cut it: the middle column and row (one pixel each) stretch to any size
// when the shape was made long enough for them; otherwise the picture is used whole that way.
struct Pieces {
    QImage image;
    int margin = 0;       // pixels around the shape
    int middleX = -1;     // the middle column, or -1: used whole across
    int middleY = -1;     // the middle row, or -1: used whole down
};

struct Key {
    std::array<int, 4> corners{};  // pixels
    int sigma = 0;                 // 1/64 pixel
    QRgb color = 0;
    int width = -1;                // the shape's width in pixels when it is used whole across, else -1
    int height = -1;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.corners[0], key.corners[1], key.corners[2], key.corners[3], key.sigma, key.color,
                      key.width, key.height);
}

quint64 g_blurs = 0;

// The pieces of the process, dropped when the appearance changes (the colours that made them go).
QHash<Key, Pieces>& cache()
{
    static QHash<Key, Pieces> pieces;
    static const bool following = [] {
        QObject::connect(&AppearanceNotifier::instance(), &AppearanceNotifier::appearanceChanged,
                         &AppearanceNotifier::instance(), [] { pieces.clear(); });
        return true;
    }();
    Q_UNUSED(following);
    return pieces;
}

}  // namespace

QPainterPath roundedRect(const QRectF& rect, const CornerRadii& corners)
{
    const QRectF r = rect.normalized();
    const qreal most = std::min(r.width(), r.height()) / 2;
    const auto cut = [most](qreal radius) { return std::clamp<qreal>(radius, 0, most); };
    const qreal tl = cut(corners.topLeft);
    const qreal tr = cut(corners.topRight);
    const qreal br = cut(corners.bottomRight);
    const qreal bl = cut(corners.bottomLeft);
    QPainterPath p;
    p.moveTo(r.left(), r.top() + tl);
    if (tl > 0)
        p.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
    p.lineTo(r.right() - tr, r.top());
    if (tr > 0)
        p.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0)
        p.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0)
        p.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    p.closeSubpath();
    return p;
}

qreal reach(qreal radius)
{
    return 3 * boxRadiusFor(std::max<qreal>(0, radius)) + 2;
}

quint64 blursMade()
{
    return g_blurs;
}

void paint(QPainter& painter, const QRectF& rect, const CornerRadii& corners, const QColor& color, qreal radius,
           QPointF offset)
{
    if (rect.isEmpty() || color.alpha() == 0)
        return;
    const qreal dpr = view::pixelRatio(painter);
    const qreal sigma = std::max<qreal>(0, radius) * dpr;
    const int box = boxRadiusFor(sigma);
    const int spread = 3 * box;  // the blur reaches this far
    const int margin = spread + 2;

    const int w = std::max(1, static_cast<int>(std::lround(rect.width() * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(rect.height() * dpr)));
    const qreal most = std::min(w, h) / 2.0;
    const auto px = [dpr, most](qreal r) { return static_cast<int>(std::lround(std::clamp<qreal>(r * dpr, 0, most))); };
    const std::array<int, 4> r{px(corners.topLeft), px(corners.topRight), px(corners.bottomRight), px(corners.bottomLeft)};
    const int leftPart = std::max(r[0], r[3]) + spread;
    const int topPart = std::max(r[0], r[1]) + spread;
    // Long enough that the middle column is out of reach of every corner: then it is the same
    // however long the shape is.
    const int longW = leftPart + std::max(r[1], r[2]) + spread + 1;
    const int longH = topPart + std::max(r[2], r[3]) + spread + 1;
    const bool stretchX = w >= longW;
    const bool stretchY = h >= longH;

    const Key key{r, static_cast<int>(std::lround(sigma * 64)), color.rgba(), stretchX ? -1 : w, stretchY ? -1 : h};
    QHash<Key, Pieces>& pieces = cache();
    auto found = pieces.find(key);
    if (found == pieces.end()) {
        const int sw = stretchX ? longW : w;
        const int sh = stretchY ? longH : h;
        const CornerRadii inPixels{qreal(r[0]), qreal(r[1]), qreal(r[2]), qreal(r[3])};
        Pieces made;
        made.image = blurred(roundedRect(QRectF(margin, margin, sw, sh), inPixels), QSize(sw + 2 * margin, sh + 2 * margin),
                             box, color);
        made.margin = margin;
        made.middleX = stretchX ? margin + leftPart : -1;
        made.middleY = stretchY ? margin + topPart : -1;
        ++g_blurs;
        found = pieces.insert(key, made);
    }
    const Pieces& p = *found;

    // The cuts across, in picture pixels and in target pixels: the part before the middle, the
    // middle stretched to what the size asks, the part after it.
    struct Span {
        qreal from, to;        // in the picture
        qreal target, length;  // in the target, pixels from the shadow's start
    };
    const auto spans = [](int middle, int whole, int shape, int around) {
        QList<Span> out;
        if (middle < 0) {
            out.append({0, qreal(whole), 0, qreal(whole)});
            return out;
        }
        const int after = whole - middle - 1;
        const int total = shape + 2 * around;
        out.append({0, qreal(middle), 0, qreal(middle)});
        out.append({qreal(middle), qreal(middle + 1), qreal(middle), qreal(total - middle - after)});
        out.append({qreal(middle + 1), qreal(whole), qreal(total - after), qreal(after)});
        return out;
    };
    const QList<Span> across = spans(p.middleX, p.image.width(), w, p.margin);
    const QList<Span> down = spans(p.middleY, p.image.height(), h, p.margin);
    const QPointF origin = rect.topLeft() + offset - QPointF(p.margin, p.margin) / dpr;
    const QPainter::RenderHints hints = painter.renderHints();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Span& y : down) {
        for (const Span& x : across) {
            if (x.length <= 0 || y.length <= 0)
                continue;
            const QRectF target(origin + QPointF(x.target, y.target) / dpr, QSizeF(x.length, y.length) / dpr);
            painter.drawImage(target, p.image, QRectF(x.from, y.from, x.to - x.from, y.to - y.from));
        }
    }
    painter.setRenderHints(hints);
}

Shadow make(const QPainterPath& shape, const QColor& color, qreal radius, QPointF offset, qreal dpr)
{
    if (shape.isEmpty() || dpr <= 0)
        return {};
    const int box = boxRadiusFor(std::max<qreal>(0, radius) * dpr);
    const int margin = 3 * box + 2;
    const QRectF bounds = shape.boundingRect();
    const QSize pixels(static_cast<int>(std::ceil(bounds.width() * dpr)) + 2 * margin,
                       static_cast<int>(std::ceil(bounds.height() * dpr)) + 2 * margin);
    QTransform toPixels;
    toPixels.translate(margin, margin);
    toPixels.scale(dpr, dpr);
    toPixels.translate(-bounds.left(), -bounds.top());
    QImage out = blurred(toPixels.map(shape), pixels, box, color);
    out.setDevicePixelRatio(dpr);
    const QPointF origin = bounds.topLeft() - QPointF(margin / dpr, margin / dpr) + offset;
    return {out, origin};
}

}  // namespace softshadow

// ---- the shadow of a view -----------------------------------------------------------------------

namespace {

constexpr char kShadowProperty[] = "_ferrow_dropShadow";

}  // namespace

DropShadow* DropShadow::of(const QWidget* view)
{
    return view ? qobject_cast<DropShadow*>(view->property(kShadowProperty).value<QObject*>()) : nullptr;
}

DropShadow* makeDropShadow(QWidget* view)
{
    if (!view)
        return nullptr;
    if (DropShadow* existing = DropShadow::of(view))
        return existing;
    return new DropShadow(view);
}

DropShadow::DropShadow(QWidget* view) : QWidget(view->parentWidget()), m_view(view)
{
    setObjectName(QStringLiteral("dropShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);
    view->setProperty(kShadowProperty, QVariant::fromValue<QObject*>(this));
    view->installEventFilter(this);
    // Goes with its view, wherever the two stand.
    connect(view, &QObject::destroyed, this, &QObject::deleteLater);
    follow();
}

void DropShadow::set(const QColor& color, qreal radius, QPointF offset, qreal cornerRadius)
{
    m_color = color;
    m_radius = radius;
    m_offset = offset;
    m_cornerRadius = cornerRadius;
    follow();
    update();
}

void DropShadow::setColor(const QColor& color)
{
    if (color == m_color)
        return;
    m_color = color;
    update();
}

void DropShadow::follow()
{
    if (!m_view)
        return;
    if (parentWidget() != m_view->parentWidget()) {
        setParent(m_view->parentWidget());
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    if (!parentWidget()) {
        hide();
        return;
    }
    const qreal reach = softshadow::reach(m_radius);
    const QRectF around = QRectF(m_view->geometry())
                              .translated(m_offset)
                              .adjusted(-reach, -reach, reach, reach)
                              .united(QRectF(m_view->geometry()));
    setGeometry(around.toAlignedRect());
    stackUnder(m_view);
    setVisible(!m_view->isHidden());
}

bool DropShadow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // Shown or hidden while its parent is not shown: no Show or Hide comes then.
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
        case QEvent::ParentChange:
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DropShadow::paintEvent(QPaintEvent*)
{
    if (!m_view)
        return;
    QPainter p(this);
    const QRectF shape(QPointF(m_view->geometry().topLeft() - pos()), QSizeF(m_view->size()));
    softshadow::paint(p, shape, softshadow::CornerRadii::all(m_cornerRadius), m_color, m_radius, m_offset);
}

namespace view {

DropShadow* dropShadow(QWidget* view, const QColor& color, double radius, QSizeF offset, float opacity,
                       double cornerRadius)
{
    if (!view)
        return nullptr;
    DropShadow* shadow = makeDropShadow(view);
    // A phone's shadow radius is twice the standard deviation of its blur.
    shadow->set(withOpacity(color, opacity), radius / 2, QPointF(offset.width(), offset.height()), cornerRadius);
    view->setProperty("cornerRadius", cornerRadius);
    return shadow;
}

}  // namespace view
