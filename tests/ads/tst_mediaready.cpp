// The media framework gets ready in the background only in a run that may show a video: when a
// native ad load starts that may bring one, before the ad arrives. A process of its own, since the
// framework gets ready once per process.

#include <QTest>

#include "AdViewFixture.h"
#include "ads/NativeAdSdk.h"
#include "platform/MediaFramework.h"

using namespace adtest;
using namespace std::chrono_literals;
using ads::HouseAd;
using ads::HouseAdMedia;
using ads::LoadOutcome;

namespace {

HouseAd withMedia(HouseAdMedia::Kind kind)
{
    HouseAd ad = sampleNativeAd();
    ad.media = HouseAdMedia{kind, QStringLiteral("clip")};
    return ad;
}

}  // namespace

class TestMediaReady : public QObject {
    Q_OBJECT

private slots:
    // In order, in one process: loads that cannot bring a video leave the framework alone; the
    // first that may bring one readies it as it starts.
    void aLoadThatMayBringAVideoReadiesTheFramework()
    {
        // Readying itself is not what this checks: no framework is set up in the test.
        qputenv("QT_MEDIA_BACKEND", "none");
        struct Step {
            const char* what;
            LoadOutcome outcome;
            QList<HouseAd> catalogue;
            bool readied;
        };
        const QList<Step> steps{
            {"a failing load", {LoadOutcome::Kind::Error, QStringLiteral("Timed out."), 100ms, {}},
             {withMedia(HouseAdMedia::Kind::Video)}, false},
            {"no fill", {LoadOutcome::Kind::NoFill, {}, 100ms, {}}, {withMedia(HouseAdMedia::Kind::Video)}, false},
            {"a picture ad", {LoadOutcome::Kind::Fill, {}, 100ms, withMedia(HouseAdMedia::Kind::Image)},
             {withMedia(HouseAdMedia::Kind::Video)}, false},
            {"the next of a catalogue of pictures", {LoadOutcome::Kind::Fill, {}, 100ms, {}},
             {withMedia(HouseAdMedia::Kind::Image)}, false},
            {"the next of a catalogue with a video", {LoadOutcome::Kind::Fill, {}, 100ms, {}},
             {withMedia(HouseAdMedia::Kind::Image), withMedia(HouseAdMedia::Kind::Video)}, true},
        };
        ViewFixture f;
        const QString unit = QStringLiteral("house/native-test");
        for (const Step& step : steps) {
            ads::MobileAds::shared().setCatalogue(step.catalogue);
            ads::script::queueLoad(unit, step.outcome);
            ads::NativeAdLoader loader(unit, nullptr);
            loader.load(ads::AdRequest{});
            QVERIFY2(platform::media::prepareRequested() == step.readied, step.what);
            f.advance(100ms);
        }
        qunsetenv("QT_MEDIA_BACKEND");
    }
};

QTEST_MAIN(TestMediaReady)
#include "tst_mediaready.moc"
