#pragma once

#include "util/Hashers.h"

#include <cstdint>

namespace physics
{

// One edge of a polygon mesh: the contour, then the edge within it. A surface of 0xffff marks
// the bad value, so a mesh holds fewer than 65535 contours and edges per contour.
struct LineID
{
    static constexpr uint16_t kBad = 0xffff;

    uint16_t surface;
    uint16_t line;

    constexpr LineID() : surface(kBad), line(kBad) {}
    constexpr LineID(uint16_t surface_, uint16_t line_) : surface(surface_), line(line_) {}

    bool IsBad() const { return surface == kBad; }
};

inline bool operator==(const LineID& a, const LineID& b)
{
    return a.surface == b.surface && a.line == b.line;
}
inline bool operator!=(const LineID& a, const LineID& b)
{
    return !(a == b);
}

// The key hash of the closed hash sets of edges.
struct LineIDHasher
{
    uint32_t operator()(const LineID& id) const
    {
        return (uint32_t(id.line) * util::kHashFactor2) ^
               (uint32_t(id.surface) * util::kHashFactor1);
    }
};

} // namespace physics
