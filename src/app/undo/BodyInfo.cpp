#include "app/undo/BodyInfo.h"

#include "app/undo/SnapshotSharing.h"
#include "physics/body/Body.h"

namespace app
{

BodyInfo::BodyInfo(physics::BodyPtr body) : m_geoms(body->GetGeoms()), m_body(body) {}

BodyInfo::~BodyInfo() = default;

void BodyInfo::Restore() const
{
    m_body->SetGeoms(m_geoms);
}

const util::Pointee* BodyInfo::GetSubject() const
{
    return m_body.Get();
}

// In the order of a copy taken now too, since the body is given them in that order.
bool BodyInfo::IsCurrent() const
{
    const physics::GeomSet& geoms = m_body->GetGeoms();
    if (geoms.size() != m_geoms.size())
        return false;
    if (geoms.size() == 1)
        return *geoms.begin() == *m_geoms.begin();
    const physics::GeomSet copy(geoms);
    auto then = m_geoms.begin();
    for (const physics::GeomPtr& geom : copy)
    {
        if (geom != *then)
            return false;
        ++then;
    }
    return true;
}

} // namespace app
