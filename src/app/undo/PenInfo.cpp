#include "app/undo/PenInfo.h"

#include "app/undo/SnapshotSharing.h"

#include <algorithm>

namespace app
{

PenInfo::PenInfo(util::SharedPtr<TracerEntity> tracer) : m_tracer(tracer), m_trail(tracer->m_trail)
{
}

PenInfo::~PenInfo() = default;

void PenInfo::Restore() const
{
    m_tracer->m_trail = m_trail;
}

const util::Pointee* PenInfo::GetSubject() const
{
    return m_tracer.Get();
}

bool PenInfo::IsCurrent() const
{
    const TracerEntity::Trail& trail = m_tracer->m_trail;
    return trail.size() == m_trail.size() && std::equal(trail.begin(), trail.end(), m_trail.begin(),
                                                        SameBits<TracerEntity::TrailPoint>);
}

} // namespace app
