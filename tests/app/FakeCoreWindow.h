#pragma once

#include "app/App.h"
#include "app/undo/Undoer.h"
#include "core/Subsystem.h"
#include "rendering/GL.h"
#include "rendering/GLTestHelpers.h"
#include "support/FakeVideo.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <algorithm>

namespace apptest
{

// For a process of its own: a scratch work directory, the runtime core on the fake video with
// a 640 x 480 window, and the application made anew after it. The loading notice, which draws
// with GL, is off, and textures are stubs that a new window can make again.
class FakeCoreWindow
{
public:
    FakeCoreWindow()
    {
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        util::FileSystem::GetInstance()->SetWorkDir(m_scratch.Path() + "/");
        core::Subsystem& system = *core::Subsystem::GetInstance();
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
        app::App::GetInstance();
        system.SetLoadingMessage(nullptr);
        rendering::GLFunctions& gl = rendering::GL();
        gl.GenTextures = [](GLsizei count, GLuint* ids) { std::fill(ids, ids + count, 1u); };
        gl.DeleteTextures = [](GLsizei, const GLuint*) {};
        gl.BindTexture = [](GLenum, GLuint) {};
        gl.TexImage2D = [](GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum,
                           const void*) {};
        gl.Build2DMipmaps = [](GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum,
                               const void*) -> GLint { return 0; };
        gl.TexParameteri = [](GLenum, GLenum, GLint) {};
        core::WindowParams start;
        start.resolution = math::Vec2i(640, 480);
        start.colorBits = 24;
        start.depthBits = 16;
        start.stencilBits = 0;
        start.vSync = true;
        system.CreateWindow(start);
    }
    FakeCoreWindow(const FakeCoreWindow&) = delete;
    FakeCoreWindow& operator=(const FakeCoreWindow&) = delete;

    static core::Subsystem& System() { return *core::Subsystem::GetInstance(); }
    testsupport::FakeVideo& Video() { return m_video; }

private:
    testsupport::ScratchDir m_scratch;
    testsupport::FakeVideo m_video;
};

} // namespace apptest
