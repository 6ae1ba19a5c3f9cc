#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// What the app asked of the outside SDKs (analytics, attribution, push, background tasks, tracking,
// store review), one short entry a call, in the order the calls were made: "analytics.configure",
// "push.initialize", "tasks.register com.altobay.Ferrow.fetching". Entries name the call and
// harmless arguments only; no credential ever goes in. Thread-safe.
namespace SdkCallLog {

void append(const QString& entry);
QStringList entries();
// Empties the log (tests).
void clear();

}  // namespace SdkCallLog

}  // namespace platform
