#pragma once

#include <cmath>
#include <limits>

namespace math
{

// Every coordinate, length, angle, mass and time of the system.
using real = float;

// Keeps a scalar argument out of template deduction, so that v * 2 works for a float vector.
template <class T> struct NonDeduced
{
    using type = T;
};

// pi and 2 pi in single precision, and pi in double precision.
constexpr real kPi = 3.1415927f;
constexpr real kTwoPi = 6.2831855f;
constexpr double kPiDouble = 3.14159265358979323846;

// Start value of searches that have found nothing yet.
constexpr real REAL_INFINITY = std::numeric_limits<real>::infinity();

inline float Sqr(float x)
{
    return x * x;
}

// 0 for both zeros and for NaN, which fails both comparisons.
inline int Sign(float x)
{
    if (x < 0)
        return -1;
    if (x > 0)
        return 1;
    return 0;
}

// t is not clamped.
inline float Lerp(float a, float b, float t)
{
    return (1 - t) * a + t * b;
}

inline double Lerp(double a, double b, float t)
{
    return (1 - double(t)) * a + double(t) * b;
}

inline bool IsFinite(float x)
{
    return std::isfinite(x);
}

inline bool IsFinite(double x)
{
    return std::isfinite(x);
}

inline real Infinity()
{
    return std::numeric_limits<real>::infinity();
}

inline real NaN()
{
    return std::numeric_limits<real>::quiet_NaN();
}

// Significant decimal digits that text conversion prints for the type.
template <class T> int NumDigits();
template <> inline int NumDigits<float>()
{
    return 7;
}
template <> inline int NumDigits<double>()
{
    return 16;
}

// 0 at 0, 1 at 1, slope 1 at 0 and 0 at 1.
inline float EaseOutCubic(float x)
{
    return x + x * x - x * x * x;
}

} // namespace math
