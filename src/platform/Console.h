#pragma once

#include <QString>

#include <functional>

namespace platform {

// The app's log: plain console lines, one per event, without levels. Lines go to standard
// output; tests can capture them instead.
namespace Console {

void print(const QString& line);

// Routes every printed line to `sink` (on whichever thread printed it) until reset with an
// empty function. Returns the sink that was in place.
using Sink = std::function<void(const QString&)>;
Sink setSink(Sink sink);

}  // namespace Console

}  // namespace platform
