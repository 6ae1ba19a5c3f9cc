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
#include <optional>

namespace {

QString g_program;

struct Run {
    double wallMs = 0;
    std::optional<double> value;  // what the child printed after `key`
};

Run launch(const QStringList& arguments, const QByteArray& key)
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
        if (clock.elapsed() > 20'000)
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
