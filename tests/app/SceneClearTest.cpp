/*
 * Checks what clearing or renewing the scene does to the state around it, from tools, previews and
 * groups to settings, extra files, undo steps and the window caption. The tests change that state
 * directly or through script code, call the scene and look at what is left. The application, its
 * GUI, the tools and the parser are single instances shared within a process, so the fixture's
 * destructor puts part of them back, some tests restore more themselves, and request and undo
 * counts are compared with earlier ones. The caption test uses a child process to start the core
 * on a fake video.
 */
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"
#include "ScriptError.h"
#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/base/Meta.h"
#include "app/scene/Background.h"
#include "app/scene/Camera.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tools.h"
#include "app/undo/Undoer.h"
#include "app/widgets/Widget.h"
#include "core/Subsystem.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "script/Tokenizer.h"
#include "support/FakeVideo.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{

using apptest::Counter;
using apptest::ErrorOf;
using math::Vec2;

// Notes where the camera looked when it was cancelled.
class RecordingTool : public app::Tool
{
public:
    void Cancel() override
    {
        pansAtCancel.push_back(app::Scene::GetInstance()->GetCamera().GetPan());
    }
    util::String GetName() const override { return "recording"; }

    std::vector<Vec2> pansAtCancel;
};

using RecordingToolPtr = util::SharedPtr<RecordingTool>;

// A setting of an object and a value it is given in script.
struct SettingRow
{
    const char* attribute;
    script::ReflectedPtr owner;
    // Script source for the assignment. For settings that are kept it is also compared with the
    // value read back as text, so it has to be spelled the way the script prints it.
    const char* value;
};

class SceneClearTest : public apptest::SceneTest
{
protected:
    SceneClearTest() : m_app(*app::App::GetInstance()), m_gui(m_app.GetGUI()) {}
    ~SceneClearTest() override
    {
        app::Tools& tools = *app::Tools::GetInstance();
        tools.SelectTool(tools.GetSketchTool());
        // Loops over a copy, since RemoveWindow takes entries out of the GUI's own list.
        for (const app::WidgetPtr& window : app::WidgetList(m_gui.GetWidgets()))
            m_gui.RemoveWindow(window);
        m_app.DropEditPreviews();
    }

    app::App& m_app;
    app::AppGUI& m_gui;
    // The edits take snapshots, whose settings name the published objects.
    apptest::PublishedSceneObjects m_published;
};

TEST_F(SceneClearTest, TheClearCancelsTheActiveToolAndDropsWhatIsInProgress)
{
    // Two tools, because an override hides the selected tool: the clear must reach the one in
    // effect and leave the other alone.
    const RecordingToolPtr selected(new RecordingTool), active(new RecordingTool);
    app::Tools::GetInstance()->SelectTool(selected);
    app::Tools::GetInstance()->SetOverrideTool(active);
    // The switch to the override cancelled the selected tool.
    selected->pansAtCancel.clear();
    // Differs from the pan after a reset, (0, 0), so the recorded value tells whether the cancel
    // came first.
    m_scene.GetCamera().SetPan(Vec2(3, 4));
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const app::GroupPtr cloned = MakeGroup({box});
    // Both previews hold the group of the box that the clear removes, so neither may outlast it.
    m_app.GetSceneDrawer().m_clonePreview = app::ClonePreview{cloned, {box}, Vec2(1, 0)};
    m_app.GetSceneDrawer().m_transformPreview = app::TransformPreview{cloned, math::Mat3()};

    m_scene.ClearScene();
    EXPECT_EQ(std::vector<Vec2>{Vec2(3, 4)}, active->pansAtCancel)
        << "the active tool, cancelled before the camera's reset";
    EXPECT_TRUE(selected->pansAtCancel.empty()) << "a tool that is not active";
    EXPECT_FALSE(m_app.GetSceneDrawer().m_clonePreview);
    EXPECT_FALSE(m_app.GetSceneDrawer().m_transformPreview);
}

// The groups are emptied without a notification per member: each is told once, the
// selection a second time when it is registered again.
TEST_F(SceneClearTest, EveryGroupIsToldOnceAndOnlyTheSelectionStaysRegistered)
{
    const auto box = MakeBox(Vec2(0, 0));
    const auto circle = MakeCircle(Vec2(3, 0), 1);
    m_scene.AddEntity(box);
    m_scene.AddEntity(circle);
    const app::GroupPtr bridge = m_scene.GetGroup("bridge");
    bridge->Add(box);
    bridge->Add(circle);
    m_scene.m_selection->Add(box);
    m_scene.m_selection->AddParticle(MakeParticle(Vec2(0, 0)));
    // Attached after the groups are filled, so the calls made while adding members are not
    // counted.
    const util::SharedPtr<Counter> bridgeCounter(new Counter), selectionCounter(new Counter);
    bridge->m_changeCallbacks.Add(bridgeCounter->Callback());
    m_scene.m_selection->m_changeCallbacks.Add(selectionCounter->Callback());

    m_scene.ClearScene();
    EXPECT_EQ(1, bridgeCounter->calls);
    // The test's own pointer keeps the group alive, so its members can still be looked at after it
    // has left the scene.
    EXPECT_TRUE(bridge->m_entities.empty());
    EXPECT_FALSE(IsRegistered(bridge));
    EXPECT_EQ(2, selectionCounter->calls);
    EXPECT_TRUE(IsRegistered(m_scene.m_selection));
    EXPECT_TRUE(m_scene.m_selection->m_entities.empty());
    EXPECT_TRUE(m_scene.m_selection->m_particles.empty());
}

TEST_F(SceneClearTest, TheFileInformationIsEmptiedAndWindowsOfGroupsClose)
{
    app::FileInfo& info = *app::FileInfo::GetInstance();
    info.m_title = util::String("Bridge");
    info.m_author = util::String("Ann");
    info.m_description = util::String("A long bridge");
    m_scene.m_author = util::String("Ann");
    m_scene.m_description = util::String("A long bridge");
    // One window has a group and the other a null group; the clear closes just the first, because
    // its group goes with the scene.
    const app::WidgetPtr bound = app::Widget::Create("Bridge", "plot", m_scene.GetGroup("bridge"));
    const app::WidgetPtr unbound = app::Widget::Create("Plot", "plot", app::GroupPtr());
    m_gui.AddWindow(bound);
    m_gui.AddWindow(unbound);

    m_scene.ClearScene();
    for (const auto* text : {&info.m_title, &info.m_author, &info.m_description, &m_scene.m_author,
                             &m_scene.m_description})
        EXPECT_EQ("", text->Get());
    EXPECT_EQ(app::WidgetList{unbound}, m_gui.GetWidgets());
}

// Whatever leaves the square of half-width 1000 touches a killer plane and goes: the step
// that finds the touch marks it, the next one's flush takes it out.
TEST_F(SceneClearTest, TheDefaultPlanesRemoveWhatLeavesTheSquare)
{
    // Boxes are 1 wide: this one spans 1000.5 to 1001.5, wholly past the plane at 1000, while the
    // other ends at 998.5.
    const auto outside = MakeBox(Vec2(1001, 0));
    const auto inside = MakeBox(Vec2(998, 0));
    m_scene.AddEntity(outside);
    m_scene.AddEntity(inside);
    m_sim.Step(true);
    m_sim.Step(true);
    m_scene.Update(0.01f);
    EXPECT_FALSE(m_scene.HasEntity(outside));
    EXPECT_TRUE(m_scene.HasEntity(inside));
    EXPECT_EQ(5u, m_scene.m_entityList.size()) << "the immortal planes stay";
}

TEST_F(SceneClearTest, ANewSceneResetsItsOwnSettingsPausesAndDropsTheExtraFiles)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr sim(&m_sim), app(&m_app), camera(&m_scene.GetCamera()),
        background(&m_app.GetBackground()), gui(&m_gui);
    // Each value differs from the default, which the loop below verifies before the reset;
    // otherwise a setting that the reset skips would pass unnoticed.
    const SettingRow reset[] = {
        {"gravityAngleOffset", sim, "0.5"},
        {"gravityStrength", sim, "3"},
        {"gravitySwitch", sim, "false"},
        {"airSwitch", sim, "false"},
        {"airFrictionMultiplier", sim, "7"},
        {"airFrictionLinear", sim, "7"},
        {"airFrictionQuadratic", sim, "7"},
        {"rotFrictionLinear", sim, "7"},
        {"airDensity", sim, "7"},
        {"timeFactor", sim, "3"},
        {"waterColor", app, "[1, 0, 0, 1]"},
        {"pan", camera, "[5, 6]"},
        {"zoom", camera, "40"},
        {"rotation", camera, "0.5"},
        {"trackRotation", camera, "true"},
        {"cloudOpacity", background, "0.2"},
        {"drawClouds", background, "false"},
        {"skyColor", background, "[0, 0, 0, 1]"},
        {"fadeColor", app, "[0.5, 0, 0]"},
        {"drawHingesWhenRunning", gui, "false"},
    };
    // Gives null when the owner's variable is not an attribute, so the pointer is asserted before
    // it is used.
    const auto attribute = [](const script::ReflectedPtr& owner, const char* name)
    { return dynamic_cast<script::AbstractAttrib*>(owner->FindVariablePtr(name)); };
    for (const auto& row : reset)
    {
        parser.ExecuteCode(util::String(row.attribute) + " = " + row.value, row.owner);
        ASSERT_TRUE(attribute(row.owner, row.attribute)) << row.attribute;
        ASSERT_FALSE(attribute(row.owner, row.attribute)->IsDefault()) << row.attribute;
    }
    const SettingRow kept[] = {
        {"solveIter", sim, "3"},
        {"lineWidth", app, "5"},
    };
    for (const auto& row : kept)
        parser.ExecuteCode(util::String(row.attribute) + " = " + row.value, row.owner);
    m_sim.m_running = true;
    util::FileSystem& files = *util::FileSystem::GetInstance();
    const char texture[] = "not a png";
    // sizeof counts the terminating zero too, so ten bytes are passed. The name is relative, while
    // the lookup below uses the path under the working directory.
    files.AddExtraFile("textures/brick.png", texture, sizeof texture, "bridge.vxz");
    const util::String texturePath = files.GetWorkDir() + "textures/brick.png";
    ASSERT_TRUE(files.Exists(texturePath, true));

    m_scene.ResetScene();
    for (const auto& row : reset)
        EXPECT_TRUE(attribute(row.owner, row.attribute)->IsDefault()) << row.attribute;
    EXPECT_FALSE(m_sim.m_running.Get());
    for (const auto& row : kept)
    {
        EXPECT_EQ(row.value, parser.ExecuteToString(row.attribute, row.owner)) << row.attribute;
        // The reset leaves these as they are, so the test has to restore them for the tests after
        // it.
        attribute(row.owner, row.attribute)->ResetToDefault();
    }
    EXPECT_EQ(Vec2(0, 0), m_scene.GetCamera().GetPan());
    EXPECT_EQ(150, m_scene.GetCamera().GetZoom());
    EXPECT_FALSE(files.Exists(texturePath, true));
    EXPECT_EQ(4u, m_scene.m_entityList.size()) << "cleared";
    // The reset paused the simulation, so it is set running again by hand.
    m_sim.m_running = true;
}

TEST_F(SceneClearTest, ClearAndNewAreEachOneUndoStep)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr scene(&m_scene);
    const struct
    {
        const char* command;
        const char* key;
    } rows[] = {
        {"Clear()", "UndoClear"},
        {"New()", "UndoNewScene"},
    };
    for (const auto& row : rows)
    {
        const auto box = MakeBox(Vec2(0, 0));
        m_scene.AddEntity(box);
        // Counted after the box is added, so just the command's own steps are measured.
        const size_t before = apptest::UndoNames().size();
        parser.ExecuteCode(row.command, scene);
        EXPECT_FALSE(m_scene.HasEntity(box)) << row.command;
        const util::StringList names = apptest::UndoNames();
        // New() empties the scene as well but must still add one step, named by its own key. The
        // check also makes back() the step just added.
        ASSERT_EQ(before + 1, names.size()) << row.command;
        EXPECT_EQ(row.key, names.back()) << row.command;
    }
    m_sim.m_running = true;
}

TEST_F(SceneClearTest, OpenAndSaveAsHandTheNameToTheApplicationGUI)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr scene(&m_scene);
    // The GUI is shared, so requests of earlier tests may be listed already; the test goes by the
    // increase.
    const size_t loads = m_gui.GetLoadRequests().size();
    const size_t saves = m_gui.GetSaveRequests().size();
    parser.ExecuteCode("Open(\"bridge\")", scene);
    parser.ExecuteCode("SaveAs(\"tower\")", scene);
    ASSERT_EQ(loads + 1, m_gui.GetLoadRequests().size());
    EXPECT_EQ("bridge", m_gui.GetLoadRequests().back().name);
    EXPECT_FALSE(m_gui.GetLoadRequests().back().quiet);
    ASSERT_EQ(saves + 1, m_gui.GetSaveRequests().size());
    EXPECT_EQ("tower", m_gui.GetSaveRequests().back().name);
    EXPECT_FALSE(m_gui.GetSaveRequests().back().quiet);

    // A number is refused before the scene is touched.
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    for (const char* code : {"Open(3)", "SaveAs(3)"})
    {
        EXPECT_EQ("Not a string", ErrorOf(code, scene)) << code;
        EXPECT_TRUE(m_scene.HasEntity(box)) << code;
    }
    EXPECT_EQ(loads + 1, m_gui.GetLoadRequests().size());
    EXPECT_EQ(saves + 1, m_gui.GetSaveRequests().size());
}

// Scene code may open another scene, which then runs as scene code too, but may not write.
TEST_F(SceneClearTest, SceneCodeOpensScenesButMayNotSaveThem)
{
    script::Parser& parser = *script::Parser::GetInstance();
    const script::ReflectedPtr root = parser.GetRootScope();
    // The code under test needs the scene by name in the root scope. It is published just when
    // absent and removed again on the same condition, so the scope ends as it began.
    const bool published = root->HasVariable("Scene");
    if (!published)
        script::Reflected::Publish(script::ReflectedPtr(&m_scene));
    const size_t loads = m_gui.GetLoadRequests().size();
    const size_t saves = m_gui.GetSaveRequests().size();
    testsupport::LogCapture capture;
    // The refused save is a warning and not an error that ends the code, so the Open after it
    // still has its effect.
    parser.ExecuteSceneCode("Scene.SaveAs(\"stolen\"); Scene.Open(\"next\")", "hostile.vxn");
    EXPECT_EQ(saves, m_gui.GetSaveRequests().size());
    EXPECT_EQ(util::StringList{"SaveAs refused in scene code: \"stolen\""},
              capture.Texts({logging::LOG_WARNING}));
    ASSERT_EQ(loads + 1, m_gui.GetLoadRequests().size());
    EXPECT_EQ("next", m_gui.GetLoadRequests().back().name);
    EXPECT_TRUE(m_gui.GetLoadRequests().back().fromSceneCode);
    if (!published)
        root->RemoveVariable("Scene");
}

TEST_F(SceneClearTest, TheTitleIsTheFileNameWithoutDirectoryAndEnding)
{
    // The scene directory already ends in a separator, so the name is simply appended. Both
    // endings, vxz and vxn, are cut off.
    m_scene.SetFileName(util::FileSystem::GetInstance()->GetSceneDir() + "a.vxz");
    EXPECT_EQ("a", m_scene.m_title.Get());
    m_scene.SetFileName(util::FileSystem::GetInstance()->GetSceneDir() + "bridge.vxn");
    EXPECT_EQ("bridge", m_scene.m_title.Get());
}

} // namespace

namespace
{

// The captions a title change gives the window, each on a line of standard error.
void PrintCaptions()
{
    testsupport::ScratchDir scratch;
    // The directories and the fake video are set up before the core is first asked for, so that it
    // starts with them.
    util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
    util::FileSystem::GetInstance()->SetWorkDir(scratch.Path() + "/");
    testsupport::FakeVideo video;
    core::Subsystem::GetInstance();
    app::Scene& scene = *app::Scene::GetInstance();
    // Drops captions set during start-up, leaving those of the three title changes below.
    video.calls.clear();
    scene.m_title = util::String("Test");
    // An empty title has to give the bare name, without the dash.
    scene.m_title = util::String();
    scene.SetFileName(util::FileSystem::GetInstance()->GetSceneDir() + "a.vxz");
    // Standard error is what EXPECT_EXIT compares with the expected text.
    for (const util::String& caption : video.Calls("setCaption"))
        std::fprintf(stderr, "caption <%s>\n", caption.c_str());
}

// In a process of its own: the window's caption needs the runtime core on a fake video.
TEST(SceneCaptionTest, TheCaptionIsTheFullNameAndTheTitleWhenThereIsOne)
{
    // In this style googletest runs the test program anew for the child instead of just forking,
    // so no instance made by earlier tests is carried over.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const util::String name = app::Meta::GetInstance()->GetFullName();
    // _Exit ends the child at once with code 0, without running destructors of static objects. The
    // expected text is a regular expression searched for in the output, and it fixes the order of
    // the three captions.
    EXPECT_EXIT((PrintCaptions(), std::_Exit(0)), testing::ExitedWithCode(0),
                "caption <" + name + " - Test>\ncaption <" + name + ">\ncaption <" + name +
                    " - a>\n");
}

} // namespace
