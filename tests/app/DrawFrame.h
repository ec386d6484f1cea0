#pragma once

#include <GL/glew.h>

#include "app/App.h"
#include "app/scene/Camera.h"
#include "math/Matrix3.h"
#include "math/Vector2.h"
#include "rendering/PNGManager.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "support/CameraView.h"
#include "support/GLWindow.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Profiler.h"

#include <initializer_list>
#include <sstream>
#include <string>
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

    const unsigned char* At(int x, int y) const
    {
        return &pixels[size_t((y * kFrameWidth + x) * 4)];
    }
    // The red channel, in which the drawing tests draw.
    int Red(int x, int y) const { return At(x, y)[0]; }
    // Red, green and blue.
    std::string Text(int x, int y) const
    {
        const unsigned char* p = At(x, y);
        return std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(p[2]);
    }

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

// What a Draw must leave as it found it.
struct GLState
{
    int program;
    int attribDepth;
    int texture;
    int matrixMode;
    bool depthTest;
    bool texture2D;
    float color[4];
    float modelview[16];

    static GLState Read()
    {
        GLState state;
        glGetIntegerv(GL_CURRENT_PROGRAM, &state.program);
        glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &state.attribDepth);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &state.texture);
        glGetIntegerv(GL_MATRIX_MODE, &state.matrixMode);
        state.depthTest = glIsEnabled(GL_DEPTH_TEST);
        state.texture2D = glIsEnabled(GL_TEXTURE_2D);
        glGetFloatv(GL_CURRENT_COLOR, state.color);
        glGetFloatv(GL_MODELVIEW_MATRIX, state.modelview);
        return state;
    }
    std::string Text() const
    {
        std::ostringstream text;
        text << "program " << program << ", attribute depth " << attribDepth << ", texture "
             << texture << ", matrix mode " << matrixMode << ", depth test " << depthTest
             << ", texturing " << texture2D << ", colour " << color[0] << " " << color[1] << " "
             << color[2] << " " << color[3] << ", modelview";
        for (float m : modelview)
            text << " " << m;
        return text.str();
    }
};

// The GUI's own draw state on the test window: its projection, texturing and alpha blending.
inline void BeginGUIDraw(const testsupport::GLWindow& window)
{
    window.UseGUIProjection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

// Gives back what BeginGUIDraw changed, and the current colour white again.
inline void EndGUIDraw()
{
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
}

// How many times the profiler entered scopes of this name, anywhere under the node.
inline int CountCalls(const util::Profiler::Node* node, const std::string& name)
{
    int calls = name == node->name ? node->calls : 0;
    for (const util::Profiler::Node* child : node->children)
        calls += CountCalls(child, name);
    return calls;
}

// The application's area, the camera's view and a pixel projection, width x height pixels;
// world (x, y) falls on pixel (zoom x, zoom y) of the read-back.
inline void UseView(testsupport::CameraView& view, int width, int height, float zoom = 1)
{
    glViewport(0, 0, width, height);
    const math::Vec2 gui = view.MapWorldToPixels(width, height, zoom);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, gui.x, gui.y, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    view.SetAppArea(math::Vec2(float(width), float(height)));
}

// The program's GUI font, written into the work directory's font folder.
inline void InstallFont()
{
    util::FileSystem& files = *util::FileSystem::GetInstance();
    files.CreateDirectories(files.GetFontDir());
    for (const char* file : {"arial_black.raw", "arial_black.dat"})
        files.WriteTextFile(
            files.GetFontDir() + file,
            testsupport::ReadDiskFile(util::String(VEXO_SOURCE_DIR "/data/fonts/") + file));
}

// White 4 x 4 pictures under these names in the folder, for images that a colour tints.
inline void InstallWhitePictures(const util::String& dir, std::initializer_list<const char*> names)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(4, 4));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x)
            image->GetPixels()(x, y) = rendering::ImageRGBA32::Pixel(255, 255, 255, 255);
    util::FileSystem::GetInstance()->CreateDirectories(dir);
    for (const char* name : names)
        rendering::PNGManager::GetInstance()->SaveImage(image, true, dir + name + ".png");
}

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
