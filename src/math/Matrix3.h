#pragma once

#include "math/Mat2D.h"
#include "math/Matrix2.h"
#include "math/Vector2.h"
#include "math/Vector3.h"

namespace math
{

// Row-major: element (r, c) at index r * 3 + c. Default-constructed as the identity.
// As a 2D affine transform it acts on column vectors; A * B applies B first.
template <class T> struct TMatrix3
{
    T m[9];

    constexpr TMatrix3() : m{1, 0, 0, 0, 1, 0, 0, 0, 1} {}
    constexpr TMatrix3(T m00, T m01, T m02, T m10, T m11, T m12, T m20, T m21, T m22)
        : m{m00, m01, m02, m10, m11, m12, m20, m21, m22}
    {
    }

    T& operator()(int r, int c) { return m[r * 3 + c]; }
    const T& operator()(int r, int c) const { return m[r * 3 + c]; }
};

using Mat3 = TMatrix3<float>;

template <class T> bool operator==(const TMatrix3<T>& a, const TMatrix3<T>& b)
{
    for (int i = 0; i < 9; ++i)
        if (a.m[i] != b.m[i])
            return false;
    return true;
}
template <class T> bool operator!=(const TMatrix3<T>& a, const TMatrix3<T>& b)
{
    return !(a == b);
}

template <class T> TMatrix3<T> operator*(const TMatrix3<T>& a, const TMatrix3<T>& b)
{
    TMatrix3<T> result;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            result.m[r * 3 + c] =
                a.m[r * 3] * b.m[c] + a.m[r * 3 + 1] * b.m[3 + c] + a.m[r * 3 + 2] * b.m[6 + c];
    return result;
}

template <class T> TVector3<T> operator*(const TMatrix3<T>& a, const TVector3<T>& v)
{
    return TVector3<T>(a.m[0] * v.x + a.m[1] * v.y + a.m[2] * v.z,
                       a.m[3] * v.x + a.m[4] * v.y + a.m[5] * v.z,
                       a.m[6] * v.x + a.m[7] * v.y + a.m[8] * v.z);
}

inline Mat3 ToMat3(const Mat2& a)
{
    return Mat3(a.m[0], a.m[1], 0, a.m[2], a.m[3], 0, 0, 0, 1);
}

inline Mat3 ToMat3(const TMat2D<float>& t)
{
    return Mat3(t.cos, -t.sin, t.tx, t.sin, t.cos, t.ty, 0, 0, 1);
}

// The rigid transform applied after b.
inline Mat3 operator*(const TMat2D<float>& t, const Mat3& b)
{
    return ToMat3(t) * b;
}

inline Vec2 TransformPointAffine(const Mat3& a, const Vec2& p)
{
    return Vec2(a.m[0] * p.x + a.m[1] * p.y + a.m[2], a.m[3] * p.x + a.m[4] * p.y + a.m[5]);
}

// The projective form: divides by the third row's result.
inline Vec2 TransformPoint(const Mat3& a, const Vec2& p)
{
    const Vec3 h = a * Vec3(p.x, p.y, 1);
    return Vec2(h.x / h.z, h.y / h.z);
}

inline TVector2<double> TransformPoint(const TMatrix3<double>& a, const TVector2<double>& p)
{
    return TVector2<double>(a.m[0] * p.x + a.m[1] * p.y + a.m[2],
                            a.m[3] * p.x + a.m[4] * p.y + a.m[5]);
}

// The linear part only: directions ignore the translation.
inline Vec2 TransformVector(const Mat3& a, const Vec2& v)
{
    return Vec2(a.m[0] * v.x + a.m[1] * v.y, a.m[3] * v.x + a.m[4] * v.y);
}

// u with L^T u = v for the linear part L: carries a normal measured in the source frame into
// the target frame. A singular L gives non-finite components.
inline Vec2 SolveLinear(const Mat3& a, const Vec2& v)
{
    const float det = a.m[0] * a.m[4] - a.m[1] * a.m[3];
    return Vec2((a.m[4] * v.x - a.m[3] * v.y) / det, (a.m[0] * v.y - a.m[1] * v.x) / det);
}

inline bool IsFinite(const Mat3& a)
{
    for (float element : a.m)
        if (!IsFinite(element))
            return false;
    return true;
}

template <class T> T Determinant(const TMatrix3<T>& a)
{
    const T* m = a.m;
    return m[0] * m[4] * m[8] + m[1] * m[5] * m[6] + m[2] * m[3] * m[7] - m[7] * m[0] * m[5] -
           m[1] * m[3] * m[8] - m[6] * m[4] * m[2];
}

// Data assertion "det != 0" for a singular matrix; a NaN determinant passes.
Mat3 Inverted(const Mat3& a);
TMatrix3<double> Inverted(const TMatrix3<double>& a);

} // namespace math
