/*
 * Copies a body's shape set when built and sets it on that same body later.
 */
#include "app/undo/BodyInfo.h"

#include "physics/body/Body.h"

namespace app
{

BodyInfo::BodyInfo(physics::BodyPtr body) : m_geoms(body->GetGeoms()), m_body(body) {}

BodyInfo::~BodyInfo() = default;

void BodyInfo::Restore() const
{
    m_body->SetGeoms(m_geoms);
}

} // namespace app
