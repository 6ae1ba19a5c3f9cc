#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace sandbox {

// Made-up stand-ins for every remote place the app reads, served over HTTP on the loopback
// address from one port. Each remote base address points at one path prefix (its mount):
//
//   <base>/        a start page that links to everything below, for a person with a browser
//   <base>/config  the configuration server (app configuration, scraping configuration,
//                  sender icons, the second website's country list)
//   <base>/site1   the first receive-SMS website ("/en", "/en/countries/<slug>",
//                  "/en/numbers/<digits>" and its "/2" page, "/en/faq", "/static/…")
//   <base>/site2   the second receive-SMS website ("/", "/<domain>/", "/<domain>/<digits>/page1",
//                  "/dist/…")
//   <base>/mail    the temporary-mail service: attachment pictures at
//                  "/api/emails/<mail id>/attachments/<attachment id>" (a PNG photo, a JPEG scan
//                  and a looping GIF animation of mail kMailId)
//   <base>/probe   the connectivity probe (204)
//   <base>/fakename the fake-name service ("/<set code>-<country slug>/<male|female>": a made-up
//                  identity as JSON; an unknown pair of set and country is a 404 page)
//   <base>/web     the maker's website: the legal pages the app links to
//                  ("/ferrow/privacy-policy/", "/ferrow/terms-of-service/", "/eula/")
//
// All content is invented and held in memory. Tests replace single pages, statuses and
// delays per path; the websites' number pages are rendered from a small model of countries,
// numbers and messages. Every method is thread-safe.
class Sandbox {
public:
    // How the websites' pages link to pages of their own site.
    enum class Links {
        // As the real sites do, from the site's root ("/en/countries/<slug>"): what the app
        // meets on the internet. In a browser these lead out of the site's mount.
        FromSiteRoot,
        // The page's full address on this server ("http://127.0.0.1:<port>/site1/en/…"), so a
        // person can browse the sites. The app reads these as well: an absolute link to its
        // site's host, whose path already holds the site's base path.
        UnderMount,
    };

    // The mail whose attachment pictures the mail service serves, and its attachments.
    static constexpr const char* kMailId = "mail-0001";
    static constexpr const char* kPhotoAttachmentId = "photo-1";      // PNG, 640 x 400
    static constexpr const char* kScanAttachmentId = "scan-2";        // JPEG, 360 x 480
    static constexpr const char* kAnimationAttachmentId = "orbit-3";  // GIF, 96 x 96, 8 frames
    static constexpr int kAnimationFrameCs = 12;                      // each frame, in 1/100 s

    explicit Sandbox(Links links = Links::FromSiteRoot);

    // A looping GIF of `frames` (all of one size, 8-bit indexed on `palette`, at most 256 colours),
    // each shown `delayCs` hundredths of a second.
    static QByteArray animatedGif(const QList<QImage>& frames, const QList<QRgb>& palette, int delayCs);
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    // Binds 127.0.0.1 (port 0: a free port) and serves on a background thread. The app
    // configuration names addresses on this server, so it is written again here.
    bool start(quint16 port = 0);
    // Stops serving; waiting answers (delays) are cut short. Safe to call twice.
    void stop();
    bool isRunning() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>", no trailing slash.
    QUrl baseUrl() const;
    // baseUrl() followed by `path`, as text.
    QString urlFor(const QString& path) const;

    // Route content, by full request path (query not included).
    void setPage(const QString& path, const QByteArray& body,
                 const QByteArray& contentType = QByteArrayLiteral("text/html; charset=utf-8"), int status = 200);
    void setStatus(const QString& path, int status);
    void setDelay(const QString& path, int milliseconds);
    void removePage(const QString& path);  // then answers 404
    void setRedirect(const QString& path, const QString& target, int status = 302);

    // The fake-name service's identities follow from this seed and, for each path, how many
    // times the path has been asked for before: the same seed gives the same run of identities.
    // 1 by default. Resets the counts.
    void setFakeNameSeed(quint64 seed);

    // Whether answers may be compressed for clients that accept it (gzip or deflate; never
    // brotli, which httplib runs at a quality far too slow for a stand-in). On by default.
    void setCompression(bool enabled);

    // Every request's path with its query, in arrival order.
    QStringList requests() const;
    void clearRequests();
    // Called once per request after it has been answered with "METHOD target -> status".
    void setLogger(std::function<void(const QString&)> logger);

    // Puts a new message, received now, at the top of a first-website number page
    // ("/site1/en/numbers/<digits>" or just "<digits>") and renders that number's pages again.
    // False when there is no such number.
    bool addMessage(const QString& numberPath, const QString& sender, const QString& content);
    struct Message;
    // Replaces a first-website number's messages (newest first) and renders its pages again,
    // with `firstPageSize` of them on page one and the rest on "/2". False when there is no
    // such number.
    bool setMessages(const QString& numberPath, const QList<Message>& newestFirst, qsizetype firstPageSize = 10);
    // The first-website number page with the most messages (the one that has a "/2" page).
    QString busiestNumberPath() const;

    struct Message {
        QString sender;
        QString content;
        QDateTime created;  // UTC
    };
    struct Number {
        QString display;  // "+1 555 010 0001"
        QList<Message> messages;  // newest first
        qsizetype firstPageSize = 10;  // messages on page one; the rest are on "/2"
        QString digits() const;
    };
    struct Country {
        QString name;
        QString slug;
        QString flag;  // two-letter code, for the picture address only
        QList<Number> numbers;
    };
    struct Chat {
        QString sender;
        QString content;
        QString age;  // "12 mins ago"
    };
    struct SecondNumber {
        QString display;
        QList<Chat> chats;
    };
    struct SecondCountry {
        QString name;
        QString domain;
        QString prefix;
        QString continent;
        QString icon;  // flag emoji
        QString format;
        QList<SecondNumber> numbers;
    };

private:
    struct Route {
        int status = 404;
        QByteArray body;
        QByteArray contentType;
        QByteArray location;
        int delayMs = 0;
    };

    void buildContent();
    void renderStartPage();
    // What a website's own links start with: empty (from the site's root) or the site's full
    // address on this server.
    QString siteRoot(const QString& mount) const;
    void renderFirstSite();
    void renderNumber(const Country& country, const Number& number);
    // Runs `change` on the first-website number at `numberPath` and renders its pages again.
    bool changeNumber(const QString& numberPath, const std::function<void(Number&)>& change);
    void renderSecondSite();
    void renderConfigFiles();
    void renderAppConfig(const QString& base);  // it names addresses on this server
    // The fake-name service's answer to `path` (below "/fakename"), counting the request.
    Route fakeNameRoute(const QString& path);
    void renderMailService();
    void renderLegalPages();
    void putLocked(const QString& path, const QByteArray& body, const QByteArray& contentType, int status = 200);
    Route routeFor(const QString& path) const;
    bool waitOrStop(int milliseconds);
    void serve(const httplib::Request& request, httplib::Response& response);

    mutable QMutex m_mutex;
    QHash<QString, Route> m_routes;
    QStringList m_requests;
    std::function<void(const QString&)> m_logger;
    bool m_compression = true;
    const Links m_links;
    QString m_origin = QStringLiteral("http://127.0.0.1");  // with the port once started
    QList<Country> m_countries;
    QList<SecondCountry> m_secondCountries;
    quint64 m_fakeNameSeed = 1;
    QHash<QString, quint64> m_fakeNameCounts;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    quint16 m_port = 0;

    std::mutex m_stopMutex;
    std::condition_variable m_stopSignal;
    bool m_stopping = false;
};

}  // namespace sandbox
