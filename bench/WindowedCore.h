#pragma once

#include "core/Subsystem.h"
#include "util/FileSystem.h"

#include <cstdlib>
#include <string>

#include <unistd.h>

namespace benchcore
{

// The runtime core with a window, in a work directory of its own, made once per run: the first
// call's size holds for the rest of it.
inline core::Subsystem* WindowedCore(const math::Vec2i& resolution = math::Vec2i(320, 240))
{
    static core::Subsystem* system = nullptr;
    if (system)
        return system;
    char pattern[] = "/tmp/vexo-windowbench-XXXXXX";
    const std::string dir = ::mkdtemp(pattern) ? pattern : "/tmp";
    util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
    util::FileSystem::GetInstance()->SetWorkDir(dir + "/");
    setenv("SDL_VIDEODRIVER", "x11", 1);
    system = core::Subsystem::GetInstance();
    core::WindowParams params;
    params.resolution = resolution;
    system->CreateWindow(params);
    return system;
}

} // namespace benchcore
