/*
 * Checks what the solvers make of a step: the coefficients they get, which solver a setting picks,
 * the order and relaxation of their passes, and what they leave on bodies and constraints. Most
 * tests put boxes and probes into the world, change settings on m_sim and call Solve, which
 * collects the objects, builds a step context from those settings and runs the chosen solver.
 * Settings therefore have to be in place before Solve or SolveStep is called. The probes write
 * each call into m_calls, which grows from solve to solve, so a test that solves repeatedly clears
 * it before reading a new trace. The contact pile goes round the world instead and hands its own
 * constraint list to GaussSeidelSolver.
 */
#include "SolverFixture.h"
#include "physics/body/Circle.h"
#include "physics/constraint/ContactArrays.h"
#include "physics/constraint/GaussSeidelSolver.h"

#include <cmath>
#include <stdexcept>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using testsupport::Join;
using testsupport::ProbeConstraint;

class SolverRunTest : public testsupport::SolverTest
{
protected:
    BodyPtr AddBox(Vec2 position) { return AddBody(MakeBox(position)); }

    // Handed to each hand-made Gauss-Seidel solve of a test and not renewed in between, so figures
    // left over from one solve would show up as differences in the next.
    physics::ContactArrays m_arrays;
};

TEST_F(SolverRunTest, CoefficientsFollowSpookOrTheAdHocRule)
{
    // The last three fields are the expected distance, velocity and regularization figures. One
    // set serves contacts, joints and cables, because these rows leave the stiffness and
    // relaxation time of the families alone.
    struct Row
    {
        const char* name;
        bool adHoc;
        float distFactor, velFactor, regFactor;
        float a, b, epsilon;
    };
    // With a step of 0.01 and a relaxation of 5 steps the common divisor is 1 + 4 * 5 = 21. The
    // velocity figure in the rows is 4 * 5 / 21 = 20 / 21.
    const float spookA = 4 / (0.01f * 21);
    const float spookE = 4 / (0.01f * 0.01f * 1e8f * 21);
    // Each factor multiplies its own figure: 2 doubles the distance term, 0.5 turns 20 / 21 into
    // 10 / 21, and 3 triples the regularization. The ad hoc rule is factor / time step, so 1 /
    // 0.01 = 100 and 2 / 0.01 = 200, and its other two figures stay 0 whatever their factors.
    const Row rows[] = {
        {"SPOOK at the defaults", false, 1, 1, 1, spookA, 20.0f / 21, spookE},
        {"factors scale", false, 2, 0.5f, 3, 2 * spookA, 10.0f / 21, 3 * spookE},
        {"ad hoc", true, 1, 1, 1, 100, 0, 0},
        {"ad hoc scaled", true, 2, 2, 2, 200, 0, 0},
    };
    // Declared outside the loop because the checks after it read the context of the last row.
    physics::StepContext step;
    for (const Row& row : rows)
    {
        m_sim.m_adHocSolver = row.adHoc;
        m_sim.m_solveDistFactor = row.distFactor;
        m_sim.m_solveVelFactor = row.velFactor;
        m_sim.m_solveRegularizationFactor = row.regFactor;
        // Set to something other than 0 so that the zero acceleration expected below shows that
        // neither rule takes this factor up.
        m_sim.m_solveAccFactor = 5;
        step = SolveStep();
        const physics::SolverCoefficients* groups[] = {&step.contacts, &step.joints,
                                                       &step.cableCoefficients};
        for (const physics::SolverCoefficients* group : groups)
        {
            EXPECT_NEAR(row.a, group->distance, 1e-4f * row.a) << row.name;
            EXPECT_NEAR(row.b, group->velocity, 1e-6f) << row.name;
            EXPECT_EQ(0, group->acceleration) << row.name;
            // The tolerance is relative, so in the ad hoc rows, where epsilon is 0, it is 0 too
            // and the regularization must be exactly 0.
            EXPECT_NEAR(row.epsilon, group->regularization, 1e-4f * row.epsilon) << row.name;
        }
    }
    EXPECT_EQ(0.01f, step.joints.timeStep);
    EXPECT_EQ(0.001f, step.contacts.targetPenetration);

    // At the defaults, worked by hand: 4 / (0.01 (1 + 4 * 5)) and 4 / (0.01^2 1e8 (1 + 4 * 5)).
    m_sim.m_adHocSolver = false;
    m_sim.m_solveDistFactor = 1;
    m_sim.m_solveVelFactor = 1;
    m_sim.m_solveRegularizationFactor = 1;
    step = SolveStep();
    EXPECT_NEAR(19.05f, step.contacts.distance, 0.005f);
    EXPECT_NEAR(1.905e-5f, step.contacts.regularization, 1e-8f);

    // Each family has its own stiffness and relaxation time.
    m_sim.m_solveDcontacts = 0;
    m_sim.m_solveDconstraints = 1;
    m_sim.m_solveDCables = 5;
    m_sim.m_solveConstCables = 1e4f;
    m_sim.m_timeDelta = 0.02f;
    step = SolveStep();
    // Contacts with a relaxation of 0 have the divisor 1 + 4 * 0 = 1: the distance figure is 4 /
    // 0.02 = 200 and the velocity figure 0.
    EXPECT_FLOAT_EQ(200, step.contacts.distance);
    EXPECT_FLOAT_EQ(0, step.contacts.velocity);
    // Joints with a relaxation of 1 have the divisor 5: 4 / (0.02 * 5) = 40, and 4 * 1 / 5 = 0.8.
    EXPECT_FLOAT_EQ(40, step.joints.distance);
    EXPECT_FLOAT_EQ(0.8f, step.joints.velocity);
    // Cables combine their own stiffness 1e4 with a relaxation of 5: 4 / (0.0004 * 1e4 * 21) = 4 /
    // 84, about 0.048.
    EXPECT_FLOAT_EQ(4 / (0.02f * 0.02f * 1e4f * 21), step.cableCoefficients.regularization);
    EXPECT_EQ(0.02f, step.joints.timeStep);
}

// Each solver leaves its own trace: the sweep places its constraints, the prioritized solver
// counts its steps over all constraints, Jacobi shares a body's pass among its constraints,
// and Gauss-Seidel leaves the relaxation of its last pass.
TEST_F(SolverRunTest, TheSolverWordChoosesWithoutRegardToCase)
{
    // Either the whole word or its first letter picks a solver. "sweeper" shows that a matching
    // beginning is not enough, and an empty or unknown word falls back to Gauss-Seidel.
    const struct
    {
        const char* word;
        const char* solver;
    } rows[] = {
        {"gs", "gauss-seidel"},
        {"", "gauss-seidel"},
        {"bogus", "gauss-seidel"},
        {"sweeper", "gauss-seidel"},
        {"sweep", "sweep"},
        {"SWEEP", "sweep"},
        {"sWeEp", "sweep"},
        {"s", "sweep"},
        {"S", "sweep"},
        {"priority", "prioritized"},
        {"Prioritized", "prioritized"},
        {"P", "prioritized"},
        {"jacobi", "jacobi"},
        {"JACOBI", "jacobi"},
        {"j", "jacobi"},
    };
    // The two probes form a chain that meets in b. Two constraints on one body make Jacobi give
    // each a share of 1 / 2, which is the 0.5 looked for below.
    const BodyPtr a = AddBox(Vec2(0, 0));
    const BodyPtr b = AddBox(Vec2(3, 0));
    const BodyPtr c = AddBox(Vec2(6, 0));
    const auto first = AddProbe("first", a.Get(), b.Get());
    const auto second = AddProbe("second", b.Get(), c.Get());
    // Three iterations over two constraints are 6 steps for the prioritized solver, hence its
    // trace "calc 0/6"; a solver that counts passes logs "/3".
    m_sim.m_solveIter = 3;
    // Differs from 1, so the relaxation left after the solve tells Gauss-Seidel from the other
    // three.
    m_sim.m_solverSORPost = 0.75f;
    for (const auto& row : rows)
    {
        m_calls.clear();
        first->relaxations.clear();
        // A Gauss-Seidel row leaves 0.75 here. Without the reset, a following solver that never
        // touches the relaxation would be checked against that leftover.
        first->m_relaxation = 1;
        m_sim.m_solver = util::String(row.word);
        Solve();
        // Gauss-Seidel is what remains when none of the other traces is found; its own mark, the
        // final relaxation, is checked separately below.
        std::string solver = "gauss-seidel";
        if (!Calls("position").empty())
            solver = "sweep";
        else if (!Calls("calc 0/6").empty())
            solver = "prioritized";
        else if (!first->relaxations.empty() && first->relaxations[0] == 0.5f)
            solver = "jacobi";
        EXPECT_EQ(row.solver, solver) << "'" << row.word << "'";
        const float relaxation = solver == "gauss-seidel" ? 0.75f : 1;
        EXPECT_EQ(relaxation, first->m_relaxation) << "'" << row.word << "'";
    }
}

TEST_F(SolverRunTest, GaussSeidelBlendsTheRelaxationOverItsPasses)
{
    // The blend runs from 0.2 through 0.6 at the halfway pass to 1.0 at the last, so five passes
    // rise by 0.2 each. Two passes have no middle and take just the ends, a single pass takes the
    // first figure, and a count of zero or less makes no pass.
    const struct
    {
        int iterations;
        std::vector<float> relaxations;
    } rows[] = {
        {5, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}}, {2, {0.2f, 1.0f}}, {1, {0.2f}}, {0, {}}, {-3, {}},
    };
    const BodyPtr a = AddBox(Vec2(0, 0));
    const BodyPtr b = AddBox(Vec2(3, 0));
    const auto probe = AddProbe("probe", a.Get(), b.Get());
    m_sim.m_solverSORPre = 0.2f;
    m_sim.m_solverSORMiddle = 0.6f;
    m_sim.m_solverSORPost = 1.0f;
    for (const auto& row : rows)
    {
        m_sim.m_solveIter = row.iterations;
        probe->relaxations.clear();
        Solve();
        // Stops the test on a wrong number of passes, since the loop below indexes both lists by
        // the expected length.
        ASSERT_EQ(row.relaxations.size(), probe->relaxations.size()) << row.iterations;
        for (size_t i = 0; i < row.relaxations.size(); ++i)
            EXPECT_NEAR(row.relaxations[i], probe->relaxations[i], 1e-6f)
                << row.iterations << " iterations, pass " << i;
    }
    // With one pass, a position worked out as pass / (passes - 1) would be 0 / 0. The result must
    // be the first figure exactly.
    EXPECT_EQ(0.3f, physics::GaussSeidelSolver::Relaxation(0, 1, 0.3f, 0.6f, 0.9f));
}

TEST_F(SolverRunTest, GaussSeidelShufflesAlikeInEveryRun)
{
    std::vector<BodyPtr> boxes;
    for (int i = 0; i < 9; ++i)
        boxes.push_back(AddBox(Vec2(3.0f * i, 0)));
    for (int i = 0; i < 8; ++i)
        AddProbe(std::to_string(i), boxes[i].Get(), boxes[i + 1].Get());
    // One pass, so that the logged evaluations spell out the order of a single shuffle.
    m_sim.m_solveIter = 1;
    std::vector<std::string> orders;
    for (int step = 0; step < 3; ++step)
    {
        m_calls.clear();
        Solve();
        orders.push_back(Join(Calls("calc")));
    }
    // Eight constraints can stand in 40320 orders, so two successive solves with the same order
    // would point to a shuffle that starts over or does not happen.
    EXPECT_NE(orders[0], orders[1]);
    EXPECT_NE(orders[1], orders[2]);

    // Sorted by error, largest first (a NaN before all), after a first evaluation of each.
    m_sim.m_solveRandomizeConstraints = false;
    m_sim.m_solvePreSortConstraints = true;
    for (const physics::ConstraintPtr& constraint : m_sim.GetConstraints())
    {
        ProbeConstraint& probe = static_cast<ProbeConstraint&>(*constraint);
        // The number comes from the name and not from the place in the list, so the expected order
        // below does not depend on how the world stores its constraints.
        const int number = std::stoi(probe.Name());
        // The solves above applied the probes and so left their pending errors at 0. Multiplying
        // by 5 modulo 8 gives distinct errors out of order: probes 0, 1, 2, 4, 5, 6, 7 get 0, 5,
        // 2, 4, 1, 6, 3. Largest first, with the NaN of probe 3 in front, that reads 3, 6, 1, 4,
        // 7, 2, 5, 0.
        probe.pending = number == 3 ? std::nanf("") : float((number * 5) % 8);
    }
    m_calls.clear();
    Solve();
    // Read from the apply calls, because the evaluation before the sort also logs a calc for each
    // probe, in the unsorted order.
    EXPECT_EQ("3 apply, 6 apply, 1 apply, 4 apply, 7 apply, 2 apply, 5 apply, 0 apply",
              Join(Calls("apply")));
}

// Contacts alone are solved on dense arrays, contacts among other constraints one by one: the
// same contacts in the same order must end bit for bit alike both ways. A probe on two far
// boxes, which pushes nothing, puts them among another constraint. A small pile on a held
// floor: circles side by side and one on top, moving, spinning and heavier or lighter.
TEST_F(SolverRunTest, GaussSeidelSolvesContactsAloneAsAmongOtherConstraints)
{
    const struct
    {
        const char* name;
        bool warmStart;
        int iterations;
        float relaxationPre, relaxationMiddle, relaxationPost;
    } rows[] = {
        {"new contacts", false, 10, 0.75f, 0.75f, 0.75f},
        {"persisting contacts", true, 10, 0.75f, 0.75f, 0.75f},
        {"blended relaxation", true, 7, 0.3f, 1.4f, 0.9f},
        {"one pass", true, 1, 1, 1, 1},
    };
    const BodyPtr floor = AddBox(Vec2(1, -0.5f));
    floor->m_static = true;
    // The upper circle is about 0.986 from each of the two below it, just under the two radii of
    // 0.5, so it rests on both.
    const Vec2 centres[] = {Vec2(0, 0.5f), Vec2(1, 0.5f), Vec2(0.5f, 1.35f), Vec2(2, 0.5f)};
    std::vector<BodyPtr> circles;
    for (const Vec2& centre : centres)
    {
        const physics::GeomPtr circle(new physics::Circle(0.5f, centre));
        circle->SetFriction(0.6f);
        // Densities 1, 2, 3 and 4 in order of creation give each circle its own mass, so a mix-up
        // of bodies changes the figures.
        circle->SetDensity(float(circles.size() + 1));
        circles.push_back(AddBody(circle));
    }
    const physics::GeomPtr floorGeom = *floor->GetGeoms().begin();
    // Unlike the 0.6 of the circles, so contacts with the floor and contacts between circles do
    // not have the same pair of frictions.
    floorGeom->SetFriction(0.4f);
    const BodyPtr far0 = AddBox(Vec2(100, 0));
    const BodyPtr far1 = AddBox(Vec2(103, 0));
    // Made by hand and not with AddProbe, which would put it in the world; here it belongs just to
    // the constraint lists built below.
    const util::SharedPtr<ProbeConstraint> probe(new ProbeConstraint("probe", m_calls));
    probe->m_bodyA = far0.Get();
    probe->m_bodyB = far1.Get();
    // Body numbers: -1 is the floor.
    const struct
    {
        int a, b;
        // The normal points from body a to body b: up from the floor, and from circle 1 at (1,
        // 0.5) to circle 2 at (0.5, 1.35) along (-0.5, 0.85).
        Vec2 point, normal;
        float depth;
    } touches[] = {
        {-1, 0, Vec2(0, 0), Vec2(0, 1), 0.01f},
        {-1, 1, Vec2(1, 0), Vec2(0, 1), 0.02f},
        {0, 1, Vec2(0.5f, 0.5f), Vec2(1, 0), 0.005f},
        {0, 2, Vec2(0.25f, 0.92f), math::Normalized(Vec2(0.5f, 0.85f)), 0.015f},
        {1, 2, Vec2(0.75f, 0.92f), math::Normalized(Vec2(-0.5f, 0.85f)), 0.01f},
        {-1, 3, Vec2(2, 0), Vec2(0, 1), 0.001f},
        {1, 3, Vec2(1.5f, 0.5f), Vec2(1, 0), 0.002f},
    };
    const auto bodyOf = [&](int i) { return i < 0 ? floor : circles[size_t(i)]; };
    // Every figure the solve leaves on the bodies and the contacts.
    const auto solve = [&](const auto& row, bool amongOthers)
    {
        m_sim.m_warmStart = row.warmStart;
        m_sim.m_solveIter = row.iterations;
        m_sim.m_solverSORPre = row.relaxationPre;
        m_sim.m_solverSORMiddle = row.relaxationMiddle;
        m_sim.m_solverSORPost = row.relaxationPost;
        physics::StepContext step = SolveStep();
        // Shuffling or sorting would rearrange a list of eight differently from a list of seven.
        // The comparison needs the contacts in the same order both ways, because Gauss-Seidel
        // results depend on it.
        step.randomizeConstraints = false;
        step.presortConstraints = false;
        // The previous solve changed the velocity changes of the circles, so each solve has to
        // start again from the same motion.
        for (size_t i = 0; i < circles.size(); ++i)
        {
            circles[i]->m_vel = Vec2(0.3f - 0.2f * float(i), -0.5f * float(i));
            circles[i]->m_angVel = 1.5f - float(i);
            circles[i]->m_velChange = Vec2(0, -0.098f);
            circles[i]->m_angVelChange = 0;
        }
        // Keeps the contacts alive until their figures have been copied out; the constraint list
        // gets plain pointers to them.
        std::vector<util::SharedPtr<physics::Contact>> contacts;
        physics::ConstraintList constraints;
        if (amongOthers)
        {
            // The probe goes in front, which leaves the contacts in their relative order. It logs
            // its calls but changes no velocity, and its boxes are not part of the pile.
            EXPECT_TRUE(probe->SolveInit(step)) << row.name;
            constraints.push_back(probe.Get());
        }
        for (const auto& touch : touches)
        {
            const BodyPtr a = bodyOf(touch.a);
            const BodyPtr b = bodyOf(touch.b);
            contacts.emplace_back(new physics::Contact(a.Get(), a->GetGeoms().begin()->Get(),
                                                       b.Get(), b->GetGeoms().begin()->Get(), 0,
                                                       touch.point, touch.normal, touch.depth));
            physics::Contact& contact = *contacts.back();
            contact.Start(0, step.contacts.regularization);
            contact.m_isNew = !row.warmStart;
            // The list already holds this contact, so the seven contacts start with normal
            // impulses from 0.02 to 0.14 and tangent impulses from -0.01 to -0.07. Distinct values
            // reveal figures that end up on the wrong contact. They are set before SolveInit,
            // which may make use of them in a warm start.
            contact.m_accNormalImpulse = 0.02f * float(contacts.size());
            contact.m_accTangentImpulse = -0.01f * float(contacts.size());
            EXPECT_TRUE(contact.SolveInit(step)) << row.name;
            constraints.push_back(&contact);
        }
        physics::GaussSeidelSolver(step, constraints, m_arrays).Solve();
        // Three figures for each of 4 circles and six for each of 7 contacts make 54. The probe
        // and its boxes are left out, so both ways give lists of equal length.
        std::vector<float> figures;
        for (const BodyPtr& body : circles)
            figures.insert(figures.end(),
                           {body->m_velChange.x, body->m_velChange.y, body->m_angVelChange});
        for (const auto& contact : contacts)
            figures.insert(figures.end(),
                           {contact->m_accNormalImpulse, contact->m_accTangentImpulse,
                            contact->m_normalImpulse, contact->m_tangentImpulse, contact->m_error,
                            contact->m_relaxation});
        return figures;
    };
    for (const auto& row : rows)
    {
        const std::vector<float> alone = solve(row, false);
        const std::vector<float> among = solve(row, true);
        ASSERT_EQ(alone.size(), among.size()) << row.name;
        // Compared for equality without a tolerance; a NaN on either side fails as well, since it
        // equals nothing.
        for (size_t i = 0; i < alone.size(); ++i)
            EXPECT_EQ(alone[i], among[i]) << row.name << ", figure " << i;
        // The first figure is the sideways velocity change of circle 0, which starts at 0. Were it
        // still 0, two solves that did nothing would pass as equal.
        EXPECT_NE(0, alone[0]) << row.name;
    }
}

// Three stiff passes backwards over x, then seven velocity passes x, y, -x, -y, x, y, -x
// numbered 3 to 9.
TEST_F(SolverRunTest, TheSweepSolverCountsItsStiffPassesAmongTheIterations)
{
    const BodyPtr a = AddBox(Vec2(0, 0));
    const BodyPtr b = AddBox(Vec2(3, 0));
    const auto left = AddProbe("left", a.Get(), b.Get());
    const auto middle = AddProbe("middle", a.Get(), b.Get());
    const auto right = AddProbe("right", a.Get(), b.Get());
    // The places make the order along y the reverse of the order along x, so the log tells which
    // axis a pass followed.
    left->place = Vec2(0, 2);
    middle->place = Vec2(1, 1);
    right->place = Vec2(2, 0);
    m_sim.m_solver = util::String("sweep");
    m_sim.m_solveStiffIter = 3;
    m_sim.m_solveIter = 10;
    Solve();
    std::vector<std::string> expected;
    for (int p = 0; p < 3; ++p)
        for (const char* name : {"right", "middle", "left"})
            expected.push_back(std::string(name) + " stiff");
    const char* const xForwards[] = {"left", "middle", "right"};
    const char* const yForwards[] = {"right", "middle", "left"};
    for (int p = 3; p < 10; ++p)
    {
        // The remainder picks the pass: its parity chooses the axis, and from 2 on the order is
        // walked backwards. Pass 5 has k = 2 and takes x in reverse: right, middle, left. Pass 6
        // has k = 3 and takes y in reverse: left, middle, right.
        const int k = (p - 3) % 4;
        const char* const* order = k % 2 == 0 ? xForwards : yForwards;
        for (int i = 0; i < 3; ++i)
        {
            const std::string name = order[k < 2 ? i : 2 - i];
            expected.push_back(name + " calc " + std::to_string(p) + "/10");
            expected.push_back(name + " apply");
        }
    }
    // The log also holds the init, position and exit calls, which are left out of the comparison.
    std::vector<std::string> solved;
    for (const std::string& call : m_calls)
        if (call.find("stiff") != std::string::npos || call.find("calc") != std::string::npos ||
            call.find("apply") != std::string::npos)
            solved.push_back(call);
    EXPECT_EQ(Join(expected), Join(solved));

    // As many stiff passes as iterations leave no velocity pass.
    m_calls.clear();
    m_sim.m_solveStiffIter = 12;
    Solve();
    // 12 passes over 3 constraints are 36 calls, so the 10 iterations do not cut the stiff passes
    // short.
    EXPECT_EQ(36u, Calls("stiff").size());
    EXPECT_TRUE(Calls("calc").empty());
}

TEST_F(SolverRunTest, JacobiSharesABodysPassAmongItsConstraints)
{
    const BodyPtr shared = AddBox(Vec2(0, 0));
    const BodyPtr ground = AddBox(Vec2(3, 0));
    ground->m_static = true;
    const BodyPtr c = AddBox(Vec2(6, 0));
    const BodyPtr d = AddBox(Vec2(9, 0));
    // The shared box is body A here and body B in the second probe, so the count of constraints on
    // a body has to take in both sides.
    const auto first = AddProbe("first", shared.Get(), ground.Get());
    const auto second = AddProbe("second", ground.Get(), shared.Get());
    const auto lone = AddProbe("lone", c.Get(), d.Get());
    m_sim.m_solver = util::String("j");
    m_sim.m_solveIter = 2;
    Solve();
    for (const auto& probe : {first, second, lone})
    {
        const float share = probe == lone ? 1 : 0.5f;
        // Two passes, each with the share 1 / 2 for the pair on the shared box and 1 for the lone
        // probe. Afterwards the relaxation is back at 1, so the share does not leak into a later
        // solve.
        EXPECT_EQ(std::vector<math::real>({share, share}), probe->relaxations);
        EXPECT_EQ(1, probe->m_relaxation);
    }
    // Every pass computes all impulses before it applies any.
    const std::vector<std::string> solved = Calls(" ");
    // Each log entry has a space between name and op, so the whole log is searched. It shrinks to
    // one letter per calc or apply: three constraints in two passes give ccc aaa twice.
    std::string kinds;
    for (const std::string& call : solved)
        if (call.find("calc") != std::string::npos)
            kinds += 'c';
        else if (call.find("apply") != std::string::npos)
            kinds += 'a';
    EXPECT_EQ("cccaaacccaaa", kinds);
}

// Two constraints of equal error both take their turn, and a constraint that touches only
// static bodies is never re-evaluated.
TEST_F(SolverRunTest, ThePrioritizedSolverSolvesConstraintsOfEqualError)
{
    // The two pairs share no body, and both probes start with the same pending error of 1.
    const BodyPtr a = AddBox(Vec2(0, 0));
    const BodyPtr b = AddBox(Vec2(3, 0));
    const BodyPtr c = AddBox(Vec2(6, 0));
    const BodyPtr d = AddBox(Vec2(9, 0));
    const auto first = AddProbe("first", a.Get(), b.Get());
    const auto second = AddProbe("second", c.Get(), d.Get());
    m_sim.m_solver = util::String("priority");
    // One iteration over two constraints is two steps, just enough for one turn each. Had one
    // probe crowded out the other, a count below would be 0 or 2.
    m_sim.m_solveIter = 1;
    Solve();
    EXPECT_EQ(1u, first->relaxations.size()) << testsupport::Join(m_calls);
    EXPECT_EQ(1u, second->relaxations.size()) << testsupport::Join(m_calls);
    // Each applied once, then re-evaluated with its error gone.
    EXPECT_EQ(0, first->m_error);
    EXPECT_EQ(0, second->m_error);
    // One evaluation to find the starting error and one after the impulse was applied.
    EXPECT_EQ(2u, Calls("first calc").size());

    // No step at all without iterations.
    m_calls.clear();
    m_sim.m_solveIter = 0;
    Solve();
    EXPECT_TRUE(Calls("apply").empty());
}

// A rejected constraint gives its place to the last, which is asked in turn; only those that
// took part are finished.
TEST_F(SolverRunTest, ARejectedSolveInitIsFilledFromTheBack)
{
    const BodyPtr a = AddBox(Vec2(0, 0));
    const BodyPtr b = AddBox(Vec2(3, 0));
    for (int i = 0; i < 5; ++i)
        AddProbe(std::to_string(i), a.Get(), b.Get());
    std::vector<std::string> names;
    for (const physics::ConstraintPtr& constraint : m_sim.GetConstraints())
    {
        ProbeConstraint& probe = static_cast<ProbeConstraint&>(*constraint);
        // The size of the list so far is the place of this probe, so the second and fourth in the
        // order of the world refuse.
        probe.accept = names.size() != 1 && names.size() != 3;
        names.push_back(probe.Name());
    }
    // A shuffle would make the order in which the probes are asked unpredictable from their
    // places.
    m_sim.m_solveRandomizeConstraints = false;
    m_sim.m_solveIter = 1;
    m_calls.clear();
    Solve();
    // Turns places in the list of the world into expected log entries, since the probe names need
    // not follow that order.
    const auto named = [&names](std::initializer_list<int> indices, const char* op)
    {
        std::vector<std::string> calls;
        for (int i : indices)
            calls.push_back(names[size_t(i)] + " " + op);
        return Join(calls);
    };
    // Place 1 refuses and 4 moves in from the back, giving 0, 4, 2, 3. Then 4 and 2 accept, and 3
    // refuses as the last, with nothing left to replace it. That leaves 0, 4, 2 for the solve.
    EXPECT_EQ(named({0, 1, 4, 2, 3}, "init"), Join(Calls("init")));
    EXPECT_EQ(named({0, 4, 2}, "apply"), Join(Calls("apply")));
    EXPECT_EQ(named({0, 4, 2}, "exit"), Join(Calls("exit")));
}

TEST_F(SolverRunTest, TheStepsForcesSeedTheVelocityChanges)
{
    const BodyPtr box = AddBox(Vec2(0, 0));
    const BodyPtr ground = AddBox(Vec2(3, 0));
    ground->m_static = true;
    box->m_force = Vec2(0, -19.6f);
    box->m_torque = 2;
    box->m_vel = Vec2(1, 0);
    // The static body gets a force and a torque too, so the zeros expected at the end show that
    // they are ignored.
    ground->m_force = Vec2(5, 5);
    ground->m_torque = 3;
    Solve();
    // Force times step over mass: -19.6 * 0.01 / 2 = -0.098, for a box of mass 2.
    EXPECT_TRUE(testsupport::Near(Vec2(0, -0.098f), box->m_velChange));
    EXPECT_FLOAT_EQ(0.01f * 2 / box->m_inertia, box->m_angVelChange);
    // With no constraint in the way, the solve adds the change to the velocity as it stands: (1,
    // 0) becomes (1, -0.098).
    EXPECT_TRUE(testsupport::Near(Vec2(1, -0.098f), box->m_vel)) << testsupport::Show(box->m_vel);
    ASSERT_EQ(1u, box->m_appliedForces.size());
    EXPECT_EQ(4, box->m_appliedForces[0].kind);
    EXPECT_EQ(Vec2(0, 0), box->m_appliedForces[0].offset);
    // The record holds a force and not a velocity change: -0.098 * 2 / 0.01 = -19.6, compared with
    // a small tolerance.
    EXPECT_TRUE(testsupport::Near(Vec2(0, -19.6f), box->m_appliedForces[0].force, 1e-4f));
    // A static body keeps its motion and gets no record.
    EXPECT_EQ(Vec2(0, 0), ground->m_velChange);
    EXPECT_EQ(0, ground->m_angVelChange);
    EXPECT_EQ(Vec2(0, 0), ground->m_vel);
    EXPECT_TRUE(ground->m_appliedForces.empty());
}

TEST_F(SolverRunTest, AFailingPassIsNotedAndPassedOn)
{
    // Fails at the first call a solver makes on a constraint, before any impulse is worked out.
    class Throwing : public ProbeConstraint
    {
    public:
        using ProbeConstraint::ProbeConstraint;
        bool SolveInit(const physics::StepContext&) override
        {
            throw std::runtime_error("no init");
        }
    };
    const BodyPtr a = AddBox(Vec2(0, 0));
    const BodyPtr b = AddBox(Vec2(3, 0));
    const util::SharedPtr<Throwing> probe(new Throwing("throwing", m_calls));
    probe->m_bodyA = a.Get();
    probe->m_bodyB = b.Get();
    m_sim.AddConstraint(probe);
    // The steps of Solve are written out so that just RunSolver stands inside the expectation; an
    // exception from the preparation would fail the test instead of satisfying it.
    m_sim.CollectStepObjects();
    physics::StepContext step = m_sim.MakeStepContext();
    EXPECT_THROW(m_sim.RunSolver(step, true), std::runtime_error);
    bool noted = false;
    // One matching entry is enough. It has to begin with the phrase and name the function further
    // on; what stands between them is left open.
    for (const testsupport::LogCapture::Entry& entry : m_log.Entries())
        noted |=
            entry.text.find("Exception passed on at ") == 0 &&
            entry.text.find(": void physics::Simulation::RunSolver(bool)") != std::string::npos;
    EXPECT_TRUE(noted);
}

} // namespace
