#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

#include <chrono>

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

}  // namespace platform::Reachability
