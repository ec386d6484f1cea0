/*
 * Checks the text made from a live scene or from a group of its entities, and what saving that
 * text does to the disk and the log. A test builds a scene, has the serializer write it, then
 * picks statements by head or position and entries by name. Texts are also parsed again, or
 * compared with the print of their statement trees. Saving is tried by two paths: the serializer
 * throws on failure, while the application's GUI logs an error. The application and the file
 * information are shared objects, so wherever a scene text is expected the test first removes the
 * entities.
 */
#include "SceneWriterFixture.h"

#include "app/App.h"
#include "app/base/FileInfo.h"
#include "app/base/FileNames.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/SceneStatements.h"
#include "app/files/Serializer.h"
#include "app/scene/Scene.h"
#include "physics/body/WorldGeom.h"
#include "script/Expressions.h"
#include "script/Parser.h"
#include "support/LogCapture.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using apptest::DataPath;
using apptest::ReadAll;
using apptest::SceneWriterTest;
using math::Vec2;

TEST_F(SceneWriterTest, TheEmptySceneIsTheGoldenText)
{
    m_scene.RemoveAllEntities();
    const util::String text = app::Serializer::MakeSceneText();
    // The comparison is byte for byte, so a changed default, attribute order or number format
    // shows up here and needs a matching change in the stored file.
    EXPECT_EQ(ReadAll(DataPath("scenes/empty.vxn")), text);
    // This parses the text without evaluating its statements, so the scene stays as it is.
    EXPECT_NO_THROW(script::Parser::GetInstance()->ParseOrThrow(
        script::Tokenizer::Tokenize(text), script::Parser::GetInstance()->GetRootScope()));
}

// The value text of a block entry; empty for none.
util::String EntryOf(const util::String& statement, const util::String& name)
{
    // The line break and exactly four blanks limit the search to the block's own entries, not
    // those nested deeper. The " = " keeps geom0 from matching geom0pos. A block written on one
    // line has no such key and gives an empty string.
    const util::String key = "\n    " + name + " = ";
    const size_t start = statement.find(key);
    if (start == util::String::npos)
        return util::String();
    // The entry ends where the next one starts, four blanks in, or where the block closes.
    const size_t from = start + key.size();
    size_t end = from;
    // In a block with "mask = 3;" and "rest = true", mask ends at the line break before rest and
    // rest at the one before the closing brace. With no further line break, the value runs to the
    // end of the statement.
    while ((end = statement.find('\n', end)) != util::String::npos)
    {
        if (statement.compare(end + 1, 1, "}") == 0)
            break;
        // A function body's lines start with eight blanks, so the sixth character after the break
        // rules them out. The body's closing brace does stand four blanks in, but the line before
        // it has no semicolon, so the value goes on through it.
        if (statement[end - 1] == ';' && statement.compare(end + 1, 4, "    ") == 0 &&
            statement[end + 5] != ' ')
        {
            // Steps back over the semicolon, which separates entries and is not part of the value.
            --end;
            break;
        }
        ++end;
    }
    return statement.substr(from, end - from);
}

// Counts lines indented by four blanks or more, so the result is the number of entries where each
// entry fills one line. An empty or one-line statement gives 0.
size_t CountEntries(const util::String& statement)
{
    size_t count = 0;
    for (size_t at = statement.find("\n    "); at != util::String::npos;
         at = statement.find("\n    ", at + 1))
        ++count;
    return count;
}

// The scene and Vexolet texts are written straight from the attribute tables: byte for byte
// what the printer gives of their statement trees, for every kind of statement and value.
TEST_F(SceneWriterTest, TheTextsAreWhatTheirStatementTreesPrint)
{
    const auto run = [](const char* code) { script::Parser::GetInstance()->ExecuteCode(code); };
    // Runs the code and stores its result, so an attribute gets its value the way a script would
    // give it. A missing attribute fails the assertion, which leaves just this lambda and not the
    // test.
    const auto set = [](const app::EntityPtr& entity, const char* name, const char* code)
    {
        const script::VariablePtr variable = entity->FindVariable(name);
        ASSERT_TRUE(variable) << name;
        variable->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    };
    const struct
    {
        const char* name;
        std::function<void()> build;
    } rows[] = {
        {"no entities", [] {}},
        {"every kind of entity",
         [&]
         {
             m_scene.AddEntity(MakeGround());
             const auto sign = AddedBox(Vec2(0, 1), Vec2(2, 1));
             set(sign, "text", R"("Keep \"out\"\n\tplease \\")");
             set(sign, "textColor", "[1.0, 0.0, 0.0, 1.0]");
             const auto wheel = MakeCircle(Vec2(3, 0), 0.5f);
             m_scene.AddEntity(wheel);
             const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.5f));
             const util::SharedPtr<app::TracerEntity> pen(new app::TracerEntity(0.25f));
             m_scene.AddEntity(hinge);
             m_scene.AddEntity(pen);
             // Attaching looks up shapes by world point, so the boxes and the wheel have to be in
             // the scene first. The pen's point below lies 0.25 from the wheel's centre, inside
             // its radius of 0.5.
             hinge->AttachToGeoms(Vec2(0.5f, 1), Vec2(3, 0));
             hinge->m_buttonForward.SetKey(275);
             pen->AttachAt(Vec2(3.25f, 0));
             // The second surface is a square of side 2 inside the first one of side 4, and its
             // corners run the other way round.
             run("Scene.addPolygon {surfaces = [[[-2.0, -2.0], [2.0, -2.0], [2.0, 2.0], "
                 "[-2.0, 2.0]], [[-1.0, -1.0], [-1.0, 1.0], [1.0, 1.0], [1.0, -1.0]]]}");
             // A geometry of -1 means that the end hangs on no shape and is placed by its world
             // position. The fixjoint after it names geometry 0 and places both ends by geometry
             // position instead.
             run("Scene.addSpring {geom0 = -1; world0pos = [0.0, 5.0]; geom1 = -1; "
                 "world1pos = [0.0, 2.5]}");
             run("Scene.addFixjoint {geom0 = 0; geom0pos = [1.0, 1.0]; geom1 = 0; "
                 "geom1pos = [2.0, 2.0]}");
             run("Scene.addLaserPen {geom = -1; pos = [10.0, 20.0]; rotation = 0.5}");
         }},
        {"reals, texts and code",
         [&]
         {
             const auto box = AddedBox(Vec2(-0.0f, 1e30f));
             set(box, "onCollide", "(e)=>{hits = hits + 1; last = {e.other}}");
             set(box, "text", R"("tab\tquote\"\r")");
             // Both parts are below the smallest normal float, about 1.18e-38, so they test how
             // subnormal numbers are printed.
             box->GetGeom()->m_vel = Vec2(std::numeric_limits<float>::denorm_min(), -1e-38f);
             // The list holds the reals most likely to part two printers: values without digits, a
             // negative zero, a subnormal, and 16777217, which is 2 to the 24th plus 1 and the
             // first whole number a float cannot hold.
             run("Scene.my.reals := [NaN, +inf, -inf, -0.0, 1e30, 1e-40, 16777217.0, 0.1]");
             run("Scene.my.text := \"a \\\"b\\\"\\\\c\\nd\\te\"");
             // Empty lists, lists in lists and mixed element types all have to come out alike from
             // the writer and the printer.
             run("Scene.my.nested := [[1, [2.5, \"x\"]], [], [[[]]]]");
             run("Scene.my.handler := (a)=>{a + 1; b = {2; 3}}");
             run("Scene.my.mixed := [1, {2}, true, null]");
         }},
        {"groups, water and a window",
         [&]
         {
             const auto saved = AddedBox(Vec2(0, 0));
             const auto selected = AddedBox(Vec2(4, 0));
             const physics::ParticlePtr drop = MakeParticle(Vec2(1, 2));
             drop->m_vel = Vec2(0.5f, -1);
             m_sim.AddParticle(drop);
             m_sim.AddParticle(MakeParticle(Vec2(-0.5f, 0.125f)));
             const app::GroupPtr bridge = MakeGroup({saved}, "bridge");
             // This drop is in the simulation and in the group, while the other particle is in the
             // simulation alone, so both cases are compared.
             bridge->AddParticle(drop);
             m_scene.AddGroup(bridge);
             m_scene.AddGroup(MakeGroup({}, "empty"));
             m_scene.m_selection->Add(selected);
             m_app.GetGUI().AddWindow(app::Widget::Create("Energy", "plot", bridge));
         }},
    };
    for (const auto& row : rows)
    {
        // The rows share one scene and one simulation, so entities, selection and particles of the
        // row before are cleared first.
        m_scene.ClearScene();
        m_scene.RemoveAllEntities();
        m_scene.m_selection->m_entities.clear();
        m_sim.ClearParticles();
        row.build();
        // A failed assertion inside a build lambda only returns from that lambda. This check turns
        // it into the end of the test, before a half-built scene is compared.
        ASSERT_FALSE(HasFatalFailure()) << row.name;
        EXPECT_EQ("", SceneTreeDifference()) << row.name;
        // The Vexolet writer takes a group, so everything the row built is gathered into one to
        // send the same statements through that path.
        const app::GroupPtr all(new app::Group());
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            all->Add(entity);
        for (const physics::ParticlePtr& particle : m_sim.GetParticles())
            all->AddParticle(particle);
        EXPECT_EQ("", TreeDifference(app::Serializer::SerializeVexolet(all),
                                     [&](app::StatementSink& out)
                                     { app::Serializer::WriteVexoletStatements(out, all); }))
            << row.name;
        // Windows are held by the GUI and not by the scene, so they are taken away here, before
        // the next row is built.
        for (const app::WidgetPtr& window : app::WidgetList(m_app.GetGUI().GetWidgets()))
            m_app.GetGUI().RemoveWindow(window);
    }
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
    // The first hinge runs from the left box to the right one, whose centre is (4, 0), so its end
    // at (4, 0.25) is (0, 0.25) on that box. The second hinge's far end at (30, 30) meets no box
    // and falls to the world.
    between->AttachToGeoms(Vec2(0.25f, 0), Vec2(4, 0.25f));
    onWorld->AttachToGeoms(Vec2(0, 0), Vec2(30, 30));
    pen->AttachAt(Vec2(4.25f, 0));
    // The joints go furthest back, so the list holds them before the boxes.
    m_scene.SendToBack(MakeGroup({between, onWorld}, "joints"));
    ASSERT_EQ(m_scene.m_entityList.front(), app::EntityPtr(between));

    const util::String text = app::Serializer::MakeSceneText();
    // Seven statements of settings come first, at 0 to 6. The boxes therefore stand at 7 and 8,
    // the hinges at 9 and 10 and the pen at 11, which the rows below rely on.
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
    // An empty value means that the entry must be absent. In a scene text the world is geometry 0
    // and keeps a geometry position, so no world position is written for it.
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
    // The list now holds the two hinges, the two boxes and the pen, at depths 0 to 4. The text
    // puts the boxes first, but writing it must leave the scene's own order and depths alone.
    for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        EXPECT_EQ(math::real(i), m_scene.m_entityList[i]->GetZDepth()) << i;
}

// A hook being moved is written where the move holds it, on its shape or in the world.
TEST_F(SceneWriterTest, AHookBeingMovedIsWrittenWhereTheMoveHoldsIt)
{
    struct MoveRow
    {
        const char* what;
        bool inVexolet;
        math::TMat2D<float> move;
        const char* key;
        const char* value;
        const char* absentKey;
    };
    // The hook starts at (4.25, 0) and the box stays at (4, 0). Moved by (0.5, 0.25) the hook is
    // at (4.75, 0.25), which is (0.75, 0.25) on the box. A quarter turn about the origin takes it
    // to (0, 4.25), which is (-4, 4.25) on the box.
    const MoveRow rows[] = {
        {"still, on a written box", false, math::TMat2D<float>(), "relPoint", "[0.25, 0.0]", "pos"},
        {"moved, on a written box", false, math::TMat2D<float>(1, 0, 0.5f, 0.25f), "relPoint",
         "[0.75, 0.25]", "pos"},
        {"turned, on a written box", false, math::TMat2D<float>(0, 1, 0, 0), "relPoint",
         "[-4.0, 4.25]", "pos"},
        {"moved, box outside the group", true, math::TMat2D<float>(1, 0, 0.5f, 0.25f), "pos",
         "[4.75, 0.25]", "relPoint"},
    };
    for (const MoveRow& row : rows)
    {
        m_scene.RemoveAllEntities();
        const auto box = MakeBox(Vec2(4, 0));
        const util::SharedPtr<app::TracerEntity> pen(new app::TracerEntity(0.3f));
        m_scene.AddEntity(box);
        m_scene.AddEntity(pen);
        pen->AttachAt(Vec2(4.25f, 0));
        pen->BeginTransform();
        pen->Transform(row.move);
        // The text has to be made between the begin and the end of the move. The Vexolet group
        // holds the pen alone, so its box is not written and the hook needs a world position.
        const util::String text = row.inVexolet
                                      ? app::Serializer::SerializeVexolet(MakeGroup({pen}, "pen"))
                                      : app::Serializer::MakeSceneText();
        pen->EndTransform();
        const util::String statement = StatementOf(text, "Scene.addPen");
        // Exactly one of the two position entries may appear, so the other key is checked to be
        // absent.
        EXPECT_EQ(row.value, EntryOf(statement, row.key)) << row.what;
        EXPECT_EQ("", EntryOf(statement, row.absentKey)) << row.what;
    }
}

// Every value kind in its literal form, which reads back to the same value.
TEST_F(SceneWriterTest, ValuesAreWrittenInTheirLiteralFormsAndReadBack)
{
    // Builds the expected text with eight significant digits, so the float's rounding need not be
    // spelled out by hand: 9.8f gives 9.8000002.
    const auto printed = [](float value)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.8g", double(value));
        return util::String(text);
    };
    const float inf = std::numeric_limits<float>::infinity();
    struct ValueRow
    {
        const char* name;
        script::ObjectPtr value;
        util::String text;
    };
    // Whole reals keep their ".0", which tells them from integers. The smallest int is written in
    // hex because its digits without the sign, 2147483648, are one more than the largest int.
    const ValueRow rows[] = {
        {"one", script::ToObject(1.0f), "1.0"},
        {"half", script::ToObject(0.5f), "0.5"},
        {"gravity", script::ToObject(9.8f), printed(9.8f)},
        {"huge", script::ToObject(1.5e30f), printed(1.5e30f)},
        {"tiny", script::ToObject(-2.5e-20f), printed(-2.5e-20f)},
        {"plusInf", script::ToObject(inf), "+inf"},
        {"minusInf", script::ToObject(-inf), "-inf"},
        {"notANumber", script::ToObject(std::numeric_limits<float>::quiet_NaN()), "NaN"},
        {"negative", script::ToObject(-7), "-7"},
        {"intMax", script::ToObject(INT_MAX), "2147483647"},
        {"intMin", script::ToObject(INT_MIN), "0x80000000"},
        {"yes", script::ToObject(true), "true"},
        {"quoted", script::ToObject(util::String("a \"b\"\\c\nd\te")),
         "\"a \\\"b\\\"\\\\c\\nd\\te\""},
        {"empty", script::ToObject(util::String()), "\"\""},
        {"point", script::ToObject(Vec2(1, -0.25f)), "[1.0, -0.25]"},
        {"nothing", script::ToObject(math::Vec2List()), "[]"},
    };
    m_scene.RemoveAllEntities();
    for (const ValueRow& row : rows)
        m_scene.m_userObject->AddVariable(
            script::VariablePtr(new script::Variable(row.name, row.value, false)));
    // All the values go into one text, so each must also end cleanly where the next statement
    // begins.
    const util::String text = app::Serializer::MakeSceneText();
    for (const ValueRow& row : rows)
    {
        const util::String head = util::String("Scene.my.") + row.name;
        EXPECT_EQ(head + " := " + row.text, StatementOf(text, head)) << row.name;
        const script::ObjectPtr back = script::Parser::GetInstance()->ExecuteCode(row.text);
        // The value read back is compared by its printed form, which also works for NaN, as NaN
        // does not equal itself.
        EXPECT_EQ(row.text, back->ToExpression()->ToCode()) << row.name;
    }
}

// A collision handler is written as its function literal, its body a block of its own.
TEST_F(SceneWriterTest, ACollisionHandlerIsWrittenAsItsLiteral)
{
    m_scene.RemoveAllEntities();
    const auto box = AddedBox(Vec2(0, 0));
    // The handler is only stored here and is not called, so the names in its body are not looked
    // up by a collision.
    box->FindVariable("onCollide")
        ->SetValue(
            script::Parser::GetInstance()->ExecuteCode("(e)=>{hits = hits + 1; last = e.other}"));
    const util::String statement = StatementOf(app::Serializer::MakeSceneText(), "Scene.addBox");
    // The body is indented by one step more than its entry and its last statement has no
    // semicolon. The closing brace lines up with the entry's name.
    EXPECT_EQ("(e)=>{\n"
              "        hits = hits + 1;\n"
              "        last = e.other\n"
              "    }",
              EntryOf(statement, "onCollide"));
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
    // The first end lies on the box in the group and the second on the box left out of it, so one
    // hinge shows both ways of writing an end.
    hinge->AttachToGeoms(Vec2(0.25f, 0), Vec2(4, 0.25f));
    const app::GroupPtr group = MakeGroup({inside, hinge}, "vexolet");
    m_scene.AddGroup(group);
    // The selection is filled as well, and the heads below show that it adds no statement to the
    // Vexolet.
    m_scene.m_selection->Add(inside);

    const util::String text = app::Serializer::SerializeVexolet(group);
    EXPECT_EQ(0u, text.find("// Vexolet created by Vexo "));
    EXPECT_EQ((util::StringList{"FileInfo", "Scene.addBox", "Scene.addHinge", "Scene.addGroup"}),
              Heads(text));
    // With the version as its only entry the block is written on one line, where EntryOf finds
    // nothing, so the whole statement is compared.
    EXPECT_EQ("FileInfo -> {version = 4}", Statements(text)[0]);
    const util::String hingeText = Statements(text)[2];
    EXPECT_EQ(std::to_string(inside->GetGeom()->GetGeomID()), EntryOf(hingeText, "geom0"));
    // The outside box has an ID in the scene, but no statement in this text defines it, so the end
    // gets -1 and its world position.
    EXPECT_EQ("-1", EntryOf(hingeText, "geom1"));
    EXPECT_EQ("[4.0, 0.25]", EntryOf(hingeText, "world1pos"));
    EXPECT_EQ("", EntryOf(hingeText, "geom1pos"));
    EXPECT_EQ("\"vexolet\"", EntryOf(Statements(text)[3], "name"));
    for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        EXPECT_EQ(math::real(i), m_scene.m_entityList[i]->GetZDepth()) << i;
}

TEST_F(SceneWriterTest, WaterIsOneStatementOfPositionsThenVelocities)
{
    m_scene.RemoveAllEntities();
    // Without particles there is no water statement at all, not one with empty lists.
    EXPECT_EQ("", StatementOf(app::Serializer::MakeSceneText(), "Scene.addWater"));
    const physics::ParticlePtr first = MakeParticle(Vec2(1, 2));
    const physics::ParticlePtr second = MakeParticle(Vec2(3, 4));
    second->m_vel = Vec2(0.5f, -1);
    m_sim.AddParticle(first);
    m_sim.AddParticle(second);
    const util::String text = app::Serializer::MakeSceneText();
    // The two lists run in parallel: entry i of vels belongs to entry i of vecs. The first
    // particle's velocity was not set and is still written as zeros, which keeps the lists the
    // same length.
    EXPECT_EQ("Scene.addWater {\n"
              "    vecs = [[1.0, 2.0], [3.0, 4.0]];\n"
              "    vels = [[0.0, 0.0], [0.5, -1.0]]\n"
              "}",
              StatementOf(text, "Scene.addWater"));
    // Water comes directly after the seven statements of settings, at position 7.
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
    // A mask of 127 with rest on is the default and is left out. If either one differs, both are
    // written.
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
    // Puts the default filter back, so the texts made below have no filter statement.
    m_scene.m_filter = app::LayerFilter();

    struct FadeRow
    {
        const char* color;
        size_t entries;
    };
    // Black leaves out three of the App statement's five entries. One component above zero is
    // enough to bring them back, whichever component it is.
    const FadeRow fades[] = {{"[0, 0, 0]", 2}, {"[0.5, 0, 0]", 5}, {"[0, 0, 1]", 5}};
    const script::VariablePtr fade = m_app.FindVariable("fadeColor");
    // The colour belongs to the shared application, so the old value is kept here and set again
    // after the loop.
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
    // Empty texts are left out, so the version stands alone. Writing also sets the version in the
    // shared object to 4, replacing the 2 set above.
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
    // The title was set on the scene only. Making the text copied it into the file information.
    EXPECT_EQ("Bridge \"two\"", info.m_title->Get());
    m_scene.m_title->Set(util::String());
}

// One value without a text form must not stop every save.
TEST_F(SceneWriterTest, AUserVariableWithoutTextIsLeftOutWithAWarning)
{
    m_scene.RemoveAllEntities();
    m_scene.m_userObject->AddVariable(
        script::VariablePtr(new script::Variable("count", script::ToObject(3), false)));
    // The value of SaveAs is a command, which has no literal that a text could hold.
    m_scene.m_userObject->AddVariable(script::VariablePtr(
        new script::Variable("command", m_scene.FindVariable("SaveAs")->GetValue(), false)));
    testsupport::LogCapture log;
    const util::String text = app::Serializer::MakeSceneText();
    EXPECT_EQ("Scene.my.count := 3", StatementOf(text, "Scene.my.count"));
    // Leaving the variable out has to take its name along too, or half a statement would stay in
    // the text. The parse below confirms that the rest is still whole.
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
    // The mixed case of the ending shows that it is recognised whatever its case.
    const util::String saved = m_dir + "/bridge.VxN";
    {
        testsupport::LogCapture log;
        // SaveScene changes the path it is given to the one it resolved, so it gets a copy and the
        // original stays for comparing.
        util::String path = saved;
        gui.SaveScene(path, false);
        EXPECT_TRUE(log.Contains("Scene saved to " + saved));
    }
    EXPECT_EQ(app::Serializer::MakeSceneText(), ReadAll(saved));

    // The application's save gives a name without a scene ending the archive's.
    struct FailureRow
    {
        util::String path;
        const char* reason;
        bool savedAsArchive;
    };
    // An empty reason means that the message is not compared, only that the save throws. The last
    // flag marks the name that the application can still save under another ending.
    const FailureRow failures[] = {
        {m_dir + "/bridge.txt", "Unknown file ending on scene file.", true},
        {m_dir + "/missing/bridge.vxn", "", false},
        {m_dir + "/folder.vxn", "", false},
    };
    mkdir((m_dir + "/folder.vxn").c_str(), 0755);
    for (const FailureRow& row : failures)
    {
        try
        {
            // The serializer takes the path as it stands and throws, so the line after this is
            // reached only when a save wrongly succeeds.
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
        // Created after the serializer's attempt, so it holds only what the application's save
        // logs.
        testsupport::LogCapture log;
        util::String path = row.path;
        gui.SaveScene(path, false);
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        const util::String resolved = app::GetSceneFilePath(row.path);
        EXPECT_EQ(resolved, path);
        if (row.savedAsArchive)
        {
            // An unknown ending is kept as part of the name: bridge.txt becomes bridge.txt.vxz.
            EXPECT_EQ(row.path + ".vxz", resolved);
            EXPECT_TRUE(log.Contains("Scene saved to " + resolved)) << util::Join(errors, "|");
            continue;
        }
        ASSERT_EQ(1u, errors.size()) << row.path << ": " << util::Join(errors, "|");
        EXPECT_EQ(0u, errors[0].find("Failed to save scene \"" + resolved + "\": ")) << row.path;
    }
    struct stat info;
    // Neither path may leave a file under the refused name, and the folder must not have been
    // replaced by a file.
    EXPECT_NE(0, stat((m_dir + "/bridge.txt").c_str(), &info));
    ASSERT_EQ(0, stat((m_dir + "/folder.vxn").c_str(), &info));
    EXPECT_TRUE(S_ISDIR(info.st_mode));
}

// Root writes into read-only folders, so the write is stopped by a folder standing where its
// temporary file would go; the scratch folder goes with the fixture.
TEST_F(SceneWriterTest, AFailedSaveLeavesTheOldFileAsItWas)
{
    m_scene.RemoveAllEntities();
    // The application's save writes "kept.txt" as "kept.txt.vxz", beside the old file.
    struct KeptRow
    {
        const char* name;
        bool blockTemporary;
        int applicationErrors;
    };
    // In the first row both saves fail on the blocked temporary file. In the second the serializer
    // refuses the ending, while the application writes its archive without an error.
    const KeptRow rows[] = {{"kept.vxn", true, 1}, {"kept.txt", false, 0}};
    for (const KeptRow& row : rows)
    {
        const util::String path = m_dir + "/" + row.name;
        // The unnamed stream closes at the end of the statement, so the old content is on disk
        // before the save starts.
        std::ofstream(path) << "old scene";
        // This must match the writer's own temporary name, made of the path, the process ID and
        // .tmp, or the folder would block nothing.
        const util::String temporary = path + "." + std::to_string(getpid()) + ".tmp";
        if (row.blockTemporary)
        {
            // Not empty, so that the writer's clean-up cannot remove it.
            mkdir(temporary.c_str(), 0755);
            std::ofstream(temporary + "/inside");
        }
        EXPECT_ANY_THROW(app::Serializer::GetInstance()->SaveScene(path)) << row.name;
        testsupport::LogCapture log;
        util::String given = path;
        m_app.GetGUI().SaveScene(given, false);
        EXPECT_EQ(size_t(row.applicationErrors), log.Texts({logging::LOG_ERROR}).size())
            << row.name;
        EXPECT_EQ("old scene", ReadAll(path)) << row.name;
    }
}

TEST_F(SceneWriterTest, BareNamesLieInTheSceneDirectoryAndNewScenesAreArchives)
{
    const util::String scenes = util::FileSystem::GetInstance()->GetSceneDir();
    // The file must exist before the look-up: a name without an ending takes .vxn if such a file
    // is there, and .vxz otherwise.
    std::ofstream(m_dir + "/old.vxn") << "old";
    struct PathRow
    {
        util::String name;
        util::String path;
    };
    // The scene directory already ends in a separator. The row "bridge" expects an archive, so
    // that directory must not hold a bridge.vxn. A backslash is an ordinary character here, so
    // "a\b" counts as a bare name.
    const PathRow rows[] = {
        {"bridge.vxn", scenes + "bridge.vxn"},    {"bridge", scenes + "bridge.vxz"},
        {m_dir + "/old", m_dir + "/old.vxn"},     {m_dir + "/new", m_dir + "/new.vxz"},
        {m_dir + "/old.VXN", m_dir + "/old.VXN"}, {"a\\b", scenes + "a\\b.vxz"},
    };
    for (const PathRow& row : rows)
        EXPECT_EQ(row.path, app::GetSceneFilePath(row.name)) << row.name;
}

} // namespace
