// Number texts with decimal prefix letters (powers of 1000), as the window, hint and tip show them.
#pragma once

#include <string>

namespace sampling {

// A rate in bits per second or a byte total: three significant digits, a blank and a prefix
// letter (" ", " k", " M", " G", " T"); the unit is added by the caller.
std::string FormatAmount(double x);

// The digits part of FormatAmount: cut (not rounded) to hundredths, at most three significant
// digits.
std::string FormatDigits(double y);

// A full scale as exactly four characters, right-aligned ("␣56k", "1.5M", "100␣").
std::string FormatScaleLabel(double x);

}  // namespace sampling
