#include "platform/Dispatch.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThreadPool>
#include <QTimer>

namespace platform::dispatch {

void onMain(QPointer<QObject> guard, std::function<void()> step)
{
    // The guard is read on the main thread, where the context can only be deleted, so a
    // context destroyed before the step runs is seen as gone. The step is posted to the
    // application object rather than to the context itself, which another thread must not
    // dereference.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [guard, step = std::move(step)] {
            if (guard)
                step();
        },
        Qt::QueuedConnection);
}

void onGlobal(std::function<void()> step)
{
    QThreadPool::globalInstance()->start(std::move(step));
}

void after(std::chrono::milliseconds delay, QObject* context, std::function<void()> step)
{
    if (!context)
        return;
    QTimer::singleShot(delay, context, std::move(step));
}

}  // namespace platform::dispatch
