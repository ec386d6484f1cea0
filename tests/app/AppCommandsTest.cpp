#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/base/FileNames.h"
#include "app/entities/BoxEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "app/undo/Undoer.h"
#include "input/Events.h"
#include "input/Input.h"
#include "logging/Log.h"
#include "script/Parser.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

// The commands of "App" and what exit asks of it, on the scene of the scene tests.
namespace
{

using util::String;

class AppCommandsTest : public apptest::SceneTest
{
protected:
    ~AppCommandsTest() override
    {
        Run("App.maxUndo = 35");
        m_sim.m_running = false;
        // The reader's tables hold the entities an undo restored until the next reading.
        app::Serializer::GetInstance()->BeginReading();
    }

    static String Run(const String& code)
    {
        return script::Parser::GetInstance()->ExecuteToString(code);
    }
    static math::Vec2 RunVec2(const String& code)
    {
        return script::ObjectToValue<math::Vec2>(script::Parser::GetInstance()->ExecuteCode(code));
    }

    // The snapshots write the settings of every published object.
    apptest::PublishedSceneObjects m_published;
    testsupport::LogCapture m_log;
};

// One step on demand while paused, recorded as "UndoStep"; undone, the time and the box are
// back where they were. Without an undo history the step is taken all the same.
TEST_F(AppCommandsTest, AStepWhilePausedIsOneUndoableStep)
{
    m_sim.m_running = false;
    const auto box = AddedBox(math::Vec2(0, 5));
    m_scene.Update(0);
    const double time = m_sim.m_time;
    const math::Vec2 position = box->GetGeom()->m_pos;

    Run("App.Step");
    EXPECT_DOUBLE_EQ(time + m_sim.m_timeDelta.Get(), m_sim.m_time);
    EXPECT_LT(box->GetGeom()->m_vel.y, 0) << "the box falls";
    EXPECT_FALSE(m_sim.m_running.Get());
    EXPECT_EQ(util::StringList{"UndoStep"}, apptest::UndoNames());

    Run("App.Undo");
    EXPECT_EQ(time, m_sim.m_time);
    EXPECT_TRUE(m_scene.HasEntity(box));
    EXPECT_TRUE(position == box->GetGeom()->m_pos);
    EXPECT_EQ(0, box->GetGeom()->m_vel.y);

    Run("App.maxUndo = 0");
    Run("App.Step");
    EXPECT_DOUBLE_EQ(time + m_sim.m_timeDelta.Get(), m_sim.m_time);
    EXPECT_TRUE(app::Undoer::GetInstance()->GetUndoStack().empty());
}

// The pointer in the world through the view the camera heads for, not the one it shows.
TEST_F(AppCommandsTest, TheMousePositionCommandFollowsTheCamerasTarget)
{
    input::Input::GetInstance()->OnMouseMove(
        input::MouseMoveEvent(math::Vec2(100, 200), math::Vec2(0, 0)));
    const math::Vec2 before = RunVec2("App.mousePos");
    EXPECT_TRUE(before == app::App::GetInstance()->GetMousePos());

    app::Camera& camera = m_scene.GetCamera();
    camera.SetPan(camera.GetPan() + math::Vec2(3, 0));
    const math::Vec2 after = RunVec2("App.mousePos");
    EXPECT_TRUE(after == app::App::GetInstance()->GetMousePos());
    EXPECT_FLOAT_EQ(before.x + 3, after.x);
    EXPECT_FLOAT_EQ(before.y, after.y);
    input::Input::GetInstance()->OnMouseMove(
        input::MouseMoveEvent(math::Vec2(0, 0), math::Vec2(0, 0)));
}

// A work directory of its own, with the last run's autosave in its scene directory.
class SaveOnExitTest : public AppCommandsTest
{
protected:
    SaveOnExitTest()
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        testing::internal::CaptureStdout();
        Files()->SetWorkDir(m_scratch / "work/");
        testing::internal::GetCapturedStdout();
        Files()->CreateDirectories(Files()->GetSceneDir());
        std::ofstream(Autosave()) << "Scene.title = \"crashed\"";
    }

    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }
    static String Autosave() { return Files()->GetSceneDir() + app::AUTOSAVE_SCENE; }
    static String OnExit() { return Files()->GetSceneDir() + app::ONEXITSAVE_SCENE; }

    testsupport::ScratchDir m_scratch;
};

TEST_F(SaveOnExitTest, TheSceneIsSavedAsAnArchiveAndTheAutosaveGoes)
{
    AddedBox(math::Vec2(0, 1));
    app::App::GetInstance()->SaveOnExit();
    const testsupport::ProgramResult tested = testsupport::RunProgram({"unzip", "-t", OnExit()});
    EXPECT_EQ(0, tested.exitCode) << tested.output;
    EXPECT_FALSE(std::filesystem::exists(Autosave()));
    EXPECT_EQ(util::StringList(), m_log.Texts({logging::LOG_ERROR}));
}

// A folder in the archive's place makes the save fail; the autosave is then the work's last
// copy, and it stays for the next start.
TEST_F(SaveOnExitTest, AFailedSaveIsLoggedAndTheAutosaveIsKept)
{
    std::filesystem::create_directories(OnExit() + "/in the way");
    app::App::GetInstance()->SaveOnExit();
    const util::StringList errors = m_log.Texts({logging::LOG_ERROR});
    ASSERT_EQ(2u, errors.size());
    EXPECT_EQ(0u, errors[0].find("Failed to save scene \"" + OnExit() + "\": ")) << errors[0];
    EXPECT_EQ("The scene was not saved at exit; _AUTOSAVE.vxn is kept", errors[1]);
    EXPECT_TRUE(std::filesystem::exists(Autosave()));
    EXPECT_TRUE(std::filesystem::is_directory(OnExit()));
}

} // namespace
