/*
 * Looks plot sources up by key in the one shared registry, evaluates them on small groups built by
 * hand, and compares the answers with values worked out independently. Most tests follow one path:
 * build entities, add them to the scene, set their motion, gather them in a group, then ask a
 * source for its value through that group. The simulation's gravity and clock are state shared by
 * all of them, so the fixture puts both back when a test ends. Tables that build scene entities
 * row by row also clear the scene after each row, so that no shape is left over for the next.
 */
#include "SceneFixture.h"

#include "app/entities/HingeEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/widgets/Plot.h"
#include "physics/body/Geom.h"
#include "util/Exception.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

namespace apptest
{
namespace
{

using app::GroupPtr;
using app::PlotSource;
using app::PlotSourcePtr;
using math::Vec2;

// Marks "no answer" in the expected values. NaN differs even from itself, so such values have to
// go through ExpectValue and not a plain equality check.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

app::AllPlotSources& Registry()
{
    return *app::AllPlotSources::GetInstance();
}

// The hasher the registry's map was declared with.
template <class Map> struct HasherOf;
// The primary template has no definition, so a map built on another template stops the build here
// instead of testing the wrong hasher.
template <class K, class V, class H, class E> struct HasherOf<util::HashMap_Closed<K, V, H, E>>
{
    using type = H;
};

// The case-blind text hash written out afresh: h * 65599 + the lower-case byte.
uint32_t LowerCaseHash(const std::string& text)
{
    // Unsigned arithmetic wraps modulo 2^32, which is well defined. "Ab" gives 97 for 'a', then 97
    // * 65599 + 98 = 6363201, the same as "AB" or "ab".
    uint32_t h = 0;
    // The bytes are read as unsigned char because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 could produce.
    for (unsigned char c : text)
        h = h * 65599u + static_cast<uint32_t>(std::tolower(c));
    return h;
}

// Takes a plain function pointer, so callers pass ::tolower or ::toupper, whose signature fits as
// it is.
std::string Cased(const std::string& text, int (*convert)(int))
{
    std::string result;
    for (unsigned char c : text)
        result += char(convert(c));
    return result;
}

// Each instantiation has the signature bool(const PlotSource&), which lets a table hold the
// expected type as a function pointer. A class derived from T passes too, as dynamic_cast accepts
// it.
template <class T> bool IsA(const PlotSource& source)
{
    return dynamic_cast<const T*>(&source) != nullptr;
}

// NaN matches NaN; otherwise within the tolerance, 0 asking for the very same double.
void ExpectValue(double expected, double actual, double tolerance, const std::string& what)
{
    // NaN comes first because either of the other checks would fail on it. The tolerance below is
    // absolute near zero and relative for large values: 1e-6 allows 1e-6 around 0 and 1e-5 around
    // 9.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << what << ": " << actual;
    else if (tolerance == 0)
        EXPECT_EQ(expected, actual) << what;
    else
        EXPECT_NEAR(expected, actual, tolerance * (1 + std::abs(expected))) << what;
}

class PlotSourceTest : public SceneTest
{
protected:
    // Runs after a test even when an ASSERT has left it early, so changed gravity or time does not
    // reach the next one. The base part of the fixture still exists while this body runs.
    ~PlotSourceTest() override
    {
        m_sim.m_gravity = Vec2(0, 0);
        m_sim.m_gravitySwitch->ResetToDefault();
        m_sim.m_time = 0;
    }

    // Reports an unknown key but still returns the null pointer, since a googletest ASSERT cannot
    // be used in a function that returns a value. Value dereferences the result without a further
    // check.
    static PlotSourcePtr Source(const char* key)
    {
        const PlotSourcePtr source = Registry().FindSource(key);
        EXPECT_TRUE(source) << key;
        return source;
    }
    static double Value(const char* key, const GroupPtr& group)
    {
        return Source(key)->GetValue(group);
    }

    // Hands back the pointer with its concrete type, so a box can be made, added and kept in one
    // expression and its shape still reached.
    template <class T> util::SharedPtr<T> Added(util::SharedPtr<T> entity)
    {
        m_scene.AddEntity(entity);
        return entity;
    }
    // The motion of the entity's body, which its shapes take on at once.
    static void Move(const app::GeomEntity& entity, Vec2 velocity, math::real spin)
    {
        const physics::BodyPtr body = entity.GetBody();
        body->m_vel = velocity;
        body->m_angVel = spin;
        // Has to follow both assignments, as this is the step that hands the new velocity and spin
        // on to the shapes.
        body->Refresh();
    }
    // The particle belongs to no group or scene yet; callers put it into a group with AddParticle.
    // Its mass stays as MakeParticle left it unless the caller changes it.
    static physics::ParticlePtr Particle(Vec2 position, Vec2 velocity)
    {
        const physics::ParticlePtr particle = MakeParticle(position);
        particle->m_vel = velocity;
        return particle;
    }
};

TEST_F(PlotSourceTest, TheRegistryHoldsTheSixteenSourcesInTableOrder)
{
    using namespace app;
    // Doubles as the fallback in the component check below, where both branches of the conditional
    // need a set.
    const std::set<int> none;
    const struct
    {
        const char* key;
        const char* kind;
        bool (*isKind)(const PlotSource&);
        int unit;
        // Numbers of the energy parts a source adds up: 0 linear, 1 angular, 2 gravity, 3
        // attraction, 4 spring. The combined sources are unions, so kinetic is {0, 1}, potential
        // {2, 3, 4} and the total all five.
        std::set<int> components;
    } rows[] = {
        {"Plot_SimTime", "time", IsA<PlotSourceTime>, 0, none},
        {"Plot_Position_X", "position x", IsA<PlotSourcePositionX>, 1, none},
        {"Plot_Position_Y", "position y", IsA<PlotSourcePositionY>, 1, none},
        {"Plot_Speed", "speed", IsA<PlotSourceSpeed>, 2, none},
        {"Plot_Velocity_X", "velocity x", IsA<PlotSourceVelocityX>, 2, none},
        {"Plot_Velocity_Y", "velocity y", IsA<PlotSourceVelocityY>, 2, none},
        {"Plot_Angular_Velocity", "angular velocity", IsA<PlotSourceAngularVelocity>, 6, none},
        {"Plot_Angular_Momentum", "angular momentum", IsA<PlotSourceAngularMomentum>, 7, none},
        {"Plot_Energy_Kinetic_Linear", "energy", IsA<PlotSourceEnergy>, 3, {0}},
        {"Plot_Energy_Kinetic_Angular", "energy", IsA<PlotSourceEnergy>, 3, {1}},
        {"Plot_Energy_Kinetic", "energy", IsA<PlotSourceEnergy>, 3, {0, 1}},
        {"Plot_Energy_Potential_Gravity", "energy", IsA<PlotSourceEnergy>, 3, {2}},
        {"Plot_Energy_Potential_Attraction", "energy", IsA<PlotSourceEnergy>, 3, {3}},
        {"Plot_Energy_Potential_Spring", "energy", IsA<PlotSourceEnergy>, 3, {4}},
        {"Plot_Energy_Potential", "energy", IsA<PlotSourceEnergy>, 3, {2, 3, 4}},
        {"Plot_Energy", "energy", IsA<PlotSourceEnergy>, 3, {0, 1, 2, 3, 4}},
    };
    const PlotSourceList& list = Registry().GetSourceList();
    // Must stop the test on a mismatch, because the loop runs over the list and uses the same
    // index into rows; a longer list would read past the table.
    ASSERT_EQ(std::size(rows), list.size());
    for (size_t i = 0; i < list.size(); ++i)
    {
        const auto& row = rows[i];
        const PlotSource& source = *list[i];
        EXPECT_STREQ(row.key, source.GetName()) << "entry " << i;
        EXPECT_TRUE(row.isKind(source)) << row.key << " is a " << row.kind << " source";
        EXPECT_EQ(row.unit, source.GetUnit()) << row.key;
        // Null for a source of another kind, which is then expected to have no components.
        const auto* energy = dynamic_cast<const PlotSourceEnergy*>(&source);
        EXPECT_EQ(row.components, energy ? energy->GetComponents() : none) << row.key;
        EXPECT_EQ(list[i], Registry().FindSource(row.key)) << row.key << ": the map shares it";
    }
}

TEST_F(PlotSourceTest, UnitTextsFollowTheIndex)
{
    // The indices 0 to 7 are followed by one step past either end, 8 and -1, which must also
    // return a usable text.
    const struct
    {
        int unit;
        const char* text;
    } rows[] = {
        {0, "s"},   {1, "m"},     {2, "m/s"}, {3, "J"}, {4, "Ns"},
        {5, "rad"}, {6, "rad/s"}, {7, "Js"},  {8, ""},  {-1, ""},
    };
    for (const auto& row : rows)
        EXPECT_STREQ(row.text, app::PlotUnitText(row.unit)) << "unit " << row.unit;
}

TEST_F(PlotSourceTest, NamesAreFoundWithoutRegardToCase)
{
    const struct
    {
        const char* name;
        // Null means that the lookup must find nothing. The near misses, one letter short and one
        // trailing space, would slip through if the lookup matched prefixes or trimmed its input.
        const char* found;
    } rows[] = {
        {"plot_energy_kinetic", "Plot_Energy_Kinetic"},
        {"PLOT_ENERGY", "Plot_Energy"},
        {"pLoT_sImTiMe", "Plot_SimTime"},
        {"Plot_Nothing", nullptr},
        {"", nullptr},
        {"Plot_Energ", nullptr},
        {"Plot_Energy ", nullptr},
    };
    for (const auto& row : rows)
    {
        const PlotSourcePtr source = Registry().FindSource(row.name);
        // EXPECT_STREQ accepts two null pointers as equal and fails when just one is null, so hits
        // and misses share this line.
        EXPECT_STREQ(row.found, source ? source->GetName() : nullptr) << '"' << row.name << '"';
    }
    for (const PlotSourcePtr& source : Registry().GetSourceList())
        for (const std::string& name :
             {Cased(source->GetName(), ::tolower), Cased(source->GetName(), ::toupper)})
            EXPECT_EQ(source, Registry().FindSource(name)) << name;
}

TEST_F(PlotSourceTest, TheMapHashesEveryKeyByItsLowerCaseBytes)
{
    using Hasher = HasherOf<app::AllPlotSources::SourceMap>::type;
    // A map that ignores case needs a hash that ignores it too: if two spellings of a key hashed
    // differently, the lookup could search the wrong place and miss the entry.
    for (const PlotSourcePtr& source : Registry().GetSourceList())
    {
        const std::string key = source->GetName();
        const uint32_t expected = LowerCaseHash(key);
        EXPECT_EQ(expected, Hasher()(key)) << key;
        EXPECT_EQ(expected, Hasher()(Cased(key, ::toupper))) << key << " in upper case";
    }
}

TEST_F(PlotSourceTest, OneRegistryServesTheWholeRun)
{
    app::AllPlotSources* const first = app::AllPlotSources::GetInstance();
    // A repeated Create must keep the existing instance and leave the creation count at 1.
    util::Singleton<app::AllPlotSources>::Create();
    EXPECT_EQ(first, app::AllPlotSources::GetInstance());
    EXPECT_EQ(1, util::Singleton<app::AllPlotSources>::s_created);

    std::string what;
    try
    {
        // Constructing a second registry directly must throw from the constructor. If it does not,
        // the text above is never filled in and the search for the quoted condition fails the
        // test.
        const util::SharedPtr<app::AllPlotSources> second(new app::AllPlotSources());
    }
    catch (const BadCoderException& e)
    {
        what = e.what();
    }
    EXPECT_NE(std::string::npos, what.find("\"!s_instance\"")) << what;
    // The failed construction must not have replaced the instance or added its sources to the list
    // a second time.
    EXPECT_EQ(first, app::AllPlotSources::GetInstance());
    EXPECT_EQ(16u, first->GetSourceList().size());
}

// The eight sources that are no energy, in the order of the expected values below.
const char* const kMotionKeys[] = {
    "Plot_Position_X", "Plot_Position_Y", "Plot_Velocity_X",       "Plot_Velocity_Y",
    "Plot_Speed",      "Plot_SimTime",    "Plot_Angular_Momentum", "Plot_Angular_Velocity",
};

// The order differs from kMotionKeys, and the time is left out because it is the same for all
// rows. {1, 2, 3, 4, 5, 0, 0} reads as position (1, 2), velocity (3, 4), speed 5, no angular
// momentum and no angular velocity.
struct MotionValues
{
    double positionX, positionY, velocityX, velocityY, speed, angularMomentum, angularVelocity;
};

// Expected when nothing in the group carries weight: the means divide zero by zero.
const MotionValues kNoMotion = {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN, kNaN};

// The simulated time stands at 2.5 s for every row; no gravity.
TEST_F(PlotSourceTest, EverySourceAnswersForItsGroup)
{
    struct Case
    {
        GroupPtr group;
        MotionValues motion;
        // Every energy source's value, where the row tells it.
        std::optional<double> energy;
    };
    const struct
    {
        const char* name;
        // A function and not a finished Case, so that a row's entities enter the scene when its
        // turn comes, after the previous row has been cleared away.
        std::function<Case()> build;
        double tolerance;
    } rows[] = {
        {"empty",
         [&] {
             // A sum over no members is 0, while a mean over none is NaN, hence the different
             // expectations for energy and motion.
             return Case{MakeGroup({}), kNoMotion, 0.0};
         },
         0},
        {"a plane and a hinge only",
         [&]
         {
             const app::EntityPtr hinge(new app::HingeEntity(0.2f));
             return Case{MakeGroup({Added(MakeGround()), hinge}), kNoMotion, 0.0};
         },
         0},
        {"a static box",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 2)));
             // A static shape counts for nothing in the means, so the box's position does not show
             // up and the result is that of an empty group.
             box->GetGeom()->m_static = true;
             return Case{MakeGroup({box}), kNoMotion, std::nullopt};
         },
         0},
        {"a massless box: 0 / 0",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 2)));
             box->GetGeom()->m_mass = 0;
             return Case{MakeGroup({box}), kNoMotion, std::nullopt};
         },
         0},
        {"a moving box, a static particle, a box of no mass yet and a null entry: the box alone",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(1, 2), Vec2(2, 1)));
             Move(*box, Vec2(3, 4), 0);
             const auto outside = MakeBox(Vec2(50, 50));
             const auto nanMass = Added(MakeBox(Vec2(-50, 50)));
             // One NaN weight would turn the whole mean into NaN, so this box has to be left out
             // of the sums. The box called outside is in the group without having been added to
             // the scene, and must be left out as well.
             nanMass->GetGeom()->m_mass = math::real(kNaN);
             const GroupPtr group = MakeGroup({box, outside, nanMass});
             // Goes straight into the set. A null entity is passed over, unlike a null particle,
             // which makes the sources throw in a later test.
             group->m_entities.insert(app::EntityPtr());
             const physics::ParticlePtr held = Particle(Vec2(10, 10), Vec2(7, 7));
             held->m_static = true;
             group->AddParticle(held);
             // All values are those of the first box, with speed sqrt(9 + 16) = 5. Had the held
             // particle counted, its position (10, 10) and velocity (7, 7) would have shifted
             // them.
             return Case{group, {1, 2, 3, 4, 5, 0, 0}, std::nullopt};
         },
         0},
        {"one particle: no spin of its own",
         [&]
         {
             const GroupPtr group = MakeGroup({});
             group->AddParticle(Particle(Vec2(2, -1), Vec2(3, 4)));
             // The particle is its own mass centre, so its lever arm and with it the momentum are
             // 0. The moment of inertia is 0 too, which makes the angular velocity 0 / 0.
             return Case{group, {2, -1, 3, 4, 5, 0, kNaN}, std::nullopt};
         },
         0},
        {"one spinning box: J w and w itself",
         [&]
         {
             const auto box = Added(MakeBox(Vec2(0.5f, 0.25f), Vec2(2, 1)));
             Move(*box, Vec2(0, 0), 2.5f);
             // Read from the shape instead of computed, so that the expected product carries the
             // same rounding and can be compared exactly.
             const double inertia = box->GetGeom()->m_inertia;
             return Case{MakeGroup({box}), {0.5, 0.25, 0, 0, 0, inertia * 2.5, 2.5}, std::nullopt};
         },
         0},
        {"two equal boxes moving apart: the mean speed, no mean velocity",
         [&]
         {
             const auto left = Added(MakeBox(Vec2(-2, 0)));
             const auto right = Added(MakeBox(Vec2(2, 0)));
             Move(*left, Vec2(-1.5f, 0), 0);
             Move(*right, Vec2(1.5f, 0), 0);
             // Velocities are averaged with their signs, (-1.5 + 1.5) / 2 = 0, but speeds as
             // lengths, (1.5 + 1.5) / 2 = 1.5. Both boxes move along the line through the common
             // centre, so there is no angular momentum.
             return Case{MakeGroup({left, right}), {0, 0, 0, 0, 1.5, 0, 0}, std::nullopt};
         },
         0},
        {"masses 2 at x 0 and 1 at x 3",
         [&]
         {
             const auto heavy = Added(MakeBox(Vec2(0, 0), Vec2(2, 1)));
             const auto light = Added(MakeBox(Vec2(3, 0), Vec2(1, 1)));
             // The masses follow the areas 2 and 1, so the centre lies at (2 * 0 + 1 * 3) / 3 = 1.
             return Case{MakeGroup({heavy, light}), {1, 0, 0, 0, 0, 0, 0}, std::nullopt};
         },
         0},
        {"two glued boxes spinning: each shape by its own motion",
         [&]
         {
             const auto left = Added(MakeBox(Vec2(-1, 0)));
             const auto right = Added(MakeBox(Vec2(1, 0)));
             Glue(*left, *right);
             // After gluing, this one call sets both boxes turning about the origin. Each centre
             // is 1 away from it, so at spin 2 both have speed 2 in opposite directions: mean
             // velocity 0, mean speed 2.
             Move(*left, Vec2(0, 0), 2);
             const physics::Geom& geom = *left->GetGeom();
             // Parallel axis theorem: each box adds its own inertia plus its mass times the
             // squared distance to the common centre, here 1.
             const double inertia = 2 * (double(geom.m_inertia) + geom.m_mass);
             return Case{MakeGroup({left, right}), {0, 0, 0, 0, 2, inertia * 2, 2}, std::nullopt};
         },
         1e-6},
    };
    for (const auto& row : rows)
    {
        const Case c = row.build();
        m_sim.m_time = 2.5;
        // Must stay in step with kMotionKeys, which puts the speed and the time before the angular
        // values.
        const double expected[] = {c.motion.positionX,       c.motion.positionY,
                                   c.motion.velocityX,       c.motion.velocityY,
                                   c.motion.speed,           2.5,
                                   c.motion.angularMomentum, c.motion.angularVelocity};
        for (size_t i = 0; i < std::size(kMotionKeys); ++i)
            ExpectValue(expected[i], Value(kMotionKeys[i], c.group), row.tolerance,
                        std::string(row.name) + ", " + kMotionKeys[i]);
        // Asks whether the row gives an energy at all, so an expected 0.0 is still checked.
        if (c.energy)
            for (const PlotSourcePtr& source : Registry().GetSourceList())
                if (source->GetUnit() == 3)
                    ExpectValue(*c.energy, source->GetValue(c.group), 0,
                                std::string(row.name) + ", " + source->GetName());
        // Removes this row's shapes so that they cannot take part in the next row's values.
        m_scene.ClearScene();
    }
}

TEST_F(PlotSourceTest, WithoutAGroupOnlyTheTimeAnswers)
{
    m_sim.m_time = 1.25;
    const GroupPtr nullParticle = MakeGroup({});
    // Inserted directly to get a null into a group that itself exists; the failure then comes from
    // walking the members and not from the group pointer.
    nullParticle->m_particles.insert(physics::ParticlePtr());
    const struct
    {
        const char* name;
        GroupPtr group;
    } rows[] = {
        {"the null group", GroupPtr()},
        {"a null particle", nullParticle},
    };
    for (const auto& row : rows)
        for (const PlotSourcePtr& source : Registry().GetSourceList())
        {
            const std::string what = std::string(row.name) + ", " + source->GetName();
            // The time source does not need the group, so it must answer even where the others
            // throw.
            if (std::strcmp(source->GetName(), "Plot_SimTime") == 0)
            {
                EXPECT_EQ(1.25, source->GetValue(row.group)) << what;
                continue;
            }
            try
            {
                source->GetValue(row.group);
                // Reached when the call returns normally. It records the failure and lets the loop
                // go on to the remaining sources.
                ADD_FAILURE() << what << ": no error";
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ("Tried to dereference a NULL SharedPtr", e.what()) << what;
            }
        }
}

// A box a x b of mass m with J = m (a^2 + b^2) / 12, turning and moving, with a particle:
// the momenta about their common centre, written out by hand.
TEST_F(PlotSourceTest, AngularMomentumIsTakenAboutTheMassCentre)
{
    const double a = 2, b = 1;
    const auto box = Added(MakeBox(Vec2(1, 2), Vec2(float(a), float(b))));
    Move(*box, Vec2(0.5f, -1), 3);
    const physics::ParticlePtr particle = Particle(Vec2(4, -2), Vec2(1, 3));
    const GroupPtr group = MakeGroup({box});
    group->AddParticle(particle);

    const double m = a * b * box->GetGeom()->GetDensity();
    const double inertia = m * (a * a + b * b) / 12;
    // The hand calculation below builds on this inertia, so there is no point in going on if the
    // shape's own value differs.
    ASSERT_NEAR(inertia, box->GetGeom()->m_inertia, 1e-6 * inertia);
    const double mp = particle->m_mass;
    // Mean of the two positions weighted by mass. Equal masses would put the centre at (2.5, 0),
    // for instance.
    const double cx = (m * 1 + mp * 4) / (m + mp);
    const double cy = (m * 2 + mp * -2) / (m + mp);
    const double r1x = 1 - cx, r1y = 2 - cy, r2x = 4 - cx, r2y = -2 - cy;
    // Each lever arm enters as the cross product rx * vy - ry * vx. The velocities need not be
    // taken relative to the centre's own motion, because the mass-weighted arms about the mass
    // centre add up to zero.
    const double momentum = inertia * 3 + m * (r1x * -1 - r1y * 0.5) + mp * (r2x * 3 - r2y * 1);
    // The particle contributes its mass times squared distance alone, having no inertia of its
    // own.
    const double moment = inertia + m * (r1x * r1x + r1y * r1y) + mp * (r2x * r2x + r2y * r2y);

    const math::TVector2<double> centre = app::CalcGroupMassCenter(*group);
    EXPECT_NEAR(cx, centre.x, 1e-6);
    EXPECT_NEAR(cy, centre.y, 1e-6);
    const app::GroupAngularMomentum moments = app::CalcGroupAngularMomentum(*group);
    EXPECT_NEAR(momentum, moments.momentum, 1e-6 * std::abs(momentum));
    EXPECT_NEAR(moment, moments.inertia, 1e-6 * moment);
    // Exact equality, unlike the checks above: the sources must give the very results of the group
    // function, the angular velocity being momentum over inertia.
    EXPECT_EQ(moments.momentum, Value("Plot_Angular_Momentum", group));
    EXPECT_EQ(moments.momentum / moments.inertia, Value("Plot_Angular_Velocity", group));
}

TEST_F(PlotSourceTest, KineticLinearEnergyIsHalfMVSquaredWithoutGravity)
{
    const struct
    {
        const char* name;
        Vec2 velocity;
    } rows[] = {
        {"sideways", Vec2(3, 0)},
        {"diagonal", Vec2(-2, 5)},
        {"at rest", Vec2(0, 0)},
    };
    for (const auto& row : rows)
    {
        const auto box = Added(MakeBox(Vec2(1, 1), Vec2(2, 3)));
        Move(*box, row.velocity, 0);
        // 6 is the area of the 2 x 3 box, so the mass is checked from the density and not read
        // from the shape.
        const double m = 6.0 * box->GetGeom()->GetDensity();
        const double vx = row.velocity.x, vy = row.velocity.y;
        const double v2 = vx * vx + vy * vy;
        const GroupPtr group = MakeGroup({box});
        // The margin grows with the squared speed: the diagonal row has 4 + 25 = 29, which allows
        // 3e-4.
        EXPECT_NEAR(0.5 * m * v2, Value("Plot_Energy_Kinetic_Linear", group), 1e-5 * (1 + v2))
            << row.name;
        EXPECT_EQ(0, Value("Plot_Energy_Potential_Gravity", group)) << row.name;
        m_scene.ClearScene();
    }
}

// Every component is non-zero here: a moving, spinning box under gravity, a stretched spring
// between two members and an attracting shape outside the group.
TEST_F(PlotSourceTest, EnergySumsAreTheSumsOfTheirComponents)
{
    m_sim.m_gravitySwitch = true;
    m_sim.m_gravity = Vec2(0, -9.8f);
    const auto a = Added(MakeBox(Vec2(0, 3)));
    const auto b = Added(MakeBox(Vec2(4, 3)));
    Move(*a, Vec2(1, 2), 1.5f);
    const util::SharedPtr<app::SpringEntity> spring(new app::SpringEntity(0.2f));
    spring->m_geoms[0] = a->GetGeom();
    spring->m_geoms[1] = b->GetGeom();
    // The ends sit at the box centres, 4 apart, while the length is set to 1 below. The spring is
    // therefore stretched by 3 and stores energy.
    spring->m_worldPos[0] = Vec2(0, 3);
    spring->m_worldPos[1] = Vec2(4, 3);
    spring->SetLength(1);
    spring->Reconnect();
    Added(spring);
    // In the scene but deliberately not in the group: the attraction energy of the members comes
    // from shapes around them.
    const auto attractor = Added(MakeBox(Vec2(10, 3)));
    attractor->GetGeom()->SetAttraction(5);
    const GroupPtr group = MakeGroup({a, b, spring});

    const char* const componentKeys[] = {
        "Plot_Energy_Kinetic_Linear",    "Plot_Energy_Kinetic_Angular",
        "Plot_Energy_Potential_Gravity", "Plot_Energy_Potential_Attraction",
        "Plot_Energy_Potential_Spring",
    };
    double component[5];
    for (int i = 0; i < 5; ++i)
    {
        component[i] = Value(componentKeys[i], group);
        // A part that happened to be 0 would hide a sum that leaves it out or counts it twice.
        EXPECT_NE(0, component[i]) << componentKeys[i];
    }
    const struct
    {
        const char* key;
        // The parts are added from 0 in ascending order because the comparison is exact and
        // floating-point addition depends on grouping. Adding the finished kinetic and potential
        // sums could differ in the last bit.
        double sum;
    } rows[] = {
        {"Plot_Energy_Kinetic", 0 + component[0] + component[1]},
        {"Plot_Energy_Potential", 0 + component[2] + component[3] + component[4]},
        {"Plot_Energy",
         0 + component[0] + component[1] + component[2] + component[3] + component[4]},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.sum, Value(row.key, group)) << row.key;
}

TEST_F(PlotSourceTest, AFreelyFallingBoxKeepsItsEnergy)
{
    m_sim.m_gravitySwitch = true;
    m_sim.m_gravity = Vec2(0, -9.8f);
    const auto box = Added(MakeBox(Vec2(0, 10)));
    const GroupPtr group = MakeGroup({box});
    // Spin is left out because the box does not rotate; what falls out of the potential part must
    // reappear in the linear kinetic one.
    const auto energy = [&]
    {
        return Value("Plot_Energy_Kinetic_Linear", group) +
               Value("Plot_Energy_Potential_Gravity", group);
    };
    const double start = energy();
    // The margin in the loop is a share of this value, so it has to be positive.
    ASSERT_GT(start, 0);
    const double startY = Value("Plot_Position_Y", group);
    // Enough steps for one simulated second. Rounding matters, since a quotient of 99.9999 would
    // be cut to 99 by a plain conversion.
    const int steps = int(std::lround(1.0 / m_sim.m_timeDelta.Get()));
    for (int i = 0; i < steps; ++i)
    {
        m_sim.Step(true);
        // Checked after each step and not just at the end; the 1 % leaves room for the error of
        // stepwise integration.
        EXPECT_NEAR(start, energy(), 0.01 * start) << "after step " << i + 1;
    }
    EXPECT_NEAR(1.0, Value("Plot_SimTime", group), 1e-3);
    // Free fall for 1 s covers 9.8 / 2 = 4.9 and reaches a speed of 9.8, so the bounds 4 and -9
    // show real motion while tolerating step error.
    EXPECT_GT(startY - Value("Plot_Position_Y", group), 4) << "it fell";
    EXPECT_LT(Value("Plot_Velocity_Y", group), -9) << "and is falling";
}

// The squares are taken in double: in float they would round, overflow or vanish.
TEST_F(PlotSourceTest, SpeedIsFormedInDouble)
{
    const struct
    {
        const char* name;
        Vec2 velocity;
        // Widened from the float literals where those are inexact, so that the expected value
        // starts from the stored velocity. 3e20 squared is 9e40, above the float limit of about
        // 3.4e38, and 3e-25 squared is 9e-50, below the smallest float above zero.
        double speed;
    } rows[] = {
        {"3e7, 4e7", Vec2(3e7f, 4e7f), 5e7},
        {"3e20, 4e20: a float square overflows", Vec2(3e20f, 4e20f),
         std::sqrt(double(3e20f) * double(3e20f) + double(4e20f) * double(4e20f))},
        {"3e-25, 4e-25: a float square vanishes", Vec2(3e-25f, 4e-25f),
         std::sqrt(double(3e-25f) * double(3e-25f) + double(4e-25f) * double(4e-25f))},
        {"1, 1: not rounded to float", Vec2(1, 1), std::sqrt(2.0)},
    };
    for (const auto& row : rows)
    {
        const physics::ParticlePtr particle = Particle(Vec2(0, 0), row.velocity);
        // A weight of 1 keeps the mean exact.
        particle->m_mass = 1;
        const GroupPtr group = MakeGroup({});
        group->AddParticle(particle);
        // Compared exactly, so a result rounded to float on the way would fail, as sqrt(2) does
        // not fit one.
        EXPECT_EQ(row.speed, Value("Plot_Speed", group)) << row.name;
    }
}

} // namespace
} // namespace apptest
