/*
 * Builds the app's store and website addresses and keeps two changeable values, the configuration
 * in force and the message-sound switch, in one mutex-guarded State made on first use. Each getter
 * fills its optional once, from the ads-on preset or from user defaults, and returns the held
 * value after; the setters change only the held value and write nothing to user defaults. Website
 * pages are made by replacing a template placeholder and must pass sitePage, which refuses any
 * result whose scheme, host or port differs from the site's base.
 */
#include "core/Constants.h"

#include "core/ChosenNumbers.h"
#include "core/DefaultsKeys.h"
#include "platform/RemoteAddresses.h"
#include "platform/Http.h"
#include "platform/UserDefaults.h"

#include <QMutex>
#include <QMutexLocker>

namespace {

// The store's web host and the identifiers of the app and its maker in the store.
const QLatin1String kStoreHost("apps.store.invalid");
const QLatin1String kAppStoreId("6400000000");
const QLatin1String kDeveloperId("1600000000");

// Values read at first use and changed later by their writers.
struct State {
    QMutex mutex;
    std::optional<AppConfiguration> configuration;
    std::optional<bool> messageSoundEnabled;
};

State& state()
{
    static State s;
    return s;
}

}  // namespace

QUrl Constants::privacyPolicyURL()
{
    return QUrl(platform::RemoteAddresses::textFor(platform::Remote::MakerWebsite, QStringLiteral("/ferrow/privacy-policy/")));
}

QUrl Constants::termsOfServiceURL()
{
    return QUrl(platform::RemoteAddresses::textFor(platform::Remote::MakerWebsite, QStringLiteral("/ferrow/terms-of-service/")));
}

QUrl Constants::eulaURL()
{
    return QUrl(platform::RemoteAddresses::textFor(platform::Remote::MakerWebsite, QStringLiteral("/eula/")));
}

QString Constants::reviewURL()
{
    return QStringLiteral("itms-apps:") + kStoreHost + QStringLiteral("/us/app/apple-store/id") + kAppStoreId +
           QStringLiteral("?mt=8&action=write-review");
}

QString Constants::developerPageURL()
{
    return QStringLiteral("itms-apps:") + kStoreHost + QStringLiteral("/us/developer/apple-store/id") + kDeveloperId;
}

QString Constants::appURL()
{
    return QStringLiteral("itms-apps://") + kStoreHost + QStringLiteral("/app/id") + kAppStoreId;
}

AppConfiguration Constants::appConfiguration()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // A configuration set before the first read wins; otherwise the ads-on preset is copied in.
    if (!s.configuration)
        s.configuration = AppConfiguration::adsOnPreset();
    // Returned by value, so the copy is taken under the lock and a later setter cannot change what
    // a caller holds.
    return *s.configuration;
}

void Constants::setAppConfiguration(const AppConfiguration& configuration)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.configuration = configuration;
}

qint64 Constants::chosenNumbersCount()
{
    return ChosenNumbers::shared().count();
}

bool Constants::messageSoundEnabled()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    // The stored key records the opposite, sound disabled, hence the negation.
    if (!s.messageSoundEnabled)
        s.messageSoundEnabled =
            !platform::UserDefaults::standard().boolValue(defaults_key::messageSoundDisabled);
    return *s.messageSoundEnabled;
}

void Constants::setMessageSoundEnabled(bool enabled)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.messageSoundEnabled = enabled;
}

QString Constants::makeSitePageURL(const QString& suffix)
{
    return platform::RemoteAddresses::textFor(platform::Remote::FirstSite, suffix);
}

QString Constants::countryPageTemplate()
{
    // The placeholder starts the suffix, so countryPageURL's path lands right after the base
    // address.
    return makeSitePageURL(QStringLiteral("{country_ext}"));
}

QString Constants::numberPageTemplate()
{
    return makeSitePageURL(QStringLiteral("/en/numbers/{phone_number}"));
}

namespace {

// A page address on the first website, refused unless it stays on the site's host.
std::optional<QUrl> sitePage(const QString& text)
{
    const QUrl url(text, QUrl::StrictMode);
    const QUrl site = platform::RemoteAddresses::base(platform::Remote::FirstSite);
    // A StrictMode parse failure leaves url invalid and is refused; the port is compared too, so
    // the same host on another port is refused.
    if (!url.isValid() || url.host() != site.host() || url.port() != site.port() || url.scheme() != site.scheme())
        return std::nullopt;
    return url;
}

}  // namespace

std::optional<QUrl> Constants::countryPageURL(const QString& domain)
{
    QString path;
    if (domain.startsWith(QLatin1Char('/'))) {
        // A leading "//" would make the text a scheme-relative address naming a host of its own.
        if (domain.startsWith(QLatin1String("//")))
            return std::nullopt;
        path = domain;
    } else {
        const QUrl link(domain, QUrl::StrictMode);
        const QUrl site = platform::RemoteAddresses::base(platform::Remote::FirstSite);
        if (!platform::http::isWebAddress(link) || link.host().compare(site.host(), Qt::CaseInsensitive) != 0)
            return std::nullopt;
        // Kept fully encoded so the link's percent escapes reach the new address unchanged.
        path = link.path(QUrl::FullyEncoded);
        if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
            return std::nullopt;
        // The base address may carry a path of its own; the link's path already includes it.
        const QString basePath = site.path(QUrl::FullyEncoded);
        if (!basePath.isEmpty()) {
            if (!path.startsWith(basePath + QLatin1Char('/')))
                return std::nullopt;
            // Example: with base path "/x", the link path "/x/us" becomes "/us", which the
            // template appends to the base, giving the same page again; "/xy/us" is refused above.
            path = path.mid(basePath.size());
        }
    }
    if (path.contains(QLatin1Char('\\')))
        return std::nullopt;
    // Either form ends in sitePage, so the built address is checked again as a whole.
    return sitePage(QString(countryPageTemplate()).replace(QStringLiteral("{country_ext}"), path));
}

std::optional<QUrl> Constants::numberPageURL(const QString& numberText)
{
    // Percent-encoding leaves dots alone (and QUrl decodes "%2E" back), so "." and ".." would
    // stay path steps and lead out of the numbers folder.
    if (numberText == QLatin1String(".") || numberText == QLatin1String(".."))
        return std::nullopt;
    // Everything outside letters, digits and "-._~" is escaped, "/" included, so the number stays
    // one path segment; "+1 555" becomes "%2B1%20555".
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(numberText));
    return sitePage(QString(numberPageTemplate()).replace(QStringLiteral("{phone_number}"), encoded));
}

void Constants::resetForTesting()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.configuration.reset();
    s.messageSoundEnabled.reset();
    // Released before ChosenNumbers takes its own mutex, so the two locks are never held together.
    lock.unlock();
    ChosenNumbers::resetForTesting();
}

const QStringList& Keys::emailUserNames()
{
    static const QStringList names{QStringLiteral("hello"),   QStringLiteral("admin"),   QStringLiteral("support"),
                                   QStringLiteral("help"),    QStringLiteral("noreply"), QStringLiteral("service"),
                                   QStringLiteral("news"),    QStringLiteral("test")};
    return names;
}

const QStringList& Keys::emailDomains()
{
    static const QStringList domains{QStringLiteral("example.com"), QStringLiteral("example.net"),
                                     QStringLiteral("example.org")};
    return domains;
}
