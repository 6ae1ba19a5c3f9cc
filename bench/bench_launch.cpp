// Launch of the app, offscreen, from process start to the first painted frame of its window, over
// repeated process starts; and the app's resident memory once it has settled.
//
//   bench_launch <path to ferrow> --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// BM_LaunchToFirstFrame starts `ferrow --exit-after-first-frame` once per iteration and reports
// the wall time from the fork to the child's "first-frame-ms" line (manual time), plus the
// child's own count from main() as the counter "in_process_ms". BM_IdleMemory starts
// `ferrow --report-rss-after=2000` and reports its resident set ("rss_mb") 2 s after the first
// frame. Every run has its own empty home, so each is a first launch, and every remote address
// points at a closed loopback port: nothing leaves the machine.
//
// BM_IdleCpu starts `ferrow --report-cpu-after=10000` and reports the processor time the app used
// in the 10 s after its first frame as a share of one core ("cpu_percent"). "first_run" is the
// launch above (the country chooser, nothing reachable); "tabs_with_ads" is a returning user
// (a number chosen, tracking answered) against an in-process sandbox, so the configuration
// arrives, ads may load and the tab bar stands with the full-screen ad over it, which reveals
// itself within those 10 s; "tabs_with_ads_settled" measures the same app over the 10 s that
// follow its first 10 s (`--report-cpu-settle=10000`), when everything has come to rest. Its
// stored number names no website, so the hub reads the second one, which does not list it: the
// Messages tab stays on its loader under the full-screen ad. "tabs_with_messages_settled" is the
// same settled window for a number of the first website that has messages: the list shows.
//
// "tabs_with_ads_without_motion" is "tabs_with_ads" with every change landing at once
// (`--without-motion`): what the app's motion costs in those 10 s is the difference.
//
// The first 10 s with ads hold the full-screen ad's fade-in and its reveal (bench_fades measures
// them apart). On a shared, heavily loaded 8-core machine, A B B A: "tabs_with_ads" 8.7 / 16.4 /
// 10.7 % while the fade painted everything under the ad each frame, 6.5 / 6.6 % with the fade
// drawn from pictures. On an idle one, A B B A, with the reveal's transition and the pre-prompt's
// fade drawn from pictures too (before / after):
//   first_run                        3.82 / 3.33   ->  1.15 / 1.20 %
//   tabs_with_ads                    7.47 / 6.77   ->  5.36 / 6.19 %  (without motion 4.44 / 4.05 %)
//   tabs_with_ads_settled            3.42 / 3.36   ->  1.55 / 1.55 %
//   tabs_with_messages_settled       2.07 / 1.88   ->  0.14 / 0.14 %
// The settled windows had held the last second of the reveal's transition, which painted the
// whole screen under its layer on every frame.

#include "BenchReturningUser.h"
#include "Sandbox.h"
#include "platform/RemoteAddresses.h"
#include "platform/TrackingPermission.h"
#include "platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

namespace {

QString g_program;

// How a child is started beyond the defaults: environment settings, and the user defaults it
// finds on disk (none: a first launch).
struct Setup {
    QHash<QString, QString> environment;
    std::function<void(platform::UserDefaults&)> defaults;
};

struct Run {
    double wallMs = 0;
    std::optional<double> value;  // what the child printed after `key`
};

Run launch(const QStringList& arguments, const QByteArray& key, const Setup& setup = {})
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    const QString closed = QStringLiteral("http://127.0.0.1:9");
    for (const char* name : {"FERROW_CONFIG_URL", "FERROW_SITE1_URL", "FERROW_SITE2_URL", "FERROW_FAKENAME_URL",
                             "FERROW_MAIL_URL", "FERROW_PROBE_URL", "FERROW_WEB_URL"})
        env.insert(QString::fromLatin1(name), closed);
    for (auto it = setup.environment.cbegin(); it != setup.environment.cend(); ++it)
        env.insert(it.key(), it.value());
    if (setup.defaults) {
        const QString path = home.filePath(QStringLiteral("defaults.json"));
        platform::UserDefaults store(path);
        setup.defaults(store);
        store.synchronize();
        env.insert(QStringLiteral("FERROW_DEFAULTS_PATH"), path);
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer clock;
    clock.start();
    process.start(g_program, arguments);
    Run run;
    QByteArray out;
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(20);
        out += process.readAllStandardOutput();
        const qsizetype at = out.indexOf(key);
        if (at >= 0 && out.indexOf('\n', at) > at) {
            run.wallMs = clock.nsecsElapsed() / 1e6;
            run.value = out.mid(at + key.size(), out.indexOf('\n', at) - at - key.size()).trimmed().toDouble();
            break;
        }
        if (clock.elapsed() > 40'000)
            break;
    }
    process.waitForFinished(5000);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    }
    return run;
}

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    double inProcess = 0;
    for (auto _ : state) {
        const Run run = launch({QStringLiteral("--exit-after-first-frame")}, "first-frame-ms");
        if (!run.value) {
            state.SkipWithError("the app did not report its first frame");
            return;
        }
        state.SetIterationTime(run.wallMs / 1000.0);
        inProcess += *run.value;
    }
    state.counters["in_process_ms"] = benchmark::Counter(inProcess, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LaunchToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_IdleMemory(benchmark::State& state)
{
    double rssKb = 0;
    for (auto _ : state) {
        const Run run = launch({QStringLiteral("--report-rss-after=2000")}, "rss-kb");
        if (!run.value) {
            state.SkipWithError("the app did not report its memory");
            return;
        }
        rssKb += *run.value;
    }
    state.counters["rss_mb"] = benchmark::Counter(rssKb / 1024.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleMemory)->Unit(benchmark::kMillisecond)->Iterations(2);

// A returning user against a sandbox of its own: the sandbox lives as long as the program. With
// `withMessages`, the stored number is one of the first website's that has messages.
Setup returningUserWithSandbox(bool withMessages)
{
    static sandbox::Sandbox* server = [] {
        auto* s = new sandbox::Sandbox;
        if (!s->start())
            std::fprintf(stderr, "the sandbox did not start\n");
        return s;
    }();
    Setup setup;
    using platform::Remote;
    using platform::RemoteAddresses::environmentName;
    setup.environment.insert(environmentName(Remote::ConfigServer), server->urlFor(QStringLiteral("/config")));
    setup.environment.insert(environmentName(Remote::FirstSite), server->urlFor(QStringLiteral("/site1")));
    setup.environment.insert(environmentName(Remote::SecondSite), server->urlFor(QStringLiteral("/site2")));
    setup.environment.insert(environmentName(Remote::ConnectivityProbe), server->urlFor(QStringLiteral("/probe")));
    setup.defaults = [withMessages](platform::UserDefaults& store) { bench::storeReturningUser(store, withMessages); };
    return setup;
}

void BM_IdleCpu(benchmark::State& state)
{
    constexpr int kIdleMs = 10'000;
    const bool withoutMotion = state.range(0) == 4;
    const bool withAds = state.range(0) >= 1;
    const bool settled = state.range(0) == 2 || state.range(0) == 3;
    const bool withMessages = state.range(0) == 3;
    state.SetLabel(withoutMotion  ? "tabs_with_ads_without_motion"
                   : withMessages ? "tabs_with_messages_settled"
                   : settled      ? "tabs_with_ads_settled"
                   : withAds      ? "tabs_with_ads"
                                  : "first_run");
    QStringList arguments{QStringLiteral("--report-cpu-after=%1").arg(kIdleMs)};
    if (settled)
        arguments << QStringLiteral("--report-cpu-settle=%1").arg(kIdleMs);
    if (withoutMotion)
        arguments << QStringLiteral("--without-motion");
    double cpuMs = 0;
    for (auto _ : state) {
        const Run run = launch(arguments, "cpu-ms", withAds ? returningUserWithSandbox(withMessages) : Setup{});
        if (!run.value) {
            state.SkipWithError("the app did not report its processor time");
            return;
        }
        cpuMs += *run.value;
    }
    state.counters["cpu_percent"] =
        benchmark::Counter(cpuMs / kIdleMs * 100.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleCpu)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (argc > 1) {
        g_program = QString::fromLocal8Bit(argv[1]);
    } else {
        g_program = QStringLiteral(FERROW_PROGRAM);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
