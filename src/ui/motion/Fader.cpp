#include "ui/motion/Fader.h"

#include "ui/accessibility/Focus.h"
#include "ui/effects/VisualEffectView.h"
#include "ui/onscreen/OnScreen.h"
#include "ui/view/Appearance.h"
#include "ui/view/Geometry.h"

#include <QBackingStore>
#include <QChildEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QEvent>
#include <QPainter>
#include <QPropertyAnimation>

#include <algorithm>

namespace {

// A widget drawn on its own paints the window colour under itself only where it would on screen:
// the window, and a widget that fills its background.
QWidget::RenderFlags backgroundOf(const QWidget* widget, const QWidget* window)
{
    return widget == window || widget->autoFillBackground() ? QWidget::DrawWindowBackground : QWidget::RenderFlags();
}

// Draws what the window paints under `view` (onto a painter in the view's coordinates): on the way
// down from the window, each level's own drawing, then its children that come before the way on,
// whole. The view, and everything painted after it, are left out.
void drawUnder(QPainter& painter, QWidget* view, const ParentCover& cover)
{
    QWidget* top = view->window();
    const QPoint at = view->mapTo(top, QPoint(0, 0));
    const QRect area(at, view->size());
    QWidget* level = top;
    QPoint origin(0, 0);  // of the level, in the window
    for (;;) {
        const QRect inLevel = area.translated(-origin) & level->rect();
        if (inLevel.isEmpty())
            return;
        // A parent the layer keeps opaque skips its own background, which is what lies under it.
        if (level->autoFillBackground() && cover.madeOpaque(level))
            painter.fillRect(QRect(origin - at + inLevel.topLeft(), inLevel.size()), level->palette().brush(level->backgroundRole()));
        level->render(&painter, origin - at + inLevel.topLeft(), QRegion(inLevel), backgroundOf(level, top));
        QWidget* next = nullptr;
        for (QObject* object : level->children()) {
            auto* child = qobject_cast<QWidget*>(object);
            if (!child || child->isWindow() || !child->isVisibleTo(level))
                continue;
            if (child == view || child->isAncestorOf(view)) {
                next = child;
                break;
            }
            const QRect inChild = inLevel.translated(-child->pos()) & child->rect();
            if (!inChild.isEmpty())
                child->render(&painter, origin + child->pos() - at + inChild.topLeft(), QRegion(inChild),
                              backgroundOf(child, top) | QWidget::DrawChildren);
        }
        if (!next || next == view)
            return;
        origin += next->pos();
        level = next;
    }
}

// What the window shows over `view` now, from its backing store, `pixels` large: null when the
// store is no picture to copy from, or when something stands above the view there (what the
// store holds is then not all under the view).
QImage shownAt(const QWidget* view, QSize pixels)
{
    QWidget* top = view->window();
    QBackingStore* store = top->backingStore();
    if (!store || !store->paintDevice() || store->paintDevice()->devType() != QInternal::Image)
        return {};
    const QRect area(view->mapTo(top, QPoint(0, 0)), view->size());
    for (const QWidget* w = view; w != top; w = w->parentWidget()) {
        const QObjectList& siblings = w->parentWidget()->children();
        const QRect inParent(w->parentWidget()->mapFrom(top, area.topLeft()), area.size());
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            auto* above = qobject_cast<QWidget*>(siblings.at(i));
            if (above && !above->isWindow() && !qobject_cast<FadeLayer*>(above) && above->isVisible()
                && above->geometry().intersects(inParent))
                return {};
        }
    }
    const auto* image = static_cast<const QImage*>(store->paintDevice());
    const QRect part(QPoint(qRound(area.x() * image->devicePixelRatio()), qRound(area.y() * image->devicePixelRatio())), pixels);
    if (!image->rect().contains(part))
        return {};
    return image->copy(part);
}

}  // namespace

// ---- Fader ----

Fader::Fader(QWidget* view, qreal opacity) : QObject(view), m_view(view)
{
    m_view->installEventFilter(this);
    m_opacity = -1;  // so the first value is applied in full
    applyOpacity(opacity);
    setInputOff(m_opacity < kInputThreshold);
}

Fader::~Fader()
{
    delete m_layer.data();
}

void Fader::setOpacity(qreal opacity)
{
    if (m_fade) {
        disconnect(m_fade, nullptr, this, nullptr);
        m_fade->stop();  // deletes it
    }
    applyOpacity(opacity);
    setInputOff(m_opacity < kInputThreshold);
    updateDrawing();
    updateClear();
}

void Fader::fadeTo(qreal opacity, Spring spring)
{
    const qreal target = std::clamp<qreal>(opacity, 0, 1);
    if (!m_fade && target == m_opacity)
        return;
    if (m_fade)
        disconnect(m_fade, nullptr, this, nullptr);  // taken over below
    // The view is no longer clear when the spring asks whether it is on screen, and takes input
    // (or none) as it will at the end, from now on.
    m_startingFade = true;
    updateClear();
    setInputOff(target < kInputThreshold);
    const qreal from = m_opacity;
    QPropertyAnimation* fade = animation::spring(this, "opacity", target, spring);
    // The picture is drawn with one of 256 levels of opacity: once the rest of the spring keeps
    // to the level of its end (its overshoot past 0 or 1 is drawn as 0 or 1), the fade lands.
    if (auto* springing = qobject_cast<SpringPropertyAnimation*>(fade)) {
        springing->landOnceDrawnAsAtRest([from, target](double progress) {
            return opacityLevel(from + (target - from) * progress) == opacityLevel(target);
        });
    }
    startFade(fade, target);
}

void Fader::fadeTo(qreal opacity, int milliseconds, const QEasingCurve& curve)
{
    const qreal target = std::clamp<qreal>(opacity, 0, 1);
    if (!m_fade && target == m_opacity)
        return;
    if (m_fade)
        disconnect(m_fade, nullptr, this, nullptr);
    m_startingFade = true;
    updateClear();
    setInputOff(target < kInputThreshold);
    QPropertyAnimation* fade = animation::linear(this, "opacity", target, milliseconds, curve);
    startFade(fade, target);
}

void Fader::startFade(QPropertyAnimation* fade, qreal target)
{
    m_startingFade = false;
    m_fade = fade;
    if (m_fade) {
        connect(m_fade, &QObject::destroyed, this, [this] {
            m_fade = nullptr;
            setInputOff(m_opacity < kInputThreshold);
            updateDrawing();
            updateClear();
        });
    } else {
        setInputOff(target < kInputThreshold);
    }
    updateDrawing();
    updateClear();
}

void Fader::applyOpacity(qreal opacity)
{
    opacity = std::clamp<qreal>(opacity, 0, 1);
    if (opacity == m_opacity)
        return;
    m_opacity = opacity;
    if (m_startingFade)
        return;  // the fade that starts draws it
    updateDrawing();
    updateClear();
}

void Fader::updateDrawing()
{
    const bool running = m_fade || m_startingFade;
    const bool drewNothing = m_held && !m_layer;  // at rest at 0 until now
    // At 1 the view draws itself; at rest at 0 nothing is drawn; else its picture on the layer.
    const bool throughLayer = running || (m_opacity > 0 && m_opacity < 1);
    // A view with no parent (yet) has nothing to lay a picture on: it shows whole until it rests
    // at 0.
    if (!throughLayer || !m_view->parentWidget()) {
        delete m_layer.data();
        setHeld(!throughLayer && m_opacity < 1);
        return;
    }
    setHeld(true);
    if (!m_layer) {
        m_layer = new FadeLayer(m_view);
        m_layer->follow();
        if (drewNothing && running)
            m_layer->setUnderShown();
    }
    m_layer->setOpacity(m_opacity);
    m_layer->setDrawsUnder(running);
}

void Fader::setHeld(bool held)
{
    if (held == m_held)
        return;
    m_held = held;
    watch(m_view, held);
    // A pane in the view can no longer keep what lies under it from being painted.
    VisualEffectView::setDrawnAsPicture(m_view, held);
    m_view->update();
}

void Fader::watch(QWidget* widget, bool on)
{
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    if (widget != m_view)
        all.prepend(widget);  // the view itself is watched throughout
    for (QWidget* w : std::as_const(all)) {
        if (on)
            w->installEventFilter(this);
        else
            w->removeEventFilter(this);
    }
}

bool Fader::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Paint:
        // The layer draws the view (or nothing does); its own pictures are drawn by the view.
        if (m_held && !(m_layer && m_layer->isTaking()))
            return true;
        break;
    case QEvent::ParentChange:
        // The layer stands in the view's parent: it is laid again in the new one.
        if (watched == m_view) {
            delete m_layer.data();
            updateDrawing();
        }
        break;
    case QEvent::ChildAdded: {
        // A widget that comes into the view is drawn into its picture once it shows.
        QObject* child = static_cast<QChildEvent*>(event)->child();
        if (m_held && child->isWidgetType())
            watch(static_cast<QWidget*>(child), true);
        break;
    }
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ZOrderChange: {
        if (!m_layer)
            break;
        // Where the view moves, the layer goes with it, over what lies under it there; what
        // moves inside the view is drawn again where it was and where it is.
        if (watched == m_view) {
            m_layer->follow();
            m_layer->invalidate(event->type() != QEvent::ZOrderChange);
            break;
        }
        auto* widget = static_cast<QWidget*>(watched);
        QWidget* parent = widget->parentWidget();
        if (!parent)
            break;
        QRect before = widget->geometry();
        if (event->type() == QEvent::Move)
            before.moveTopLeft(static_cast<QMoveEvent*>(event)->oldPos());
        else if (event->type() == QEvent::Resize)
            before.setSize(static_cast<QResizeEvent*>(event)->oldSize());
        const QPoint offset = parent == m_view ? QPoint(0, 0) : parent->mapTo(m_view, QPoint(0, 0));
        m_layer->invalidateLook((before | widget->geometry()).translated(offset));
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void Fader::setInputOff(bool off)
{
    if (off == m_inputOff)
        return;
    m_inputOff = off;
    // Clicks pass through a clear view, and Tab passes it by; the view's own mark for clicks
    // comes back with its input.
    if (off) {
        m_ownerTransparent = m_view->testAttribute(Qt::WA_TransparentForMouseEvents);
        m_view->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    } else {
        m_view->setAttribute(Qt::WA_TransparentForMouseEvents, m_ownerTransparent);
    }
    view::setPassedBy(m_view, off);
    if (m_opacity >= 0)
        emit transparencyChanged(off);
}

void Fader::updateClear()
{
    // Nothing in a view at rest at 0 is on screen, so what plays in it rests; a fade on its way
    // in or out shows.
    OnScreen::setClear(m_view, m_opacity < kInputThreshold && !m_fade && !m_startingFade);
}

// ---- FadeLayer ----

FadeLayer::FadeLayer(QWidget* view) : QWidget(view->parentWidget()), m_view(view)
{
    // Drawing only: the view under it takes every click, and readers never meet it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    view::followAppearance(this, [this] { invalidate(true); });
}

FadeLayer::~FadeLayer() = default;

void FadeLayer::follow()
{
    if (!m_view || m_view->parentWidget() != parentWidget())
        return;
    setGeometry(m_view->geometry());
    // Right above the view: under whatever stood above it.
    const QObjectList& siblings = parentWidget()->children();
    QWidget* next = nullptr;
    for (qsizetype i = siblings.indexOf(m_view) + 1; i < siblings.size() && !next; ++i) {
        auto* w = qobject_cast<QWidget*>(siblings.at(i));
        if (w && w != this && !w->isWindow())
            next = w;
    }
    if (next)
        stackUnder(next);
    else
        raise();
    setVisible(m_view->isVisibleTo(parentWidget()));
    m_cover.set(m_drawsUnder);
}

void FadeLayer::setOpacity(qreal opacity)
{
    if (opacity == m_opacity)
        return;
    // A picture is drawn with one of 256 levels of opacity: a step within the level it is drawn
    // with already (as a spring's long tail takes) draws nothing new.
    const bool sameLevel = opacityLevel(opacity) == opacityLevel(m_opacity);
    m_opacity = opacity;
    // Where the look draws nothing, the frame shows what lies under it whatever the opacity.
    const bool drawnKnown = !m_lookStale && m_lookDirty.isEmpty();
    if (!sameLevel)
        update(drawnKnown ? m_drawn : QRegion(rect()));
}

void FadeLayer::setDrawsUnder(bool drawsUnder)
{
    if (drawsUnder == m_drawsUnder)
        return;
    m_drawsUnder = drawsUnder;
    // Opaque, nothing under the layer is painted for a frame; see-through, what lies under it
    // shows as it is now.
    setAttribute(Qt::WA_OpaquePaintEvent, drawsUnder);
    m_cover.set(drawsUnder);
    m_underStale = true;
    if (!drawsUnder)
        m_under = m_over = QPixmap();
    update();
}

void FadeLayer::invalidateLook(const QRect& rect)
{
    m_lookDirty |= rect & QRect(QPoint(0, 0), size());
    update();
}

void FadeLayer::setUnderShown()
{
    m_underShown = true;
}

void FadeLayer::invalidate(bool under)
{
    m_lookStale = true;
    m_underStale = m_underStale || under;
    m_underShown = m_underShown && !under;
    update();
}

void FadeLayer::take()
{
    if (!m_view)
        return;
    m_taking = true;
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(m_view->size()) * dpr).toSize();
    const QWidget::RenderFlags flags = backgroundOf(m_view, m_view->window()) | QWidget::DrawChildren;
    if (m_lookStale || m_look.size() != pixels) {
        // The view as it draws itself, on nothing.
        QPixmap look(pixels);
        look.setDevicePixelRatio(dpr);
        look.fill(Qt::transparent);
        m_view->render(&look, QPoint(), QRegion(), flags);
        m_look = look;
        m_lookStale = false;
        m_lookDirty = QRect();
        m_drawn = drawnArea(m_look.toImage());
        m_overStale = true;
        ++m_takes;
    } else if (!m_lookDirty.isEmpty()) {
        // Only where something in it changed.
        QPainter clear(&m_look);
        clear.setCompositionMode(QPainter::CompositionMode_Clear);
        clear.fillRect(m_lookDirty, Qt::transparent);
        clear.end();
        m_view->render(&m_look, m_lookDirty.topLeft(), QRegion(m_lookDirty), flags);
        m_drawn = drawnArea(m_look.toImage());
        m_lookDirty = QRect();
        m_overStale = true;
        ++m_takes;
    }
    if (m_drawsUnder && m_underStale) {
        // Where the window shows just what lies under the view now, that is copied; else drawn.
        const QImage shown = m_underShown ? shownAt(m_view, pixels) : QImage();
        if (!shown.isNull()) {
            m_under = QPixmap::fromImage(shown);
            m_under.setDevicePixelRatio(dpr);
        } else {
            QPixmap under(pixels);
            under.setDevicePixelRatio(dpr);
            under.fill(m_view->window()->palette().window().color());
            QPainter p(&under);
            drawUnder(p, m_view, m_cover);
            p.end();
            m_under = under;
        }
        m_underStale = false;
        m_underShown = false;
        m_overStale = true;
    }
    if (m_drawsUnder && m_overStale) {
        QPixmap over = m_under.copy();
        QPainter p(&over);
        p.drawPixmap(0, 0, m_look);
        p.end();
        m_over = over;
        m_overStale = false;
    }
    m_taking = false;
}

void FadeLayer::paintEvent(QPaintEvent* event)
{
    if (m_taking)
        return;
    if (m_lookStale || !m_lookDirty.isEmpty() || (m_drawsUnder && (m_underStale || m_overStale)))
        take();
    QPainter p(this);
    if (!m_drawsUnder) {
        p.setOpacity(m_opacity);
        p.drawPixmap(0, 0, m_look);
        return;
    }
    // What lies under, and where the view draws, the view over it with the opacity: the two are
    // opaque, so the one blends into the other.
    p.drawPixmap(0, 0, m_under);
    p.setClipRegion(m_drawn & event->region());
    p.setOpacity(m_opacity);
    p.drawPixmap(0, 0, m_over);
}
