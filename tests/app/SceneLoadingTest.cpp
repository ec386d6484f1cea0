/*
 * Feeds scene texts and archives to the serializer and checks what arrives in the scene, the file
 * information and the log. A test writes its input below a scratch directory that the fixture has
 * made the work directory, loads or deserializes it, and compares entity counts, positions and
 * captured log texts. The small helpers first write those inputs and turn entities into values
 * that can be compared. Scene, file information, defaults, parser and serializer are singletons
 * that outlive a test, so the fixture sets them up before the body and puts them back after it.
 * Within a table of rows, state carries over from one row to the next unless the loop clears it.
 */
#include "SceneFixture.h"

#include "app/App.h"
#include "app/base/Defaults.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/entities/HingeEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Camera.h"
#include "physics/body/Plane.h"
#include "script/Parser.h"
#include "script/Reflection.h"
#include "script/SceneCode.h"
#include "support/LogCapture.h"
#include "support/PublishedObjects.h"
#include "support/ScratchDir.h"
#include "util/FileSystem.h"
#include "util/Zip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

namespace
{

using math::Vec2;
using Members = std::vector<std::pair<util::String, util::String>>;

// A single box at (1, 2): finding one entity at that position shows that this text ran. It carries
// no closing semicolon, so a text that puts another statement after it has to add one, and it
// names no version, so it reads as a current file.
const char* const kBoxAt12 = "Scene.addBox {pos = [1.0, 2.0]; entityID = 0; geomID = 1}";

// Replaces the file if it exists. The parent directories come first because an output stream does
// not create them, and the binary mode keeps line ends exactly as the test wrote them. The stream
// is a temporary, so the file is closed before the caller goes on to load it.
void WriteText(const util::String& path, const util::String& text)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Stores the members under exactly the names given, which lets a test pass a name in the wrong
// case or with a backslash in it. An archive already at the path is truncated, not added to.
void WriteArchive(const util::String& path, const Members& members)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const util::SharedPtr<util::Zip> zip =
        util::Zip::Open(path, util::Zip::OPEN_CREATE | util::Zip::OPEN_TRUNCATE);
    for (const auto& [name, data] : members)
        zip->AddFile(name, data.data(), data.size());
    // Closed before returning, because callers load the file or cut it in half straight afterwards
    // and need the finished archive on disk.
    zip->Close();
}

// Gives NaN for an entity that is no shape, and for a null one, since the cast then yields null.
// NaN compares equal to no number, so an expected position fails to match instead of passing by
// chance.
Vec2 PosOf(const app::EntityPtr& entity)
{
    const auto* shape = dynamic_cast<const app::GeomEntity*>(entity.Get());
    if (!shape)
        return Vec2(NAN, NAN);
    const physics::Transform& pose = shape->GetGeom()->GetWorldTransform();
    return Vec2(pose.tx, pose.ty);
}

// Adds up the differences of the three components and allows less than 0.0001. Near 1000, where
// the floor's distance lies, neighbouring floats are about 0.00006 apart, so there a single
// rounding step passes and two do not. A NaN component makes the result false.
bool Near(const math::Vec3& a, const math::Vec3& b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) < 1e-4f;
}

// A floor here is a plane with the normal (0, 1) and the distance 1000. The equation holds the
// normal first and the distance last: in the import test, normal [0, 1] with dist 2 reads back as
// (0, 1, 2). Anything that is not a plane counts as no floor.
bool IsFloor(const app::EntityPtr& entity)
{
    const auto* plane = dynamic_cast<const app::PlaneEntity*>(entity.Get());
    if (!plane)
        return false;
    const auto* geom = dynamic_cast<const physics::Plane*>(plane->GetGeom().Get());
    return geom && Near(geom->GetEquation(), math::Vec3(0, 1, 1000));
}

size_t CountFloors(const app::EntityList& entities)
{
    return size_t(std::count_if(entities.begin(), entities.end(), IsFloor));
}

// Puts each text on a line of its own for a failure message. An empty list gives "(nothing)",
// which sets it apart from a list that holds one empty text.
util::String Joined(const util::StringList& texts)
{
    util::String joined;
    for (const util::String& text : texts)
        joined += "\n  " + text;
    return joined.empty() ? "\n  (nothing)" : joined;
}

// The objects scene text names, published as start-up publishes them, in a work directory of
// its own.
class SceneLoadingTest : public apptest::SceneTest
{
protected:
    SceneLoadingTest()
        : m_serializer(*app::Serializer::GetInstance()), m_info(*app::FileInfo::GetInstance())
    {
        // The names handed back are kept because the destructor removes exactly these from the
        // root scope again.
        m_published = testsupport::PublishMissing(
            {physics::Simulation::GetInstance(), app::Scene::GetInstance(), app::App::GetInstance(),
             app::FileInfo::GetInstance(), app::Defaults::GetInstance(),
             script::Reflection::GetInstance()});
        // Hands the path back unchanged, so the finder itself never turns a lookup towards an
        // installed copy of the program.
        util::FileSystem::SetInstallDirFinder([](const util::String& path) { return path; });
        // Has to be read before the next line replaces it; the destructor restores this value.
        m_oldWorkDir = Files().GetWorkDir();
        // The slash at the end matches Work(), from which the tests build the full paths they
        // expect in the log and in the file information.
        Files().SetWorkDir(m_scratch.Path() + "/");
        // The tests compare exact entity counts, so they have to start from an empty scene.
        m_scene.RemoveAllEntities();
    }
    // Puts back what the tests change in objects that outlive them. The members are destroyed only
    // after this body, so the work directory has already moved away from the scratch directory
    // when that goes.
    ~SceneLoadingTest() override
    {
        for (const util::String& name : m_published)
            Root()->RemoveVariable(name);
        m_info.m_version->ResetToDefault();
        m_info.m_filePath.clear();
        app::Defaults::GetInstance()
            ->FindVariable("glueToWorld")
            ->SetValue(script::ToObject(false));
        // One test lowers the budget to 1000 steps. Left in place, that limit would stop larger
        // scenes in whichever test runs next.
        script::SceneCode::SetStepBudget(script::SceneCode::s_defaultStepBudget);
        Files().SetWorkDir(m_oldWorkDir);
        m_serializer.BeginReading();
        m_scene.ResetScene();
    }

    static script::ReflectedPtr Root() { return script::Parser::GetInstance()->GetRootScope(); }
    static util::FileSystem& Files() { return *util::FileSystem::GetInstance(); }
    util::String Work() const { return m_scratch.Path() + "/"; }
    util::String Scenes() const { return Work() + "scenes/"; }
    app::EntityList& Entities() { return m_scene.m_entityList; }

    app::Serializer& m_serializer;
    app::FileInfo& m_info;
    testsupport::ScratchDir m_scratch;
    util::String m_oldWorkDir;
    std::vector<util::String> m_published;
};

// A bare name tries the archive in the three places before the text file; a name with an
// ending is looked for as given, then in the scene and the Vexolet directory.
TEST_F(SceneLoadingTest, ANameFindsTheFirstExistingCandidate)
{
    struct ResolutionRow
    {
        const char* name;
        std::vector<const char*> texts;
        std::vector<const char*> archives;
        // Below the work directory; empty: nothing is loaded.
        const char* loaded;
        const char* error;
    };
    // The first two rows settle the order. "Welcome" has text and archive side by side and the
    // archive wins; "bridge" has its text in the nearer directory and its archive in the Vexolet
    // directory, and the archive still wins. "upper.VXZ" and "mixed.Vxn" show that the case of an
    // ending does not matter, and "setup.cfg" that this ending is read as scene text too.
    const ResolutionRow rows[] = {
        {"Welcome", {"scenes/Welcome.vxn"}, {"scenes/Welcome.vxz"}, "scenes/Welcome.vxz", ""},
        {"bridge",
         {"scenes/bridge.vxn"},
         {"scenes/vexolets/bridge.vxz"},
         "scenes/vexolets/bridge.vxz",
         ""},
        {"cart", {"scenes/vexolets/cart.vxn"}, {}, "scenes/vexolets/cart.vxn", ""},
        {"upper.VXZ", {}, {"scenes/upper.VXZ"}, "scenes/upper.VXZ", ""},
        {"mixed.Vxn", {"scenes/vexolets/mixed.Vxn"}, {}, "scenes/vexolets/mixed.Vxn", ""},
        {"setup.cfg", {"scenes/setup.cfg"}, {}, "scenes/setup.cfg", ""},
        {"missing", {}, {}, "", "Could not find file \"missing\""},
        {"notes.txt", {}, {}, "", "Could not find file \"notes.txt\""},
    };
    for (const ResolutionRow& row : rows)
    {
        // Clears the files of the row before, which would otherwise remain as candidates for the
        // name of this one.
        std::filesystem::remove_all(Scenes());
        for (const char* text : row.texts)
            WriteText(Work() + text, kBoxAt12);
        for (const char* archive : row.archives)
            WriteArchive(Work() + archive, {{"scene.vxn", kBoxAt12}});
        testsupport::LogCapture log;
        // The second argument says whether to import. With false the text becomes the open scene,
        // which is why the count below is 1 again although earlier rows loaded boxes of their own.
        m_serializer.Load(row.name, false);
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        if (*row.loaded)
        {
            EXPECT_TRUE(log.Contains("Loading " + Work() + row.loaded + "..."))
                << row.name << Joined(log.Texts());
            EXPECT_TRUE(log.Contains(util::String("Loaded scene ") + row.name)) << row.name;
            ASSERT_EQ(1u, Entities().size()) << row.name;
            EXPECT_EQ(Vec2(1, 2), PosOf(Entities()[0])) << row.name;
            EXPECT_EQ(Work() + row.loaded, m_info.m_filePath) << row.name;
            EXPECT_TRUE(errors.empty()) << row.name << Joined(errors);
        }
        else
            EXPECT_EQ(util::StringList{row.error}, errors) << row.name;
    }

    // A name without a known ending that exists is refused, whatever else exists.
    WriteText(Work() + "notes.txt", "");
    // A valid text under the name with ".vxn" added. The load must refuse the existing "notes.txt"
    // and not go on to try this one, which the missing "Loading" message confirms.
    WriteText(Work() + "notes.txt.vxn", kBoxAt12);
    testsupport::LogCapture log;
    m_serializer.Load(Work() + "notes.txt", false);
    EXPECT_EQ(util::StringList{"Unknown file ending on " + Work() + "notes.txt"},
              log.Texts({logging::LOG_ERROR}));
    EXPECT_FALSE(log.Contains("Loading " + Work() + "notes.txt.vxn..."));
}

TEST_F(SceneLoadingTest, AFullLoadTakesTheFileInformationAndFramesTheScene)
{
    WriteText(Scenes() + "tower.vxn",
              "FileInfo -> {title = \"Tower\"; author = \"Ann\"; description = \"Tall\"};\n" +
                  util::String(kBoxAt12));
    WriteText(Scenes() + "view.vxn",
              "Scene.Camera -> {pan = [5.0, 6.0]};\n" + util::String(kBoxAt12));
    m_serializer.Load("tower", false);
    EXPECT_EQ("Tower", m_scene.m_title.Get());
    EXPECT_EQ("Ann", m_scene.m_author.Get());
    EXPECT_EQ("Tall", m_scene.m_description.Get());
    EXPECT_EQ(Scenes() + "tower.vxn", m_info.m_filePath);
    // Framed on the box.
    EXPECT_EQ(Vec2(1, 2), m_scene.GetCamera().GetPan());

    // The second text gives no title, so the name of the scene takes its place, and "Ann" must not
    // survive from the first load. Its own pan of (5, 6) has to hold where framing the box would
    // have given (1, 2).
    m_serializer.Load("view", false);
    EXPECT_EQ("view", m_scene.m_title.Get());
    EXPECT_EQ("", m_scene.m_author.Get());
    EXPECT_EQ(Vec2(5, 6), m_scene.GetCamera().GetPan());
}

// Whatever stops a load before its text runs leaves the open scene as it was.
TEST_F(SceneLoadingTest, AFailedReadLeavesTheSceneAsItWas)
{
    struct FailureRow
    {
        const char* name;
        std::function<void(const util::String& path)> write;
        // A part of the one error that must be logged. An empty string is found in any text, so
        // such a row asks only that there be exactly one error.
        const char* error;
    };
    // The rows fail at different stages: an archive that cannot be read, an archive without the
    // scene member, a text that does not parse, and a directory that bears the name of a scene.
    // The last one exists on disk and is still reported as not found.
    const FailureRow rows[] = {
        {"cut.vxz",
         [](const util::String& path)
         {
             WriteArchive(path, {{"scene.vxn", kBoxAt12}, {"wood.png", "picture"}});
             // A zip archive keeps its directory of members at the end, so dropping the second
             // half of the bytes takes that directory away.
             std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
         },
         ""},
        {"nameless.vxz",
         [](const util::String& path) {
             // The capital S is the whole difference: the scene member is looked up by its exact
             // case, so this archive counts as having none.
             WriteArchive(path, {{"Scene.vxn", kBoxAt12}});
         },
         "nameless.vxz lacked a scene.vxn"},
        {"broken.vxn", [](const util::String& path) { WriteText(path, "Scene.addBox {pos = ["); },
         ""},
        {"folder.vxn",
         [](const util::String& path) { std::filesystem::create_directories(path + "/inside"); },
         "Could not find file"},
    };
    for (const FailureRow& row : rows)
    {
        m_scene.ResetScene();
        m_scene.RemoveAllEntities();
        const auto box = AddedBox(Vec2(3, 4));
        m_scene.m_title = util::String("open");
        row.write(Scenes() + row.name);
        testsupport::LogCapture log;
        util::String name = row.name;
        // Goes through the user interface, not straight to the serializer. An exception that got
        // out of this call would fail the test, so a failure has to end as a logged error.
        app::App::GetInstance()->GetGUI().LoadScene(name, false);
        ASSERT_EQ(1u, Entities().size()) << row.name;
        // Compares the pointers as well as the count, since a scene that was cleared and then
        // rebuilt with an equal box would pass the count and the position.
        EXPECT_EQ(box.Get(), Entities()[0].Get()) << row.name;
        EXPECT_EQ(Vec2(3, 4), PosOf(box)) << row.name;
        EXPECT_EQ("open", m_scene.m_title.Get()) << row.name;
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        ASSERT_EQ(1u, errors.size()) << row.name << Joined(log.Texts());
        EXPECT_NE(util::String::npos, errors[0].find(row.error)) << row.name << Joined(errors);
    }
}

// The grammar's message names no line; the load puts the file and the line in front.
TEST_F(SceneLoadingTest, ATextThatDoesNotParseIsReportedWithItsFileAndLine)
{
    const util::String path = Scenes() + "broken.vxn";
    WriteText(path, util::String(kBoxAt12) + ";\nScene.addBox {pos = [");
    util::StringList reported;
    script::Parser& parser = *script::Parser::GetInstance();
    parser.SetErrorOutput([&](const util::String& text) { reported.push_back(text); });
    m_serializer.Load("broken", false);
    // The parser outlives the test and the collecting function above refers to a local list, so it
    // has to be replaced before that list goes out of scope.
    parser.SetErrorOutput([](const util::String& text)
                          { logging::Log(logging::LOG_WARNING, text); });
    EXPECT_EQ(
        util::StringList{"Parse error: " + path + ": line 2: Missing ] at the end of expression."},
        reported);
}

// A statement that fails while running is reported and the ones after it run.
TEST_F(SceneLoadingTest, AFailingStatementLeavesTheRestToRun)
{
    WriteText(Scenes() + "half.vxn", "Scene.addBox {pos = [0.0, 0.0]};\nScene.noSuchCreator {};\n" +
                                         util::String(kBoxAt12));
    testsupport::LogCapture log;
    m_serializer.Load("half", false);
    // The boxes of the first and the third statement; the one between them failed and made
    // nothing.
    EXPECT_EQ(2u, Entities().size());
    const util::StringList warnings = log.Texts({logging::LOG_WARNING});
    EXPECT_EQ(1, std::count_if(warnings.begin(), warnings.end(),
                               [](const util::String& text)
                               { return util::StartsWith(text, "Failed to evaluate: "); }))
        << Joined(warnings);
}

// The throwing form stops at the first failure and hands it on; what ran before stays, and the
// text still runs as scene code.
TEST_F(SceneLoadingTest, TheThrowingFormStopsAtTheFirstFailure)
{
    const struct
    {
        const char* name;
        util::String text;
        // The start of the error; empty when the text runs.
        const char* error;
        // How many entities the text leaves behind. The text that does not parse makes none,
        // because nothing of it runs. The one with a failing second statement makes 1: its first
        // box stays and the third statement, also a box, is never reached.
        size_t made;
    } rows[] = {
        {"a text that does not parse", "Scene.addBox {", "line 1: Missing }", 0},
        {"a failing second statement",
         "Scene.addBox {pos = [0.0, 0.0]};\nScene.noSuchCreator {};\n" + util::String(kBoxAt12), "",
         1},
        {"a text that runs", util::String(kBoxAt12) + ";\nScene.SaveAs(\"stolen\")", nullptr, 1},
    };
    for (const auto& row : rows)
    {
        m_scene.RemoveAllEntities();
        testsupport::LogCapture log;
        util::String error;
        try
        {
            m_serializer.DeserializeOrThrow(row.text);
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        // A null pointer marks a text that has to run. An empty string accepts any message, as
        // every text starts with it, so the second check makes sure that there was one.
        if (row.error)
        {
            EXPECT_TRUE(util::StartsWith(error, row.error)) << row.name << ": " << error;
            EXPECT_FALSE(error.empty()) << row.name;
        }
        else
        {
            EXPECT_EQ("", error) << row.name;
        }
        EXPECT_EQ(row.made, Entities().size()) << row.name;
        // The loaded group holds only what the latest text made, so it has to start afresh with
        // each call and match the count in the scene, which was emptied before the row.
        EXPECT_EQ(row.made, m_serializer.m_loadedGroup->m_entities.size()) << row.name;
        const util::StringList texts = log.Texts();
        EXPECT_TRUE(std::none_of(texts.begin(), texts.end(),
                                 [](const util::String& text)
                                 { return util::StartsWith(text, "Failed to evaluate: "); }))
            << row.name << ": handed on, not reported";
    }
    // The text of the last row ends by asking to save the scene. It counts as having run, with no
    // exception, and still leaves no file, so the refusal holds in the throwing form too.
    EXPECT_FALSE(std::filesystem::exists(Scenes() + "stolen.vxz"));
}

// Scene code may not run files, bind keys or write the scene; each refusal is one warning and
// the rest of the scene loads.
TEST_F(SceneLoadingTest, SceneCodeIsRefusedWhatItMayNotDo)
{
    struct RefusalRow
    {
        const char* statement;
        const char* warning;
    };
    const RefusalRow rows[] = {
        {"Reflection.ExecuteFile(\"autoexec.cfg\")",
         "ExecuteFile refused in scene code: \"autoexec.cfg\""},
        {"Scene.SaveAs(\"stolen\")", "SaveAs refused in scene code: \"stolen\""},
    };
    for (const RefusalRow& row : rows)
    {
        // The refused statement comes first, so the box after it shows that the refusal did not
        // end the text.
        WriteText(Scenes() + "sly.vxn", util::String(row.statement) + ";\n" + kBoxAt12);
        testsupport::LogCapture log;
        m_serializer.Load("sly", false);
        EXPECT_EQ(util::StringList{row.warning}, log.Texts({logging::LOG_WARNING}))
            << row.statement;
        EXPECT_EQ(1u, Entities().size()) << row.statement;
        EXPECT_FALSE(std::filesystem::exists(Scenes() + "stolen.vxz")) << row.statement;
    }
}

// The inner load happens while the outer text is still running, and its result has to be the one
// that stays: the box and the title belong to "inner", and the outer load must not put its own
// title over it afterwards.
TEST_F(SceneLoadingTest, ASceneMayLoadAnotherButNotItselfForever)
{
    WriteText(Scenes() + "outer.vxn", "Scene.loadScene(\"inner\")");
    WriteText(Scenes() + "inner.vxn", kBoxAt12);
    m_serializer.Load("outer", false);
    ASSERT_EQ(1u, Entities().size());
    EXPECT_EQ(Vec2(1, 2), PosOf(Entities()[0]));
    EXPECT_EQ("inner", m_scene.m_title.Get());

    // Each load from scene code costs a share of the step budget, so this ends; the program
    // goes on.
    WriteText(Scenes() + "mirror.vxn", util::String(kBoxAt12) + ";\nScene.loadScene(\"mirror\")");
    testsupport::LogCapture log;
    m_serializer.Load("mirror", false);
    const util::StringList warnings = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
    EXPECT_TRUE(
        std::any_of(warnings.begin(), warnings.end(),
                    [](const util::String& text)
                    { return util::StartsWith(text, "Scene \"mirror\" ran past its budget"); }))
        << Joined(warnings);

    // Past the budget, the log names the scene.
    script::SceneCode::SetStepBudget(1000);
    // Each call with n above 0 makes two more, so t(9) comes to 2^10 - 1 = 1023 calls. That passes
    // the budget of 1000 even at one step a call, while the calls nest only ten deep.
    WriteText(Scenes() + "spin.vxn", "t = (n)=>{n > 0 ? {t(n - 1); t(n - 1)} : {7}}; t(9)");
    log.Clear();
    m_serializer.Load("spin", false);
    // The text assigned t in the root scope, which a new scene does not clear for the tests that
    // follow.
    Root()->RemoveVariable("t");
    const util::StringList budget = log.Texts({logging::LOG_WARNING});
    EXPECT_TRUE(std::any_of(budget.begin(), budget.end(),
                            [](const util::String& text) {
                                return util::StartsWith(text, "Scene \"spin\" ran past its budget");
                            }))
        << Joined(budget);
}

// Version 4 is the current one, as the text without a version shows. A 5 is loaded but logs an
// error that names the newer program, while a 3 loads quietly and gains one floor plane that its
// text never mentions.
TEST_F(SceneLoadingTest, TheVersionWarnsOfNewerFilesAndFloorsOlderOnes)
{
    const util::String newer =
        "Loading scene from a newer version of Vexo. Go to https://www.vexo.example/ and "
        "download the latest version!";
    WriteText(Scenes() + "future.vxn", "FileInfo -> {version = 5};\n" + util::String(kBoxAt12));
    WriteText(Scenes() + "past.vxn", "FileInfo -> {version = 3};\n" + util::String(kBoxAt12));
    WriteText(Scenes() + "plain.vxn", kBoxAt12);
    WriteText(Scenes() + "vexolets/relic.vxn",
              "FileInfo -> {version = 3};\n" + util::String(kBoxAt12));
    struct VersionRow
    {
        const char* name;
        bool import;
        int version;
        size_t floors;
        bool warned;
    };
    // Each text starts from the current version, so a versionless one after an old file is
    // current.
    const VersionRow rows[] = {
        {"future", false, 5, 0, true}, {"future", false, 5, 0, true}, {"past", false, 3, 1, false},
        {"plain", false, 4, 0, false}, {"relic", true, 3, 1, false},
    };
    // The scene is not cleared between the rows. The full loads replace it, and the import at the
    // end adds its floor to the scene that "plain" left without one. "future" stands twice so that
    // a warning given only the first time would fail.
    for (const VersionRow& row : rows)
    {
        testsupport::LogCapture log;
        m_serializer.Load(row.name, row.import);
        EXPECT_EQ(row.version, m_info.m_version.Get()) << row.name;
        EXPECT_EQ(row.floors, CountFloors(Entities())) << row.name;
        EXPECT_EQ(row.warned ? util::StringList{newer} : util::StringList(),
                  log.Texts({logging::LOG_ERROR}))
            << row.name;
    }
}

TEST_F(SceneLoadingTest, AnImportLandsSelectedUnderThePointerInFront)
{
    WriteText(Scenes() + "vexolets/pair.vxn", "FileInfo -> {title = \"Pair\"; author = \"Bo\"};\n"
                                              "Scene.addBox {pos = [10.0, 10.0]; zDepth = 0.0};\n"
                                              "Scene.addBox {pos = [12.0, 10.0]; zDepth = 1.0}");
    WriteText(Scenes() + "vexolets/floor.vxn", "Scene.addPlane {normal = [0.0, 1.0]; dist = 2.0}");
    const auto back = AddedBox(Vec2(-5, 0));
    // Stands for the information of the open scene. The import must leave title and path alone and
    // must not bring in the author "Bo" that its text names.
    m_info.m_title = util::String("Mine");
    m_info.m_filePath = "mine.vxn";

    struct ImportRow
    {
        const char* name;
        bool glue;
        size_t imported;
    };
    // Nothing is cleared between the rows, so the second pair joins the first in the scene. The
    // selection must still hold 2 entities and not 4, because an import selects only what it has
    // just read.
    const ImportRow rows[] = {{"pair", false, 2}, {"pair", true, 2}, {"floor", false, 1}};
    for (const ImportRow& row : rows)
    {
        app::Defaults::GetInstance()
            ->FindVariable("glueToWorld")
            ->SetValue(script::ToObject(row.glue));
        testsupport::LogCapture log;
        m_serializer.Load(row.name, true);
        EXPECT_TRUE(log.Contains(util::String("Imported vexolet ") + row.name)) << row.name;
        const app::EntitySet& imported = m_scene.m_selection->m_entities;
        ASSERT_EQ(row.imported, imported.size()) << row.name;
        EXPECT_EQ("Mine", m_info.m_title.Get()) << row.name;
        EXPECT_EQ("", m_info.m_author.Get()) << row.name;
        EXPECT_EQ("mine.vxn", m_info.m_filePath) << row.name;
        EXPECT_TRUE(m_scene.HasEntity(back)) << row.name;
        for (const app::EntityPtr& entity : imported)
        {
            // The text gives its boxes the depths 0 and 1. Both have to end up above the box that
            // was there before, whatever depth the text asked for.
            EXPECT_GT(entity->GetZDepth(), back->GetZDepth()) << row.name;
            const auto& shape = dynamic_cast<const app::GeomEntity&>(*entity);
            EXPECT_EQ(row.glue, m_scene.IsGluedToWorld(shape.GetGeom())) << row.name;
        }
        if (row.imported == 2)
        {
            // The boxes are written at (10, 10) and (12, 10), so their common centre starts at
            // (11, 10). The import has to move both by the same step that brings this centre to
            // the pointer.
            const math::BoundingBox2 box = m_scene.m_selection->CalcAABB();
            const Vec2 centre = (box.min + box.max) * 0.5f;
            EXPECT_NEAR(0, (centre - app::App::GetInstance()->GetMousePos()).Length(), 1e-4f)
                << row.name;
        }
        else
        {
            // Planes have no finite box: the plane stays where its text put it.
            const auto& plane = dynamic_cast<const app::PlaneEntity&>(**imported.begin());
            const auto* geom = dynamic_cast<const physics::Plane*>(plane.GetGeom().Get());
            ASSERT_TRUE(geom);
            EXPECT_TRUE(Near(math::Vec3(0, 1, 2), geom->GetEquation()));
        }
    }
}

// Older scenes kept two settings as plain variables; they become the attributes.
TEST_F(SceneLoadingTest, LegacyVariablesBecomeTheirAttributes)
{
    physics::Simulation& sim = m_sim;
    struct GravityRow
    {
        const char* value;
        float strength;
        float offset;
    };
    // The offset is the angle from straight down, counted anticlockwise: atan2(y, x) plus a
    // quarter turn. For [9, 0] that is 0 + pi/2. For [-3, 0] it is pi + pi/2, which wraps to
    // -pi/2. The zero vector has the angle 0 and so keeps pi/2 with a strength of 0. The text
    // "down" is no vector, so both attributes keep the values set before the row.
    const GravityRow rows[] = {
        {"[0.0, -9.0]", 9, 0},
        {"[9.0, 0.0]", 9, float(M_PI / 2)},
        {"[0.0, 9.0]", 9, float(M_PI)},
        {"[-3.0, 0.0]", 3, float(-M_PI / 2)},
        {"[0.0, 0.0]", 0, float(M_PI / 2)},
        {"\"down\"", 4.5f, 0.25f},
    };
    for (const GravityRow& row : rows)
    {
        // Start values that no vector row expects, so an attribute that was left unchanged shows
        // up as a mismatch.
        sim.FindVariable("gravityStrength")->SetValue(script::ToObject(4.5f));
        sim.FindVariable("gravityAngleOffset")->SetValue(script::ToObject(0.25f));
        m_serializer.Deserialize(util::String("Sim.gravity := ") + row.value);
        EXPECT_FLOAT_EQ(row.strength,
                        script::ObjectToValue<float>(sim.FindValue("gravityStrength")))
            << row.value;
        EXPECT_NEAR(row.offset, script::ObjectToValue<float>(sim.FindValue("gravityAngleOffset")),
                    1e-6f)
            << row.value;
        // The old variable has to go in every row, also where its value could not be used.
        EXPECT_FALSE(sim.FindVariable("gravity")) << row.value;
    }

    // Borders: only the shapes just read, and only those that differ.
    const auto earlier = AddedBox(Vec2(5, 5));
    // The box must lose its border while the one added before the text keeps its own. The hinge is
    // there because it is no shape: the change has to pass over it without failing.
    m_serializer.Deserialize("App.borders := false;\n" + util::String(kBoxAt12) +
                             ";\nScene.addHinge {world0pos = [1.0, 2.0]; world1pos = [1.0, 2.0]; "
                             "geom0 = -1; geom1 = -1}");
    EXPECT_FALSE(app::App::GetInstance()->FindVariable("borders"));
    EXPECT_TRUE(script::ObjectToValue<bool>(earlier->FindValue("drawBorder")));
    size_t shapes = 0;
    for (const app::EntityPtr& entity : m_serializer.m_loadedGroup->m_entities)
        if (dynamic_cast<const app::GeomEntity*>(entity.Get()))
        {
            ++shapes;
            EXPECT_FALSE(script::ObjectToValue<bool>(entity->FindValue("drawBorder")));
        }
    // Without this count the loop above would also pass if the group held no shape at all.
    EXPECT_EQ(1u, shapes);
    // Of another type: dropped without a word.
    testsupport::LogCapture log;
    m_serializer.Deserialize("App.borders := \"thin\"");
    EXPECT_FALSE(app::App::GetInstance()->FindVariable("borders"));
    EXPECT_TRUE(log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}).empty())
        << Joined(log.Texts());
}

TEST_F(SceneLoadingTest, OldFilesAreReadRecordByRecordInClasses)
{
    struct OldRow
    {
        const char* text;
        int version;
        // Kinds of the entities made, in the scene's order.
        std::vector<const char*> made;
        // A text the log must hold (empty: none).
        const char* logged;
    };
    // A record without a version reads as version 0. "Circle" is unknown because the type names
    // depend on case. In the last row the water record holds a number where its points belong;
    // that is logged and the box after it is still made, so one bad record does not end the
    // reading.
    const OldRow rows[] = {
        {"version = 3", 3, {}, "Old (pre beta 4) file type detected"},
        {"{type = \"box\"; pos = [1.0, 2.0]}", 0, {"box"}, ""},
        {"version = 2;\n{type = \"Circle\"; pos = [0.0, 0.0]}", 2, {}, "Unknown type: Circle"},
        {"version = 2;\n{pos = [0.0, 0.0]}", 2, {}, "An error occurred while deserializing: "},
        {"version = 2;\nscale = 3", 2, {}, "Unknown constant declared in scene file: "},
        {"version = 2;\n7", 2, {}, "Unknown garbage found in scene file: "},
        {"version = 7", 7, {}, "Loading scene from a newer version of Vexo."},
        {"version = 2;\n{type = \"water\"; vecs = 5};\n"
         "{type = \"group\"; name = \"g\"; entityIDs = []};\n{type = \"box\"}",
         2,
         {"box"},
         "Exception caught when loading water or group: "},
    };
    for (const OldRow& row : rows)
    {
        m_scene.RemoveAllEntities();
        testsupport::LogCapture log;
        m_serializer.Deserialize(row.text);
        EXPECT_EQ(row.version, m_info.m_version.Get()) << row.text;
        std::vector<util::String> kinds;
        for (const app::EntityPtr& entity : Entities())
            kinds.push_back(dynamic_cast<app::BoxEntity*>(entity.Get())      ? "box"
                            : dynamic_cast<app::CircleEntity*>(entity.Get()) ? "circle"
                                                                             : "other");
        EXPECT_EQ(std::vector<util::String>(row.made.begin(), row.made.end()), kinds) << row.text;
        // An empty entry makes no check; it does not ask for an empty log.
        if (*row.logged)
        {
            const util::StringList texts = log.Texts();
            EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                    [&](const util::String& text)
                                    { return util::StartsWith(text, row.logged); }))
                << row.text << Joined(texts);
        }
    }

    // A hinge before the circles it joins finds them; a group first is made last.
    m_scene.RemoveAllEntities();
    // The group names entities 0 and 1 and the hinge names shapes 1 and 2 before any of them has
    // been read. Made strictly in the order of the text, the hinge would have nothing to join and
    // the group nothing to hold.
    m_serializer.Deserialize("{type = \"group\"; name = \"pair\"; entityIDs = [0, 1]};\n"
                             "{type = \"hinge\"; geom0 = 1; geom0pos = [0.0, 0.0]; geom1 = 2; "
                             "geom1pos = [0.0, 0.0]};\n"
                             "{type = \"circle\"; pos = [0.0, 0.0]; geomID = 1; entityID = 0};\n"
                             "{type = \"circle\"; pos = [0.0, 0.0]; geomID = 2; entityID = 1}");
    // The hinge and two circles. The group is not an entity in the list, so it is looked up by its
    // name further down.
    ASSERT_EQ(3u, Entities().size());
    util::SharedPtr<app::HingeEntity> hinge;
    for (const app::EntityPtr& entity : Entities())
        if (!hinge)
            hinge = util::SharedPtrDynamicCast<app::HingeEntity>(entity);
    ASSERT_TRUE(hinge);
    EXPECT_TRUE(hinge->m_geoms[0] && hinge->m_geoms[1]);
    const app::GroupPtr pair = m_scene.FindGroupByName("pair");
    ASSERT_TRUE(pair);
    EXPECT_EQ(2u, pair->m_entities.size());
    // Nothing of a record stays behind.
    EXPECT_FALSE(Root()->HasVariable("type"));
}

// Scenes written on Windows: line ends of two characters, members in folders by backslash.
TEST_F(SceneLoadingTest, AnArchiveRegistersItsImagesUnderTheirOwnNames)
{
    // The scene text is followed by a zero byte and garbage, and reading has to stop at that byte.
    // It is added as a string of its own because a literal would end there. The thumbnail and the
    // checksums are known members, so they are neither registered as images nor warned about.
    WriteArchive(Scenes() + "win.vxz",
                 {{"scene.vxn", "FileInfo -> {version = 4};\r\n" + util::String(kBoxAt12) +
                                    util::String(1, '\0') + "garbage"},
                  {"thumb.png", "thumb"},
                  {"checksums.txt", ""},
                  {"textures\\wood.PNG", "wood"},
                  {"paint/red.tga", "red"},
                  {"readme.txt", "hi"}});
    testsupport::LogCapture log;
    m_serializer.Load("win", false);
    ASSERT_EQ(1u, Entities().size()) << Joined(log.Texts());
    EXPECT_EQ(Vec2(1, 2), PosOf(Entities()[0]));
    util::StringList unknown;
    // Looks only at warnings that start with "Unknown", because the image members hold plain words
    // and not pictures; other warnings do not count here.
    for (const util::String& text : log.Texts({logging::LOG_WARNING}))
        if (util::StartsWith(text, "Unknown"))
            unknown.push_back(text);
    EXPECT_EQ(util::StringList{"Unknown non-image file in .vxz: readme.txt"}, unknown);
    // Images are found under the part of the name after the last slash or backslash, with its case
    // kept: "textures\wood.PNG" becomes "wood.PNG".
    for (const char* name : {"wood.PNG", "red.tga"})
        EXPECT_TRUE(Files().Exists(Work() + name, true)) << name;
    for (const char* name : {"thumb.png", "scene.vxn", "readme.txt"})
        EXPECT_FALSE(Files().Exists(Work() + name, true)) << name;
    EXPECT_EQ("win.vxz", app::SceneNameFromPath(m_info.m_filePath));
}

TEST(SceneNameFromPathTest, TheNameAfterTheLastSeparatorWithoutTextEnding)
{
    struct NameRow
    {
        const char* path;
        const char* name;
    };
    // Both kinds of slash separate, also within one path. The ending .vxn is dropped in any case,
    // whereas .vxz stays part of the name. A path that ends in a separator gives an empty name.
    const NameRow rows[] = {
        {"scenes/bridge.vxn", "bridge"},
        {"C:\\scenes\\cart.VXN", "cart"},
        {"a/b\\c.vxz", "c.vxz"},
        {"plain", "plain"},
        {"dir/", ""},
    };
    for (const NameRow& row : rows)
        EXPECT_EQ(row.name, app::SceneNameFromPath(row.path)) << row.path;
}

} // namespace
