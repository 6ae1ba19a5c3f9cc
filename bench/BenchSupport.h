#pragma once

// What the GUI benchmarks share: waiting for the app's work, and draining the main queue so a
// timed step pays for the layout it sets off and nothing that belongs to the next.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>

namespace bench {

// Spins the event loop until `done`, or until `timeoutMs` have passed (false then).
template <class Pred>
bool spinUntil(Pred done, qint64 timeoutMs = 10'000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// The layout requests the last step posted, and those they post in turn.
inline void settleLayouts()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

// Everything else posted: the repaint, deferred deletes.
inline void drain()
{
    settleLayouts();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QCoreApplication::processEvents();
}

// Runs the benchmarks the command line names, under the application object the caller made.
inline int runBenchmarks(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// Nanoseconds summed over the iterations, shown as microseconds per iteration.
inline benchmark::Counter perIteration(qint64 ns)
{
    return benchmark::Counter(double(ns) / 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace bench
