#pragma once

#include "BenchText.h"
#include "gui/LookAndFeel.h"
#include "util/FileSystem.h"

#include <string>

namespace benchtext
{

// The program's own data directory, once per run, so that the look and feel finds its fonts
// and borders and the shader manager its shaders; the benchmarks after this one set their own.
inline void UseSourceWorkDir()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
    const std::string fontDir = kFontDir;
    util::FileSystem::GetInstance()->SetWorkDir(
        fontDir.substr(0, fontDir.size() - std::string("data/fonts").size()));
    gui::LookAndFeel::s_instance = nullptr;
}

} // namespace benchtext
