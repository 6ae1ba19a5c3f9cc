// The Identity tab's costs on the GUI thread, in a phone-sized window offscreen:
//
//   bench_identity --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// BM_MapReply          decoding one reply of the fake-name service and mapping it into the
//                      identity with its five sections (done on the global queue, before the
//                      answer reaches the GUI thread).
// BM_ShowIdentity      the answer of a real request to the in-process sandbox reaching the tab:
//                      the options face giving way to the result face with the identity filled
//                      in, and its layout; then ("reveal_us") the card and the buttons coming
//                      into view 0.7 s later. The repaint after each is the "paint_us" counter.
// BM_LoadSaved/500/1   the tab's read of 500 saved identities when it comes into view, decoded;
// BM_LoadSaved/500/0   the same read of a stored value read before.
// BM_OpenSavedList/500 a tap on the saved-identities button with 500 saved: the list shown, its
//                      visible rows made and laid out, on a tab made afresh each time ("paint_us"
//                      apart); BM_ReopenSavedList/500 the same on a tab where it was open before.

#include "FakeNames.h"
#include "Sandbox.h"
#include "core/InternetViewModel.h"
#include "identity/FakeNameRequest.h"
#include "identity_ui/FakeGeneratorView.h"
#include "identity_ui/IdentityWidgets.h"
#include "identity_ui/SavedIdentitiesViews.h"
#include "numbers/RequestViewModel.h"
#include "platform/Dispatch.h"
#include "platform/JsonCoding.h"
#include "platform/UserDefaults.h"
#include "ui/motion/Animation.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/media/LottieView.h"

#include "BenchSandbox.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

using namespace std::chrono_literals;

namespace {

using bench::drain;
using bench::perIteration;
using bench::settleLayouts;

sandbox::Sandbox& server()
{
    static sandbox::Sandbox s;
    if (!s.isRunning())
        s.start();
    return s;
}

// The nanoseconds `step` and the layout work it sets off take; the repaint after it adds to
// `paintNs`.
template <class Step>
qint64 timed(QWidget& window, Step step, qint64& paintNs)
{
    QElapsedTimer timer;
    timer.start();
    step();
    settleLayouts();
    const qint64 ns = timer.nsecsElapsed();
    timer.restart();
    window.repaint();
    drain();
    paintNs += timer.nsecsElapsed();
    return ns;
}

// The tab in a window the size of a tab page, over its own models.
struct Tab {
    RequestViewModel requestVM;
    InternetViewModel internetVM{[](const QUrl&) { return std::optional<platform::Reachability::Flags>(platform::Reachability::Reachable); }};
    CopyViewModel copyVM;
    QWidget window;
    FakeGeneratorView* view = nullptr;

    Tab()
    {
        FakeGeneratorView::Environment env;
        env.requestVM = &requestVM;
        env.internetVM = &internetVM;
        env.copyVM = &copyVM;
        env.fakeNameBase = [] { return server().urlFor(QStringLiteral("/fakename")); };
        env.showInterstitialIfDue = [](int) {};
        window.resize(390, 795);
        view = new FakeGeneratorView(std::move(env), &window);
        view->setGeometry(window.rect());
        window.show();
        drain();
    }
};

QList<IdentityHistory> savedIdentities(int count)
{
    FakeIdentity2 reply;
    reply.address = QStringLiteral("12 Larch Row, Fennick, United States");
    reply.birth_data = QStringLiteral("1990-03-15");
    reply.useragent = QStringLiteral("Mozilla/5.0 (X11; Linux x86_64; rv:121.0) Gecko/20100101 Firefox/121.0");
    QList<IdentityHistory> out;
    for (int i = 0; i < count; ++i) {
        reply.name = QStringLiteral("Person Number %1").arg(i);
        out.append({QStringLiteral("Saved %1").arg(i), 1.7e9 - i * 60.0,
                    makeFakeIdentity(reply, i % 2 ? FakeGender::Male : FakeGender::Female)});
    }
    return out;
}

void storeSaved(int count)
{
    platform::UserDefaults::standard().setData(defaults_key::identityHistory,
                                               platform::json::serialize(platform::json::encodeArray(savedIdentities(count))));
}

void BM_MapReply(benchmark::State& state)
{
    const QByteArray body = platform::json::serialize(*sandbox::fakenames::identityFor(
        QStringLiteral("/english-united-states/male"), 1));
    for (auto _ : state) {
        const platform::Result<FakeIdentity2> reply = platform::json::decode<FakeIdentity2>(body);
        benchmark::DoNotOptimize(makeFakeIdentity(reply.value(), FakeGender::Male));
    }
}
BENCHMARK(BM_MapReply)->Unit(benchmark::kMicrosecond);

void BM_ShowIdentity(benchmark::State& state)
{
    platform::dispatch::ManualClock clock;
    Tab tab;
    qint64 paint = 0;
    qint64 reveal = 0;
    for (auto _ : state) {
        // The request runs to its end on the global queue; its answer waits on the GUI thread.
        tab.view->generateButtonTapped();
        QThreadPool::globalInstance()->waitForDone();
        state.SetIterationTime(double(timed(tab.window, [] { QCoreApplication::sendPostedEvents(); }, paint)) / 1e9);
        if (!tab.view->fakeIdentity())
            state.SkipWithError("no identity");
        reveal += timed(tab.window, [&] { clock.advance(FakeGeneratorView::kRevealDelay); }, paint);
        clock.advance(FakeGeneratorView::kEnableDelay - FakeGeneratorView::kRevealDelay);
        tab.view->generateButtonTapped();  // back to the options
        drain();
    }
    state.counters["paint_us"] = benchmark::Counter(double(paint) / 1e3 / 2, benchmark::Counter::kAvgIterations);
    state.counters["reveal_us"] = perIteration(reveal);
}
BENCHMARK(BM_ShowIdentity)->UseManualTime()->Unit(benchmark::kMillisecond);

// range(1): 1 when the list in the hub was set since the last read, so the stored value is
// decoded again (the first appearance, or one after another writer); 0 for the store as read.
void BM_LoadSaved(benchmark::State& state)
{
    storeSaved(int(state.range(0)));
    RequestViewModel hub;
    for (auto _ : state) {
        if (state.range(1)) {
            state.PauseTiming();
            hub.setSavedIdentities({});
            state.ResumeTiming();
        }
        hub.loadSavedIdentities();
    }
    state.counters["saved"] = double(hub.savedIdentities().size());
}
BENCHMARK(BM_LoadSaved)->Args({500, 1})->Args({500, 0})->Unit(benchmark::kMillisecond);

// A tab on its result face with `count` saved identities.
std::unique_ptr<Tab> tabWithSaved(int count)
{
    auto tab = std::make_unique<Tab>();
    tab->requestVM.setSavedIdentities(savedIdentities(count));
    tab->view->savedIdentitiesView()->restoreIdentity(tab->requestVM.savedIdentities().first());
    drain();
    return tab;
}

void BM_OpenSavedList(benchmark::State& state)
{
    qint64 paint = 0;
    int rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Tab> tab = tabWithSaved(int(state.range(0)));
        state.ResumeTiming();
        state.SetIterationTime(double(timed(tab->window, [&] { tab->view->savedIdentitiesButton()->click(); }, paint)) / 1e9);
        rows = tab->view->savedIdentitiesView()->list()->madeRowCount();
        state.PauseTiming();
        tab.reset();
        drain();
        state.ResumeTiming();
    }
    state.counters["rows_made"] = rows;
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_OpenSavedList)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ReopenSavedList(benchmark::State& state)
{
    std::unique_ptr<Tab> tab = tabWithSaved(int(state.range(0)));
    qint64 paint = 0;
    for (auto _ : state) {
        state.SetIterationTime(double(timed(tab->window, [&] { tab->view->savedIdentitiesButton()->click(); }, paint)) / 1e9);
        tab->view->savedIdentitiesView()->okButton()->click();
        drain();
    }
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_ReopenSavedList)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::UserDefaults::setStandardPath(home.filePath(QStringLiteral("defaults.json")));
    animation::setEnabled(false);
    // The hub's own start-up reads go to the sandbox as well.
    bench::useSandbox(server());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    server().stop();
    return 0;
}
