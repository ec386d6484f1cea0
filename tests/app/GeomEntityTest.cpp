#include "SceneFixture.h"
#include "app/HingeEntity.h"
#include "physics/EventManager.h"
#include "physics/constraint/Contact.h"
#include "script/Objects.h"
#include "script/Parser.h"
#include "script/ReflectedSerializer.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

using math::Vec2;
using script::ReflectedSerializer;
using util::String;

class GeomEntityTest : public apptest::SceneTest
{
protected:
    ~GeomEntityTest() override { script::Parser::GetInstance()->ExecuteCode("hits = nil"); }

    static void Assign(app::Entity& entity, const String& name, const String& code)
    {
        script::Parser::GetInstance()->ExecuteCode(name + " = " + code,
                                                   script::ReflectedPtr(&entity));
    }
    static ReflectedSerializer Saved(const app::Entity& entity)
    {
        ReflectedSerializer serializer;
        entity.Serialize(serializer);
        return serializer;
    }
    static util::SharedPtr<app::BoxEntity> Loaded(const ReflectedSerializer& serializer)
    {
        const auto box = MakeBox(Vec2(3, 4));
        box->Deserialize(serializer);
        return box;
    }
    // A contact between the two shapes at (0.5, 0.25), normal (0, 1), told by the event flush.
    static void Collide(const physics::GeomPtr& a, const physics::GeomPtr& b)
    {
        const physics::ContactPtr contact(new physics::Contact(
            nullptr, a.Get(), nullptr, b.Get(), 0, Vec2(0.5f, 0.25f), Vec2(0, 1), 0));
        physics::EventManager& events = *physics::EventManager::GetInstance();
        events.AddEvent(a.Get(), b.Get(), contact.Get());
        events.Flush();
    }
    static Vec2 Pos(const physics::Geom& geom)
    {
        return Vec2(geom.GetWorldTransform().tx, geom.GetWorldTransform().ty);
    }
    static script::ObjectPtr Global(const String& name)
    {
        return script::Parser::GetInstance()->ExecuteCode(name);
    }

    testsupport::LogCapture m_log;
};

// Every setting reaches the shape, read back from it; "collideSet" keeps seven layers.
TEST_F(GeomEntityTest, EachAttributeIsWrittenThroughToTheShape)
{
    const struct
    {
        const char* attribute;
        const char* value;
        std::function<double(const physics::Geom&)> read;
        double expected;
    } rows[] = {
        {"friction", "0.25", [](const physics::Geom& g) { return g.GetFriction(); }, 0.25},
        {"restitution", "0.75", [](const physics::Geom& g) { return g.GetRestitution(); }, 0.75},
        {"collideSet", "200", [](const physics::Geom& g) { return g.GetCollideSet(); }, 72},
        {"collideWater", "false", [](const physics::Geom& g) { return g.GetCollideWater(); }, 0},
        {"heteroCollide", "true", [](const physics::Geom& g) { return g.GetHeteroCollide(); }, 1},
        {"attraction", "3", [](const physics::Geom& g) { return g.GetAttraction(); }, 3},
        {"killer", "true", [](const physics::Geom& g) { return g.IsKiller(); }, 1},
        {"immortal", "true", [](const physics::Geom& g) { return g.IsImmortal(); }, 1},
    };
    for (const auto& row : rows)
    {
        const auto box = MakeBox(Vec2(0, 0));
        Assign(*box, row.attribute, row.value);
        EXPECT_DOUBLE_EQ(row.expected, row.read(*box->GetGeom())) << row.attribute;
        EXPECT_EQ(row.value, box->FindVariable(row.attribute)->GetValue()->ToString())
            << row.attribute;
    }
}

// The shape's own layers stay until "collideSet" really changes.
TEST_F(GeomEntityTest, AShapesLayerMaskStaysUntilCollideSetChanges)
{
    const util::SharedPtr<physics::Box> shape(new physics::Box(Vec2(1, 1), Vec2(0, 0)));
    shape->SetCollideSet(5);
    const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(shape));
    Assign(*box, "collideSet", "1");
    EXPECT_EQ(5u, shape->GetCollideSet());
    Assign(*box, "collideSet", "2");
    EXPECT_EQ(2u, shape->GetCollideSet());
}

// Defaults decide what is saved, not the simulation's defaults; "drawBorder" always is.
TEST_F(GeomEntityTest, DefaultsDecideWhichSettingsAreSaved)
{
    const struct
    {
        const char* name;
        const char* code;
        bool saved;
    } rows[] = {
        {"friction 0.5", "friction = 0.5", false},
        {"friction 0.4", "friction = 0.4", true},
        {"restitution 0.5", "restitution = 0.5", false},
        {"restitution 0.4", "restitution = 0.4", true},
        {"killer false", "killer = false", false},
        {"drawBorder true", "drawBorder = true", true},
    };
    for (const auto& row : rows)
    {
        const auto box = MakeBox(Vec2(0, 0));
        script::Parser::GetInstance()->ExecuteCode(row.code, script::ReflectedPtr(box.Get()));
        const String key = String(row.name).substr(0, String(row.name).find(' '));
        EXPECT_EQ(row.saved, Saved(*box).Has(key)) << row.name;
    }
}

// The pose, the shape's number, the fall-off only with attraction and the shared body.
TEST_F(GeomEntityTest, APoseAndAttractionFallOffRoundTrip)
{
    const auto box = MakeBox(Vec2(1, 2));
    box->GetGeom()->SetAngle(0.5f);
    ReflectedSerializer plain = Saved(*box);
    EXPECT_EQ(box->GetGeom()->GetGeomID(), plain.Get<int>("geomID"));
    EXPECT_FALSE(plain.Has("attractionFalloff"));
    EXPECT_FALSE(plain.Has("body"));
    const auto copy = Loaded(plain);
    EXPECT_NEAR(1, Pos(*copy->GetGeom()).x, 1e-6);
    EXPECT_NEAR(2, Pos(*copy->GetGeom()).y, 1e-6);
    EXPECT_NEAR(0.5, copy->GetGeom()->GetAngle(), 1e-6);

    Assign(*box, "attraction", "2");
    box->GetGeom()->SetAttractType(physics::Geom::ATTRACT_LINEAR);
    EXPECT_EQ("Linear", Saved(*box).Get<String>("attractionFalloff"));
    const struct
    {
        const char* name;
        const char* falloff;
        physics::Geom::AttractType expected;
    } rows[] = {
        {"exact", "Quadratic", physics::Geom::ATTRACT_QUADRATIC},
        {"lower case", "quadratic", physics::Geom::ATTRACT_LINEAR},
        {"absent", nullptr, physics::Geom::ATTRACT_QUADRATIC},
    };
    for (const auto& row : rows)
    {
        ReflectedSerializer serializer;
        if (row.falloff)
            serializer.Set("attractionFalloff", String(row.falloff));
        const auto loaded = MakeBox(Vec2(0, 0));
        loaded->GetGeom()->SetAttractType(physics::Geom::ATTRACT_LINEAR);
        loaded->Deserialize(serializer);
        EXPECT_EQ(row.expected, loaded->GetGeom()->GetAttractType()) << row.name;
    }
}

TEST_F(GeomEntityTest, OnlyAnAngleSavedPlacesTheShapeAtTheOriginNeitherKeepsThePose)
{
    ReflectedSerializer angleOnly;
    angleOnly.SetObject("angle", script::ToObject(1.0f));
    const auto turned = Loaded(angleOnly);
    EXPECT_EQ(Vec2(0, 0), Pos(*turned->GetGeom()));
    EXPECT_NEAR(1, turned->GetGeom()->GetAngle(), 1e-6);

    const auto kept = Loaded(ReflectedSerializer());
    EXPECT_EQ(Vec2(3, 4), Pos(*kept->GetGeom()));
}

// Two entities on one body keep it; the body goes with its last shape.
TEST_F(GeomEntityTest, EntitiesSharingABodyKeepItUntilTheLastLeaves)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(2, 0));
    EXPECT_FALSE(a->IsAlive());
    const physics::BodyPtr body(new physics::Body());
    physics::GeomSet geoms;
    geoms.insert(a->GetGeom());
    geoms.insert(b->GetGeom());
    body->SetGeoms(geoms);
    a->AddToSimulation();
    b->AddToSimulation();
    EXPECT_EQ(body, a->GetBody());
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_TRUE(a->IsAlive() && b->IsAlive());
    EXPECT_EQ(body->GetBodyID(), Saved(*a).Get<int>("body"));

    a->RemoveFromSimulation();
    EXPECT_EQ(1u, body->GetGeoms().size());
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_FALSE(a->IsAlive());
    EXPECT_FALSE(Saved(*b).Has("body"));
    b->RemoveFromSimulation();
    EXPECT_FALSE(m_sim.HasSolidBody(body));
    EXPECT_FALSE(b->IsAlive());
}

TEST_F(GeomEntityTest, SimilarityCountsDifferingSettingsAndFitTextureKeepsTheAlpha)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(1, 0));
    const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
    EXPECT_EQ(0u, a->Similarity(a.Get()));
    EXPECT_GE(a->Similarity(hinge.Get()), 100000u);
    b->CopyProperties(a.Get());
    EXPECT_EQ(0u, a->Similarity(b.Get()));
    Assign(*b, "friction", "0.1");
    Assign(*b, "texture", "\"wood.png\"");
    EXPECT_EQ(2u, a->Similarity(b.Get()));

    math::Vec4 color(0.2f, 0.4f, 0.6f, 0.5f);
    a->SetColor(color);
    a->FitTexture();
    EXPECT_EQ(math::Vec4(1, 1, 1, 0.5f), a->GetColor());
    EXPECT_EQ(math::Vec4(1, 1, 1, 0.5f), a->GetGeom()->GetColor());
}

// Turning by a quarter about the origin moves a shape at (1, 0) to (0, 1), in its body.
TEST_F(GeomEntityTest, TransformMovesTheShapeInItsBody)
{
    const auto box = MakeBox(Vec2(1, 0));
    box->Transform(math::TMat2D<float>(0, 1, 0, 0));
    EXPECT_EQ(Vec2(1, 0), Pos(*box->GetGeom()));
    box->AddToSimulation();
    box->Transform(math::TMat2D<float>(0, 1, 0, 0));
    EXPECT_NEAR(0, Pos(*box->GetGeom()).x, 1e-6);
    EXPECT_NEAR(1, Pos(*box->GetGeom()).y, 1e-6);
    EXPECT_NEAR(0, box->GetBody()->m_pos.x, 1e-6);
    EXPECT_NEAR(1, box->GetBody()->m_pos.y, 1e-6);
    box->RemoveFromSimulation();
}

} // namespace
