#include "WaterFixture.h"
#include "physics/body/Plane.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/SpringJoint.h"
#include "support/RunProgram.h"
#include "support/TestData.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// Fixed scenes stepped on one thread, every object's pose and velocity compared bit for bit
// (as hex floats) with data/golden_steps.txt: a change that was meant to keep the simulation
// as it was must leave every figure alone.
//
// The addresses of the shapes and hinges order the broad phase's pairs and the world's
// constraint set, and so the solve; so do the sizes those sets grew to in earlier tests. The
// scenes therefore run in a process of their own, and their objects are padded into sizes
// that nothing else allocates, which the sanitizers' allocator hands out from fixed places in
// the same order every run; other allocators place them anew every run, so the test runs
// only in the sanitizer build. After a deliberate change of behaviour, write the file anew
// with
//   VEXO_WRITE_GOLDEN=1 ctest -R GoldenStepTest
// from the sanitizer build and commit it with the change.

namespace
{

using math::Vec2;

const char* const kGoldenFile = "golden_steps.txt";
const char* const kAloneVariable = "VEXO_GOLDEN_ALONE";

// Sizes of allocation classes of their own, one per kind of object.
template <class Base, size_t kSize> class Padded : public Base
{
public:
    using Base::Base;

private:
    char m_padding[kSize - sizeof(Base)];
};
using GoldenBox = Padded<physics::Box, 23000>;
using GoldenPlane = Padded<physics::Plane, 19500>;
using GoldenParticle = Padded<physics::Particle, 27000>;
using GoldenHinge = Padded<physics::Hinge, 13500>;
// The steps after which the state is written down.
const int kCheckpoints[] = {150, 300};

class GoldenStepTest : public testsupport::WaterTest
{
public:
    GoldenStepTest() { threads::ThreadPool::GetInstance()->SetNumThreads(1); }

    // A static box or plane of the world body.
    void AddGround(physics::Geom* geom) { m_sim.GetWorldBody()->AddGeom(physics::GeomPtr(geom)); }

    physics::BodyPtr AddBox(Vec2 size, Vec2 position, float angle = 0)
    {
        const physics::GeomPtr box(new GoldenBox(size, Vec2(0, 0)));
        testsupport::Place(*box, position, angle);
        return AddBody(box);
    }

    // Rows of unit boxes a little apart, each row one box shorter, on a floor.
    void BuildPyramid(int rows)
    {
        AddGround(new GoldenPlane(math::Vec3(0, 1, 0)));
        for (int row = 0; row < rows; ++row)
        {
            const int n = rows - row;
            for (int i = 0; i < n; ++i)
                AddBox(Vec2(1, 1),
                       Vec2(1.05f * (float(i) - 0.5f * float(n - 1)), 0.5f + float(row)));
        }
    }

    // Thin links pinned end to end, hung from the world at a slant so that the chain swings
    // onto a floor; a spring pulls the last link sideways.
    void BuildChain(int links)
    {
        AddGround(new GoldenPlane(math::Vec3(0, 1, -9)));
        const float slant = 0.6f;
        const Vec2 along(std::sin(slant), -std::cos(slant));
        physics::GeomPtr previous = m_sim.GetWorldGeom();
        for (int i = 0; i < links; ++i)
        {
            const physics::BodyPtr body = AddBox(Vec2(0.2f, 1), (float(i) + 0.5f) * along, slant);
            const physics::GeomPtr link = *body->GetGeoms().begin();
            m_sim.AddConstraint(
                physics::HingePtr(new GoldenHinge(previous, link, float(i) * along)));
            previous = link;
        }
        const physics::GeomPtr last = previous;
        const Vec2 end = float(links) * along;
        m_sim.AddJoint(physics::JointPtr(
            new physics::SpringJoint(m_sim.GetWorldGeom(), last, end + Vec2(-4, 2), end)));
    }

    // A column of water at the left of a box of three planes twice as wide, and a box
    // dropped into it.
    void BuildWater(int count)
    {
        const float spacing = m_sph.m_radius.Get();
        const int columns = 20;
        const float width = 2 * float(columns) * spacing;
        AddGround(new GoldenPlane(math::Vec3(0, 1, 0)));
        AddGround(new GoldenPlane(math::Vec3(1, 0, 0)));
        AddGround(new GoldenPlane(math::Vec3(-1, 0, width)));
        for (int i = 0; i < count; ++i)
            m_sim.AddParticle(physics::ParticlePtr(new GoldenParticle(
                Vec2(spacing * (0.5f + float(i % columns)), spacing * (0.5f + float(i / columns))),
                Vec2(0, 0))));
        AddBox(Vec2(0.2f, 0.2f), Vec2(0.75f * width, 0.6f), 0.3f);
    }

    // Steps the world and appends the state of every object at the checkpoints.
    void Record(const std::string& scene, int steps, std::string& text)
    {
        for (int i = 1; i <= steps; ++i)
        {
            m_sim.Step(true);
            m_sim.FlushBadStuff();
            for (int checkpoint : kCheckpoints)
                if (i == checkpoint)
                    AppendState(scene, i, text);
        }
    }

    void AppendState(const std::string& scene, int step, std::string& text) const
    {
        const util::VectorPOD<physics::AbstractBody*>& objects = m_sim.GetStepObjects();
        for (size_t i = 0; i < objects.size(); ++i)
        {
            const physics::AbstractBody& o = *objects[i];
            char line[320];
            std::snprintf(line, sizeof line, "%s %d %zu %a %a %a %a %a %a\n", scene.c_str(), step,
                          i, double(o.m_pos.x), double(o.m_pos.y), double(o.m_angle),
                          double(o.m_vel.x), double(o.m_vel.y), double(o.m_angVel));
            text += line;
        }
    }

    // Puts the settings a scene changed back, and empties the world for the next one.
    void EndScene()
    {
        for (script::VariablePtr variable : m_sim.GetVariables())
            variable->ResetToDefault();
        for (script::VariablePtr variable : m_sph.GetVariables())
            variable->ResetToDefault();
        for (const physics::BodyPtr& body : m_bodies)
            body->SetGeoms(physics::GeomSet());
        m_bodies.clear();
        m_sim.Clear();
        m_sim.m_gravity = Vec2(0, -9.8f);
    }
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST_F(GoldenStepTest, FixedScenesStepToTheRecordedFigures)
{
#ifndef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "the recorded figures are those of the sanitizer build";
#endif
    // The scenes run in a child of their own, told apart by the variable.
    if (!std::getenv(kAloneVariable))
    {
        ::setenv(kAloneVariable, "1", 1);
        const testsupport::ProgramResult alone = testsupport::RunProgram(
            {"/proc/self/exe",
             "--gtest_filter=GoldenStepTest.FixedScenesStepToTheRecordedFigures"});
        ::unsetenv(kAloneVariable);
        EXPECT_EQ(0, alone.exitCode) << alone.output;
        return;
    }
    struct Scene
    {
        const char* name;
        const char* solver;
        int steps;
        bool presort;
        void (GoldenStepTest::*build)(int);
        int size;
    } scenes[] = {
        {"pyramid", "gs", 300, false, &GoldenStepTest::BuildPyramid, 20},
        {"chain", "gs", 300, true, &GoldenStepTest::BuildChain, 12},
        {"water", "gs", 300, false, &GoldenStepTest::BuildWater, 500},
        {"pile-prioritized", "p", 150, false, &GoldenStepTest::BuildPyramid, 4},
        {"pile-sweep", "sweep", 150, false, &GoldenStepTest::BuildPyramid, 5},
        {"pile-jacobi", "j", 150, false, &GoldenStepTest::BuildPyramid, 5},
    };
    std::string text = "# scene step object x y angle vx vy spin\n";
    m_sim.m_gravity = Vec2(0, -9.8f);
    for (const Scene& scene : scenes)
    {
        const std::string name = scene.name;
        m_sim.m_solver = util::String(scene.solver);
        // The random order draws from one generator for the whole program, which other tests
        // of the same process would have moved on.
        m_sim.m_solveRandomizeConstraints = false;
        m_sim.m_solvePreSortConstraints = scene.presort;
        if (name == "water")
        {
            m_sim.m_timeDelta = 1 / 150.0f;
            m_sim.m_airFrictionLinear = 0.1f;
        }
        if (name == "pile-sweep")
            m_sim.m_solveStiffIter = 3;
        (this->*scene.build)(scene.size);
        Record(name, scene.steps, text);
        if (name == "chain")
        {
            EXPECT_FALSE(m_sim.GetCables().empty()) << "the chain became a cable";
        }
        EndScene();
    }

    const std::string path = testsupport::DataPath(kGoldenFile);
    if (std::getenv("VEXO_WRITE_GOLDEN"))
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
        ASSERT_TRUE(out.good()) << "could not write " << path;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << "missing " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    const std::vector<std::string> want = Lines(golden.str());
    const std::vector<std::string> got = Lines(text);
    ASSERT_EQ(want.size(), got.size()) << "objects recorded";
    for (size_t i = 0; i < want.size(); ++i)
        ASSERT_EQ(want[i], got[i]) << "line " << i + 1 << " of " << kGoldenFile;
}

} // namespace
