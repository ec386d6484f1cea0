/*
 * Provides a 2D vector template with inline arithmetic. Member operators change a vector in place,
 * while the free operators leave their operands alone and return a new one. A scalar operand takes
 * no part in template deduction, so the vector alone fixes T. Dot, Cross and the perpendiculars
 * share one orientation, in which left is a counter-clockwise quarter turn when y points up.
 */
#pragma once

#include "math/Math.h"

#include <iosfwd>

namespace math
{

template <class T> struct TVector2
{
    T x, y;

    constexpr TVector2() : x(0), y(0) {}
    constexpr TVector2(T x_, T y_) : x(x_), y(y_) {}
    // Explicit because the cast may lose data: 2.7 becomes 2 in a Vec2i.
    template <class U>
    constexpr explicit TVector2(const TVector2<U>& other) : x(T(other.x)), y(T(other.y))
    {
    }

    TVector2& operator+=(const TVector2& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    TVector2& operator-=(const TVector2& o)
    {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    TVector2& operator*=(T s)
    {
        x *= s;
        y *= s;
        return *this;
    }
    // s must not be zero for an integer T; a float T yields infinity or NaN.
    TVector2& operator/=(T s)
    {
        x /= s;
        y /= s;
        return *this;
    }

    T SqrLength() const { return x * x + y * y; }
    // With an integer T the root is cut to a whole number: (1, 1) gives 1.
    T Length() const { return T(std::sqrt(SqrLength())); }

    // Below a length of 1e-7 the direction is noise: the result is the zero vector.
    void Normalize()
    {
        const T length = Length();
        if (length < T(1e-7))
            x = y = 0;
        else
        {
            x /= length;
            y /= length;
        }
    }
};

using Vec2 = TVector2<float>;
using Vec2i = TVector2<int>;
using Vec2u = TVector2<unsigned>;

template <class T> TVector2<T> operator+(const TVector2<T>& a, const TVector2<T>& b)
{
    return TVector2<T>(a.x + b.x, a.y + b.y);
}
template <class T> TVector2<T> operator-(const TVector2<T>& a, const TVector2<T>& b)
{
    return TVector2<T>(a.x - b.x, a.y - b.y);
}
template <class T> TVector2<T> operator-(const TVector2<T>& a)
{
    return TVector2<T>(-a.x, -a.y);
}
template <class T> TVector2<T> operator*(const TVector2<T>& a, typename NonDeduced<T>::type s)
{
    return TVector2<T>(a.x * s, a.y * s);
}
template <class T> TVector2<T> operator*(typename NonDeduced<T>::type s, const TVector2<T>& a)
{
    return TVector2<T>(s * a.x, s * a.y);
}
template <class T> TVector2<T> operator/(const TVector2<T>& a, typename NonDeduced<T>::type s)
{
    return TVector2<T>(a.x / s, a.y / s);
}
// Exact comparison: a NaN component makes a vector unequal even to itself.
template <class T> bool operator==(const TVector2<T>& a, const TVector2<T>& b)
{
    return a.x == b.x && a.y == b.y;
}
template <class T> bool operator!=(const TVector2<T>& a, const TVector2<T>& b)
{
    return !(a == b);
}

template <class T> T Dot(const TVector2<T>& a, const TVector2<T>& b)
{
    return a.x * b.x + a.y * b.y;
}
// Positive when b lies to the left of a: (1, 0) and (0, 1) give 1. It equals Dot(PerpLeft(a), b).
template <class T> T Cross(const TVector2<T>& a, const TVector2<T>& b)
{
    return a.x * b.y - a.y * b.x;
}
// Works on its own copy. A vector too short to normalize comes back as zero, so the result need
// not have length 1.
template <class T> TVector2<T> Normalized(TVector2<T> v)
{
    v.Normalize();
    return v;
}
template <class T> TVector2<T> PerpLeft(const TVector2<T>& v)
{
    return TVector2<T>(-v.y, v.x);
}
template <class T> TVector2<T> PerpRight(const TVector2<T>& v)
{
    return TVector2<T>(v.y, -v.x);
}

inline Vec2 Lerp(const Vec2& a, const Vec2& b, float t)
{
    return Vec2(Lerp(a.x, b.x, t), Lerp(a.y, b.y, t));
}

// Squares the complex number a + ib, which doubles the angle of a direction.
inline Vec2 ComplexSquare(float a, float b)
{
    return Vec2(a * a - b * b, 2 * a * b);
}

inline bool IsFinite(const Vec2& v)
{
    return IsFinite(v.x) && IsFinite(v.y);
}
inline bool IsFinite(const TVector2<double>& v)
{
    return IsFinite(v.x) && IsFinite(v.y);
}

// x, one blank, y in the stream's current number format.
std::ostream& operator<<(std::ostream& stream, const Vec2& v);
std::ostream& operator<<(std::ostream& stream, const TVector2<double>& v);

} // namespace math
