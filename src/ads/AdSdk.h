#pragma once

#include "ui/navigation/PhoneWindow.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The advertising SDK the app's ad managers are written against. This one serves house ads: our
// own texts about the app's features, from the bundled catalogue ":/resources/house_ads.json",
// shown as a full-window card over the view they are presented from.
//
// Every callback (load completions, the full-screen-content callbacks, rewards) is delivered
// later on the main queue, never from inside the call that caused it. Timed steps go through
// platform::dispatch::after, so a ManualClock drives them in tests. GUI thread only.
namespace ads {

// The picture or video a house ad shows in a native ad's media view.
struct HouseAdMedia {
    enum class Kind { None, Image, Video };
    Kind kind = Kind::None;
    QString name;  // a bundled image's name, or a bundled video's name without ".mp4" ("campfire")

    bool operator==(const HouseAdMedia&) const = default;
};

// One house ad. All texts are shown as plain text.
struct HouseAd {
    QString headline;
    QString body;
    QString advertiser;
    QString callToAction;
    QString icon;  // the name of a bundled image ("app_icon"); an unknown name shows the app icon
    QString link;  // an http(s) address, or a path on the maker's website ("/ferrow/")
    // What only native ads show; each may be absent.
    std::optional<double> starRating;
    QString price;
    QString store;
    HouseAdMedia media;

    bool operator==(const HouseAd&) const = default;

    // The address the call to action opens: only an http or https address with a host. A path is
    // taken on the maker's website.
    std::optional<QUrl> destination() const;
};

// The SDK itself: start-up, the test devices and the house-ad catalogue.
class MobileAds {
public:
    static MobileAds& shared();

    void start();
    bool isStarted() const { return m_started; }

    void setTestDeviceIdentifiers(const QStringList& identifiers);
    QStringList testDeviceIdentifiers() const { return m_testDevices; }

    // The catalogue ads are filled from, in turn. Built from the bundled file on first use;
    // entries that lack a headline or a call to action are left out.
    const QList<HouseAd>& catalogue();
    // Replaces the catalogue (tests); an empty list brings the bundled one back.
    void setCatalogue(QList<HouseAd> ads);
    // The next ad of the catalogue, round the list.
    HouseAd nextHouseAd();

    // Reads a catalogue document; bad entries are skipped. Of the optional fields, "star_rating"
    // counts only as a number, and "media" only as an object whose "kind" is "image" or "video"
    // with a non-empty "name".
    static QList<HouseAd> parseCatalogue(const QByteArray& json);

private:
    MobileAds() = default;

    bool m_started = false;
    QStringList m_testDevices;
    std::optional<QList<HouseAd>> m_catalogue;
    qsizetype m_next = 0;
};

// What a load asks for: the window scene the ad will be shown in (may be none).
struct AdRequest {
    QPointer<PhoneWindow> scene;
};

class FullScreenAd;

// Receives the full-screen callbacks of an ad. Ads hold their delegate weakly.
class FullScreenContentDelegate {
public:
    virtual ~FullScreenContentDelegate() = default;
    virtual void adWillPresentFullScreenContent(FullScreenAd& ad) = 0;
    virtual void didFailToPresentFullScreenContentWithError(FullScreenAd& ad, const QString& error) = 0;
    virtual void adDidDismissFullScreenContent(FullScreenAd& ad) = 0;
};

enum class AdKind { RewardedInterstitial, Rewarded, AppOpen };

// How long a load takes when nothing else is said.
inline constexpr std::chrono::milliseconds kLoadDelay{500};
// How long the interstitial card counts down before its close mark appears.
inline constexpr std::chrono::seconds kCloseMarkDelay{5};
// How long the rewarded card runs before it grants the reward.
inline constexpr std::chrono::seconds kRewardDuration{15};

// What tests script in advance, per unit id, in order. With nothing scripted, a load fills after
// kLoadDelay and the person in front of the card drives it.
struct LoadOutcome {
    enum class Kind { Fill, NoFill, Error };
    Kind kind = Kind::Fill;
    QString error;  // the description reported; a default one when empty
    std::chrono::milliseconds delay = kLoadDelay;
    std::optional<HouseAd> ad;  // the ad a fill carries; the catalogue's next when none
};

struct PresentationOutcome {
    enum class Show { Show, FailToPresent };
    // What happens once the card is up: the reward is earned and the card closes; the card is
    // closed before the reward; the call to action is tapped (the card stays up); or nothing
    // scripted, the card waits for the user.
    enum class Then { UserDriven, EarnAndDismiss, DismissEarly, Click };
    Show show = Show::Show;
    Then then = Then::UserDriven;
    QString error;  // FailToPresent: the description reported; a default one when empty
};

namespace script {

// Load outcomes hold for every format; the full-screen formats also take presentation outcomes.
void queueLoad(const QString& unitId, LoadOutcome outcome);
void queuePresentation(const QString& unitId, PresentationOutcome outcome);
// How many loads were asked for with `unitId` since the last reset.
int loadCount(const QString& unitId);
// Drops every queued outcome and count.
void reset();

// Banners and native ads: the next ad of `unitId` that fills is clicked by the person in front of
// it `after` it arrived (while it is still around). Queued like the load outcomes.
void queueClick(const QString& unitId, std::chrono::milliseconds after);

// For the formats that load through the script: counts a load of `unitId` and takes its next
// outcome (the default fill when none is queued).
LoadOutcome takeLoad(const QString& unitId);
// Takes the click queued for the next fill of `unitId`, if any.
std::optional<std::chrono::milliseconds> takeClick(const QString& unitId);

}  // namespace script

// What every delayed step of the SDK may hang on when nothing shorter-lived fits: lives as long as
// the application.
QObject* sdkContext();

// Delivers a load outcome the way every format does: after its delay, on the main queue while
// `context` lives, `error` with the error text (a default one for an error or a no-fill without
// text of their own, or for a fill whose ad has no headline), else `fill` with the ad.
void deliverLoad(const LoadOutcome& outcome, QObject* context, std::function<void(const HouseAd&)> fill,
                 std::function<void(const QString&)> error);

// A loaded full-screen ad: presented at most once. Owned through a shared pointer.
class FullScreenAd : public QObject, public std::enable_shared_from_this<FullScreenAd> {
    Q_OBJECT
public:
    ~FullScreenAd() override;

    AdKind kind() const { return m_kind; }
    QString adUnitId() const { return m_unitId; }
    const HouseAd& content() const { return m_content; }
    PhoneWindow* requestScene() const { return m_request.scene; }

    void setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> delegate);

    // Whether the card is up now.
    bool isOnScreen() const { return !m_card.isNull(); }
    // The card while it is up.
    QWidget* card() const { return m_card; }

protected:
    FullScreenAd(AdKind kind, QString unitId, AdRequest request, HouseAd content);

    using RewardHandler = std::function<void()>;
    using LoadCompletion = std::function<void(std::shared_ptr<FullScreenAd>, const QString& error)>;
    static void loadAny(AdKind kind, const QString& unitId, const AdRequest& request, LoadCompletion completion);
    void presentFrom(QWidget* fromController, RewardHandler rewardHandler);

private:
    void fail(const QString& error);
    void earnReward();
    void click();
    void close();
    void finish();
    void runScript(PresentationOutcome::Then then);
    template <class Call>
    void tellDelegate(Call call);

    AdKind m_kind;
    QString m_unitId;
    AdRequest m_request;
    HouseAd m_content;
    std::weak_ptr<FullScreenContentDelegate> m_delegate;
    RewardHandler m_rewardHandler;
    QPointer<QWidget> m_presenter;
    QPointer<QWidget> m_card;
    bool m_presented = false;
    bool m_rewarded = false;
    bool m_dismissed = false;
};

class RewardedInterstitialAd : public FullScreenAd {
    Q_OBJECT
public:
    using Completion = std::function<void(std::shared_ptr<RewardedInterstitialAd>, const QString& error)>;
    // Exactly one of the ad and the error text is given.
    static void load(const QString& unitId, const AdRequest& request, Completion completion);
    // The reward handler runs once the countdown has passed.
    void present(QWidget* fromController, std::function<void()> rewardHandler);

private:
    friend class FullScreenAd;
    using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
    Q_OBJECT
public:
    using Completion = std::function<void(std::shared_ptr<RewardedAd>, const QString& error)>;
    static void load(const QString& unitId, const AdRequest& request, Completion completion);
    // The reward handler runs only when the video has played to its end.
    void present(QWidget* fromController, std::function<void()> rewardHandler);

private:
    friend class FullScreenAd;
    using FullScreenAd::FullScreenAd;
};

class AppOpenAd : public FullScreenAd {
    Q_OBJECT
public:
    using Completion = std::function<void(std::shared_ptr<AppOpenAd>, const QString& error)>;
    static void load(const QString& unitId, const AdRequest& request, Completion completion);
    void present(QWidget* fromController);

private:
    friend class FullScreenAd;
    using FullScreenAd::FullScreenAd;
};

}  // namespace ads
