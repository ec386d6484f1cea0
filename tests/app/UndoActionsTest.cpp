#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/entities/FixJointEntity.h"
#include "app/files/Serializer.h"
#include "app/undo/EraseEntities.h"
#include "app/undo/SceneLoader.h"
#include "app/undo/Snapshot.h"
#include "app/undo/Undoer.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <vector>

// The undoable actions on a real scene, with real snapshots and scene files.
namespace
{

using math::Vec2;
using util::String;
using util::StringList;

void WriteText(const String& path, const String& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

std::set<app::Entity*> EntitiesOf(const app::Scene& scene)
{
    std::set<app::Entity*> entities;
    for (const app::EntityPtr& entity : scene.m_entityList)
        entities.insert(entity.Get());
    return entities;
}

// A scene directory of its own and an empty scene; the snapshots' settings statements name
// the published objects.
class UndoActionsTest : public apptest::SceneTest
{
protected:
    UndoActionsTest() : m_undoer(*app::Undoer::GetInstance())
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        m_oldWorkDir = Files().GetWorkDir();
        Files().SetWorkDir(m_scratch.Path() + "/");
        m_scene.RemoveAllEntities();
    }
    ~UndoActionsTest() override
    {
        app::FileInfo::GetInstance()->m_filePath.clear();
        Files().SetWorkDir(m_oldWorkDir);
        // The reader's tables hold what it made until the next reading.
        app::Serializer::GetInstance()->BeginReading();
        m_scene.ResetScene();
        m_sim.m_running = true;
    }

    static util::FileSystem& Files() { return *util::FileSystem::GetInstance(); }
    String Scenes() const { return m_scratch.Path() + "/scenes/"; }
    // The whole scene as its file would hold it, but for the process-wide IDs, which a
    // reading gives anew.
    static String State()
    {
        std::istringstream text(app::Serializer::MakeSceneText());
        String state, line;
        while (std::getline(text, line))
            if (line.find("entityID = ") == String::npos && line.find("geomID = ") == String::npos)
                state += line + "\n";
        return state;
    }
    static Vec2 PosOf(const util::SharedPtr<app::BoxEntity>& box) { return box->GetGeom()->m_pos; }
    // An edit made on the scene and recorded from the snapshot taken before it.
    void Record(const char* key, const std::function<void()>& edit)
    {
        const app::SnapshotPtr before(new app::Snapshot);
        edit();
        m_undoer.PushSnapshot(before, key);
    }

    apptest::PublishedSceneObjects m_published;
    testsupport::ScratchDir m_scratch;
    String m_oldWorkDir;
    app::Undoer& m_undoer;
};

// The scene after each step is the scene after its undo and redo, down to the file text.
TEST_F(UndoActionsTest, EditsAreUndoneAndRedoneThroughEveryState)
{
    WriteText(Scenes() + "next.vxn",
              "Scene.addBox {pos = [1.0, 2.0]; color = [1.0, 0.0, 0.0, 1.0]}");
    std::vector<String> states = {State()};
    util::SharedPtr<app::BoxEntity> box;
    Record("UndoBox", [&] { box = AddedBox(Vec2(0, 0)); });
    states.push_back(State());
    Record("UndoMove", [&] { box->Transform(math::TMat2D<float>(1, 0, 2, 0)); });
    states.push_back(State());
    const util::SharedPtr<app::FixJointEntity> weld(new app::FixJointEntity(0.25f));
    Record("UndoFixate",
           [&]
           {
               AddedBox(Vec2(2.5f, 0));
               m_scene.AddEntity(weld);
               weld->AttachToGeoms(Vec2(2.25f, 0), Vec2(2.25f, 0));
               ASSERT_TRUE(weld->IsAlive());
           });
    states.push_back(State());
    m_undoer.Do(app::ActionPtr(new app::EraseEntities("UndoErase", MakeGroup({box, weld}))));
    EXPECT_FALSE(m_scene.HasEntity(box));
    states.push_back(State());
    m_undoer.Do(app::ActionPtr(new app::SceneLoader("UndoLoadScene", false, "next")));
    states.push_back(State());

    ASSERT_EQ((StringList{"UndoBox", "UndoMove", "UndoFixate", "UndoErase", "UndoLoadScene"}),
              apptest::UndoNames());
    for (size_t i = 1; i < states.size(); ++i)
        ASSERT_NE(states[i - 1], states[i]) << "step " << i << " changed nothing";
    for (size_t i = states.size() - 1; i > 0; --i)
    {
        m_undoer.Undo();
        EXPECT_EQ(states[i - 1], State()) << "undo of step " << i;
    }
    for (size_t i = 1; i < states.size(); ++i)
    {
        m_undoer.Redo();
        EXPECT_EQ(states[i], State()) << "redo of step " << i;
    }
}

// A restore puts the very objects back, with the values of its moment.
TEST_F(UndoActionsTest, ASnapshotStepSwitchesTheSameObjectsBetweenBeforeAndAfter)
{
    const auto kept = AddedBox(Vec2(0, 0));
    util::SharedPtr<app::BoxEntity> added;
    Record("UndoBox",
           [&]
           {
               added = AddedBox(Vec2(5, 0));
               kept->Transform(math::TMat2D<float>(1, 0, 1, 0));
           });
    const std::set<app::Entity*> after = EntitiesOf(m_scene);

    m_undoer.Undo();
    EXPECT_EQ(std::set<app::Entity*>{kept.Get()}, EntitiesOf(m_scene));
    EXPECT_EQ(Vec2(0, 0), PosOf(kept));
    m_undoer.Redo();
    EXPECT_EQ(after, EntitiesOf(m_scene));
    EXPECT_EQ(Vec2(1, 0), PosOf(kept));
    EXPECT_EQ(Vec2(5, 0), PosOf(added));
}

// The erase keeps its own copy of the group: clearing the selection changes nothing it does.
TEST_F(UndoActionsTest, EraseUndoRedoRemovesTheSameEntitiesAgain)
{
    const auto first = AddedBox(Vec2(0, 0));
    const auto second = AddedBox(Vec2(3, 0));
    const auto stays = AddedBox(Vec2(6, 0));
    m_scene.m_selection->m_entities.insert(first);
    m_scene.m_selection->m_entities.insert(second);
    m_undoer.Do(app::ActionPtr(new app::EraseEntities("UndoErase", m_scene.m_selection)));
    m_scene.m_selection->m_entities.clear();
    EXPECT_EQ(std::set<app::Entity*>{stays.Get()}, EntitiesOf(m_scene));

    m_undoer.Undo();
    EXPECT_EQ((std::set<app::Entity*>{first.Get(), second.Get(), stays.Get()}),
              EntitiesOf(m_scene));
    m_undoer.Redo();
    EXPECT_EQ(std::set<app::Entity*>{stays.Get()}, EntitiesOf(m_scene));
}

// Each Do of a load reads the file anew: a redo finds it as it is then.
TEST_F(UndoActionsTest, ARedoOfALoadReadsTheFileAsItIsThen)
{
    const auto mine = AddedBox(Vec2(-5, 0));
    WriteText(Scenes() + "grows.vxn", "Scene.addBox {pos = [1.0, 2.0]}");
    m_undoer.Do(app::ActionPtr(new app::SceneLoader("UndoLoadScene", false, "grows")));
    EXPECT_EQ(1u, m_scene.m_entityList.size());
    EXPECT_FALSE(m_scene.HasEntity(mine));

    m_undoer.Undo();
    EXPECT_EQ(std::set<app::Entity*>{mine.Get()}, EntitiesOf(m_scene));
    WriteText(Scenes() + "grows.vxn",
              "Scene.addBox {pos = [1.0, 2.0]};\nScene.addBox {pos = [4.0, 2.0]}");
    m_undoer.Redo();
    EXPECT_EQ(2u, m_scene.m_entityList.size());
    EXPECT_FALSE(m_scene.HasEntity(mine));
    m_undoer.Undo();
    EXPECT_EQ(std::set<app::Entity*>{mine.Get()}, EntitiesOf(m_scene)) << "the redo's snapshot";
}

TEST_F(UndoActionsTest, AnImportIsUndoneWithoutTheImportedEntities)
{
    const auto mine = AddedBox(Vec2(-5, 0));
    WriteText(Scenes() + "vexolets/cart.vxn", "Scene.addBox {pos = [10.0, 10.0]}");
    testsupport::LogCapture log;
    m_undoer.Do(app::ActionPtr(new app::SceneLoader("UndoImportVexolet", true, "cart")));
    EXPECT_TRUE(log.Contains("Imported vexolet cart"));
    EXPECT_EQ(2u, m_scene.m_entityList.size());
    EXPECT_TRUE(m_scene.HasEntity(mine));
    EXPECT_EQ(StringList{"UndoImportVexolet"}, apptest::UndoNames());
    m_undoer.Undo();
    EXPECT_EQ(std::set<app::Entity*>{mine.Get()}, EntitiesOf(m_scene));
}

// A load that fails is logged, recorded all the same, and its undo brings back the scene of
// before the attempt.
TEST_F(UndoActionsTest, AFailedLoadIsStillAStep)
{
    const struct
    {
        const char* name;
        // Writes the file under the scene directory; nothing for a missing one.
        const char* text;
        const char* error;
    } rows[] = {
        {"gone", nullptr, "Could not find file \"gone\""},
        {"fake.vxz", "not an archive", "Exception caught while loading scene: "},
    };
    for (const auto& row : rows)
    {
        m_scene.RemoveAllEntities();
        const auto mine = AddedBox(Vec2(3, 4));
        if (row.text)
            WriteText(Scenes() + row.name, row.text);
        testsupport::LogCapture log;
        m_undoer.Do(app::ActionPtr(new app::SceneLoader("UndoLoadScene", false, row.name)));
        const StringList errors = log.Texts({logging::LOG_ERROR});
        ASSERT_EQ(1u, errors.size()) << row.name;
        EXPECT_TRUE(util::StartsWith(errors[0], row.error)) << row.name << ": " << errors[0];
        EXPECT_EQ("UndoLoadScene", m_undoer.GetUndoTop()->GetName()) << row.name;

        mine->Transform(math::TMat2D<float>(1, 0, 1, 0));
        m_undoer.Undo();
        EXPECT_EQ(std::set<app::Entity*>{mine.Get()}, EntitiesOf(m_scene)) << row.name;
        EXPECT_EQ(Vec2(3, 4), PosOf(mine)) << row.name;
    }
}

// An erase or a load recorded without its Do, and a step recorded without a before-state,
// find no snapshot to restore: the undo is logged and the scene stays as it is.
TEST_F(UndoActionsTest, UndoingAStepWithoutItsSnapshotIsLogged)
{
    const auto mine = AddedBox(Vec2(0, 0));
    const struct
    {
        const char* name;
        std::function<void()> record;
    } rows[] = {
        {"erase",
         [&] {
             m_undoer.PushAction(
                 app::ActionPtr(new app::EraseEntities("UndoErase", MakeGroup({mine}))));
         }},
        {"load",
         [&] {
             m_undoer.PushAction(
                 app::ActionPtr(new app::SceneLoader("UndoLoadScene", false, "any")));
         }},
        {"snapshot step", [&] { m_undoer.PushSnapshot(app::SnapshotPtr(), "UndoBox"); }},
    };
    for (const auto& row : rows)
    {
        row.record();
        const app::ActionPtr step = m_undoer.GetUndoTop();
        testsupport::LogCapture log;
        m_undoer.Undo();
        EXPECT_TRUE(
            log.Contains("Exception caught in Undoer::Undo: Tried to dereference a NULL SharedPtr"))
            << row.name;
        EXPECT_EQ(step, m_undoer.GetRedoTop()) << row.name;
        EXPECT_EQ(std::set<app::Entity*>{mine.Get()}, EntitiesOf(m_scene)) << row.name;
    }
}

// The application's load: backslashes become slashes, a load that is not quiet names the
// current file first, the simulation pauses, and the load is one step.
TEST_F(UndoActionsTest, TheApplicationLoadsAScenePausedAsOneStep)
{
    const struct
    {
        const char* name;
        bool quiet;
        const char* request;
        const char* filePath;
    } rows[] = {
        {"sub\\gone", false, "sub/gone", "sub/gone"},
        {"other\\gone", true, "other/gone", "sub/gone"},
    };
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    for (const auto& row : rows)
    {
        m_sim.m_running = true;
        const size_t steps = m_undoer.GetUndoStack().size();
        String path = row.name;
        gui.LoadScene(path, row.quiet);
        EXPECT_EQ(row.request, gui.GetLoadRequests().back().name) << row.name;
        EXPECT_EQ(row.filePath, app::FileInfo::GetInstance()->m_filePath) << row.name;
        EXPECT_FALSE(m_sim.m_running.Get()) << row.name;
        ASSERT_EQ(steps + 1, m_undoer.GetUndoStack().size()) << row.name;
        EXPECT_EQ("UndoLoadScene", m_undoer.GetUndoTop()->GetName()) << row.name;
    }
}

} // namespace
