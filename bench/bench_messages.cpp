// The Messages tab and the conversation on the GUI thread, in a phone-sized window offscreen, with
// the numbers hub reading a first-website number of 100 SMS on page one (and 3 on "/2") from the
// loopback sandbox:
//
//   bench_messages --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// BM_UnchangedRefresh     what the main thread does with a refresh's messages once they have been
//                         read and parsed, when nothing has changed: the grouping into senders,
//                         the check for new SMS, and whatever the screens do about it (nothing).
//                         The target is 0.5 ms and no widget made ("widgets_made").
// BM_RefreshMainThreadCpu a whole refresh started the way the tab's timer starts it, with the CPU
//                         time the main thread spends on it (the reads and the parsing run on other
//                         threads; the main thread sleeps between its steps). It includes the
//                         delivery of the results and a poll every 2 ms for the end of the check.
// BM_NewSms               one new SMS from a new sender: the grouping, the publish, the screens'
//                         rows made and placed (arg 0: the senders shown; arg 1: the recent list).
//                         The target is 2 ms.
// BM_OpenConversation     a sender of 300 messages opened: from the presentation flag to the
//                         page's first frame painted (rows made near the end, placed, scrolled,
//                         painted). The target is 30 ms.
// BM_ArrivingSms          500 SMS arriving one by one (each a new message of a sender with a
//                         picture) while the tab shows its senders (arg 0) or the recent list
//                         (arg 1): the process's anonymous
//                         memory after the first screenful of them ("first_screenful_kb", 30 SMS)
//                         and what each SMS after it adds ("kb_per_sms", up to the 500th), with
//                         the widgets alive at the end ("widgets_added"). The target is flat:
//                         well under 1 kB per SMS.
// BM_IdleTab              the tab left alone for 30 seconds with its 10-second timer reading the
//                         unchanged number: the process's CPU time over the wall time
//                         ("cpu_percent", the in-process sandbox's share included). The target
//                         is 1 % of a core.

#include "BenchSandbox.h"

#include "numbers_ui/ConversationView.h"
#include "numbers_ui/HomeMessagesView.h"
#include "numbers_ui/HomeView.h"
#include "ui/motion/Animation.h"
#include "ui/indicators/CopyViewModel.h"
#include "ui/navigation/PhoneWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include <malloc.h>
#include <sys/resource.h>
#include <time.h>

#include <memory>

using bench::drain;
using bench::settleLayouts;
using bench::spinUntil;

namespace {

constexpr int kTimeoutMs = 10'000;

Message message(const QString& sender, const QString& content, const QDateTime& at)
{
    Message m;
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.content = content;
    m.time = at.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"));
    m.sender.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.sender.name = sender;
    return m;
}

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

qint64 processCpuNs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ns = [](const timeval& v) { return qint64(v.tv_sec) * 1'000'000'000 + qint64(v.tv_usec) * 1000; };
    return ns(usage.ru_utime) + ns(usage.ru_stime);
}

// The sandbox with the 100-SMS number, the hub with it chosen, and the Messages tab showing it.
struct MessagesTab : bench::HundredSmsHub {
    std::unique_ptr<InternetViewModel> internet;
    CopyViewModel copy;
    PhoneWindow window;
    HomeView* home = nullptr;

    MessagesTab()
        : HundredSmsHub([](const QString& sender, int code) {
              return QStringLiteral("%1: your verification code is %2. It expires in 10 minutes. "
                                    "Visit https://%3.example/verify to confirm.")
                  .arg(sender)
                  .arg(code)
                  .arg(sender.toLower());
          })
    {
        if (!error.isEmpty())
            return;
        internet = std::make_unique<InternetViewModel>(
            [](const QUrl&) -> std::optional<platform::Reachability::Flags> { return platform::Reachability::Reachable; });
        NumbersEnvironment env;
        env.requestVM = hub.get();
        env.internetVM = internet.get();
        env.copyVM = &copy;
        home = new HomeView(env);
        window.setRootView(home);
        window.show();
        if (!spinUntil([this] { return home->listPage() == HomeView::ListPage::List && hub->senders().size() > 10; })) {
            error = QStringLiteral("the messages did not arrive");
            return;
        }
        // The notification check of the first read has run once it recorded a message.
        spinUntil([this] { return hub->lastMessageChecked().has_value(); });
        drain();
    }

    // The read messages as the scrape gives them: without the native-ad placeholder.
    QList<Message> scraped() const
    {
        QList<Message> list = hub->messages();
        list.removeIf([](const Message& m) { return RequestViewModel::isNativeAdMessage(m); });
        return list;
    }
    // As the hub publishes them.
    static QList<Message> published(QList<Message> list)
    {
        list.insert(1, RequestViewModel::nativeAdMessage());
        return list;
    }
};

MessagesTab* g_tab = nullptr;

void BM_UnchangedRefresh(benchmark::State& state)
{
    MessagesTab& tab = *g_tab;
    if (!tab.error.isEmpty()) {
        state.SkipWithError(qPrintable(tab.error));
        return;
    }
    const QList<Message> base = tab.scraped();
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    for (auto _ : state) {
        // A read gives every message a new id.
        QList<Message> read = base;
        state.PauseTiming();
        for (Message& m : read)
            m.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        state.ResumeTiming();
        tab.hub->groupMessages(read);
        tab.hub->checkNewMessages(read);
        settleLayouts();
    }
    state.counters["messages"] = double(base.size());
    state.counters["widgets_made"] = double(QApplication::allWidgets().size() - widgetsBefore);
}
BENCHMARK(BM_UnchangedRefresh)->Unit(benchmark::kMicrosecond);

void BM_RefreshMainThreadCpu(benchmark::State& state)
{
    MessagesTab& tab = *g_tab;
    if (!tab.error.isEmpty()) {
        state.SkipWithError(qPrintable(tab.error));
        return;
    }
    const qsizetype widgetsBefore = QApplication::allWidgets().size();
    qint64 cpu = 0;
    for (auto _ : state) {
        const QString checked = tab.hub->lastMessageChecked()->id;
        QEventLoop loop;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (tab.hub->lastMessageChecked()->id != checked)
                loop.quit();
        });
        QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
        const qint64 start = threadCpuNs();
        tab.hub->dispatchMessageFetch(false);
        poll.start();
        loop.exec();
        const qint64 spent = threadCpuNs() - start;
        cpu += spent;
        state.SetIterationTime(double(spent) / 1e9);
    }
    state.counters["widgets_made"] = double(QApplication::allWidgets().size() - widgetsBefore);
}
BENCHMARK(BM_RefreshMainThreadCpu)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_NewSms(benchmark::State& state)
{
    MessagesTab& tab = *g_tab;
    if (!tab.error.isEmpty()) {
        state.SkipWithError(qPrintable(tab.error));
        return;
    }
    tab.home->selectStackType(state.range(0) == 1 ? MessageStackType::RECENT : MessageStackType::SENDERS);
    drain();
    const QList<Message> base = tab.scraped();
    QList<Message> withNew = base;
    withNew.prepend(message(QStringLiteral("Zephyr"), QStringLiteral("Zephyr: 771204 is your code."),
                            QDateTime::currentDateTimeUtc()));
    qint64 made = 0;
    for (auto _ : state) {
        state.PauseTiming();
        tab.hub->groupMessages(base);
        tab.hub->setMessages(MessagesTab::published(base));
        drain();
        const qsizetype before = QApplication::allWidgets().size();
        state.ResumeTiming();
        tab.hub->groupMessages(withNew);
        tab.hub->setMessages(MessagesTab::published(withNew));
        settleLayouts();
        state.PauseTiming();
        made += QApplication::allWidgets().size() - before;
        state.ResumeTiming();
    }
    state.counters["widgets_made"] = benchmark::Counter(double(made), benchmark::Counter::kAvgIterations);
    tab.home->selectStackType(MessageStackType::SENDERS);
    tab.hub->groupMessages(base);
    tab.hub->setMessages(MessagesTab::published(base));
    drain();
}
BENCHMARK(BM_NewSms)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_OpenConversation(benchmark::State& state)
{
    MessagesTab& tab = *g_tab;
    if (!tab.error.isEmpty()) {
        state.SkipWithError(qPrintable(tab.error));
        return;
    }
    RequestViewModel hub;
    QList<Message> bank;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 0; i < 300; ++i)
        bank << message(QStringLiteral("Bankly"),
                        QStringLiteral("Bankly: your code is %1. Visit https://bankly.example/v/%1 to confirm.").arg(200000 + i),
                        now.addSecs(-60LL * i));
    hub.groupMessages(bank);
    SMSSender sender;
    for (const SMSSender& s : hub.senders())
        if (s.name == QStringLiteral("Bankly"))
            sender = s;
    NumbersEnvironment env;
    env.requestVM = &hub;
    env.copyVM = &tab.copy;
    PhoneWindow window;
    auto* page = new ConversationView(env);
    window.setRootView(page);
    window.show();
    drain();
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        hub.setSelectedConversation(sender);
        hub.setConversation_isPresented(true);
        settleLayouts();
        window.repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        rows = page->list()->madeRowCount();
        state.PauseTiming();
        hub.setConversation_isPresented(false);
        drain();
        state.ResumeTiming();
    }
    state.counters["messages"] = double(page->messages().size());
    state.counters["rows_made"] = rows;
}
BENCHMARK(BM_OpenConversation)->UseManualTime()->Unit(benchmark::kMillisecond);

// The process's anonymous resident memory, in kB, once the allocator has handed back what it can.
qint64 anonymousKb()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("RssAnon:"))
            return line.mid(8).trimmed().split(' ').first().toLongLong();
    return 0;
}

void BM_ArrivingSms(benchmark::State& state)
{
    MessagesTab& tab = *g_tab;
    if (!tab.error.isEmpty()) {
        state.SkipWithError(qPrintable(tab.error));
        return;
    }
    constexpr int kArriving = 500;
    constexpr int kFirstScreenful = 30;
    tab.home->selectStackType(state.range(0) == 1 ? MessageStackType::RECENT : MessageStackType::SENDERS);
    drain();
    const QList<Message> base = tab.scraped();
    SMSSender pictured;
    for (const Message& m : base)
        if (m.sender.icon)
            pictured = m.sender;
    if (!pictured.icon) {
        state.SkipWithError("no sender with a picture");
        return;
    }
    double perSms = 0;
    qint64 firstScreenful = 0;
    qsizetype widgetsAdded = 0;
    for (auto _ : state) {
        const qsizetype widgetsBefore = QApplication::allWidgets().size();
        QList<Message> list = base;
        QDateTime at = QDateTime::currentDateTimeUtc();
        qint64 afterFirst = 0;
        for (int i = 1; i <= kArriving; ++i) {
            Message m = message(pictured.name, QStringLiteral("%1: %2 is your code.").arg(pictured.name).arg(100000 + i),
                                at.addSecs(i));
            m.sender = pictured;
            list.prepend(m);
            tab.hub->groupMessages(list);
            tab.hub->setMessages(MessagesTab::published(list));
            drain();
            if (i == 1)  // the picture, once, into the cache
                spinUntil([] { return false; }, 300);
            if (i == kFirstScreenful)
                afterFirst = anonymousKb();
        }
        drain();
        const qint64 atEnd = anonymousKb();
        firstScreenful = afterFirst;
        perSms = double(atEnd - afterFirst) / (kArriving - kFirstScreenful);
        widgetsAdded = QApplication::allWidgets().size() - widgetsBefore;
    }
    state.counters["first_screenful_kb"] = double(firstScreenful);
    state.counters["kb_per_sms"] = perSms;
    state.counters["widgets_added"] = double(widgetsAdded);
    tab.home->selectStackType(MessageStackType::SENDERS);
    tab.hub->groupMessages(base);
    tab.hub->setMessages(MessagesTab::published(base));
    drain();
}
BENCHMARK(BM_ArrivingSms)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_IdleTab(benchmark::State& state)
{
    MessagesTab& tab = *g_tab;
    if (!tab.error.isEmpty()) {
        state.SkipWithError(qPrintable(tab.error));
        return;
    }
    constexpr int kIdleMs = 30'000;
    double percent = 0;
    int reads = 0;
    for (auto _ : state) {
        const qsizetype before = tab.server.requests().size();
        QEventLoop loop;
        QTimer::singleShot(kIdleMs, &loop, &QEventLoop::quit);
        QElapsedTimer wall;
        wall.start();
        const qint64 start = processCpuNs();
        loop.exec();
        const qint64 cpu = processCpuNs() - start;
        percent = 100.0 * double(cpu) / double(wall.nsecsElapsed());
        reads = int(tab.server.requests().size() - before);
        state.SetIterationTime(double(cpu) / 1e9);
    }
    state.counters["cpu_percent"] = percent;
    state.counters["page_reads"] = reads;
}
BENCHMARK(BM_IdleTab)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    animation::setEnabled(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    {
        MessagesTab tab;
        if (!tab.error.isEmpty())
            std::fprintf(stderr, "bench_messages: %s\n", qPrintable(tab.error));
        g_tab = &tab;
        benchmark::RunSpecifiedBenchmarks();
        g_tab = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
