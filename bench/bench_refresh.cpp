// One full refresh of a first-website number with 100 messages on page one (and a few on "/2")
// through the numbers hub, against the loopback sandbox; and the main-thread share of it alone.
//
//   QT_QPA_PLATFORM=offscreen bench_refresh --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// BM_FullRefresh times dispatchMessageFetch(true) (the step fetchMessages runs after its fixed
// 0.1 s delay) up to messagesChanged: read + parse + extract + group + publish.
// BM_MainQueueShare times groupMessages plus the publish of a 100-message list, alternating with
// an empty list so every publish is a real change.

#include "BenchSandbox.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {

// The hub with the 100-message number chosen, once any refresh the choice started has settled.
struct Fixture : bench::HundredSmsHub {
    Fixture()
        : HundredSmsHub([](const QString& sender, int code) {
              return QStringLiteral("%1: your verification code is %2. It expires in 10 minutes. "
                                    "Never share it with anyone & ignore this if it was not you.")
                  .arg(sender)
                  .arg(code);
          })
    {
        if (!error.isEmpty())
            return;
        // Let any refresh the choice starts settle before measuring.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // One forced refresh; the nanoseconds from the call to messagesChanged, or -1 on timeout.
    qint64 refresh()
    {
        bool changed = false;
        const QMetaObject::Connection c =
            QObject::connect(hub.get(), &RequestViewModel::messagesChanged, hub.get(), [&changed] { changed = true; });
        QElapsedTimer timer;
        timer.start();
        hub->dispatchMessageFetch(true);
        const bool ok = bench::spinUntil([&] { return changed; });
        const qint64 ns = timer.nsecsElapsed();
        QObject::disconnect(c);
        return ok ? ns : -1;
    }
};

Fixture* g_fixture = nullptr;

void BM_FullRefresh(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    qint64 messages = 0;
    for (auto _ : state) {
        const qint64 ns = f.refresh();
        if (ns < 0) {
            state.SkipWithError("no messagesChanged within the timeout");
            return;
        }
        state.SetIterationTime(double(ns) / 1e9);
        messages = f.hub->messages().size();
    }
    state.counters["messages"] = double(messages);
    state.counters["senders"] = double(f.hub->senders().size());
}
BENCHMARK(BM_FullRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MainQueueShare(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    if (f.hub->messages().isEmpty() && f.refresh() < 0) {
        state.SkipWithError("no messages to publish");
        return;
    }
    // The scraped list, without the native-ad placeholder the publish put in.
    QList<Message> list = f.hub->messages();
    list.removeIf([](const Message& m) { return m.sender.id == QLatin1String("NativeAd"); });
    RequestViewModel& vm = *f.hub;
    for (auto _ : state) {
        vm.groupMessages(list);
        vm.setMessages(list);
        state.PauseTiming();
        vm.setMessages({});
        state.ResumeTiming();
    }
    state.counters["messages"] = double(list.size());
}
BENCHMARK(BM_MainQueueShare)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        Fixture fixture;
        if (!fixture.error.isEmpty())
            std::fprintf(stderr, "bench_refresh: %s\n", qPrintable(fixture.error));
        g_fixture = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        g_fixture = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
