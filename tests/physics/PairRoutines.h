#pragma once

#include "PhysicsFixture.h"
#include "physics/body/Box.h"
#include "physics/collision/PairCollision.h"

#include <string>
#include <vector>

namespace testsupport
{

// A pair routine called through the geometry base, so that one table can hold routines of
// every pair of shape types. The first shape is the routine's first argument.
using Routine = void (*)(physics::Geom* first, physics::Geom* second,
                         physics::FastContactList& list);

template <class A, class B>
void CastAndCall(void (*routine)(A*, B*, physics::FastContactList&), physics::Geom* first,
                 physics::Geom* second, physics::FastContactList& list)
{
    routine(static_cast<A*>(first), static_cast<B*>(second), list);
}

template <auto routine>
void ThroughGeoms(physics::Geom* first, physics::Geom* second, physics::FastContactList& list)
{
    CastAndCall(routine, first, second, list);
}

// A box of the given full size, centred at the position and turned by the angle.
inline physics::GeomPtr PlacedBox(math::Vec2 size, math::Vec2 position, float angle = 0)
{
    const physics::GeomPtr box(new physics::Box(size, math::Vec2(0, 0)));
    Place(*box, position, angle);
    return box;
}

struct ExpectedContact
{
    size_t feature;
    math::Vec2 point, normal;
    float depth;
    // 0: the routine's first shape is geometry A, 1: its second.
    int geomA;
};

// The contacts of one pair, in order, against the expected ones.
inline void ExpectContacts(const std::string& name, const physics::FastContactList& list,
                           const std::vector<ExpectedContact>& expected, physics::Geom* first,
                           physics::Geom* second, float tolerance = 1e-5f)
{
    ASSERT_EQ(expected.size(), list.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        const ExpectedContact& want = expected[i];
        const physics::Contact& contact = *list[i];
        const std::string where = name + ", contact " + std::to_string(i);
        EXPECT_EQ(uint32_t(want.feature), contact.m_key.feature) << where;
        EXPECT_TRUE(Near(want.point, contact.m_point)) << where << Show(contact.m_point);
        EXPECT_TRUE(Near(want.normal, contact.m_normal, tolerance))
            << where << Show(contact.m_normal);
        EXPECT_NEAR(want.depth, contact.m_depth, tolerance) << where;
        EXPECT_EQ(want.geomA == 0 ? first : second, contact.m_geomA) << where;
        EXPECT_EQ(want.geomA == 0 ? second : first, contact.m_geomB) << where;
    }
}

} // namespace testsupport
