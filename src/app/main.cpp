#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/FerrowApp.h"
#include "platform/RemoteAddresses.h"
#include "platform/SingleInstance.h"
#include "platform/UserDefaults.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/PhoneWindow.h"

namespace {

// The processor time this process has used so far (all its threads), in milliseconds.
double processCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

// Measuring aids for the launch benchmark: "--exit-after-first-frame" prints the milliseconds from
// the start of main to the first painted frame of the window and quits; "--report-rss-after=MS"
// prints the resident memory MS milliseconds after the first frame and quits;
// "--report-cpu-after=MS" prints the processor time used in the MS milliseconds after the first
// frame ("cpu-ms") and quits; with "--report-cpu-settle=S" those MS milliseconds start S
// milliseconds after the first frame instead; "--without-motion" lands every change at once, as
// tests do, so that what the app's motion costs is measured against it.
class FirstFrameProbe : public QObject {
public:
    FirstFrameProbe(QWidget* window, QElapsedTimer clock, bool exitAfterFrame, int rssAfterMs, int cpuAfterMs,
                    int cpuSettleMs)
        : QObject(window),
          m_clock(clock),
          m_exit(exitAfterFrame),
          m_rssAfter(rssAfterMs),
          m_cpuAfter(cpuAfterMs),
          m_cpuSettle(std::max(0, cpuSettleMs))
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
        if (m_cpuAfter >= 0) {
            QTimer::singleShot(m_cpuSettle, this, [this] {
                const double before = processCpuMs();
                QTimer::singleShot(m_cpuAfter, this, [before] {
                    std::printf("cpu-ms %.3f\n", processCpuMs() - before);
                    std::fflush(stdout);
                    QCoreApplication::exit(0);
                });
            });
        }
    }

    QElapsedTimer m_clock;
    bool m_exit;
    int m_rssAfter;
    int m_cpuAfter;
    int m_cpuSettle;
    bool m_seen = false;
};

// The value of the last "--<name>=N" among `arguments` (taken out of them), or -1.
int takeMilliseconds(QStringList& arguments, const QString& name)
{
    int value = -1;
    const QString prefix = QStringLiteral("--") + name + QLatin1Char('=');
    for (qsizetype i = arguments.size() - 1; i >= 0; --i) {
        if (arguments[i].startsWith(prefix)) {
            if (value < 0)
                value = arguments[i].section(u'=', 1).toInt();
            arguments.removeAt(i);
        }
    }
    return value;
}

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
    const int rssAfterMs = takeMilliseconds(arguments, QStringLiteral("report-rss-after"));
    const int cpuAfterMs = takeMilliseconds(arguments, QStringLiteral("report-cpu-after"));
    const int cpuSettleMs = takeMilliseconds(arguments, QStringLiteral("report-cpu-settle"));
    if (arguments.removeAll(QStringLiteral("--without-motion")) > 0)
        animation::setEnabled(false);

    FerrowApp ferrow(arguments);
    QObject::connect(&instance, &platform::SingleInstance::showRequested, &ferrow, &FerrowApp::bringToFront);
    if (exitAfterFrame || rssAfterMs >= 0 || cpuAfterMs >= 0)
        new FirstFrameProbe(ferrow.window(), clock, exitAfterFrame, rssAfterMs, cpuAfterMs, cpuSettleMs);
    ferrow.show();
    return QApplication::exec();
}
