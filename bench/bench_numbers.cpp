// The number screens on the GUI thread, in a phone-sized window offscreen:
//
//   bench_numbers --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
//
// BM_SearchKeystroke  the first-run chooser with 200 countries (read by the numbers hub from the
//                     loopback sandbox): one character typed into, or taken out of, the search
//                     text; timed from the new text to the window repainted (the filter, the
//                     headers and rows shown and hidden, the layout, the paint). The target is
//                     4 ms. "paint_us" is the repaint's share; "rows_made" counts the rows made
//                     on the way, which only the first pass that brings a row into view makes.
// BM_NumberListShown  a country's number list getting its answer of 50 numbers; timed from the
//                     answer to the window repainted with the cards (rows made, placed, painted),
//                     with the flag and the signal icons drawn anew as for the first list of a run.
//                     The target is one frame (16.7 ms).

#include "BenchSupport.h"
#include "BenchSandbox.h"

#include "core/Constants.h"
#include "core/InternetViewModel.h"
#include "numbers/RequestViewModel.h"
#include "numbers_ui/ChoosePhoneView.h"
#include "numbers_ui/CountryList.h"
#include "numbers_ui/NumberCardView.h"
#include "numbers_ui/PhoneNumberView.h"
#include "platform/UserDefaults.h"
#include "ui/motion/Animation.h"
#include "ui/navigation/CustomNavigationView.h"
#include "ui/navigation/NavigationStack.h"
#include "ui/navigation/PhoneWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPixmapCache>
#include <QTemporaryDir>
#include <QThreadPool>

#include <memory>

using bench::drain;
using bench::perIteration;
using bench::settleLayouts;
using bench::spinUntil;

namespace {

constexpr int kCountries = 200;
constexpr int kNumbers = 50;
constexpr int kTimeoutMs = 10'000;

// The first website's country page listing `count` countries of the catalogue, by turns.
QByteArray countryPage(int count)
{
    QFile file(QStringLiteral(":/resources/countries.json"));
    file.open(QIODevice::ReadOnly);
    const QJsonArray catalogue = QJsonDocument::fromJson(file.readAll()).array();
    QByteArray page = "<html><body><div class='container-fluid mt-3 p-0'>";
    for (int i = 0; i < count; ++i) {
        const QString name = catalogue.at(i % catalogue.size()).toObject().value(QStringLiteral("name")).toString();
        page += QStringLiteral("<div class='col-sm-12 col-md-6 col-lg-4'><a href='/en/countries/c%1'>go</a>"
                               "<p class='placeholder h5'>%2</p></div>")
                    .arg(i)
                    .arg(name.toHtmlEscaped())
                    .toUtf8();
    }
    return page + "</div></body></html>";
}

struct Chooser {
    QTemporaryDir dir;
    sandbox::Sandbox server;
    std::unique_ptr<RequestViewModel> hub;
    std::unique_ptr<InternetViewModel> internet;
    State term{QString()};
    PhoneWindow window;
    ChoosePhoneView* view = nullptr;
    bool ready = false;

    Chooser()
    {
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        if (!server.start())
            return;
        server.setPage(QStringLiteral("/site1/en"), countryPage(kCountries));
        bench::useSandbox(server);
        hub = std::make_unique<RequestViewModel>();
        internet = std::make_unique<InternetViewModel>();
        internet->checkConnection();
        NumbersEnvironment env;
        env.requestVM = hub.get();
        env.internetVM = internet.get();
        view = new ChoosePhoneView(env, Binding<QString>::of(&term));
        auto* nav = new CustomNavigationView(
            view, QStringLiteral("Phone Code or Country..."), QStringLiteral("Select Country"), [] {},
            [](const QString&) {});
        window.setRootView(nav);
        window.show();
        ready = spinUntil([this] { return hub->countries().size() >= kCountries; }) &&
                spinUntil([this] { return view->countryList()->page() == CountryListView::Page::List; });
        drain();
    }

    ~Chooser()
    {
        hub.reset();
        QThreadPool::globalInstance()->waitForDone(kTimeoutMs);
    }
};

void BM_SearchKeystroke(benchmark::State& state)
{
    Chooser chooser;
    if (!chooser.ready) {
        state.SkipWithError("the countries did not arrive");
        return;
    }
    // Typing "united" one character at a time, then taking it back.
    const QString word = QStringLiteral("united");
    QStringList terms;
    for (int i = 1; i <= word.size(); ++i)
        terms << word.left(i);
    for (int i = word.size() - 1; i >= 0; --i)
        terms << word.left(i);
    const int madeBefore = chooser.view->countryList()->list()->madeRowCount();
    qint64 paint = 0;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        chooser.term.setValue(terms.at(step++ % terms.size()));
        settleLayouts();
        const qint64 filtered = timer.nsecsElapsed();
        chooser.window.repaint();
        const qint64 total = timer.nsecsElapsed();
        paint += total - filtered;
        state.SetIterationTime(double(total) / 1e9);
        drain();
    }
    state.counters["countries"] = double(chooser.hub->countries().size());
    state.counters["rows_made"] = chooser.view->countryList()->list()->madeRowCount() - madeBefore;
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_SearchKeystroke)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_NumberListShown(benchmark::State& state)
{
    Country country;
    country.name = QStringLiteral("United States");
    country.prefix = QStringLiteral("+1");
    country.format = QStringLiteral("+X XXX XXX XXXX");
    QList<PhoneNumber> numbers;
    for (int i = 0; i < kNumbers; ++i)
        numbers.append(PhoneNumber(QStringLiteral("+1 555 010 %1").arg(1000 + i)));
    qint64 paint = 0;
    for (auto _ : state) {
        PhoneWindow window;
        auto* stack = new NavigationStack(new QWidget, QStringLiteral("Select a country"));
        window.setRootView(stack);
        window.show();
        auto* view = new PhoneNumberView(NumbersEnvironment{}, Binding<std::optional<Country>>::constant(country), false);
        stack->push(view, QStringLiteral("UNITED STATES"));
        drain();
        QPixmapCache::clear();  // as for the first list of a run: the flag and the icons are drawn anew

        QElapsedTimer timer;
        timer.start();
        view->numbersArrived(numbers);
        settleLayouts();
        const qint64 shown = timer.nsecsElapsed();
        window.repaint();
        const qint64 total = timer.nsecsElapsed();
        paint += total - shown;
        state.SetIterationTime(double(total) / 1e9);
        state.counters["rows_made"] = view->list()->madeRowCount();
    }
    state.counters["paint_us"] = perIteration(paint);
}
BENCHMARK(BM_NumberListShown)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    animation::setEnabled(false);  // a pushed screen stands in place at once
    return bench::runBenchmarks(argc, argv);
}
