#include "ui/motion/Motion.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsEffect>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <algorithm>

namespace motion {

namespace {

const char* const kConcealed = "motion.concealed";
const char* const kSavedMask = "motion.mask";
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

// Keeps `widget` from being drawn (and from being hit) while it keeps its place, its focus and its
// state: a mask that lies outside it. Counted, so two flights of one element may overlap.
void conceal(QWidget* widget)
{
    const int count = widget->property(kConcealed).toInt();
    if (count == 0) {
        const QRegion own = widget->mask();
        if (!own.isEmpty())
            widget->setProperty(kSavedMask, QVariant::fromValue(own));
        widget->setMask(QRegion(-1, -1, 1, 1));
    }
    widget->setProperty(kConcealed, count + 1);
}

void reveal(QWidget* widget)
{
    const int count = widget->property(kConcealed).toInt();
    if (count <= 0)
        return;
    if (count == 1) {
        const QVariant own = widget->property(kSavedMask);
        if (own.isValid()) {
            widget->setMask(own.value<QRegion>());
            widget->setProperty(kSavedMask, QVariant());
        } else {
            widget->clearMask();
        }
        widget->setProperty(kConcealed, QVariant());
        return;
    }
    widget->setProperty(kConcealed, count - 1);
}

// What the window shows at `rect` of `widget` (everything under and over it included).
QPixmap windowLook(const QWidget* widget, const QRect& rect)
{
    QWidget* window = widget->window();
    return window->grab(QRect(widget->mapTo(window, rect.topLeft()), rect.size()));
}

// How `widget` draws itself (and what it holds), on nothing: without the window background a
// grab lays under it. (A grab, not render(), which draws nothing of a widget holding an effect.)
QPixmap lookOf(QWidget* widget)
{
    const bool bare = widget->testAttribute(Qt::WA_NoSystemBackground);
    widget->setAttribute(Qt::WA_NoSystemBackground);
    const QPixmap look = widget->grab();
    widget->setAttribute(Qt::WA_NoSystemBackground, bare);
    return look;
}

// Where `widget`, standing at `frame`, draws: its frame and the reach of its effect (a shadow).
QRect reachOf(const QWidget* widget, const QRect& frame)
{
    const QGraphicsEffect* effect = widget->graphicsEffect();
    return effect && effect->isEnabled() ? effect->boundingRectFor(QRectF(frame)).toAlignedRect() : frame;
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
        };
        QList<Now> now;
        for (const Registry::Entry& entry : registry->entries)
            if (entry.element && entry.element->isVisible() && region->isAncestorOf(entry.element))
                now.append({entry.element, entry.id, QRect(entry.element->mapTo(region, QPoint(0, 0)), entry.element->size())});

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
                    flights.append({n.id, QRectF(same->frame), QRectF(n.frame), same->look, lookOf(n.widget), n.widget});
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
            flights.append({n.id, QRectF(from.frame), QRectF(n.frame), from.look, lookOf(n.widget), n.widget});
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
            flights.append({e.id, QRectF(e.frame), QRectF(partner->frame), e.look, QPixmap(), nullptr});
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

TransitionLayer* runningTransition(const QWidget* region)
{
    const QList<TransitionLayer*> layers = layersOf(region);
    return layers.isEmpty() ? nullptr : layers.last();
}

// ---- TransitionLayer ----

TransitionLayer::TransitionLayer(QWidget* region, QWidget* host, const QRect& rect, QPixmap oldLook,
                                 QList<Flight> flights)
    : QWidget(host), m_region(region), m_oldLook(std::move(oldLook)), m_flights(std::move(flights))
{
    // Drawing only: the new state under it takes every click, and readers never meet it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(rect);
    for (const Flight& flight : std::as_const(m_flights))
        if (flight.element)
            conceal(flight.element);
    raise();
    show();
}

TransitionLayer::~TransitionLayer()
{
    if (!m_finished)
        for (const Flight& flight : std::as_const(m_flights))
            if (flight.element)
                reveal(flight.element);
}

void TransitionLayer::setProgress(qreal progress)
{
    if (progress == m_progress)
        return;
    m_progress = progress;
    update();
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
    connect(animation, &QAbstractAnimation::finished, this, &TransitionLayer::finish);
}

void TransitionLayer::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    for (const Flight& flight : std::as_const(m_flights))
        if (flight.element)
            reveal(flight.element);
    hide();
    deleteLater();
}

void TransitionLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (!m_oldLook.isNull()) {
        p.setOpacity(oldLookOpacity());
        p.drawPixmap(rect(), m_oldLook);
    }
    const qreal t = std::clamp(m_progress, 0.0, 1.0);
    const qreal dpr = devicePixelRatioF();
    p.setOpacity(1);
    for (const Flight& flight : std::as_const(m_flights)) {
        const QRectF frame = lerp(flight.from, flight.to, m_progress);
        const QSize pixels = (frame.size() * dpr).toSize();
        if (pixels.isEmpty())
            continue;
        // The two looks blended (their opacities add up to one), then drawn in the frame.
        QImage blend(pixels, QImage::Format_ARGB32_Premultiplied);
        blend.setDevicePixelRatio(dpr);
        blend.fill(Qt::transparent);
        {
            QPainter b(&blend);
            b.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF box(QPointF(0, 0), frame.size());
            b.setOpacity(1 - t);
            b.drawPixmap(box, flight.fromLook, QRectF(flight.fromLook.rect()));
            if (!flight.toLook.isNull()) {
                b.setCompositionMode(QPainter::CompositionMode_Plus);
                b.setOpacity(t);
                b.drawPixmap(box, flight.toLook, QRectF(flight.toLook.rect()));
            }
        }
        p.drawImage(frame, blend);
    }
}

}  // namespace motion
