#include "platform/MediaFramework.h"

#include <QLibrary>
#include <QtGlobal>

#include <atomic>

#include "platform/Dispatch.h"

namespace platform::media {

namespace {

std::atomic<bool> g_started{false};

// gst_init_check(int* argc, char*** argv, GError** error): safe to call from any thread and more
// than once; the calls after the first return at once.
using InitCheck = int (*)(int*, char***, void**);

}  // namespace

void prepareInBackground()
{
    if (g_started.exchange(true))
        return;
    const QByteArray backend = qgetenv("QT_MEDIA_BACKEND");
    if (!backend.isEmpty() && backend != "gstreamer")
        return;
    dispatch::onGlobal([] {
        // The same library Qt Multimedia's backend loads; resolved here, so nothing is linked in.
        QLibrary library(QStringLiteral("gstreamer-1.0"), 0);
        const auto init = reinterpret_cast<InitCheck>(library.resolve("gst_init_check"));
        if (!init)
            return;
        // Left loaded: the framework stays initialised for the process.
        init(nullptr, nullptr, nullptr);
    });
}

bool prepareRequested()
{
    return g_started.load();
}

}  // namespace platform::media
