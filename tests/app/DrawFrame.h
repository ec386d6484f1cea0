#pragma once

#include <GL/glew.h>

#include "rendering/ShaderManager.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <initializer_list>
#include <vector>

namespace apptest
{

// One window size for the whole process: a window opened again at another size keeps drawing
// to the old size.
const int kFrameWidth = 64;
const int kFrameHeight = 48;

// An RGBA frame read back, addressed from the lower-left corner as the pixel projection runs.
struct Frame
{
    std::vector<unsigned char> pixels;

    // The red channel, in which the drawing tests draw.
    int Red(int x, int y) const { return pixels[size_t((y * kFrameWidth + x) * 4)]; }

    static Frame Read()
    {
        Frame frame;
        frame.pixels.resize(size_t(kFrameWidth) * kFrameHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                     frame.pixels.data());
        return frame;
    }
};

// The program's shader pairs of these names, written into the work directory's shader folder.
inline void InstallShaders(std::initializer_list<const char*> names)
{
    util::FileSystem& files = *util::FileSystem::GetInstance();
    const util::String dir = rendering::ShaderManager::GetShaderDir();
    files.CreateDirectories(dir);
    for (const char* name : names)
        for (const char* ending : {".vert", ".frag"})
            files.WriteTextFile(
                dir + name + ending,
                testsupport::ReadDiskFile(util::String(VEXO_SOURCE_DIR "/data/shaders/default/") +
                                          name + ending));
}

} // namespace apptest
