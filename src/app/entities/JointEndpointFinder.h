#pragma once

#include "math/Vec2List.h"
#include "math/Vector2.h"
#include "physics/body/Geom.h"

#include <cstdint>

namespace app
{

// Decides which shape each end of a joint or hook hangs on. The ends of one joint are
// resolved together, so that no two take the same shape and, while any other shape fits,
// no two take shapes of the same body. Only shapes drawn below the joint are candidates.
class JointEndpointFinder
{
public:
    using Flags = uint32_t;
    // An end that keeps its preferred shape moves up to a free shape between that one and
    // the joint. Every other bit is ignored.
    static constexpr Flags PREFER_HIGHER = 1;

    // One entry of each list per end. A set geometry stays and only gets a local point when
    // its own is not finite; a null one is searched for among the shapes under the end's
    // world point whose depth is below maxZDepth, the end's preferred shape first, and stays
    // null when nothing fits. Excluded shapes are never taken from the scene's lists.
    static void FindJointGeoms(physics::GeomList& geoms, math::Vec2List& localPos,
                               const math::Vec2List& worldPos, const physics::GeomList& preferred,
                               math::real maxZDepth, const physics::GeomSet& excluded, Flags flags);
    // The two ends of a joint.
    static void FindGeomsForJoint(physics::GeomPtr& geom0, physics::GeomPtr& geom1,
                                  math::Vec2& localPos0, math::Vec2& localPos1,
                                  const math::Vec2& worldPos0, const math::Vec2& worldPos1,
                                  const physics::GeomPtr& preferred0,
                                  const physics::GeomPtr& preferred1, math::real maxZDepth,
                                  const physics::GeomSet& excluded, Flags flags);
    // The one end of a hook.
    static void FindHookGeom(physics::GeomPtr& geom, math::Vec2& localPos,
                             const math::Vec2& worldPos, const physics::GeomPtr& preferred,
                             math::real maxZDepth, const physics::GeomSet& excluded, Flags flags);
    // The world geometry holds every point; any other shape those closer than a thousandth
    // outside it.
    static bool IsOnGeom(const physics::GeomPtr& geom, const math::Vec2& worldPos);
};

} // namespace app
