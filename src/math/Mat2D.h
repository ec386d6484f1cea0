#pragma once

#include "math/Vector2.h"

namespace math
{

// A rigid transform: the rotation as a unit direction, then the translation.
// As a 3 x 3 matrix it is [cos -sin tx; sin cos ty; 0 0 1].
template <class T> struct TMat2D
{
    T cos, sin, tx, ty;

    constexpr TMat2D() : cos(1), sin(0), tx(0), ty(0) {}
    constexpr TMat2D(T cos_, T sin_, T tx_, T ty_) : cos(cos_), sin(sin_), tx(tx_), ty(ty_) {}
};

// The inverse of a rigid transform, in closed form.
template <class T> TMat2D<T> Inverse(const TMat2D<T>& t)
{
    return TMat2D<T>(t.cos, -t.sin, -(t.cos * t.tx + t.sin * t.ty), t.sin * t.tx - t.cos * t.ty);
}

// a * b applies b first.
template <class T> TMat2D<T> operator*(const TMat2D<T>& a, const TMat2D<T>& b)
{
    return TMat2D<T>(a.cos * b.cos - a.sin * b.sin, a.sin * b.cos + a.cos * b.sin,
                     a.cos * b.tx - a.sin * b.ty + a.tx, a.sin * b.tx + a.cos * b.ty + a.ty);
}

// The point p mapped through t: rotated, then moved.
template <class T> TVector2<T> TransformPoint(const TMat2D<T>& t, const TVector2<T>& p)
{
    return TVector2<T>(t.cos * p.x - t.sin * p.y + t.tx, t.sin * p.x + t.cos * p.y + t.ty);
}

} // namespace math
