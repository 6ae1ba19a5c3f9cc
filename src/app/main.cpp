#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <cstdio>

#include "app/FerrowApp.h"
#include "platform/RemoteAddresses.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "ui/PhoneWindow.h"

namespace {

// Measuring aids for the launch benchmark: "--exit-after-first-frame" prints the milliseconds from
// the start of main to the first painted frame of the window and quits; "--report-rss-after=MS"
// prints the resident memory MS milliseconds after the first frame and quits.
class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget* window, QElapsedTimer clock, bool exitAfterFrame, int rssAfterMs)
        : QObject(window), m_clock(clock), m_exit(exitAfterFrame), m_rssAfter(rssAfterMs)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            // The frame is on screen once this paint has been handed on; measure after it.
            QTimer::singleShot(0, this, [this] { firstFrame(); });
        }
        return false;
    }

private:
    void firstFrame()
    {
        if (m_exit) {
            std::printf("first-frame-ms %.3f\n", m_clock.nsecsElapsed() / 1e6);
            std::fflush(stdout);
            QCoreApplication::exit(0);
            return;
        }
        if (m_rssAfter >= 0) {
            QTimer::singleShot(m_rssAfter, this, [] {
                QFile status(QStringLiteral("/proc/self/status"));
                if (status.open(QIODevice::ReadOnly)) {
                    for (const QByteArray& line : status.readAll().split('\n'))
                        if (line.startsWith("VmRSS:"))
                            std::printf("rss-kb %lld\n", line.mid(6).trimmed().split(' ').first().toLongLong());
                }
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
    }

    QElapsedTimer m_clock;
    bool m_exit;
    int m_rssAfter;
    bool m_seen = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    QElapsedTimer clock;
    clock.start();

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ferrow"));
    QApplication::setOrganizationName(QStringLiteral("Ferrow"));

    // One running copy per settings store: a second start brings the first copy's window forward
    // and goes.
    platform::SingleInstance instance(platform::UserDefaults::standardPath());
    if (const auto claim = instance.claim(); claim != platform::SingleInstance::Claim::Running)
        return claim == platform::SingleInstance::Claim::Told ? 0 : 1;

    QStringList arguments = platform::RemoteAddresses::configure(QApplication::arguments());
    if (!arguments.isEmpty())
        arguments.removeFirst();  // the program itself
    const bool exitAfterFrame = arguments.removeAll(QStringLiteral("--exit-after-first-frame")) > 0;
    int rssAfterMs = -1;
    for (qsizetype i = arguments.size() - 1; i >= 0; --i) {
        if (arguments[i].startsWith(QLatin1String("--report-rss-after="))) {
            rssAfterMs = arguments[i].section(u'=', 1).toInt();
            arguments.removeAt(i);
        }
    }

    FerrowApp ferrow(arguments);
    QObject::connect(&instance, &platform::SingleInstance::showRequested, &ferrow, &FerrowApp::bringToFront);
    if (exitAfterFrame || rssAfterMs >= 0)
        new FirstFrameProbe(ferrow.window(), clock, exitAfterFrame, rssAfterMs);
    ferrow.show();
    return QApplication::exec();
}
