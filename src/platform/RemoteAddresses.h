#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace platform {

// Every remote place the app talks to has one base address here. Each starts from a built-in
// placeholder (reserved ".invalid" hosts: nothing is reached until an address is given), is
// overridden by its environment variable, then by its command-line option. Only http and https
// addresses with a host are taken; anything else is refused with a console line.
enum class Remote {
    ConfigServer,       // --config-url       FERROW_CONFIG_URL
    FirstSite,          // --site1-url        FERROW_SITE1_URL
    SecondSite,         // --site2-url        FERROW_SITE2_URL
    FakeNameService,    // --fakename-url     FERROW_FAKENAME_URL
    MailService,        // --mail-url         FERROW_MAIL_URL
    ConnectivityProbe,  // --probe-url        FERROW_PROBE_URL
    MakerWebsite,       // --web-url          FERROW_WEB_URL     (the legal pages)
};

namespace RemoteAddresses {

// The base address, without a trailing slash. Thread-safe.
QUrl base(Remote remote);
// The base address with `path` appended as written ("/en", "/Pold/…").
QString textFor(Remote remote, const QString& path);

// Sets one base address. Returns false (and prints why) when it is not an http(s) address.
bool set(Remote remote, const QString& address);

// Applies the environment, then the options of `arguments` (both "--opt=URL" and
// "--opt URL"). Returns the arguments it did not take.
QStringList configure(const QStringList& arguments);

// Back to the built-in placeholders (tests).
void reset();

QString optionName(Remote remote);
QString environmentName(Remote remote);

}  // namespace RemoteAddresses

}  // namespace platform
