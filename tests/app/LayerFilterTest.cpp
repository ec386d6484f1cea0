/*
 * Checks which shapes and entities a LayerFilter lets through, given a mask with one bit for each
 * of seven layers and a rest flag for shapes in no layer. The helpers build boxes, circles, joints
 * and hooks with chosen collide sets, and the tables pair them with a filter and the expected
 * answer. PassesGeom is asked about a bare shape, Passes about an entity, which is judged by the
 * shape or shapes it has or hangs on. A bit shared by mask and collide set shows a shape; the rest
 * flag counts only when the collide set is 0.
 */
#include "app/scene/LayerFilter.h"
#include "SceneFixture.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "physics/body/WorldGeom.h"

namespace
{

using app::EntityPtr;
using app::LayerFilter;
using math::Vec2;

class LayerFilterTest : public apptest::SceneTest
{
protected:
    // The collide set is a bit set, bit n for layer n: 1 is layer 0, 8 is layer 3, 12 is layers 2
    // and 3, and 0 is no layer.
    static util::SharedPtr<app::BoxEntity> BoxIn(unsigned collideSet)
    {
        const auto box = MakeBox(Vec2(0, 0));
        box->GetGeom()->SetCollideSet(collideSet);
        return box;
    }
    static util::SharedPtr<app::CircleEntity> CircleIn(unsigned collideSet)
    {
        const auto circle = MakeCircle(Vec2(0, 0), 1);
        circle->GetGeom()->SetCollideSet(collideSet);
        return circle;
    }
    // Fills both ends directly, so a test can pass the world geometry or a null pointer for either
    // one. The joint type needs a constructor from a float and an m_geoms array with two places.
    template <class Joint> static EntityPtr JointOn(physics::GeomPtr a, physics::GeomPtr b)
    {
        const util::SharedPtr<Joint> joint(new Joint(0.1f));
        joint->m_geoms[0] = a;
        joint->m_geoms[1] = b;
        return joint;
    }
    // Hooks hold a single shape and get it through SetGeom; a null shape is a valid argument here
    // and gives a hook that hangs on nothing.
    template <class Hook> static EntityPtr HookOn(physics::GeomPtr geom)
    {
        const util::SharedPtr<Hook> hook(new Hook(0.1f));
        hook->SetGeom(geom, Vec2(0, 0));
        return hook;
    }
    physics::GeomPtr World() const { return m_sim.GetWorldGeom(); }
    static LayerFilter Filter(int32_t mask, bool rest)
    {
        LayerFilter filter;
        filter.mask = mask;
        filter.rest = rest;
        return filter;
    }
};

TEST_F(LayerFilterTest, TheDefaultShowsEveryLayerAndTheRest)
{
    const LayerFilter filter;
    // 127 is 0x7f, bits 0 to 6: one for each of the seven layers.
    EXPECT_EQ(127, filter.mask);
    EXPECT_TRUE(filter.rest);
}

// Asks each entity twice, under the default filter and with mask 0 and the rest off. The circle
// passes the first only through the rest flag, since 127 & 0 is 0. What still passes the second is
// not judged by an ordinary shape: a hook on the world, or an entity of no known kind. The hinge
// fails there, so a world end does not show a joint.
TEST_F(LayerFilterTest, EntitiesPassWhenOneOfTheirShapesIsShown)
{
    const struct
    {
        const char* name;
        EntityPtr entity;
        bool underDefault;
        bool underNothing;
    } rows[] = {
        {"box in layer 0 only", BoxIn(1), true, false},
        {"circle in no layer", CircleIn(0), true, false},
        {"hinge between a box in layer 0 and the world",
         JointOn<app::HingeEntity>(BoxIn(1)->GetGeom(), World()), true, false},
        {"tracer fixed to the world", HookOn<app::TracerEntity>(World()), true, true},
        {"tracer fixed to a box in layer 0", HookOn<app::TracerEntity>(BoxIn(1)->GetGeom()), true,
         false},
        {"an entity of no known kind", MakeRecording(), true, true},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.underDefault, LayerFilter().Passes(row.entity.Get())) << row.name;
        EXPECT_EQ(row.underNothing, Filter(0, false).Passes(row.entity.Get())) << row.name;
    }
}

TEST_F(LayerFilterTest, AShapePassesByItsLayersOrByTheRestFlag)
{
    const struct
    {
        const char* name;
        // Signed, so -128 is a valid mask: bits 7 and up are set and the low seven clear, which
        // gives 0 against a collide set of 127. Likewise 0x7f80 holds only bits from 7 to 14.
        int32_t mask;
        bool rest;
        // With mask 8, set 12 passes because 8 & 12 is 8. Set 1 fails even with the rest shown,
        // because 8 & 1 is 0 and the shape does have a layer.
        unsigned collideSet;
        bool passes;
    } rows[] = {
        {"layer 3 shown, shape in layer 3", 8, false, 8, true},
        {"layer 3 shown, shape in layers 2 and 3", 8, false, 12, true},
        {"layer 3 shown, shape in layer 0", 8, false, 1, false},
        {"layer 3 shown, shape in no layer", 8, false, 0, false},
        {"layer 3 and the rest shown, shape in no layer", 8, true, 0, true},
        {"layer 3 and the rest shown, shape in layer 0", 8, true, 1, false},
        {"bits above the layers with layer 3", 8 | 0x7f80, false, 1, false},
        {"bits above the layers with layer 3, shape in layer 3", 8 | 0x7f80, false, 8, true},
        {"bits above the layers only", -128, false, 127, false},
        {"all layers, shape in layer 6", 127, false, 64, true},
    };
    for (const auto& row : rows)
    {
        // A box entity has one shape, so the bare shape and the entity must give the same answer
        // in each row.
        const auto box = BoxIn(row.collideSet);
        const LayerFilter filter = Filter(row.mask, row.rest);
        EXPECT_EQ(row.passes, filter.PassesGeom(box->GetGeom().Get())) << row.name;
        EXPECT_EQ(row.passes, filter.Passes(box.Get())) << row.name;
    }
}

// The world geometry stands for the background: hidden as a shape, even in no layer with the
// rest shown, but a hook on it is always shown.
TEST_F(LayerFilterTest, TheWorldGeometryIsHiddenButItsHooksAreShown)
{
    // The world must be in no layer for this test to mean anything: an ordinary shape with collide
    // set 0 would pass Filter(0, true).
    ASSERT_EQ(0u, World()->GetCollideSet());
    const LayerFilter filters[] = {Filter(127, true), Filter(0, true), Filter(0, false),
                                   Filter(8, false)};
    for (const LayerFilter& filter : filters)
    {
        const std::string name =
            "mask " + std::to_string(filter.mask) + (filter.rest ? " with the rest" : "");
        EXPECT_FALSE(filter.PassesGeom(World().Get())) << name;
        EXPECT_TRUE(filter.Passes(HookOn<app::TracerEntity>(World()).Get())) << name;
        EXPECT_TRUE(filter.Passes(HookOn<app::LaserPenEntity>(World()).Get())) << name;
        // No entity at all passes under each of these filters, even with nothing shown, whereas a
        // null shape follows the rest flag.
        EXPECT_TRUE(filter.Passes(nullptr)) << name;
    }
}

TEST_F(LayerFilterTest, JointsPassWithEitherShapeAndHooksFollowTheirShape)
{
    // The shapes are held by their own pointers, so they stay alive for the rows whatever becomes
    // of the box entities they came from.
    const physics::GeomPtr layer0 = BoxIn(1)->GetGeom();
    const physics::GeomPtr layer3 = BoxIn(8)->GetGeom();
    const physics::GeomPtr noLayer = BoxIn(0)->GetGeom();
    const struct
    {
        const char* name;
        EntityPtr entity;
        int32_t mask;
        bool rest;
        bool passes;
    } rows[] = {
        {"hinge, first shape shown", JointOn<app::HingeEntity>(layer3, layer0), 8, false, true},
        {"hinge, second shape shown", JointOn<app::HingeEntity>(layer0, layer3), 8, false, true},
        {"hinge, both hidden", JointOn<app::HingeEntity>(layer0, layer0), 8, false, false},
        {"spring, both hidden", JointOn<app::SpringEntity>(layer0, noLayer), 8, false, false},
        {"joint from the world to no layer, rest shown",
         JointOn<app::HingeEntity>(World(), noLayer), 0, true, true},
        {"joint from the world to no layer, rest hidden",
         JointOn<app::HingeEntity>(World(), noLayer), 127, false, false},
        {"laser pen on a shown shape", HookOn<app::LaserPenEntity>(layer3), 8, false, true},
        {"laser pen on a hidden shape", HookOn<app::LaserPenEntity>(layer0), 8, false, false},
        {"tracer on a shape in no layer, rest shown", HookOn<app::TracerEntity>(noLayer), 0, true,
         true},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.passes, Filter(row.mask, row.rest).Passes(row.entity.Get())) << row.name;
}

// An end or a hook that hangs on nothing counts as a shape in no layer.
TEST_F(LayerFilterTest, AMissingShapeCountsAsOneInNoLayer)
{
    const physics::GeomPtr layer0 = BoxIn(1)->GetGeom();
    const EntityPtr loose = HookOn<app::TracerEntity>(physics::GeomPtr());
    const EntityPtr halfJoint = JointOn<app::HingeEntity>(physics::GeomPtr(), layer0);
    // Layer 0 is hidden under mask 8, as 8 & 1 is 0, so the missing shape alone decides and the
    // answer equals the rest flag. Under mask 1 the joint's real end is shown and the flag no
    // longer matters.
    for (bool rest : {false, true})
    {
        EXPECT_EQ(rest, Filter(8, rest).PassesGeom(nullptr));
        EXPECT_EQ(rest, Filter(8, rest).Passes(loose.Get()));
        EXPECT_EQ(rest, Filter(8, rest).Passes(halfJoint.Get()));
        EXPECT_TRUE(Filter(1, rest).Passes(halfJoint.Get()));
    }
}

} // namespace
