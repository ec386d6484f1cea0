#pragma once

#include "math/Vector2.h"
#include "script/Attributes.h"
#include "util/String.h"

namespace script
{
class ClassObject;
}

namespace physics
{

// Far above any real use: solver passes per step, and cells along a side of a distance mesh.
constexpr int kMaxIterations = 10000;
constexpr int kMaxMeshSide = 4096;

// A count of work done per step or per shape (solver passes, distance-mesh cells): a value
// above the ceiling would stall every frame or exhaust the memory, so an assignment of one
// fails as a script error naming the attribute, and the setting keeps its value. A bound
// function that gives one is refused each time it is evaluated.
script::AttribHandle<int> CreateCountAttrib(script::ClassObject* owner, const util::String& name,
                                            int defaultValue, int ceiling);
// The same for each side of a grid.
script::AttribHandle<math::Vec2i> CreateCountAttrib(script::ClassObject* owner,
                                                    const util::String& name,
                                                    const math::Vec2i& defaultValue, int ceiling);

} // namespace physics
