#pragma once

#include "RenderingTestHelpers.h"
#include "support/FailureText.h"
#include "util/String.h"

namespace renderingtest
{

// The text of a fixture under data/shaders/; an empty text when it is missing.
inline util::String ShaderSource(const util::String& name)
{
    return testsupport::ReadDiskFile(DataPath("shaders/" + name));
}

} // namespace renderingtest
