#pragma once

#include "SimulationFixture.h"
#include "physics/constraint/BinaryConstraint.h"
#include "physics/constraint/Hinge.h"
#include "physics/constraint/SpringConstraint.h"

#include <string>
#include <vector>

namespace testsupport
{

// A two-body constraint that writes every call the solvers make into a shared log, as
// "name op", with the iteration figures where there are any.
class ProbeConstraint : public physics::BinaryConstraint
{
public:
    ProbeConstraint(std::string name, std::vector<std::string>& log) : m_name(name), m_log(log) {}

    bool SolveInit(const physics::StepContext& step) override
    {
        m_log.push_back(m_name + " init");
        return accept && BinaryConstraint::SolveInit(step);
    }
    // The error is what is still to apply; applying it leaves nothing.
    void CalcImpulse(int iteration, int iterations) override
    {
        m_log.push_back(m_name + " calc " + std::to_string(iteration) + "/" +
                        std::to_string(iterations));
        m_error = pending;
    }
    void SolveStiff() override { m_log.push_back(m_name + " stiff"); }
    void ApplyImpulse() override
    {
        m_log.push_back(m_name + " apply");
        relaxations.push_back(m_relaxation);
        pending = 0;
    }
    void SolveExit() override { m_log.push_back(m_name + " exit"); }
    void GetBodies(util::VectorPOD<physics::AbstractBody*>& bodies) const override
    {
        bodies.push_back(m_bodyA);
        bodies.push_back(m_bodyB);
    }
    void CalcPosition() override
    {
        m_log.push_back(m_name + " position");
        m_position = place;
    }

    const std::string& Name() const { return m_name; }

    bool accept = true;
    math::real pending = 1;
    math::Vec2 place;
    std::vector<math::real> relaxations;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// A world for solving by hand, whose contacts soften nothing again after the test.
class SolverTest : public WorldTest
{
protected:
    ~SolverTest() override { m_sim.ForgetContactRegularization(); }

    // A probe between two bodies, in the world.
    util::SharedPtr<ProbeConstraint> AddProbe(const std::string& name, physics::AbstractBody* a,
                                              physics::AbstractBody* b)
    {
        const util::SharedPtr<ProbeConstraint> probe(new ProbeConstraint(name, m_calls));
        probe->m_bodyA = a;
        probe->m_bodyB = b;
        m_sim.AddConstraint(probe);
        return probe;
    }

    // The velocity changes start a hand-made solve from nothing.
    static void ResetChanges(std::initializer_list<physics::BodyPtr> bodies)
    {
        for (const physics::BodyPtr& body : bodies)
        {
            body->m_velChange = math::Vec2(0, 0);
            body->m_angVelChange = 0;
        }
    }

    // One solve of the world as it stands, without the rest of a step.
    void Solve()
    {
        m_sim.CollectStepObjects();
        physics::StepContext step = m_sim.MakeStepContext();
        m_sim.RunSolver(step, true);
    }

    // The calls of the log that contain the word.
    std::vector<std::string> Calls(const std::string& word) const
    {
        std::vector<std::string> calls;
        for (const std::string& call : m_calls)
            if (call.find(word) != std::string::npos)
                calls.push_back(call);
        return calls;
    }

    std::vector<std::string> m_calls;
};

inline std::string Join(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ", ") + item;
    return text;
}

} // namespace testsupport
