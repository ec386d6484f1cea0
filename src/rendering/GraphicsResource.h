#pragma once

#include "util/ClassTracker.h"
#include "util/Pointee.h"

#include <cstddef>

namespace rendering
{

// Something that occupies graphics memory; the registry lets the runtime core count the live
// resources and sum their memory.
class GraphicsResource : public util::Pointee, public util::ClassTracker<GraphicsResource>
{
public:
    ~GraphicsResource() override = default;
    // Bytes of graphics memory, estimated without asking OpenGL.
    virtual size_t MemoryUsage() const = 0;
};

} // namespace rendering
