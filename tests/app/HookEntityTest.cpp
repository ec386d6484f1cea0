/*
 * Exercises the pose of app::HookEntity through two pens derived from it, and the hue-dependent
 * dispersion factor on its own. An attached hook stores its angle relative to its shape, so its
 * world angle is the shape's angle plus the local one; attaching to another shape works the local
 * angle out again from the world angle. Between BeginTransform and EndTransform a stored world
 * pose rules instead, and the end of the move looks for a shape under the new point. Tests that
 * search for shapes therefore add them to the scene first.
 */
#include "SceneFixture.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/TracerEntity.h"
#include "physics/body/WorldGeom.h"
#include "script/ReflectedSerializer.h"
#include "script/ValueConversions.h"

#include <cmath>

namespace apptest
{
namespace
{

using math::Vec2;

// A pen whose pose bookkeeping the tests read.
class ProbeHook : public app::TracerEntity
{
public:
    // The size of 0.2 is the value the reading and writing tests expect to find unchanged.
    ProbeHook() : app::TracerEntity(0.2f) {}
    using app::HookEntity::m_localAngle;
    using app::HookEntity::m_localPos;
    using app::HookEntity::m_worldAngle;
};

using ProbeHookPtr = util::SharedPtr<ProbeHook>;

class HookEntityTest : public SceneTest
{
protected:
    // Reads the angle as it would be saved, which is the world angle, or NaN for a detached hook.
    static float Rotation(const app::HookEntity& hook)
    {
        script::ReflectedSerializer serializer;
        hook.Serialize(serializer);
        return serializer.Get<float>("rotation");
    }
    // Passes a record with a single key, so whatever else changes in the hook does not come from
    // the record.
    static void Read(app::HookEntity& hook, const char* key, float value)
    {
        script::ReflectedSerializer serializer;
        serializer.SetObject(key, script::ToObject(value));
        hook.Deserialize(serializer);
    }
    static ProbeHookPtr Probe() { return ProbeHookPtr(new ProbeHook); }
};

TEST_F(HookEntityTest, AHookKeepsItsWorldAngleOnANewShapeAndTurnsWithIt)
{
    const auto box = MakeTurnedBox(0.2f);
    const ProbeHookPtr hook = Probe();
    // Without a shape the value goes into the stored world angle, to be used at the next
    // attachment.
    Read(*hook, "rotation", 0.5f);
    EXPECT_TRUE(std::isnan(hook->GetAngle())) << "detached: no angle";
    EXPECT_FLOAT_EQ(0.5f, hook->m_worldAngle);
    // The shape stands at 0.2, so the local angle becomes 0.5 - 0.2 = 0.3.
    hook->SetGeom(box->GetGeom(), Vec2(0.25f, 0));
    EXPECT_NEAR(0.3f, hook->m_localAngle, 1e-6f);
    // The local 0.3 stays and the world angle follows the shape: 1.2 + 0.3 = 1.5.
    box->GetGeom()->SetAngle(1.2f);
    EXPECT_NEAR(1.5f, Rotation(*hook), 1e-6f) << "turned with its shape";
    EXPECT_NEAR(std::cos(1.2f) * 0.25f, hook->GetPos().x, 1e-6f);

    // Carried over: the world angle from the old shape, the local angle kept without one.
    const auto other = MakeTurnedBox(-1);
    hook->SetGeom(physics::GeomPtr(), Vec2(3, 4));
    EXPECT_NEAR(0.3f, hook->m_localAngle, 1e-6f) << "no shape: the local angle stays";
    EXPECT_EQ(Vec2(3, 4), hook->m_localPos);
    EXPECT_FALSE(hook->GetGeom());
    // The world angle of 1.5 is what survives. Had the local 0.3 been applied to the new shape at
    // -1, the angle would be -0.7.
    hook->SetGeom(other->GetGeom(), Vec2(0, 0));
    EXPECT_NEAR(1.5f, hook->GetAngle(), 1e-6f);
}

TEST_F(HookEntityTest, ReadingTakesSizeInAnyCaseAndRotationAsTheWorldAngle)
{
    const auto box = MakeTurnedBox(0.25f);
    const ProbeHookPtr hook = Probe();
    // Attached without a rotation having been read, so the world angle is 0 and the local one
    // -0.25.
    hook->SetGeom(box->GetGeom(), Vec2(0, 0));
    {
        script::ReflectedSerializer nothing;
        hook->Deserialize(nothing);
    }
    EXPECT_FLOAT_EQ(0.2f, hook->m_size.Get()) << "no keys: nothing changes";
    EXPECT_NEAR(0, hook->GetAngle(), 1e-6f) << "a new hook's world angle";
    Read(*hook, "SIZE", 0.7f);
    EXPECT_FLOAT_EQ(0.7f, hook->m_size.Get());
    // Stored relative to the shape at 0.25, hence 0.75.
    Read(*hook, "rotation", 1);
    EXPECT_NEAR(0.75f, hook->m_localAngle, 1e-6f);
    EXPECT_NEAR(1, hook->GetAngle(), 1e-6f);

    // "size" is written even at its default, "rotation" as the world angle.
    const ProbeHookPtr fresh = Probe();
    fresh->SetGeom(box->GetGeom(), Vec2(0, 0));
    script::ReflectedSerializer written;
    fresh->Serialize(written);
    ASSERT_TRUE(written.Has("size"));
    EXPECT_FLOAT_EQ(0.2f, written.Get<float>("size"));
    // The local angle is -0.25 here, so writing that one by mistake would show.
    EXPECT_NEAR(0, written.Get<float>("rotation"), 1e-6f) << "the world angle, not the local";
}

TEST_F(HookEntityTest, ADetachedHookWritesNoAngleAndHasNoPoint)
{
    const ProbeHookPtr hook = Probe();
    EXPECT_TRUE(std::isnan(Rotation(*hook)));
    math::Vec2List points;
    hook->AddPoints(points);
    // A detached hook still adds one point, with NaN coordinates, so code that collects points has
    // to cope with it.
    ASSERT_EQ(1u, points.size());
    EXPECT_TRUE(std::isnan(points[0].x) && std::isnan(points[0].y));
    EXPECT_FALSE(hook->IsAlive());
}

// The move keeps the pose itself and pins the hook again where it ends.
TEST_F(HookEntityTest, AMovedHookHangsOnWhatLiesUnderItsNewPoint)
{
    const auto start = MakeTurnedBox(0.2f);
    // Centre 10 and width 2, so it covers 9 to 11 in x and the later move to 10.5 lands on it.
    const auto target = MakeBox(Vec2(10, 0), Vec2(2, 2));
    m_scene.AddEntity(start);
    m_scene.AddEntity(target);
    const ProbeHookPtr hook = Probe();
    hook->SetGeom(start->GetGeom(), Vec2(0, 0));
    m_scene.AddEntity(hook);

    EXPECT_NEAR(-0.2f, hook->m_localAngle, 1e-6f) << "a new hook's world angle is 0";
    hook->BeginTransform();
    // Were the angle still taken from the shape, it would now be 2 - 0.2 = 1.8 and not 0.
    start->GetGeom()->SetAngle(2);
    EXPECT_NEAR(0, hook->GetAngle(), 1e-6f) << "the stored pose rules during a move";
    // The arguments are cosine, sine and the two offsets: a turn by 0.5 and a shift by 10.5 in x.
    hook->Transform(math::TMat2D<float>(std::cos(0.5f), std::sin(0.5f), 10.5f, 0));
    EXPECT_NEAR(10.5f, hook->GetPos().x, 1e-5f);
    hook->EndTransform();
    EXPECT_EQ(target->GetGeom(), hook->GetGeom());
    // 10.5 less the target's centre at 10. The target is not turned, so the local angle equals the
    // world's 0.5.
    EXPECT_NEAR(0.5f, hook->m_localPos.x, 1e-5f);
    EXPECT_NEAR(0.5f, hook->GetAngle(), 1e-6f) << "the angle it was given";

    // Onto empty background: the world geometry, on which a pen does not live.
    hook->BeginTransform();
    // No turn and a shift by 50, far beyond the target's right edge at 11.
    hook->Transform(math::TMat2D<float>(1, 0, 50, 0));
    hook->EndTransform();
    EXPECT_EQ(m_sim.GetWorldGeom().Get(), hook->GetGeom().Get());
    EXPECT_FALSE(hook->IsAlive());
}

TEST_F(HookEntityTest, AttachingTakesTheTopShapeBelowTheHook)
{
    const auto low = MakeBox(Vec2(0, 0), Vec2(2, 2));
    const auto high = MakeTurnedBox(0.5f, 2);
    m_scene.AddEntity(low);
    m_scene.AddEntity(high);
    const ProbeHookPtr hook = Probe();
    // The hook's depth is the upper limit of the search. Half a unit under the high shape it rules
    // that one out, though both shapes cover the point.
    hook->SetZDepth(high->GetZDepth() - 0.5f);
    hook->AttachAt(Vec2(0.5f, 0));
    EXPECT_EQ(low->GetGeom(), hook->GetGeom()) << "the shape above the hook is passed over";
    EXPECT_NEAR(0.5f, hook->m_localPos.x, 1e-6f);
    // With an infinite depth no shape lies above the hook, so the topmost one wins.
    hook->SetZDepth(math::REAL_INFINITY);
    hook->AttachAt(Vec2(0, 0.5f));
    EXPECT_EQ(high->GetGeom(), hook->GetGeom());
    // The point (0, 0.5) turned back by the shape's 0.5 has the local x of 0.5 * sin(0.5), about
    // 0.24.
    EXPECT_NEAR(0.5f * std::sin(0.5f), hook->m_localPos.x, 1e-6f);
}

TEST_F(HookEntityTest, CopyingTakesTheOtherHooksWorldAngle)
{
    const auto box = MakeTurnedBox(0.2f);
    const auto otherBox = MakeTurnedBox(1);
    m_scene.AddEntity(box);
    const ProbeHookPtr source = Probe();
    source->SetGeom(box->GetGeom(), Vec2(0, 0));
    m_scene.AddEntity(source);
    source->BeginTransform();
    source->Transform(math::TMat2D<float>(std::cos(0.4f), std::sin(0.4f), 0, 0));
    // Turned during the move, so the angle worked out from the shape would be 3 - 0.2 = 2.8, while
    // the stored one is 0.4.
    box->GetGeom()->SetAngle(3);
    const ProbeHookPtr copy = Probe();
    copy->SetGeom(otherBox->GetGeom(), Vec2(0, 0));
    copy->CopyProperties(source.Get());
    EXPECT_NEAR(0.4f, copy->GetAngle(), 1e-6f) << "the stored angle of the moving hook";
    // The copy hangs on its own shape at 1, so the angle it takes over becomes 0.4 - 1 = -0.6
    // locally.
    EXPECT_NEAR(-0.6f, copy->m_localAngle, 1e-6f);

    // From an entity that is no hook, only the entity part.
    copy->CopyProperties(box.Get());
    EXPECT_NEAR(0.4f, copy->GetAngle(), 1e-6f);
    source->EndTransform();
}

TEST_F(HookEntityTest, HooksAreNeverCulledAndPutNothingIntoTheSimulation)
{
    const auto box = MakeBox(Vec2(0, 0));
    m_scene.AddEntity(box);
    const util::SharedPtr<app::LaserPenEntity> laser(new app::LaserPenEntity(0.1f));
    laser->SetGeom(box->GetGeom(), Vec2(0, 0));
    // The hook sits at the origin and the box is 50 away, yet the answer is yes, so the hook is
    // kept whatever the view shows.
    EXPECT_TRUE(laser->IntersectsBox(math::BoundingBox2(Vec2(50, 50), Vec2(51, 51))));
    // Counts taken beforehand are compared and not fixed numbers, so what the fixture itself puts
    // into the simulation does not matter.
    const size_t bodies = m_sim.GetBodyCount();
    const size_t listeners = m_sim.m_postIntListeners.size();
    laser->AddToSimulation();
    laser->RemoveFromSimulation();
    EXPECT_EQ(bodies, m_sim.GetBodyCount());
    EXPECT_EQ(listeners, m_sim.m_postIntListeners.size());
}

// The rows fit 1 + saturation * (0.2 * hue / 360 - 0.1). For hue 359 that is 1 + 0.1994444 - 0.1 =
// 1.0994444, and half saturation at hue 0 gives 1 - 0.05 = 0.95.
TEST(DispersionFactorTest, HueSpreadsTheFactorBySaturation)
{
    const struct
    {
        const char* name;
        // Hue is in degrees and is not wrapped: 0 and 360 are the same red but give 0.9 and 1.1.
        // Without saturation the hue has no effect.
        float hue, saturation;
        float factor;
    } rows[] = {
        {"red", 0, 1, 0.9f},
        {"cyan", 180, 1, 1.0f},
        {"red again", 360, 1, 1.1f},
        {"nearly 360", 359, 1, 1.0994444f},
        {"grey", 0, 0, 1},
        {"grey, 300", 300, 0, 1},
        {"half saturated", 0, 0.5f, 0.95f},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(row.factor, app::GetDispersionFactor(math::Vec3(row.hue, row.saturation, 0.5f)),
                    1e-6f)
            << row.name;
}

} // namespace
} // namespace apptest
