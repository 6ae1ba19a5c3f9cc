/*
 * Implements the analytics and attribution calls by recording them. Each call writes into one
 * process-wide Recorded value, and the calls that change state also append a line to SdkCallLog;
 * the getters read that value back. Each SDK's reset restores only its own fields, and writes no
 * log line. Keys, secrets, the GUID, the token and the custom user id are stored but never written
 * into a log line.
 */
#include "platform/AnalyticsSdks.h"

#include <QList>
#include <QStringList>

#include "platform/SdkCallLog.h"

namespace platform {

namespace {

// The log level starts at Warning, the same value AttributionOne::reset puts back.
struct Recorded {
    bool analyticsConfigured = false;
    AttributionOne::LogLevel attributionOneLevel = AttributionOne::LogLevel::Warning;
    bool attributionOneStarted = false;
    QString attributionOneGuid;
    std::optional<DeepLinkAttribution> deepLink;
    QString customUserId;
    QList<AttributionThree::Config> started;
    QStringList events;
};

Recorded& recorded()
{
    // A function-local static, built on first use and shared by every SDK class.
    static Recorded r;
    return r;
}

}  // namespace

void Analytics::configure()
{
    recorded().analyticsConfigured = true;
    SdkCallLog::append(QStringLiteral("analytics.configure"));
}

bool Analytics::isConfigured()
{
    return recorded().analyticsConfigured;
}

void Analytics::reset()
{
    // Clears only the flag and leaves the call log untouched.
    recorded().analyticsConfigured = false;
}

void AttributionOne::setLogLevel(LogLevel level)
{
    recorded().attributionOneLevel = level;
    SdkCallLog::append(QStringLiteral("attribution1.setLogLevel ") + levelName(level));
}

AttributionOne::LogLevel AttributionOne::logLevel()
{
    return recorded().attributionOneLevel;
}

void AttributionOne::start(const QString& guid)
{
    recorded().attributionOneStarted = true;
    recorded().attributionOneGuid = guid;
    SdkCallLog::append(QStringLiteral("attribution1.start"));
}

bool AttributionOne::isStarted()
{
    return recorded().attributionOneStarted;
}

QString AttributionOne::guid()
{
    return recorded().attributionOneGuid;
}

void AttributionOne::reset()
{
    recorded().attributionOneLevel = LogLevel::Warning;
    recorded().attributionOneStarted = false;
    recorded().attributionOneGuid.clear();
}

QString AttributionOne::levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Verbose:
        return QStringLiteral("verbose");
    case LogLevel::Debug:
        return QStringLiteral("debug");
    case LogLevel::Info:
        return QStringLiteral("info");
    case LogLevel::Warning:
        return QStringLiteral("warning");
    case LogLevel::Error:
        return QStringLiteral("error");
    case LogLevel::None:
        return QStringLiteral("none");
    }
    // Reached only for a value outside the enumerators, and yields an empty name.
    return QString();
}

DeepLinkAttribution& DeepLinkAttribution::instance(const QString& token, const QString& appName,
                                                   const LaunchOptions& launchOptions)
{
    std::optional<DeepLinkAttribution>& slot = recorded().deepLink;
    // The instance is created once; later calls overwrite that same object's fields and return it
    // again.
    if (!slot)
        slot.emplace();
    slot->m_token = token;
    slot->m_appName = appName;
    slot->m_launchOptions = launchOptions;
    // Logs the app name and either the options count, for example "options(2)", or "none"; the
    // token is left out.
    SdkCallLog::append(QStringLiteral("deeplink.instance %1 %2")
                           .arg(appName, launchOptions ? QStringLiteral("options(%1)").arg(launchOptions->size())
                                                       : QStringLiteral("none")));
    return *slot;
}

std::optional<DeepLinkAttribution> DeepLinkAttribution::lastInstance()
{
    return recorded().deepLink;
}

void DeepLinkAttribution::reset()
{
    recorded().deepLink.reset();
}

std::optional<AttributionThree::Config> AttributionThree::Config::make(const QString& apiKey, const QString& apiSecret)
{
    // A value of only whitespace counts as empty, so a key of "  " gives no Config.
    if (apiKey.trimmed().isEmpty() || apiSecret.trimmed().isEmpty())
        return std::nullopt;
    return Config(apiKey, apiSecret);
}

void AttributionThree::setCustomUserId(const QString& userId)
{
    recorded().customUserId = userId;
    SdkCallLog::append(QStringLiteral("attribution3.setCustomUserId"));
}

QString AttributionThree::customUserId()
{
    return recorded().customUserId;
}

void AttributionThree::start(const Config& config)
{
    recorded().started.append(config);
    // Only whether a user activity or a URL was carried gets logged, as in "attribution3.start
    // openedURL".
    QString entry = QStringLiteral("attribution3.start");
    if (config.userActivity)
        entry += QStringLiteral(" userActivity");
    if (config.openedUrl)
        entry += QStringLiteral(" openedURL");
    SdkCallLog::append(entry);
}

QList<AttributionThree::Config> AttributionThree::started()
{
    // Every start appends, so repeated starts are all kept, oldest first.
    return recorded().started;
}

void AttributionThree::sendEvent(const QString& name)
{
    recorded().events.append(name);
    SdkCallLog::append(QStringLiteral("attribution3.sendEvent ") + name);
}

QStringList AttributionThree::sentEvents()
{
    return recorded().events;
}

// Clears the custom id, the started configurations and the sent events together.
void AttributionThree::reset()
{
    recorded().customUserId.clear();
    recorded().started.clear();
    recorded().events.clear();
}

}  // namespace platform
