// One full refresh of a first-website number with 100 messages on page one (and a few on "/2")
// through the numbers hub, against the loopback sandbox; and the main-thread share of it alone.
//
//   QT_QPA_PLATFORM=offscreen bench_refresh --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// BM_FullRefresh times dispatchMessageFetch(true) (the step fetchMessages runs after its fixed
// 0.1 s delay) up to messagesChanged: read + parse + extract + group + publish.
// BM_MainQueueShare times groupMessages plus the publish of a 100-message list, alternating with
// an empty list so every publish is a real change.

#include "Sandbox.h"

#include "core/Constants.h"
#include "core/InternetViewModel.h"
#include "numbers/RequestViewModel.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>

#include <chrono>
#include <cstdio>
#include <memory>

using platform::Remote;

namespace {

const QString kNumberPath = QStringLiteral("/site1/en/numbers/15550100001");
const QString kNumber = QStringLiteral("+1 555 010 0001");
constexpr qint64 kTimeoutMs = 10'000;

// 100 messages for page one and 3 older ones for "/2", newest first, in the sandbox's model.
QList<sandbox::Sandbox::Message> benchMessages()
{
    static const char* const kSenders[] = {"Bankly", "Parcelo", "SMS24", "Pixelu", "Rideo", "Chatterly", "Shopsy",
                                           "Mailbox", "Streamo", "Taxigo", "Foodly", "Travelio"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<sandbox::Sandbox::Message> messages;
    for (int i = 0; i < 103; ++i) {
        const int minutes = i < 100 ? 1 + i : 200 + (i - 100);
        const QString sender = QString::fromLatin1(kSenders[i % int(std::size(kSenders))]);
        const QString content = QStringLiteral("%1: your verification code is %2. It expires in 10 minutes. "
                                               "Never share it with anyone & ignore this if it was not you.")
                                    .arg(sender)
                                    .arg(100000 + (minutes * 7919) % 900000);
        messages.append({sender, content, now.addSecs(-60LL * minutes)});
    }
    return messages;
}

// Spins the event loop until `done` or the timeout; false on timeout.
template <class Pred>
bool spinUntil(Pred done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > kTimeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    return true;
}

// The sandbox, the settings folder and a started hub with the 100-message number chosen.
struct Fixture {
    QTemporaryDir dir;
    sandbox::Sandbox sandbox;
    std::unique_ptr<RequestViewModel> vm;
    QString error;

    Fixture()
    {
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        if (!sandbox.start()) {
            error = QStringLiteral("the sandbox did not start");
            return;
        }
        const QString base = sandbox.baseUrl().toString();
        if (!platform::RemoteAddresses::set(Remote::ConfigServer, base + QStringLiteral("/config")) ||
            !platform::RemoteAddresses::set(Remote::FirstSite, base + QStringLiteral("/site1")) ||
            !platform::RemoteAddresses::set(Remote::SecondSite, base + QStringLiteral("/site2")) ||
            !platform::RemoteAddresses::set(Remote::ConnectivityProbe, base + QStringLiteral("/probe"))) {
            error = QStringLiteral("remote addresses refused");
            return;
        }
        Constants::resetForTesting();
        InternetViewModel::resetForTesting();
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());

        // On loopback, compressing is only the stand-in server's own cost.
        sandbox.setCompression(false);
        if (!sandbox.setMessages(kNumberPath, benchMessages(), 100)) {
            error = QStringLiteral("the sandbox has no number %1").arg(kNumberPath);
            return;
        }

        vm = std::make_unique<RequestViewModel>();
        RequestViewModel& hub = *vm;
        if (!spinUntil([&] { return !hub.countries().isEmpty() && !hub.icons().isEmpty(); })) {
            error = QStringLiteral("the hub did not load its countries and icons");
            return;
        }
        std::optional<Country> us;
        for (const Country& c : hub.countries())
            if (c.name == QLatin1String("United States"))
                us = c;
        if (!us) {
            error = QStringLiteral("no United States in the first website's countries");
            return;
        }
        hub.chooseNumber(*us, PhoneNumber(kNumber, WebsiteService::SMS24), false);
        // Let any refresh the choice starts settle before measuring.
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 500)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    ~Fixture()
    {
        vm.reset();
        QThreadPool::globalInstance()->waitForDone(5000);
        sandbox.stop();
        platform::RemoteAddresses::reset();
        Constants::resetForTesting();
        // The store writes later; its folder goes with the fixture.
        platform::UserDefaults::standard().synchronize();
    }

    // One forced refresh; the nanoseconds from the call to messagesChanged, or -1 on timeout.
    qint64 refresh()
    {
        bool changed = false;
        const QMetaObject::Connection c =
            QObject::connect(vm.get(), &RequestViewModel::messagesChanged, vm.get(), [&changed] { changed = true; });
        QElapsedTimer timer;
        timer.start();
        vm->dispatchMessageFetch(true);
        const bool ok = spinUntil([&] { return changed; });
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
        messages = f.vm->messages().size();
    }
    state.counters["messages"] = double(messages);
    state.counters["senders"] = double(f.vm->senders().size());
}
BENCHMARK(BM_FullRefresh)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_MainQueueShare(benchmark::State& state)
{
    Fixture& f = *g_fixture;
    if (!f.error.isEmpty()) {
        state.SkipWithError(qPrintable(f.error));
        return;
    }
    if (f.vm->messages().isEmpty() && f.refresh() < 0) {
        state.SkipWithError("no messages to publish");
        return;
    }
    // The scraped list, without the native-ad placeholder the publish put in.
    QList<Message> list = f.vm->messages();
    list.removeIf([](const Message& m) { return m.sender.id == QLatin1String("NativeAd"); });
    RequestViewModel& vm = *f.vm;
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
