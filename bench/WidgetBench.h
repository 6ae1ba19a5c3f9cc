#pragma once

// What the widget benchmarks share: running the GUI thread's posted work by hand around a timed
// step, and a per-iteration counter.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>

namespace widgetbench {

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

// Nanoseconds summed over the iterations, shown in microseconds per iteration.
inline benchmark::Counter perIteration(qint64 ns)
{
    return benchmark::Counter(double(ns) / 1e3, benchmark::Counter::kAvgIterations);
}

}  // namespace widgetbench
