// The highest values of the enumerations that several subjects' methods check.
#pragma once

constexpr short kLastColorFormat = 5;    // RkTavoColorFormats
constexpr short kLastInterpolation = 4;  // RkTavoInterpolateMethods
