#pragma once

#include "math/Math.h"
#include "physics/Forward.h"
#include "threads/PhaseWork.h"

#include <cstddef>
#include <cstdint>

namespace physics
{

// Moves count objects from first by their velocities over dt and re-places them; immovable
// ones stay.
void IntegratePositions(AbstractBody* const* first, size_t count, math::real dt);

// One chunk of the position integration on a pooled thread: it writes only the poses of its
// own objects and of their shapes.
class IntegratePositionWork : public threads::PhaseWork
{
public:
    IntegratePositionWork(AbstractBody* const* firstObject, size_t count, math::real timeStep);
    ~IntegratePositionWork() override;

protected:
    void RunChunk() override;

private:
    uint32_t m_count;
    AbstractBody* const* m_firstObject;
    math::real m_timeStep;
};

} // namespace physics
