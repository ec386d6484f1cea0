#pragma once

#include "math/Vector3.h"
#include "math/Vector4.h"

#include <string>

namespace apptest
{

// Colours as failure messages show them.
inline std::string Text(const math::Vec3& c)
{
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) +
           ")";
}

inline std::string Text(const math::Vec4& c)
{
    return "(" + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " + std::to_string(c.z) +
           ", " + std::to_string(c.w) + ")";
}

} // namespace apptest
