/*
 * Installs its own console sink on construction, keeping the one it replaced and restoring it on
 * destruction; lines() returns a copy of what arrived meanwhile.
 */
#pragma once

#include "platform/Console.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

// Collects the console lines printed while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        m_previous = platform::Console::setSink([this](const QString& line) {
            // The mutex lets the sink and lines() run on different threads.
            QMutexLocker lock(&m_mutex);
            m_lines << line;
        });
    }
    ~ConsoleCapture() { platform::Console::setSink(std::move(m_previous)); }
    // Copies are refused because the installed sink holds this object's address.
    ConsoleCapture(const ConsoleCapture&) = delete;
    ConsoleCapture& operator=(const ConsoleCapture&) = delete;

    QStringList lines() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }

private:
    mutable QMutex m_mutex;
    QStringList m_lines;
    platform::Console::Sink m_previous;
};
