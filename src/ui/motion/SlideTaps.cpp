#include "ui/motion/SlideTaps.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

namespace motion {

namespace {

constexpr char kSlides[] = "_ferrow_keepsTapsOnSlide";

// Watches the presses of the whole application for one that lands in a marked page, and hands on
// the moves and the release that follow it, shifted by however far the page has moved since.
class SlideTaps : public QObject {
public:
    static SlideTaps* instance()
    {
        static QPointer<SlideTaps> taps;
        if (!taps) {
            taps = new SlideTaps(QCoreApplication::instance());
            QCoreApplication::instance()->installEventFilter(taps);
        }
        return taps;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            // A press that its first widget ignores comes by again for each parent: the first
            // widget is the one the release goes to.
            auto* press = static_cast<QMouseEvent*>(event);
            const bool again = press->timestamp() == m_pressTime && press->globalPosition() == m_pressAt;
            if (!m_forwarding && !again && watched->isWidgetType()) {
                m_pressTime = press->timestamp();
                m_pressAt = press->globalPosition();
                follow(static_cast<QWidget*>(watched));
            }
            break;
        }
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            if (!m_forwarding && m_target && watched == m_target)
                return forward(static_cast<QMouseEvent*>(event));
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    using QObject::QObject;

    static QWidget* slidingPageOf(QWidget* widget)
    {
        for (QWidget* w = widget; w; w = w->parentWidget()) {
            if (w->property(kSlides).toBool())
                return w;
            if (w->isWindow())
                break;
        }
        return nullptr;
    }

    void follow(QWidget* widget)
    {
        QWidget* page = slidingPageOf(widget);
        m_target = page ? widget : nullptr;
        m_page = page;
        if (page)
            m_pageAtPress = page->mapToGlobal(QPointF(0, 0));
    }

    bool forward(QMouseEvent* event)
    {
        const bool release = event->type() == QEvent::MouseButtonRelease;
        const bool last = release && event->buttons() == Qt::NoButton;
        const QPointF moved = m_page ? m_page->mapToGlobal(QPointF(0, 0)) - m_pageAtPress : QPointF();
        QPointer<QWidget> target = m_target;
        if (last) {
            m_target = nullptr;
            m_page = nullptr;
        }
        if (moved.isNull() || !target)
            return false;
        QMouseEvent shifted(event->type(), event->position() + moved, event->scenePosition() + moved,
                            event->globalPosition(), event->button(), event->buttons(), event->modifiers(),
                            event->pointingDevice());
        shifted.setTimestamp(event->timestamp());
        m_forwarding = true;
        QCoreApplication::sendEvent(target, &shifted);
        m_forwarding = false;
        event->setAccepted(shifted.isAccepted());
        return true;
    }

    QPointer<QWidget> m_target;  // the widget the press landed on, which gets what follows it
    QPointer<QWidget> m_page;
    QPointF m_pageAtPress;
    quint64 m_pressTime = 0;
    QPointF m_pressAt;
    bool m_forwarding = false;
};

}  // namespace

void keepTapsOnSlide(QWidget* page)
{
    if (!page || page->property(kSlides).toBool())
        return;
    page->setProperty(kSlides, true);
    SlideTaps::instance();
}

}  // namespace motion
