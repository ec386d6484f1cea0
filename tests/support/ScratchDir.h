#pragma once

#include "util/String.h"

namespace testsupport
{

// A fresh directory under /tmp, removed with everything in it when this object dies.
class ScratchDir
{
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Ends without "/".
    const util::String& Path() const { return m_path; }
    // Path() + "/" + name.
    util::String operator/(const util::String& name) const { return m_path + "/" + name; }

private:
    util::String m_path;
};

// The whole content of a file, byte for byte; empty when it cannot be read.
util::String ReadDiskFile(const util::String& path);

} // namespace testsupport
