#include "AgainstPeer.h"
#include "app/App.h"
#include "app/entities/BoxEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/LaserSink.h"
#include "app/scene/Scene.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/water/Particle.h"

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

// A laser pen's beam traced through 10, 100 and 1000 random boxes, a prism (a glass block
// turned by 30 degrees) and a pool of water, for a white pen (split into a rainbow at the
// first surface) and a saturated one. Each segment tests every box, so the trace should grow
// with boxes x segments. Two rows per case against Box2D's ray cast through its tree
// (b2World::RayCast, closest hit) over the same boxes and the same rays: the whole trace of
// one drawing, and the shape intersection alone (what "Laser::GeomIntersect" times), each ray
// tested against every box as the tracing does. Counters: segments per drawing and the cost
// per segment of both sides.
namespace
{

using math::Vec2;

const float kArea = 40;

// The rays the trace cast: where each segment started, its direction and how far it could
// have run.
struct Ray
{
    Vec2 origin;
    Vec2 direction;
    float reach;
};

class RaySink : public app::LaserSink
{
public:
    explicit RaySink(float fadeDist) : m_fadeDist(fadeDist) {}
    void Add(const app::LaserSegment& segment) override
    {
        rays.push_back(
            {segment.ray.origin, segment.ray.direction, m_fadeDist - segment.ray.distance});
    }
    std::vector<Ray> rays;

private:
    float m_fadeDist;
};

class CountingSink : public app::LaserSink
{
public:
    void Add(const app::LaserSegment&) override { ++count; }
    size_t count = 0;
};

// The nearest hit along the ray.
class ClosestHit : public b2RayCastCallback
{
public:
    float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
    {
        nearest = fraction;
        return fraction;
    }
    float nearest = 1;
};

struct LaserScene
{
    LaserScene(int boxes, bool white) : world(b2Vec2(0, 0)), pen(new app::LaserPenEntity(1))
    {
        app::Scene& scene = *app::Scene::GetInstance();
        scene.ClearScene();
        std::mt19937 random(11);
        std::uniform_real_distribution<float> place(-kArea / 2, kArea / 2), side(0.3f, 1.5f);
        math::Vec4 glass(0.8f, 0.9f, 1, 0.2f);
        for (int i = 0; i < boxes; ++i)
            AddBox(scene, Vec2(place(random), place(random)), Vec2(side(random), side(random)), 0,
                   glass);
        AddBox(scene, Vec2(8, 0), Vec2(3, 3), 0.5236f, glass);
        for (float x = -10; x <= -6; x += 0.2f)
            for (float y = -3; y <= 3; y += 0.2f)
                physics::Simulation::GetInstance()->AddParticle(
                    physics::ParticlePtr(new physics::Particle(Vec2(x, y), Vec2(0, 0))));
        app::App::GetInstance()->GetSceneDrawer().Update();
        math::Vec4 color = white ? math::Vec4(1, 1, 1, 1) : math::Vec4(0, 1, 1, 1);
        pen->SetColor(color);
    }
    ~LaserScene() { app::Scene::GetInstance()->ClearScene(); }

    void AddBox(app::Scene& scene, Vec2 center, Vec2 size, float angle, math::Vec4& color)
    {
        const util::SharedPtr<physics::Box> geom(new physics::Box(size, center));
        geom->SetAngle(angle);
        const util::SharedPtr<app::BoxEntity> box(new app::BoxEntity(geom));
        box->SetColor(color);
        scene.AddEntity(box);
        b2BodyDef def;
        def.position.Set(center.x, center.y);
        def.angle = angle;
        b2PolygonShape shape;
        shape.SetAsBox(size.x / 2, size.y / 2);
        world.CreateBody(&def)->CreateFixture(&shape, 0);
    }
    void Trace(app::LaserSink& sink)
    {
        pen->TraceLaser(Vec2(-kArea / 2 - 1, 0.3f), Vec2(1, 0.05f), 0.1f, pen->m_fadeDist.Get(),
                        sink);
    }
    // Box2D's nearest hit of every ray, through its tree.
    float CastWithBox2D(const std::vector<Ray>& rays) const
    {
        float sum = 0;
        for (const Ray& ray : rays)
        {
            ClosestHit hit;
            const Vec2 end = ray.origin + ray.reach * ray.direction;
            world.RayCast(&hit, b2Vec2(ray.origin.x, ray.origin.y), b2Vec2(end.x, end.y));
            sum += hit.nearest;
        }
        return sum;
    }
    // Every ray against every shape, as the tracing's intersection step runs.
    static float CastWithOurs(const std::vector<Ray>& rays)
    {
        const physics::GeomSet& geoms = physics::Simulation::GetInstance()->GetGeoms();
        float sum = 0;
        for (const Ray& ray : rays)
        {
            float t = ray.reach;
            Vec2 normal = ray.direction;
            for (const physics::GeomPtr& geom : geoms)
                if (geom->GetCollideSet() & 127)
                    geom->Raycast(ray.origin, ray.direction, t, normal);
            sum += t / ray.reach;
        }
        return sum;
    }

    b2World world;
    app::LaserPenEntityPtr pen;
};

void PerSegment(benchmark::State& state, size_t segments)
{
    state.counters["segments"] = double(segments);
    const double n = segments ? double(segments) : 1;
    state.counters["ours_us_per_segment"] = state.counters["ours_ms"].value * 1e3 / n;
    state.counters["peer_us_per_segment"] = state.counters["peer_ms"].value * 1e3 / n;
}

void BM_LaserTrace(benchmark::State& state)
{
    LaserScene scene(int(state.range(0)), state.range(1) != 0);
    RaySink rays(scene.pen->m_fadeDist.Get());
    scene.Trace(rays);
    float sink = 0;
    benchpeer::RunAgainstPeer(
        state,
        [&]
        {
            CountingSink counting;
            scene.Trace(counting);
            benchmark::DoNotOptimize(counting.count);
        },
        [&] { sink += scene.CastWithBox2D(rays.rays); });
    benchmark::DoNotOptimize(sink);
    PerSegment(state, rays.rays.size());
}
BENCHMARK(BM_LaserTrace)
    ->ArgsProduct({{10, 100, 1000}, {1, 0}})
    ->ArgNames({"boxes", "white"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_LaserGeomIntersect(benchmark::State& state)
{
    LaserScene scene(int(state.range(0)), state.range(1) != 0);
    RaySink rays(scene.pen->m_fadeDist.Get());
    scene.Trace(rays);
    float sink = 0;
    benchpeer::RunAgainstPeer(
        state, [&] { sink += LaserScene::CastWithOurs(rays.rays); },
        [&] { sink += scene.CastWithBox2D(rays.rays); });
    benchmark::DoNotOptimize(sink);
    PerSegment(state, rays.rays.size());
}
BENCHMARK(BM_LaserGeomIntersect)
    ->ArgsProduct({{10, 100, 1000}, {1, 0}})
    ->ArgNames({"boxes", "white"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
