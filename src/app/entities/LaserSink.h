#pragma once

#include "app/entities/LaserInfo.h"

namespace app
{

// One traced piece of a beam, ready to draw as a strip from the cross-section edgeA-edgeB to
// qA-qB.
struct LaserSegment
{
    // The segment as it ran, after any bending.
    LaserInfo ray;
    math::Vec2 end;
    math::real length;
    math::Vec2 qA;
    math::Vec2 qB;
    // The colour at full value; the brightness is in the two alphas.
    math::Vec3 rgb;
    math::real startAlpha;
    math::real endAlpha;
    // The beam's width across its direction at the start.
    math::real width;
};

// Where the tracing of a beam hands its segments: the drawing, or a test.
class LaserSink
{
public:
    virtual ~LaserSink() = default;
    virtual void Add(const LaserSegment& segment) = 0;
};

} // namespace app
