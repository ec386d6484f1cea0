#include "FakeCoreWindow.h"
#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/base/Meta.h"
#include "app/files/Serializer.h"
#include "app/tools/SketchTool.h"
#include "app/tools/Tool.h"
#include "app/tools/Tools.h"
#include "app/undo/Undoer.h"
#include "core/Subsystem.h"
#include "logging/Log.h"
#include "rendering/GL.h"
#include "script/Parser.h"
#include "support/FakeClock.h"
#include "support/FakeVideo.h"
#include "support/LogCapture.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

// The shell's scene names, saves and loads on a scratch work directory.
namespace
{

using math::Vec2;
using util::String;

void WriteText(const String& path, const String& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class ShellScenesTest : public apptest::SceneTest
{
protected:
    ShellScenesTest() : m_gui(app::App::GetInstance()->GetGUI())
    {
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        m_oldWorkDir = Files().GetWorkDir();
        Files().SetWorkDir(m_scratch.Path() + "/");
        m_scene.RemoveAllEntities();
    }
    ~ShellScenesTest() override
    {
        app::FileInfo::GetInstance()->m_filePath.clear();
        Files().ClearExtraFiles();
        Files().SetWorkDir(m_oldWorkDir);
        app::Serializer::GetInstance()->BeginReading();
        m_scene.ResetScene();
    }

    static util::FileSystem& Files() { return *util::FileSystem::GetInstance(); }
    String Scenes() const { return m_scratch.Path() + "/scenes/"; }
    // A folder in the place of the file's temporary makes every write of it fail, also for
    // root, and leaves the file itself as it is; what it holds keeps a failed write's clean-up
    // from removing it.
    static void BlockWrites(const String& path)
    {
        const String folder = path + "." + std::to_string(getpid()) + ".tmp";
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/keep") << "x";
    }

    apptest::PublishedSceneObjects m_published;
    testsupport::ScratchDir m_scratch;
    String m_oldWorkDir;
    app::AppGUI& m_gui;
};

TEST_F(ShellScenesTest, SceneFilePathsCompleteNamesIntoTheSceneDirectory)
{
    const char data[] = "x";
    const struct
    {
        const char* name;
        std::vector<const char*> files;
        const char* extraFile;
        String path;
    } rows[] = {
        {"bare", {}, nullptr, Scenes() + "bare.vxz"},
        {"bare", {"bare.vxn"}, nullptr, Scenes() + "bare.vxn"},
        {"bare", {"bare.vxn", "bare.vxz"}, nullptr, Scenes() + "bare.vxz"},
        {"level2.VXN", {}, nullptr, Scenes() + "level2.VXN"},
        {"old/bridge", {}, nullptr, "old/bridge.vxz"},
        {"a\\b", {}, nullptr, Scenes() + "a\\b.vxz"},
        {"packed", {}, "scenes/packed.vxn", Scenes() + "packed.vxn"},
    };
    for (const auto& row : rows)
    {
        std::filesystem::remove_all(Scenes());
        Files().ClearExtraFiles();
        for (const char* file : row.files)
            WriteText(Scenes() + file, "");
        if (row.extraFile)
            Files().AddExtraFile(row.extraFile, data, sizeof data, "pack.vxz");
        EXPECT_EQ(row.path, app::GetSceneFilePath(row.name)) << row.name << " " << row.files.size();
    }
}

TEST_F(ShellScenesTest, ShortNamesLoseTheEndingThenTheSceneDirectory)
{
    String upper = Scenes();
    std::transform(upper.begin(), upper.end(), upper.begin(), ::toupper);
    const struct
    {
        String path;
        String name;
    } rows[] = {
        {Scenes() + "tower.VXZ", "tower"},
        {upper + "tower.vxn", "tower"},
        {"/tmp/other/b.vxz", "/tmp/other/b"},
        {Scenes() + "notes.txt", "notes.txt"},
        {"a.vxn.vxz", "a.vxn"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.name, app::GetSceneShortName(row.path)) << row.path;
}

// Quiet and loud saves: the file name, the menus, the status line; the path is completed.
TEST_F(ShellScenesTest, SavesCompleteThePathAndOnlyLoudOnesTellTheUser)
{
    for (const bool quiet : {true, false})
    {
        app::FileInfo::GetInstance()->m_filePath = "before";
        m_gui.AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
        testsupport::LogCapture log;
        String path = quiet ? "quiet" : "loud";
        m_gui.SaveScene(path, quiet);
        const String expected = Scenes() + (quiet ? "quiet.vxz" : "loud.vxz");
        EXPECT_EQ(expected, path) << quiet;
        EXPECT_TRUE(std::filesystem::exists(expected)) << quiet;
        EXPECT_EQ(quiet ? "before" : "loud", app::FileInfo::GetInstance()->m_filePath) << quiet;
        EXPECT_EQ(quiet ? 1u : 0u, m_gui.GetPopupLayer()->GetChildren().size()) << quiet;
        EXPECT_EQ(quiet ? util::StringList{} : util::StringList{"Scene saved to " + expected},
                  log.Texts({logging::LOG_STATUS}))
            << quiet;
        EXPECT_TRUE(log.Texts({logging::LOG_ERROR}).empty()) << quiet;
    }
    m_gui.CloseMenus();
}

// A fresh checkout has no scene directory: the exit save and the autosave make it.
TEST_F(ShellScenesTest, SavesIntoAMissingSceneDirectoryMakeIt)
{
    ASSERT_FALSE(std::filesystem::exists(Scenes()));
    for (String path : {app::ONEXITSAVE_SCENE, app::AUTOSAVE_SCENE})
    {
        std::filesystem::remove_all(Scenes());
        testsupport::LogCapture log;
        m_gui.SaveScene(path, true);
        EXPECT_TRUE(std::filesystem::is_regular_file(Scenes() + path.substr(Scenes().size())))
            << path;
        EXPECT_TRUE(log.Texts({logging::LOG_ERROR}).empty()) << path;
    }
}

TEST_F(ShellScenesTest, AFailedSaveIsReportedAndKeepsTheOldFile)
{
    WriteText(Scenes() + "kept.vxn", "old");
    BlockWrites(Scenes() + "kept.vxn");
    testsupport::LogCapture log;
    String path = "kept";
    m_gui.SaveScene(path, false);
    const util::StringList errors = log.Texts({logging::LOG_ERROR});
    ASSERT_EQ(1u, errors.size());
    const String prefix = "Failed to save scene \"" + Scenes() + "kept.vxn\": ";
    EXPECT_EQ(prefix, errors[0].substr(0, prefix.size()));
    EXPECT_GT(errors[0].size(), prefix.size());
    EXPECT_EQ("old", testsupport::ReadDiskFile(Scenes() + "kept.vxn"));
    EXPECT_TRUE(log.Texts({logging::LOG_STATUS}).empty());
}

// level2 goes to the text file only when that exists and the archive does not.
TEST_F(ShellScenesTest, ASaveKeepsTheFormatOfTheExistingFile)
{
    const struct
    {
        std::vector<const char*> files;
        const char* written;
    } rows[] = {
        {{}, "level2.vxz"},
        {{"level2.vxn"}, "level2.vxn"},
        {{"level2.vxn", "level2.vxz"}, "level2.vxz"},
    };
    for (const auto& row : rows)
    {
        std::filesystem::remove_all(Scenes());
        for (const char* file : row.files)
            WriteText(Scenes() + file, "");
        String path = "level2";
        m_gui.SaveScene(path, true);
        EXPECT_EQ(Scenes() + row.written, path) << row.files.size();
        EXPECT_GT(std::filesystem::file_size(path), 0u) << row.files.size();
    }
}

TEST_F(ShellScenesTest, LoadsCompleteTheCallersPathAndStopTheSimulation)
{
    WriteText(Scenes() + "sub/next.vxn", "Scene.addBox {pos = [1.0, 2.0]}");
    WriteText(m_scratch / "setup.CFG", "Sim.gravity = [0.0, -9.0];");
    const struct
    {
        String given;
        bool quiet;
        String path;
        String filePath;
    } rows[] = {
        {"missing", false, Scenes() + "missing.vxz", "missing"},
        // A full load records the file it read, quiet or not.
        {m_scratch.Path() + "\\setup.CFG", true, m_scratch / "setup.CFG", m_scratch / "setup.CFG"},
        {Scenes() + "sub\\next", false, Scenes() + "sub/next.vxn", Scenes() + "sub/next.vxn"},
    };
    for (const auto& row : rows)
    {
        m_sim.m_running = true;
        const size_t steps = app::Undoer::GetInstance()->GetUndoStack().size();
        String path = row.given;
        m_gui.LoadScene(path, row.quiet);
        EXPECT_EQ(row.path, path) << row.given;
        EXPECT_EQ(row.filePath, app::FileInfo::GetInstance()->m_filePath) << row.given;
        EXPECT_FALSE(m_sim.m_running.Get()) << row.given;
        EXPECT_EQ(steps + 1, app::Undoer::GetInstance()->GetUndoStack().size()) << row.given;
    }
    // The last load brought the box; its one undo gives back the scene before it.
    const auto boxes = [this]
    {
        return std::count_if(m_scene.m_entityList.begin(), m_scene.m_entityList.end(),
                             [](const app::EntityPtr& entity)
                             { return bool(util::SharedPtrDynamicCast<app::BoxEntity>(entity)); });
    };
    EXPECT_EQ(1, boxes());
    EXPECT_EQ("UndoLoadScene", app::Undoer::GetInstance()->GetUndoTop()->GetName());
    app::Undoer::GetInstance()->Undo();
    EXPECT_EQ(0, boxes());
}

// Counts its updates.
class CountingTool : public app::Tool
{
public:
    void Update(math::real) override { ++updates; }
    util::String GetName() const override { return "counting"; }
    int updates = 0;
};

// A fresh application built at second 1 of a fake clock, on a scratch work directory.
class ShellAutosaveTest : public ShellScenesTest
{
protected:
    ShellAutosaveTest() : m_clock(1000), m_tool(new CountingTool)
    {
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
        m_app = app::App::GetInstance();
        m_fresh = &m_app->GetGUI();
        // The scene text names the application through its published variable.
        PublishApp(m_app);
        app::Tools::GetInstance()->SelectTool(m_tool);
    }
    ~ShellAutosaveTest() override
    {
        app::Tools& tools = *app::Tools::GetInstance();
        tools.SelectTool(tools.GetSketchTool());
        renderingtest::ForgetService<app::Undoer>();
        renderingtest::ForgetService<app::App>();
        PublishApp(app::App::GetInstance());
    }

    static void PublishApp(app::App* app)
    {
        script::Parser::GetInstance()->GetRootScope()->RemoveVariable("App");
        script::Reflected::Publish(script::ReflectedPtr(app));
    }

    String ConfigFile() const { return m_scratch / app::AUTOSAVE_CONFIG_FILE; }
    String SceneFile() const { return Scenes() + app::AUTOSAVE_SCENE; }
    bool Saved() const
    {
        return std::filesystem::exists(ConfigFile()) && std::filesystem::exists(SceneFile());
    }
    void Forget() const
    {
        std::filesystem::remove(ConfigFile());
        std::filesystem::remove(SceneFile());
    }
    void Run(const String& code) const
    {
        script::Parser::GetInstance()->ExecuteCode(code, script::ReflectedPtr(m_app));
    }
    // One frame at the time given in milliseconds.
    void FrameAt(uint32_t milliseconds)
    {
        m_clock.Set(milliseconds);
        m_fresh->Update(0);
    }

    testsupport::FakeClock m_clock;
    util::SharedPtr<CountingTool> m_tool;
    app::App* m_app = nullptr;
    app::AppGUI* m_fresh = nullptr;
};

// The first save comes in the first frame strictly more than "autosaveTime" after the
// construction, the next one a period after that save.
TEST_F(ShellAutosaveTest, SavesBothFilesOncePerPeriod)
{
    app::FileInfo::GetInstance()->m_filePath = "kept";
    // Whole seconds, whose differences are exact.
    FrameAt(301000);
    EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
    EXPECT_FALSE(std::filesystem::exists(SceneFile()));
    FrameAt(302000);
    ASSERT_TRUE(Saved());
    const String header = "// Generated by " + app::Meta::GetInstance()->GetFullName() + "\n";
    EXPECT_EQ(header, testsupport::ReadDiskFile(ConfigFile()).substr(0, header.size()));
    EXPECT_EQ("kept", app::FileInfo::GetInstance()->m_filePath);
    Forget();
    FrameAt(500000);
    FrameAt(602000);
    EXPECT_FALSE(std::filesystem::exists(SceneFile()));
    FrameAt(602001);
    EXPECT_TRUE(Saved());
    EXPECT_EQ(5, m_tool->updates);
}

// Switched off nothing is written however long; switched on again the next frame saves.
TEST_F(ShellAutosaveTest, TheSwitchStopsSavesWithoutResettingTheTime)
{
    Run("autosaveEnable = false");
    for (uint32_t seconds : {302u, 1000u, 5000u})
        FrameAt(seconds * 1000);
    EXPECT_FALSE(std::filesystem::exists(ConfigFile()));
    EXPECT_FALSE(std::filesystem::exists(SceneFile()));
    Run("autosaveEnable = true");
    FrameAt(5000001);
    EXPECT_TRUE(Saved());
}

// Records what is logged and throws where the scene save reports its failure.
struct ThrowingLog
{
    static void Record(void* context, logging::LogLevel, const util::String& text)
    {
        static_cast<ThrowingLog*>(context)->texts.push_back(text);
        if (text.compare(0, 20, "Failed to save scene") == 0)
            throw std::runtime_error("log sink down");
    }
    ThrowingLog() { logging::SetLogTap(&ThrowingLog::Record, this); }
    ~ThrowingLog() { logging::SetLogTap(nullptr, nullptr); }
    size_t Count(const String& text) const { return std::count(texts.begin(), texts.end(), text); }
    std::vector<String> texts;
};

// A save that throws is reported once per period and the tool is still updated; a folder
// that refuses the files gives the writers' own errors, once per period too.
TEST_F(ShellAutosaveTest, FailuresAreReportedOncePerPeriodAndTheToolGoesOn)
{
    BlockWrites(SceneFile());
    {
        ThrowingLog log;
        for (uint32_t milliseconds : {301001u, 301002u, 400000u, 601002u, 601003u})
            FrameAt(milliseconds);
        EXPECT_EQ(2u, log.Count("Autosave failed: log sink down"));
        EXPECT_EQ(5, m_tool->updates);
    }
    BlockWrites(ConfigFile());
    testsupport::LogCapture log;
    for (uint32_t milliseconds : {901003u, 901004u, 1201004u, 1201005u})
        FrameAt(milliseconds);
    const util::StringList errors = log.Texts({logging::LOG_ERROR});
    EXPECT_EQ(2, std::count_if(errors.begin(), errors.end(),
                               [](const String& text)
                               { return text.find("Failed writing config file") == 0; }))
        << testing::PrintToString(errors);
    EXPECT_EQ(2, std::count_if(errors.begin(), errors.end(),
                               [](const String& text)
                               { return text.find("Failed to save scene") == 0; }))
        << testing::PrintToString(errors);
    EXPECT_EQ(9, m_tool->updates);
}

// In the child: the runtime core on a fake video, the application, then each toggle's
// window parameters on a line.
void PrintWindowModes()
{
    apptest::FakeCoreWindow fake;
    core::Subsystem& system = fake.System();
    testsupport::FakeVideo& video = fake.Video();
    app::AppGUI& gui = app::App::GetInstance()->GetGUI();
    const auto print = [&]
    {
        const core::WindowParams& p = system.GetCurrentParams();
        std::fprintf(stderr, "%d %d full %d resizable %d bits %d %d %d vsync %d\n", p.resolution.x,
                     p.resolution.y, p.fullScreen, p.resizable, p.colorBits, p.depthBits,
                     p.stencilBits, p.vSync);
    };
    // What the window system gave (the fake one has no vertical sync) is what a toggle keeps.
    print();
    gui.SetWindowMode();
    print();
    gui.SetWindowMode();
    print();
    video.desktop[0] = 800;
    video.desktop[1] = 600;
    gui.SetWindowMode();
    gui.SetWindowMode();
    print();
    video.desktopKnown = false;
    gui.SetWindowMode();
    print();
}

// In a process of its own: the toggles need the runtime core.
TEST(ShellWindowModeDeathTest, TogglesBetweenTheDesktopAndAWindowOfAtMost1024By768)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((PrintWindowModes(), std::_Exit(0)), testing::ExitedWithCode(0),
                "640 480 full 0 resizable 1 bits 24 16 0 vsync 0\n"
                "1920 1080 full 1 resizable 0 bits 24 16 0 vsync 0\n"
                "1024 768 full 0 resizable 1 bits 24 16 0 vsync 0\n"
                "800 600 full 0 resizable 1 bits 24 16 0 vsync 0\n"
                "1024 768 full 1 resizable 0 bits 24 16 0 vsync 0\n");
}

} // namespace
