/*
 * Provides a 2 x 2 matrix as a plain value, with its arithmetic in free functions that return new
 * matrices. Vectors are columns on the right, so a * b applies b first.
 */
#pragma once

#include "math/Vector2.h"

namespace math
{

// Row-major: element (r, c) at index r * 2 + c. Default-constructed as the identity.
template <class T> struct TMatrix2
{
    T m[4];

    constexpr TMatrix2() : m{1, 0, 0, 1} {}
    constexpr TMatrix2(T m00, T m01, T m10, T m11) : m{m00, m01, m10, m11} {}

    T& operator()(int r, int c) { return m[r * 2 + c]; }
    const T& operator()(int r, int c) const { return m[r * 2 + c]; }
};

using Mat2 = TMatrix2<float>;

// Exact comparison without tolerance: 0 equals -0, and a matrix holding a NaN is unequal even to
// itself.
template <class T> bool operator==(const TMatrix2<T>& a, const TMatrix2<T>& b)
{
    for (int i = 0; i < 4; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}
template <class T> bool operator!=(const TMatrix2<T>& a, const TMatrix2<T>& b)
{
    return !(a == b);
}

template <class T> TVector2<T> operator*(const TMatrix2<T>& a, const TVector2<T>& v)
{
    return TVector2<T>(a.m[0] * v.x + a.m[1] * v.y, a.m[2] * v.x + a.m[3] * v.y);
}

template <class T> TMatrix2<T> operator*(const TMatrix2<T>& a, const TMatrix2<T>& b)
{
    return TMatrix2<T>(a.m[0] * b.m[0] + a.m[1] * b.m[2], a.m[0] * b.m[1] + a.m[1] * b.m[3],
                       a.m[2] * b.m[0] + a.m[3] * b.m[2], a.m[2] * b.m[1] + a.m[3] * b.m[3]);
}

// T is deduced from the matrix alone, so an int factor such as 2 * a compiles for a float matrix.
template <class T> TMatrix2<T> operator*(typename NonDeduced<T>::type s, const TMatrix2<T>& a)
{
    return TMatrix2<T>(s * a.m[0], s * a.m[1], s * a.m[2], s * a.m[3]);
}

// The signed area scale: [1 2; 3 4] gives 1 * 4 - 2 * 3 = -2, negative because it mirrors.
template <class T> T Determinant(const TMatrix2<T>& a)
{
    return a.m[0] * a.m[3] - a.m[1] * a.m[2];
}

template <class T> TMatrix2<T> Transposed(const TMatrix2<T>& a)
{
    return TMatrix2<T>(a.m[0], a.m[2], a.m[1], a.m[3]);
}

// From a unit direction (c, s): [c -s; s c].
inline Mat2 RotationMatrix(const Vec2& direction)
{
    // A direction that is not of unit length would scale as well as rotate. (0, 1) gives [0 -1; 1
    // 0], which takes (1, 0) to (0, 1).
    return Mat2(direction.x, -direction.y, direction.y, direction.x);
}

// Data assertion "det != 0" for a singular matrix.
Mat2 Inverted(const Mat2& a);

} // namespace math
