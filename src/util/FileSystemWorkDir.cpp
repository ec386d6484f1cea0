/*
 * Works out the work directory by passing the program path to a replaceable finder function, which
 * must be set before SetWorkDir runs.
 */
#include "util/FileSystem.h"

#include "util/Assert.h"

#include <algorithm>
#include <iostream>

namespace util
{

FileSystem::InstallDirFinder FileSystem::s_installDirFinder = nullptr;

void FileSystem::SetInstallDirFinder(InstallDirFinder finder)
{
    s_installDirFinder = finder;
}

void FileSystem::SetWorkDir(const String& programPath)
{
    CODE_ASSERT(s_installDirFinder);
    m_workDir = s_installDirFinder(programPath);
    // Later code sees one separator: C:\game becomes C:/game.
    std::replace(m_workDir.begin(), m_workDir.end(), '\\', '/');
    // The logger does not exist yet.
    std::cout << "workdir =  " << m_workDir << std::endl;
}

} // namespace util
