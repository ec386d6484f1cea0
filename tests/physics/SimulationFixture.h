#pragma once

#include "PhysicsFixture.h"
#include "physics/EventManager.h"
#include "physics/StepListener.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/constraint/Cable.h"
#include "physics/constraint/Constraint.h"
#include "physics/constraint/Hinge.h"
#include "physics/constraint/Joint.h"
#include "threads/ThreadPool.h"

#include <functional>
#include <string>
#include <vector>

namespace testsupport
{

// A step listener that runs a callback with the stage and the step length.
class CallbackStepListener : public physics::StepListener
{
public:
    using Callback = std::function<void(int stage, math::real stepLength)>;

    explicit CallbackStepListener(Callback callback) : m_callback(std::move(callback)) {}
    void OnStep(int stage, math::real stepLength) override { m_callback(stage, stepLength); }

private:
    Callback m_callback;
};

// Counts its activations; its goodness is the test's to set.
class RecordingConstraint : public physics::Constraint
{
public:
    bool SolveInit(const physics::StepContext&) override { return false; }
    void CalcImpulse(int, int) override {}
    void ApplyImpulse() override {}
    void GetBodies(util::VectorPOD<physics::AbstractBody*>&) const override {}
    void CalcPosition() override {}
    void Activate() override { ++activations; }
    void Deactivate() override { ++deactivations; }
    bool IsGood() const override { return good; }

    int activations = 0;
    int deactivations = 0;
    bool good = true;
};

class RecordingJoint : public physics::Joint
{
public:
    RecordingJoint(physics::GeomPtr geom0, physics::GeomPtr geom1) : Joint(geom0, geom1) {}
    void Activate() override { ++activations; }
    void Deactivate() override { ++deactivations; }

    int activations = 0;
    int deactivations = 0;
};

// The world fixture with the settings a step reads put back after every test: settings to
// their defaults, one thread, no step listeners and no queued collision events.
class WorldTest : public PhysicsTest
{
protected:
    ~WorldTest() override
    {
        physics::EventManager::GetInstance()->Flush();
        m_sim.m_postIntListeners.clear();
        m_sim.m_preIntListeners.clear();
        for (script::VariablePtr variable : m_sim.GetVariables())
            variable->ResetToDefault();
        m_sim.m_gravity = math::Vec2(0, 0);
        m_sim.m_frameBudget = 0.05f;
        threads::ThreadPool::GetInstance()->SetNumThreads(1);
    }

    physics::GeomPtr MakeBox(math::Vec2 position, math::Vec2 size = math::Vec2(1, 1))
    {
        return physics::GeomPtr(new physics::Box(size, position));
    }

    // A body of one shape, in the world.
    physics::BodyPtr AddBody(const physics::GeomPtr& geom)
    {
        const physics::BodyPtr body = MakeBody({geom});
        m_sim.AddBody(body);
        return body;
    }

    static math::Vec2 Position(const physics::Geom& geom)
    {
        const physics::Transform& t = geom.GetWorldTransform();
        return math::Vec2(t.tx, t.ty);
    }

    // Hinges between consecutive shapes, midway between their positions, in the world.
    physics::HingeList Chain(const std::vector<physics::GeomPtr>& geoms)
    {
        physics::HingeList hinges;
        for (size_t i = 0; i + 1 < geoms.size(); ++i)
        {
            const math::Vec2 middle =
                math::Lerp(Position(*geoms[i]), Position(*geoms[i + 1]), 0.5f);
            hinges.push_back(physics::HingePtr(new physics::Hinge(geoms[i], geoms[i + 1], middle)));
        }
        return hinges;
    }

    // A cable over the bodies of the shapes, each joined to the next by a hinge, all in the
    // world.
    physics::CablePtr MakeCable(std::initializer_list<physics::GeomPtr> geoms)
    {
        physics::AbstractBodyList bodies;
        for (const physics::GeomPtr& geom : geoms)
            bodies.push_back(AddBody(geom));
        const physics::HingeList hinges = Chain(geoms);
        for (const physics::HingePtr& hinge : hinges)
            m_sim.AddConstraint(hinge);
        return physics::CablePtr(new physics::Cable(bodies, hinges));
    }

    // Registers a post-step listener for the rest of the test.
    physics::StepListenerPtr Listen(CallbackStepListener::Callback callback)
    {
        const physics::StepListenerPtr listener(new CallbackStepListener(std::move(callback)));
        m_sim.m_postIntListeners.insert(listener);
        return listener;
    }

    // The information text up to its statistics.
    std::string InfoHead() const
    {
        const std::string info = m_sim.GetInfo();
        return info.substr(0, info.find("Simulation time = "));
    }
};

} // namespace testsupport
