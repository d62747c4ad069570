// The console's readout of the strength slider as a percentage.
#pragma once

namespace vornelle {

// floor(p * 0.396): 0 ... 255 give 0 ... 100, and 253 already reads 100.
constexpr int StrengthPercent(int p)
{
    const double scaled = p * 0.396;
    const int truncated = static_cast<int>(scaled);
    return truncated > scaled ? truncated - 1 : truncated;
}

}  // namespace vornelle
