/*
 * Moves a group's entities and water particles together: the constructor copies the member lists
 * and begins the entities' moves, Apply may then run repeatedly, and the destructor ends them.
 * Entities receive only the change since the last call, while particles are placed anew from their
 * recorded starts.
 */
#include "app/Transformer.h"

#include "app/Group.h"
#include "app/Scene.h"
#include "logging/Log.h"
#include "physics/water/Particle.h"

namespace app
{

Transformer::Transformer(const GroupPtr& group, const physics::GeomSet&)
{
    const Group& members = *group;
    Scene::GetInstance()->NormalizeZDepths();
    for (const EntityPtr& entity : members.m_entities)
        m_entities.push_back(entity);
    for (const physics::ParticlePtr& particle : members.m_particles)
    {
        m_particles.push_back(particle);
        // Pushed in step with m_particles, since Apply pairs particle and start by index.
        m_particleStarts.push_back(particle->m_pos);
    }
    for (const EntityPtr& entity : m_entities)
        entity->BeginTransform();
}

// A failing entity is reported; the others still end their move.
Transformer::~Transformer()
{
    for (const EntityPtr& entity : m_entities)
    {
        try
        {
            entity->EndTransform();
        }
        catch (const std::exception& e)
        {
            logging::Log(logging::LOG_ERROR, util::String("Ending a move failed: ") + e.what());
        }
    }
}

void Transformer::Apply(const math::TMat2D<float>& transform)
{
    // Undoes the last transform before the new one: after a shift by 3, a shift by 5 gives
    // entities a step of 2.
    const math::TMat2D<float> step = transform * math::Inverse(m_applied);
    for (const EntityPtr& entity : m_entities)
        entity->Transform(step);
    m_applied = transform;
    for (size_t i = 0; i < m_particles.size(); ++i)
    {
        m_particles[i]->m_pos = math::TransformPoint(transform, m_particleStarts[i]);
        m_particles[i]->UpdateTransform();
    }
}

} // namespace app
