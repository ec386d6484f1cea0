/*
 * Pins down how a chain keeps positions, reports neighbors and shares lifetimes with its members.
 * The fixture lays one chain of seven named entities; the tests change it or build small chains of
 * their own, then compare names, positions or handles. Two conditions are kept apart: whether an
 * entity is still in the scene and whether it is still alive. Members hold their chain through
 * m_chain while the chain does not keep them alive, so the lifetime tests drop handles in a set
 * order and read the recorded deaths.
 */
#include "app/scene/Chain.h"
#include "SceneFixture.h"
#include "app/scene/ChainTemplate.h"
#include "support/FailureText.h"

#include <map>
#include <string>

namespace
{

using app::Chain;
using app::ChainPtr;
using app::EntityPtr;
using apptest::RecordingEntityPtr;

class ChainTest : public apptest::SceneTest
{
protected:
    // h0 c1 h1 c2 h2 c3 h3 at positions 0 to 6, as a stroke of plain links lays them, all
    // in the scene.
    ChainTest() : m_chain(new Chain())
    {
        for (const char* name : {"h0", "c1", "h1", "c2", "h2", "c3", "h3"})
        {
            const RecordingEntityPtr entity = MakeRecording();
            m_chain->AddEntity(m_members.size(), entity);
            m_members.push_back(entity);
            m_names[entity.Get()] = name;
            m_scene.AddEntity(entity);
        }
    }

    EntityPtr Member(const std::string& name) const
    {
        for (const EntityPtr& entity : m_members)
            if (m_names.at(entity.Get()) == name)
                return entity;
        return EntityPtr();
    }
    // Entities without a name all turn into "stranger", so several of them count as one in the
    // result.
    std::set<std::string> Names(const app::EntitySet& set) const
    {
        std::set<std::string> names;
        for (const EntityPtr& entity : set)
            names.insert(m_names.count(entity.Get()) ? m_names.at(entity.Get()) : "stranger");
        return names;
    }
    std::set<std::string> Neighbors(const Chain& chain, const std::string& name, bool ends) const
    {
        app::EntitySet set;
        chain.GetNeighbors(Member(name), ends, set);
        return Names(set);
    }

    ChainPtr m_chain;
    // Keeps the members alive, also after a test takes one out of the scene; the chain would let
    // them die.
    std::vector<EntityPtr> m_members;
    std::map<const app::Entity*, std::string> m_names;
};

TEST_F(ChainTest, NeighborsReachAlongTheChainAndTheEndsOnlyWhenAsked)
{
    using Names = std::set<std::string>;
    // c2 at position 3 reaches 1, 2, 4 and 5, and with ends set 0 and 6 as well. A member right
    // beside an end reaches that end alone whatever the flag says, and the ends themselves reach
    // nothing.
    const struct
    {
        const char* member;
        bool ends;
        Names neighbors;
    } rows[] = {
        {"c2", false, {"c1", "h1", "h2", "c3"}},
        {"c2", true, {"h0", "c1", "h1", "h2", "c3", "h3"}},
        {"h1", false, {"c1", "c2", "h2", "c3"}},
        {"h1", true, {"h0", "c1", "c2", "h2", "c3", "h3"}},
        {"h2", false, {"c1", "h1", "c2", "c3"}},
        {"c1", false, {"h0"}},
        {"c1", true, {"h0"}},
        {"c3", false, {"h3"}},
        {"c3", true, {"h3"}},
        {"h0", false, {}},
        {"h0", true, {}},
        {"h3", false, {}},
        {"h3", true, {}},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.neighbors, Neighbors(*m_chain, row.member, row.ends))
            << row.member << (row.ends ? " with the ends" : " without the ends");
}

// The walks stop at a member the scene no longer holds; the steps next to an end do not ask.
TEST_F(ChainTest, AWalkStopsAtAMemberOutsideTheScene)
{
    m_scene.RemoveEntity(Member("c2"));
    // From position 2 the walk back finds c1 and leaves out the end h0; the walk forward meets c2
    // first and stops, so h2 and c3 are not reached.
    EXPECT_EQ(std::set<std::string>{"c1"}, Neighbors(*m_chain, "h1", false));
    EXPECT_EQ((std::set<std::string>{"c3", "h3"}), Neighbors(*m_chain, "h2", true));
    m_scene.RemoveEntity(Member("h0"));
    EXPECT_EQ(std::set<std::string>{"h0"}, Neighbors(*m_chain, "c1", false));
}

TEST_F(ChainTest, NeighborsAccumulateAndNeverHoldTheMemberItself)
{
    app::EntitySet set;
    const RecordingEntityPtr stranger = MakeRecording();
    set.insert(stranger);
    set.insert(Member("c3"));
    // c1 adds h0 alone, then c2 adds c1, h1, h2 and c3, the last already there. So c1 is in the
    // result as a neighbor of c2, while c2, asked last, is missing.
    m_chain->GetNeighbors(Member("c1"), false, set);
    m_chain->GetNeighbors(Member("c2"), false, set);
    EXPECT_EQ((std::set<std::string>{"stranger", "h0", "c1", "h1", "h2", "c3"}), Names(set));
}

TEST_F(ChainTest, ShortChainsAndStrangersHaveNoNeighbors)
{
    const ChainPtr pair(new Chain());
    const RecordingEntityPtr a = MakeRecording();
    const RecordingEntityPtr b = MakeRecording();
    pair->AddEntity(0, a);
    pair->AddEntity(1, b);
    const ChainPtr single(new Chain());
    const RecordingEntityPtr alone = MakeRecording();
    single->AddEntity(0, alone);
    // Put in the scene so that an empty result cannot come from the check that stops a walk.
    for (const RecordingEntityPtr& entity : {a, b, alone})
        m_scene.AddEntity(entity);
    const struct
    {
        const char* name;
        ChainPtr chain;
        EntityPtr entity;
    } rows[] = {
        {"first of two", pair, a},
        {"second of two", pair, b},
        {"one alone", single, alone},
        {"a stranger", m_chain, a},
    };
    for (const auto& row : rows)
        for (bool ends : {false, true})
        {
            app::EntitySet set;
            row.chain->GetNeighbors(row.entity, ends, set);
            EXPECT_TRUE(set.empty()) << row.name << (ends ? " with the ends" : "");
        }
}

// Next to the first member comes before next to the last.
TEST_F(ChainTest, TheMiddleOfThreeReachesOnlyTheFirst)
{
    const ChainPtr chain(new Chain());
    std::vector<RecordingEntityPtr> members;
    for (size_t i = 0; i < 3; ++i)
    {
        members.push_back(MakeRecording());
        chain->AddEntity(i, members.back());
        m_scene.AddEntity(members.back());
    }
    // Position 1 is one step from both ends, so the order of the two checks decides, and the flag
    // changes nothing.
    for (bool ends : {false, true})
    {
        app::EntitySet set;
        chain->GetNeighbors(members[1], ends, set);
        EXPECT_EQ(std::set<app::Entity*>{members[0].Get()}, SetOf(set)) << ends;
    }
}

TEST_F(ChainTest, ANullMemberFailsTheAssertionAndLeavesTheSetAlone)
{
    app::EntitySet set;
    set.insert(Member("h0"));
    const std::string text = testsupport::FailureText<BadCoderException>(
        [&] { m_chain->GetNeighbors(EntityPtr(), true, set); });
    EXPECT_NE(std::string::npos, text.find("assertion failed: \"ent\"")) << text;
    EXPECT_EQ(std::set<std::string>{"h0"}, Names(set));
}

TEST_F(ChainTest, PlacingGrowsTheChainWithEmptyPositions)
{
    const ChainPtr chain(new Chain());
    const RecordingEntityPtr e = MakeRecording();
    chain->AddEntity(5, e);
    // IndexOf counts the empty positions 0 to 4, while GetEntities leaves them out.
    EXPECT_EQ(5, chain->IndexOf(e));
    EXPECT_EQ(chain, e->m_chain);
    EXPECT_EQ(std::vector<EntityPtr>{e}, chain->GetEntities());

    const RecordingEntityPtr first = MakeRecording();
    chain->AddEntity(0, first);
    EXPECT_EQ((std::vector<EntityPtr>{first, e}), chain->GetEntities());
    EXPECT_EQ(5, chain->IndexOf(e));
    EXPECT_EQ(-1, chain->IndexOf(MakeRecording()));

    const RecordingEntityPtr last = MakeRecording();
    // The highest position taken; the next one, 100000, is refused in the test below.
    chain->AddEntity(99999, last);
    EXPECT_EQ(99999, chain->IndexOf(last));
}

TEST_F(ChainTest, PositionsFromTheLimitOnAreRefusedWithChainAndEntityUnchanged)
{
    const ChainPtr chain(new Chain());
    const RecordingEntityPtr placed = MakeRecording();
    chain->AddEntity(2, placed);
    const ChainPtr other(new Chain());
    const RecordingEntityPtr e = MakeRecording();
    // e starts in another chain, so a refused call that had already switched its handle would be
    // noticed.
    other->AddEntity(0, e);
    const struct
    {
        const char* name;
        size_t index;
    } rows[] = {
        {"the limit", 100000},
        {"-1 as unsigned", size_t(-1)},
    };
    // size_t(-1) is the largest size_t and adding one gives 0, so the limit has to be checked on
    // the index itself, before any growing.
    for (const auto& row : rows)
    {
        const std::string text =
            testsupport::FailureText<BadDataException>([&] { chain->AddEntity(row.index, e); });
        EXPECT_NE(std::string::npos, text.find("assertion failed: \"index < 100000\""))
            << row.name << ": " << text;
        EXPECT_EQ(other, e->m_chain) << row.name;
        EXPECT_EQ(-1, chain->IndexOf(e)) << row.name;
        EXPECT_EQ(std::vector<EntityPtr>{placed}, chain->GetEntities()) << row.name;
    }
    EXPECT_EQ(
        "Tried to dereference a NULL SharedPtr",
        testsupport::FailureText<std::runtime_error>([&] { chain->AddEntity(3, EntityPtr()); }));
    // GetEntities skips empty positions, so this shows that the members are the same, not that the
    // length is.
    EXPECT_EQ(std::vector<EntityPtr>{placed}, chain->GetEntities());
    chain->AddEntity(2, placed);
    EXPECT_EQ(2, chain->IndexOf(placed));
}

// A position keeps whatever was placed last; the chain handles are left as they were.
TEST_F(ChainTest, APlacedEntityTakesThePositionAndTheHandle)
{
    const RecordingEntityPtr e1 = MakeRecording();
    const RecordingEntityPtr e2 = MakeRecording();
    const ChainPtr chain(new Chain());
    chain->AddEntity(0, e1);
    chain->AddEntity(0, e2);
    // The replaced e1 has lost its position but still points to the chain, so m_chain alone does
    // not prove membership.
    EXPECT_EQ(-1, chain->IndexOf(e1));
    EXPECT_EQ(chain, e1->m_chain);
    EXPECT_EQ(0, chain->IndexOf(e2));

    const ChainPtr second(new Chain());
    // Being placed in a second chain does not take e2 out of the first: both find it, and the
    // handle follows the later call.
    second->AddEntity(3, e2);
    EXPECT_EQ(0, chain->IndexOf(e2));
    EXPECT_EQ(3, second->IndexOf(e2));
    EXPECT_EQ(second, e2->m_chain);
}

TEST_F(ChainTest, ADeadMemberLeavesItsPositionEmpty)
{
    EntityPtr c2 = Member("c2");
    const EntityPtr h2 = Member("h2");
    // c2 has to be given up by the scene, by m_members and by the local handle before it can die.
    m_scene.RemoveEntity(c2);
    m_members.erase(std::find(m_members.begin(), m_members.end(), c2));
    c2 = EntityPtr();
    // The emptied position 3 still counts here, so h2 stays at 4, while GetEntities drops it and
    // gives six of seven.
    EXPECT_EQ(4, m_chain->IndexOf(h2));
    EXPECT_EQ(6u, m_chain->GetEntities().size());
    // h0 c1 h1 h2 c3 h3: h1 is now third of six and reaches along the rest.
    EXPECT_EQ((std::set<std::string>{"c1", "h2", "c3"}), Neighbors(*m_chain, "h1", false));
}

TEST_F(ChainTest, ChainsAreNumberedInTheOrderTheyAreMade)
{
    const ChainPtr first(new Chain());
    const ChainPtr second(new Chain());
    const ChainPtr third(new Chain());
    // The numbers are compared with each other and not with fixed values, because the fixture has
    // already made a chain.
    EXPECT_EQ(first->GetNumber() + 1, second->GetNumber());
    EXPECT_EQ(first->GetNumber() + 2, third->GetNumber());
    EXPECT_GT(first->GetNumber(), m_chain->GetNumber());
}

// The members keep the chain alive; once they let go, it goes and stops watching them: a
// member that dies later tells no dead chain (the sanitizer would see it).
TEST_F(ChainTest, ADyingChainStopsObservingItsLiveMembers)
{
    RecordingEntityPtr alive = MakeRecording();
    RecordingEntityPtr doomed = MakeRecording();
    apptest::DeathRecorder deaths;
    {
        const ChainPtr chain(new Chain());
        chain->AddEntity(0, alive);
        chain->AddEntity(1, doomed);
        deaths.Watch(*chain, "chain");
    }
    doomed = RecordingEntityPtr();
    EXPECT_TRUE(deaths.Deaths().empty()) << "the live member holds the chain";
    // The local handle and doomed are gone, so this was the last handle on the chain, which dies
    // while alive lives on.
    alive->m_chain = ChainPtr();
    EXPECT_EQ(std::vector<util::String>{"chain"}, deaths.Deaths());
    deaths.Watch(*alive, "alive");
    alive = RecordingEntityPtr();
    EXPECT_EQ((std::vector<util::String>{"chain", "alive"}), deaths.Deaths());
}

// The link shapes go first, the second before the first, then the group.
TEST_F(ChainTest, ATemplateReleasesItsLinkShapesThenItsGroup)
{
    apptest::DeathRecorder deaths;
    {
        // The template holds the sole lasting handles to its group and shapes, so leaving the
        // block releases all three.
        const app::ChainTemplatePtr link(new app::ChainTemplate());
        link->m_group = app::GroupPtr(new app::Group());
        link->m_linkGeoms[0] =
            physics::GeomPtr(new physics::Box(math::Vec2(1, 1), math::Vec2(0, 0)));
        link->m_linkGeoms[1] =
            physics::GeomPtr(new physics::Box(math::Vec2(1, 1), math::Vec2(2, 0)));
        deaths.Watch(*link->m_group, "group");
        deaths.Watch(*link->m_linkGeoms[0], "first link shape");
        deaths.Watch(*link->m_linkGeoms[1], "second link shape");
    }
    // Array elements are destroyed from last to first, which puts the second shape ahead of the
    // first. Members go in reverse order of declaration, so swapping m_group and m_linkGeoms in
    // the template could change this result.
    EXPECT_EQ((std::vector<util::String>{"second link shape", "first link shape", "group"}),
              deaths.Deaths());
}

} // namespace
