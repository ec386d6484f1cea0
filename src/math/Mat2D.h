#pragma once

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

} // namespace math
