#include "os/OS.h"

#include "util/LexCast.h"

#include <unistd.h>

#include <iostream>

namespace os
{

namespace
{
// Build output folders of the Windows builds; their data lives in "install" beside them.
const char* const s_windowsBuildSubPaths[] = {
    "Tarnelo Demo Debug\\VexoD.exe",
    "Tarnelo Closed Beta\\VexoF.exe",
    "Vexo Debug\\VexoD.exe",
    "Debug\\VexoD.exe",
    "Final\\VexoF.exe",
    "Vexo\\VexoF.exe",
};

size_t LastSeparator(const util::String& path)
{
    return path.find_last_of("/\\");
}

util::String FileName(const util::String& path)
{
    const size_t separator = LastSeparator(path);
    return separator == util::String::npos ? path : path.substr(separator + 1);
}

// The directory part with its trailing separator, or "" when there is none.
util::String Directory(const util::String& path)
{
    const size_t separator = LastSeparator(path);
    return separator == util::String::npos ? util::String() : path.substr(0, separator + 1);
}

bool IsBuildFolder(const util::String& name)
{
    return name == "build" || util::StartsWith(name, "build-");
}

// A program built in this project's tree ("build/<config>/vexo", "build-<tag>/vexo") takes
// the folder above the build folder, the source root with the data tree, as its directory.
bool FindBuildRoot(const util::String& programPath, util::String& root)
{
    util::String directory = Directory(programPath);
    for (int level = 0; level < 2 && !directory.empty(); ++level)
    {
        const util::String withoutSeparator = directory.substr(0, directory.size() - 1);
        const util::String above = Directory(withoutSeparator);
        if (IsBuildFolder(FileName(withoutSeparator)))
        {
            // "build/vexo" started from the source root itself: the current directory.
            root = above.empty() ? "./" : above;
            return true;
        }
        directory = above;
    }
    return false;
}

util::String ReadOwnProgramPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer));
    if (length <= 0 || length >= ssize_t(sizeof(buffer)))
        return util::String();
    return util::String(buffer, size_t(length));
}
} // namespace

util::String GetInstallDir(const util::String& programPath)
{
    for (const char* subPath : s_windowsBuildSubPaths)
        if (util::EndsWithNoCase(programPath, subPath))
            return programPath.substr(0, programPath.size() - util::String(subPath).size()) +
                   "install\\";
    // Said on every path that looks the program up, the build folders included.
    const util::String fileName = FileName(programPath);
    std::cout << "exe name = " << fileName << std::endl;
    util::String root;
    if (FindBuildRoot(programPath, root))
        return root;

    const util::String ownPath = ReadOwnProgramPath();
    if (fileName.empty() || !util::EndsWithNoCase(ownPath, fileName))
        return util::String();
    if (FindBuildRoot(ownPath, root))
        return root;
    return ownPath.substr(0, ownPath.size() - fileName.size());
}

} // namespace os
