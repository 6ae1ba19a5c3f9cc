#pragma once

#include "Sandbox.h"
#include "platform/RemoteAddresses.h"

// Points the remote addresses the numbers hub reads at start-up (the configuration server, both
// websites and the connectivity probe) at `server`'s stand-ins for them. False when one of them
// is refused.
inline bool useSandboxSites(const sandbox::Sandbox& server)
{
    using platform::Remote;
    namespace RemoteAddresses = platform::RemoteAddresses;
    return RemoteAddresses::set(Remote::ConfigServer, server.urlFor(QStringLiteral("/config")))
        && RemoteAddresses::set(Remote::FirstSite, server.urlFor(QStringLiteral("/site1")))
        && RemoteAddresses::set(Remote::SecondSite, server.urlFor(QStringLiteral("/site2")))
        && RemoteAddresses::set(Remote::ConnectivityProbe, server.urlFor(QStringLiteral("/probe")));
}
