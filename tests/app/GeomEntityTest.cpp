/*
 * Tests how an entity that wraps a physics shape keeps the two in step: settings written through
 * script attributes reach the shape, and saving and loading carry the pose and the settings that
 * differ from their defaults. Further cases follow a body shared by two entities, and the
 * collision handlers. For these the fixture makes script functions at the parser's root, assigns
 * them to an entity's attribute and sends a made-up contact through the event manager, whose flush
 * calls them. What they did is read back from root variables or from the captured log.
 */
#include "SceneFixture.h"
#include "app/entities/HingeEntity.h"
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

// Ties the scene to the script root for the length of a test and offers short ways to assign,
// save, load and collide.
class GeomEntityTest : public apptest::SceneTest
{
protected:
    // Handlers reach the root's names through the scene, as in the program.
    GeomEntityTest() { m_scene.SetOwner(script::Parser::GetInstance()->GetRootScope().Get()); }
    // The parser is a singleton, so what a test defines at its root would still be there for the
    // next one. A test that makes a new root variable has to add its name to this list.
    ~GeomEntityTest() override
    {
        m_scene.SetOwner(util::WeakPtr<script::ClassObject>());
        for (const char* name :
             {"hits", "handler", "one", "two", "throwing", "noArgument", "counting", "setting"})
            script::Parser::GetInstance()->GetRootScope()->RemoveVariable(name);
    }

    // Handlers are made at the root: one made in an entity's scope would hold the entity.
    static void Handler(const String& name, const String& code)
    {
        // Handler("one", "(e)=>{1}") runs "one = (e)=>{1}", which leaves the function under that
        // root name for Assign to pick up.
        script::Parser::GetInstance()->ExecuteCode(name + " = " + code);
    }
    // The value is worked out at the root, as a script anywhere would hand it over.
    static void Assign(app::Entity& entity, const String& name, const String& code)
    {
        // The text is run as script and its result handed over, so a string needs quotes of its
        // own inside the text, while a handler's name gives the function it stands for at that
        // moment.
        entity.FindVariable(name)->SetValue(script::Parser::GetInstance()->ExecuteCode(code));
    }
    static ReflectedSerializer Saved(const app::Entity& entity)
    {
        ReflectedSerializer serializer;
        entity.Serialize(serializer);
        return serializer;
    }
    static util::SharedPtr<app::BoxEntity> Loaded(const ReflectedSerializer& serializer)
    {
        // Starts away from the origin, so a pose that was loaded, one that was reset and one that
        // was kept can be told apart.
        const auto box = MakeBox(Vec2(3, 4));
        box->Deserialize(serializer);
        return box;
    }
    // A contact between the two shapes in their bodies at (0.5, 0.25), normal (0, 1), told by
    // the event flush.
    static void Collide(const physics::GeomPtr& a, const physics::GeomPtr& b)
    {
        // The bodies are taken from the shapes, so both must already be in one, through
        // AddToSimulation, a scene or a body made by the test.
        const physics::ContactPtr contact(new physics::Contact(a->GetBodyPtr(), a.Get(),
                                                               b->GetBodyPtr(), b.Get(), 0,
                                                               Vec2(0.5f, 0.25f), Vec2(0, 1), 0));
        physics::EventManager& events = *physics::EventManager::GetInstance();
        events.AddEvent(a.Get(), b.Get(), contact.Get());
        // The handlers run within this call, so their effects can be read as soon as Collide
        // returns. The events were given plain pointers, and the local contact has to live until
        // then.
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

    // Captures the log from the start of the test, so a test that counts messages clears it first.
    testsupport::LogCapture m_log;
};

// Every setting reaches the shape, read back from it; "collideSet" keeps seven layers.
TEST_F(GeomEntityTest, EachAttributeIsWrittenThroughToTheShape)
{
    // The readers turn flags and numbers alike into a double, with 1 for true. For "collideSet"
    // the value 200 is 128 + 64 + 8, and the seven lowest bits leave 72.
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
        // A new box for each row, so one setting cannot hide the effect of another.
        const auto box = MakeBox(Vec2(0, 0));
        Assign(*box, row.attribute, row.value);
        EXPECT_DOUBLE_EQ(row.expected, row.read(*box->GetGeom())) << row.attribute;
        // The attribute keeps the text it was given even where the shape holds something else:
        // "collideSet" still reads 200 while the shape has 72.
        EXPECT_EQ(row.value, box->FindVariable(row.attribute)->GetValue()->ToString())
            << row.attribute;
    }
}

// The shape's own layers stay until "collideSet" really changes.
TEST_F(GeomEntityTest, AShapesLayerMaskStaysUntilCollideSetChanges)
{
    const util::SharedPtr<physics::Box> shape(new physics::Box(Vec2(1, 1), Vec2(0, 0)));
    // Set before the entity exists, so the entity meets a shape that has a mask already.
    shape->SetCollideSet(5);
    const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(shape));
    // Assigning 1 counts as no change, so the shape keeps its 5. The 2 below is a change and
    // replaces the whole mask instead of adding to it.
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
        // Runs in the box's own scope, so a bare name such as "friction" means the box's attribute
        // and not a new root variable.
        script::Parser::GetInstance()->ExecuteCode(row.code, script::ReflectedPtr(box.Get()));
        // The key to look for is the row's name up to the first space, so "friction 0.4" looks for
        // "friction".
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
    // The loading box starts at (3, 4), so finding (1, 2) shows that the pose came from the saved
    // data.
    const auto copy = Loaded(plain);
    EXPECT_NEAR(1, Pos(*copy->GetGeom()).x, 1e-6);
    EXPECT_NEAR(2, Pos(*copy->GetGeom()).y, 1e-6);
    EXPECT_NEAR(0.5, copy->GetGeom()->GetAngle(), 1e-6);

    // Without attraction the fall-off is not saved, as checked above, so attraction has to be set
    // for it to appear.
    Assign(*box, "attraction", "2");
    box->GetGeom()->SetAttractType(physics::Geom::ATTRACT_LINEAR);
    EXPECT_EQ("Linear", Saved(*box).Get<String>("attractionFalloff"));
    const struct
    {
        const char* name;
        // A null pointer leaves the key out of the data altogether, which is a case apart from an
        // unknown word.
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
        // Starts from linear, so a quadratic result must come from loading. That makes the absent
        // row telling: a missing key sets quadratic and does not keep what was there. The lower
        // case row shows that the spelling must match exactly.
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
    // The box was at (3, 4) before loading. An angle alone is taken as a whole pose whose missing
    // position is zero.
    EXPECT_EQ(Vec2(0, 0), Pos(*turned->GetGeom()));
    EXPECT_NEAR(1, turned->GetGeom()->GetAngle(), 1e-6);

    // With neither position nor angle in the data the shape is not moved at all.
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
    // Both shapes go into one body before either entity enters the simulation. AddToSimulation
    // must then use this body and not make another.
    body->SetGeoms(geoms);
    a->AddToSimulation();
    b->AddToSimulation();
    EXPECT_EQ(body, a->GetBody());
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_TRUE(a->IsAlive() && b->IsAlive());
    // The body's number is saved while two shapes share it, so that they can be put together
    // again.
    EXPECT_EQ(body->GetBodyID(), Saved(*a).Get<int>("body"));

    // Takes out a's shape alone. The body still has b's and so stays in the simulation.
    a->RemoveFromSimulation();
    EXPECT_EQ(1u, body->GetGeoms().size());
    EXPECT_TRUE(m_sim.HasSolidBody(body));
    EXPECT_FALSE(a->IsAlive());
    // With a single shape left the body is no longer shared, and its number is not saved any more.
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
    // An entity of another kind scores at least 100000, far from the 2 that two differing settings
    // give below.
    EXPECT_GE(a->Similarity(hinge.Get()), 100000u);
    b->CopyProperties(a.Get());
    EXPECT_EQ(0u, a->Similarity(b.Get()));
    Assign(*b, "friction", "0.1");
    Assign(*b, "texture", "\"wood.png\"");
    EXPECT_EQ(2u, a->Similarity(b.Get()));

    math::Vec4 color(0.2f, 0.4f, 0.6f, 0.5f);
    a->SetColor(color);
    a->FitTexture();
    // Fitting turns the colour to white and leaves the alpha of 0.5. The shape must follow the
    // entity, as the next check shows.
    EXPECT_EQ(math::Vec4(1, 1, 1, 0.5f), a->GetColor());
    EXPECT_EQ(math::Vec4(1, 1, 1, 0.5f), a->GetGeom()->GetColor());
}

// Turning by a quarter about the origin moves a shape at (1, 0) to (0, 1), in its body.
TEST_F(GeomEntityTest, TransformMovesTheShapeInItsBody)
{
    const auto box = MakeBox(Vec2(1, 0));
    box->Transform(math::TMat2D<float>(0, 1, 0, 0));
    // Outside the simulation the same call leaves the shape where it was. It moves once the shape
    // has been added.
    EXPECT_EQ(Vec2(1, 0), Pos(*box->GetGeom()));
    box->AddToSimulation();
    box->Transform(math::TMat2D<float>(0, 1, 0, 0));
    EXPECT_NEAR(0, Pos(*box->GetGeom()).x, 1e-6);
    EXPECT_NEAR(1, Pos(*box->GetGeom()).y, 1e-6);
    // The body has moved along with the shape, and the shape was not shifted within a body left
    // behind.
    EXPECT_NEAR(0, box->GetBody()->m_pos.x, 1e-6);
    EXPECT_NEAR(1, box->GetBody()->m_pos.y, 1e-6);
    box->RemoveFromSimulation();
}

// The listener exists exactly while the handler is not the default one.
TEST_F(GeomEntityTest, AHandlerRegistersOneListenerUntilItIsTheDefaultAgain)
{
    const auto box = MakeBox(Vec2(0, 0));
    // A reference to the shape's own list, so every later check sees its present state.
    const auto& listeners = box->GetGeom()->m_collideListeners;
    EXPECT_TRUE(listeners.empty());
    Handler("one", "(e)=>{1}");
    Handler("two", "(e)=>{2}");
    Assign(*box, "onCollide", "one");
    EXPECT_EQ(1u, listeners.size());
    // Going from one handler to another must not add a second listener, or a contact would be told
    // twice.
    Assign(*box, "onCollide", "two");
    EXPECT_EQ(1u, listeners.size());
    box->FindVariable("onCollide")->SetValue(script::EmptyFunctionOfE());
    EXPECT_TRUE(listeners.empty());
}

// Both sides of a contact get the same normal, their own "this" and "color", and the other
// entity; a shape without an owner is no "other".
TEST_F(GeomEntityTest, AContactCallsEachHandlerOnceWithTheArgumentObject)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(1, 0));
    // In the scene the handlers find root names such as "hits" through the scene's owner.
    m_scene.AddEntity(a);
    m_scene.AddEntity(b);
    const physics::GeomPtr loose(new physics::Box(Vec2(1, 1), Vec2(5, 0)));
    const physics::BodyPtr looseBody(new physics::Body());
    // The shape belongs to no entity, but it needs a body before Collide can make a contact with
    // it.
    looseBody->SetGeom(loose);
    // The double brackets append one list of five fields per call, where single ones would append
    // the fields themselves. The bare "color" checks that the handler's names are looked up on its
    // entity.
    script::Parser::GetInstance()->ExecuteCode(
        "hits = []; handler = (e)=>{ hits = hits ++ [[e.this, e.other, e.pos, e.normal, color]] }");
    Assign(*a, "onCollide", "handler");
    Assign(*b, "onCollide", "handler");
    Collide(a->GetGeom(), b->GetGeom());
    const auto* hits = script::ObjectCast<script::List>(Global("hits").Get());
    ASSERT_TRUE(hits);
    ASSERT_EQ(2u, hits->GetElements().size());
    for (const script::ObjectPtr& hit : hits->GetElements())
    {
        const auto& fields = script::ObjectCast<script::List>(hit.Get())->GetElements();
        // Which side is told first is left open. The first field says whose call it was, and the
        // other fields are compared to suit.
        const bool aFirst = fields[0].Get() == a.Get();
        EXPECT_EQ(aFirst ? b.Get() : a.Get(), fields[1].Get());
        EXPECT_EQ("[0.5, 0.25]", fields[2]->ToString());
        EXPECT_EQ("[0, 1]", fields[3]->ToString());
        const app::BoxEntity& self = aFirst ? *a : *b;
        EXPECT_EQ(self.FindVariable("color")->GetValue()->ToString(), fields[4]->ToString());
    }

    // Keeps the argument object itself, so that it can be asked which variables it has.
    script::Parser::GetInstance()->ExecuteCode("hits = []; handler = (e)=>{ hits = [e] }");
    // The attribute holds the function it was given earlier, so giving the root name a new one
    // does not reach it without this.
    Assign(*a, "onCollide", "handler");
    Collide(a->GetGeom(), loose);
    const auto* e = script::ObjectCast<script::ClassObject>(
        script::ObjectCast<script::List>(Global("hits").Get())->GetElements().at(0).Get());
    ASSERT_TRUE(e);
    EXPECT_TRUE(e->HasVariable("this"));
    EXPECT_FALSE(e->HasVariable("other"));
    looseBody->SetGeoms(physics::GeomSet());
}

// A throwing handler and one of the wrong arity are each reported once; the flush goes on.
TEST_F(GeomEntityTest, AFailingHandlerIsReportedOnceAndTheFlushGoesOn)
{
    const auto a = MakeBox(Vec2(0, 0));
    const auto b = MakeBox(Vec2(1, 0));
    const auto c = MakeBox(Vec2(2, 0));
    // The boxes are turned into one pointer type, since a braced list in a loop needs elements of
    // a single type.
    for (const app::EntityPtr& entity : {app::EntityPtr(a), app::EntityPtr(b), app::EntityPtr(c)})
        m_scene.AddEntity(entity);
    script::Parser::GetInstance()->ExecuteCode("hits = 0");
    Handler("throwing", "(e)=>{ undefinedThing.x }");
    // Takes two parameters where the event passes one, so the call fails on the number of
    // arguments before the body runs.
    Handler("noArgument", "(a, b)=>{ 1 }");
    Handler("counting", "(e)=>{ hits = hits + 1 }");
    Assign(*a, "onCollide", "throwing");
    Assign(*b, "onCollide", "noArgument");
    Assign(*c, "onCollide", "counting");
    m_log.Clear();
    // Each round brings c two contacts, one with either failing box, so three rounds count to 6. A
    // lower count would mean that a failure on one side kept the other side's handler from
    // running.
    for (int contact = 0; contact < 3; ++contact)
    {
        Collide(a->GetGeom(), c->GetGeom());
        Collide(b->GetGeom(), c->GetGeom());
    }
    EXPECT_EQ("6", Global("hits")->ToString());
    size_t arity = 0;
    for (const String& text : m_log.Texts())
        arity += text.find("Wrong number of arguments") != String::npos;
    // The handler failed three times, once a round, and was reported the first time alone. The
    // count below asks the same of the throwing one.
    EXPECT_EQ(1u, arity);
    size_t failures = 0;
    for (const String& text : m_log.Texts())
        failures += text.find("Failed to evaluate: undefinedThing") != String::npos;
    EXPECT_EQ(1u, failures);
}

// The shape stays in the world after its entity dies; its contacts reach nothing.
TEST_F(GeomEntityTest, ADestroyedEntityLeavesNoListenerOnItsShape)
{
    const auto other = MakeBox(Vec2(1, 0));
    other->AddToSimulation();
    physics::GeomPtr shape;
    {
        // The box dies at the end of this block while still in the simulation. The pointer taken
        // from it keeps the shape at hand for the checks.
        const auto box = MakeBox(Vec2(0, 0));
        box->AddToSimulation();
        Handler("setting", "(e)=>{ hits = 1 }");
        Assign(*box, "onCollide", "setting");
        shape = box->GetGeom();
    }
    EXPECT_TRUE(shape->m_collideListeners.empty());
    script::Parser::GetInstance()->ExecuteCode("hits = 0");
    // A listener left behind would set "hits" to 1 here, or call into the destroyed entity.
    Collide(shape, other->GetGeom());
    EXPECT_EQ("0", Global("hits")->ToString());
    other->RemoveFromSimulation();
    // The entity was never taken out of the simulation, so its body is still there and has to be
    // removed by hand. The other box goes the usual way through its entity.
    physics::Simulation::GetInstance()->RemoveBody(
        util::SharedPtrDynamicCast<physics::Body>(shape->GetBody()));
}

} // namespace
