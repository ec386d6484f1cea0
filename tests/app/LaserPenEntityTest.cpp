/*
 * Checks the laser pen's body geometry, its likeness score, its cloning, and the way a hit reaches
 * the pen's script handler. Each test builds its pens on a box held by the fixture and compares
 * the results with hand-worked values. Handler tests add the pen to the scene, install a script
 * function on it, and read back a root variable the function appends to. Hits arrive there either
 * by a direct call or through the event manager's queue, which a flush empties. The parser and the
 * event manager are shared by all tests, so the fixture cleans both up afterwards.
 */
#include "app/entities/LaserPenEntity.h"
#include "SceneFixture.h"
#include "app/App.h"
#include "app/entities/EntityEventManager.h"
#include "app/entities/TracerEntity.h"
#include "physics/body/Polygon.h"
#include "script/Objects.h"
#include "script/Parser.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace apptest
{
namespace
{

using app::LaserPenEntity;
using app::LaserPenEntityPtr;
using math::Vec2;
using util::String;

// A pen of size 1 at the origin of a box, facing +x unless turned. Handlers reach the root's
// names through the scene, as in the program.
class LaserPenEntityTest : public SceneTest
{
protected:
    LaserPenEntityTest() : m_box(MakeBox(Vec2(0, 0), Vec2(4, 4)))
    {
        m_scene.SetOwner(script::Parser::GetInstance()->GetRootScope().Get());
    }
    ~LaserPenEntityTest() override
    {
        // The manager outlives the test, so records left by a test that stopped early would
        // otherwise reach the next flush with pens that are gone.
        app::EntityEventManager::GetInstance()->m_events.clear();
        m_scene.SetOwner(util::WeakPtr<script::ClassObject>());
        // These are the root variables the handler tests create by running script; left in place,
        // they would carry results into a later test.
        for (const char* name : {"laserHits", "laserOrder"})
            script::Parser::GetInstance()->GetRootScope()->RemoveVariable(name);
    }

    // The pen is attached to the box's geometry but not added to the scene. A test whose handler
    // needs the scene's scope adds it itself.
    LaserPenEntityPtr Pen(float angle = 0) const
    {
        const LaserPenEntityPtr pen(new LaserPenEntity(1));
        pen->SetGeom(m_box->GetGeom(), Vec2(0, 0));
        pen->SetWorldAngle(angle);
        return pen;
    }
    static script::ObjectPtr Run(const String& code)
    {
        return script::Parser::GetInstance()->ExecuteCode(code);
    }
    // Puts a record straight into the manager's queue without tracing a beam. The normal is fixed
    // because the queue test reads back positions alone.
    static void Queue(const LaserPenEntityPtr& pen, const util::SharedPtr<app::GeomEntity>& geom,
                      Vec2 pos)
    {
        app::EntityEventManager::GetInstance()->m_events.push_back(
            app::LaserEvent{pen.Get(), geom.Get(), pos, Vec2(0, 1)});
    }

    util::SharedPtr<app::BoxEntity> m_box;
    testsupport::LogCapture m_log;
};

// The body spans half the size along the facing and a quarter across it.
TEST_F(LaserPenEntityTest, TheBodyIsHalfAsWideAsItIsLong)
{
    // With size 1 the body reaches 0.5 ahead and 0.25 to each side, so each pair of points lies
    // just within and just beyond one edge. The quarter turn swaps the two reaches.
    const struct
    {
        const char* name;
        float angle;
        Vec2 point;
        bool inside;
    } rows[] = {
        {"0.2 to the side", 0, Vec2(0, 0.2f), true},
        {"0.3 to the side", 0, Vec2(0, 0.3f), false},
        {"0.45 ahead", 0, Vec2(0.45f, 0), true},
        {"0.55 ahead", 0, Vec2(0.55f, 0), false},
        {"turned a quarter: 0.45 up", math::kPi / 2, Vec2(0, 0.45f), true},
        {"turned a quarter: 0.3 to the side", math::kPi / 2, Vec2(0.3f, 0), false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.inside, Pen(row.angle)->HitTest(row.point)) << row.name;
    // After the quarter turn the 0.25 half width lies along x and the 0.5 half length along y.
    const math::BoundingBox2 box = Pen(math::kPi / 2)->CalcAABB();
    EXPECT_NEAR(-0.25f, box.min.x, 1e-6f);
    EXPECT_NEAR(0.5f, box.max.y, 1e-6f);
}

// A stroke selects the pen when it passes through the body once, in and out.
TEST_F(LaserPenEntityTest, OneStrokeThroughTheBodyStrikesIt)
{
    using Segments = physics::PolygonMesh::SegmentList;
    // Joins consecutive points, so four points give three segments. Comparing i + 1 with the size
    // keeps an empty list from wrapping below zero.
    const auto stroke = [](std::vector<Vec2> points)
    {
        Segments segments;
        for (size_t i = 0; i + 1 < points.size(); ++i)
            segments.push_back({points[i], points[i + 1]});
        return segments;
    };
    // The body's long edges are at y = -0.25 and 0.25. The zig-zag goes up at x = -0.2 and down at
    // x = 0.2, which makes four crossings where a single pass makes two; the stroke ending inside
    // makes one.
    const struct
    {
        const char* name;
        Segments segments;
        bool strikes;
    } rows[] = {
        {"straight through", stroke({Vec2(-1, 0.1f), Vec2(1, 0.1f)}), true},
        {"ending inside", stroke({Vec2(-1, 0.1f), Vec2(0, 0.1f)}), false},
        {"zig-zag through twice",
         stroke({Vec2(-0.2f, -1), Vec2(-0.2f, 1), Vec2(0.2f, 1), Vec2(0.2f, -1)}), false},
        {"passing by", stroke({Vec2(-1, 1), Vec2(1, 1)}), false},
    };
    const LaserPenEntityPtr pen = Pen();
    for (const auto& row : rows)
        EXPECT_EQ(row.strikes, pen->IntersectsLines(row.segments)) << row.name;
}

// The body covers x from -0.5 to 0.5 and y from -0.25 to 0.25. A shape starting at x = -0.4 or at
// y = -0.2 therefore cuts off a strip of it.
TEST_F(LaserPenEntityTest, TheBodyIsInsideAShapeWhenAllOfItIs)
{
    const LaserPenEntityPtr pen = Pen();
    EXPECT_TRUE(pen->IsInsideShape(*physics::CreateBoxPolygon(-1, -1, 1, 1)));
    EXPECT_FALSE(pen->IsInsideShape(*physics::CreateBoxPolygon(-0.4f, -1, 1, 1)))
        << "the back end sticks out";
    EXPECT_FALSE(pen->IsInsideShape(*physics::CreateBoxPolygon(-1, -0.2f, 1, 1)))
        << "a side sticks out";
}

// The colour term, then 10000 per missing class level, then one per differing beam setting.
TEST_F(LaserPenEntityTest, LikenessComparesTheBeamSettings)
{
    math::Vec4 red(1, 0, 0, 1);
    // Splits "name=value" at the first equals sign: "maxRays=5" finds the pen's variable maxRays
    // and gives it the result of running "5". The name must exist on the pen, since the lookup is
    // dereferenced unchecked. An empty text leaves the pen with its defaults.
    const auto pen = [&](const char* code)
    {
        const LaserPenEntityPtr made(new LaserPenEntity(1));
        made->SetColor(red);
        if (*code)
            made->FindVariable(String(code).substr(0, String(code).find('=')))
                ->SetValue(Run(String(code).substr(String(code).find('=') + 1)));
        return made;
    };
    // The tracer and the box get the same red as the pens, so the colour term adds nothing and
    // their scores show the class levels alone.
    const app::TracerEntityPtr tracer(new app::TracerEntity(1));
    tracer->SetColor(red);
    m_box->SetColor(red);
    LaserPenEntityPtr twoApart = pen("maxRays=5");
    twoApart->m_velocity = 3;
    LaserPenEntityPtr blue = pen("");
    math::Vec4 blueColor(0, 0, 1, 1);
    blue->SetColor(blueColor);
    const struct
    {
        const char* name;
        app::EntityPtr other;
        unsigned score;
    } rows[] = {
        {"alike", pen(""), 0},
        {"only the body shown differs", pen("showLaserBodyAttrib=false"), 0},
        {"another colour", blue, 1},
        {"another fade distance", pen("fadeDist=3"), 1},
        {"other layers", pen("collideSet=2"), 1},
        {"blind to water", pen("collideWater=false"), 1},
        {"other ray limit and speed", twoApart, 2},
        {"a tracer", tracer, 10000},
        {"a box", m_box, 20000},
    };
    const LaserPenEntityPtr self = pen("");
    for (const auto& row : rows)
        EXPECT_EQ(row.score, self->Similarity(row.other.Get())) << row.name;
}

TEST_F(LaserPenEntityTest, ACloneKeepsTheSizeAndEverySetting)
{
    const LaserPenEntityPtr source(new LaserPenEntity(3));
    source->SetGeom(m_box->GetGeom(), Vec2(0, 0));
    source->SetWorldAngle(0.5f);
    source->m_fadeDist = 7;
    source->m_maxRays = 12;
    source->m_velocity = 40;
    source->m_showLaserBody = false;
    source->m_collideSet = 5;
    source->m_collideWater = false;
    const auto copy = util::SharedPtrDynamicCast<LaserPenEntity>(source->Clone());
    ASSERT_TRUE(copy);
    EXPECT_FLOAT_EQ(3, copy->m_size.Get());
    EXPECT_EQ(0u, source->Similarity(copy.Get()));
    // The likeness score leaves this flag out, so the 0 above says nothing about it.
    EXPECT_FALSE(copy->m_showLaserBody.Get());
    EXPECT_FALSE(copy->GetGeom());
    copy->SetGeom(m_box->GetGeom(), Vec2(0, 0));
    EXPECT_FLOAT_EQ(0.5f, copy->GetAngle()) << "the world angle carried over";
}

// The handler's argument names the shape and carries the point and the normal; the
// handler runs in the scope of the pen in the scene.
TEST_F(LaserPenEntityTest, TheHandlerReceivesTheShapeThePointAndTheNormal)
{
    m_scene.AddEntity(m_box);
    const LaserPenEntityPtr pen = Pen();
    m_scene.AddEntity(pen);
    Run("laserHits = []");
    // The doubled brackets make each call append one list of four fields instead of four separate
    // elements. The name fadeDist is written without "e.", so it resolves only if the handler runs
    // in the pen's scope.
    pen->FindVariable("onLaserHit")
        ->SetValue(Run("(e)=>{ laserHits = laserHits ++ [[e.other, e.pos, e.normal, fadeDist]] }"));
    // Set after the handler is installed, so the 9 read back shows that the value is looked up at
    // the time of the call.
    pen->m_fadeDist = 9;
    pen->OnLaserHit(m_box, Vec2(1.5f, 2), Vec2(0, -1));
    const auto* hits = script::ObjectCast<script::List>(Run("laserHits").Get());
    ASSERT_TRUE(hits);
    ASSERT_EQ(1u, hits->GetElements().size());
    const auto& fields =
        script::ObjectCast<script::List>(hits->GetElements()[0].Get())->GetElements();
    EXPECT_EQ(m_box.Get(), fields.at(0).Get());
    EXPECT_EQ("[1.5, 2]", fields.at(1)->ToString());
    EXPECT_EQ("[0, -1]", fields.at(2)->ToString());
    EXPECT_EQ("9", fields.at(3)->ToString());

    pen->FindVariable("onLaserHit")->SetValue(Run("3"));
    pen->OnLaserHit(m_box, Vec2(0, 0), Vec2(0, 1));
    EXPECT_EQ(1u, script::ObjectCast<script::List>(Run("laserHits").Get())->GetElements().size())
        << "a value that is no function runs nothing";
}

// A pen whose handler fails in the program, not in the script.
class ThrowingPen : public LaserPenEntity
{
public:
    ThrowingPen() : LaserPenEntity(1) {}
    void OnLaserHit(const util::SharedPtr<app::GeomEntity>&, const Vec2&, const Vec2&) override
    {
        throw std::runtime_error("the pen's handler failed");
    }
};

// Records are delivered in order, dead parties skipped, failures reported; afterwards the
// queue is empty, so the next frame delivers nothing again.
TEST_F(LaserPenEntityTest, TheEventManagerDeliversEachRecordOnce)
{
    app::EntityEventManager& manager = *app::EntityEventManager::GetInstance();
    manager.Flush();
    EXPECT_TRUE(manager.m_events.empty()) << "an empty flush";

    m_scene.AddEntity(m_box);
    const LaserPenEntityPtr pen = Pen();
    m_scene.AddEntity(pen);
    Run("laserOrder = []");
    pen->FindVariable("onLaserHit")->SetValue(Run("(e)=>{ laserOrder = laserOrder ++ [e.pos] }"));
    LaserPenEntityPtr deadPen = Pen();
    auto deadBox = MakeBox(Vec2(9, 9));
    const LaserPenEntityPtr throwing(new ThrowingPen);
    // The x positions number the records 1 to 5, so the delivered list tells which ones got
    // through. Record 5 follows the throwing pen to show that one failure does not stop the rest.
    Queue(pen, m_box, Vec2(1, 0));
    Queue(deadPen, m_box, Vec2(2, 0));
    Queue(pen, deadBox, Vec2(3, 0));
    Queue(throwing, m_box, Vec2(4, 0));
    Queue(pen, m_box, Vec2(5, 0));
    // Both die after being queued and before the flush, so the manager has to notice it on
    // delivery.
    deadPen.Reset(nullptr);
    deadBox.Reset(nullptr);
    m_log.Clear();
    manager.Flush();
    EXPECT_EQ("[[1, 0], [5, 0]]", Run("laserOrder")->ToString());
    // Each log text holding the exception's message adds 1, so a failure that is swallowed or
    // reported twice both miss the expected count.
    size_t reports = 0;
    for (const String& text : m_log.Texts())
        reports += text.find("the pen's handler failed") != String::npos;
    EXPECT_EQ(1u, reports);
    EXPECT_TRUE(manager.m_events.empty());
    manager.Flush();
    EXPECT_EQ("[[1, 0], [5, 0]]", Run("laserOrder")->ToString()) << "nothing twice";
}

} // namespace
} // namespace apptest
