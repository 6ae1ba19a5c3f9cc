#pragma once

#include <QMetaType>

// The tabs of the tab bar.
enum class Tab { home, fakeGenerator, profile, tMail, community };
