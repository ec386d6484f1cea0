#pragma once

#include "physics/Simulation.h"
#include "physics/body/Body.h"
#include "physics/collision/NarrowPhase.h"
#include "physics/constraint/Contact.h"
#include "script/Attributes.h"
#include "support/FailureText.h"
#include "support/LogCapture.h"
#include "support/SettingRows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport
{

// The world is made before any shape, as at start-up, and emptied after every test. Bodies
// made through MakeBody lose their shapes at the end, which breaks the body-shape cycles.
class PhysicsTest : public ::testing::Test
{
protected:
    PhysicsTest() : m_sim(*physics::Simulation::GetInstance()) {}

    ~PhysicsTest() override
    {
        for (const physics::BodyPtr& body : m_bodies)
            body->SetGeoms(physics::GeomSet());
        m_sim.Clear();
    }

    physics::BodyPtr MakeBody(std::initializer_list<physics::GeomPtr> geoms = {})
    {
        const physics::BodyPtr body(new physics::Body());
        m_bodies.push_back(body);
        body->SetGeoms(Set(geoms));
        return body;
    }

    static physics::GeomSet Set(std::initializer_list<physics::GeomPtr> geoms)
    {
        physics::GeomSet set;
        for (const physics::GeomPtr& geom : geoms)
            set.insert(geom);
        return set;
    }

    // The step record of a solve now, its coefficient groups written as the solver run
    // writes them.
    physics::StepContext SolveStep()
    {
        physics::StepContext step = m_sim.MakeStepContext();
        m_sim.CalcSolverCoefficients(step);
        return step;
    }

    int CountLogged(const util::String& text) const
    {
        int count = 0;
        for (const LogCapture::Entry& entry : m_log.Entries())
            count += entry.text == text;
        return count;
    }

    LogCapture m_log;
    physics::Simulation& m_sim;
    std::vector<physics::BodyPtr> m_bodies;
};

// Owns the contacts appended to it.
struct ContactList
{
    ContactList() = default;
    ContactList(const ContactList&) = delete;
    ContactList& operator=(const ContactList&) = delete;
    ~ContactList() { Clear(); }

    void Clear() { physics::DeleteContacts(list); }

    physics::FastContactList list;
};

inline void Place(physics::Geom& geom, math::Vec2 position, float angle)
{
    geom.SetTransform(physics::PoseTransform(position, angle), angle);
}

inline bool Near(const math::Vec2& a, const math::Vec2& b, float tolerance = 1e-5f)
{
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance;
}

inline std::string Show(const math::Vec2& v)
{
    return "(" + std::to_string(v.x) + ", " + std::to_string(v.y) + ")";
}

// A row of a raycast table: a ray from origin along direction up to t, and a hit at hitT with
// the surface normal there, or a miss (hitT is t, the normal given as (0, 0)).
struct RayRow
{
    const char* name;
    math::Vec2 origin, direction;
    float t;
    bool hit;
    float hitT;
    math::Vec2 normal;
};

// Casts each row's ray at the shape: t within the tolerance, and on a miss t and the normal
// as they were.
inline void ExpectRays(const physics::Geom& shape, std::initializer_list<RayRow> rows,
                       float tolerance)
{
    const math::Vec2 untouched(7, 7);
    for (const RayRow& row : rows)
    {
        float t = row.t;
        math::Vec2 normal = untouched;
        EXPECT_EQ(row.hit, shape.Raycast(row.origin, row.direction, t, normal)) << row.name;
        EXPECT_NEAR(row.hitT, t, tolerance) << row.name;
        EXPECT_TRUE(Near(row.hit ? row.normal : untouched, normal))
            << row.name << ": " << Show(normal);
    }
}

} // namespace testsupport
