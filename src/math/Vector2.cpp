/*
 * Defines stream output for float and double 2D vectors, with no line end added.
 */
#include "math/Vector2.h"

#include <ostream>

namespace math
{

std::ostream& operator<<(std::ostream& stream, const Vec2& v)
{
    return stream << v.x << ' ' << v.y;
}

std::ostream& operator<<(std::ostream& stream, const TVector2<double>& v)
{
    return stream << v.x << ' ' << v.y;
}

} // namespace math
