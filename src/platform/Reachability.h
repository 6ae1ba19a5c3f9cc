#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <chrono>
#include <optional>

namespace platform::Reachability {

// Reachability flags of a network target, as the connectivity check reads them.
enum Flag : quint32 {
    Reachable = 0x02,
    ConnectionRequired = 0x04,
    ConnectionOnTraffic = 0x08,
    InterventionRequired = 0x10,
    ConnectionOnDemand = 0x20,
};
using Flags = quint32;

// Whether `flags` mean the target can be reached: reachable, and either no connection is
// required or it can be made automatically (on traffic or on demand) without the user's
// intervention.
bool isReachable(Flags flags);

inline constexpr std::chrono::milliseconds kDefaultTimeout{1000};

// Tries a TCP connection to `host`:`port` and reports `Reachable` when it was made within
// `timeout`, no flags otherwise (unknown host, refused, unreachable, too slow).
//
// The caller is blocked for at most `timeout`. The name lookup and the connection run on a
// helper thread; a lookup that outlasts the timeout finishes there on its own, and a later
// probe of the same target waits for that lookup instead of starting another one, so a
// hanging resolver costs one thread, not one per check.
Flags probe(const QString& host, quint16 port, std::chrono::milliseconds timeout = kDefaultTimeout);

// The same for an http(s) address: its host, and its port or else 80 for http and 443 for
// anything else. An address without a host gives no flags.
Flags probe(const QUrl& address, std::chrono::milliseconds timeout = kDefaultTimeout);

// The system's own account of reaching `target`, read without any traffic where the desktop
// keeps one (a network-information backend: NetworkManager, or GLib's network monitor):
// `Reachable` while the system reports the internet reachable, no flags while it reports no way
// out (disconnected, or a local network only). Nothing, so that the target has to be asked
// itself, when no backend is available, while the system does not know or could not confirm
// its way out (behind a captive portal, say), for a target without a host, and for a target on
// this machine, which is reached without any network.
//
// Safe from any thread; never blocks. The backend is loaded once, on the main thread: by the
// first call there, or queued there by a first call from elsewhere (which gets nothing).
std::optional<Flags> systemFlags(const QUrl& target);

}  // namespace platform::Reachability
