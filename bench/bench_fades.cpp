// What a fade costs, in the app itself (offscreen, in-process, against the in-process sandbox), as
// a returning user finds it after launch: the Numbers tab with its card, the tab bar, and the
// full-screen native ad revealed over them.
//
//   QT_QPA_PLATFORM=offscreen bench_fades --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// Each case reports the processor time of the GUI thread ("cpu_ms"), and of every thread
// ("process_cpu_ms": a scaled picture may be drawn on several), over one fixed window that
// starts when the view comes and lasts until its spring has settled (and a little more), so the
// two ways of showing a view are measured alike:
//   - BM_AdFadeIn/0: the full-screen ad's content appears at once (the jump it used to be);
//     BM_AdFadeIn/1: it fades in on its spring, as the reveal does it.
//   - BM_PrePromptFadeIn/0: the tracking pre-prompt appears at once over a splash laid over the
//     app; BM_PrePromptFadeIn/1: it fades in, as it does at a first launch.
//   - BM_Reveal: the full-screen ad's content changes as its reveal and its Dismiss change it, in
//     a transition on the same spring: "Dismiss" comes or goes, the close mark rises or drops
//     120 pt and the ad moves 24 pt, the two flying as pictures.
// BM_Idle is the same window with nothing shown: what the app spends anyway.
//
// Figures (GUI-thread ms, 3 or 4 iterations each; the first two rows on a shared 8-core machine
// under heavy load, the rest A B B A on an idle one):
//                                        jump    fade/move
//   ad, opacity effect                    8.0   415.6   (the whole screen under the ad painted every frame)
//   ad, picture on a layer                0.7    76.3   (the layer's rectangle only; the pictures taken once)
//   ad, the same, idle machine            1.9    57.6-59.2
//   ad, the view over what lies under     1.7    53.0-53.9 (one opaque picture blended into another, only
//     taken once, and the tail landed                         where the view draws; the spring's tail landed)
//   reveal, see-through transition          -   201 (371 on every thread)
//   reveal, transition drawn as pictures    -    39-43 (53-57 on every thread)
//   pre-prompt, see-through transition    9.4   151.6-151.9 (the splash under it painted every frame)
//   pre-prompt, drawn as pictures         8.7-9.1  32.1-32.8
// A whole-screen fade draws some 60 frames of 390 x 844 points at 60 frames a second, each one
// picture blended into another: about half a millisecond a frame, most of it moving memory.

#include "BenchReturningUser.h"
#include "BenchSandbox.h"

#include "ads/NativeAdView_XMARK.h"
#include "app/FerrowApp.h"
#include "app/SplashView.h"
#include "platform/RemoteAddresses.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"
#include "ui/indicators/CopiedView.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/motion/Animation.h"
#include "ui/motion/Fader.h"
#include "ui/motion/Motion.h"
#include "ui/navigation/PhoneWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// The spring the full-screen ad reveals its content on.
constexpr Spring kRevealSpring{1.5, 0.8};

double processCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

double threadCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

// The processor time of the measured windows, added up: the GUI thread's ("cpu_ms") and every
// thread's ("process_cpu_ms"), per iteration.
class CpuTally {
public:
    void start()
    {
        m_thread = threadCpuMs();
        m_process = processCpuMs();
    }
    bool started() const { return m_thread >= 0; }
    void stop()
    {
        m_threadTotal += threadCpuMs() - m_thread;
        m_processTotal += processCpuMs() - m_process;
        m_thread = -1;
    }
    void report(benchmark::State& state) const
    {
        state.counters["cpu_ms"] = benchmark::Counter(m_threadTotal, benchmark::Counter::kAvgIterations);
        state.counters["process_cpu_ms"] = benchmark::Counter(m_processTotal, benchmark::Counter::kAvgIterations);
    }

private:
    double m_thread = -1;
    double m_process = 0;
    double m_threadTotal = 0;
    double m_processTotal = 0;
};

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window measured for a view that comes on `spring`: until it has settled, and a frame more.
int windowFor(Spring spring)
{
    return spring.settleMilliseconds() + 100;
}

// The app, launched once for every case, with the full-screen ad revealed and at rest.
struct App {
    std::unique_ptr<FerrowApp> app;
    QPointer<NativeAdView_XMARK> overlay;
    QPointer<Fader> adFader;
};

App* launchedApp()
{
    static App* launched = [] {
        auto* a = new App;
        a->app = std::make_unique<FerrowApp>();
        a->app->show();
        for (int waited = 0; waited < 20'000; waited += 200) {
            runFor(200);
            if (!a->overlay)
                a->overlay = a->app->window()->findChild<NativeAdView_XMARK*>();
            if (a->overlay && a->overlay->content() && a->overlay->showXMark()) {
                a->adFader = a->overlay->content()->findChild<Fader*>(QString(), Qt::FindDirectChildrenOnly);
                if (a->adFader && a->adFader->opacity() == 1.0)
                    break;
            }
        }
        runFor(2000);  // everything at rest
        return a;
    }();
    return launched;
}

void BM_Idle(benchmark::State& state)
{
    launchedApp();
    CpuTally tally;
    for (auto _ : state) {
        tally.start();
        runFor(windowFor(kRevealSpring));
        tally.stop();
    }
    tally.report(state);
}
BENCHMARK(BM_Idle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_AdFadeIn(benchmark::State& state)
{
    const bool fade = state.range(0) == 1;
    state.SetLabel(fade ? "fade" : "jump");
    App* app = launchedApp();
    if (!app->adFader) {
        state.SkipWithError("the full-screen ad did not come to rest");
        return;
    }
    CpuTally tally;
    for (auto _ : state) {
        app->adFader->setOpacity(0);
        runFor(500);
        tally.start();
        if (fade)
            app->adFader->fadeTo(1.0, kRevealSpring);
        else
            app->adFader->setOpacity(1.0);
        runFor(windowFor(kRevealSpring));
        tally.stop();
    }
    tally.report(state);
}
BENCHMARK(BM_AdFadeIn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Reveal(benchmark::State& state)
{
    App* app = launchedApp();
    NativeAdView_XMARK* overlay = app->overlay;
    if (!app->adFader || !overlay || !overlay->dismissButton() || !overlay->adFrame() || !overlay->closeMark()) {
        state.SkipWithError("the full-screen ad did not come to rest");
        return;
    }
    QWidget* dismiss = overlay->dismissButton();
    CpuTally tally;
    for (auto _ : state) {
        const bool shown = dismiss->isVisible();
        tally.start();
        motion::animate(
            overlay->content(),
            [&] {
                dismiss->setVisible(!shown);
                const int rise = shown ? 1 : -1;
                overlay->closeMark()->move(overlay->closeMark()->pos() + QPoint(0, 120 * rise));
                overlay->adFrame()->move(overlay->adFrame()->pos() + QPoint(0, 24 * rise));
            },
            kRevealSpring);
        runFor(windowFor(kRevealSpring));
        tally.stop();
    }
    tally.report(state);
}
BENCHMARK(BM_Reveal)->Unit(benchmark::kMillisecond)->Iterations(4);

void BM_PrePromptFadeIn(benchmark::State& state)
{
    const bool fade = state.range(0) == 1;
    state.SetLabel(fade ? "fade" : "jump");
    App* app = launchedApp();
    // Where the app lays its splash: over the root pages, beside the copy toast.
    auto* copied = app->app->window()->findChild<CopiedView*>();
    if (!copied) {
        state.SkipWithError("no place for the splash");
        return;
    }
    const auto previous = SplashView::setConsentCalls(
        {[](bool, bool, std::function<void()>) {}, [](std::function<void()>) {}});
    CpuTally tally;
    for (auto _ : state) {
        platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::NotDetermined);
        animation::setEnabled(fade);
        auto* splash = new SplashView(nullptr, nullptr, Binding<bool>::constant(true), copied->parentWidget());
        splash->setGeometry(copied->parentWidget()->rect());
        QObject::connect(splash, &SplashView::showIDFAAlertChanged, splash, [&tally](bool shown) {
            if (shown)
                tally.start();
        });
        splash->show();
        splash->raise();
        runFor(int(SplashView::kStartDelay.count()) + 100);
        if (!tally.started()) {
            state.SkipWithError("the pre-prompt did not come");
            return;
        }
        runFor(windowFor(Spring::standard()) - 100);
        tally.stop();
        delete splash;
        animation::setEnabled(true);
        runFor(300);
    }
    SplashView::setConsentCalls(previous);
    platform::TrackingPermission::shared().setStatus(platform::TrackingPermission::Status::Authorized);
    tally.report(state);
}
BENCHMARK(BM_PrePromptFadeIn)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    platform::UserDefaults::setStandardPath(home.filePath(QStringLiteral("defaults.json")));
    QApplication app(argc, argv);
    sandbox::Sandbox server;
    if (!server.start()) {
        std::fprintf(stderr, "the sandbox did not start\n");
        return 1;
    }
    if (!bench::useSandbox(server)) {
        std::fprintf(stderr, "the sandbox's addresses were refused\n");
        return 1;
    }
    bench::storeReturningUser(platform::UserDefaults::standard(), true);
    platform::UserDefaults::standard().synchronize();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
