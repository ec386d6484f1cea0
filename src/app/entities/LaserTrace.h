#pragma once

#include "app/entities/LaserHeap.h"
#include "math/Vec2List.h"
#include "math/Vector4.h"
#include "physics/body/Geom.h"

#include <vector>

namespace app
{

class LaserSink;
struct LaserSegment;

// One beam traced through the simulation's shapes and the water outline: segments come off
// the heap brightest first, run to the nearest surface, the fade distance or one step of
// bending, and split there into reflected and refracted parts.
class LaserTrace
{
public:
    struct Settings
    {
        math::real fadeDist;
        int maxRays;
        // The path length between two bends, +infinity for a straight beam, and the time
        // the beam takes for it.
        math::real step;
        math::real dt;
        // The rainbow's hues for light that is not fully saturated.
        int numColors;
        unsigned collideSet;
        bool collideWater;
        math::real waterIndex;
        math::Vec4 waterColor;
        // The beam's width at the muzzle.
        math::real width;
    };

    LaserTrace(const Settings& settings, const physics::GeomList& attractors,
               const math::Vec2List& waterSurface, LaserSink& sink);

    // Traces from the first segment until the budget is spent or nothing is left.
    void Run(const LaserInfo& first);

private:
    struct Hit
    {
        math::real length;
        math::Vec2 normal;
        const physics::Geom* geom;
        bool water;
    };

    void ProcessSegment();
    void Bend(LaserInfo& ray) const;
    void IntersectGeoms(const LaserInfo& ray, Hit& hit) const;
    void IntersectWater(const LaserInfo& ray, Hit& hit) const;
    LaserSegment MakeSegment(const LaserInfo& ray, const Hit& hit) const;
    void HitSurface(const LaserSegment& segment, const Hit& hit);

    Settings m_settings;
    const physics::GeomList& m_attractors;
    const math::Vec2List& m_waterSurface;
    LaserSink& m_sink;
    std::vector<const physics::Geom*> m_geoms;
    LaserHeap m_heap;
};

} // namespace app
