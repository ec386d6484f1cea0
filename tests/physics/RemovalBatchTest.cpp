/*
 * Checks that removing bodies, shapes and particles in a batch leaves the world as removing them
 * one by one does. Each scene row is built twice from scratch, its removals run in two ways, and
 * the two resulting worlds are written out as text and compared as strings. Objects that log their
 * own destruction put the order of deaths into that text. The scene data keeps plain pointers, so
 * a handle is made just before a removal and needs an object that is still alive. Both runs share
 * one simulation and one log, so the world is emptied after each.
 */
#include "physics/RemovalBatch.h"
#include "SimulationFixture.h"
#include "physics/collision/BroadPhase.h"
#include "physics/water/Particle.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using physics::BodyPtr;
using physics::GeomPtr;

using DeathLog = std::vector<std::string>;

// Objects that write their name into the log when they die.
template <class Base> class Mortal : public Base
{
public:
    template <class... Args>
    Mortal(DeathLog& deaths, std::string name, Args&&... args)
        : Base(std::forward<Args>(args)...), m_deaths(deaths), m_name(std::move(name))
    {
    }
    // Runs before Base's destructor, so a body's name enters the log ahead of any shapes that its
    // own destruction releases.
    ~Mortal() override { m_deaths.push_back(m_name); }

private:
    // Not owned: the log must outlive the object, or the destructor writes into dead memory.
    DeathLog& m_deaths;
    std::string m_name;
};

// A world of unit boxes in a row, each overlapping its neighbours, and of particles over the
// boxes. Each body's shapes stand in a column; the test keeps only plain pointers, so that the
// world's releases show in the death log.
struct SceneRow
{
    const char* name;
    // One entry per body, holding its number of shapes: {2, 1, 3, 1} is four bodies with seven
    // shapes.
    std::vector<int> shapesPerBody;
    int glued;
    int particles;
    // Needs at least three bodies with a shape each, since AddCable takes the first three without
    // checking.
    bool cable;
    // The bodies that join before the broad phase's update; the others join after it.
    size_t updatedBodies;
    // "B2" body 2, "S0.1" shape 1 of body 0 leaving its body, "G0" a glued shape leaving the
    // world body, "P1" particle 1, "world" the world body, "outside" a body not in the world.
    const char* removals;
};

class RemovalBatchTest : public testsupport::WorldTest
{
protected:
    // Finds the scene's objects again by index or by address. The plain pointers own nothing and
    // go stale once a removal destroys their object.
    struct Objects
    {
        std::vector<physics::Body*> bodies;
        std::vector<std::vector<physics::Geom*>> shapes;
        std::vector<physics::Geom*> glued;
        std::vector<physics::Particle*> particles;
        physics::CablePtr cable;
        // Bodies removed more than once: a second removal needs a handle.
        std::vector<BodyPtr> held;
        // Entries stay after their object dies, so an address left behind in one of the world's
        // lists still prints by name.
        std::map<const void*, std::string> names;
    };

    void Build(const SceneRow& row)
    {
        m_objects = Objects();
        // The returned shape has no owner yet; the caller must wrap it in a GeomPtr.
        const auto box = [this](const std::string& name, Vec2 position)
        {
            physics::Geom* shape = new Mortal<physics::Box>(m_deaths, name, Vec2(1, 1), position);
            m_objects.names[shape] = name;
            return shape;
        };
        for (size_t i = 0; i < row.shapesPerBody.size(); ++i)
        {
            // The update comes just before body number updatedBodies joins. With 3 of 6, bodies 0
            // to 2 take part in it and bodies 3 to 5 join afterwards.
            if (i == row.updatedBodies)
                m_sim.GetBroadPhase()->Update();
            const std::string name = "b" + std::to_string(i);
            const BodyPtr body(new Mortal<physics::Body>(m_deaths, name));
            m_objects.names[body.Get()] = name;
            physics::GeomSet shapes;
            m_objects.shapes.emplace_back();
            for (int j = 0; j < row.shapesPerBody[i]; ++j)
            {
                // Boxes 1 wide at a spacing of 0.75 overlap by 0.25, both along the row and up the
                // column.
                physics::Geom* shape =
                    box(name + "s" + std::to_string(j), Vec2(0.75f * float(i), 0.75f * float(j)));
                shapes.insert(GeomPtr(shape));
                m_objects.shapes.back().push_back(shape);
            }
            body->SetGeoms(shapes);
            m_sim.AddBody(body);
            m_objects.bodies.push_back(body.Get());
            // "B1" twice in the removals puts body 1 into held. Without that handle the first
            // removal could destroy it and the second would wrap a dangling pointer. A held body
            // outlives both descriptions, so its own death is not in the text.
            const std::vector<std::string> removals = Split(row.removals);
            if (std::count(removals.begin(), removals.end(), "B" + std::to_string(i)) > 1)
                m_objects.held.push_back(body);
        }
        for (int i = 0; i < row.glued; ++i)
        {
            // Centred at y = -1.5, these boxes span -2 to -1 and stay clear of the bodies' boxes,
            // whose lowest faces are at -0.5.
            physics::Geom* shape = box("g" + std::to_string(i), Vec2(0.75f * float(i), -1.5f));
            m_sim.GetWorldBody()->AddGeom(GeomPtr(shape));
            m_objects.glued.push_back(shape);
        }
        for (int i = 0; i < row.particles; ++i)
        {
            const std::string name = "p" + std::to_string(i);
            const physics::ParticlePtr particle(new Mortal<physics::Particle>(
                m_deaths, name, Vec2(0.75f * float(i), -0.6f), Vec2(0, 0)));
            m_objects.names[particle.Get()] = name;
            m_sim.AddParticle(particle);
            m_objects.particles.push_back(particle.Get());
        }
        if (row.cable)
            AddCable();
        // A row that counts all its bodies as updated gets its update here, after the glued
        // shapes, particles and cable have joined.
        if (row.updatedBodies >= row.shapesPerBody.size())
            m_sim.GetBroadPhase()->Update();
        // Without overlapping pairs the comparison of pair lists would pass while testing nothing.
        EXPECT_FALSE(m_sim.GetBroadPhase()->GetPairs().empty()) << row.name;
        // Drops the names logged while building, and those of the previous run's world, which died
        // when it was emptied.
        m_deaths.clear();
    }

    // Over the first three bodies, whose first shapes are hinged in a chain.
    void AddCable()
    {
        std::vector<GeomPtr> links;
        physics::AbstractBodyList bodies;
        for (size_t i = 0; i < 3; ++i)
        {
            links.push_back(GeomPtr(m_objects.shapes[i][0]));
            bodies.push_back(BodyPtr(m_objects.bodies[i]));
        }
        const physics::HingeList hinges = Chain(links);
        for (const physics::HingePtr& hinge : hinges)
            m_sim.AddConstraint(hinge);
        m_objects.cable = new physics::Cable(bodies, hinges);
        m_sim.AddCable(m_objects.cable);
        ASSERT_TRUE(m_objects.cable->m_isGood);
    }

    // Splits at white space, so no word is empty and callers may read removal[0] unchecked.
    static std::vector<std::string> Split(const char* text)
    {
        std::istringstream words(text);
        std::vector<std::string> list;
        for (std::string word; words >> word;)
            list.push_back(word);
        return list;
    }

    // "world" and "outside" also lead to RemoveBody but do not count as bodies here, so the second
    // test runs them after the numbered bodies.
    static bool IsBody(const std::string& removal) { return removal[0] == 'B'; }

    // Makes a fresh handle from the plain pointer, so something else must still keep the body
    // alive at this point.
    BodyPtr BodyOf(const std::string& removal) const
    {
        return BodyPtr(m_objects.bodies[std::stoul(removal.substr(1))]);
    }

    // Each removal with handles made for it alone, as entities and flushes make them.
    void RunRemoval(const std::string& removal)
    {
        if (IsBody(removal))
            m_sim.RemoveBody(BodyOf(removal));
        else if (removal[0] == 'S')
        {
            // In "S0.1" the dot is at position 2, so the body is read from "0" and the shape from
            // "1".
            const size_t dot = removal.find('.');
            const size_t body = std::stoul(removal.substr(1, dot - 1));
            m_objects.bodies[body]->RemoveGeom(
                GeomPtr(m_objects.shapes[body][std::stoul(removal.substr(dot + 1))]));
        }
        else if (removal[0] == 'G')
            m_sim.GetWorldBody()->RemoveGeom(
                GeomPtr(m_objects.glued[std::stoul(removal.substr(1))]));
        else if (removal[0] == 'P')
            m_sim.RemoveParticle(
                physics::ParticlePtr(m_objects.particles[std::stoul(removal.substr(1))]));
        else if (removal == "world")
            m_sim.RemoveBody(m_sim.GetWorldBody());
        else if (removal == "outside")
            m_sim.RemoveBody(MakeBody({MakeBox(Vec2(0, 9))}));
        else
            FAIL() << "unknown removal " << removal;
    }

    // Compares the address without dereferencing it, so even a pointer to a dead object may be
    // passed.
    std::string Name(const void* object) const
    {
        const auto found = m_objects.names.find(object);
        return found == m_objects.names.end() ? "?" : found->second;
    }

    // What removal leaves: the lists, both axes of the broad phase by name, its pairs, the
    // cable's state, the queued events and the deaths so far.
    std::string Describe() const
    {
        // The texts are compared whole, so anything that may vary by chance between two runs has
        // to be sorted first. Bodies, particles and end points keep their stored order, which
        // makes a changed order a failure too.
        std::ostringstream text;
        text << "bodies:";
        for (const BodyPtr& body : m_sim.GetSolidBodies())
            text << ' ' << (body == m_sim.GetWorldBody() ? "world" : Name(body.Get()));
        std::vector<std::string> shapes;
        const void* world = m_sim.GetWorldGeom().Get();
        for (const GeomPtr& geom : m_sim.GetGeoms())
            shapes.push_back(static_cast<const void*>(geom.Get()) == world ? "world"
                                                                           : Name(geom.Get()));
        std::sort(shapes.begin(), shapes.end());
        text << "\nshapes:";
        for (const std::string& shape : shapes)
            text << ' ' << shape;
        text << "\nparticles:";
        for (const physics::ParticlePtr& particle : m_sim.GetParticles())
            text << ' ' << Name(particle.Get());
        const physics::BroadPhase& broadPhase = *m_sim.GetBroadPhase();
        for (int axis = 0; axis < 2; ++axis)
        {
            text << "\naxis " << axis << ':';
            const physics::BroadPhase::EndPoint* points = broadPhase.GetEndPoints(axis);
            // An entry has a lower and an upper end point on each axis, hence twice the count.
            for (uint32_t p = 0; p < 2 * broadPhase.GetCount(); ++p)
            {
                // The tag packs the entry's index together with a bit that tells the upper end,
                // printed as '>', from the lower one, '<'.
                const uint32_t tag = points[p].tag;
                text << ' '
                     << Name(
                            broadPhase.GetEntries()[tag & physics::BroadPhase::kEntryMask].geometry)
                     << ((tag & physics::BroadPhase::kUpperBit) ? '>' : '<') << points[p].key;
            }
        }
        // With the smaller name first and the list sorted, (b1s0, b0s0) and (b0s0, b1s0) both read
        // "b0s0-b1s0", and the order of the pairs does not matter.
        std::vector<std::string> pairs;
        for (const physics::GeomPair& pair : broadPhase.GetPairs())
        {
            const std::string a = Name(pair.first), b = Name(pair.second);
            pairs.push_back(std::min(a, b) + "-" + std::max(a, b));
        }
        std::sort(pairs.begin(), pairs.end());
        text << "\npairs:";
        for (const std::string& pair : pairs)
            text << ' ' << pair;
        if (m_objects.cable)
            text << "\ncable good: " << m_objects.cable->m_isGood;
        text << "\nevents: " << physics::EventManager::GetInstance()->GetEventCount();
        text << "\ndeaths:";
        for (const std::string& death : DeathsInOrder())
            text << ' ' << death;
        return text.str();
    }

    // The shapes of one body go in the order of a hash set, which depends on their addresses:
    // each body's run of shapes is sorted.
    DeathLog DeathsInOrder() const
    {
        DeathLog deaths = m_deaths;
        // A name without 's' is kept whole, so "b0s1" and "b0" both give "b0". That is why the
        // loop below also looks for the 's' itself.
        const auto bodyOf = [](const std::string& name) { return name.substr(0, name.find('s')); };
        for (auto run = deaths.begin(); run != deaths.end();)
        {
            // "b0 b0s1 b0s0 b1" becomes "b0 b0s0 b0s1 b1". A body, a glued shape or a particle is
            // a run of one, so its place in the order still counts.
            auto end = run + 1;
            while (end != deaths.end() && run->find('s') != std::string::npos &&
                   bodyOf(*end) == bodyOf(*run) && end->find('s') != std::string::npos)
                ++end;
            std::sort(run, end);
            run = end;
        }
        return deaths;
    }

    // The world after the removals and again after the next broad-phase update, then emptied.
    template <class Remove> std::string RemoveAndDescribe(const SceneRow& row, Remove remove)
    {
        Build(row);
        remove(Split(row.removals));
        std::string text = Describe();
        // The second description shows differences that stay hidden in the broad phase until its
        // next update.
        m_sim.GetBroadPhase()->Update();
        text += "\nafter the update:\n" + Describe();
        // The simulation outlives m_deaths, which is a member of this derived fixture, so the
        // objects must die here and not in the teardown. The reset after it lets go of the held
        // bodies and the cable.
        m_sim.Clear();
        m_objects = Objects();
        return text;
    }

    Objects m_objects;
    DeathLog m_deaths;
};

// Indices in the removals must fit the row's counts. The second test removes the bodies first, so
// a row must not take a shape from a body that it also removes: the last row takes shapes from
// body 0 and removes bodies 1 and 2.
const SceneRow kScenes[] = {
    {"every other body of a row", {1, 1, 1, 1, 1, 1}, 0, 0, false, 6, "B0 B2 B4"},
    {"bodies of several shapes, the last first", {2, 1, 3, 1}, 0, 0, false, 4, "B3 B0 B2"},
    {"bodies that joined after the last update", {1, 1, 1, 1, 1, 1}, 0, 0, false, 3, "B4 B1 B5"},
    {"every body, in the order they joined", {1, 2, 1}, 0, 0, false, 3, "B0 B1 B2"},
    {"the world body, a body twice and one outside",
     {1, 1, 1},
     0,
     0,
     false,
     3,
     "B1 world B1 outside"},
    {"a cable's inner body", {1, 1, 1, 1}, 0, 0, true, 4, "B1 B3"},
    {"shapes of a kept body, glued shapes and particles",
     {3, 1, 1},
     2,
     3,
     false,
     3,
     "S0.1 P1 B1 G0 P0 S0.0 B2"},
};

// The removals one by one and in a batch scope: the same world after, the same deaths.
TEST_F(RemovalBatchTest, ABatchScopeLeavesTheWorldAsRemovingOneByOne)
{
    for (const SceneRow& row : kScenes)
    {
        const std::string oneByOne =
            RemoveAndDescribe(row,
                              [this](const std::vector<std::string>& removals)
                              {
                                  for (const std::string& removal : removals)
                                      RunRemoval(removal);
                              });
        const std::string batched =
            RemoveAndDescribe(row,
                              [this](const std::vector<std::string>& removals)
                              {
                                  // The batch ends with this lambda, so whatever it puts off is
                                  // done before the world is described.
                                  const physics::RemovalBatch batch(m_sim);
                                  for (const std::string& removal : removals)
                                      RunRemoval(removal);
                              });
        EXPECT_EQ(oneByOne, batched) << row.name;
    }
}

// RemoveBodies against RemoveBody over the same held list of bodies; the other removals
// follow one by one.
TEST_F(RemovalBatchTest, RemoveBodiesLeavesTheWorldAsRemoveBodyForEach)
{
    for (const SceneRow& row : kScenes)
    {
        const auto removeWith = [this](bool batch)
        {
            return [this, batch](const std::vector<std::string>& removals)
            {
                // These handles keep the bodies alive through either way of removal, so none of
                // them dies before the clear below.
                std::vector<BodyPtr> bodies;
                for (const std::string& removal : removals)
                    if (IsBody(removal))
                        bodies.push_back(BodyOf(removal));
                if (batch)
                    m_sim.RemoveBodies(bodies);
                else
                    for (const BodyPtr& body : bodies)
                        m_sim.RemoveBody(body);
                // Lets the removed bodies die before the other removals start, at the same point
                // in both runs.
                bodies.clear();
                for (const std::string& removal : removals)
                    if (!IsBody(removal))
                        RunRemoval(removal);
            };
        };
        // The arguments may be evaluated in either order. Each call builds and empties its own
        // world, so that makes no difference.
        EXPECT_EQ(RemoveAndDescribe(row, removeWith(false)),
                  RemoveAndDescribe(row, removeWith(true)))
            << row.name;
    }
}

} // namespace
