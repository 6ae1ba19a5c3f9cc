/*
 * Serves house ads from a bundled catalogue through the SDK's load and present calls. A load takes
 * the next scripted outcome for its unit id, or a default fill, and deliverLoad answers after the
 * outcome's delay with a new ad of the asked-for kind. Presenting builds an AdCardView over the
 * caller's view and wires its three signals and its destruction to the ad, which reports to its
 * weakly held delegate on the main queue. MobileAds keeps the catalogue and a rotating cursor; the
 * script namespace keeps per-unit queues that tests fill and reset.
 */
#include "ads/AdSdk.h"

#include "ads/AdCardView.h"
#include "platform/Dispatch.h"
#include "platform/Http.h"
#include "platform/RemoteAddresses.h"
#include "ui/navigation/PhoneWindow.h"
#include "platform/Application.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace ads {

namespace dispatch = platform::dispatch;

// Parented to the application instance, the object goes when the application does; the QPointer
// then reads null and the next call makes a fresh one.
QObject* sdkContext()
{
    static QPointer<QObject> context;
    if (!context)
        context = new QObject(QCoreApplication::instance());
    return context;
}

namespace {

// Scripted outcomes and load counts, keyed by unit id; each list is consumed front first.
struct Script {
    QHash<QString, QList<LoadOutcome>> loads;
    QHash<QString, QList<PresentationOutcome>> presentations;
    QHash<QString, QList<std::chrono::milliseconds>> clicks;
    QHash<QString, int> loadCounts;
};

// One script for the whole process; reset() swaps in an empty one.
Script& scriptState()
{
    static Script s;
    return s;
}

// Pops the front of the unit's queue and erases a queue this empties, so the hash keeps only units
// with something left; an absent queue gives nullopt.
template <class T>
std::optional<T> takeFirst(QHash<QString, QList<T>>& queues, const QString& unitId)
{
    auto it = queues.find(unitId);
    if (it == queues.end() || it->isEmpty())
        return std::nullopt;
    T first = it->takeFirst();
    if (it->isEmpty())
        queues.erase(it);
    return first;
}

}  // namespace

// ---- house ads --------------------------------------------------------------------------------

std::optional<QUrl> HouseAd::destination() const
{
    // Surrounding spaces are dropped; a blank link has no destination.
    const QString text = link.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    QUrl url;
    // A single leading slash marks a path on the maker's website; text starting with two slashes,
    // like any other text, is parsed as given.
    if (text.startsWith(QLatin1Char('/')) && !text.startsWith(QLatin1String("//")))
        url = QUrl(platform::RemoteAddresses::textFor(platform::Remote::MakerWebsite, text), QUrl::StrictMode);
    else
        url = QUrl(text, QUrl::StrictMode);
    // Whatever was built, only what isWebAddress accepts is returned.
    if (!platform::http::isWebAddress(url))
        return std::nullopt;
    return url;
}

MobileAds& MobileAds::shared()
{
    static MobileAds sdk;
    return sdk;
}

void MobileAds::start()
{
    m_started = true;
}

void MobileAds::setTestDeviceIdentifiers(const QStringList& identifiers)
{
    m_testDevices = identifiers;
}

QList<HouseAd> MobileAds::parseCatalogue(const QByteArray& json)
{
    QList<HouseAd> ads;
    // Malformed JSON, or a document without an "ads" array, yields an empty array here, so the
    // result is an empty list rather than an error.
    const QJsonDocument document = QJsonDocument::fromJson(json);
    const QJsonArray entries = document.object().value(QLatin1String("ads")).toArray();
    for (const QJsonValue& entry : entries) {
        // An entry that is not an object reads as an empty object, whose blank headline gets it
        // skipped below.
        const QJsonObject o = entry.toObject();
        HouseAd ad;
        ad.headline = o.value(QLatin1String("headline")).toString();
        ad.body = o.value(QLatin1String("body")).toString();
        ad.advertiser = o.value(QLatin1String("advertiser")).toString();
        ad.callToAction = o.value(QLatin1String("call_to_action")).toString();
        ad.icon = o.value(QLatin1String("icon")).toString();
        ad.link = o.value(QLatin1String("link")).toString();
        // Blank-only texts count as missing, though the kept texts are stored untrimmed.
        if (ad.headline.trimmed().isEmpty() || ad.callToAction.trimmed().isEmpty())
            continue;
        // A rating given as a string or any other non-number leaves starRating absent rather than
        // zero.
        if (const QJsonValue rating = o.value(QLatin1String("star_rating")); rating.isDouble())
            ad.starRating = rating.toDouble();
        ad.price = o.value(QLatin1String("price")).toString();
        ad.store = o.value(QLatin1String("store")).toString();
        const QJsonObject media = o.value(QLatin1String("media")).toObject();
        const QString kind = media.value(QLatin1String("kind")).toString();
        const QString name = media.value(QLatin1String("name")).toString().trimmed();
        // Any other kind, or a blank name, leaves media at Kind::None; the kept name is trimmed.
        if (!name.isEmpty() && (kind == QLatin1String("image") || kind == QLatin1String("video")))
            ad.media = HouseAdMedia{kind == QLatin1String("image") ? HouseAdMedia::Kind::Image : HouseAdMedia::Kind::Video,
                                    name};
        ads.append(std::move(ad));
    }
    return ads;
}

const QList<HouseAd>& MobileAds::catalogue()
{
    // Built once: a missing or unreadable resource is remembered as an empty catalogue and not
    // retried until setCatalogue clears it.
    if (!m_catalogue) {
        QFile file(QStringLiteral(":/resources/house_ads.json"));
        m_catalogue = file.open(QIODevice::ReadOnly) ? parseCatalogue(file.readAll()) : QList<HouseAd>{};
    }
    return *m_catalogue;
}

void MobileAds::setCatalogue(QList<HouseAd> ads)
{
    // An empty list clears the cache, so the next catalogue() call reads the bundled file again.
    if (ads.isEmpty())
        m_catalogue.reset();
    else
        m_catalogue = std::move(ads);
    // Either way the rotation restarts at the first entry.
    m_next = 0;
}

HouseAd MobileAds::nextHouseAd()
{
    const QList<HouseAd>& ads = catalogue();
    // An empty catalogue gives an empty HouseAd, which deliverLoad reports as a no-fill because
    // its headline is empty.
    if (ads.isEmpty())
        return {};
    // With three entries the cursor runs 0, 1, 2, 0; taking the remainder on read too keeps the
    // index in range whatever the cursor holds.
    const HouseAd ad = ads.at(m_next % ads.size());
    m_next = (m_next + 1) % ads.size();
    return ad;
}

// ---- script -----------------------------------------------------------------------------------

namespace script {

void queueLoad(const QString& unitId, LoadOutcome outcome)
{
    // Several outcomes queued for one unit are used in the order queued.
    scriptState().loads[unitId].append(std::move(outcome));
}

void queuePresentation(const QString& unitId, PresentationOutcome outcome)
{
    scriptState().presentations[unitId].append(std::move(outcome));
}

int loadCount(const QString& unitId)
{
    // A unit never loaded counts 0.
    return scriptState().loadCounts.value(unitId);
}

void reset()
{
    // Clears queues and counts together; the catalogue and its cursor are kept.
    scriptState() = Script{};
}

void queueClick(const QString& unitId, std::chrono::milliseconds after)
{
    scriptState().clicks[unitId].append(after);
}

std::optional<std::chrono::milliseconds> takeClick(const QString& unitId)
{
    return takeFirst(scriptState().clicks, unitId);
}

LoadOutcome takeLoad(const QString& unitId)
{
    Script& s = scriptState();
    // Every load is counted, scripted or not, before its outcome is taken.
    ++s.loadCounts[unitId];
    // With nothing queued, the default LoadOutcome is a fill after kLoadDelay with the catalogue's
    // next ad.
    return takeFirst(s.loads, unitId).value_or(LoadOutcome{});
}

}  // namespace script

void deliverLoad(const LoadOutcome& outcome, QObject* context, std::function<void(const HouseAd&)> fill,
                 std::function<void(const QString&)> error)
{
    // Negative delays are clamped to zero.
    dispatch::after(std::max(outcome.delay, std::chrono::milliseconds(0)), context,
                    [outcome, fill = std::move(fill), error = std::move(error)] {
                        // An error outcome never touches the catalogue, so its rotation does not
                        // move.
                        if (outcome.kind == LoadOutcome::Kind::Error) {
                            error(outcome.error.isEmpty() ? QStringLiteral("The network connection was lost.")
                                                          : outcome.error);
                            return;
                        }
                        // The catalogue is read at delivery, not when the load was asked for, so
                        // the ad is whichever is next at that moment.
                        const HouseAd content = outcome.ad ? *outcome.ad : MobileAds::shared().nextHouseAd();
                        // A no-fill without its own ad still advances the catalogue cursor, since
                        // nextHouseAd ran just above.
                        if (outcome.kind == LoadOutcome::Kind::NoFill || content.headline.isEmpty()) {
                            error(outcome.error.isEmpty() ? QStringLiteral("Request Error: No ad to show.")
                                                          : outcome.error);
                            return;
                        }
                        fill(content);
                    });
}

// ---- full-screen ads --------------------------------------------------------------------------

FullScreenAd::FullScreenAd(AdKind kind, QString unitId, AdRequest request, HouseAd content)
    : m_kind(kind), m_unitId(std::move(unitId)), m_request(std::move(request)), m_content(std::move(content))
{
}

FullScreenAd::~FullScreenAd()
{
    // An ad let go while its card is up takes the card with it, so no card is left that nothing
    // answers.
    if (QWidget* card = m_card) {
        // Disconnecting first keeps the card's destroyed signal from calling finish on this ad
        // while it is being destroyed.
        disconnect(card, nullptr, this, nullptr);
        presentation::takeDown(m_presenter, card);
    }
}

void FullScreenAd::setFullScreenContentDelegate(std::weak_ptr<FullScreenContentDelegate> delegate)
{
    // A delegate that has gone simply hears nothing.
    m_delegate = std::move(delegate);
}

template <class Call>
void FullScreenAd::tellDelegate(Call call)
{
    // The ad is kept alive while its delegate is told, even when the delegate lets it go.
    dispatch::onMain(sdkContext(), [weak = weak_from_this(), call = std::move(call)] {
        const std::shared_ptr<FullScreenAd> ad = weak.lock();
        if (!ad)
            return;
        const std::shared_ptr<FullScreenContentDelegate> delegate = ad->m_delegate.lock();
        if (delegate)
            call(*delegate, *ad);
    });
}

void FullScreenAd::loadAny(AdKind kind, const QString& unitId, const AdRequest& request, LoadCompletion completion)
{
    // The outcome is taken at the call, so a second load of the same unit takes the next queued
    // outcome even before the first has answered.
    const LoadOutcome outcome = script::takeLoad(unitId);
    // Shared so both the fill and the error callback reach one completion; only one of them runs.
    auto shared = std::make_shared<LoadCompletion>(std::move(completion));
    deliverLoad(
        outcome, sdkContext(),
        [kind, unitId, request, shared](const HouseAd& content) {
            // Only a fill makes an ad, of the class matching the asked-for kind; the error path
            // hands the completion a null ad.
            std::shared_ptr<FullScreenAd> ad;
            switch (kind) {
            case AdKind::RewardedInterstitial:
                ad.reset(new RewardedInterstitialAd(kind, unitId, request, content));
                break;
            case AdKind::Rewarded:
                ad.reset(new RewardedAd(kind, unitId, request, content));
                break;
            case AdKind::AppOpen:
                ad.reset(new AppOpenAd(kind, unitId, request, content));
                break;
            }
            (*shared)(std::move(ad), QString());
        },
        [shared](const QString& error) { (*shared)(nullptr, error); });
}

void FullScreenAd::presentFrom(QWidget* fromController, RewardHandler rewardHandler)
{
    // Taken before any check, so even an attempt that fails for another reason uses up the next
    // scripted presentation outcome.
    const std::optional<PresentationOutcome> outcome = takeFirst(scriptState().presentations, m_unitId);
    if (m_presented) {
        fail(QStringLiteral("The ad has already been presented."));
        return;
    }
    if (!fromController || !fromController->window()) {
        fail(QStringLiteral("There is no view controller to present from."));
        return;
    }
    if (outcome && outcome->show == PresentationOutcome::Show::FailToPresent) {
        fail(outcome->error.isEmpty() ? QStringLiteral("The ad could not be presented.") : outcome->error);
        return;
    }
    if (presentation::presented(fromController)) {
        fail(QStringLiteral("The view controller is already presenting another view."));
        return;
    }
    // The kind picks the card's interstitial, rewarded or app-open behaviour.
    auto* card = new AdCardView(m_kind, m_content);
    if (!presentation::present(fromController, card)) {  // the card is gone then
        fail(QStringLiteral("The ad could not be presented."));
        return;
    }
    // State is recorded only once the card is up, so each failure above, apart from the first
    // check, leaves the ad presentable again.
    m_presented = true;
    m_presenter = fromController;
    m_card = card;
    m_rewardHandler = std::move(rewardHandler);
    // These connections use this ad as context, so they fall away when it is destroyed.
    connect(card, &AdCardView::closeTapped, this, &FullScreenAd::close);
    connect(card, &AdCardView::callToActionTapped, this, &FullScreenAd::click);
    connect(card, &AdCardView::rewardEarned, this, &FullScreenAd::earnReward);
    // Removed by anything else (its window closed, say), the card counts as dismissed.
    connect(card, &QObject::destroyed, this, &FullScreenAd::finish);

    tellDelegate([](FullScreenContentDelegate& d, FullScreenAd& ad) { d.adWillPresentFullScreenContent(ad); });
    card->start();
    if (outcome && outcome->then != PresentationOutcome::Then::UserDriven) {
        // Tied to this ad, so the scripted step is dropped if the ad goes first; UserDriven queues
        // nothing.
        dispatch::onMain(this, [this, then = outcome->then] { runScript(then); });
    }
}

void FullScreenAd::runScript(PresentationOutcome::Then then)
{
    switch (then) {
    // presentFrom never queues UserDriven, so this case is not reached from there.
    case PresentationOutcome::Then::UserDriven:
        break;
    case PresentationOutcome::Then::EarnAndDismiss:
        // Earning before closing grants the reward even when a rewarded card's ring has not run.
        earnReward();
        close();
        break;
    case PresentationOutcome::Then::DismissEarly:
        close();
        break;
    case PresentationOutcome::Then::Click:
        click();
        break;
    }
}

// Failures go only to the delegate; the ad's state is not touched.
void FullScreenAd::fail(const QString& error)
{
    tellDelegate([error](FullScreenContentDelegate& d, FullScreenAd& ad) {
        d.didFailToPresentFullScreenContentWithError(ad, error);
    });
}

void FullScreenAd::earnReward()
{
    // Once per ad, only while the card is up, and never for an app-open ad.
    if (m_rewarded || !m_card || m_kind == AdKind::AppOpen)
        return;
    m_rewarded = true;
    // The card shows its run as complete even when the reward came from the script rather than the
    // card.
    if (auto* card = qobject_cast<AdCardView*>(m_card.data()))
        card->markRewarded();
    // Handed over even when the ad is let go before it arrives.
    if (RewardHandler handler = m_rewardHandler)
        dispatch::onMain(sdkContext(), std::move(handler));
}

void FullScreenAd::click()
{
    // Taps count only while the card is up; an ad without a destination does nothing.
    if (!m_card)
        return;
    if (const std::optional<QUrl> url = m_content.destination())
        platform::Application::openURL(*url);
}

void FullScreenAd::close()
{
    // m_card stays set until the card is destroyed, so the ad counts as on screen until the queued
    // takedown has run.
    QWidget* card = m_card;
    if (!card)
        return;
    // The close can come from inside one of the card's own buttons, so the card is hidden now and
    // taken down from the main queue.
    card->hide();
    // Hung on the card and holding it through a QPointer, the step does nothing if the card is
    // already gone.
    dispatch::onMain(card, [presenter = m_presenter, card = QPointer<QWidget>(card)] {
        presentation::takeDown(presenter, card);
    });
}

void FullScreenAd::finish()
{
    // Reached when the card is destroyed; the flag keeps the dismissal from being reported twice.
    if (m_dismissed)
        return;
    m_dismissed = true;
    // Cleared before the delegate is told, so isOnScreen is false by the time it hears.
    m_card = nullptr;
    tellDelegate([](FullScreenContentDelegate& d, FullScreenAd& ad) { d.adDidDismissFullScreenContent(ad); });
}

void RewardedInterstitialAd::load(const QString& unitId, const AdRequest& request, Completion completion)
{
    loadAny(AdKind::RewardedInterstitial, unitId, request,
            [completion = std::move(completion)](std::shared_ptr<FullScreenAd> ad, const QString& error) {
                // The cast holds because loadAny made a RewardedInterstitialAd for this kind; on
                // an error the null pointer stays null.
                completion(std::static_pointer_cast<RewardedInterstitialAd>(std::move(ad)), error);
            });
}

void RewardedInterstitialAd::present(QWidget* fromController, std::function<void()> rewardHandler)
{
    presentFrom(fromController, std::move(rewardHandler));
}

void RewardedAd::load(const QString& unitId, const AdRequest& request, Completion completion)
{
    loadAny(AdKind::Rewarded, unitId, request,
            [completion = std::move(completion)](std::shared_ptr<FullScreenAd> ad, const QString& error) {
                // Holds for the same reason: loadAny made a RewardedAd for AdKind::Rewarded.
                completion(std::static_pointer_cast<RewardedAd>(std::move(ad)), error);
            });
}

void RewardedAd::present(QWidget* fromController, std::function<void()> rewardHandler)
{
    presentFrom(fromController, std::move(rewardHandler));
}

void AppOpenAd::load(const QString& unitId, const AdRequest& request, Completion completion)
{
    loadAny(AdKind::AppOpen, unitId, request,
            [completion = std::move(completion)](std::shared_ptr<FullScreenAd> ad, const QString& error) {
                completion(std::static_pointer_cast<AppOpenAd>(std::move(ad)), error);
            });
}

void AppOpenAd::present(QWidget* fromController)
{
    // An empty reward handler; earnReward returns early for app-open ads anyway.
    presentFrom(fromController, {});
}

}  // namespace ads
