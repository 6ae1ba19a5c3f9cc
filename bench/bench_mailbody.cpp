// What a mail body costs the main thread: the body handed to the mail details screen until it is
// on show and laid out to its end (colours of the appearance applied), for bodies built to hold up
// or crash a text layout (tables nested deep, in the open or hidden in style text), for a body
// that fits every bound with all its tables kept, and for an ordinary newsletter. The time is the
// main thread's own CPU time (the body is read on the global queue meanwhile, and waiting for it
// costs the main thread nothing); "ready_ms" is the wall time until the page was on show, "work"
// the units of layout work the bound counted for the page as shown (platform/HtmlRichText.h:
// about 10 µs each) and "us_per_unit" what a unit really cost.
//
// BM_MailBodyShape lays out generated shapes, each kind of element or text `count` times in the
// innermost cell of tables `depth` deep, in the light and the dark appearance: the figures the
// bound's cost of each kind is calibrated against. BM_MailBodyControls: bodies of words with
// control characters among their letters.
//
//   bench_mailbody                              the screen as it is
//   bench_mailbody --benchmark_filter=Unbounded  the same bodies given to a text browser as they
//                                               come, on the main thread (what the view did before;
//                                               tables 20 and more deep and the 4,000-deep bodies,
//                                               which take minutes or crash, are left out)

#include "BenchSupport.h"
#include "platform/HtmlRichText.h"
#include "support/MailBodies.h"
#include "core/Theme.h"
#include "mail/MailViewModels.h"
#include "mail_ui/MailDetailsView.h"
#include "platform/UserDefaults.h"
#include "ui/navigation/PhoneWindow.h"
#include "ui/text/HTMLWebView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTimer>

#include <ctime>
#include <functional>
#include <memory>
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
        {"300 rows of a cell, then a row of 300 cells", [] {
             return QStringLiteral("<table>") + QStringLiteral("<tr><td>y</td></tr>").repeated(300) + QStringLiteral("<tr>") +
                    QStringLiteral("<td>z</td>").repeated(300) + QStringLiteral("</tr></table>");
         }, true},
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

// The mail details screen in a phone-sized window, showing a short mail at first.
struct Screen {
    QTemporaryDir home;
    std::unique_ptr<MailServiceViewModel> mails;
    std::unique_ptr<MailDetailsView> details;
    int shown = 0;

    explicit Screen(Appearance look)
    {
        setAppearance(look);
        platform::UserDefaults::setStandardPath(home.filePath(QStringLiteral("defaults.json")));
        mails = std::make_unique<MailServiceViewModel>();
        details = std::make_unique<MailDetailsView>(mails.get());
        details->resize(PhoneWindow::kPhoneSize);
        show(QStringLiteral("<h2>Welcome aboard</h2><p>Your code is <b>482913</b>.</p>"));
        details->show();
        settle();
    }
    ~Screen()
    {
        details.reset();
        setAppearance(Appearance::Light);
    }

    // Shows a mail with `body`; returns once it is on show (false: not within a minute).
    bool show(const QString& body)
    {
        MailInfo mail;
        mail.id = QStringLiteral("m%1").arg(++shown);
        mail.subject = QStringLiteral("Your weekly digest");
        mail.created_at = QStringLiteral("2024-05-01T07:03:00+0000");
        mail.sender = Sender{QStringLiteral("s"), QStringLiteral("Larch Post"), QStringLiteral("post@larch.example")};
        mail.has_html = true;
        mail.content = body;
        mails->setSelectedMail(mail);
        QEventLoop wait;
        QObject::connect(details->body(), &HTMLWebView::loaded, &wait, &QEventLoop::quit);
        QTimer::singleShot(60000, &wait, &QEventLoop::quit);
        details->loadSelectedMail();
        if (details->body()->isLoading())
            wait.exec();
        return !details->body()->isLoading();
    }
};

// Shows `body` on the screen once per iteration and reports what it cost the main thread.
void measureBody(benchmark::State& state, const QString& body, Appearance look = Appearance::Light)
{
    double readyMs = 0;
    double spentMs = 0;
    for (auto _ : state) {
        Screen screen(look);
        QElapsedTimer wall;
        const double before = mainThreadCpuMs();
        wall.start();
        const bool ready = screen.show(body);
        readyMs = double(wall.elapsed());
        screen.details->repaint();
        settle();
        const double spent = mainThreadCpuMs() - before;
        spentMs += spent;
        state.SetIterationTime(spent / 1e3);
        if (!ready)
            state.SkipWithError("the page was not ready within a minute");
    }
    const double work = platform::html::boundForRichText(body).layoutWork;
    state.counters["ready_ms"] = readyMs;
    state.counters["work"] = work;
    state.counters["us_per_unit"] = work > 0 ? spentMs * 1e3 / double(state.iterations()) / work : 0;
}

void BM_MailBody(benchmark::State& state)
{
    const Case& c = cases().at(static_cast<size_t>(state.range(0)));
    state.SetLabel(c.name);
    measureBody(state, c.body());
}

// The kinds of element and text laid out by the shapes, each as it stands in the body.
struct Kind {
    const char* name;
    QString (*body)(int depth, int count);
};

QString fillers(const char* filler, int depth, int count)
{
    return mailbodies::fillersInTables(QString::fromLatin1(filler), depth, count);
}

const std::vector<Kind>& kinds()
{
    static const std::vector<Kind> all{
        {"<hr>", [](int d, int n) { return fillers("<hr>", d, n); }},
        {"<br>", [](int d, int n) { return fillers("<br>", d, n); }},
        {"<img width=10 height=10>", [](int d, int n) { return fillers("<img width=10 height=10>", d, n); }},
        {"<p></p>", [](int d, int n) { return fillers("<p></p>", d, n); }},
        {"<div></div>", [](int d, int n) { return fillers("<div></div>", d, n); }},
        {"<li></li>", [](int d, int n) { return fillers("<li></li>", d, n); }},
        {"line feeds in <pre>", [](int d, int n) {
             return fillers("\n", d, n).replace(QStringLiteral("Top"), QStringLiteral("<pre>Top")).replace(QStringLiteral("Bottom"), QStringLiteral("Bottom</pre>"));
         }},
        {"<b>x</b> runs", [](int d, int n) { return fillers("<b>x</b> ", d, n); }},
        {"<td></td>", [](int d, int n) {
             return fillers("<table><tr><td></td></tr></table>", d, n / 10);
         }},
    };
    return all;
}

// Args: kind, table depth, count, dark appearance.
void BM_MailBodyShape(benchmark::State& state)
{
    const Kind& kind = kinds().at(static_cast<size_t>(state.range(0)));
    const int depth = static_cast<int>(state.range(1));
    const int count = static_cast<int>(state.range(2));
    const bool dark = state.range(3) != 0;
    state.SetLabel(QStringLiteral("%1 x %2, %3 tables deep, %4").arg(QLatin1String(kind.name)).arg(count).arg(depth)
                       .arg(QLatin1String(dark ? "dark" : "light")).toStdString());
    measureBody(state, kind.body(depth, count), dark ? Appearance::Dark : Appearance::Light);
}

void shapeArgs(benchmark::internal::Benchmark* b)
{
    for (int kind = 0; kind < int(kinds().size()); ++kind)
        for (const int depth : {0, 4, 8})
            for (const int count : {2000, 8000})
                for (const int dark : {0, 1})
                    b->Args({kind, depth, count, dark});
}

// Words in table cells, with a control character after letters.
struct Controls {
    const char* name;
    int bytes;
    char16_t control;
    int every;
};

const std::vector<Controls>& controls()
{
    static const std::vector<Controls> all{
        {"9.5 kB of cells", 9500, 0, 1},
        {"9.5 kB of cells, U+000F after each letter", 9500, 0x0F, 1},
        {"8.5 kB of cells, 609 U+0001", 8500, 0x01, 10},
        {"9.5 kB of cells, U+007F after each letter", 9500, 0x7F, 1},
        {"9.5 kB of cells, U+0085 after each letter", 9500, 0x85, 1},
    };
    return all;
}

void BM_MailBodyControls(benchmark::State& state)
{
    const Controls& c = controls().at(static_cast<size_t>(state.range(0)));
    state.SetLabel(c.name);
    measureBody(state, mailbodies::wordsInCells(c.bytes, c.control ? QChar(c.control) : QChar(), c.every));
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

BENCHMARK(BM_MailBody)->DenseRange(0, 14)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailBodyShape)->Apply(shapeArgs)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailBodyControls)->DenseRange(0, 4)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MailBodyUnbounded)->DenseRange(0, 14)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::runBenchmarks(argc, argv);
}
