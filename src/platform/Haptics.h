#pragma once

#include <QList>

namespace platform {

// Tactile feedback. A desktop has no motor, so each request is only counted (tests read the
// counts); the views call it where a phone would tap.
namespace Haptics {

enum class Impact { Light, Medium, Heavy, Soft, Rigid };

void impact(Impact style);
int count(Impact style);
void resetCounts();

}  // namespace Haptics

}  // namespace platform
