/*
 * Checks the picture of the scene that saving stores in the archive, by opening a real GL window
 * and reading the archive back with zipinfo, unzip and pngcheck. A case calls OpenWindow first,
 * since that makes the work directory, the GL context and the one box to be drawn. Save then
 * writes the scene to the scratch directory and hands back the path, from which the cases read the
 * member names, the checksum list and the picture. One case has a window large enough for the
 * picture, the other one that is a pixel too narrow.
 */
#include <GL/glew.h>

#include "SceneFixture.h"

#include "app/App.h"
#include "app/files/SceneStatements.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "core/Subsystem.h"
#include "rendering/Image.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{

using util::String;
using util::StringList;

// The pointer itself is volatile, so the store in TearDown has to be carried out although nothing
// reads it, and the object stays reachable from a global.
util::SharedPtr<core::Subsystem>* volatile s_keptCore = nullptr;

// The runtime core's window at a size of the test's choosing, in a work directory of its
// own; each case runs in a process of its own, since a process keeps its first window's size.
class SceneThumbnailTest : public apptest::SceneTest
{
protected:
    // The runtime core outlives the process's static registries, which its members would
    // leave at exit, as the program's does; released, it would unload the GL driver, whose
    // allocations the leak checker could no longer name.
    void TearDown() override
    {
        // The copy has to be made before s_instance is cleared; in the other order the last
        // reference could go and the core be destroyed here.
        s_keptCore = new util::SharedPtr<core::Subsystem>(core::Subsystem::s_instance);
        core::Subsystem::s_instance = util::SharedPtr<core::Subsystem>();
    }

    void OpenWindow(int width, int height)
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        // What the directory calls print is captured and then dropped, to keep it out of the
        // test's output.
        testing::internal::CaptureStdout();
        util::FileSystem::GetInstance()->CreateDirectories(m_scratch / "work");
        util::FileSystem::GetInstance()->SetWorkDir(m_scratch / "work/");
        testing::internal::GetCapturedStdout();
        // SDL reads the variable when its video part starts, so it is set before CreateWindow; the
        // 1 replaces a value already in the environment.
        setenv("SDL_VIDEODRIVER", "x11", 1);
        core::WindowParams params;
        params.resolution = math::Vec2i(width, height);
        core::Subsystem::GetInstance()->CreateWindow(params);
        glViewport(0, 0, width, height);
        // 300 units wide at the default zoom, in the middle of the view.
        m_scene.AddEntity(MakeBox(math::Vec2(0, 0), math::Vec2(2, 2)));
    }
    String Save()
    {
        const String path = m_scratch / "scene.vxz";
        app::WriteSceneFile("Scene.addBox {};", path, m_scene.m_entityList);
        return path;
    }
    // Gives the names in the order zipinfo lists them, one per line. With "scene.vxn\nthumb.png\n"
    // the line ends are found at 9 and 19, start moves to 10 and then 20, and the next search ends
    // the loop. Text after the last line end would not be counted.
    static StringList MemberNames(const String& archive)
    {
        const testsupport::ProgramResult listed =
            testsupport::RunProgram({"zipinfo", "-1", archive});
        StringList names;
        size_t start = 0;
        for (size_t end = listed.output.find('\n'); end != String::npos;
             end = listed.output.find('\n', start))
        {
            names.push_back(listed.output.substr(start, end - start));
            start = end + 1;
        }
        return names;
    }

    testsupport::ScratchDir m_scratch;
};

TEST_F(SceneThumbnailTest, AWindowOf512SquareGivesAnRGBThumbnailAndItsLine)
{
    // Both sides are above 512 and neither equals it, so a viewport left at the picture's size
    // would show in the check at the end.
    OpenWindow(600, 520);
    // The depth is read before saving, so that an attribute push without its pop shows as a
    // difference afterwards.
    GLint attribDepth = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepth);
    const String path = Save();

    EXPECT_EQ((StringList{"scene.vxn", "thumb.png", "checksums.txt"}), MemberNames(path));
    const String thumbnail = m_scratch / "thumb.png";
    // An assertion, since the checks below read the unpacked file; -o makes unzip overwrite
    // without asking.
    ASSERT_EQ(
        0, testsupport::RunProgram({"unzip", "-q", "-o", "-d", m_scratch.Path(), path, "thumb.png"})
               .exitCode);
    const testsupport::ProgramResult checked = testsupport::RunProgram({"pngcheck", thumbnail});
    EXPECT_EQ(0, checked.exitCode) << checked.output;
    EXPECT_NE(String::npos, checked.output.find("(512x512, 24-bit RGB,")) << checked.output;
    const String png = testsupport::ReadDiskFile(thumbnail);
    const rendering::ImageRGBA32Ptr picture =
        rendering::ImageRGBA32::LoadFileFromData(png.data(), png.size(), "thumb.png");
    ASSERT_TRUE(picture);
    EXPECT_NE(picture->GetPixels()(256, 256), picture->GetPixels()(5, 5))
        << "the box in the middle, the sky in the corner";
    const String list = testsupport::RunProgram({"unzip", "-p", path, "checksums.txt"}).output;
    // Position 0 means the list begins with the scene's line; the line end in the next search
    // means the thumbnail's entry starts a later line.
    EXPECT_EQ(0u, list.find("\"scene.vxn\" ")) << list;
    EXPECT_NE(String::npos, list.find("\n\"thumb.png\" ")) << list;

    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::vector<int>{0, 0, 600, 520}), std::vector<int>(viewport, viewport + 4))
        << "the window's viewport is back";
    GLint attribDepthAfter = 0;
    glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attribDepthAfter);
    EXPECT_EQ(attribDepth, attribDepthAfter);
}

TEST_F(SceneThumbnailTest, AWindowNarrowerThan512GivesNoThumbnail)
{
    // The width is one below 512 and the height far above it, so the width alone rules the picture
    // out.
    OpenWindow(511, 900);
    util::VectorPOD<char> png;
    // The buffer starts with a byte in it, so the check shows that MakeThumbnail empties it rather
    // than leaving it untouched.
    png.push_back('x');
    app::Serializer::MakeThumbnail(png);
    EXPECT_TRUE(png.empty());
    const String path = Save();
    EXPECT_EQ((StringList{"scene.vxn", "checksums.txt"}), MemberNames(path));
    const String list = testsupport::RunProgram({"unzip", "-p", path, "checksums.txt"}).output;
    EXPECT_EQ(String::npos, list.find("thumb.png")) << list;
}

} // namespace
