/*
 * Copies the tracer's trail by value and assigns it back, so one record can restore repeatedly.
 */
#include "app/undo/PenInfo.h"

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

} // namespace app
