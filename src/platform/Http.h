#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

// Blocking HTTP GET for work off the main thread. Built on libcurl. No cache; at most 5
// redirects, to http and https only and never from https down to http; bodies larger than the cap
// fail; a transfer that receives nothing for the stall time is abandoned. The HTTP status is reported but not judged unless
// asked: by default a 404 page is a successful read of its body.
namespace platform::http {

enum class Redirects {
    AnyWebAddress,  // to any http or https address, but never from https down to http
    // Only to the same host (a page of a website must come from that website); any other redirect
    // fails the read.
    SameHost,
};

struct Options {
    std::chrono::seconds timeout{30};                     // the whole read, every redirect included
    std::chrono::seconds stallTimeout{10};                // nothing received for this long: abandoned
    qsizetype maxBodyBytes = qsizetype(8) * 1024 * 1024;  // a larger body is a failure
    bool requireSuccess = false;  // a status outside 200-299 is a failure, not a page
    Redirects redirects = Redirects::AnyWebAddress;
};

// What the platform gives a plain read of an address: a minute, both for the whole read and
// for waiting on the next byte.
inline constexpr std::chrono::seconds kPlatformDefaultTimeout{60};
Options plainRead();

// How a page of a receive-SMS website is read: an error status is a failed read (what is shown
// stays), and redirects stay on the page's own host.
Options pageRead();

// Whether a redirect from `from` to `to` may be followed under `policy`.
bool redirectAllowed(const QUrl& from, const QUrl& to, Redirects policy);

struct Response {
    int status = 0;
    QByteArray body;
    QUrl finalUrl;  // after redirects
};

// Whether `url` is a web address: a valid http or https address with a host. Only such addresses
// are read here, and only such links are opened or fetched anywhere in the app.
bool isWebAddress(const QUrl& url);

// Only http and https addresses are read; anything else fails at once.
Result<Response> get(const QUrl& url, const Options& options = {});

// For the application's end: every read under way stops within about a second, failing, and every
// read asked for after this fails at once, so the threads that read can be joined before the
// process exits. For good: nothing reads again in this process. Any thread.
void closeDown();
bool isClosedDown();

// The body read as UTF-8 text; invalid UTF-8 is a failure.
Result<QString> getText(const QUrl& url, const Options& options = {});

// The same check, keeping the body as its UTF-8 bytes (for parsers that take bytes).
Result<QByteArray> getUtf8(const QUrl& url, const Options& options = {});

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const QByteArray& bytes);

}  // namespace platform::http
