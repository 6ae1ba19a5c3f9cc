#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QTest>

#include "platform/RemoteAddresses.h"

// The connectivity probe's address on a port of the test's own, which the test opens and closes:
// the probe connects while the network is "on" and is refused while it is "off". The address
// stays the same throughout, as it does for the app when the network goes and comes back.
class SwitchableProbe {
public:
    SwitchableProbe()
    {
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        m_port = m_server.serverPort();
        QVERIFY(platform::RemoteAddresses::set(platform::Remote::ConnectivityProbe,
                                               QStringLiteral("http://127.0.0.1:%1/probe").arg(m_port)));
    }

    void setOnline(bool online)
    {
        if (online == m_server.isListening())
            return;
        if (online)
            QVERIFY(m_server.listen(QHostAddress::LocalHost, m_port));
        else
            m_server.close();
    }

private:
    QTcpServer m_server;
    quint16 m_port = 0;
};
