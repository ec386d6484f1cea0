#pragma once

#include "app/Entity.h"
#include "math/Mat2D.h"
#include "math/Vec2List.h"
#include "physics/body/Geom.h"

#include <vector>

namespace app
{

class Group;
using GroupPtr = util::SharedPtr<Group>;

// A rigid move of a group's entities and water particles, from where they stood when it
// began. Until the tools build on it, joint ends are not fastened anew and bodies are not
// re-formed when it ends.
class Transformer
{
public:
    // Normalises the scene's depths, records the starting poses and begins every entity's
    // move. The geometries are those the move must leave out; none when the scene moves.
    Transformer(const GroupPtr& group, const physics::GeomSet& geoms);
    Transformer(const Transformer&) = delete;
    Transformer& operator=(const Transformer&) = delete;
    // Ends every entity's move where the last Apply left it.
    ~Transformer();

    // Every member to the transform of its starting pose.
    void Apply(const math::TMat2D<float>& transform);

private:
    EntityList m_entities;
    std::vector<physics::ParticlePtr> m_particles;
    math::Vec2List m_particleStarts;
    // Entities move from where they are, so the transform applied so far is kept.
    math::TMat2D<float> m_applied;
};

} // namespace app
