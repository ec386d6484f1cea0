#include "SolverFixture.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::GeomPtr;

// Whole steps of the world against results known in closed form. No air unless a test
// switches it on.
class MotionTest : public testsupport::SolverTest
{
protected:
    MotionTest() { m_sim.m_airSwitch = false; }

    // The ground y = 0, held in place.
    BodyPtr AddGround()
    {
        const BodyPtr ground = MakeBody({GeomPtr(new physics::Plane(math::Vec3(0, 1, 0)))});
        ground->m_static = true;
        m_sim.AddBody(ground);
        return ground;
    }

    BodyPtr AddCircle(float radius, Vec2 position)
    {
        return AddBody(GeomPtr(new physics::Circle(radius, position)));
    }

    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            m_sim.SingleStep();
    }

    Vec2 Momentum() const
    {
        Vec2 sum(0, 0);
        for (const BodyPtr& body : m_bodies)
            if (!body->m_static && body->m_massInv != 0)
                sum += body->m_mass * body->m_vel;
        return sum;
    }
};

// Positions advance with the velocity of the step before: y_n = y0 + n h v0 - g h^2 n(n-1)/2.
TEST_F(MotionTest, AFreeFallFollowsTheStepsClosedForm)
{
    m_sim.m_gravity = Vec2(0, -9.8f);
    const BodyPtr ball = AddCircle(0.5f, Vec2(3, 100));
    ball->m_vel = Vec2(1, 2);
    const double h = 0.01;
    for (int n = 1; n <= 60; ++n)
    {
        Steps(1);
        const double y = 100 + n * h * 2 - 9.8 * h * h * n * (n - 1) / 2;
        EXPECT_NEAR(y, ball->m_pos.y, 2e-4) << "step " << n;
        EXPECT_NEAR(3 + n * h, ball->m_pos.x, 1e-5) << "step " << n;
        EXPECT_NEAR(2 - 9.8 * h * n, ball->m_vel.y, 1e-5) << "step " << n;
    }
}

// A new contact sends a ball or a flat box back at e times its approach, gravity of the step
// included.
TEST_F(MotionTest, ABounceReboundsAtTheRestitution)
{
    const struct
    {
        const char* name;
        bool box;
        float restitution;
        float speed;
    } rows[] = {
        {"ball", false, 0.5f, 3},
        {"ball, elastic", false, 1, 2},
        {"ball, dead", false, 0, 4},
        {"flat box", true, 0.5f, 3},
    };
    m_sim.m_gravity = Vec2(0, -9.8f);
    const BodyPtr ground = AddGround();
    for (const auto& row : rows)
    {
        for (const GeomPtr& geom : ground->GetGeoms())
            geom->SetRestitution(1);
        const GeomPtr shape =
            row.box ? MakeBox(Vec2(0, 0.49f)) : GeomPtr(new physics::Circle(0.5f, Vec2(0, 0.49f)));
        shape->SetRestitution(row.restitution * row.restitution);
        shape->SetFriction(0);
        const BodyPtr body = AddBody(shape);
        body->m_vel = Vec2(0, -row.speed);
        Steps(1);
        EXPECT_NEAR(row.restitution * row.speed, body->m_vel.y, 1e-3f) << row.name;
        EXPECT_NEAR(0, body->m_angVel, 1e-3f) << row.name;
        m_sim.RemoveBody(body);
    }
}

// A box on the ground under gravity tilted by theta: it holds below atan(mu) and slides at
// g (sin theta - mu cos theta) above.
TEST_F(MotionTest, ABlockOnAnInclineHoldsOrSlidesAsCoulombSays)
{
    const float mu = 0.5f;
    const struct
    {
        float degrees;
        bool slides;
    } rows[] = {{10, false}, {22, false}, {32, true}, {40, true}};
    AddGround();
    for (const auto& row : rows)
    {
        const float theta = row.degrees * 3.1415927f / 180;
        m_sim.m_gravity = 9.8f * Vec2(std::sin(theta), -std::cos(theta));
        const GeomPtr shape = MakeBox(Vec2(0, 0.499f));
        shape->SetFriction(mu);
        shape->SetRestitution(0);
        const BodyPtr box = AddBody(shape);
        Steps(100);
        const float x1 = box->m_pos.x;
        const float v1 = box->m_vel.x;
        Steps(100);
        const std::string name = std::to_string(row.degrees) + " degrees";
        if (row.slides)
        {
            const float expected = 9.8f * (std::sin(theta) - mu * std::cos(theta));
            EXPECT_NEAR(expected, box->m_vel.x - v1, 0.03f * expected) << name;
        }
        else
        {
            EXPECT_NEAR(0, box->m_pos.x - x1, 1e-3f) << name;
            EXPECT_NEAR(0, box->m_vel.x, 1e-3f) << name;
        }
        EXPECT_NEAR(0, box->m_angle, 1e-3f) << name;
        m_sim.RemoveBody(box);
    }
}

// Without friction and outer forces the impulses of a collision are equal and opposite.
TEST_F(MotionTest, FrictionlessImpactsConserveMomentum)
{
    const struct
    {
        const char* name;
        bool boxes;
        Vec2 offset;
        Vec2 velocity;
    } rows[] = {
        {"circles head on", false, Vec2(1.5f, 0), Vec2(-2, 0)},
        {"circles obliquely", false, Vec2(1.4f, 0.5f), Vec2(-3, 0.5f)},
        {"boxes off centre", true, Vec2(1.3f, 0.7f), Vec2(-2, 0)},
    };
    m_sim.m_gravitySwitch = false;
    m_sim.m_gravity = Vec2(0, -9.8f);
    for (const auto& row : rows)
    {
        const GeomPtr a =
            row.boxes ? MakeBox(Vec2(0, 0)) : GeomPtr(new physics::Circle(0.5f, Vec2(0, 0)));
        const GeomPtr b = row.boxes ? MakeBox(row.offset, Vec2(1, 2))
                                    : GeomPtr(new physics::Circle(0.8f, row.offset));
        for (const GeomPtr& geom : {a, b})
            geom->SetFriction(0);
        const BodyPtr bodyA = AddBody(a);
        const BodyPtr bodyB = AddBody(b);
        bodyB->m_vel = row.velocity;
        const Vec2 before = Momentum();
        Steps(30);
        const Vec2 after = Momentum();
        EXPECT_GT(bodyA->m_vel.Length(), 0.1f) << row.name;
        EXPECT_TRUE(testsupport::Near(before, after, 1e-4f * before.Length()))
            << row.name << ": " << testsupport::Show(before) << " became "
            << testsupport::Show(after);
        m_sim.RemoveBody(bodyA);
        m_sim.RemoveBody(bodyB);
    }
}

// Ten unit boxes on top of each other stand for ten simulated seconds.
TEST_F(MotionTest, ATowerOfTenBoxesStands)
{
    m_sim.m_gravity = Vec2(0, -9.8f);
    m_sim.m_airSwitch = true;
    AddGround();
    std::vector<BodyPtr> boxes;
    for (int i = 0; i < 10; ++i)
        boxes.push_back(AddBody(MakeBox(Vec2(0, 0.5f + float(i)))));
    Steps(1000);
    for (int i = 0; i < 10; ++i)
    {
        const Vec2 start(0, 0.5f + float(i));
        const float drift = (boxes[size_t(i)]->m_pos - start).Length();
        EXPECT_LE(drift, 0.01f * start.Length())
            << "box " << i << " at " << testsupport::Show(boxes[size_t(i)]->m_pos);
    }
}

} // namespace
