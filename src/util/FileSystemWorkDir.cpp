#include "util/FileSystem.h"

#include "os/OS.h"

#include <algorithm>
#include <iostream>

namespace util
{

void FileSystem::SetWorkDir(const String& programPath)
{
    m_workDir = os::GetInstallDir(programPath);
    std::replace(m_workDir.begin(), m_workDir.end(), '\\', '/');
    // The logger does not exist yet.
    std::cout << "workdir =  " << m_workDir << std::endl;
}

} // namespace util
