/*
 * Provides inline arithmetic on four components for both float and 8-bit types. The compound
 * operators compute each component and cast it back to T, and the free binary operators for sums
 * and scaling work on a by-value copy through them. Nothing clamps, so a sum beyond the range of T
 * is the caller's concern.
 */
#pragma once

#include "math/Math.h"

namespace math
{

// An RGBA colour (float) or an 8-bit RGBA pixel (unsigned char).
template <class T> struct TVector4
{
    T x, y, z, w;

    constexpr TVector4() : x(0), y(0), z(0), w(0) {}
    constexpr TVector4(T x_, T y_, T z_, T w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Casts only, without rescaling: an 8-bit 255 becomes 255.0, not 1.0.
    template <class U>
    constexpr explicit TVector4(const TVector4<U>& other)
        : x(T(other.x)), y(T(other.y)), z(T(other.z)), w(T(other.w))
    {
    }

    // Unsigned char operands are added as int, so the cast narrows the result: 200 + 100 gives
    // 300, stored as 44.
    TVector4& operator+=(const TVector4& o)
    {
        *this = TVector4(T(x + o.x), T(y + o.y), T(z + o.z), T(w + o.w));
        return *this;
    }
    TVector4& operator-=(const TVector4& o)
    {
        *this = TVector4(T(x - o.x), T(y - o.y), T(z - o.z), T(w - o.w));
        return *this;
    }
    TVector4& operator*=(T s)
    {
        *this = TVector4(T(x * s), T(y * s), T(z * s), T(w * s));
        return *this;
    }
    TVector4& operator/=(T s)
    {
        *this = TVector4(T(x / s), T(y / s), T(z / s), T(w / s));
        return *this;
    }
};

using Vec4 = TVector4<float>;

template <class T> TVector4<T> operator+(TVector4<T> a, const TVector4<T>& b)
{
    return a += b;
}
template <class T> TVector4<T> operator-(TVector4<T> a, const TVector4<T>& b)
{
    return a -= b;
}
template <class T> TVector4<T> operator-(const TVector4<T>& a)
{
    return TVector4<T>(T(-a.x), T(-a.y), T(-a.z), T(-a.w));
}
template <class T> TVector4<T> operator*(TVector4<T> a, typename NonDeduced<T>::type s)
{
    return a *= s;
}
template <class T> TVector4<T> operator*(typename NonDeduced<T>::type s, TVector4<T> a)
{
    return a *= s;
}
template <class T> TVector4<T> operator/(TVector4<T> a, typename NonDeduced<T>::type s)
{
    return a /= s;
}

// Component by component, as colours tint each other.
template <class T> TVector4<T> Multiply(const TVector4<T>& a, const TVector4<T>& b)
{
    // A float 1 leaves the other operand unchanged, and 0.5 times 0.5 gives 0.25. 8-bit products
    // are not divided by 255.
    return TVector4<T>(T(a.x * b.x), T(a.y * b.y), T(a.z * b.z), T(a.w * b.w));
}

// Exact comparison: a NaN component makes two vectors unequal.
template <class T> bool operator==(const TVector4<T>& a, const TVector4<T>& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}
template <class T> bool operator!=(const TVector4<T>& a, const TVector4<T>& b)
{
    return !(a == b);
}

} // namespace math
