/*
 * Checks how a TracerEntity records its trail, where the trail breaks, and how the pen is drawn,
 * cloned, compared and tested against shapes. Most recording tests drive it by hand: they move the
 * box that carries the pen, set the simulation's time, call RecordTrailPoint and then read m_trail
 * and m_lastStepTime directly. One test lets a simulation step do the recording through the shared
 * listener. Recording depends on m_running, so those tests switch it on first and the fixture
 * resets it afterwards.
 */
#include "app/entities/TracerEntity.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/EntityDrawInfo.h"
#include "app/entities/LaserPenEntity.h"
#include "physics/body/WorldGeom.h"
#include "rendering/GLTestHelpers.h"

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

using app::TracerEntity;
using math::Vec2;

class TracerEntityTest : public SceneTest
{
protected:
    // The box spans -2 to 2 on both axes. It is not in the scene until a test adds it, and direct
    // calls to RecordTrailPoint work without that.
    TracerEntityTest() : m_box(MakeBox(Vec2(0, 0), Vec2(4, 4))) {}
    // Undoes what a test set, so that its running state does not carry over.
    ~TracerEntityTest() override { m_sim.m_running->ResetToDefault(); }

    // A pen of size 1 at the centre of the test's box.
    app::TracerEntityPtr Pen() const
    {
        const app::TracerEntityPtr pen(new TracerEntity(1));
        pen->SetGeom(m_box->GetGeom(), Vec2(0, 0));
        return pen;
    }
    // The pen's box moved to x, then one recording step at the time.
    void Record(TracerEntity& pen, double time, float x)
    {
        // The pen sits at the box's centre, so x alone decides where the point lands. The time has
        // to be set before the call, because the step takes it from the simulation.
        m_box->GetGeom()->SetTransform(physics::Transform(1, 0, x, 0), 0);
        m_sim.m_time = time;
        pen.RecordTrailPoint();
    }
    static std::vector<float> TrailX(const TracerEntity& pen)
    {
        std::vector<float> xs;
        for (const TracerEntity::TrailPoint& point : pen.m_trail)
            xs.push_back(point.position.x);
        return xs;
    }
    static float Pixel() { return app::App::GetInstance()->GetPixelSize(); }
    // The distance within which the newest point replaces the one before for a pen of size 1.
    static float Merge() { return std::min(0.1f, 0.1f * app::App::GetInstance()->GetCentimeter()); }

    util::SharedPtr<app::BoxEntity> m_box;
};

TEST_F(TracerEntityTest, RecordingAddsPointsOnlyWhileRunningAndMoving)
{
    struct Step
    {
        double time;
        float x;
    };
    const float far = 1;
    const struct
    {
        const char* name;
        bool running;
        std::vector<Step> steps;
        // The expected x values, oldest first. Replacement comes one step late: the point at 0.75
        // of the merge distance is recorded at first, and gives way only when the pen reaches 1,
        // which leaves 0 and 1.
        std::vector<float> trail;
        // The time moves on even when no point is added: the pen that moved less than a pixel
        // keeps one point but ends at 2. Only the stopped pen stays at 0.
        double lastStepTime;
    } rows[] = {
        {"stopped", false, {{1, 0}, {2, far}}, {}, 0},
        {"moved less than a pixel", true, {{1, 0}, {2, 0.5f * Pixel()}}, {0}, 2},
        {"moved more", true, {{1, 0}, {2, 2 * Pixel()}}, {0, 2 * Pixel()}, 2},
        {"600 s old: kept", true, {{0, 0}, {600, far}}, {0, far}, 600},
        {"older than 600 s: dropped", true, {{0, 0}, {600.5, far}}, {far}, 600.5},
        {"a newest point within the merge distance of the one before is replaced",
         true,
         {{1, 0}, {2, 0.75f * Merge()}, {3, far}},
         {0, far},
         3},
        {"one beyond it is kept",
         true,
         {{1, 0}, {2, 1.5f * Merge()}, {3, far}},
         {0, 1.5f * Merge(), far},
         3},
    };
    // With a larger pixel the step to 0.75 of the merge distance would add no point, and the
    // replacement row would pass without replacing anything.
    ASSERT_LT(Pixel(), 0.75f * Merge()) << "the rows need a pixel below the merge distance";
    for (const auto& row : rows)
    {
        // The rows share one simulation, so the clock goes back before the new pen is made.
        m_sim.m_time = 0;
        const app::TracerEntityPtr pen = Pen();
        m_sim.m_running = row.running;
        for (const Step& step : row.steps)
            Record(*pen, step.time, step.x);
        const std::vector<float> trail = TrailX(*pen);
        ASSERT_EQ(row.trail.size(), trail.size()) << row.name;
        for (size_t i = 0; i < trail.size(); ++i)
            EXPECT_NEAR(row.trail[i], trail[i], 1e-6f) << row.name << ", point " << i;
        EXPECT_EQ(row.lastStepTime, pen->m_lastStepTime) << row.name;
    }
}

TEST_F(TracerEntityTest, AFullTrailTakesOneMorePointThenDropsTheOldestPerAppend)
{
    const app::TracerEntityPtr pen = Pen();
    m_sim.m_running = true;
    // Fills the trail directly with x = 0, -1, -2 and so on, front first. Their time equals that
    // of the later steps, so none is dropped for its age and only the limit on the count is at
    // work.
    for (size_t i = 0; i < TracerEntity::kMaxTrailPoints; ++i)
        pen->m_trail.push_back({10, Vec2(-float(i), 5), Vec2(0, 0)});
    Record(*pen, 10, 1);
    EXPECT_EQ(TracerEntity::kMaxTrailPoints + 1, pen->m_trail.size()) << "none lost";
    EXPECT_EQ(0, pen->m_trail.front().position.x);
    // The trail now holds one more than kMaxTrailPoints. From here an append takes one off the
    // front, so the size stays the same and x = -1 becomes the oldest.
    Record(*pen, 10, 2);
    EXPECT_EQ(TracerEntity::kMaxTrailPoints + 1, pen->m_trail.size());
    EXPECT_EQ(-1, pen->m_trail.front().position.x) << "the oldest went for the new one";
    EXPECT_EQ(2, pen->m_trail.back().position.x);
}

// Each point faces across the chord through its neighbours; the newest across the last step.
TEST_F(TracerEntityTest, NormalsComeFromTheNeighboursAndStopAtAGap)
{
    const app::TracerEntityPtr pen(new TracerEntity(1));
    m_sim.m_running = true;
    // Like Record, but with both coordinates, because the normals need steps in two directions.
    const auto put = [&](Vec2 p, double time)
    {
        m_box->GetGeom()->SetTransform(physics::Transform(1, 0, p.x, p.y), 0);
        m_sim.m_time = time;
        pen->RecordTrailPoint();
    };
    pen->SetGeom(m_box->GetGeom(), Vec2(0, 0));
    put(Vec2(0, 0), 1);
    EXPECT_EQ(Vec2(0, 0), pen->m_trail[0].normal) << "alone: not known";
    put(Vec2(1, 0), 2);
    // A normal is the direction turned a quarter to the left: the step along (1, 0) gives (0, 1).
    // The first point had no direction until now and is filled in afterwards.
    EXPECT_EQ(Vec2(0, 1), pen->m_trail[0].normal) << "the first takes the second's";
    EXPECT_EQ(Vec2(0, 1), pen->m_trail[1].normal);
    put(Vec2(1, 1), 3);
    EXPECT_EQ(Vec2(0, 1), pen->m_trail[0].normal);
    // The third point changes the normal of the second: the chord from (0, 0) to (1, 1), turned
    // left, gives (-1, 1) / sqrt(2).
    EXPECT_NEAR(-std::sqrt(0.5f), pen->m_trail[1].normal.x, 1e-6f) << "the chord across it";
    EXPECT_NEAR(std::sqrt(0.5f), pen->m_trail[1].normal.y, 1e-6f);
    EXPECT_EQ(Vec2(-1, 0), pen->m_trail[2].normal);

    pen->BreakTrail();
    // A gap is a point whose position is NaN. This second call finds one at the end already and
    // adds nothing.
    pen->BreakTrail();
    ASSERT_EQ(4u, pen->m_trail.size()) << "one gap, not two";
    EXPECT_TRUE(std::isnan(pen->m_trail[3].position.x));
    EXPECT_EQ(3, pen->m_trail[3].time);
    put(Vec2(5, 5), 4);
    ASSERT_EQ(5u, pen->m_trail.size());
    EXPECT_EQ(Vec2(0, 0), pen->m_trail[4].normal) << "after a gap: not known";

    const app::TracerEntityPtr empty(new TracerEntity(1));
    empty->BreakTrail();
    EXPECT_TRUE(empty->m_trail.empty()) << "no gap before the first point";
}

// Back where it was two points ago: the point between goes, and the new one would face
// across a chord of no length.
TEST_F(TracerEntityTest, APenBackOnItsPointBeforeLastGetsNoBrokenNormal)
{
    const app::TracerEntityPtr pen = Pen();
    m_sim.m_running = true;
    Record(*pen, 1, 0);
    // Longer than a pixel, so it is recorded, but within the merge distance, so the next step
    // replaces it. That step lands exactly on the first point, and dividing by the length of the
    // chord between them would give NaN.
    Record(*pen, 2, 0.75f * Merge());
    Record(*pen, 3, 0);
    ASSERT_EQ(2u, pen->m_trail.size());
    EXPECT_EQ(pen->m_trail[0].position, pen->m_trail[1].position);
    for (const TracerEntity::TrailPoint& point : pen->m_trail)
        EXPECT_TRUE(math::IsFinite(point.normal)) << point.normal;
}

// With no shape to take a position from, the step stores a NaN point. Unlike repeated BreakTrail
// calls, these are not folded into one, so three steps leave three.
TEST_F(TracerEntityTest, APenOnNothingRecordsAGapAtEveryRunningStep)
{
    const app::TracerEntityPtr pen(new TracerEntity(1));
    m_sim.m_running = true;
    for (double time : {1.0, 2.0, 3.0})
    {
        m_sim.m_time = time;
        pen->RecordTrailPoint();
    }
    ASSERT_EQ(3u, pen->m_trail.size());
    for (const TracerEntity::TrailPoint& point : pen->m_trail)
        EXPECT_TRUE(std::isnan(point.position.x));
    EXPECT_FALSE(pen->HitTest(Vec2(0, 0)));
}

TEST_F(TracerEntityTest, OneSharedListenerRecordsForEveryLivePen)
{
    m_scene.AddEntity(m_box);
    const app::TracerEntityPtr inScene = Pen();
    const app::TracerEntityPtr outside = Pen();
    m_scene.AddEntity(inScene);
    // Counted after the first pen entered the scene, so its registration is already included and
    // another one would show as a change.
    const size_t listeners = m_sim.m_postIntListeners.size();
    const app::TracerEntityPtr second = Pen();
    m_scene.AddEntity(second);
    second->RemoveFromSimulation();
    EXPECT_EQ(listeners, m_sim.m_postIntListeners.size()) << "registered once, never taken out";
    m_sim.m_running = true;
    const double stepStart = m_sim.m_time;
    m_sim.SingleStep();
    EXPECT_EQ(1u, inScene->m_trail.size());
    EXPECT_EQ(1u, outside->m_trail.size()) << "live, though not in the scene";
    EXPECT_EQ(stepStart, outside->m_lastStepTime) << "the time the step started from";
}

TEST_F(TracerEntityTest, APenLivesOnAShapeInTheSimulationButNotOnTheWorld)
{
    m_scene.AddEntity(m_box);
    const app::TracerEntityPtr onBox = Pen();
    EXPECT_TRUE(onBox->IsAlive());
    const app::TracerEntityPtr onWorld(new TracerEntity(1));
    onWorld->SetGeom(m_sim.GetWorldGeom(), Vec2(0, 0));
    EXPECT_FALSE(onWorld->IsAlive());
}

TEST_F(TracerEntityTest, AClonesKeepsTheLookButNotTheTrailOrShape)
{
    const app::TracerEntityPtr pen = Pen();
    math::Vec4 color(0, 0.5f, 1, 0.75f);
    pen->SetColor(color);
    pen->m_size = 0.3f;
    pen->m_fadeTime = 4.0f;
    // Together with the shape from Pen(), this gives the original something to leave out, so the
    // clone's empty trail and null shape mean something.
    pen->m_trail.push_back({1, Vec2(0, 0), Vec2(0, 1)});
    const auto clone = util::SharedPtrDynamicCast<TracerEntity>(pen->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(color, clone->GetColor());
    EXPECT_FLOAT_EQ(0.3f, clone->m_size.Get());
    EXPECT_FLOAT_EQ(4, clone->m_fadeTime.Get());
    EXPECT_TRUE(clone->m_trail.empty());
    EXPECT_FALSE(clone->GetGeom());
}

TEST_F(TracerEntityTest, LikenessComparesTheHookKindAndFadeTime)
{
    // One colour on every entity keeps colour differences out of the scores.
    math::Vec4 red(1, 0, 0, 1);
    const auto made = [&](float fadeTime)
    {
        const app::TracerEntityPtr pen(new TracerEntity(1));
        pen->SetColor(red);
        pen->m_fadeTime = fadeTime;
        return pen;
    };
    const util::SharedPtr<app::LaserPenEntity> laser(new app::LaserPenEntity(1));
    laser->SetColor(red);
    m_box->SetColor(red);
    const struct
    {
        const char* name;
        app::EntityPtr entity;
        app::EntityPtr other;
        // 0 means alike. NaN fade times count as different because NaN is not equal to itself. A
        // box scores 20000 against a pen, twice as much as a laser pen does.
        unsigned score;
    } rows[] = {
        {"equal pens", made(1.5f), made(1.5f), 0},
        {"another fade time", made(1.5f), made(2), 1},
        {"NaN fade times", made(math::NaN()), made(math::NaN()), 1},
        {"a laser pen against a pen: the hook level adds nothing, the laser level 10000", laser,
         made(1), 10000},
        {"a pen against a laser pen", made(1), laser, 10000},
        {"a pen against a box", made(1), m_box, 20000},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.score, row.entity->Similarity(row.other.Get())) << row.name;
}

TEST_F(TracerEntityTest, StrokesAndContainmentUseThePensDisc)
{
    const app::TracerEntityPtr pen = Pen();
    physics::PolygonMesh::SegmentList through;
    through.push_back({Vec2(-1, 0), Vec2(1, 0)});
    physics::PolygonMesh::SegmentList beside;
    // The size is a diameter: a pen of size 1 reaches 0.5 from its centre, so a line at 0.6 misses
    // it.
    beside.push_back({Vec2(-1, 0.6f), Vec2(1, 0.6f)});
    EXPECT_TRUE(pen->IntersectsLines(through));
    EXPECT_FALSE(pen->IntersectsLines(beside));
    EXPECT_TRUE(pen->IsInsideShape(*m_box->GetGeom()));
    // The radius is now 2.25, while the box reaches only 2 from its centre.
    pen->m_size = 4.5f;
    EXPECT_FALSE(pen->IsInsideShape(*m_box->GetGeom()));
}

// The ribbon from the newest point back: alpha 1 - age / fadeTime, the first point past
// fading still emitted, then the strip ends.
TEST_F(TracerEntityTest, TheTailFadesWithAgeAndEndsAfterTheFirstFadedPoint)
{
    const app::TracerEntityPtr pen = Pen();
    math::Vec4 color(1, 0, 0, 0.8f);
    pen->SetColor(color);
    pen->m_lastStepTime = 10;
    // Stored oldest first, with ages 3, 2, 1.5, 0.75 and 0 at time 10. The ribbon is drawn the
    // other way round.
    for (double time : {7.0, 8.0, 8.5, 9.25, 10.0})
        pen->m_trail.push_back({time, Vec2(float(time), 0), Vec2(0, 1)});
    const struct
    {
        const char* name;
        int mode;
        float fadeTime;
        // The expected alphas, newest first, scaled by the colour's 0.8. With a fade time of 1.5,
        // age 0.75 gives 0.4 and age 1.5 gives exactly 0, which does not end the strip. Age 2
        // gives -0.8 / 3 and is the last one out, so age 3 is never emitted.
        std::vector<float> alphas;
    } rows[] = {
        {"a frame", 0, 1.5f, {0.8f, 0.4f, 0, -0.8f / 3}},
        {"a preview under a transform", 1, 1.5f, {0.8f, 0.4f, 0, -0.8f / 3}},
        {"clone copies", 2, 1.5f, {}},
        {"extra entities", 3, 1.5f, {}},
        {"no fade time", 0, 0, {}},
        {"a long fade time reaches the oldest", 0, 4, {0.8f, 0.65f, 0.5f, 0.4f, 0.2f}},
    };
    for (const auto& row : rows)
    {
        pen->m_fadeTime = row.fadeTime;
        app::EntityDrawInfo info;
        info.useShaders = false;
        info.mode = row.mode;
        renderingtest::GLRecorder recorder;
        pen->Draw(info);
        std::vector<float> alphas;
        int stripVertices = 0;
        bool inStrip = false;
        for (const std::string& call : recorder.Calls())
        {
            std::istringstream words(call);
            std::string name;
            words >> name;
            // 5 is GL_TRIANGLE_STRIP. Colours and vertices outside such a strip are ignored, so
            // whatever else the pen draws does not disturb the counts.
            if (call == "Begin 5")
                inStrip = true;
            else if (name == "End")
                inStrip = false;
            else if (inStrip && name == "Vertex2f")
                ++stripVertices;
            else if (inStrip && name == "Color4fv")
            {
                float r, g, b, a;
                words >> r >> g >> b >> a;
                alphas.push_back(a);
            }
        }
        ASSERT_EQ(row.alphas.size(), alphas.size()) << row.name;
        for (size_t i = 0; i < alphas.size(); ++i)
            EXPECT_NEAR(row.alphas[i], alphas[i], 1e-5f) << row.name << ", point " << i;
        // Each point puts out one colour and two vertices, one for either edge of the ribbon.
        EXPECT_EQ(int(2 * row.alphas.size()), stripVertices) << row.name;
    }
}

} // namespace
} // namespace apptest
