/*
 * Rounds by comparing the distance to the floor with one half, in double until the last step.
 */
#include "platform/rounding.h"

#include <algorithm>
#include <climits>
#include <cmath>

int RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return 0;
    const double lower = std::floor(value);
    const double diff = value - lower;
    double r = lower;
    if (diff > 0.5)
        r = lower + 1;
    else if (diff == 0.5)
        r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    // Converting a double outside the range of int is undefined, so larger values stop at INT_MIN
    // or INT_MAX first.
    r = std::clamp(r, double(INT_MIN), double(INT_MAX));
    return int(r);
}
