#include "ui/motion/Motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPaintEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include "ui/effects/SoftShadow.h"
#include "ui/view/Appearance.h"

#include <algorithm>

namespace motion {

namespace {

const char* const kConcealed = "motion.concealed";
const char* const kRegistryName = "motion.matched";

// The tagged elements of one namespace, kept by the namespace widget.
class Registry : public QObject {
public:
    explicit Registry(QWidget* space) : QObject(space) { setObjectName(QString::fromLatin1(kRegistryName)); }

    struct Entry {
        QPointer<QWidget> element;
        QString id;
    };
    QList<Entry> entries;
};

Registry* registryOf(const QWidget* space)
{
    return space ? space->findChild<Registry*>(QString::fromLatin1(kRegistryName), Qt::FindDirectChildrenOnly) : nullptr;
}

// The transitions between their capture and their commit, by region (main thread only).
QList<QPointer<QWidget>>& openRegions()
{
    static QList<QPointer<QWidget>> open;
    return open;
}

// Whether a transition of `region`, or of a region around it, is open: that one shows the change.
bool insideOpenTransition(const QWidget* region)
{
    return std::any_of(openRegions().cbegin(), openRegions().cend(), [region](const QPointer<QWidget>& open) {
        return open && (open == region || open->isAncestorOf(region));
    });
}

// Eats the paint events of a concealed widget and of everything in it.
class Concealer : public QObject {
public:
    using QObject::QObject;

    static Concealer* instance()
    {
        static QPointer<Concealer> concealer;
        if (!concealer)
            concealer = new Concealer(QCoreApplication::instance());
        return concealer;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            for (const QObject* o = watched; o; o = o->parent()) {
                if (o->property(kConcealed).toInt() > 0)
                    return true;
                if (o->isWidgetType() && static_cast<const QWidget*>(o)->isWindow())
                    break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

void watchPaints(QWidget* widget, bool on)
{
    QList<QWidget*> all = widget->findChildren<QWidget*>();
    all.prepend(widget);
    for (QWidget* w : std::as_const(all)) {
        if (on)
            w->installEventFilter(Concealer::instance());
        else
            w->removeEventFilter(Concealer::instance());
    }
    widget->update();
}

// Keeps `widget` and its shadow from being drawn while it keeps its place, its focus, its state and
// its input: the new state takes taps from the first moment, under the snapshot flying to it.
// Counted, so two flights of one element may overlap.
void conceal(QWidget* widget)
{
    for (QWidget* w : {widget, static_cast<QWidget*>(DropShadow::of(widget))}) {
        if (!w)
            continue;
        const int count = w->property(kConcealed).toInt();
        w->setProperty(kConcealed, count + 1);
        if (count == 0)
            watchPaints(w, true);
    }
}

void reveal(QWidget* widget)
{
    for (QWidget* w : {widget, static_cast<QWidget*>(DropShadow::of(widget))}) {
        if (!w)
            continue;
        const int count = w->property(kConcealed).toInt();
        if (count <= 0)
            continue;
        w->setProperty(kConcealed, count == 1 ? QVariant() : QVariant(count - 1));
        if (count == 1)
            watchPaints(w, false);
    }
}

// What the window shows at `rect` of `widget` (everything under and over it included).
QPixmap windowLook(const QWidget* widget, const QRect& rect)
{
    QWidget* window = widget->window();
    return window->grab(QRect(widget->mapTo(window, rect.topLeft()), rect.size()));
}

// How far the drop shadow of `widget` (ui/effects/SoftShadow.h) reaches beyond it; none without one.
QMargins shadowMargins(const QWidget* widget)
{
    const DropShadow* shadow = DropShadow::of(widget);
    if (!shadow || shadow->isHidden() || shadow->parentWidget() != widget->parentWidget())
        return {};
    const QRect view = widget->geometry();
    const QRect around = shadow->geometry();
    return QMargins(std::max(0, view.left() - around.left()), std::max(0, view.top() - around.top()),
                    std::max(0, around.right() - view.right()), std::max(0, around.bottom() - view.bottom()));
}

// How `widget` draws itself (and what it holds), on nothing: without the window background a
// grab lays under it. (A grab, not render(), which draws nothing of a widget holding an effect.)
// Its drop shadow is part of its look, which then covers the widget grown by the shadow's margins.
QPixmap lookOf(QWidget* widget)
{
    const bool bare = widget->testAttribute(Qt::WA_NoSystemBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground);
    const QPixmap look = widget->grab();
    widget->setAttribute(Qt::WA_NoSystemBackground, bare);
    const QMargins margins = shadowMargins(widget);
    if (margins.isNull())
        return look;
    const qreal dpr = look.devicePixelRatio();
    const QSize size = widget->size().grownBy(margins);
    QPixmap withShadow((QSizeF(size) * dpr).toSize());
    withShadow.setDevicePixelRatio(dpr);
    withShadow.fill(Qt::transparent);
    QPainter p(&withShadow);
    DropShadow* shadow = DropShadow::of(widget);
    const QPoint shadowAt = shadow->geometry().topLeft() - widget->geometry().topLeft() +
                            QPoint(margins.left(), margins.top());
    shadow->render(&p, shadowAt, QRegion(), QWidget::DrawChildren);
    p.drawPixmap(QPoint(margins.left(), margins.top()), look);
    return withShadow;
}

// Where `widget`, standing at `frame`, draws: its frame and the reach of its effect or its drop
// shadow.
QRect reachOf(const QWidget* widget, const QRect& frame)
{
    const QGraphicsEffect* effect = widget->graphicsEffect();
    const QRect drawn = effect && effect->isEnabled() ? effect->boundingRectFor(QRectF(frame)).toAlignedRect() : frame;
    return drawn | frame.marginsAdded(shadowMargins(widget));
}

// Lays out what the change asked to be laid out, so frames are those the user will see.
void flushLayouts()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

QList<TransitionLayer*> layersOf(const QWidget* region)
{
    QList<TransitionLayer*> layers;
    if (!region)
        return layers;
    for (const QWidget* host : {region, static_cast<const QWidget*>(region->parentWidget())}) {
        if (!host)
            continue;
        for (TransitionLayer* layer : host->findChildren<TransitionLayer*>(Qt::FindDirectChildrenOnly))
            if (layer->region() == region && layer->isVisibleTo(host))
                layers << layer;
    }
    return layers;
}

void finishRunning(const QWidget* region)
{
    for (TransitionLayer* layer : layersOf(region))
        layer->finish();
}


QRectF lerp(const QRectF& a, const QRectF& b, qreal t)
{
    return {a.x() + (b.x() - a.x()) * t, a.y() + (b.y() - a.y()) * t, a.width() + (b.width() - a.width()) * t,
            a.height() + (b.height() - a.height()) * t};
}

QMarginsF lerp(const QMargins& a, const QMargins& b, qreal t)
{
    return QMarginsF(a) + (QMarginsF(b) - QMarginsF(a)) * t;
}

}  // namespace

void matchedGeometry(QWidget* element, const QString& id, QWidget* space)
{
    if (!element || !space)
        return;
    Registry* registry = registryOf(space);
    if (!registry)
        registry = new Registry(space);
    registry->entries.removeIf([element](const Registry::Entry& e) { return !e.element || e.element == element; });
    registry->entries.append({element, id});
}

// ---- Transition ----

struct Transition::Capture {
    struct Element {
        QPointer<QWidget> widget;
        QString id;
        QRect frame;  // in the region's coordinates
        QRect reach;  // the frame and what its shadow covers
        QMargins margins;  // how far its look reaches beyond its frame (its drop shadow)
        QPixmap look;
        QPixmap under;  // what the window shows over the reach without the element
    };
    QPixmap oldLook;
    QList<Element> elements;
};

Transition::Transition(QWidget* region, Spring spring) : m_region(region), m_spring(spring)
{
    if (!region || !animation::enabled())
        return;
    if (insideOpenTransition(region))
        return;
    // A region that is about to appear is seen through its parent.
    if (!animation::onScreen(region) && !animation::onScreen(region->parentWidget()))
        return;
    // What runs over the region now is part of its look; the new transition takes over from it.
    finishRunning(region);
    flushLayouts();

    m_capture = std::make_unique<Capture>();
    m_capture->oldLook = windowLook(region, region->rect());
    if (const Registry* registry = registryOf(region)) {
        for (const Registry::Entry& entry : registry->entries) {
            QWidget* element = entry.element;
            if (!element || !element->isVisible() || !region->isAncestorOf(element))
                continue;
            Capture::Element e;
            e.widget = element;
            e.id = entry.id;
            e.frame = QRect(element->mapTo(region, QPoint(0, 0)), element->size());
            e.reach = reachOf(element, e.frame) & region->rect();
            e.look = lookOf(element);
            e.margins = shadowMargins(element);
            conceal(element);
            e.under = windowLook(region, e.reach);
            reveal(element);
            m_capture->elements << e;
        }
    }
    openRegions().append(m_region);
    m_open = true;
}

Transition::~Transition()
{
    commit();
}

void Transition::commit()
{
    if (!m_open)
        return;
    m_open = false;
    openRegions().removeOne(m_region);
    const std::unique_ptr<Capture> capture = std::move(m_capture);
    QWidget* region = m_region;
    if (!region)
        return;
    flushLayouts();

    QWidget* host = region;
    QRect rect = region->rect();
    if (!animation::onScreen(region)) {
        // Gone from the screen: its old look fades out where it stood, in its parent.
        host = region->parentWidget();
        rect = region->geometry();
        if (!animation::onScreen(host))
            return;
    }

    QPixmap oldLook = capture->oldLook;
    QList<TransitionLayer::Flight> flights;
    const Registry* registry = host == region ? registryOf(region) : nullptr;
    if (registry) {
        struct Now {
            QWidget* widget;
            QString id;
            QRect frame;
            QMargins margins;
        };
        QList<Now> now;
        for (const Registry::Entry& entry : registry->entries)
            if (entry.element && entry.element->isVisible() && region->isAncestorOf(entry.element))
                now.append({entry.element, entry.id, QRect(entry.element->mapTo(region, QPoint(0, 0)), entry.element->size()),
                            shadowMargins(entry.element)});

        const auto& before = capture->elements;
        const auto stillShown = [](const Capture::Element& e) { return e.widget && e.widget->isVisible(); };
        // The old look without an element that flies off its place.
        QPainter erase(&oldLook);
        erase.setCompositionMode(QPainter::CompositionMode_Source);
        const auto lift = [&](const Capture::Element& e) { erase.drawPixmap(e.reach, e.under); };
        QList<bool> used(before.size(), false);

        for (const Now& n : now) {
            const auto same = std::find_if(before.cbegin(), before.cend(),
                                           [&](const Capture::Element& e) { return e.widget == n.widget; });
            if (same != before.cend()) {
                // It stayed; it moves when its frame changed.
                if (same->frame != n.frame) {
                    flights.append({n.id, QRectF(same->frame), QRectF(n.frame), same->look, lookOf(n.widget), n.widget,
                                    same->margins, n.margins});
                    lift(*same);
                }
                continue;
            }
            // It appeared: it grows out of an element of its id that left, else of one that stays.
            qsizetype partner = -1;
            for (qsizetype i = 0; i < before.size(); ++i) {
                if (used.at(i) || before.at(i).id != n.id || before.at(i).widget == n.widget)
                    continue;
                if (!stillShown(before.at(i))) {
                    partner = i;
                    break;
                }
                if (partner < 0)
                    partner = i;
            }
            if (partner < 0)
                continue;
            used[partner] = true;
            const Capture::Element& from = before.at(partner);
            flights.append({n.id, QRectF(from.frame), QRectF(n.frame), from.look, lookOf(n.widget), n.widget,
                            from.margins, n.margins});
            if (!stillShown(from))
                lift(from);
        }
        // An element that left with no new one of its own flies into one of its id that stays.
        for (qsizetype i = 0; i < before.size(); ++i) {
            const Capture::Element& e = before.at(i);
            if (used.at(i) || stillShown(e))
                continue;
            const auto partner = std::find_if(now.cbegin(), now.cend(), [&](const Now& n) { return n.id == e.id; });
            if (partner == now.cend())
                continue;
            flights.append({e.id, QRectF(e.frame), QRectF(partner->frame), e.look, QPixmap(), nullptr, e.margins,
                            e.margins});
            lift(e);
        }
    }

    auto* layer = new TransitionLayer(region, host, rect, oldLook, flights);
    layer->run(m_spring);
}

void animate(QWidget* region, const std::function<void()>& change, Spring spring)
{
    Transition transition(region, spring);
    change();
    transition.commit();
}

void fadeIn(QWidget* widget, Spring spring)
{
    if (!widget || !animation::enabled())
        return;
    // A transition open around it shows it coming.
    if (insideOpenTransition(widget))
        return;
    flushLayouts();
    if (!animation::onScreen(widget))
        return;
    finishRunning(widget);
    conceal(widget);
    const QPixmap under = windowLook(widget, widget->rect());
    reveal(widget);
    auto* layer = new TransitionLayer(widget, widget, widget->rect(), under, {});
    layer->run(spring);
}

void fade(QWidget* widget, bool visible, Spring spring)
{
    if (!widget)
        return;
    QSizePolicy policy = widget->sizePolicy();
    if (!policy.retainSizeWhenHidden()) {
        policy.setRetainSizeWhenHidden(true);
        widget->setSizePolicy(policy);
    }
    if (visible == !widget->isHidden())
        return;
    if (visible) {
        widget->show();
        fadeIn(widget, spring);
        return;
    }
    animate(widget, [widget] { widget->hide(); }, spring);
}

bool isConcealed(const QWidget* widget)
{
    return widget && widget->property(kConcealed).toInt() > 0;
}

TransitionLayer* runningTransition(const QWidget* region)
{
    const QList<TransitionLayer*> layers = layersOf(region);
    return layers.isEmpty() ? nullptr : layers.last();
}

// ---- TransitionLayer ----

namespace {

bool samePicture(const QPixmap& a, const QPixmap& b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    return a.size() == b.size() && a.devicePixelRatio() == b.devicePixelRatio() &&
           (a.cacheKey() == b.cacheKey() || a.toImage() == b.toImage());
}

}  // namespace

TransitionLayer::TransitionLayer(QWidget* region, QWidget* host, const QRect& rect, QPixmap oldLook,
                                 QList<Flight> flights)
    : QWidget(host), m_region(region), m_host(host), m_oldLook(std::move(oldLook)), m_flights(std::move(flights)),
      m_dpr(host->devicePixelRatioF())
{
    // Drawing only: the new state under it takes every click, and readers never meet it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
    for (const Flight& flight : std::as_const(m_flights))
        if (flight.element)
            conceal(flight.element);
    // The new look, as the window shows it now: drawn under the old one on every frame, it stands
    // for the region and for what lies under it.
    m_newLook = windowLook(host, rect);
    m_fading = differenceOf(m_oldLook.toImage(), m_newLook.toImage(), QRect(QPoint(0, 0), rect.size()));
    for (const Flight& flight : std::as_const(m_flights))
        m_sameLooks.append(samePicture(flight.fromLook, flight.toLook));
    for (qsizetype i = 0; i < m_flights.size(); ++i)
        m_drawnFrames.append(drawnFrame(i, 0));
    // Its pictures were taken in the appearance of the moment: on a light/dark switch it lands, so
    // nothing of the old appearance fades out over the new one.
    view::followAppearance(this, [this] { finish(); });
    host->installEventFilter(this);
    setAttribute(Qt::WA_OpaquePaintEvent);
    raise();
    show();
    m_cover.set(true);
}

TransitionLayer::~TransitionLayer()
{
    if (!m_finished)
        for (const Flight& flight : std::as_const(m_flights))
            if (flight.element)
                reveal(flight.element);
}

bool TransitionLayer::eventFilter(QObject* watched, QEvent* event)
{
    // Its pictures fit the host as it stood: resized, the host shows its new state at once.
    if (watched == m_host && event->type() == QEvent::Resize)
        finish();
    return QWidget::eventFilter(watched, event);
}

int TransitionLayer::levelAt(qreal progress)
{
    return opacityLevel(1.0 - progress);
}

bool TransitionLayer::drawsAsAtRest(qreal progress) const
{
    // The level moves the old look's opacity and a flight's blend of its two looks alike.
    if (levelAt(progress) != levelAt(1.0))
        return false;
    for (qsizetype i = 0; i < m_flights.size(); ++i)
        if (drawnFrame(i, progress) != drawnFrame(i, 1.0))
            return false;
    return true;
}

QRectF TransitionLayer::drawnFrame(qsizetype index, qreal progress) const
{
    const Flight& flight = m_flights.at(index);
    const QRectF frame = lerp(flight.from, flight.to, progress).marginsAdded(lerp(flight.fromMargins, flight.toMargins, progress));
    const qreal dpr = m_dpr;
    const auto onPixels = [dpr](qreal v) { return std::round(v * dpr) / dpr; };
    const QPixmap& look = flight.toLook.isNull() ? flight.fromLook : flight.toLook;
    const QSizeF lookSize = QSizeF(look.size()) / look.devicePixelRatio();
    // A look that keeps its size moves whole pixels; one that grows or shrinks is scaled onto
    // whole pixels.
    QSizeF size(onPixels(frame.width()), onPixels(frame.height()));
    if (m_sameLooks.at(index) && std::abs(frame.width() - lookSize.width()) < 0.5 / dpr &&
        std::abs(frame.height() - lookSize.height()) < 0.5 / dpr)
        size = lookSize;
    return QRectF(QPointF(onPixels(frame.x()), onPixels(frame.y())), size);
}

void TransitionLayer::setProgress(qreal progress)
{
    if (progress == m_progress || m_finished)
        return;
    m_progress = progress;
    // Only what is drawn otherwise is drawn again.
    QRegion dirty;
    const int level = levelAt(m_progress);
    const bool levelChanged = level != m_drawnLevel;
    m_drawnLevel = level;
    if (levelChanged)
        dirty += m_fading;
    for (qsizetype i = 0; i < m_flights.size(); ++i) {
        const QRectF frame = drawnFrame(i, m_progress);
        if (frame != m_drawnFrames.at(i) || (levelChanged && !m_sameLooks.at(i)))
            dirty += m_drawnFrames.at(i).toAlignedRect() | frame.toAlignedRect();
        m_drawnFrames[i] = frame;
    }
    if (!dirty.isEmpty())
        update(dirty);
}

qreal TransitionLayer::oldLookOpacity() const
{
    return 1.0 - std::clamp(m_progress, 0.0, 1.0);
}

QRectF TransitionLayer::flightFrame(const QString& id) const
{
    for (const Flight& flight : m_flights)
        if (flight.id == id)
            return lerp(flight.from, flight.to, m_progress);
    return {};
}

void TransitionLayer::run(Spring spring)
{
    QPropertyAnimation* animation = animation::spring(this, "progress", 1.0, spring);
    if (!animation) {
        finish();
        return;
    }
    // Once every frame would draw what the rest draws, the transition lands.
    if (auto* springing = qobject_cast<SpringPropertyAnimation*>(animation))
        springing->landOnceDrawnAsAtRest([this](double progress) { return drawsAsAtRest(progress); });
    connect(animation, &QAbstractAnimation::finished, this, &TransitionLayer::finish);
}

void TransitionLayer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    if (m_host)
        m_host->removeEventFilter(this);
    for (const Flight& flight : std::as_const(m_flights))
        if (flight.element)
            reveal(flight.element);
    m_cover.set(false);
    hide();
    deleteLater();
}

void TransitionLayer::drawFlight(QPainter& p, qsizetype index) const
{
    const Flight& flight = m_flights.at(index);
    const QRectF frame = m_drawnFrames.at(index);
    const qreal t = std::clamp(m_progress, 0.0, 1.0);
    if (flight.toLook.isNull() || t <= 0 || t >= 1 || m_sameLooks.at(index)) {
        // One look: the new one once it is there whole (or the only one, fading out where it lands).
        const QPixmap& look = flight.toLook.isNull() || t <= 0 ? flight.fromLook : flight.toLook;
        if (flight.toLook.isNull())
            p.setOpacity(1 - t);
        p.drawPixmap(frame, look, QRectF(look.rect()));
        p.setOpacity(1);
        return;
    }
    // The two looks blended (their opacities add up to one), then drawn in the frame. Each is
    // faded on its own and the two are added at full strength: an addition drawn with an opacity
    // clips the sum before it fades it, which would leave the blend see-through.
    const qreal dpr = m_dpr;
    const QSize pixels = (frame.size() * dpr).toSize();
    if (pixels.isEmpty())
        return;
    const QRectF box(QPointF(0, 0), frame.size());
    const auto faded = [&](const QPixmap& look, qreal opacity) {
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter b(&image);
        b.setRenderHint(QPainter::SmoothPixmapTransform);
        b.setOpacity(opacity);
        b.drawPixmap(box, look, QRectF(look.rect()));
        return image;
    };
    QImage blend = faded(flight.fromLook, 1 - t);
    {
        QPainter b(&blend);
        b.setCompositionMode(QPainter::CompositionMode_Plus);
        b.drawImage(QPointF(0, 0), faded(flight.toLook, t));
    }
    p.drawImage(frame, blend);
}

void TransitionLayer::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawPixmap(0, 0, m_newLook);
    const QRegion fading = m_fading & event->region();
    if (!m_oldLook.isNull() && !fading.isEmpty() && oldLookOpacity() > 0) {
        p.save();
        p.setClipRegion(fading);
        p.setOpacity(oldLookOpacity());
        p.drawPixmap(0, 0, m_oldLook);
        p.restore();
    }
    for (qsizetype i = 0; i < m_flights.size(); ++i)
        if (event->region().intersects(m_drawnFrames.at(i).toAlignedRect()))
            drawFlight(p, i);
}

}  // namespace motion
