// Parsing and message extraction on generated number pages of 10, 100 and 1000 messages; parsing
// of pages that nest elements the tree builder never closes on its own (ruby and option tags,
// the second website's number blocks inside <rt>, runs of <div> after prefixes that once hid them
// from the nesting count); the SMS text helpers on 16 kB texts.
//
//   bench_scraping --benchmark_filter=Parse
//   bench_scraping --benchmark_filter='Nested|Helper|TimeTexts'   (Nested takes in PrefixedNesting)
//
// Besides time and throughput, the parse and parse+extraction benchmarks report memory, measured
// on a thread of its own: the peak allocated while one page is parsed (and its messages
// extracted), the parser's pools included ("peak_bytes", and over the page size
// "peak_over_page"); what the thread keeps for its next page once the page is done
// ("kept_bytes"); and the peak allocated on top of that for a second page ("warm_peak_bytes").

#include "core/StringEx.h"
#include "numbers/ScrapingUtils.h"
#include "numbers/TPNService.h"
#include "platform/HtmlDocument.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <malloc.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <optional>
#include <thread>

// ---- Allocation tracking ------------------------------------------------------------------------
//
// The HTML parser allocates with malloc, Qt's containers with malloc, and the standard library's
// operator new ends in malloc too, so replacing operator new would miss most of a parse. Instead
// this binary defines the malloc family itself: the dynamic linker resolves every library's
// malloc/free (libmodest, Qt, libstdc++) to these, and they forward to glibc's own entry points
// (__libc_malloc & co.). While tracking is on, each block's usable size is added on allocation
// and taken off on release, and the highest running total is the peak. Frees of blocks that were
// allocated before tracking started take the total below zero rather than being ignored, so the
// figure is the peak of net new memory during the measured call, never an overestimate of it.
// (mallinfo2() only gives the current total, and VmHWM in /proc is a whole-process high-water
// mark that never comes down between runs, so neither can give a per-call peak.) When tracking is
// off the hooks cost one relaxed atomic load.

extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* block, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* block);
}

namespace {

std::atomic<bool> g_tracking{false};
std::atomic<long long> g_current{0};
std::atomic<long long> g_peak{0};

void noteAllocated(void* block)
{
    if (!block || !g_tracking.load(std::memory_order_relaxed))
        return;
    const auto size = static_cast<long long>(malloc_usable_size(block));
    const long long now = g_current.fetch_add(size, std::memory_order_relaxed) + size;
    long long peak = g_peak.load(std::memory_order_relaxed);
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
}

void noteReleased(void* block)
{
    if (!block || !g_tracking.load(std::memory_order_relaxed))
        return;
    g_current.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
}

// What one page costs in memory, from a thread of its own (so nothing made for an earlier page
// is counted as already there): the peak of net allocation while the page is parsed and read,
// the thread's parser and its pools included; what the thread still holds afterwards for its
// next page; and the peak of net allocation while a second page is done on the same thread.
struct Memory {
    long long peak = 0;
    long long kept = 0;
    long long warmPeak = 0;
};

template <class Work>
Memory memoryOf(Work&& work)
{
    Memory figures;
    std::thread thread([&] {
        g_current.store(0);
        g_peak.store(0);
        g_tracking.store(true);
        work();
        figures.peak = g_peak.load();
        figures.kept = g_current.load();
        g_current.store(0);
        g_peak.store(0);
        work();
        figures.warmPeak = g_peak.load();
        g_tracking.store(false);
    });
    thread.join();
    return figures;
}

}  // namespace

extern "C" {
void* malloc(size_t size) noexcept
{
    void* block = __libc_malloc(size);
    noteAllocated(block);
    return block;
}

void* calloc(size_t count, size_t size) noexcept
{
    void* block = __libc_calloc(count, size);
    noteAllocated(block);
    return block;
}

void* realloc(void* block, size_t size) noexcept
{
    noteReleased(block);
    void* moved = __libc_realloc(block, size);
    if (moved)
        noteAllocated(moved);
    else if (size != 0)
        noteAllocated(block);  // failed: the old block is still there
    return moved;
}

void free(void* block) noexcept
{
    noteReleased(block);
    __libc_free(block);
}

void* memalign(size_t alignment, size_t size) noexcept
{
    void* block = __libc_memalign(alignment, size);
    noteAllocated(block);
    return block;
}

void* aligned_alloc(size_t alignment, size_t size) noexcept
{
    return memalign(alignment, size);
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept
{
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0)
        return 22;  // EINVAL
    void* block = memalign(alignment, size);
    if (!block)
        return 12;  // ENOMEM
    *result = block;
    return 0;
}
}

// ---- Generated pages --------------------------------------------------------------------------

namespace {

constexpr std::array kSenders = {"Bankly", "Parcelo", "Zentro", "Loopa", "Fitmo", "Rydr", "Gramly", "Nimbus Pay",
                                 "Quillo", "55501"};

constexpr std::array kContents = {
    "Your %1 verification code is %2. It expires in 10 minutes. Never share it with anyone.",
    "%1: parcel 7Q-%2 is out for delivery today between 14:00 &amp; 16:00.",
    "%1 code: %2",
    "%1: %2 is your login code. Don&#39;t recognise this request? Ignore this message.",
    "%1 &lt;3 Your sign-in code is %2",
    "Your code: %2<br>Reply STOP to end messages from %1",
    "%1: your driver is arriving in a silver hatchback (ZX-%2).",
    "G-%2 is your %1 confirmation code.",
    "%1: payment of $12.40 to Caf&eacute; Lumen approved. Ref %2.",
};

QByteArray pageHead()
{
    QByteArray html = R"(<!DOCTYPE html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <meta name="viewport" content="width=device-width, initial-scale=1">
  <meta name="robots" content="noindex">
  <meta name="description" content="Receive SMS online with this free temporary number. Messages appear on this page.">
  <title>+1 555 010 0001 &ndash; Receive SMS Online | SMS24</title>
  <link rel="canonical" href="/en/countries/united-states/15550100001">
  <link rel="icon" href="/static/favicon.ico">
  <link rel="preconnect" href="https://cdn.example.net">
  <link rel="stylesheet" href="/static/css/site.min.css?v=3.2.1">
  <style>
)";
    for (int i = 0; i < 40; ++i) {
        html += QByteArray("    .u-") + QByteArray::number(i)
            + " { margin: " + QByteArray::number(i % 6) + "px " + QByteArray::number(i % 4)
            + "px; padding: .25rem .5rem; color: rgba(33, 37, 41, .85); border-radius: .25rem; }\n";
    }
    html += R"(  </style>
  <script>
    window.siteConfig = { lang: "en", number: "15550100001", page: 1, refreshSeconds: 60, ads: false };
    (function () {
      var theme = localStorage.getItem("theme");
      if (theme === "dark" && window.matchMedia && 1 < 2) { document.documentElement.dataset.theme = "dark"; }
    })();
  </script>
</head>
<body>
  <nav class="navbar navbar-expand-lg navbar-dark bg-primary">
    <div class="container">
      <a class="navbar-brand fw-bold" href="/en">SMS24</a>
      <button class="navbar-toggler" type="button" data-bs-toggle="collapse" data-bs-target="#mainNav" aria-controls="mainNav" aria-expanded="false" aria-label="Toggle navigation"><span class="navbar-toggler-icon"></span></button>
      <div class="collapse navbar-collapse" id="mainNav">
        <ul class="navbar-nav ms-auto">
          <li class="nav-item"><a class="nav-link" href="/en">Countries</a></li>
          <li class="nav-item"><a class="nav-link" href="/en/faq">FAQ</a></li>
          <li class="nav-item"><a class="nav-link" href="/en/blog">Blog</a></li>
          <li class="nav-item dropdown">
            <a class="nav-link dropdown-toggle" href="#" role="button" data-bs-toggle="dropdown">English</a>
            <ul class="dropdown-menu">
)";
    for (const char* language : {"de", "fr", "es", "it", "nl", "pl", "pt", "sv", "fi", "da"}) {
        html += QByteArray("              <li><a class=\"dropdown-item\" href=\"/") + language + "\">"
            + QByteArray(language).toUpper() + "</a></li>\n";
    }
    html += R"(            </ul>
          </li>
        </ul>
      </div>
    </div>
  </nav>
  <div class="container py-4">
    <nav aria-label="breadcrumb">
      <ol class="breadcrumb">
        <li class="breadcrumb-item"><a href="/en">Countries</a></li>
        <li class="breadcrumb-item"><a href="/en/countries/united-states">United States</a></li>
        <li class="breadcrumb-item active" aria-current="page">+1 555 010 0001</li>
      </ol>
    </nav>
    <div class="d-flex align-items-center justify-content-between flex-wrap gap-2 mb-4">
      <h1 class="h3 m-0">+1 555 010 0001</h1>
      <button class="btn btn-outline-primary btn-sm copy-btn" type="button" data-copy="+15550100001">Copy number</button>
    </div>
    <div class="alert alert-info small" role="alert">This page refreshes every minute. Messages older than 7 days are removed.</div>
    <div class="row">
      <div class="col-lg-8" id="messages">
)";
    return html;
}

QByteArray pageTail()
{
    QByteArray html = R"(        <nav aria-label="Message pages">
          <ul class="pagination justify-content-center">
            <li class="page-item active" aria-current="page"><span class="page-link">1</span></li>
            <li class="page-item"><a class="page-link" href="/en/countries/united-states/15550100001/2">2</a></li>
            <li class="page-item"><a class="page-link" href="/en/countries/united-states/15550100001/2">Older &raquo;</a></li>
          </ul>
        </nav>
      </div>
      <aside class="col-lg-4 d-none d-lg-block">
        <div class="card shadow-sm">
          <div class="card-body">
            <h2 class="h6">Other United States numbers</h2>
            <ul class="list-unstyled small m-0">
)";
    for (int i = 2; i < 42; ++i) {
        const QByteArray digits = QByteArray::number(100 + i).right(2);
        html += "              <li class=\"d-flex justify-content-between\"><a href=\"/en/countries/united-states/155501000"
            + digits + "\">+1 555 010 00" + digits + "</a><span class=\"text-muted\">" + QByteArray::number(i % 9 + 1)
            + " min ago</span></li>\n";
    }
    html += R"(            </ul>
          </div>
        </div>
      </aside>
    </div>
  </div>
  <footer class="footer bg-dark text-light py-5">
    <div class="container">
      <div class="row">
)";
    for (const char* column : {"Product", "Company", "Resources", "Legal"}) {
        html += QByteArray("        <div class=\"col-6 col-md-3\"><h3 class=\"h6\">") + column
            + "</h3><ul class=\"list-unstyled\">\n";
        for (int i = 0; i < 6; ++i) {
            html += QByteArray("          <li><a class=\"link-light\" href=\"/en/") + QByteArray(column).toLower() + "/"
                + QByteArray::number(i) + "\">" + column + " link " + QByteArray::number(i) + "</a></li>\n";
        }
        html += "        </ul></div>\n";
    }
    html += R"(      </div>
      <p class="small text-secondary">&copy; 2026 SMS24 &middot; Example Hosting Co. Numbers are public: never use them for anything private.</p>
    </div>
  </footer>
  <script src="/static/js/bundle.min.js?v=3.2.1" defer></script>
  <script>
    document.querySelectorAll(".copy-btn").forEach(function (b) {
      b.addEventListener("click", function () { navigator.clipboard.writeText(b.dataset.copy); });
    });
    var timer = setTimeout(function () {
      if (document.visibilityState === "visible" && timer > 0) { location.reload(); }
    }, 60000);
)";
    for (int i = 0; i < 20; ++i) {
        html += "    window.dataLayer = window.dataLayer || []; window.dataLayer.push({ event: \"view\", slot: "
            + QByteArray::number(i) + ", value: " + QByteArray::number(i * 37 % 101) + " });\n";
    }
    html += R"(  </script>
</body>
</html>
)";
    return html;
}

QByteArray messageHtml(int i)
{
    const QString sender = QString::fromLatin1(kSenders[static_cast<size_t>(i) % kSenders.size()]);
    const QString code = QString::number(100000 + (i * 7919) % 900000);
    const QString content =
        QString::fromLatin1(kContents[static_cast<size_t>(i) % kContents.size()]).arg(sender, code);
    const int seconds = 86400 - 1 - i * 37 % 86400;
    const QString created = QStringLiteral("2026-12-01T%1:%2:%3.%4Z")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'))
                                .arg(i * 104729 % 1000000, 6, 10, QLatin1Char('0'));
    const QString senderHtml = i % 3 == 0
        ? QStringLiteral("<span class=\"text-muted\">From:</span> <strong>%1</strong>").arg(sender)
        : QStringLiteral("From: %1").arg(sender);
    return QStringLiteral(R"(        <div class="shadow-sm bg-light rounded border-start border-info border-5">
          <div class="d-flex justify-content-between align-items-start">
            <div class="mb-1">%1</div>
            <span class="badge bg-secondary">SMS</span>
          </div>
          <div class="placeholder text-break">%2</div>
          <div class="mt-3" data-created="%3">
            <small class="text-muted">%4 minutes ago</small>
          </div>
        </div>
)")
        .arg(senderHtml, content, created, QString::number(i + 1))
        .toUtf8();
}

QByteArray numberPage(int messages)
{
    QByteArray html = pageHead();
    for (int i = 0; i < messages; ++i)
        html += messageHtml(i);
    html += pageTail();
    return html;
}

struct Extracted {
    qsizetype messages = 0;
    qsizetype textBytes = 0;
};

Extracted extract(const platform::html::Element& root)
{
    Extracted result;
    for (const ScrapingUtils::ScrapedMessage& message : ScrapingUtils::scrapeMessages(root)) {
        result.textBytes += message.sender.size() + message.content.size() + (message.time ? message.time->size() : 0);
        ++result.messages;
    }
    return result;
}

// What the numbers hub does with a fetched number page: parse, then the messages' senders,
// contents and times in one pass.
Extracted parseAndExtract(const QByteArray& page)
{
    const auto document = platform::html::Document::parse(page);
    if (!document)
        return {};
    return extract(document->root());
}

void reportThroughput(benchmark::State& state, const QByteArray& page, int messages)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * page.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * messages);
    state.counters["page_bytes"] = static_cast<double>(page.size());
}

void reportMemory(benchmark::State& state, const QByteArray& page, const Memory& memory)
{
    state.counters["peak_bytes"] = static_cast<double>(memory.peak);
    state.counters["peak_over_page"] = static_cast<double>(memory.peak) / static_cast<double>(page.size());
    state.counters["kept_bytes"] = static_cast<double>(memory.kept);
    state.counters["warm_peak_bytes"] = static_cast<double>(memory.warmPeak);
}

void BM_Parse(benchmark::State& state)
{
    const int messages = static_cast<int>(state.range(0));
    const QByteArray page = numberPage(messages);
    for (auto _ : state) {
        auto document = platform::html::Document::parse(page);
        benchmark::DoNotOptimize(document);
    }
    reportThroughput(state, page, messages);
    reportMemory(state, page, memoryOf([&] {
        auto document = platform::html::Document::parse(page);
        benchmark::DoNotOptimize(document);
    }));
}

void BM_ParseAndExtract(benchmark::State& state)
{
    const int messages = static_cast<int>(state.range(0));
    const QByteArray page = numberPage(messages);
    if (parseAndExtract(page).messages != messages) {
        state.SkipWithError("the generated page does not give the expected messages");
        return;
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(parseAndExtract(page));
    reportThroughput(state, page, messages);
    reportMemory(state, page, memoryOf([&] { benchmark::DoNotOptimize(parseAndExtract(page)); }));
}

// The extraction alone on an already parsed page: the share of the work that is ours.
void BM_ExtractOnly(benchmark::State& state)
{
    const int messages = static_cast<int>(state.range(0));
    const QByteArray page = numberPage(messages);
    const auto document = platform::html::Document::parse(page);
    const platform::html::Element root = document->root();
    for (auto _ : state)
        benchmark::DoNotOptimize(extract(root));
    reportThroughput(state, page, messages);
}


// ---- Pages nested through elements that close only in some contexts ------------------------------

QByteArray repeated(const QByteArray& unit, qsizetype bytes)
{
    QByteArray page;
    page.reserve(bytes + unit.size());
    while (page.size() < bytes)
        page += unit;
    return page;
}

// The second website's country page with every number block opened inside an <rt> of its own.
QByteArray nestedNumberBlocks(qsizetype bytes)
{
    return repeated("<rt class=\"col-sm-6 col-md-4 col-lg-3 col-xs-12\"><span class=\"info-box-number\">"
                    "+1 555 0100 200</span>",
                    bytes);
}

QByteArray nestedPage(int kind, qsizetype bytes)
{
    switch (kind) {
    case 0:
        return repeated("<rt>", bytes);
    case 1:
        return repeated("<option><rt>", bytes);
    case 2:
        return repeated("<optgroup>", bytes);
    default:
        return repeated("<div>", bytes);
    }
}

// Arguments: the kind (0 <rt>, 1 <option><rt>, 2 <optgroup>, 3 <div> for comparison) and the
// page size in kB.
void BM_NestedParse(benchmark::State& state)
{
    const QByteArray page = nestedPage(static_cast<int>(state.range(0)), state.range(1) * 1000);
    for (auto _ : state) {
        auto document = platform::html::Document::parse(page);
        benchmark::DoNotOptimize(document);
    }
    reportThroughput(state, page, 0);
}

// Prefixes that once hid what follows from the nesting count (each took the markup after it for
// text the tree builder never sees as such), before pages of nothing but <div>.
constexpr std::array<const char*, 6> kNestingPrefixes = {
    "",
    "<svg><head><title><plaintext></title>",
    "<math><p><title><plaintext></title>",
    "<svg><font color=red><title><plaintext></title>",
    "<select><title></select>",
    "<math><annotation-xml encoding=\"text/html\"><title><plaintext></title>",
};

// Arguments: the prefix (index into kNestingPrefixes) and the size in kB of the <div> run after it.
void BM_PrefixedNesting(benchmark::State& state)
{
    const QByteArray page = kNestingPrefixes[static_cast<size_t>(state.range(0))] + repeated("<div>", state.range(1) * 1000);
    for (auto _ : state) {
        auto document = platform::html::Document::parse(page);
        benchmark::DoNotOptimize(document);
    }
    reportThroughput(state, page, 0);
}

// The second website's number parse over nested <rt class="col-sm-6 ..."> blocks, by page size in kB.
void BM_NestedNumberBlocks(benchmark::State& state)
{
    const QString page = QString::fromUtf8(nestedNumberBlocks(state.range(0) * 1000));
    for (auto _ : state)
        benchmark::DoNotOptimize(TPNService::parseNumbers(page));
    reportThroughput(state, page.toUtf8(), 0);
}

// ---- SMS text helpers on 16 kB texts ------------------------------------------------------------

QString helperText(int kind)
{
    switch (kind) {
    case 0:
        return QStringLiteral("123a").repeated(4096);
    case 1:
        return QStringLiteral("http://a") + QString(16000, u')');
    case 3:
        return QString(16000, u'+');
    default:
        return QStringLiteral("1x").repeated(8000) + QStringLiteral("min");
    }
}

// Arguments: 0 digitRuns over "123a" x 4096, 1 firstLink over "http://a" and 16,000 ")", 2
// relativeTimeToDate over "1x" x 8000 + "min", 3 digitRuns over 16,000 "+".
void BM_Helper(benchmark::State& state)
{
    const int kind = static_cast<int>(state.range(0));
    const QString text = helperText(kind);
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    for (auto _ : state) {
        if (kind == 0 || kind == 3)
            benchmark::DoNotOptimize(StringEx::digitRuns(text, 3));
        else if (kind == 1)
            benchmark::DoNotOptimize(StringEx::firstLink(text));
        else
            benchmark::DoNotOptimize(StringEx::relativeTimeToDate(text, now));
    }
}

// The second website's message parse: 20 messages, each with a 16 kB time text.
void BM_TimeTexts(benchmark::State& state)
{
    QString page;
    const QString time = QStringLiteral("1x").repeated(8000) + QStringLiteral("min");
    for (int i = 0; i < 20; ++i) {
        page += QStringLiteral("<div class=\"direct-chat-msg left\"><span class=\"direct-chat-name\">Orbly</span>"
                               "<span class=\"timeago direct-chat-timestamp pull-left\">%1</span>"
                               "<div class=\"direct-chat-text\">code %2</div></div>")
                    .arg(time)
                    .arg(i);
    }
    TPNService service;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(service.parseMessages(page, now));
}

}  // namespace

BENCHMARK(BM_Parse)->Unit(benchmark::kMicrosecond)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_ParseAndExtract)->Unit(benchmark::kMicrosecond)->Arg(10)->Arg(100)->Arg(1000);
BENCHMARK(BM_ExtractOnly)->Unit(benchmark::kMicrosecond)->Arg(10)->Arg(100)->Arg(1000);

BENCHMARK(BM_NestedParse)->Unit(benchmark::kMillisecond)->Args({0, 200})->Args({1, 300})->Args({2, 200})->Args({3, 250});
BENCHMARK(BM_PrefixedNesting)->Unit(benchmark::kMillisecond)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {100, 250}});
BENCHMARK(BM_NestedNumberBlocks)->Unit(benchmark::kMillisecond)->Arg(404)->Arg(808);
BENCHMARK(BM_Helper)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2)->Arg(3);
BENCHMARK(BM_TimeTexts)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
