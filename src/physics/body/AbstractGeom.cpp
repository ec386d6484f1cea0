#include "physics/body/AbstractGeom.h"

#include "physics/body/WorldSettings.h"
#include "script/Reflected.h"

namespace physics
{

namespace
{

// Shapes and particles are numbered apart from bodies; number 0 is the world geometry.
int32_t s_nextGeomID = 0;

} // namespace

AbstractGeom::AbstractGeom(int type)
    : m_type(type), m_geomID(s_nextGeomID++), m_friction(g_worldSettings.bodyFriction),
      m_restitution(g_worldSettings.bodyRestitution), m_airFrictionMult(1), m_killer(false),
      m_immortal(false)
{
}

AbstractGeom::~AbstractGeom() = default;

void AbstractGeom::CopyProperties(const AbstractGeom* other)
{
    m_friction = other->m_friction;
    m_restitution = other->m_restitution;
    m_airFrictionMult = other->m_airFrictionMult;
    m_killer = other->m_killer;
    m_immortal = other->m_immortal;
}

} // namespace physics
