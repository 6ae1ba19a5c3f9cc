#pragma once

// Messages as the hub hands them to the screens: every read gives them and their senders new ids.

#include <QDateTime>
#include <QUuid>

#include <optional>

#include "numbers/Records.h"

// A moment as the first website writes it: UTC with six fraction digits.
inline QString websiteTime(const QDateTime& moment)
{
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'000Z'"));
}

inline Message sampleMessage(const QString& sender, const QString& content, std::optional<QString> time)
{
    Message m;
    m.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.content = content;
    m.time = std::move(time);
    m.sender.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m.sender.name = sender;
    return m;
}
