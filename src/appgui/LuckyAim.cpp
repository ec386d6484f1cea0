#include "appgui/LuckyAim.h"

#include "logging/Log.h"
#include "util/Assert.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>

namespace appgui
{

namespace
{

const size_t kDigitCount = 5;
const float kInfinity = std::numeric_limits<float>::infinity();

// A digit past the int range (a huge or infinite x) saturates instead of being undefined.
int ToDigit(double floored)
{
    return floored < double(INT_MAX) ? int(floored) : INT_MAX;
}

// From the first differing digit on: the simplest digit above the low end's, or none when
// the low end stops there.
void AppendSimplestDigit(const DigitList& low, const DigitList& high, size_t i, DigitList& result)
{
    const bool lowGoesOn = std::any_of(low.begin() + long(i), low.end(), [](int d) { return d; });
    if (lowGoesOn)
        result.push_back(SimplestIntInRange(low[i] + 1, high[i]));
}

// Both ends at least 0, lo below hi, hi above 0.
double SimplestPositive(double lo, double hi)
{
    const double order = std::floor(std::log10(hi));
    if (order > double(INT_MAX))
        return kInfinity;
    if (order < double(INT_MIN))
        return 0;
    const double scale = std::pow(10.0, int(order));
    const DigitList high = NumberToDigits(hi / scale);
    const DigitList low = NumberToDigits(lo / scale);
    DigitList result;
    for (size_t i = 0; i < kDigitCount; ++i)
    {
        if (high[i] != low[i])
        {
            AppendSimplestDigit(low, high, i, result);
            break;
        }
        result.push_back(high[i]);
    }
    const double number = DigitsToNumber(result) * scale;
    // Five equal digits can stop just below the range; the rounding of the scale can leave it.
    return number >= lo && number <= hi ? number : hi;
}

} // namespace

double SimplestNumberInRange(double a, double b)
{
    if (std::isnan(a) || std::isnan(b))
        return std::numeric_limits<double>::quiet_NaN();
    if (a == b)
        return a;
    const double lo = std::min(a, b);
    const double hi = std::max(a, b);
    if (lo <= 0 && hi > 0)
        return 0;
    if (lo < 0)
        return -SimplestPositive(-hi, -lo);
    return SimplestPositive(lo, hi);
}

int SimplestIntInRange(int min, int max)
{
    if (min == max)
        return min;
    CODE_ASSERT(min < max);
    if (min < 6 && max > 4)
        return 5;
    // In 64 bits: the sum of two large ints would overflow.
    return int((int64_t(min) + int64_t(max)) / 2);
}

DigitList NumberToDigits(double x)
{
    DigitList digits;
    digits.reserve(kDigitCount);
    double v = std::fabs(x);
    for (size_t i = 0; i < kDigitCount; ++i)
    {
        const int digit = ToDigit(std::floor(v));
        digits.push_back(digit);
        v = (v - digit) * 10;
    }
    return digits;
}

double DigitsToNumber(const DigitList& digits)
{
    double number = 0;
    for (size_t i = 0; i < digits.size(); ++i)
        number += digits[i] * std::pow(10.0, -double(i));
    return number;
}

void OnStartSceneLoaded()
{
    logging::Log(logging::LOG_DETAIL, "Start scene loaded");
}

} // namespace appgui
