#include "PublishedSceneObjects.h"
#include "SceneFixture.h"

#include "app/App.h"
#include "app/FileInfo.h"
#include "app/FileNames.h"
#include "app/HingeEntity.h"
#include "app/Scene.h"
#include "app/SceneStatements.h"
#include "app/Serializer.h"
#include "app/TracerEntity.h"
#include "physics/body/WorldGeom.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using math::Vec2;

util::String ReadAll(const util::String& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

util::String DataPath(const util::String& name)
{
    const char* dir = std::getenv("VEXO_TEST_DATA");
    return util::String(dir ? dir : "data") + "/" + name;
}

// The objects the text names, published as start-up publishes them.
class SceneWriterTest : public apptest::SceneTest
{
protected:
    SceneWriterTest() : m_app(*app::App::GetInstance())
    {
        char pattern[] = "/tmp/vexo-scenes-XXXXXX";
        m_dir = mkdtemp(pattern);
    }
    ~SceneWriterTest() override
    {
        for (const app::WidgetPtr& window : app::WidgetList(m_app.GetGUI().GetWidgets()))
            m_app.GetGUI().RemoveWindow(window);
        std::system(("rm -rf " + m_dir).c_str());
    }

    // The statements after the header, each with its text.
    static util::StringList Statements(const util::String& text)
    {
        util::StringList statements;
        size_t start = text.find("\n\n") + 2;
        for (size_t end = text.find(";\n", start); end != util::String::npos;
             end = text.find(";\n", end + 2))
        {
            // A statement ends where the next one begins at the line's start.
            if (text.compare(end + 2, 4, "    ") == 0)
                continue;
            statements.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        statements.push_back(text.substr(start));
        return statements;
    }
    static util::StringList Heads(const util::String& text)
    {
        util::StringList heads;
        for (const util::String& statement : Statements(text))
            heads.push_back(statement.substr(0, statement.find_first_of(" ")));
        return heads;
    }
    // The statement of that head; empty for none.
    static util::String StatementOf(const util::String& text, const util::String& head)
    {
        for (const util::String& statement : Statements(text))
            if (statement.compare(0, head.size() + 1, head + " ") == 0)
                return statement;
        return util::String();
    }

    apptest::PublishedSceneObjects m_published;
    app::App& m_app;
    util::String m_dir;
};

TEST_F(SceneWriterTest, TheEmptySceneIsTheGoldenText)
{
    m_scene.RemoveAllEntities();
    const util::String text = app::Serializer::MakeSceneText();
    EXPECT_EQ(ReadAll(DataPath("scenes/empty.vxn")), text);
    EXPECT_NO_THROW(script::Parser::GetInstance()->ParseOrThrow(
        script::Tokenizer::Tokenize(text), script::Parser::GetInstance()->GetRootScope()));
}

// The value text of a block entry; empty for none.
util::String EntryOf(const util::String& statement, const util::String& name)
{
    const util::String key = "\n    " + name + " = ";
    const size_t start = statement.find(key);
    if (start == util::String::npos)
        return util::String();
    const size_t from = start + key.size();
    const size_t end = std::min(statement.find(";\n", from), statement.find("\n}", from));
    return statement.substr(from, end - from);
}

size_t CountEntries(const util::String& statement)
{
    size_t count = 0;
    for (size_t at = statement.find("\n    "); at != util::String::npos;
         at = statement.find("\n    ", at + 1))
        ++count;
    return count;
}

TEST_F(SceneWriterTest, GeometriesComeFirstAndJointEndsNameWrittenShapesByID)
{
    m_scene.RemoveAllEntities();
    const auto left = MakeBox(Vec2(0, 0));
    const auto right = MakeBox(Vec2(4, 0));
    const util::SharedPtr<app::HingeEntity> between(new app::HingeEntity(0.5f));
    const util::SharedPtr<app::HingeEntity> onWorld(new app::HingeEntity(0.5f));
    const util::SharedPtr<app::TracerEntity> pen(new app::TracerEntity(0.3f));
    for (const app::EntityPtr& entity :
         {app::EntityPtr(left), app::EntityPtr(right), app::EntityPtr(between),
          app::EntityPtr(onWorld), app::EntityPtr(pen)})
        m_scene.AddEntity(entity);
    between->AttachToGeoms(Vec2(0.25f, 0), Vec2(4, 0.25f));
    onWorld->AttachToGeoms(Vec2(0, 0), Vec2(30, 30));
    pen->AttachAt(Vec2(4.25f, 0));
    // The joints go furthest back, so the list holds them before the boxes.
    m_scene.SendToBack(MakeGroup({between, onWorld}, "joints"));
    ASSERT_EQ(m_scene.m_entityList.front(), app::EntityPtr(between));

    const util::String text = app::Serializer::MakeSceneText();
    EXPECT_EQ((util::StringList{"FileInfo", "Sim", "App", "App.GUI", "Scene", "Scene.Camera",
                                "App.Background", "Scene.addBox", "Scene.addBox", "Scene.addHinge",
                                "Scene.addHinge", "Scene.addPen", "Scene.addGroup"}),
              Heads(text));
    const util::StringList statements = Statements(text);
    const util::String leftID = std::to_string(left->GetGeom()->GetGeomID());
    const util::String rightID = std::to_string(right->GetGeom()->GetGeomID());
    struct EndRow
    {
        const char* what;
        util::String statement;
        const char* key;
        util::String value;
    };
    const EndRow rows[] = {
        {"first box", statements[7], "geomID", leftID},
        {"between, end 0", statements[9], "geom0", leftID},
        {"between, end 0 point", statements[9], "geom0pos", "[0.25, 0.0]"},
        {"between, end 1", statements[9], "geom1", rightID},
        {"between, end 1 point", statements[9], "geom1pos", "[0.0, 0.25]"},
        {"on the world, end 1", statements[10], "geom1", "0"},
        {"on the world, end 1 point", statements[10], "geom1pos", "[30.0, 30.0]"},
        {"on the world, no world point", statements[10], "world1pos", ""},
        {"pen", statements[11], "geom", rightID},
        {"pen point", statements[11], "relPoint", "[0.25, 0.0]"},
        {"pen, no world point", statements[11], "pos", ""},
        {"hinge depth", statements[9], "zDepth", "0.0"},
        {"pen depth", statements[11], "zDepth", "4.0"},
    };
    for (const EndRow& row : rows)
        EXPECT_EQ(row.value, EntryOf(row.statement, row.key)) << row.what;
    for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        EXPECT_EQ(math::real(i), m_scene.m_entityList[i]->GetZDepth()) << i;
}

TEST_F(SceneWriterTest, AVexoletWritesEndsOutsideItsGroupByWorldPosition)
{
    m_scene.RemoveAllEntities();
    const auto inside = MakeBox(Vec2(0, 0));
    const auto outside = MakeBox(Vec2(4, 0));
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.5f));
    m_scene.AddEntity(inside);
    m_scene.AddEntity(outside);
    m_scene.AddEntity(hinge);
    hinge->AttachToGeoms(Vec2(0.25f, 0), Vec2(4, 0.25f));
    const app::GroupPtr group = MakeGroup({inside, hinge}, "vexolet");
    m_scene.AddGroup(group);
    m_scene.m_selection->Add(inside);

    const util::String text = app::Serializer::SerializeVexolet(group);
    EXPECT_EQ(0u, text.find("// Vexolet created by Vexo "));
    EXPECT_EQ((util::StringList{"FileInfo", "Scene.addBox", "Scene.addHinge", "Scene.addGroup"}),
              Heads(text));
    EXPECT_EQ("FileInfo -> {version = 4}", Statements(text)[0]);
    const util::String hingeText = Statements(text)[2];
    EXPECT_EQ(std::to_string(inside->GetGeom()->GetGeomID()), EntryOf(hingeText, "geom0"));
    EXPECT_EQ("-1", EntryOf(hingeText, "geom1"));
    EXPECT_EQ("[4.0, 0.25]", EntryOf(hingeText, "world1pos"));
    EXPECT_EQ("", EntryOf(hingeText, "geom1pos"));
    EXPECT_EQ("\"vexolet\"", EntryOf(Statements(text)[3], "name"));
}

TEST_F(SceneWriterTest, WaterIsOneStatementOfPositionsThenVelocities)
{
    m_scene.RemoveAllEntities();
    EXPECT_EQ("", StatementOf(app::Serializer::MakeSceneText(), "Scene.addWater"));
    const physics::ParticlePtr first = MakeParticle(Vec2(1, 2));
    const physics::ParticlePtr second = MakeParticle(Vec2(3, 4));
    second->m_vel = Vec2(0.5f, -1);
    m_sim.AddParticle(first);
    m_sim.AddParticle(second);
    const util::String text = app::Serializer::MakeSceneText();
    EXPECT_EQ("Scene.addWater {\n"
              "    vecs = [[1.0, 2.0], [3.0, 4.0]];\n"
              "    vels = [[0.0, 0.0], [0.5, -1.0]]\n"
              "}",
              StatementOf(text, "Scene.addWater"));
    EXPECT_EQ("Scene.addWater", Heads(text)[7]);
}

TEST_F(SceneWriterTest, TheFilterAndTheFadeSettingsAreWrittenOnlyWhenTheyMatter)
{
    m_scene.RemoveAllEntities();
    struct FilterRow
    {
        int mask;
        bool rest;
        const char* statement;
    };
    const FilterRow filters[] = {
        {127, true, ""},
        {127, false, "Scene.setFilter {\n    mask = 127;\n    rest = false\n}"},
        {3, true, "Scene.setFilter {\n    mask = 3;\n    rest = true\n}"},
    };
    for (const FilterRow& row : filters)
    {
        m_scene.m_filter.mask = row.mask;
        m_scene.m_filter.rest = row.rest;
        const util::String statement =
            StatementOf(app::Serializer::MakeSceneText(), "Scene.setFilter");
        // The two entries come in the table's order, which readers do not rely on.
        EXPECT_EQ(util::String(row.statement).size(), statement.size()) << row.mask << row.rest;
        if (*row.statement)
        {
            EXPECT_EQ(std::to_string(row.mask), EntryOf(statement, "mask")) << row.mask;
        }
    }
    m_scene.m_filter = app::LayerFilter();

    struct FadeRow
    {
        const char* color;
        size_t entries;
    };
    const FadeRow fades[] = {{"[0, 0, 0]", 2}, {"[0.5, 0, 0]", 5}, {"[0, 0, 1]", 5}};
    const script::VariablePtr fade = m_app.FindVariable("fadeColor");
    const script::ObjectPtr old = fade->GetValue();
    for (const FadeRow& row : fades)
    {
        fade->SetValue(script::Parser::GetInstance()->ExecuteCode(row.color));
        EXPECT_EQ(row.entries, CountEntries(StatementOf(app::Serializer::MakeSceneText(), "App")))
            << row.color;
    }
    fade->SetValue(old);
}

TEST_F(SceneWriterTest, FileInformationTakesTheScenesTextsAndVersionFour)
{
    m_scene.RemoveAllEntities();
    app::FileInfo& info = *app::FileInfo::GetInstance();
    info.m_version->Set(2);
    EXPECT_EQ("FileInfo -> {version = 4}",
              StatementOf(app::Serializer::MakeSceneText(), "FileInfo"));
    EXPECT_EQ(4, info.m_version->Get());

    m_scene.m_title->Set(util::String("Bridge \"two\""));
    info.m_author->Set(util::String("Ann"));
    EXPECT_EQ("FileInfo -> {\n"
              "    title = \"Bridge \\\"two\\\"\";\n"
              "    author = \"Ann\";\n"
              "    version = 4\n"
              "}",
              StatementOf(app::Serializer::MakeSceneText(), "FileInfo"));
    EXPECT_EQ("Bridge \"two\"", info.m_title->Get());
    m_scene.m_title->Set(util::String());
}

// One value without a text form must not stop every save.
TEST_F(SceneWriterTest, AUserVariableWithoutTextIsLeftOutWithAWarning)
{
    m_scene.RemoveAllEntities();
    m_scene.m_userObject->AddVariable(
        script::VariablePtr(new script::Variable("count", script::ToObject(3), false)));
    m_scene.m_userObject->AddVariable(script::VariablePtr(
        new script::Variable("command", m_scene.FindVariable("SaveAs")->GetValue(), false)));
    testsupport::LogCapture log;
    const util::String text = app::Serializer::MakeSceneText();
    EXPECT_EQ("Scene.my.count := 3", StatementOf(text, "Scene.my.count"));
    EXPECT_EQ(util::String::npos, text.find("command"));
    EXPECT_EQ((util::StringList{"Scene.my.command has no text form and is not saved"}),
              log.Texts({logging::LOG_WARNING}));
    EXPECT_NO_THROW(script::Parser::GetInstance()->ParseOrThrow(
        script::Tokenizer::Tokenize(text), script::Parser::GetInstance()->GetRootScope()));
}

TEST_F(SceneWriterTest, SavingWritesTheTextOrReportsWhyNot)
{
    m_scene.RemoveAllEntities();
    app::AppGUI& gui = m_app.GetGUI();
    const util::String saved = m_dir + "/bridge.VxN";
    {
        testsupport::LogCapture log;
        gui.SaveScene(saved, false);
        EXPECT_TRUE(log.Contains("Scene saved to " + saved));
    }
    EXPECT_EQ(app::Serializer::MakeSceneText(), ReadAll(saved));

    struct FailureRow
    {
        util::String path;
        const char* reason;
    };
    const FailureRow failures[] = {
        {m_dir + "/bridge.txt", "Unknown file ending on scene file."},
        {m_dir + "/missing/bridge.vxn", ""},
        {m_dir + "/folder.vxn", ""},
    };
    mkdir((m_dir + "/folder.vxn").c_str(), 0755);
    for (const FailureRow& row : failures)
    {
        try
        {
            app::Serializer::GetInstance()->SaveScene(row.path);
            ADD_FAILURE() << row.path << " was written";
        }
        catch (const std::exception& e)
        {
            if (*row.reason)
            {
                EXPECT_EQ(util::String(row.reason), e.what()) << row.path;
            }
        }
        testsupport::LogCapture log;
        gui.SaveScene(row.path, false);
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        ASSERT_EQ(1u, errors.size()) << row.path << ": " << util::Join(errors, "|");
        const util::String resolved = app::GetSceneFilePath(row.path);
        EXPECT_EQ(0u, errors[0].find("Failed to save scene \"" + resolved + "\": ")) << row.path;
    }
    struct stat info;
    EXPECT_NE(0, stat((m_dir + "/bridge.txt").c_str(), &info));
    ASSERT_EQ(0, stat((m_dir + "/folder.vxn").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

TEST_F(SceneWriterTest, BareNamesLieInTheSceneDirectoryAndNewScenesAreArchives)
{
    const util::String scenes = util::FileSystem::GetInstance()->GetSceneDir();
    std::ofstream(m_dir + "/old.vxn") << "old";
    struct PathRow
    {
        util::String name;
        util::String path;
    };
    const PathRow rows[] = {
        {"bridge.vxn", scenes + "bridge.vxn"},    {"bridge", scenes + "bridge.vxz"},
        {m_dir + "/old", m_dir + "/old.vxn"},     {m_dir + "/new", m_dir + "/new.vxz"},
        {m_dir + "/old.VXN", m_dir + "/old.VXN"}, {"a\\b", scenes + "a\\b.vxz"},
    };
    for (const PathRow& row : rows)
        EXPECT_EQ(row.path, app::GetSceneFilePath(row.name)) << row.name;
}

} // namespace
