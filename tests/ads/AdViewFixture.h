#pragma once

#include "AdFixture.h"
#include "ads/AdContext.h"
#include "ads/AdUnits.h"
#include "platform/WallClock.h"

#include <QMetaMethod>
#include <QObject>

#include <optional>

namespace adtest {

// Stands in for the app's configuration holder: the three values the ad views read, each with its
// changed signal, set by the test.
class AdHost : public QObject {
    Q_OBJECT
public:
    bool canLoadAd() const { return m_canLoadAd; }
    void setCanLoadAd(bool on)
    {
        if (on == m_canLoadAd)
            return;
        m_canLoadAd = on;
        emit canLoadAdChanged();
    }
    bool bannerTapped() const { return m_bannerTapped; }
    void setBannerTapped(bool tapped)
    {
        if (tapped == m_bannerTapped)
            return;
        m_bannerTapped = tapped;
        emit bannerTappedChanged();
    }
    const std::optional<AppConfiguration>& configuration() const { return m_configuration; }
    // Publishes `configuration` the way the holder does: in force first, then announced.
    void publish(std::optional<AppConfiguration> configuration)
    {
        if (configuration)
            Constants::setAppConfiguration(*configuration);
        m_configuration = std::move(configuration);
        emit configurationChanged();
    }

    AdContext context(AdViewsState* state, bool isIpad = false)
    {
        AdContext c;
        c.canLoadAd = Binding<bool>::of(this, &AdHost::canLoadAd, &AdHost::canLoadAdChanged);
        c.bannerTapped = Binding<bool>::of(this, &AdHost::bannerTapped, &AdHost::setBannerTapped, &AdHost::bannerTappedChanged);
        c.configuration = Binding<std::optional<AppConfiguration>>::of(this, &AdHost::configuration, &AdHost::configurationChanged);
        c.isIpad = isIpad;
        c.state = state;
        return c;
    }

signals:
    void canLoadAdChanged();
    void bannerTappedChanged();
    void configurationChanged();

private:
    bool m_canLoadAd = false;
    bool m_bannerTapped = false;
    std::optional<AppConfiguration> m_configuration;
};

// The wall clock, which dates the native ads' cache, read from a test clock while this lives:
// `start` plus the time the test clock has moved.
class WallClockOnTestClock {
public:
    explicit WallClockOnTestClock(const platform::dispatch::ManualClock& clock,
                                  QDateTime start = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC))
        : m_previous(platform::wallclock::setSource([&clock, start] { return start.addMSecs(clock.now().count()); }))
    {
    }
    ~WallClockOnTestClock() { platform::wallclock::setSource(std::move(m_previous)); }
    WallClockOnTestClock(const WallClockOnTestClock&) = delete;
    WallClockOnTestClock& operator=(const WallClockOnTestClock&) = delete;

private:
    platform::wallclock::Source m_previous;
};

// A native ad with every asset: a wrapped body, a rating of 4.5, a price, and the world map as its
// picture.
inline ads::HouseAd sampleNativeAd(const QString& headline = QStringLiteral("Keep your inbox clean"))
{
    ads::HouseAd ad;
    ad.headline = headline;
    ad.body = QStringLiteral("Build a temporary e-mail address for newsletters and trials, and keep your own inbox free "
                             "of spam.");
    ad.advertiser = QStringLiteral("Ferrow");
    ad.callToAction = QStringLiteral("Try EMail");
    ad.icon = QStringLiteral("ic_email");
    ad.link = QStringLiteral("https://ferrow.example/mail");
    ad.starRating = 4.5;
    ad.price = QStringLiteral("Free");
    ad.store = QStringLiteral("App Store");
    ad.media = ads::HouseAdMedia{ads::HouseAdMedia::Kind::Image, QStringLiteral("map_dotted")};
    return ad;
}

// A screen of the theme's background with a column that views are placed in, top to bottom.
class Page : public QWidget {
public:
    Page()
    {
        column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
    }
    QVBoxLayout* column = nullptr;
    // Paints the card colour instead of the background.
    void setCardBackdrop(bool on)
    {
        m_card = on;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), (m_card ? themeColors().cardColor : themeColors().background).resolved());
    }

private:
    bool m_card = false;
};

// The ad fixture with what the ad views share: a state of their own, a host that allows ads (and
// has published `configuration`), a wall clock the test moves along with the test clock, and a
// page in the window to place views on.
class ViewFixture : public Fixture {
public:
    explicit ViewFixture(const AppConfiguration& configuration = AppConfiguration::adsOnPreset(), bool canLoadAd = true)
        : Fixture(configuration)
    {
        host.publish(configuration);
        host.setCanLoadAd(canLoadAd);
        page = new Page;
        window.setRootView(page);
    }
    ~ViewFixture() { setAppearance(Appearance::Light); }

    AdContext context(bool isIpad = false) { return host.context(&state, isIpad); }

    // Adds `view` to the page's column (with `stretch`) and lets the layout place it.
    template <class View>
    View* place(View* view, int stretch = 0, Qt::Alignment alignment = {})
    {
        page->column->addWidget(view, stretch, alignment);
        view->show();
        page->column->activate();
        return view;
    }

    Page* page = nullptr;

    AdViewsState state;
    AdHost host;
    const QDateTime wallStart = QDateTime(QDate(2024, 5, 1), QTime(9, 0), Qt::UTC);

private:
    WallClockOnTestClock m_wallClock{clock, wallStart};
};

}  // namespace adtest
