#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/LaserHeap.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/LaserSink.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

using app::LaserInfo;
using app::LaserSegment;
using math::Vec2;
using math::Vec3;
using math::Vec4;

const float kDegree = math::kPi / 180;

// Keeps every traced segment in the order traced.
class RecordingSink : public app::LaserSink
{
public:
    void Add(const LaserSegment& segment) override { segments.push_back(segment); }
    std::vector<LaserSegment> segments;
};

Vec2 AtAngle(float degrees)
{
    return Vec2(std::cos(degrees * kDegree), std::sin(degrees * kDegree));
}

// The mean of the s and p reflectances by the Fresnel equations, for an angle below the
// critical one.
float ClosedFormReflectance(float n1, float n2, float incidence)
{
    const float cosI = std::cos(incidence), sinT = n1 / n2 * std::sin(incidence);
    const float cosT = std::sqrt(1 - sinT * sinT);
    const float rs = (n1 * cosI - n2 * cosT) / (n1 * cosI + n2 * cosT);
    const float rp = (n1 * cosT - n2 * cosI) / (n1 * cosT + n2 * cosI);
    return (rs * rs + rp * rp) / 2;
}

// A beam in the plane, the pen unattached: the tests hand the muzzle and direction.
class LaserTraceTest : public SceneTest
{
protected:
    LaserTraceTest() : m_pen(new app::LaserPenEntity(1))
    {
        Vec4 cyan(0, 1, 1, 1);
        m_pen->SetColor(cyan);
    }
    ~LaserTraceTest() override
    {
        m_sim.m_gravitySwitch->ResetToDefault();
        m_sim.m_gravity = m_savedGravity;
        m_sim.m_timeDelta->ResetToDefault();
        app::App::GetInstance()->GetSceneDrawer().Update();
    }

    std::vector<LaserSegment> Trace(const Vec2& origin = Vec2(0, 0),
                                    const Vec2& direction = Vec2(1, 0), float width = 0.1f)
    {
        RecordingSink sink;
        m_pen->TraceLaser(origin, direction, width, m_pen->m_fadeDist.Get(), sink);
        return sink.segments;
    }
    // A box of glass in the scene and the simulation, of the given opacity.
    util::SharedPtr<app::BoxEntity> Glass(Vec2 center, Vec2 size, float alpha)
    {
        const auto box = AddedBox(center, size);
        Vec4 color(1, 1, 1, alpha);
        box->SetColor(color);
        return box;
    }
    // The segments that start where the first one ended: the parts a surface split off.
    static std::vector<LaserSegment> AtFirstSurface(const std::vector<LaserSegment>& segments)
    {
        std::vector<LaserSegment> parts;
        for (const LaserSegment& segment : segments)
            if (std::fabs(segment.ray.distance - segments.at(0).length) < 1e-4f)
                parts.push_back(segment);
        return parts;
    }

    app::LaserPenEntityPtr m_pen;
    Vec2 m_savedGravity = m_sim.m_gravity;
    testsupport::LogCapture m_log;
};

// A segment from the muzzle to the fade distance, its light falling to nothing.
TEST_F(LaserTraceTest, InEmptySpaceOneSegmentRunsTheFadeDistance)
{
    const std::vector<LaserSegment> segments = Trace();
    ASSERT_EQ(1u, segments.size());
    const LaserSegment& only = segments[0];
    EXPECT_FLOAT_EQ(25, only.length);
    EXPECT_EQ(Vec2(25, 0), only.end);
    EXPECT_FLOAT_EQ(1, only.startAlpha);
    EXPECT_FLOAT_EQ(0, only.endAlpha);
    EXPECT_EQ(Vec3(0, 1, 1), only.rgb);
    EXPECT_NEAR(0.1f, std::fabs(only.qA.y - only.qB.y), 1e-6f) << "as wide at the end";
}

// Head-on into glass: 4 % comes back; what goes on is what the glass lets through.
TEST_F(LaserTraceTest, HeadOnGlassReflectsFourPercentAndPassesTheRestByItsOpacity)
{
    const struct
    {
        const char* name;
        float alpha;
        bool refracted;
    } rows[] = {
        {"opaque", 1, false},
        {"clear", 0, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto glass = Glass(Vec2(5, 0), Vec2(2, 2), row.alpha);
        const std::vector<LaserSegment> segments = Trace();
        ASSERT_FALSE(segments.empty());
        EXPECT_NEAR(4, segments[0].length, 1e-5f);
        const std::vector<LaserSegment> parts = AtFirstSurface(segments);
        ASSERT_EQ(row.refracted ? 2u : 1u, parts.size());
        for (const LaserSegment& part : parts)
        {
            const bool back = part.ray.direction.x < 0;
            EXPECT_NEAR(back ? 0.04f : 0.96f, part.ray.hsv.z, 1e-5f) << (back ? "back" : "on");
            EXPECT_FLOAT_EQ(back ? 1 : 1.5f, part.ray.refractiveIndex);
            EXPECT_NEAR(0, part.ray.direction.y, 1e-6f) << "unbent";
        }
        m_scene.RemoveEntity(glass);
    }
}

// Reflection and refraction of one saturated component against the closed forms: the
// reflected share, the refracted direction by Snell's law with the colour's own index, and
// none beyond the critical angle.
TEST_F(LaserTraceTest, TraceRayFollowsFresnelSnellAndTheCriticalAngle)
{
    const float nothing = -1;
    const struct
    {
        const char* name;
        float from;
        float to;
        float hue;
        float incidence;
        // The refracted direction's angle from the inward normal; nothing when none.
        float refractedAngle;
    } rows[] = {
        {"0 degrees", 1, 1.5f, 180, 0, 0},
        {"45 degrees", 1, 1.5f, 180, 45, std::asin(std::sin(45 * kDegree) / 1.5f)},
        {"Brewster's angle", 1, 1.5f, 180, 56.31f, std::asin(std::sin(56.31f * kDegree) / 1.5f)},
        {"60 degrees", 1, 1.5f, 180, 60, std::asin(std::sin(60 * kDegree) / 1.5f)},
        {"red sees 1.45", 1, 1.5f, 0, 45, std::asin(std::sin(45 * kDegree) / 1.45f)},
        {"inside glass below 41.8 degrees", 1.5f, 1, 180, 41.5f,
         std::asin(1.5f * std::sin(41.5f * kDegree))},
        {"inside glass beyond 41.8 degrees", 1.5f, 1, 180, 42, nothing},
        {"water below 48.75 degrees", 1.33f, 1, 180, 48.5f,
         std::asin(1.33f * std::sin(48.5f * kDegree))},
        {"water beyond 48.75 degrees", 1.33f, 1, 180, 49, nothing},
    };
    // The surface y = 0 with its normal up, met from above.
    const Vec2 normal(0, 1);
    for (const auto& row : rows)
    {
        LaserInfo incident{};
        incident.direction =
            Vec2(std::sin(row.incidence * kDegree), -std::cos(row.incidence * kDegree));
        incident.hsv = Vec3(row.hue, 1, 1);
        incident.refractiveIndex = row.from;
        app::LaserHeap heap;
        app::LaserPenEntity::TraceRay(heap, Vec2(-1, 0), Vec2(1, 0), incident, row.to,
                                      Vec4(1, 1, 1, 0), normal, incident.hsv, Vec2(0, 0), 2);
        LaserInfo reflected{}, refracted{};
        bool hasRefracted = false;
        while (!heap.Empty())
        {
            const LaserInfo part = heap.Pop();
            if (part.direction.y > 0)
                reflected = part;
            else
            {
                refracted = part;
                hasRefracted = true;
            }
        }
        EXPECT_NEAR(incident.direction.x, reflected.direction.x, 1e-6f) << row.name;
        EXPECT_NEAR(-incident.direction.y, reflected.direction.y, 1e-6f) << row.name;
        EXPECT_FLOAT_EQ(2, reflected.distance) << row.name;
        EXPECT_GT(reflected.origin.y, 0) << row.name << ": the reflected part starts outside";
        if (row.refractedAngle == nothing)
        {
            EXPECT_FALSE(hasRefracted) << row.name;
            EXPECT_FLOAT_EQ(1, reflected.hsv.z) << row.name << ": all of it comes back";
            continue;
        }
        ASSERT_TRUE(hasRefracted) << row.name;
        const float n1 = row.from, n2 = row.hue == 0 ? 1.45f : row.to;
        const float r = ClosedFormReflectance(n1, n2, row.incidence * kDegree);
        EXPECT_NEAR(r, reflected.hsv.z, 1e-5f) << row.name;
        EXPECT_NEAR(1 - r, refracted.hsv.z, 1e-5f) << row.name;
        EXPECT_NEAR(std::sin(row.refractedAngle), refracted.direction.x, 1e-5f) << row.name;
        EXPECT_LT(refracted.origin.y, 0) << row.name << ": the refracted part starts inside";
        EXPECT_FLOAT_EQ(row.to, refracted.refractiveIndex) << row.name;
    }
}

// The split at a surface by saturation: white into twelve pure hues of full value, half
// saturated into its own hue at half value and the rainbow within 300 degrees of it.
TEST_F(LaserTraceTest, LightThatIsNotSaturatedSplitsIntoARainbowAtASurface)
{
    const auto glass = Glass(Vec2(5, 0), Vec2(2, 2), 0);
    const struct
    {
        const char* name;
        Vec4 color;
        // Hue and value of each component; reflected and refracted add up to it.
        std::vector<std::pair<float, float>> components;
    } rows[] = {
        {"white",
         Vec4(1, 1, 1, 1),
         {{15, 1},
          {45, 1},
          {75, 1},
          {105, 1},
          {135, 1},
          {165, 1},
          {195, 1},
          {225, 1},
          {255, 1},
          {285, 1},
          {315, 1},
          {345, 1}}},
        {"half saturated red", Vec4(1, 0.5f, 0.5f, 1), {{0, 0.5f}}},
        {"saturated", Vec4(0, 1, 1, 1), {{180, 1}}},
    };
    std::vector<std::pair<float, float>> halfRed = {{0, 0.5f}};
    for (int i = 0; i < 12; ++i)
    {
        const float hue = 15 + 30.0f * i, x = hue / 300;
        if (x < 1)
            halfRed.push_back({hue, 0.5f * (2 * x * x * x - 3 * x * x + 1)});
    }
    for (auto row : rows)
    {
        if (row.components.size() == 1 && row.components[0].first == 0)
            row.components = halfRed;
        m_pen->SetColor(row.color);
        std::map<float, float> found;
        for (const LaserSegment& part : AtFirstSurface(Trace()))
        {
            EXPECT_FLOAT_EQ(1, part.ray.hsv.y) << row.name << ": every component is saturated";
            found[part.ray.hsv.x] += part.ray.hsv.z;
        }
        ASSERT_EQ(row.components.size(), found.size()) << row.name;
        for (const auto& component : row.components)
        {
            ASSERT_TRUE(found.count(component.first)) << row.name << ", hue " << component.first;
            EXPECT_NEAR(component.second, found[component.first], 1e-5f)
                << row.name << ", hue " << component.first;
        }
    }
    m_scene.RemoveEntity(glass);
}

// What the pen's own settings let the beam meet, and where it starts.
TEST_F(LaserTraceTest, ThePenSettingsChooseWhatTheBeamMeets)
{
    const auto glass = Glass(Vec2(5, 0), Vec2(2, 2), 0);
    const struct
    {
        const char* name;
        int maxRays;
        int collideSet;
        bool onlyOne;
        float firstLength;
    } rows[] = {
        {"one ray", 1, 127, true, 4},
        {"no layer", 10000, 0, true, 25},
        {"another layer than the glass's", 10000, 2, true, 25},
        {"the glass's layer", 10000, 1, false, 4},
    };
    for (const auto& row : rows)
    {
        m_pen->m_maxRays = row.maxRays;
        m_pen->m_collideSet = row.collideSet;
        const std::vector<LaserSegment> segments = Trace();
        ASSERT_FALSE(segments.empty()) << row.name;
        EXPECT_EQ(row.onlyOne, segments.size() == 1) << row.name;
        EXPECT_NEAR(row.firstLength, segments[0].length, 1e-5f) << row.name;
    }
    m_scene.RemoveEntity(glass);
}

// A muzzle inside glass starts at its index; leaving the glass divides it back to 1.
TEST_F(LaserTraceTest, AMuzzleInsideGlassStartsAtItsIndex)
{
    const auto glass = Glass(Vec2(0, 0), Vec2(2, 2), 0);
    const std::vector<LaserSegment> segments = Trace();
    ASSERT_FALSE(segments.empty());
    EXPECT_FLOAT_EQ(1.5f, segments[0].ray.refractiveIndex);
    EXPECT_NEAR(1, segments[0].length, 1e-5f);
    std::set<float> indices;
    for (const LaserSegment& part : AtFirstSurface(segments))
        indices.insert(part.ray.refractiveIndex);
    EXPECT_EQ((std::set<float>{1, 1.5f}), indices) << "out at 1, reflected in at 1.5";
    m_scene.RemoveEntity(glass);
}

// Water ahead of the beam, from the water outline: met with "collideWater", passed without.
TEST_F(LaserTraceTest, WaterRefractsUnlessThePenIgnoresIt)
{
    for (float x = 4; x <= 8; x += 0.1f)
        for (float y = -2; y <= 2; y += 0.1f)
            m_sim.AddParticle(MakeParticle(Vec2(x, y)));
    app::App::GetInstance()->GetSceneDrawer().Update();
    for (const bool collideWater : {true, false})
    {
        m_pen->m_collideWater = collideWater;
        const std::vector<LaserSegment> segments = Trace();
        ASSERT_FALSE(segments.empty());
        if (!collideWater)
        {
            EXPECT_FLOAT_EQ(25, segments[0].length) << "water ignored";
            continue;
        }
        EXPECT_NEAR(4, segments[0].length, 0.2f) << "stopped at the water's edge";
        std::set<float> indices;
        for (const LaserSegment& part : AtFirstSurface(segments))
            indices.insert(part.ray.refractiveIndex);
        EXPECT_EQ((std::set<float>{1, 1.33f}), indices) << "the water entered";
    }
    m_pen->m_collideWater = true;
    const std::vector<LaserSegment> inside = Trace(Vec2(6, 0));
    ASSERT_FALSE(inside.empty());
    EXPECT_FLOAT_EQ(1.33f, inside[0].ray.refractiveIndex) << "a muzzle in water";
}

// A finite speed lets gravity bend the beam one short step at a time.
TEST_F(LaserTraceTest, AFiniteVelocityBendsTheBeamInShortSteps)
{
    m_sim.m_gravitySwitch = true;
    m_sim.m_gravity = Vec2(0, -10);
    m_sim.m_timeDelta = 0.01f;
    m_pen->m_velocity = 100;
    m_pen->m_fadeDist = 5;
    const float step = std::min(100 * 0.01f, 0.1f * app::App::GetInstance()->GetCentimeter());
    const std::vector<LaserSegment> segments = Trace();
    ASSERT_LT(2u, segments.size());
    for (const LaserSegment& segment : segments)
        EXPECT_LE(segment.length, step * 1.0001f);
    for (size_t i = 1; i < segments.size(); ++i)
        EXPECT_LT(segments[i].ray.direction.y, segments[i - 1].ray.direction.y + 1e-7f)
            << "turning down, segment " << i;
    EXPECT_LT(segments.back().end.y, 0);
}

// The beam's width across changes on refraction and its brightness with it: entering glass
// at a slant widens it, leaving at a slant narrows it.
TEST_F(LaserTraceTest, ABeamThatNarrowsDrawsBrighter)
{
    const struct
    {
        const char* name;
        Vec2 origin;
        Vec2 direction;
        bool brighter;
    } rows[] = {
        {"into glass at 60 degrees", Vec2(0, 5), AtAngle(-30), false},
        {"out of glass at 30 degrees", Vec2(0, -0.5f), AtAngle(60), true},
    };
    const auto glass = Glass(Vec2(0, -5), Vec2(40, 10), 0);
    for (const auto& row : rows)
    {
        const std::vector<LaserSegment> segments = Trace(row.origin, row.direction);
        bool seen = false;
        for (const LaserSegment& part : AtFirstSurface(segments))
        {
            if (part.ray.refractiveIndex == segments[0].ray.refractiveIndex)
                continue;
            seen = true;
            const float scale = part.startAlpha / ((1 - part.ray.distance / 25) * part.ray.hsv.z);
            EXPECT_EQ(row.brighter, scale > 1.01f) << row.name << ": scale " << scale;
            EXPECT_EQ(!row.brighter, scale < 0.99f) << row.name << ": scale " << scale;
        }
        EXPECT_TRUE(seen) << row.name << ": a refracted part";
    }
    m_scene.RemoveEntity(glass);
}

// A speed that is not above 0 would trace zero-length or backward segments: no beam, and a
// warning once per pen.
TEST_F(LaserTraceTest, AVelocityNotAboveZeroShinesNoBeamAndWarnsOnce)
{
    for (const float velocity : {0.0f, -1.0f, math::NaN()})
    {
        const app::LaserPenEntityPtr pen(new app::LaserPenEntity(1));
        pen->m_velocity = velocity;
        m_log.Clear();
        for (int drawing = 0; drawing < 2; ++drawing)
        {
            RecordingSink sink;
            pen->TraceLaser(Vec2(0, 0), Vec2(1, 0), 0.1f, 25, sink);
            EXPECT_TRUE(sink.segments.empty()) << velocity;
        }
        size_t warnings = 0;
        for (const util::String& text : m_log.Texts({logging::LOG_WARNING}))
            warnings += text.find("velocity") != util::String::npos;
        EXPECT_EQ(1u, warnings) << velocity;
    }
}

} // namespace
} // namespace apptest
