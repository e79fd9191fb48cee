#pragma once
// Amounts as the screens show them.
#include <cstdint>
#include <string>

// The digits in groups of three split by ",", a minus sign in front when below 0: 1200 is
// "1,200", 0 is "0".
std::string GroupedDigits(int64_t value);
