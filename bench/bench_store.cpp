// The calling thread's cost of writes to a large user-defaults store.
//
//   bench_store --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// BM_SeenMarksInALargeStore: a store that already holds 5000 keys (the seen flags of earlier
// messages, a few settings and a stored history) takes 1000 seen marks in a row, each on a
// key of its own, as the conversation screen sets them one message at a time. The time is
// what the 1000 calls cost the thread that makes them; writing the file afterwards is not
// counted (it is not that thread's work), but every iteration ends with the file written, so
// each one starts from the same state on disk.
//
// BM_SeenMarksWhileTheStoreIsWritten: the same while another thread writes the store again and
// again, so that marks fall while a write holds the values (the worst case for the caller).

#include "BenchSupport.h"
#include "core/DefaultsKeys.h"
#include "numbers/Records.h"
#include "platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <thread>

namespace {

constexpr int kStoredKeys = 5000;
constexpr int kMarks = 1000;

Message messageFrom(const QString& sender, int index)
{
    Message m;
    m.id = QString::number(index);
    m.content = QStringLiteral("Your code is %1").arg(100000 + index);
    m.time = QStringLiteral("2026-03-%1T10:%2:%3.000000Z")
                 .arg(1 + index / 3600 % 28, 2, 10, QLatin1Char('0'))
                 .arg(index / 60 % 60, 2, 10, QLatin1Char('0'))
                 .arg(index % 60, 2, 10, QLatin1Char('0'));
    m.sender.name = sender;
    return m;
}

// A store file with `kStoredKeys` keys, as a long-used install has.
void fillStore(const QString& path)
{
    QFile::remove(path);
    platform::UserDefaults store(path);
    QHash<QString, bool> flags;
    for (int i = 0; i < kStoredKeys - 3; ++i)
        flags.insert(messageFrom(QStringLiteral("Sender %1").arg(i % 40), i).seenKey(), true);
    store.setBools(flags);
    store.setInteger(defaults_key::chosenNumbersCount, 7);
    store.setString(defaults_key::selectedEmail, QStringLiteral("kit.fox@example.com"));
    store.setData(defaults_key::history, QByteArray(4000, 'h'));
}

// The 1000 marks, timed on the calling thread. With `writing`, another thread writes the store
// over and over meanwhile, so that marks also fall while a write holds the values.
void seenMarks(benchmark::State& state, bool writing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("defaults.json"));
    fillStore(path);
    QList<Message> fresh;
    for (int i = 0; i < kMarks; ++i)
        fresh << messageFrom(QStringLiteral("New sender"), i);

    for (auto _ : state) {
        state.PauseTiming();
        auto store = std::make_unique<platform::UserDefaults>(path);
        std::atomic<bool> stop{false};
        std::thread writer;
        if (writing) {
            writer = std::thread([&] {
                while (!stop)
                    store->synchronize();
            });
        }
        state.ResumeTiming();
        for (const Message& m : fresh)
            m.markSeen(*store);
        state.PauseTiming();
        stop = true;
        if (writer.joinable())
            writer.join();
        store.reset();  // writes what is pending and waits for it
        // Back to the 5000 keys for the next round.
        fillStore(path);
        state.ResumeTiming();
    }
    state.counters["keys_before"] = kStoredKeys;
    state.counters["marks"] = kMarks;
}

void BM_SeenMarksInALargeStore(benchmark::State& state)
{
    seenMarks(state, false);
}
BENCHMARK(BM_SeenMarksInALargeStore)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SeenMarksWhileTheStoreIsWritten(benchmark::State& state)
{
    seenMarks(state, true);
}
BENCHMARK(BM_SeenMarksWhileTheStoreIsWritten)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
