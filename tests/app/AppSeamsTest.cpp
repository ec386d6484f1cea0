/*
 * Runs the application object against the resource manager, the subsystem, the renderer and the
 * texture settings, and checks what passes between them. The fixture makes the application anew
 * for each test and publishes it, so that tests drive it by script text and read the effect in C++
 * state, the captured log or a saved picture. Rendering flags are global to the process, so they
 * are copied before a test and restored after it. The installed callbacks are checked in a child
 * process, which reports on stderr.
 */
#include "app/App.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/EntityEventManager.h"
#include "app/entities/PolyEntity.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "core/ResourceManager.h"
#include "core/Subsystem.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/GLTestHelpers.h"
#include "rendering/Renderer.h"
#include "rendering/ShaderManager.h"
#include "rendering/Texture.h"
#include "script/Attributes.h"
#include "script/Parser.h"
#include "support/FakeVideo.h"
#include "support/GLWindow.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

// What the application hands to the layers below it and what they hand back.
namespace
{

using util::String;

// The application made after the resource manager, as start-up makes them, and published.
class AppSeamsTest : public testing::Test
{
protected:
    AppSeamsTest()
        : m_shadersOn(rendering::ShaderManager::s_shadersOn),
          m_textureSettings(rendering::g_textureSettings)
    {
        // An application left by an earlier test must go first, or GetInstance would hand that one
        // back with its changed settings.
        Forget();
        core::ResourceManager::GetInstance();
        script::Reflected::Publish(script::ReflectedPtr(app::App::GetInstance()));
    }
    ~AppSeamsTest() override
    {
        // The script name goes before the singletons, so that the root scope no longer leads to an
        // application being dropped.
        Root()->RemoveVariable("App");
        Forget();
        renderingtest::ForgetService<core::ResourceManager>();
        rendering::ShaderManager::s_shadersOn = m_shadersOn;
        rendering::g_textureSettings = m_textureSettings;
    }

    static void Forget()
    {
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
    }
    static script::ReflectedPtr Root() { return script::Parser::GetInstance()->GetRootScope(); }
    static String Run(const String& code)
    {
        return script::Parser::GetInstance()->ExecuteToString(code);
    }
    static long Reloads(const testsupport::LogCapture& log)
    {
        // Only entries equal to the whole text count. The type name comes from typeid because its
        // spelling differs between compilers.
        const util::StringList texts = log.Texts();
        return std::count(texts.begin(), texts.end(),
                          String("Reloading ") + typeid(rendering::Texture).name());
    }

    const bool m_shadersOn;
    const rendering::TextureSettings m_textureSettings;
    testsupport::LogCapture m_log;
};

// "HQPolygons" is the rendering flag itself: a script's change reloads the textures once and
// widens the distance range tenfold; a change from code shows at the next poll and reloads
// nothing.
TEST_F(AppSeamsTest, HighQualityPolygonsReloadTheTexturesAndWidenTheRange)
{
    const physics::PolygonMeshPtr mesh = physics::MakeBoxMesh(0, 0, 3, 1);
    const math::Vec2 half = mesh->GetGridBox().halfExtents;
    // The full length of the longer side. Half extents of 1.5 and 0.5 would give 3, hence ranges
    // of 0.12 at first and 1.2 in high quality.
    const math::real side = 2 * std::max(half.x, half.y);
    EXPECT_FALSE(rendering::g_textureSettings.hqPolygons);
    EXPECT_EQ(0.04f * side, mesh->GetDistanceRange());

    m_log.Clear();
    Run("App.HQPolygons = true");
    EXPECT_TRUE(rendering::g_textureSettings.hqPolygons);
    EXPECT_EQ(1, Reloads(m_log));
    EXPECT_EQ(0.4f * side, mesh->GetDistanceRange());

    m_log.Clear();
    // This write bypasses the script attribute, which goes on answering "true" until PokeAll runs
    // the per-frame poll by hand.
    rendering::g_textureSettings.hqPolygons = false;
    EXPECT_EQ("true", Run("App.HQPolygons"));
    script::PokeMeOncePerFrame::PokeAll();
    EXPECT_EQ("false", Run("App.HQPolygons"));
    EXPECT_EQ(0, Reloads(m_log));
}

// The setting reaches the renderer when the application is made and at every change.
TEST_F(AppSeamsTest, ScreenshotsKeepTheirAlphaWhenAsked)
{
    testsupport::GLWindow window;
    ASSERT_TRUE(window.Open(64, 48)) << window.Failure();
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    renderer.SetWindowBitsPerPixel(32);
    glClearColor(0.5f, 0.25f, 1, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    testsupport::ScratchDir scratch;
    const struct
    {
        const char* name;
        const char* code;
        const char* kind;
    } rows[] = {
        {"a new application", "", "24-bit RGB"},
        {"switched on", "App.screenshotsWithAlpha = true", "32-bit RGB+alpha"},
        {"switched off", "App.screenshotsWithAlpha = false", "24-bit RGB"},
    };
    // Set against the application's default, so that the first row can only give 24 bits if making
    // the application hands its own value over.
    renderer.SetScreenshotsWithAlpha(true);
    Root()->RemoveVariable("App");
    Forget();
    script::Reflected::Publish(script::ReflectedPtr(app::App::GetInstance()));
    for (const auto& row : rows)
    {
        // The first row's code is empty: its picture shows the state left by construction alone.
        Run(row.code);
        const String path = scratch / (String(row.name) + ".png");
        ASSERT_TRUE(renderer.SaveScreenshot(path)) << row.name;
        const testsupport::ProgramResult checked = testsupport::RunProgram({"pngcheck", path});
        EXPECT_EQ(0, checked.exitCode) << row.name << ": " << checked.output;
        // The commas on both sides make the match exact: ", 24-bit RGB," is not found in a line
        // that says "24-bit RGB+alpha,".
        EXPECT_NE(String::npos, checked.output.find(String(", ") + row.kind + ","))
            << row.name << ": " << checked.output;
    }
    renderer.SetScreenshotsWithAlpha(false);
}

// In the child: the seams emptied, the runtime core made on a fake window system, then the
// application; each seam printed as installed (1) or not (0).
void PrintSeams()
{
    testsupport::ScratchDir scratch;
    util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
    util::FileSystem::GetInstance()->SetWorkDir(scratch.Path() + "/");
    // Emptied before the application is made, so that whatever is found afterwards was installed
    // by making it.
    core::ResourceManager::SetCircleTextureMaker(nullptr);
    core::ResourceManager::SetPolyEntityCounter(nullptr);
    core::ResourceManager::SetSnapshotCounter(nullptr);
    testsupport::FakeVideo video;
    core::Subsystem& system = *core::Subsystem::GetInstance();
    system.SetEntityEvents(nullptr);
    renderingtest::ForgetService<app::Undoer>();
    renderingtest::ForgetService<app::App>();
    app::App::GetInstance();
    const bool events = bool(system.GetEntityEvents());
    // A callback that is merely set proves little, so it is called, and the event manager's
    // instance is looked for below.
    if (events)
        system.GetEntityEvents()();
    // Written to stderr because the death test matches its pattern against that stream; the order
    // of the lines has to agree with the pattern.
    std::fprintf(stderr, "circle textures %d\npolygon count %d\nsnapshot count %d\n",
                 core::ResourceManager::GetCircleTextureMaker() ==
                     &app::CircleEntity::CreateTextures,
                 core::ResourceManager::GetPolyEntityCounter() == &app::PolyEntity::CountLive,
                 core::ResourceManager::GetSnapshotCounter() == &app::Snapshot::CountLive);
    std::fprintf(stderr, "entity events %d\n", events && bool(app::EntityEventManager::s_instance));
}

// In a process of its own: the runtime core starts SDL on the fake video.
TEST(AppSeamsDeathTest, EverySeamOfTheEntitiesIsInPlaceOnceTheApplicationExists)
{
    // This style starts the test program afresh for the child instead of only forking, so no SDL
    // or singleton state is inherited from earlier tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child without running static destructors or exit handlers, so the exit code
    // speaks for PrintSeams alone.
    EXPECT_EXIT((PrintSeams(), std::_Exit(0)), testing::ExitedWithCode(0),
                "circle textures 1\npolygon count 1\nsnapshot count 1\nentity events 1\n");
}

} // namespace
