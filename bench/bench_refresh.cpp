// One full refresh of a first-website number with 100 messages on page one (and a few on "/2")
// through the numbers hub, against the loopback sandbox; and the main-thread share of it alone.
//
//   QT_QPA_PLATFORM=offscreen bench_refresh --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// BM_FullRefresh times fetchMessages(true) up to messagesChanged and takes off the hub's fixed
// 0.1 s delay before the read, so the figure is read + parse + extract + group + publish.
// BM_MainQueueShare times groupMessages plus the publish of a 100-message list, alternating with
// an empty list so every publish is a real change.

#include "Sandbox.h"

#include "app/Constants.h"
#include "app/InternetViewModel.h"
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
constexpr qint64 kFixedDelayNs = 100'000'000;  // the hub's delay before the read
constexpr qint64 kTimeoutMs = 10'000;

QString messageBlock(const QString& sender, const QString& content, const QDateTime& created, const QString& age)
{
    return QStringLiteral(
               "        <div class=\"shadow-sm bg-light rounded border-start border-info border-5\">\n"
               "          <div class=\"d-flex justify-content-between align-items-start\">\n"
               "            <div class=\"mb-1\">From: %1</div>\n"
               "            <span class=\"badge bg-secondary\">SMS</span>\n"
               "          </div>\n"
               "          <div class=\"placeholder text-break\">%2</div>\n"
               "          <div class=\"mt-3\" data-created=\"%3\">\n"
               "            <small class=\"text-muted\">%4</small>\n"
               "          </div>\n"
               "        </div>\n")
        .arg(sender, content, created.toString(Qt::ISODateWithMs), age);
}

// A number page in the first website's markup: `count` messages, newest first, starting `offset`
// minutes ago, with the pagination block of page one or page two.
QByteArray numberPage(int count, int offset, bool withPagination, bool isSecond)
{
    static const char* const kSenders[] = {"Bankly", "Parcelo", "SMS24", "Pixelu", "Rideo", "Chatterly", "Shopsy",
                                           "Mailbox", "Streamo", "Taxigo", "Foodly", "Travelio"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QString blocks;
    for (int i = 0; i < count; ++i) {
        const int minutes = offset + i;
        const QString sender = QString::fromLatin1(kSenders[i % int(std::size(kSenders))]);
        const QString content = QStringLiteral("%1: your verification code is %2. It expires in 10 minutes. "
                                               "Never share it with anyone &amp; ignore this if it was not you.")
                                    .arg(sender)
                                    .arg(100000 + (minutes * 7919) % 900000);
        blocks += messageBlock(sender, content, now.addSecs(-60LL * minutes), QStringLiteral("%1 minutes ago").arg(minutes));
    }
    QString pagination;
    if (withPagination)
        pagination = isSecond ? QStringLiteral(
                                    "        <nav aria-label=\"Message pages\"><ul class=\"pagination\">"
                                    "<li class=\"page-item\"><a class=\"page-link\" href=\"/en/numbers/15550100001\">1</a></li>"
                                    "<li class=\"page-item active\"><span class=\"page-link\">2</span></li></ul></nav>\n")
                              : QStringLiteral(
                                    "        <nav aria-label=\"Message pages\"><ul class=\"pagination\">"
                                    "<li class=\"page-item active\"><span class=\"page-link\">1</span></li>"
                                    "<li class=\"page-item\"><a class=\"page-link\" href=\"/en/numbers/15550100001/2\">2</a></li>"
                                    "</ul></nav>\n");
    const QString html = QStringLiteral(
                             "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n  <meta charset=\"utf-8\">\n"
                             "  <title>+1 555 010 0001 &ndash; Receive SMS Online | SMS24</title>\n</head>\n<body>\n"
                             "  <nav class=\"navbar navbar-expand-lg navbar-dark bg-primary\"><div class=\"container\">"
                             "<a class=\"navbar-brand fw-bold\" href=\"/en\">SMS24</a></div></nav>\n"
                             "  <div class=\"container py-4\">\n"
                             "    <nav aria-label=\"breadcrumb\"><ol class=\"breadcrumb\">"
                             "<li class=\"breadcrumb-item\"><a href=\"/en\">Countries</a></li>"
                             "<li class=\"breadcrumb-item\"><a href=\"/en/countries/united-states\">United States</a></li>"
                             "<li class=\"breadcrumb-item active\">+1 555 010 0001</li></ol></nav>\n"
                             "    <h1 class=\"h3\">+1 555 010 0001</h1>\n"
                             "    <div class=\"row\">\n"
                             "      <div class=\"col-lg-8\" id=\"messages\">\n%1%2"
                             "      </div>\n"
                             "    </div>\n"
                             "  </div>\n"
                             "  <footer class=\"footer bg-dark text-light py-4\"><div class=\"container\">"
                             "<span>&copy; 2026 SMS24</span></div></footer>\n"
                             "</body>\n</html>\n")
                             .arg(blocks, pagination);
    return html.toUtf8();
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

        sandbox.setPage(kNumberPath, numberPage(100, 1, true, false));
        sandbox.setPage(kNumberPath + QStringLiteral("/2"), numberPage(3, 200, true, true));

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
    }

    // One forced refresh; the nanoseconds from the call to messagesChanged, or -1 on timeout.
    qint64 refresh()
    {
        bool changed = false;
        const QMetaObject::Connection c =
            QObject::connect(vm.get(), &RequestViewModel::messagesChanged, vm.get(), [&changed] { changed = true; });
        QElapsedTimer timer;
        timer.start();
        vm->fetchMessages(true);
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
        state.SetIterationTime(double(std::max<qint64>(0, ns - kFixedDelayNs)) / 1e9);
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
