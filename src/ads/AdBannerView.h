#pragma once

#include "ads/AdSdk.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

class QPainter;

// The banner format of the house-ad SDK (see AdSdk.h): a strip with the ad's icon, headline,
// advertiser and call to action, loaded with a request for a unit id. Loads follow the SDK's
// script (fill, no fill, error, click); their outcome and every click arrive later on the main
// queue as signals, so a receiver connected after load() still hears them. GUI thread only.
namespace ads {

// A banner's size in points.
struct AdSize {
    int width = 0;
    int height = 0;

    bool operator==(const AdSize&) const = default;
};

// The anchored adaptive banner size for a screen `width` (either orientation): as wide as that,
// 50 points high below 728 points of width and 90 from 728 on (the two standard banner heights).
// A negative width counts as 0.
AdSize anchoredAdaptiveBannerAdSize(int width);

class AdBannerView : public QWidget {
    Q_OBJECT
public:
    explicit AdBannerView(AdSize size, QWidget* parent = nullptr);
    ~AdBannerView() override;

    QString adUnitID() const { return m_unitId; }
    void setAdUnitID(const QString& unitId) { m_unitId = unitId; }
    AdSize adSize() const { return m_size; }
    void setAdSize(AdSize size);
    // The screen a click would present from; the banner keeps a guarded pointer to it.
    QWidget* rootViewController() const { return m_root; }
    void setRootViewController(QWidget* controller) { m_root = controller; }

    // Asks for an ad for the unit id. A later load replaces the ad shown. Each load answers once:
    // bannerViewDidReceiveAd or bannerViewDidFailToReceiveAdWithError.
    void load(const AdRequest& request);
    // Whether an ad has been received; its content.
    bool hasAd() const { return m_ad.has_value(); }
    const std::optional<HouseAd>& ad() const { return m_ad; }

    // The person clicks the ad: its link opens (when it is a web address) and the click is
    // reported. Does nothing while no ad is shown.
    void click();

    QSize sizeHint() const override { return {m_size.width, m_size.height}; }
    // Whether the ad's headline, advertiser and call to action show whole at the banner's size.
    bool showsTextsWhole() const;

signals:
    void bannerViewDidReceiveAd();
    void bannerViewDidFailToReceiveAdWithError(const QString& error);
    void bannerViewDidRecordClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void display(const HouseAd& ad, std::optional<std::chrono::milliseconds> clickAfter);
    struct Layout;
    Layout layOut() const;
    static QFont ctaFont();
    static QFont headlineFont();
    static QFont smallFont();
    void drawBanner(QPainter& p, qreal dpr);

    QString m_unitId;
    AdSize m_size;
    QPointer<QWidget> m_root;
    std::optional<HouseAd> m_ad;
    QPixmap m_icon;     // drawn once per size and pixel ratio
    QPixmap m_picture;  // the whole banner but its focus ring, drawn once per size, ratio and look
};

}  // namespace ads
