#pragma once

#include <QString>
#include <QUrl>
#include <QVariantHash>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <utility>

// Stand-ins for the analytics SDK and the three attribution SDKs. They record the app's calls in
// the SDK call log and keep what they were given for tests; they send nothing anywhere. Credentials
// are kept in memory only and never appear in the call log. Main thread.
namespace platform {

// A universal link the app was opened with, as the scene hands it on.
struct UserActivity {
    QString activityType = QStringLiteral("browsingWeb");
    QUrl webpageUrl;

    bool operator==(const UserActivity&) const = default;
};

// One URL the app was asked to open.
struct OpenURLContext {
    QUrl url;

    bool operator==(const OpenURLContext&) const = default;
};

class Analytics {
public:
    static void configure();
    static bool isConfigured();
    // Forgets what was recorded (tests).
    static void reset();
};

// The first attribution SDK: a shared tracker started with the app's GUID.
class AttributionOne {
public:
    enum class LogLevel { Verbose, Debug, Info, Warning, Error, None };

    static void setLogLevel(LogLevel level);
    static LogLevel logLevel();
    static void start(const QString& guid);
    static bool isStarted();
    static QString guid();
    static void reset();

    static QString levelName(LogLevel level);
};

// The deep-link attribution SDK.
class DeepLinkAttribution {
public:
    // The launch options as the SDK takes them; none (not an empty dictionary) when the app was
    // launched without options.
    using LaunchOptions = std::optional<QVariantHash>;

    // The SDK's instance for the app `token` and `appName`.
    static DeepLinkAttribution& instance(const QString& token, const QString& appName, const LaunchOptions& launchOptions);
    // The instance as its latest instance() call left it; none before the first call since the
    // last reset.
    static std::optional<DeepLinkAttribution> lastInstance();
    static void reset();

    QString token() const { return m_token; }
    QString appName() const { return m_appName; }
    const LaunchOptions& launchOptions() const { return m_launchOptions; }

private:
    QString m_token;
    QString m_appName;
    LaunchOptions m_launchOptions;
};

// The third attribution SDK, started with a configuration each time the scene connects, opens a
// URL or continues a user activity.
class AttributionThree {
public:
    // What a deep link carried.
    struct LinkParameters {
        QUrl deepLink;
        QString passthrough;
        bool isDeferred = false;
        QVariantMap urlParameters;
    };

    class Config {
    public:
        // A configuration for the app's API key and secret; none when either is empty.
        static std::optional<Config> make(const QString& apiKey, const QString& apiSecret);

        // Seconds the SDK waits for the tracking permission before it sends its first data.
        int waitForTrackingAuthorizationTimeout = 0;
        bool skAdNetworkEnabled = false;
        std::function<void(int fineValue)> conversionValuesUpdated;
        // Called with the parameters of a deep link, or with none when the link held nothing.
        std::function<void(const std::optional<LinkParameters>&)> linksHandler;
        std::optional<UserActivity> userActivity;
        std::optional<QUrl> openedUrl;

        const QString& apiKey() const { return m_apiKey; }
        const QString& apiSecret() const { return m_apiSecret; }

    private:
        Config(QString apiKey, QString apiSecret) : m_apiKey(std::move(apiKey)), m_apiSecret(std::move(apiSecret)) {}
        QString m_apiKey;
        QString m_apiSecret;
    };

    static void setCustomUserId(const QString& userId);
    static QString customUserId();

    static void start(const Config& config);
    // The configurations started since the last reset, oldest first.
    static QList<Config> started();

    static void sendEvent(const QString& name);
    static QStringList sentEvents();

    static void reset();
};

}  // namespace platform
