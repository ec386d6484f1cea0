#include "Outlines.h"
#include "SceneWriterFixture.h"

#include "app/FixJointEntity.h"
#include "app/HingeEntity.h"
#include "app/LaserPenEntity.h"
#include "app/PolyEntity.h"
#include "app/Serializer.h"
#include "app/SpringEntity.h"
#include "app/TracerEntity.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/Tokenizer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>

namespace
{

using apptest::DataPath;
using apptest::ReadAll;
using apptest::SceneWriterTest;
using math::Vec2;

const char* const kEntityKeys[] = {"entityID", "entityIDs"};
const char* const kGeomKeys[] = {"geomID", "geom", "geom0", "geom1"};

bool IsOneOf(const util::String& key, const char* const* begin, const char* const* end)
{
    return std::find_if(begin, end, [&](const char* name) { return key == name; }) != end;
}

// IDs are handed out per process, so each kind of ID is numbered again in the order of its
// first appearance: entities from 0, bodies from 1 and geometries from 1, the world's 0 and
// "none" (-1) kept.
class IDRenumbering
{
public:
    util::String Apply(const util::String& key, const util::String& value)
    {
        if (IsOneOf(key, std::begin(kEntityKeys), std::end(kEntityKeys)))
            return MapNumbers(value, m_entities, 0);
        if (IsOneOf(key, std::begin(kGeomKeys), std::end(kGeomKeys)))
            return MapNumbers(value, m_geoms, 1);
        if (key == "body")
            return MapNumbers(value, m_bodies, 1);
        return value;
    }

private:
    // Every integer of the text (a number or a list of them) mapped.
    static util::String MapNumbers(const util::String& value, std::map<long, long>& ids, long first)
    {
        util::String result;
        for (size_t i = 0; i < value.size();)
        {
            const bool negative = value[i] == '-';
            const size_t digits = negative ? i + 1 : i;
            if (digits < value.size() && std::isdigit(static_cast<unsigned char>(value[digits])))
            {
                size_t end = digits;
                while (end < value.size() && std::isdigit(static_cast<unsigned char>(value[end])))
                    ++end;
                const long id = std::stol(value.substr(i, end - i));
                result += std::to_string(Map(id, ids, first));
                i = end;
            }
            else
                result += value[i++];
        }
        return result;
    }
    static long Map(long id, std::map<long, long>& ids, long first)
    {
        if (first == 1 && id <= 0)
            return id;
        const auto found = ids.find(id);
        if (found != ids.end())
            return found->second;
        const long mapped = first + long(ids.size());
        ids[id] = mapped;
        return mapped;
    }

    std::map<long, long> m_entities;
    std::map<long, long> m_geoms;
    std::map<long, long> m_bodies;
};

// A statement of the text: its head and, for a call, its entries ("key = value", each
// with the lines it spans).
struct Statement
{
    util::String text;
    util::String head;
    bool call = false;
    util::StringList entries;
};

// A call's block entries start at four blanks; deeper lines belong to the entry before.
util::StringList SplitEntries(const util::String& statement)
{
    util::StringList entries;
    const size_t open = statement.find("{\n");
    const size_t close = statement.rfind("\n}");
    if (open == util::String::npos || close == util::String::npos || close < open)
    {
        // A block on one line: its single entry, or none.
        const size_t brace = statement.find('{');
        const util::String inner = statement.substr(brace + 1, statement.size() - brace - 2);
        if (!inner.empty())
            entries.push_back(inner);
        return entries;
    }
    std::istringstream lines(statement.substr(open + 2, close - open - 2));
    for (util::String line; std::getline(lines, line);)
    {
        if (line.compare(0, 4, "    ") == 0 && line.size() > 4 && line[4] != ' ')
            entries.push_back(line.substr(4));
        else if (!entries.empty())
            entries.back() += "\n" + line;
        else
            entries.push_back(line);
    }
    for (util::String& entry : entries)
        if (!entry.empty() && entry.back() == ';')
            entry.pop_back();
    return entries;
}

// "[3, 1, 2]" as "[1, 2, 3]".
util::String SortedList(const util::String& list)
{
    std::vector<long> numbers;
    std::istringstream items(list.substr(1, list.size() - 2));
    for (util::String item; std::getline(items, item, ',');)
        numbers.push_back(std::stol(item));
    std::sort(numbers.begin(), numbers.end());
    util::String sorted = "[";
    for (size_t i = 0; i < numbers.size(); ++i)
        sorted += (i ? ", " : "") + std::to_string(numbers[i]);
    return sorted + "]";
}

std::vector<Statement> ParseStatements(const util::String& text)
{
    std::vector<Statement> statements;
    IDRenumbering ids;
    for (const util::String& text : SceneWriterTest::Statements(text))
    {
        Statement statement;
        statement.text = text;
        statement.head = text.substr(0, text.find(' '));
        statement.call = statement.head.compare(0, 6, "Scene.") == 0 &&
                         text.compare(statement.head.size(), 2, " {") == 0;
        if (statement.call)
        {
            for (util::String entry : SplitEntries(text))
            {
                const size_t equals = entry.find(" = ");
                if (equals != util::String::npos)
                    entry = entry.substr(0, equals + 3) +
                            ids.Apply(entry.substr(0, equals), entry.substr(equals + 3));
                statement.entries.push_back(entry);
            }
            std::sort(statement.entries.begin(), statement.entries.end());
        }
        statements.push_back(statement);
    }
    // Groups come in the order of a set hashed by address, their members too.
    const auto isGroup = [](const Statement& statement)
    { return statement.head == "Scene.addGroup"; };
    for (Statement& statement : statements)
        if (isGroup(statement))
            for (util::String& entry : statement.entries)
                if (entry.compare(0, 12, "entityIDs = ") == 0)
                    entry = "entityIDs = " + SortedList(entry.substr(12));
    const auto groups = std::find_if(statements.begin(), statements.end(), isGroup);
    std::sort(groups, std::find_if_not(groups, statements.end(), isGroup),
              [](const Statement& a, const Statement& b) { return a.entries < b.entries; });
    return statements;
}

// The text as the golden files hold it: IDs numbered afresh, call entries in name order.
util::String CanonicalText(const util::String& text)
{
    util::String result = text.substr(0, text.find("\n\n") + 2);
    const std::vector<Statement> statements = ParseStatements(text);
    for (size_t i = 0; i < statements.size(); ++i)
    {
        const Statement& statement = statements[i];
        if (i)
            result += ";\n";
        if (!statement.call)
        {
            result += statement.text;
            continue;
        }
        result += statement.head + " {";
        if (statement.entries.size() == 1 && statement.entries[0].find('\n') == util::String::npos)
        {
            result += statement.entries[0] + "}";
            continue;
        }
        result += "\n";
        for (size_t e = 0; e < statement.entries.size(); ++e)
        {
            util::String entry = statement.entries[e];
            for (size_t at = entry.find('\n'); at != util::String::npos;
                 at = entry.find('\n', at + 1))
                entry.insert(at + 1, "    ");
            result += "    " + entry + (e + 1 < statement.entries.size() ? ";\n" : "\n");
        }
        result += "}";
    }
    return result;
}

void SetColor(const app::EntityPtr& entity, float red, float green, float blue)
{
    math::Vec4 color(red, green, blue, 1);
    entity->SetColor(color);
}

void SetAttribute(const app::EntityPtr& entity, const char* name, const char* code)
{
    const script::VariablePtr variable = entity->FindVariable(name);
    ASSERT_TRUE(variable) << name;
    variable->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
}

// Every kind of statement from a small scene of its own.
TEST_F(SceneWriterTest, EveryKindIsWrittenAsItsGoldenText)
{
    using Build = std::function<void()>;
    struct GoldenRow
    {
        const char* file;
        Build build;
    };
    const GoldenRow rows[] = {
        {"plane.vxn",
         [&]
         {
             const auto ground = MakeGround();
             SetColor(ground, 0.5f, 0.25f, 0);
             SetAttribute(ground, "friction", "0.75");
             m_scene.AddEntity(ground);
         }},
        {"circle.vxn",
         [&]
         {
             const auto wheel = MakeCircle(Vec2(1, 2), 0.5f);
             SetColor(wheel, 0, 0.5f, 1);
             SetAttribute(wheel, "drawCake", "false");
             SetAttribute(wheel, "restitution", "0.25");
             m_scene.AddEntity(wheel);
         }},
        {"polygon.vxn",
         [&]
         {
             Vec2 offset;
             const physics::PolygonMeshPtr mesh = physics::MakePolygonMesh(
                 {apptest::Square(-2, -2, 2, 2), apptest::Hole(-1, -1, 1, 1)},
                 physics::PolygonMesh::LAZY_MAPS, &offset);
             const util::SharedPtr<app::PolyEntity> ring(
                 new app::PolyEntity(physics::PolygonPtr(new physics::Polygon(mesh, offset))));
             SetColor(ring, 0.25f, 0.25f, 0.25f);
             m_scene.AddEntity(ring);
         }},
        {"box.vxn",
         [&]
         {
             const auto sign = MakeBox(Vec2(0, 1), Vec2(2, 1));
             SetColor(sign, 1, 1, 0);
             SetAttribute(sign, "text", R"("Keep \"out\"\n\tplease \\")");
             SetAttribute(sign, "textColor", "[1.0, 0.0, 0.0, 1.0]");
             SetAttribute(sign, "textScale", "2.0");
             SetAttribute(sign, "ruler", "true");
             m_scene.AddEntity(sign);
         }},
        {"hinge.vxn",
         [&]
         {
             const auto wheel = MakeBox(Vec2(0, 0));
             const auto axle = MakeBox(Vec2(1, 0));
             const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.5f));
             SetColor(wheel, 1, 0, 0);
             SetColor(axle, 0, 1, 0);
             SetColor(hinge, 0, 0, 1);
             for (const app::EntityPtr& entity :
                  {app::EntityPtr(wheel), app::EntityPtr(axle), app::EntityPtr(hinge)})
                 m_scene.AddEntity(entity);
             hinge->AttachToGeoms(Vec2(0.5f, 0), Vec2(0.5f, 0));
             hinge->m_motor->Set(true);
             hinge->m_motorSpeed->Set(3.0f);
             hinge->m_motorTorque->Set(50.0f);
             hinge->m_buttonForward.SetKey(275);
             hinge->m_buttonBack.SetKey(276);
             hinge->m_buttonBrake.SetKey(32);
         }},
        {"fixjoint.vxn",
         [&]
         {
             const auto left = MakeBox(Vec2(0, 0));
             const auto right = MakeBox(Vec2(1, 0));
             const util::SharedPtr<app::FixJointEntity> weld(new app::FixJointEntity(0.25f));
             SetColor(left, 1, 0, 0);
             SetColor(right, 0, 1, 0);
             SetColor(weld, 0, 0, 1);
             for (const app::EntityPtr& entity :
                  {app::EntityPtr(left), app::EntityPtr(right), app::EntityPtr(weld)})
                 m_scene.AddEntity(entity);
             weld->AttachToGeoms(Vec2(0.5f, 0), Vec2(0.5f, 0));
         }},
        {"spring.vxn",
         [&]
         {
             // Hung from the background: the world's geometry, ID 0.
             const auto weight = MakeBox(Vec2(0, 3));
             const util::SharedPtr<app::SpringEntity> spring(new app::SpringEntity(0.25f));
             SetColor(weight, 1, 0, 0);
             SetColor(spring, 0, 1, 0);
             m_scene.AddEntity(weight);
             m_scene.AddEntity(spring);
             spring->AttachToGeoms(Vec2(0, 5), Vec2(0, 2.5f));
             spring->SetLength(2.0f);
             spring->m_strengthFactor->Set(0.5f);
         }},
        {"tracer.vxn",
         [&]
         {
             const auto wheel = MakeCircle(Vec2(0, 0), 1);
             const util::SharedPtr<app::TracerEntity> pen(new app::TracerEntity(0.25f));
             SetColor(wheel, 1, 0, 0);
             SetColor(pen, 0, 0, 1);
             m_scene.AddEntity(wheel);
             m_scene.AddEntity(pen);
             pen->AttachAt(Vec2(0.5f, 0.25f));
             pen->m_fadeTime->Set(3.0f);
         }},
        {"laserpen.vxn",
         [&]
         {
             // On the background: the world's geometry, ID 0.
             const util::SharedPtr<app::LaserPenEntity> laser(new app::LaserPenEntity(0.5f));
             SetColor(laser, 1, 0, 0);
             m_scene.AddEntity(laser);
             laser->AttachAt(Vec2(10, 20));
             laser->SetWorldAngle(0.5f);
             laser->m_fadeDist->Set(40.0f);
         }},
        {"water.vxn",
         [&]
         {
             const physics::ParticlePtr first = MakeParticle(Vec2(1, 2));
             const physics::ParticlePtr second = MakeParticle(Vec2(1.25f, 2));
             const physics::ParticlePtr third = MakeParticle(Vec2(-0.5f, 0.125f));
             second->m_vel = Vec2(0.5f, -1);
             third->m_vel = Vec2(0, 2);
             for (const physics::ParticlePtr& particle : {first, second, third})
                 m_sim.AddParticle(particle);
         }},
        {"group.vxn",
         [&]
         {
             const auto saved = AddedBox(Vec2(0, 0));
             const auto other = AddedBox(Vec2(2, 0));
             const auto selected = AddedBox(Vec2(4, 0));
             SetColor(saved, 1, 0, 0);
             SetColor(other, 0, 1, 0);
             SetColor(selected, 0, 0, 1);
             m_scene.AddGroup(MakeGroup({saved, other}, "bridge"));
             m_scene.m_selection->Add(selected);
         }},
    };
    for (const GoldenRow& row : rows)
    {
        m_scene.ClearScene();
        m_scene.RemoveAllEntities();
        m_scene.m_selection->m_entities.clear();
        m_sim.ClearParticles();
        row.build();
        const util::String text = app::Serializer::MakeSceneText();
        const util::String golden = ReadAll(DataPath(util::String("scenes/") + row.file));
        EXPECT_EQ(golden, CanonicalText(text)) << row.file;
        EXPECT_NO_THROW(script::Parser::GetInstance()->ParseOrThrow(
            script::Tokenizer::Tokenize(golden), script::Parser::GetInstance()->GetRootScope()))
            << row.file;
    }
}

// Read back by the creators, every golden scene is written as the same text again.
TEST_F(SceneWriterTest, EveryGoldenSceneReadsBackToItsText)
{
    app::Serializer& serializer = *app::Serializer::GetInstance();
    for (const char* file :
         {"empty.vxn", "plane.vxn", "circle.vxn", "polygon.vxn", "box.vxn", "hinge.vxn",
          "fixjoint.vxn", "spring.vxn", "tracer.vxn", "laserpen.vxn", "water.vxn", "group.vxn"})
    {
        m_scene.ClearScene();
        m_scene.RemoveAllEntities();
        m_scene.m_selection->m_entities.clear();
        m_sim.ClearParticles();
        const util::String golden = ReadAll(DataPath(util::String("scenes/") + file));
        testsupport::LogCapture log;
        serializer.BeginReading();
        script::Parser::GetInstance()->ExecuteSceneCode(golden, file);
        const util::StringList reports = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
        EXPECT_TRUE(reports.empty()) << file << ": " << (reports.empty() ? "" : reports[0]);
        EXPECT_EQ(golden, CanonicalText(app::Serializer::MakeSceneText())) << file;
    }
    serializer.BeginReading();
}

// The whole road, as a text file and as the archive the writer makes of it, comes back to the
// same text; the file information that a load gives the scene aside.
TEST_F(SceneWriterTest, EveryGoldenSceneLoadsBackToItsText)
{
    app::Serializer& serializer = *app::Serializer::GetInstance();
    app::FileInfo& info = *app::FileInfo::GetInstance();
    for (const char* file :
         {"empty.vxn", "plane.vxn", "circle.vxn", "polygon.vxn", "box.vxn", "hinge.vxn",
          "fixjoint.vxn", "spring.vxn", "tracer.vxn", "laserpen.vxn", "water.vxn", "group.vxn"})
    {
        const util::String golden = ReadAll(DataPath(util::String("scenes/") + file));
        const util::String text = m_dir + "/" + file;
        const util::String archive = text.substr(0, text.size() - 4) + ".vxz";
        std::ofstream(text, std::ios::binary) << golden;
        for (const util::String& path : {text, archive})
        {
            m_scene.m_selection->m_entities.clear();
            testsupport::LogCapture log;
            serializer.Load(path, false);
            // An archive's load reloads the textures, whose images this test has not.
            util::StringList reports;
            for (const util::String& report : log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}))
                if (!util::StartsWith(report, "Failed to find image "))
                    reports.push_back(report);
            EXPECT_TRUE(reports.empty()) << path << ": " << (reports.empty() ? "" : reports[0]);
            EXPECT_TRUE(log.Contains("Loaded scene " + path)) << path;
            m_scene.m_title = util::String();
            info.m_title = util::String();
            EXPECT_EQ(golden, CanonicalText(app::Serializer::MakeSceneText())) << path;
            if (path == text)
                serializer.SaveScene(archive);
        }
    }
    serializer.BeginReading();
}

} // namespace
