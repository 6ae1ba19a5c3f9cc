// The ad views' costs, offscreen, with the house-ad SDK's loads answering at once.
//
//   QT_QPA_PLATFORM=offscreen bench_ads --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
//
// BM_BindNativeAd makes a native-ad controller of each placement for a slot whose ad is cached, so
// making it loads the placement's layout, binds the ad's assets, sizes and styles the layout for the
// placement and publishes it, all at once: the time of binding an ad to its view, layout included.
// BM_IdleWithEveryAdView places every ad view in a phone window (the anchored and the inline
// banner, the house-ad card, a card of every placement and the full-screen ad over them all), lets
// them load and the full-screen ad reveal itself and settle, then reports the processor time the
// process uses over the next 10 s as a share of one core ("cpu_percent").

#include "ads/AdContext.h"
#include "ads/AdSdk.h"
#include "ads/BannerView.h"
#include "ads/LocalBannerView.h"
#include "ads/NativeAdCardView.h"
#include "ads/NativeAdController.h"
#include "ads/NativeAdView_XMARK.h"
#include "core/Constants.h"
#include "platform/UserDefaults.h"
#include "platform/WallClock.h"
#include "ui/view/Geometry.h"
#include "ui/navigation/PhoneWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEventLoop>
#include <QMetaMethod>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <ctime>
#include <memory>

namespace {

double processCpuMs()
{
    timespec used{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &used);
    return used.tv_sec * 1e3 + used.tv_nsec / 1e6;
}

// Lets the event loop run for `ms` of real time.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Every ad switch on, the native ad for the full-screen slot.
AppConfiguration everythingOn()
{
    AppConfiguration c = AppConfiguration::adsOnPreset();
    c.admob.use_xmark_native = true;
    c.premium_banner = PremiumBannerConfig{true,
                                           QStringLiteral("Ferrow Premium"),
                                           QStringLiteral("Private numbers only you can read, and no ads."),
                                           QString(),
                                           QStringLiteral("Ferrow"),
                                           QStringLiteral("Try it free"),
                                           QStringLiteral("https://ferrow.example/premium")};
    return c;
}

// The app's answers to what the ad views ask: ads may load, the published configuration.
class Host : public QObject {
public:
    AdContext context(AdViewsState* state)
    {
        AdContext c;
        c.canLoadAd = Binding<bool>::constant(true);
        c.bannerTapped = Binding<bool>([this] { return m_tapped; }, [this](const bool& v) { m_tapped = v; });
        c.configuration = Binding<std::optional<AppConfiguration>>::constant(everythingOn());
        c.state = state;
        return c;
    }

private:
    bool m_tapped = false;
};

void BM_BindNativeAd(benchmark::State& state)
{
    const auto type = static_cast<NativeAdType>(state.range(0));
    state.SetLabel(rawValue(type).toStdString());
    PhoneWindow window;
    window.show();
    NativeAdStore store;
    const NativeModel slot{QStringLiteral("bench"), type, QSizeF(0, type == NativeAdType::INSIDE_CHAT ? 80 : 0)};
    store.loadedAds.insert(slot.id, std::make_shared<ads::NativeAd>(QStringLiteral("bench"),
                                                                    ads::MobileAds::shared().catalogue().first()));
    store.loadDates.insert(slot.id, platform::wallclock::now());
    for (auto _ : state) {
        auto controller = std::make_unique<NativeAdController>(slot, store, false, &window);
        benchmark::DoNotOptimize(controller->nativeAdView());
        if (!controller->shownAd()) {
            state.SkipWithError("the cached ad was not bound");
            return;
        }
        state.PauseTiming();
        controller.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BindNativeAd)
    ->Arg(int(NativeAdType::INSIDE_MESSAGES))
    ->Arg(int(NativeAdType::IN_HOME_SCREEN))
    ->Arg(int(NativeAdType::IDENTITY_HOME))
    ->Arg(int(NativeAdType::INSIDE_CHAT))
    ->Unit(benchmark::kMillisecond);

void BM_IdleWithEveryAdView(benchmark::State& state)
{
    constexpr int kSettleMs = 15'000;
    constexpr int kIdleMs = 10'000;
    for (const QString& unit : {QStringLiteral("house/banner"), QStringLiteral("house/banner-conversation"),
                                QStringLiteral("house/native-rows"), QStringLiteral("house/native-home"),
                                QStringLiteral("house/native-full-width"), QStringLiteral("house/native-after-button")})
        for (int i = 0; i < 8; ++i)
            ads::script::queueLoad(unit, ads::LoadOutcome{ads::LoadOutcome::Kind::Fill, {}, std::chrono::milliseconds(0), {}});
    double cpu = 0;
    for (auto _ : state) {
        AdViewsState shared;
        Host host;
        const AdContext context = host.context(&shared);
        PhoneWindow window;
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        column->addWidget(new LocalBannerView(context));
        column->addWidget(new NativeAdCardView(context, {QStringLiteral("messages"), NativeAdType::INSIDE_MESSAGES, QSizeF(0, 0)},
                                               Qt::AlignLeft));
        column->addWidget(new NativeAdCardView(context, {QStringLiteral("inside_chat_0"), NativeAdType::INSIDE_CHAT, QSizeF(0, 80)},
                                               Qt::AlignHCenter));
        column->addWidget(new NativeAdCardView(context, {QStringLiteral("tmail_results"), NativeAdType::IDENTITY_HOME, QSizeF(0, 0)},
                                               Qt::AlignHCenter));
        column->addWidget(new NativeAdCardView(
            context, {QStringLiteral("fake_generator_after_btn"), NativeAdType::IDENTITY_AFTER_BUTTON, QSizeF(0, 0)}, Qt::AlignHCenter));
        column->addWidget(new InlineBannerView(context, QStringLiteral("house/banner-conversation"), 240, {}));
        column->addWidget(new BannerView(context), 1);
        window.setRootView(page);
        auto* overlay = new NativeAdView_XMARK(context, {QStringLiteral("home"), NativeAdType::IN_HOME_SCREEN, QSizeF(0, 0)}, {},
                                               NativeAdState::none, true, true, page);
        view::fillParent(overlay);
        window.show();
        runFor(kSettleMs);
        if (!overlay->showXMark()) {
            state.SkipWithError("the full-screen ad did not come to rest");
            return;
        }
        const double before = processCpuMs();
        runFor(kIdleMs);
        cpu += processCpuMs() - before;
    }
    state.counters["cpu_percent"] = benchmark::Counter(cpu / kIdleMs * 100.0, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_IdleWithEveryAdView)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    platform::UserDefaults::setStandardPath(home.filePath(QStringLiteral("defaults.json")));
    QApplication app(argc, argv);
    Constants::setAppConfiguration(everythingOn());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
