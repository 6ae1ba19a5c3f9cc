// What a mail body costs the main thread: the body handed to the mail's HTML view until it is on
// show and laid out to its end, for bodies built to hold up or crash a text layout (tables nested
// deep, in the open or hidden in style text), for a body that fits every bound with all its tables
// kept, and for an ordinary newsletter. The time is the main thread's own CPU time (the body is
// read on the global queue meanwhile, and waiting for it costs the main thread nothing);
// "ready_ms" is the wall time until the page was on show, "work" the units of layout work the
// bound counted for the page as shown (platform/HtmlRichText.h: about 10 µs each).
//
//   bench_mailbody                              the view as it is
//   bench_mailbody --benchmark_filter=Unbounded  the same bodies given to a text browser as they
//                                               come, on the main thread (what the view did before;
//                                               tables 20 and more deep and the 4,000-deep bodies,
//                                               which take minutes or crash, are left out)

#include "BenchSupport.h"
#include "platform/HtmlRichText.h"
#include "support/MailBodies.h"
#include "ui/text/HTMLWebView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextBrowser>
#include <QTimer>

#include <ctime>
#include <functional>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::function<QString()> body;
    bool unboundedTooSlow;  // minutes, or a crash, in a browser given the body as it comes
};

const std::vector<Case>& cases()
{
    static const std::vector<Case> all{
        {"tables nested 16 deep", [] { return mailbodies::nestedTables(16); }, false},
        {"tables nested 18 deep", [] { return mailbodies::nestedTables(18); }, false},
        {"tables nested 20 deep", [] { return mailbodies::nestedTables(20); }, true},
        {"tables nested 24 deep", [] { return mailbodies::nestedTables(24); }, true},
        {"tables nested 4000 deep", [] { return mailbodies::nestedTables(4000); }, true},
        {"a 2 MB body", [] { return mailbodies::largeBody(2 * 1024 * 1024); }, false},
        {"a newsletter of 12 stories", [] { return mailbodies::newsletter(12); }, false},
        {"a short mail", [] { return QStringLiteral("<h2>Welcome aboard</h2><p>Your code is <b>482913</b>.</p>"); }, false},
        {"tables 16 deep in style text", [] { return mailbodies::styleSmuggledTables(mailbodies::StyleRoute::InStyle, 16); }, false},
        {"tables 18 deep in style text", [] { return mailbodies::styleSmuggledTables(mailbodies::StyleRoute::InStyle, 18); }, false},
        {"tables 4000 deep in style text", [] { return mailbodies::styleSmuggledTables(mailbodies::StyleRoute::InStyle, 4000); }, true},
        {"tables 16 deep in an SVG's style text", [] { return mailbodies::styleSmuggledTables(mailbodies::StyleRoute::InSvgStyle, 16); }, false},
        {"tables 16 deep in style text below 70 divs", [] { return mailbodies::styleSmuggledTables(mailbodies::StyleRoute::StyleBelowDepth, 16); }, false},
        {"9.6 kB of paragraphs in 7 tables", [] { return mailbodies::paragraphsInSevenTables(); }, false},
    };
    return all;
}

double mainThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs the event loop for `ms` without spinning.
void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until the main thread has had nothing to do for a while: what is left of
// the layout is done, in the steps the text layout takes it in.
void settle()
{
    for (int quiet = 0; quiet < 3;) {
        const double before = mainThreadCpuMs();
        idleFor(60);
        quiet = mainThreadCpuMs() - before < 0.5 ? quiet + 1 : 0;
    }
}

struct Host {
    QWidget window;
    Host()
    {
        window.resize(358, 600);
        window.show();
        settle();
    }
};

void BM_MailBody(benchmark::State& state)
{
    const Case& c = cases().at(static_cast<size_t>(state.range(0)));
    state.SetLabel(c.name);
    const QString body = c.body();
    double readyMs = 0;
    for (auto _ : state) {
        Host host;
        auto* view = new HTMLWebView(QString(), &host.window);
        view->setGeometry(host.window.rect());
        view->show();
        QEventLoop wait;
        QObject::connect(view, &HTMLWebView::loaded, &wait, &QEventLoop::quit);
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        wait.exec();
        settle();

        QElapsedTimer wall;
        const double before = mainThreadCpuMs();
        wall.start();
        view->setHtmlString(body);
        wait.exec();  // blocks until the page is on show
        readyMs = double(wall.elapsed());
        view->repaint();
        settle();
        const double spent = mainThreadCpuMs() - before;
        state.SetIterationTime(spent / 1e3);
        if (view->isLoading())
            state.SkipWithError("the page was not ready within a minute");
    }
    state.counters["ready_ms"] = readyMs;
    state.counters["work"] = platform::html::boundForRichText(body).layoutWork;
}

void BM_MailBodyUnbounded(benchmark::State& state)
{
    const Case& c = cases().at(static_cast<size_t>(state.range(0)));
    state.SetLabel(c.name);
    if (c.unboundedTooSlow) {
        state.SkipWithError("left out: minutes, or a crash");
        return;
    }
    const QString body = c.body();
    for (auto _ : state) {
        Host host;
        auto* browser = new QTextBrowser(&host.window);
        browser->setGeometry(host.window.rect());
        browser->show();
        settle();
        const double before = mainThreadCpuMs();
        browser->setHtml(body);
        browser->repaint();
        settle();
        state.SetIterationTime((mainThreadCpuMs() - before) / 1e3);
    }
}

}  // namespace

BENCHMARK(BM_MailBody)->DenseRange(0, 13)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailBodyUnbounded)->DenseRange(0, 13)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
