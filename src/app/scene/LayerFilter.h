#pragma once

#include <cstdint>

namespace physics
{
class Geom;
}

namespace app
{

class Entity;

// Which of the seven collision layers the scene shows, for picking, selection and drawing.
// An entity is shown when one of its shapes is.
struct LayerFilter
{
    // A shape in a layer whose bit is set is shown; bits above the seventh play no part.
    int32_t mask = 127;
    // Whether shapes in no layer are shown.
    bool rest = true;

    // Never the world geometry; a missing shape counts as one in no layer.
    bool PassesGeom(const physics::Geom* geom) const;
    // True for no entity; a joint passes with either shape, a hook also when it hangs on the
    // world geometry.
    bool Passes(const Entity* entity) const;
};

} // namespace app
