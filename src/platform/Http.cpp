#include "platform/Http.h"
#include "platform/Utf8.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

namespace platform::http {

namespace {

constexpr long kMaxRedirects = 5;

// libcurl's global set-up is not thread-safe; it runs once, whichever thread reads first.
bool globalInit()
{
    static std::once_flag once;
    static CURLcode code = CURLE_OK;
    std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return code == CURLE_OK;
}

std::atomic<bool> g_closedDown{false};

// Called by libcurl about once a second, and whenever data moves: a non-zero answer ends the
// transfer.
int stopWhenClosedDown(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return g_closedDown.load() ? 1 : 0;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// One transfer handle per thread, its options reset for every read: the connections it keeps
// open are used again by the thread's next read of the same server (no new connection, no new
// TLS handshake for every page of a refresh).
CURL* threadHandle()
{
    thread_local EasyHandle handle(curl_easy_init());
    if (handle)
        curl_easy_reset(handle.get());
    return handle.get();
}

struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Slist = std::unique_ptr<curl_slist, SlistDeleter>;

// Collects the (decoded) body and stops the transfer once it would pass the cap.
struct BodySink {
    QByteArray body;
    qsizetype cap = 0;
    bool overflow = false;
};

size_t writeBody(char* data, size_t size, size_t count, void* context)
{
    auto* sink = static_cast<BodySink*>(context);
    const size_t bytes = size * count;
    const auto room = static_cast<size_t>(std::max<qsizetype>(0, sink->cap - sink->body.size()));
    if (bytes > room) {
        sink->overflow = true;
        return 0;  // anything but `bytes` makes libcurl abort with CURLE_WRITE_ERROR
    }
    sink->body.append(data, static_cast<qsizetype>(bytes));
    return bytes;
}

QString hostOf(const QUrl& url)
{
    const QString host = url.host();
    return host.isEmpty() ? QStringLiteral("(no host)") : host;
}

Error transferError(CURLcode code, const char* detail, const QUrl& url)
{
    QString message = QStringLiteral("Could not read from %1: %2").arg(hostOf(url), QString::fromUtf8(curl_easy_strerror(code)));
    const QString extra = QString::fromUtf8(detail).trimmed();
    if (!extra.isEmpty())
        message += QStringLiteral(" (%1)").arg(extra);
    return Error{message};
}

}  // namespace

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty();
}

Options plainRead()
{
    Options options;
    options.timeout = kPlatformDefaultTimeout;
    options.stallTimeout = kPlatformDefaultTimeout;
    return options;
}

Options pageRead()
{
    Options options;
    options.requireSuccess = true;
    options.redirects = Redirects::SameHost;
    return options;
}

namespace {

int effectivePort(const QUrl& url)
{
    return url.port(url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80);
}

bool isRedirectStatus(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Why the redirect from `from` to `to` was refused.
QString refusedRedirect(const QUrl& from, const QUrl& to)
{
    if (!isWebAddress(to))
        return QStringLiteral("%1 redirected the read to an address that is no web address (%2); it was not followed")
            .arg(hostOf(from), to.scheme().isEmpty() ? QStringLiteral("no scheme") : to.scheme());
    if (from.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 &&
        to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return QStringLiteral("%1 redirected the read from https to http (%2); it was not followed")
            .arg(hostOf(from), hostOf(to));
    return QStringLiteral("%1 redirected the read to another site (%2); it was not followed").arg(hostOf(from), hostOf(to));
}

}  // namespace

bool redirectAllowed(const QUrl& from, const QUrl& to, Redirects policy)
{
    if (!isWebAddress(to))
        return false;
    const QString fromScheme = from.scheme().toLower();
    const QString toScheme = to.scheme().toLower();
    if (fromScheme == QLatin1String("https") && toScheme != QLatin1String("https"))
        return false;
    if (policy == Redirects::AnyWebAddress)
        return true;
    if (from.host().compare(to.host(), Qt::CaseInsensitive) != 0)
        return false;
    // The same scheme keeps its port; an upgrade to https goes to the host's https port.
    return fromScheme != toScheme || effectivePort(from) == effectivePort(to);
}

void closeDown()
{
    g_closedDown = true;
}

bool isClosedDown()
{
    return g_closedDown.load();
}

Result<Response> get(const QUrl& url, const Options& options)
{
    if (g_closedDown.load())
        return Error{QStringLiteral("The application is closing: %1 was not read").arg(hostOf(url))};
    if (!isWebAddress(url))
        return Error{QStringLiteral("Only http and https addresses can be read: \"%1\"")
                         .arg(url.toDisplayString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))};
    if (!globalInit())
        return Error{QStringLiteral("The network library could not be initialised")};

    CURL* const curl = threadHandle();
    if (!curl)
        return Error{QStringLiteral("The network library could not start a transfer")};

    BodySink sink;
    sink.cap = std::max<qsizetype>(0, options.maxBodyBytes);
    char errorDetail[CURL_ERROR_SIZE] = {};

    // One deadline for the whole read: each hop of a redirect gets what is left of it.
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + options.timeout;
    const long stallSeconds = static_cast<long>(std::max<std::chrono::seconds::rep>(1, options.stallTimeout.count()));
    // Redirects are followed here, hop by hop, so each target is checked before it is asked for:
    // libcurl would follow one from https down to http.

    Slist headers(curl_slist_append(nullptr, "Cache-Control: no-cache"));
    if (headers)
        curl_slist_append(headers.get(), "Pragma: no-cache");

    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorDetail);
#if LIBCURL_VERSION_NUM >= 0x075500  // 7.85: protocol lists as text
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#endif
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Less than a byte a second for the stall time (waiting for the answer included) ends it.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, stallSeconds);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Ferrow/" FERROW_VERSION);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &writeBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &stopWhenClosedDown);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);

    QUrl current = url;
    long status = 0;
    for (long hop = 0;; ++hop) {
        const QByteArray address = current.toEncoded();
        curl_easy_setopt(curl, CURLOPT_URL, address.constData());
        sink.body.clear();
        errorDetail[0] = '\0';
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return transferError(CURLE_OPERATION_TIMEDOUT, "", current);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
        const CURLcode code = curl_easy_perform(curl);
        if (sink.overflow)
            return Error{QStringLiteral("The response is larger than %1 bytes").arg(sink.cap)};
        if (code == CURLE_ABORTED_BY_CALLBACK)
            return Error{QStringLiteral("The application is closing: the read from %1 was stopped").arg(hostOf(url))};
        if (code != CURLE_OK)
            return transferError(code, errorDetail, current);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (!isRedirectStatus(status))
            break;
        char* location = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location)
            break;  // a redirect status without a target is the answer itself
        const QUrl next = QUrl::fromEncoded(QByteArray(location));
        if (hop >= kMaxRedirects)
            return Error{QStringLiteral("Could not read from %1: too many redirects").arg(hostOf(url))};
        if (!redirectAllowed(current, next, options.redirects))
            return Error{refusedRedirect(current, next)};
        current = next;
    }

    Response response;
    response.status = static_cast<int>(status);
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        response.finalUrl = QUrl::fromEncoded(QByteArray(effective));
    else
        response.finalUrl = current;
    response.body = std::move(sink.body);
    if (options.requireSuccess && (response.status < 200 || response.status > 299))
        return Error{QStringLiteral("%1 answered with status %2").arg(hostOf(url)).arg(response.status)};
    return response;
}

bool isValidUtf8(const QByteArray& bytes)
{
    return utf8::isValid(bytes.constData(), static_cast<size_t>(bytes.size()));
}

Result<QByteArray> getUtf8(const QUrl& url, const Options& options)
{
    Result<Response> response = get(url, options);
    if (!response)
        return response.error();
    if (!isValidUtf8(response->body))
        return Error{QStringLiteral("The response from %1 is not valid UTF-8 text").arg(hostOf(url))};
    return std::move(response).value().body;
}

Result<QString> getText(const QUrl& url, const Options& options)
{
    Result<QByteArray> body = getUtf8(url, options);
    if (!body)
        return body.error();
    return QString::fromUtf8(body.value());
}

}  // namespace platform::http
