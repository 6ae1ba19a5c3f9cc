#pragma once

#include "platform/Result.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <chrono>

// Blocking HTTP GET for work on the global queue (never on the main thread). Built on libcurl.
// No cache; at most 5 redirects, to http and https only; bodies larger than the cap fail.
// The HTTP status is reported but not judged: a 404 page is a successful read of its body.
namespace platform::http {

struct Options {
    std::chrono::seconds timeout{30};                     // the whole transfer
    qsizetype maxBodyBytes = qsizetype(8) * 1024 * 1024;  // a larger body is a failure
    bool requireSuccess = false;  // a status outside 200-299 is a failure, not a page
};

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

// The body read as UTF-8 text; invalid UTF-8 is a failure.
Result<QString> getText(const QUrl& url, const Options& options = {});

// The same check, keeping the body as its UTF-8 bytes (for parsers that take bytes).
Result<QByteArray> getUtf8(const QUrl& url, const Options& options = {});

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool isValidUtf8(const QByteArray& bytes);

}  // namespace platform::http
