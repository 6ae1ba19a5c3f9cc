#pragma once

#include "support/SampleScreen.h"
#include "ads/AdCardView.h"
#include "ads/AdSdk.h"
#include "ads/OpenAd.h"
#include "ads/PopUpAd.h"
#include "core/Constants.h"
#include "platform/Dispatch.h"
#include "platform/UserDefaults.h"
#include "support/ConsoleCapture.h"
#include "ui/motion/Animation.h"
#include "core/Fonts.h"
#include "ui/navigation/PhoneWindow.h"
#include "core/Theme.h"
#include "platform/Application.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <chrono>

using namespace std::chrono_literals;

namespace adtest {


// Records the full-screen callbacks of the ads it is the delegate of.
class Recorder : public ads::FullScreenContentDelegate {
public:
    void adWillPresentFullScreenContent(ads::FullScreenAd&) override { events << QStringLiteral("present"); }
    void didFailToPresentFullScreenContentWithError(ads::FullScreenAd&, const QString& error) override
    {
        events << QStringLiteral("fail: ") + error;
    }
    void adDidDismissFullScreenContent(ads::FullScreenAd&) override { events << QStringLiteral("dismiss"); }

    QStringList events;
};

// One shown phone window with a screen, a manual clock for every timed step, the console lines
// and the links the ads open. The process-wide ad state starts afresh with it.
class Fixture {
public:
    explicit Fixture(const AppConfiguration& configuration = AppConfiguration::adsOnPreset())
    {
        animation::setEnabled(false);
        PopUpAd::resetSharedForTesting();
        OpenAd::resetSharedForTesting();
        ads::script::reset();
        ads::MobileAds::shared().setCatalogue({});
        platform::UserDefaults::standard().clear();
        Constants::resetForTesting();
        Constants::setAppConfiguration(configuration);
        m_previousOpener = platform::Application::setOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        window.setRootView(new SampleScreen);
        window.show();
    }
    ~Fixture()
    {
        PopUpAd::resetSharedForTesting();
        OpenAd::resetSharedForTesting();
        platform::Application::setOpener(std::move(m_previousOpener));
    }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    // Delivers what is queued on the main queue, without letting time pass.
    void flush()
    {
        for (int i = 0; i < 4; ++i)
            clock.advance(0ms);
    }
    void advance(std::chrono::milliseconds by)
    {
        clock.advance(by);
        flush();
    }

    // The ad card on screen, if any.
    ads::AdCardView* card() const
    {
        for (ads::AdCardView* c : window.findChildren<ads::AdCardView*>()) {
            if (c->isVisible())
                return c;
        }
        return nullptr;
    }

    qint64 integer(const QString& key) const { return platform::UserDefaults::standard().integer(key); }

    platform::dispatch::ManualClock clock;
    PhoneWindow window;
    ConsoleCapture console;
    QList<QUrl> opened;

private:
    platform::Application::Opener m_previousOpener;
};

// The ads-on preset with its switches changed by `change`.
template <class Change>
AppConfiguration configured(Change change)
{
    AppConfiguration c = AppConfiguration::adsOnPreset();
    change(c.admob);
    return c;
}

}  // namespace adtest
