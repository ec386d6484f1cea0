/*
 * Provides inline arithmetic on three components, whatever they stand for. Member operators update
 * in place and return the vector for chaining; the free ones build a new value. The operators
 * treat z like x and y, so adding two circles also adds their radii; only CirclesOverlap gives z a
 * meaning of its own.
 */
#pragma once

#include "math/Math.h"

namespace math
{

// Also an RGB colour, or a circle as (centre x, centre y, radius).
template <class T> struct TVector3
{
    T x, y, z;

    constexpr TVector3() : x(0), y(0), z(0) {}
    constexpr TVector3(T x_, T y_, T z_) : x(x_), y(y_), z(z_) {}
    // Each component is cast on its own, and explicit keeps a narrowing from double to float
    // visible at the call.
    template <class U>
    constexpr explicit TVector3(const TVector3<U>& other)
        : x(T(other.x)), y(T(other.y)), z(T(other.z))
    {
    }

    TVector3& operator+=(const TVector3& o)
    {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    TVector3& operator-=(const TVector3& o)
    {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    TVector3& operator*=(T s)
    {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    TVector3& operator/=(T s)
    {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
};

using Vec3 = TVector3<float>;

template <class T> TVector3<T> operator+(const TVector3<T>& a, const TVector3<T>& b)
{
    return TVector3<T>(a.x + b.x, a.y + b.y, a.z + b.z);
}
template <class T> TVector3<T> operator-(const TVector3<T>& a, const TVector3<T>& b)
{
    return TVector3<T>(a.x - b.x, a.y - b.y, a.z - b.z);
}
template <class T> TVector3<T> operator-(const TVector3<T>& a)
{
    return TVector3<T>(-a.x, -a.y, -a.z);
}
template <class T> TVector3<T> operator*(const TVector3<T>& a, typename NonDeduced<T>::type s)
{
    return TVector3<T>(a.x * s, a.y * s, a.z * s);
}
template <class T> TVector3<T> operator*(typename NonDeduced<T>::type s, const TVector3<T>& a)
{
    return TVector3<T>(s * a.x, s * a.y, s * a.z);
}
template <class T> TVector3<T> operator/(const TVector3<T>& a, typename NonDeduced<T>::type s)
{
    return TVector3<T>(a.x / s, a.y / s, a.z / s);
}
template <class T> bool operator==(const TVector3<T>& a, const TVector3<T>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
template <class T> bool operator!=(const TVector3<T>& a, const TVector3<T>& b)
{
    return !(a == b);
}

inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t)
{
    return Vec3(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t), Lerp(a.z, b.z, t));
}

// Circles as (x, y, radius); touching circles do not overlap.
inline bool CirclesOverlap(const Vec3& a, const Vec3& b)
{
    // Comparing squares avoids a root. Radii 2 and 3 with centres 5 apart give 25 > 25, which is
    // false; 4 apart gives 25 > 16, true. Squaring drops the sign of the radius sum, so radii must
    // not be negative.
    return Sqr(a.z + b.z) > Sqr(a.x - b.x) + Sqr(a.y - b.y);
}

} // namespace math
