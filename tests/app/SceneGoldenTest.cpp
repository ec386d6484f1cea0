/*
 * Builds small scenes through the entity classes, writes each one as script text and holds it
 * against a golden file, then takes the golden texts the other way, through the parser and through
 * a full load, and writes them again. CanonicalText is applied to the written side alone, so a
 * golden file must already be in that form. The scene, the simulation, the parser and the
 * serializer are shared by all passes of a loop, so what one file leaves behind has to be cleared
 * or replaced before the next is compared.
 */
#include "Outlines.h"
#include "SceneTextCanon.h"
#include "SceneWriterFixture.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "script/Tokenizer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

using apptest::CanonicalText;
using apptest::DataPath;
using apptest::ReadAll;
using apptest::SceneWriterTest;
using math::Vec2;

// Alpha is fixed at 1. Each entity built below gets its colour from here, so the golden texts do
// not depend on the colour a new entity starts with.
void SetColor(const app::EntityPtr& entity, float red, float green, float blue)
{
    math::Vec4 color(red, green, blue, 1);
    entity->SetColor(color);
}

// The value is given as script code and evaluated by the parser, so it takes the same form as in a
// scene file. A failed ASSERT_TRUE returns from this helper only: an unknown name is reported, but
// the row that called it goes on building.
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
    // The file name is relative to scenes/. The build function runs in the loop at the end, not
    // while the table is made, so each row finds the scene just emptied.
    struct GoldenRow
    {
        const char* file;
        Build build;
    };
    const GoldenRow rows[] = {
        {"plane.vxn",
         [&]
         {
             // The fractions in this table, such as 0.5, 0.25, 0.75 and 0.125, are exact in
             // binary, so the numbers written carry no rounding noise.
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
             // MakePolygonMesh fills the offset through the pointer, and the polygon takes it
             // together with the mesh, so the mesh has to be made first.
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
             // The raw literal leaves the backslashes alone, so it is the script parser that meets
             // the escapes for the quotes, the line break, the tab and the backslash. The writer
             // then has to escape them again.
             SetAttribute(sign, "text", R"("Keep \"out\"\n\tplease \\")");
             SetAttribute(sign, "textColor", "[1.0, 0.0, 0.0, 1.0]");
             SetAttribute(sign, "textScale", "2.0");
             SetAttribute(sign, "ruler", "true");
             m_scene.AddEntity(sign);
         }},
        {"hinge.vxn",
         [&]
         {
             // Unit boxes centred at x = 0 and x = 1 meet at x = 0.5, the point where the hinge is
             // attached below.
             const auto wheel = MakeBox(Vec2(0, 0));
             const auto axle = MakeBox(Vec2(1, 0));
             const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.5f));
             SetColor(wheel, 1, 0, 0);
             SetColor(axle, 0, 1, 0);
             SetColor(hinge, 0, 0, 1);
             for (const app::EntityPtr& entity :
                  {app::EntityPtr(wheel), app::EntityPtr(axle), app::EntityPtr(hinge)})
                 m_scene.AddEntity(entity);
             // The call names points, not boxes, so both boxes have to be in the scene before it.
             // The other jointed rows keep the same order.
             hinge->AttachToGeoms(Vec2(0.5f, 0), Vec2(0.5f, 0));
             hinge->m_motor->Set(true);
             hinge->m_motorSpeed->Set(3.0f);
             hinge->m_motorTorque->Set(50.0f);
             // Three different key numbers, so two buttons swapped by the writer would change the
             // text.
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
             // The weight reaches from y = 2.5 to y = 3.5, so the first point lies off it and the
             // second on its lower edge. The points are 5 - 2.5 = 2.5 apart while the length is
             // set to 2.0 afterwards, which tells a stored length from a measured one.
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
             // The point is about 0.56 from the centre of a circle of radius 1, so the pen lands
             // on the wheel and not on the background.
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
             // The first particle keeps the zero velocity MakeParticle gives it; the other two
             // cover a negative component and a lone vertical one.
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
        // The selection's sets are emptied directly, and the particles were put straight into the
        // simulation, so both are cleared here besides the scene's own entities.
        m_scene.ClearScene();
        m_scene.RemoveAllEntities();
        m_scene.m_selection->m_entities.clear();
        m_sim.ClearParticles();
        row.build();
        const util::String text = app::Serializer::MakeSceneText();
        const util::String golden = ReadAll(DataPath(util::String("scenes/") + row.file));
        EXPECT_EQ(golden, CanonicalText(text)) << row.file;
        // Equal texts would not show that the golden file is valid script, so it is parsed too. It
        // is not executed here.
        EXPECT_NO_THROW(script::Parser::GetInstance()->ParseOrThrow(
            script::Tokenizer::Tokenize(golden), script::Parser::GetInstance()->GetRootScope()))
            << row.file;
    }
}

// Read back by the creators, every golden scene is written as the same text again.
TEST_F(SceneWriterTest, EveryGoldenSceneReadsBackToItsText)
{
    app::Serializer& serializer = *app::Serializer::GetInstance();
    // The list also has empty.vxn, which no row of the table above writes.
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
        // The code is handed straight to the parser and not to Load, so the reading has to be
        // begun by hand for each file.
        serializer.BeginReading();
        script::Parser::GetInstance()->ExecuteSceneCode(golden, file);
        // A creator that only logs its complaint would not fail the test by itself, so the log is
        // searched, and the first report is shown.
        const util::StringList reports = log.Texts({logging::LOG_WARNING, logging::LOG_ERROR});
        EXPECT_TRUE(reports.empty()) << file << ": " << (reports.empty() ? "" : reports[0]);
        EXPECT_EQ(golden, CanonicalText(app::Serializer::MakeSceneText())) << file;
    }
    // The serializer outlives this test, so it is not left in the state of the last file read.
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
        // Drops the four characters of ".vxn": "box.vxn" becomes "box.vxz".
        const util::String archive = text.substr(0, text.size() - 4) + ".vxz";
        // The temporary stream closes at the end of this statement, so the file is complete before
        // Load opens it. Binary mode keeps the line ends as they are in the golden text.
        std::ofstream(text, std::ios::binary) << golden;
        // The text has to come first: the archive does not exist until the first pass has loaded
        // the text and saved it.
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
            // Both titles are emptied after the load and before the scene is written, so neither
            // the compared text nor the archive saved below starts from them.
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
