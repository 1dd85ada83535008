#pragma once

#include <QtGlobal>

// The longest text the program keeps of a setting or shows of a failure: what a buffer of 260
// characters holds with its terminating zero. Settings files written elsewhere rely on it.
inline constexpr qsizetype kMaxTextLength = 259;
