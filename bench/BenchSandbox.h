#pragma once

// What the benchmarks against the loopback sandbox share: every remote address pointed at it, and
// the numbers hub with a first-website number of 100 SMS chosen.

#include "BenchSupport.h"
#include "Sandbox.h"

#include "core/Constants.h"
#include "core/InternetViewModel.h"
#include "numbers/RequestViewModel.h"
#include "platform/RemoteAddresses.h"
#include "platform/UserDefaults.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <QThreadPool>

#include <iterator>
#include <memory>
#include <optional>

namespace bench {

// Points every remote address at `server`; false when one is refused.
inline bool useSandbox(const sandbox::Sandbox& server)
{
    using platform::Remote;
    return platform::RemoteAddresses::set(Remote::ConfigServer, server.urlFor(QStringLiteral("/config"))) &&
           platform::RemoteAddresses::set(Remote::FirstSite, server.urlFor(QStringLiteral("/site1"))) &&
           platform::RemoteAddresses::set(Remote::SecondSite, server.urlFor(QStringLiteral("/site2"))) &&
           platform::RemoteAddresses::set(Remote::ConnectivityProbe, server.urlFor(QStringLiteral("/probe")));
}

// 100 messages for page one and 3 older ones for "/2", newest first, from a dozen senders, in the
// sandbox's model. `text(sender, code)` writes a message's text.
template <class Text>
QList<sandbox::Sandbox::Message> hundredMessages(Text text)
{
    static const char* const kSenders[] = {"Bankly", "Parcelo", "SMS24", "Pixelu", "Rideo", "Chatterly", "Shopsy",
                                           "Mailbox", "Streamo", "Taxigo", "Foodly", "Travelio"};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QList<sandbox::Sandbox::Message> messages;
    for (int i = 0; i < 103; ++i) {
        const int minutes = i < 100 ? 1 + i : 200 + (i - 100);
        const QString sender = QString::fromLatin1(kSenders[i % int(std::size(kSenders))]);
        messages.append({sender, text(sender, 100000 + (minutes * 7919) % 900000), now.addSecs(-60LL * minutes)});
    }
    return messages;
}

// The sandbox serving the 100 messages (hundredMessages) on its United States number, a settings
// folder of its own, and a started numbers hub with that number chosen. `error` says what went
// wrong, when something did.
struct HundredSmsHub {
    static inline const QString kNumberPath = QStringLiteral("/site1/en/numbers/15550100001");
    static inline const QString kNumber = QStringLiteral("+1 555 010 0001");

    QTemporaryDir dir;
    sandbox::Sandbox server;
    std::unique_ptr<RequestViewModel> hub;
    QString error;

    template <class Text>
    explicit HundredSmsHub(Text text)
    {
        if (!dir.isValid()) {
            error = QStringLiteral("no temporary folder");
            return;
        }
        platform::UserDefaults::setStandardPath(dir.filePath(QStringLiteral("defaults.json")));
        if (!server.start()) {
            error = QStringLiteral("the sandbox did not start");
            return;
        }
        if (!useSandbox(server)) {
            error = QStringLiteral("remote addresses refused");
            return;
        }
        Constants::resetForTesting();
        InternetViewModel::resetForTesting();
        Constants::setAppConfiguration(AppConfiguration::adsOnPreset());

        // On loopback, compressing is only the stand-in server's own cost.
        server.setCompression(false);
        if (!server.setMessages(kNumberPath, hundredMessages(text), 100)) {
            error = QStringLiteral("the sandbox has no number %1").arg(kNumberPath);
            return;
        }

        hub = std::make_unique<RequestViewModel>();
        if (!spinUntil([this] { return !hub->countries().isEmpty() && !hub->icons().isEmpty(); })) {
            error = QStringLiteral("the hub did not load its countries and icons");
            return;
        }
        std::optional<Country> us;
        for (const Country& c : hub->countries())
            if (c.name == QLatin1String("United States"))
                us = c;
        if (!us) {
            error = QStringLiteral("no United States in the first website's countries");
            return;
        }
        hub->chooseNumber(*us, PhoneNumber(kNumber, WebsiteService::SMS24), false);
    }

    ~HundredSmsHub()
    {
        hub.reset();
        QThreadPool::globalInstance()->waitForDone(10'000);
        server.stop();
        platform::RemoteAddresses::reset();
        Constants::resetForTesting();
        // The store writes later; its folder goes with the fixture.
        platform::UserDefaults::standard().synchronize();
    }
};

}  // namespace bench
