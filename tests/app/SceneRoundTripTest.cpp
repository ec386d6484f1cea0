/*
 * Saves scenes, loads them back and checks that nothing changed. BuildScene fills the scene from
 * one random generator, so a seed stands for a scene. The main test then records the scene's text,
 * a description of the world and a report on texture bytes, saves, loads, records the three again
 * and compares them line by line. Another test compares the written text with its statement tree,
 * and the last one takes a few fixed scenes through the same round. Scene, serializer, file
 * information, extra files and image cache are shared by the whole process, so they are reset
 * around each scene or test.
 */
#include "Outlines.h"
#include "SceneTextCanon.h"
#include "SceneWriterFixture.h"
#include "WorldDescription.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/files/Serializer.h"
#include "app/scene/Chain.h"
#include "physics/body/Plane.h"
#include "physics/body/Polygon.h"
#include "physics/mesh/PolygonMesh.h"
#include "physics/mesh/PolygonMeshFactories.h"
#include "rendering/ImageManager.h"
#include "script/SceneCode.h"
#include "script/ValueConversions.h"
#include "util/FileSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <vector>

namespace
{

using apptest::AddJoint;
using math::Vec2;
using util::String;

// The first form is plain text and leaves the images out; the second is an archive that carries
// them.
const char* const kForms[] = {".vxn", ".vxz"};
// These are written to the texture directory, while the memory ones are only registered as extra
// files. TextureBytes tells the two kinds apart by these lists.
const char* const kDiskTextures[] = {"stone.png", "wood.png", "grass.png"};
const char* const kMemoryTextures[] = {"cloud.png", "sand.png"};

// Whether two lines say the same, numbers allowed to differ in their sixth digit: a shape glued
// into a body is placed again by the body's rebuild, which may move its last digit.
bool SameLine(const String& a, const String& b)
{
    const char* x = a.c_str();
    const char* y = b.c_str();
    while (*x && *y)
    {
        char* xEnd;
        char* yEnd;
        // A number is tried only where both lines have a digit or a minus at the same step;
        // elsewhere the characters must match exactly.
        const bool numbers = (std::isdigit(static_cast<unsigned char>(*x)) || *x == '-') &&
                             (std::isdigit(static_cast<unsigned char>(*y)) || *y == '-');
        const double u = numbers ? std::strtod(x, &xEnd) : 0;
        const double v = numbers ? std::strtod(y, &yEnd) : 0;
        // The end pointers are set only when numbers holds, so it is tested first. Where strtod
        // reads nothing, as at the minus of an arrow "->", the end equals the start and the
        // characters are compared instead.
        if (numbers && xEnd != x && yEnd != y)
        {
            // The scale is at least 1, so small numbers get a fixed slack of 1e-5 and large ones a
            // relative one. 200.001 and 200.002 pass, as 0.001 is below 0.002, while 0.1 and
            // 0.10002 do not.
            const double scale = std::max({1.0, std::fabs(u), std::fabs(v)});
            // Negated so that a NaN difference, as between two infinities, counts as unequal.
            if (!(std::fabs(u - v) <= 1e-5 * scale))
                return false;
            x = xEnd;
            y = yEnd;
        }
        else if (*x++ != *y++)
            return false;
    }
    // The loop stops as soon as one line ends; they agree only if both have ended.
    return *x == *y;
}

// Where two texts first differ: the line's number and both lines; empty when they agree.
String FirstDifference(const String& before, const String& after)
{
    std::istringstream a(before), b(after);
    String lineA, lineB;
    for (int number = 1;; ++number)
    {
        // Both streams are read before either result is tested, which keeps them in step. A
        // missing newline at the very end makes no difference to getline.
        const bool moreA = bool(std::getline(a, lineA));
        const bool moreB = bool(std::getline(b, lineB));
        if (!moreA && !moreB)
            return String();
        if (!moreA || !moreB || !SameLine(lineA, lineB))
            return "line " + std::to_string(number) +
                   "\n  saved:    " + (moreA ? lineA : String("(end)")) +
                   "\n  reloaded: " + (moreB ? lineB : String("(end)"));
    }
}

// Zero bytes can occur, so the contents have to travel with their size and not as a C string.
String RandomBytes(size_t size, std::mt19937& random)
{
    String bytes(size, '\0');
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

// A scene of every kind of entity with random values, in a work directory of its own with
// textures on disk and in memory, saved and loaded back in both forms.
class SceneRoundTripTest : public apptest::SceneWriterTest
{
protected:
    SceneRoundTripTest()
    {
        // Gives each path back unchanged.
        util::FileSystem::SetInstallDirFinder([](const String& path) { return path; });
        // Whatever setting the work directory prints is caught and dropped, to keep it out of the
        // test's output.
        testing::internal::CaptureStdout();
        Files()->SetWorkDir(m_dir + "/work/");
        testing::internal::GetCapturedStdout();
        Files()->ClearExtraFiles();
        // The directory is asked for after the work directory has been set.
        Files()->CreateDirectories(Files()->GetTextureDir());
        rendering::ImageManager::GetInstance()->ClearCache();
    }
    ~SceneRoundTripTest() override
    {
        Files()->ClearExtraFiles();
        rendering::ImageManager::GetInstance()->ClearCache();
        app::Serializer::GetInstance()->BeginReading();
        m_sim.ClearParticles();
        // The names are collected first, so that nothing is removed while the loop walks the
        // variables.
        std::vector<String> names;
        for (const script::VariablePtr& variable : m_scene.m_userObject->GetVariables())
            names.push_back(variable->GetName());
        for (const String& name : names)
            m_scene.m_userObject->RemoveVariable(name);
    }

    static util::FileSystem* Files() { return util::FileSystem::GetInstance(); }

    // Random texture bytes, a new set per seed; the memory ones as a loaded archive left them.
    void WriteTextures(std::mt19937& random)
    {
        // With the table emptied, AddMemoryTextures draws new bytes; it keeps those of a name it
        // finds there.
        m_textureBytes.clear();
        Files()->ClearExtraFiles();
        for (const char* name : kDiskTextures)
        {
            // Between 50 and 249 bytes. They are no real pictures, since the tests compare only
            // the bytes.
            m_textureBytes[name] = RandomBytes(50 + random() % 200, random);
            Files()->WriteBinaryFile(Files()->GetTextureDir() + name, m_textureBytes[name].data(),
                                     m_textureBytes[name].size());
        }
        AddMemoryTextures(random);
    }
    void AddMemoryTextures(std::mt19937& random)
    {
        for (const char* name : kMemoryTextures)
        {
            // Called from WriteTextures this draws the bytes. Called after a load it finds them in
            // the table and registers the same ones again, without touching the generator.
            if (!m_textureBytes.count(name))
                m_textureBytes[name] = RandomBytes(50 + random() % 200, random);
            Files()->AddExtraFile(name, m_textureBytes[name].data(), m_textureBytes[name].size(),
                                  "earlier.vxz");
        }
    }

    static void Set(const app::EntityPtr& entity, const char* name, const script::ObjectPtr& value)
    {
        const script::VariablePtr variable = entity->FindVariable(name);
        // A failed ASSERT leaves only this helper and BuildScene carries on, which is why the
        // tests ask HasFatalFailure once the scene is built.
        ASSERT_TRUE(variable) << name;
        variable->SetValue(value);
    }
    static physics::GeomPtr GeomOf(const app::EntityPtr& entity)
    {
        // The cast is to a reference, so an entity without a shape throws instead of giving null.
        return dynamic_cast<app::GeomEntity&>(*entity).GetGeom();
    }
    static Vec2 CentreOf(const app::EntityPtr& entity)
    {
        const auto& transform = GeomOf(entity)->GetWorldTransform();
        return Vec2(transform.tx, transform.ty);
    }

    // The order of the draws is part of what a seed means: one more draw shifts the values after
    // it for each seed. The distributions may also give other numbers under another standard
    // library, so a seed repeats its scene only within the same build. Shapes come first, because
    // the joints, pens, chain and groups pick from them.
    void BuildScene(std::mt19937& random)
    {
        std::uniform_real_distribution<float> any(-5, 5), unit(0, 1), size(0.2f, 3);
        const auto real = [&](float low, float high)
        { return script::ToObject(low + (high - low) * unit(random)); };
        // True in about the given percentage of draws, as the remainder runs from 0 to 99.
        const auto chance = [&](int percent) { return int(random() % 100) < percent; };
        WriteTextures(random);

        std::vector<app::EntityPtr> shapes;
        // A plane first, some of the time, with any slope.
        if (chance(70))
        {
            // The cosine and sine make a normal of length 1 for whatever angle is drawn; the third
            // value lies between -15 and -5.
            const float angle = any(random);
            const util::SharedPtr<app::PlaneEntity> plane(
                new app::PlaneEntity(util::SharedPtr<physics::Plane>(new physics::Plane(
                    math::Vec3(std::cos(angle), std::sin(angle), -10 + any(random))))));
            Set(plane, "friction", real(0, 2));
            m_scene.AddEntity(plane);
            shapes.push_back(plane);
        }
        // At least five, because shapes 0 to 4 are used below as five different ones.
        const int count = 5 + int(random() % 5);
        for (int i = 0; i < count; ++i)
        {
            // A grid of four to a row, 3 apart, with up to 0.5 of jitter: shape 5 lands near (3,
            // 5).
            const Vec2 at(3.0f * float(i % 4) + any(random) * 0.1f,
                          2 + 3.0f * float(i / 4) + any(random) * 0.1f);
            app::EntityPtr shape;
            // With five or more shapes each of the three kinds occurs.
            switch (i % 3)
            {
            case 0:
            {
                const auto box = MakeBox(at, Vec2(size(random), size(random)));
                shape = box;
                // Quotes, a line break, a tab and a backslash at the very end are what a writer
                // has to escape for the text to be read back.
                Set(box, "text",
                    script::ToObject(String("say \"hi\"\n\tto ") + std::to_string(random() % 1000) +
                                     "\\"));
                Set(box, "textScale", real(0.05f, 2));
                Set(box, "ruler", script::ToObject(chance(50)));
                break;
            }
            case 1:
            {
                const auto circle = MakeCircle(at, size(random) * 0.5f);
                shape = circle;
                Set(circle, "drawCake", script::ToObject(chance(50)));
                break;
            }
            default:
            {
                // Half sizes. The top right corner slides between x = 0 and w, so the outline
                // ranges from a slanted shape to nearly a rectangle.
                const float w = size(random) * 0.5f, h = size(random) * 0.5f;
                math::Vec2List outline;
                for (const Vec2& corner :
                     {Vec2(-w, -h), Vec2(w, -h), Vec2(w * unit(random), h), Vec2(-w, h)})
                    outline.push_back(corner);
                geom::SurfaceList surfaces = {outline};
                // The hole fits even when that corner is at x = 0: the slanted side is then at
                // 0.375 w at the height h / 4, while the hole ends at w / 4.
                if (chance(50))
                    surfaces.push_back(apptest::Hole(-w / 4, -h / 4, w / 4, h / 4));
                Vec2 offset;
                // The call fills in offset, so it has to come before the polygon, whose position
                // adds it.
                const physics::PolygonMeshPtr mesh =
                    physics::MakePolygonMesh(surfaces, physics::PolygonMesh::LAZY_MAPS, &offset);
                shape = app::EntityPtr(new app::PolyEntity(
                    physics::PolygonPtr(new physics::Polygon(mesh, at + offset))));
                break;
            }
            }
            GeomOf(shape)->SetAngle(any(random));
            GeomOf(shape)->m_vel = Vec2(any(random), any(random));
            GeomOf(shape)->m_angVel = any(random);
            math::Vec4 color(unit(random), unit(random), unit(random), unit(random));
            shape->SetColor(color);
            Set(shape, "friction", real(0, 2));
            Set(shape, "restitution", real(0, 1));
            Set(shape, "density", real(0.1f, 20));
            // From 1 to 127, so at least one bit is set.
            Set(shape, "collideSet", script::ToObject(int(1 + random() % 127)));
            Set(shape, "killer", script::ToObject(chance(10)));
            if (chance(30))
                Set(shape, "attraction", real(-3, 3));
            if (chance(60))
            {
                const bool onDisk = chance(60);
                Set(shape, "texture",
                    script::ToObject(String(onDisk ? kDiskTextures[random() % 3]
                                                   : kMemoryTextures[random() % 2])));
            }
            if (chance(20))
                shape->m_buttonDestroy.SetKey(int(97 + random() % 26));
            m_scene.AddEntity(shape);
            shapes.push_back(shape);
        }
        // The index of the first drawn shape, which skips the plane if there is one.
        const size_t first = shapes.size() - size_t(count);
        // Counts from the first drawn shape and wraps around: with five shapes, 7 gives shape 2.
        const auto shapeAt = [&](size_t i) { return shapes[first + i % size_t(count)]; };

        // Two glued together, one glued to the background.
        physics::BodyPtr glued = dynamic_cast<app::GeomEntity&>(*shapeAt(0)).GetBody();
        // Starts from the body of shape 0, so the two shapes glued here end up together in one
        // body.
        ASSERT_TRUE(MakeGroup({shapeAt(0), shapeAt(1)})->GlueGeoms(glued));
        ASSERT_TRUE(MakeGroup({shapeAt(2)})->GlueToWorld());

        // Shapes 3 and 4 stand near (9, 2) and (0, 5), so the hinge sits near (4.5, 3.5), outside
        // both. Joint ends away from their shapes must survive the round trip as well.
        const Vec2 middle = (CentreOf(shapeAt(3)) + CentreOf(shapeAt(4))) * 0.5f;
        const auto hinge = AddJoint(new app::HingeEntity(0.1f + unit(random)), GeomOf(shapeAt(3)),
                                    GeomOf(shapeAt(4)), middle, middle);
        Set(hinge, "motor", script::ToObject(chance(50)));
        Set(hinge, "motorSpeed", real(-10, 10));
        Set(hinge, "motorTorque", real(0, 500));
        Set(hinge, "ccw", script::ToObject(chance(50)));
        if (chance(50))
            Set(hinge, "impulseLimit", real(1, 100));
        hinge->m_buttonForward.SetKey(int(97 + random() % 26));
        // Unlike the hinge, the weld has its two ends at different world points, and shape 1 is
        // already glued to shape 0.
        const auto weld = AddJoint(new app::FixJointEntity(0.1f + unit(random)), GeomOf(shapeAt(1)),
                                   GeomOf(shapeAt(4)), CentreOf(shapeAt(1)), CentreOf(shapeAt(4)));
        // A spring hung from the background.
        const auto spring =
            AddJoint(new app::SpringEntity(0.1f + unit(random)), m_sim.GetWorldGeom(),
                     GeomOf(shapeAt(3)), Vec2(any(random), 20), CentreOf(shapeAt(3)));
        // The length is drawn without regard to the distance between the ends, so the spring is
        // saved stretched or squeezed and not at rest.
        spring->SetLength(size(random) * 3);
        Set(spring, "strengthFactor", real(0.01f, 1));
        Set(spring, "dampingFactor", real(0, 1));

        const util::SharedPtr<app::TracerEntity> tracer(new app::TracerEntity(0.1f + unit(random)));
        tracer->SetGeom(GeomOf(shapeAt(4)), Vec2(any(random), any(random)) * 0.1f);
        Set(tracer, "fadeTime", real(0.1f, 10));
        m_scene.AddEntity(tracer);
        const util::SharedPtr<app::LaserPenEntity> laser(
            new app::LaserPenEntity(0.1f + unit(random)));
        m_scene.AddEntity(laser);
        // The laser is in the scene before it is attached. The point lies between -25 and -15 on
        // both axes, away from the grid of shapes, though a plane may reach there.
        laser->AttachAt(Vec2(-20 + any(random), -20 + any(random)));
        laser->SetWorldAngle(any(random));
        Set(laser, "fadeDist", real(1, 100));
        Set(laser, "maxRays", script::ToObject(int(1 + random() % 500)));
        Set(laser, "velocity", real(1, 1000));

        const app::ChainPtr chain(new app::Chain);
        chain->AddEntity(0, shapeAt(3));
        // A joint stands between two shapes, so the chain holds more than one kind of entity.
        chain->AddEntity(1, hinge);
        chain->AddEntity(2, shapeAt(4));

        std::uniform_real_distribution<float> water(-3, 3);
        // Gives 5 to 24 drops, placed between 9 and 15 in height. The bound is drawn again before
        // each pass, which also moves the generator on.
        for (int i = 0; i < 5 + int(random() % 20); ++i)
            m_sim.AddParticle(physics::ParticlePtr(new physics::Particle(
                Vec2(water(random), 12 + water(random)), Vec2(water(random), water(random)))));

        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (chance(40))
                m_scene.m_selection->m_entities.insert(entity);
        m_scene.AddGroup(MakeGroup({shapeAt(random() % 5)}, "tracked"));
        // The index runs from 5 to 7 and wraps when fewer shapes were drawn, so it can meet a
        // shape that is in other groups.
        m_scene.AddGroup(MakeGroup({shapeAt(5 + random() % 3)}, "gravityGroup"));
        m_scene.AddGroup(MakeGroup({shapeAt(0), weld, tracer}, "bridge"));
        // A group without members has to be written and read back too.
        m_scene.AddGroup(MakeGroup({}, "nothing yet"));
        m_scene.m_filter.mask = int(random() % 128);
        m_scene.m_filter.rest = chance(50);

        SetMy("speed", script::ToObject(any(random)));
        SetMy("count", script::ToObject(int(random() % 1000) - 500));
        SetMy("label", script::ToObject(String("a \"b\"\nc\\")));
        SetMy("on", script::ToObject(chance(50)));
        // Running a literal gives a list of mixed types with another list inside.
        SetMy("list", script::Parser::GetInstance()->ExecuteCode("[1, 2.5, \"x\", [true]]"));
        app::FileInfo& info = *app::FileInfo::GetInstance();
        info.m_title->Set(String("Round \"trip\" ") + std::to_string(random() % 100));
        info.m_author->Set(String("Tester\\"));
        info.m_description->Set(String("Lines\none\ttwo"));
        m_scene.GetCamera().SetPan(Vec2(any(random), any(random)));
        testsupport::CameraView::Settle();
    }

    void SetMy(const String& name, const script::ObjectPtr& value)
    {
        // The object outlives ClearScene in these loops, so a name may still be there from the
        // scene before.
        if (m_scene.m_userObject->HasVariable(name))
            m_scene.m_userObject->RemoveVariable(name);
        m_scene.m_userObject->AddVariable(
            script::VariablePtr(new script::Variable(name, value, false)));
    }

    // Every textured entity, by place, with the bytes its texture name finds; those of the
    // memory textures only when asked.
    String TextureBytes(bool memoryToo) const
    {
        String text;
        rendering::ImageManager& images = *rendering::ImageManager::GetInstance();
        for (size_t i = 0; i < m_scene.m_entityList.size(); ++i)
        {
            const script::VariablePtr texture = m_scene.m_entityList[i]->FindVariable("texture");
            // Entities that have no such variable are passed over, and those with an empty name
            // further down.
            if (!texture)
                continue;
            const String name = script::ObjectToValue<String>(texture->GetValue());
            const bool inMemory = std::find(std::begin(kMemoryTextures), std::end(kMemoryTextures),
                                            name) != std::end(kMemoryTextures);
            if (name.empty() || (inMemory && !memoryToo))
                continue;
            // When nothing is found the bytes stay empty, and as the kept ones are at least 50
            // long, the line then says "differs".
            const String path =
                images.FindImage(name, rendering::ImageManager::INCLUDE_EXTRA_FILES);
            std::vector<char> bytes;
            if (!path.empty())
                Files()->ReadFile(path, bytes, true);
            const String found(bytes.begin(), bytes.end());
            // The line gives the entity's index, as in "e3 wood.png same", so a texture that went
            // to another entity shows too. A name missing from the table would make at() throw.
            text += "e" + std::to_string(i) + " " + name +
                    (found == m_textureBytes.at(name) ? " same\n" : " differs\n");
        }
        return text;
    }

    // The archive must carry the textures: the disk ones are moved away and the memory ones
    // forgotten until the load is over.
    void LoadWithoutTheTextures(const String& path)
    {
        const String dir = Files()->GetTextureDir();
        const String away = m_dir + "/away/";
        // The whole directory is renamed, so a load that fell back on the files on disk would not
        // find them.
        ASSERT_EQ(0, std::rename(dir.c_str(), away.c_str()));
        Files()->ClearExtraFiles();
        // An image still in the cache could hide that the archive lacks it.
        rendering::ImageManager::GetInstance()->ClearCache();
        app::Serializer::GetInstance()->Load(path, false);
        // Taken while the originals are still away, so the bytes must be those the load brought.
        m_reloadedTextures = TextureBytes(true);
        ASSERT_EQ(0, std::rename(away.c_str(), dir.c_str()));
        // Drops what the load registered, so that the earlier archive's textures can be put back
        // under the same names.
        Files()->ClearExtraFiles();
        // No number is drawn from it, because the table already holds both names.
        std::mt19937 unused;
        AddMemoryTextures(unused);
    }

    // The expected bytes by texture name, set by WriteTextures and read by the reports before and
    // after a load.
    std::map<String, String> m_textureBytes;
    // A member and not a result, because a function that uses ASSERT must return void.
    String m_reloadedTextures;
};

// The random scenes' texts, written straight from their tables, are what their statement
// trees print.
TEST_F(SceneRoundTripTest, RandomScenesAreWrittenAsTheirTreesPrint)
{
    for (unsigned seed = 1; seed <= 8; ++seed)
    {
        std::mt19937 random(seed);
        // BuildScene only adds to the scene, so entities, selection and water left from the former
        // seed have to go first.
        m_scene.ClearScene();
        m_scene.RemoveAllEntities();
        m_scene.m_selection->m_entities.clear();
        m_sim.ClearParticles();
        BuildScene(random);
        ASSERT_FALSE(HasFatalFailure()) << "seed " << seed;
        // An empty string means that both ways of writing agree.
        EXPECT_EQ("", SceneTreeDifference()) << "seed " << seed;
    }
}

// Saved in either form and loaded back, every scene is written as the same text again and
// is the same world: attributes, bodies by membership, joint and hook ends, chains, water,
// groups, filter, view, "my" and the textures' bytes.
TEST_F(SceneRoundTripTest, RandomScenesComeBackFromBothForms)
{
    struct Row
    {
        unsigned seed;
        const char* why;
    };
    const Row rows[] = {
        {1, ""}, {2, ""}, {3, ""}, {4, ""}, {5, ""}, {6, ""}, {7, ""}, {8, ""},
    };
    // Sixteen passes: each of the eight seeds in both forms.
    for (const Row& row : rows)
        for (const char* form : kForms)
        {
            // Each form from the scene the seed builds, so that a fault shows in its own form.
            const String where = "seed " + std::to_string(row.seed) + ", " + form + ": ";
            std::mt19937 random(row.seed);
            m_scene.ClearScene();
            m_scene.RemoveAllEntities();
            m_scene.m_selection->m_entities.clear();
            m_sim.ClearParticles();
            BuildScene(random);
            ASSERT_FALSE(HasFatalFailure()) << where;
            const bool archive = String(form) == ".vxz";
            // The text and the world are recorded before the save, so a save that itself altered
            // the scene would show as well.
            const String text = apptest::CanonicalText(app::Serializer::MakeSceneText());
            const String world = apptest::DescribeWorld(apptest::EntityNames::BY_PLACE);
            // A text carries no images: those of an earlier archive go with the scene it
            // replaces.
            const String textures = TextureBytes(archive);
            const String path = m_dir + "/roundtrip" + form;
            app::Serializer::GetInstance()->SaveScene(path);
            // With the selection emptied, one found after the load can only have come from it.
            m_scene.m_selection->m_entities.clear();
            if (archive)
                LoadWithoutTheTextures(path);
            else
            {
                // The disk textures stay in place here, since a text only names them.
                app::Serializer::GetInstance()->Load(path, false);
                m_reloadedTextures = TextureBytes(false);
            }
            const String again = apptest::CanonicalText(app::Serializer::MakeSceneText());
            EXPECT_EQ("", FirstDifference(text, again)) << where << "the text differs";
            // Entities are named by their place, which the text and the reloaded scene have in
            // common.
            EXPECT_EQ(
                "", FirstDifference(world, apptest::DescribeWorld(apptest::EntityNames::BY_PLACE)))
                << where << "the world differs";
            EXPECT_EQ(textures, m_reloadedTextures) << where << "the textures differ";
        }
}

} // namespace

namespace
{

// The program's frame between two steps of the user: the scene's update, whose flush drops
// what left the scene, and the camera's.
void Frame()
{
    app::Scene::GetInstance()->Update(0);
    app::Scene::GetInstance()->GetCamera().Update(0);
}

// Scenes that once came back changed from the program's own save: each, saved, loaded and
// saved again, gives the same text.
TEST_F(SceneRoundTripTest, SavedLoadedAndSavedAgainTheseScenesGiveTheSameText)
{
    // Declared outside the rows because the lambda that writes the file holds it by reference and
    // runs later, in the loop.
    const String budgetScene = m_dir + "/endless.vxn";
    const struct
    {
        const char* name;
        std::function<void()> build;
    } rows[] = {
        {"a scene at the view the camera starts with",
         [&] { m_scene.AddEntity(MakeBox(Vec2(0, 1), Vec2(1, 1))); }},
        {"a group of water alone",
         [&]
         {
             const app::GroupPtr pond(new app::Group(String("pond")));
             for (int i = 0; i < 3; ++i)
             {
                 const physics::ParticlePtr drop(
                     new physics::Particle(Vec2(0.2f * float(i), 1), Vec2(0, 0)));
                 m_sim.AddParticle(drop);
                 // These three drops are at x = 0, 0.2 and 0.4. The one added after the loop lies
                 // exactly on the first, so position alone does not tell which of the two belongs
                 // to the group.
                 pond->AddParticle(drop);
             }
             // One more of the same place, which the group leaves out.
             m_sim.AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(0, 1), Vec2(0, 0))));
             m_scene.AddGroup(pond);
         }},
        {"the view after a scene the step budget stopped",
         [&]
         {
             // The view the scene sets, away from the one its box would be framed in.
             std::ofstream(budgetScene) << "Scene.Camera -> {pan = [0.0, 0.0]; zoom = 150.0};\n"
                                           "Scene.addBox {pos = [0.0, 0.5]};\ng = {g; g};\ng";
             // The stream above is a temporary, closed at the end of its statement, so the file is
             // complete by now. The camera is moved to (5, 5) so that a pan of (0, 0) later can
             // only come from the scene.
             m_scene.GetCamera().SetPan(Vec2(5, 5));
             Frame();
             // The budget is shared by later scenes, so it is kept here and put back after the
             // load.
             const uint64_t budget = script::SceneCode::GetStepBudget();
             // The block g calls itself twice, so the script ends only when its steps run out. The
             // camera and box statements come before it and have run by then.
             script::SceneCode::SetStepBudget(2000);
             app::Serializer::GetInstance()->Load(budgetScene, false);
             script::SceneCode::SetStepBudget(budget);
             EXPECT_EQ(Vec2(0, 0), m_scene.GetCamera().GetPan());
             EXPECT_EQ(150, m_scene.GetCamera().GetZoom());
         }},
    };
    for (const auto& row : rows)
    {
        m_scene.ClearScene();
        m_scene.RemoveAllEntities();
        m_scene.m_selection->m_entities.clear();
        m_sim.ClearParticles();
        // The first row is about the view the camera starts with, and the third moves it, so each
        // row begins from a reset.
        m_scene.GetCamera().Reset();
        row.build();
        // Saved under a title, the text does not take the file's name on its first load.
        app::FileInfo& info = *app::FileInfo::GetInstance();
        if (info.m_title->Get().empty())
            info.m_title->Set(String("again"));
        // A frame runs before the text is taken, between save and load, and after the load, so
        // both texts are of a scene that has been through its update.
        Frame();
        const String text = apptest::CanonicalText(app::Serializer::MakeSceneText());
        const String path = m_dir + "/again.vxn";
        app::Serializer::GetInstance()->SaveScene(path);
        Frame();
        app::Serializer::GetInstance()->Load(path, false);
        Frame();
        // On failure the whole first text is printed after the row's name, as the differing line
        // alone may not show what it belongs to.
        EXPECT_EQ("",
                  FirstDifference(text, apptest::CanonicalText(app::Serializer::MakeSceneText())))
            << row.name << "\n"
            << text;
    }
}

} // namespace
