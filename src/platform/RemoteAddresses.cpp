/*
 * Holds one base URL per Remote behind a mutex, each starting from its table placeholder.
 * configure applies environment variables first and command-line options after, so an option
 * overrides its variable. Every address goes through set, which validates it; a refused address
 * prints a console line and keeps the previous base. The bases array is indexed by the enum's
 * value while being filled in table order, so the table must list the remotes in enum order.
 */
#include "platform/RemoteAddresses.h"
#include "platform/Http.h"

#include "platform/Console.h"

#include <QMutex>
#include <QMutexLocker>

#include <array>

namespace platform::RemoteAddresses {

namespace {

struct Entry {
    Remote remote;
    const char* option;
    const char* environment;
    const char* placeholder;
};

constexpr std::array<Entry, 7> kEntries{{
    {Remote::ConfigServer, "--config-url", "FERROW_CONFIG_URL", "https://config.ferrow.invalid"},
    {Remote::FirstSite, "--site1-url", "FERROW_SITE1_URL", "https://sms-site-one.invalid"},
    {Remote::SecondSite, "--site2-url", "FERROW_SITE2_URL", "https://sms-site-two.invalid"},
    {Remote::FakeNameService, "--fakename-url", "FERROW_FAKENAME_URL", "https://fake-names.invalid"},
    {Remote::MailService, "--mail-url", "FERROW_MAIL_URL", "https://temp-mail.invalid"},
    {Remote::ConnectivityProbe, "--probe-url", "FERROW_PROBE_URL", "https://probe.ferrow.invalid"},
    {Remote::MakerWebsite, "--web-url", "FERROW_WEB_URL", "https://www.ferrow.invalid"},
}};

const Entry& entryFor(Remote remote)
{
    for (const Entry& e : kEntries)
        if (e.remote == remote)
            return e;
    // Reached only for a value missing from the table, in which case the first entry is given
    // instead.
    return kEntries.front();
}

struct State {
    QMutex mutex;
    std::array<QUrl, kEntries.size()> bases;
    State() { resetLocked(); }
    void resetLocked()
    {
        for (size_t i = 0; i < kEntries.size(); ++i)
            bases[i] = QUrl(QString::fromLatin1(kEntries[i].placeholder));
    }
};

State& state()
{
    static State s;
    return s;
}

size_t indexOf(Remote remote)
{
    return static_cast<size_t>(remote);
}

std::optional<QUrl> validated(Remote remote, const QString& address)
{
    QUrl url(address.trimmed(), QUrl::StrictMode);
    // Besides what http::isWebAddress demands, this refuses a query, a fragment or user info.
    if (!http::isWebAddress(url) || url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty()) {
        Console::print(QStringLiteral("Ignoring %1 address \"%2\": it must be an http or https address without query")
                           .arg(optionName(remote), address));
        return std::nullopt;
    }
    QString path = url.path();
    // Drops every trailing slash: a path "/api//" becomes "/api", and a bare "/" path becomes
    // empty.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

}  // namespace

QString optionName(Remote remote)
{
    return QString::fromLatin1(entryFor(remote).option);
}

QString environmentName(Remote remote)
{
    return QString::fromLatin1(entryFor(remote).environment);
}

QUrl base(Remote remote)
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    return s.bases[indexOf(remote)];
}

QString textFor(Remote remote, const QString& path)
{
    // The texts are simply joined, so path should start with a slash. A base whose path is "/api"
    // and a path of "/en" give a text ending in "/api/en".
    return base(remote).toString() + path;
}

bool set(Remote remote, const QString& address)
{
    const std::optional<QUrl> url = validated(remote, address);
    if (!url)
        return false;
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.bases[indexOf(remote)] = *url;
    return true;
}

QStringList configure(const QStringList& arguments)
{
    for (const Entry& e : kEntries) {
        const QByteArray value = qgetenv(e.environment);
        // An empty variable is treated like an unset one.
        if (!value.isEmpty())
            set(e.remote, QString::fromLocal8Bit(value));
    }
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments.at(i);
        bool taken = false;
        for (const Entry& e : kEntries) {
            const QString option = QString::fromLatin1(e.option);
            // The spaced form needs a following argument, so a lone trailing option is passed on
            // in the rest. A value that is taken is consumed even when set refuses it.
            if (arg == option && i + 1 < arguments.size()) {
                set(e.remote, arguments.at(++i));
                taken = true;
            } else if (arg.startsWith(option + QLatin1Char('='))) {
                set(e.remote, arg.mid(option.size() + 1));
                taken = true;
            }
            if (taken)
                break;
        }
        if (!taken)
            rest << arg;
    }
    return rest;
}

void reset()
{
    State& s = state();
    QMutexLocker lock(&s.mutex);
    s.resetLocked();
}

}  // namespace platform::RemoteAddresses
