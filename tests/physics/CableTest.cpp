/*
 * Checks how cables are made, solved and dropped when a chain of hinged bodies is treated as one
 * taut line. The fixtures lay boxes out in a row and pin neighbours together in a shared
 * simulation world, and the cables found there are turned into strings of link indices, so an
 * expected chain can be written as text. Some tests construct a cable by hand and call its solve
 * steps directly. Others let the world's builder start, extend and merge cables, which needs the
 * step objects collected first. A last group breaks hinges, moves shapes or runs whole steps to
 * see that stale cables and lists go away.
 */
#include "SolverFixture.h"
#include "physics/body/WorldGeom.h"
#include "physics/constraint/Hinge.h"
#include "support/FailureText.h"
#include "util/Exception.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace
{

using math::Vec2;
using physics::AbstractBody;
using physics::AbstractBodyList;
using physics::AbstractBodyPtr;
using physics::Cable;
using physics::CablePtr;
using physics::GeomPtr;
using physics::Hinge;
using physics::HingeList;
using physics::HingePtr;

// Thin links in the world, each a body of one box, joined by hinges that are in the world too.
class CableTest : public testsupport::SolverTest
{
protected:
    GeomPtr Link(Vec2 centre)
    {
        const GeomPtr link = MakeBox(centre, Vec2(0.9f, 0.2f));
        AddBody(link);
        return link;
    }

    // Links 1 apart along x from the origin.
    std::vector<GeomPtr> Row(int count, float y = 0)
    {
        // Link i stands at x = i, and its place in the vector is the number that Names prints for
        // it, so the order of this list defines the expected strings.
        std::vector<GeomPtr> links;
        for (int i = 0; i < count; ++i)
            links.push_back(Link(Vec2(float(i), y)));
        return links;
    }

    HingePtr Pin(const GeomPtr& a, const GeomPtr& b)
    {
        // The anchor is halfway between the two positions: links 0 and 1 of a row meet at (0.5,
        // 0), links 0 and 3 at (1.5, 0). The hinge has to join the world as well, because a cable
        // whose hinge is not in the world fails IsGood.
        const HingePtr hinge(new Hinge(a, b, math::Lerp(Position(*a), Position(*b), 0.5f)));
        m_sim.AddConstraint(hinge);
        return hinge;
    }

    // Each link pinned to the next.
    HingeList PinRow(const std::vector<GeomPtr>& links)
    {
        HingeList hinges;
        // Written as i + 1 < size because size() - 1 would wrap around for an empty list. N links
        // give N - 1 hinges, and hinge i joins links i and i + 1, which the tests rely on when
        // they cut out iterator ranges.
        for (size_t i = 0; i + 1 < links.size(); ++i)
            hinges.push_back(Pin(links[i], links[i + 1]));
        return hinges;
    }

    static AbstractBodyPtr BodyOf(const GeomPtr& geom) { return geom->GetBody(); }

    // Order and repeats are kept, so naming a shape twice yields a chain that returns to the same
    // body.
    static AbstractBodyList BodiesOf(const std::vector<GeomPtr>& geoms)
    {
        AbstractBodyList bodies;
        for (const GeomPtr& geom : geoms)
            bodies.push_back(BodyOf(geom));
        return bodies;
    }

    // The cable's bodies by their index among the links, "?" for any other.
    static std::string Names(const AbstractBodyList& bodies, const std::vector<GeomPtr>& links)
    {
        std::string text;
        for (const AbstractBodyPtr& body : bodies)
        {
            // Each body is looked up afresh; if several links shared one body, the highest index
            // would be printed, since the loop does not stop at a match.
            std::string name = "?";
            for (size_t i = 0; i < links.size(); ++i)
                if (BodyOf(links[i]) == body)
                    name = std::to_string(i);
            text += (text.empty() ? "" : " ") + name;
        }
        return text;
    }

    // Every cable of the world, each read from its lower-numbered end, in sorted order.
    std::vector<std::string> CableNames(const std::vector<GeomPtr>& links) const
    {
        std::vector<std::string> names;
        for (const CablePtr& cable : m_sim.GetCables())
        {
            // The list is reversed below to read the chain from its other end, so the work is done
            // on a local list and the cable keeps its own order.
            AbstractBodyList bodies = cable->m_bodies;
            const std::string forward = Names(bodies, links);
            std::reverse(bodies.begin(), bodies.end());
            // The direction in which a cable was built does not matter to the tests, so the
            // smaller of both readings is kept. The comparison is textual: "10 9" sorts before "9
            // 10". Canonical picks by the same rule, which keeps expected and actual names
            // comparable.
            names.push_back(std::min(forward, Names(bodies, links)));
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Shifts the body without touching its hinges, so a chain built at rest becomes stretched. The
    // position is written directly, hence the UpdateTransform call afterwards.
    void Move(const GeomPtr& link, Vec2 by)
    {
        AbstractBody& body = *link->GetBodyPtr();
        body.m_pos += by;
        body.UpdateTransform();
    }
};

// Feeds hand-written chains to the Cable constructor. A detour is a step out and back over one
// hinge at an end: A B A D over AB, AB, AD loses its first body and becomes B A D over AB, AD. The
// other rows show which repeats are refused and that a chain may close on its own first body.
TEST_F(CableTest, ConstructionShortensAndChecksTheChain)
{
    const std::vector<GeomPtr> links = Row(4);
    const GeomPtr& A = links[0];
    const GeomPtr& B = links[1];
    const GeomPtr& C = links[2];
    const GeomPtr& D = links[3];
    // The hinges are made once and looked up by name, so a name listed twice in a row stands for
    // the very same hinge, which is what makes a detour.
    std::map<std::string, HingePtr> hinges = {{"AB", Pin(A, B)},
                                              {"AD", Pin(A, D)},
                                              {"BC", Pin(B, C)},
                                              {"BD", Pin(B, D)},
                                              {"CA", Pin(C, A)}};
    const std::map<char, GeomPtr> bodies = {{'A', A}, {'B', B}, {'C', C}, {'D', D}};
    // Bodies are spelled as letters and hinges as map keys, with one hinge fewer than letters:
    // hinge i is meant to join letters i and i + 1.
    const struct
    {
        const char* name;
        const char* bodies;
        std::vector<std::string> hinges;
        // The cable's bodies, or the start of the error.
        const char* result;
        // The exception's exact type; empty when the cable is made.
        const char* thrown;
    } rows[] = {
        {"a detour at the front", "ABAD", {"AB", "AB", "AD"}, "BAD", ""},
        {"a detour at both ends",
         "ABAB",
         {"AB", "AB", "AB"},
         "Shortened cable too much",
         "std::runtime_error"},
        {"one hinge twice", "ABA", {"AB", "AB"}, "m_hinges.size()>1", "BadCoderException"},
        {"a hinge of other bodies", "ABC", {"AB", "AD"}, "Bad hinge in cable", "BadCoderException"},
        {"an inner body twice",
         "ABCBD",
         {"AB", "BC", "BC", "BD"},
         "Duplicate bodies in cable",
         "BadCoderException"},
        {"a loop", "ABCA", {"AB", "BC", "CA"}, "ABCA", ""},
    };
    for (const auto& row : rows)
    {
        AbstractBodyList chain;
        for (const char* c = row.bodies; *c; ++c)
            chain.push_back(BodyOf(bodies.at(*c)));
        HingeList pins;
        for (const std::string& name : row.hinges)
            pins.push_back(hinges.at(name));
        // Holds either the letters of the finished cable or the text of the exception, so a single
        // search after the try block serves both outcomes.
        std::string made;
        std::string thrown;
        try
        {
            const CablePtr cable(new Cable(chain, pins));
            for (const AbstractBodyPtr& body : cable->m_bodies)
                for (const auto& entry : bodies)
                    if (BodyOf(entry.second) == body)
                        made += entry.first;
            // Shortening has to drop a hinge along with each body; "BAD" has three bodies and must
            // have two hinges left.
            EXPECT_EQ(made.size() - 1, cable->m_hinges.size()) << row.name;
        }
        catch (const std::exception& e)
        {
            made = e.what();
            // The dynamic types are compared for equality because a catch clause would also accept
            // derived classes, and the rows tell a plain runtime_error from a BadCoderException.
            if (typeid(e) == typeid(std::runtime_error))
                thrown = "std::runtime_error";
            else if (typeid(e) == typeid(BadCoderException))
                thrown = "BadCoderException";
            else
                thrown = typeid(e).name();
        }
        // Looks for the text anywhere in the message, so the exception may add details around it.
        EXPECT_NE(std::string::npos, made.find(row.result)) << row.name << ": " << made;
        EXPECT_EQ(row.thrown, thrown) << row.name;
    }
    // Just the "ABAB" row ends with this text, and that failure must also reach the log once.
    EXPECT_EQ(1, CountLogged("Shortened cable too much"));
}

// The arc runs from the first hinge to the last, so the end links add no length.
TEST_F(CableTest, ArcLengthsAndAnchorsAreMeasuredAtConstruction)
{
    // With centres at 0, 2 and 4 the hinges sit at x = 1 and x = 3. Arc length starts at 0 on the
    // first hinge and reaches 3 - 1 = 2 on the second.
    const std::vector<GeomPtr> links = {Link(Vec2(0, 0)), Link(Vec2(2, 0)), Link(Vec2(4, 0))};
    const Cable cable(BodiesOf(links), PinRow(links));
    ASSERT_EQ(2u, cable.m_arcLengths.size());
    EXPECT_EQ(0, cable.m_arcLengths[0]);
    EXPECT_FLOAT_EQ(2, cable.m_arcLengths[1]);
    ASSERT_EQ(3u, cable.m_bodyAnchors.size());
    // The first body has no hinge before it and the last none after it; NaN marks the unused
    // anchor. The other anchors are relative to their body: the hinge at x = 1 is (1, 0) from the
    // body at 0 and (-1, 0) from the body at 2.
    EXPECT_TRUE(std::isnan(cable.m_bodyAnchors[0].previous.x));
    EXPECT_EQ(Vec2(1, 0), cable.m_bodyAnchors[0].next);
    EXPECT_EQ(Vec2(-1, 0), cable.m_bodyAnchors[1].previous);
    EXPECT_EQ(Vec2(1, 0), cable.m_bodyAnchors[1].next);
    EXPECT_TRUE(std::isnan(cable.m_bodyAnchors[2].next.y));
}

// IsGood is asked again after each change to a body, a hinge or the world, so its answer has to
// follow the present state and not the one at construction. Changes are undone before the next one
// where a later check needs a good cable.
TEST_F(CableTest, GoodWhileTheChainHoldsAndInnerMassesAreAlike)
{
    const std::vector<GeomPtr> links = Row(4);
    const HingeList hinges = PinRow(links);
    const CablePtr cable(new Cable(BodiesOf(links), hinges));
    EXPECT_TRUE(cable->IsGood());

    // The inner pair only, with "cableMaxMassRation" 2.
    const struct
    {
        float first, second;
        bool good;
    } masses[] = {{1, 3, false}, {3, 1, false}, {1, 2, true}, {2, 1, true}, {1, 1, true}};
    // The limit is inclusive and works both ways: 1 against 3 is a ratio of 3 and fails, while 1
    // against 2 is exactly 2 and passes. The last row leaves both masses at 1, so the checks below
    // start from a good cable.
    for (const auto& row : masses)
    {
        for (int i : {1, 2})
        {
            const float mass = i == 1 ? row.first : row.second;
            BodyOf(links[size_t(i)])->m_mass = mass;
            // Mass and inverse mass are separate fields, so both are written to keep them in
            // agreement.
            BodyOf(links[size_t(i)])->m_massInv = 1 / mass;
        }
        EXPECT_EQ(row.good, cable->IsGood()) << row.first << " and " << row.second;
    }
    BodyOf(links[1])->m_static = true;
    EXPECT_FALSE(cable->IsGood()) << "a static inner body";
    BodyOf(links[1])->m_static = false;
    // Link 0 is an end of the chain. A ratio of 100 to its neighbour would fail at once if ends
    // took part in the comparison.
    BodyOf(links[0])->m_mass = 100;
    EXPECT_TRUE(cable->IsGood()) << "the ends are not compared";

    hinges[1]->m_allowCable = false;
    EXPECT_FALSE(cable->IsGood());
    EXPECT_FALSE(physics::IsGoodCableHinge(hinges[1].Get()));
    hinges[1]->m_allowCable = true;
    m_sim.RemoveConstraint(hinges[2]);
    EXPECT_FALSE(cable->IsGood()) << "a hinge left the world";
    m_sim.AddConstraint(hinges[2]);
    EXPECT_TRUE(cable->IsGood());

    // Adding the cable makes its inner bodies point back at it through m_cable; constructing it
    // does not, as the unjoined cable further down shows.
    m_sim.AddCable(cable);
    EXPECT_EQ(cable.Get(), BodyOf(links[1])->m_cable);
    // After Detach the object still exists but has let go of its chain: it is no longer good, the
    // back pointer is cleared, it reports no bodies, and SolveInit refuses with a log line.
    cable->Detach();
    EXPECT_FALSE(cable->IsGood());
    EXPECT_EQ(nullptr, BodyOf(links[1])->m_cable);
    util::VectorPOD<AbstractBody*> bodies;
    cable->GetBodies(bodies);
    EXPECT_TRUE(bodies.empty());
    // Cleared so that the count below covers this one SolveInit call.
    m_log.Clear();
    EXPECT_FALSE(cable->SolveInit(m_sim.MakeStepContext()));
    EXPECT_EQ(1, CountLogged("SolveInit called on a bad cable"));

    // A cable that never joined leaves the links of the one that did alone.
    const CablePtr active(new Cable(BodiesOf(links), hinges));
    m_sim.AddCable(active);
    // The temporary is destroyed at the end of this statement. Its clean-up must not reset m_cable
    // on bodies that belong to the active cable.
    CablePtr(new Cable(BodiesOf(links), hinges));
    EXPECT_EQ(active.Get(), BodyOf(links[2])->m_cable);

    // Two shapes of one body never make a link.
    const GeomPtr a = MakeBox(Vec2(0, 5));
    const GeomPtr b = MakeBox(Vec2(1, 5));
    AddBody(a);
    // The back of m_bodies is the body just added for a; giving it both shapes puts a and b on one
    // body.
    m_bodies.back()->SetGeoms(Set({a, b}));
    EXPECT_FALSE(physics::IsGoodCableHinge(HingePtr(new Hinge(a, b, Vec2(0.5f, 5))).Get()));
}

// The cable builder, one call at a time, on rows of links stored in chain order.
class CableBuildTest : public CableTest
{
protected:
    // Collecting has to come before CalcCables, as it does in the builder tests that call the two
    // themselves. Those tests do so because the return value, whether anything changed, is dropped
    // here.
    std::vector<std::string> Build(const std::vector<GeomPtr>& links)
    {
        m_sim.CollectStepObjects();
        m_sim.CalcCables();
        return CableNames(links);
    }

    // The hinge between links i and j, made on first use.
    HingePtr PinOnce(const std::vector<GeomPtr>& links, size_t i, size_t j)
    {
        // The smaller index goes first, so (4, 0) and (0, 4) find the same hinge. A missing key is
        // inserted as a null pointer and filled through the reference. Reuse matters for rings,
        // where the hinge handed to the merge must be the one already inside the cable.
        HingePtr& hinge = m_pins[std::make_pair(std::min(i, j), std::max(i, j))];
        if (!hinge)
            hinge = Pin(links[i], links[j]);
        return hinge;
    }

    // A cable over the links at these indices, each pinned to the next.
    CablePtr AddChain(const std::vector<GeomPtr>& links, const std::vector<size_t>& chain)
    {
        // Puts a cable into the world without the builder, so a test can choose the exact starting
        // chains. An index may appear at both ends to form a ring.
        AbstractBodyList bodies;
        HingeList hinges;
        for (size_t i = 0; i < chain.size(); ++i)
        {
            bodies.push_back(BodyOf(links[chain[i]]));
            if (i > 0)
                hinges.push_back(PinOnce(links, chain[i - 1], chain[i]));
        }
        const CablePtr cable(new Cable(bodies, hinges));
        m_sim.AddCable(cable);
        return cable;
    }

    // The names as CableNames gives them, each chain read from either end.
    static std::vector<std::string> Canonical(std::vector<std::string> chains)
    {
        for (std::string& chain : chains)
        {
            std::vector<std::string> names;
            // Splits at spaces. For "0 10" the pieces are [0, 1) and [2, 4); then start becomes 5,
            // past the size of 4, and the loop ends. When no space is left, find returns npos and
            // the min turns that into the end of the string.
            for (size_t start = 0; start <= chain.size();)
            {
                const size_t end = std::min(chain.find(' ', start), chain.size());
                names.push_back(chain.substr(start, end - start));
                start = end + 1;
            }
            // Whole names are reversed, not characters, so "10" stays "10" and does not become
            // "01".
            std::string reversed;
            for (size_t i = names.size(); i-- > 0;)
                reversed += names[i] + (i > 0 ? " " : "");
            chain = std::min(chain, reversed);
        }
        std::sort(chains.begin(), chains.end());
        return chains;
    }

    // Both must be emptied together: a pin left in the map would be handed out by PinOnce although
    // its hinge belonged to the world before the clear.
    void Reset()
    {
        m_sim.Clear();
        m_pins.clear();
    }

    // Keyed by the two link indices, smaller first. It also keeps the hinges alive while tests
    // hold raw pointers to them.
    std::map<std::pair<size_t, size_t>, HingePtr> m_pins;
};

// One CalcCables call must grow a chain to its full length. In the heavy row, reaching link 4 from
// "0 1 2 3" would make links 2 and 3 both inner with a mass ratio of 10. The cable therefore stops
// at 3, and a second one has link 3 as its single inner body, with nothing to compare. The two
// share the hinge between links 2 and 3.
TEST_F(CableBuildTest, AChainInOrderBecomesOneCableInOneCall)
{
    const struct
    {
        const char* name;
        float factorOf3;
        std::vector<std::string> cables;
    } rows[] = {
        {"alike", 1, {"0 1 2 3 4"}},
        // The extension at 2 takes 3 without the rule; at 3 the rule fails and 3 starts anew.
        {"link 3 too heavy", 10, {"0 1 2 3", "2 3 4"}},
    };
    for (const auto& row : rows)
    {
        m_sim.Clear();
        const std::vector<GeomPtr> links = Row(5);
        PinRow(links);
        BodyOf(links[3])->m_mass *= row.factorOf3;
        BodyOf(links[3])->m_massInv /= row.factorOf3;
        EXPECT_EQ(row.cables, Build(links)) << row.name;
        // Link 0 is an end, and m_cable is set for inner bodies only, which leaves an end free to
        // take part in another cable.
        EXPECT_TRUE(BodyOf(links[0])->m_cable == nullptr) << row.name;
        // A second call finds nothing to do.
        EXPECT_FALSE(m_sim.CalcCables()) << row.name;
    }
}

// Link 1 has three neighbours and becomes the inner body between two of them, links 0 and 2, which
// were pinned first; link 3 stays out. The mass of 50 sits on an end, so it does not prevent the
// cable.
TEST_F(CableBuildTest, AFreeBodyStartsACableFromTwoDifferentNeighbours)
{
    const std::vector<GeomPtr> links = Row(4);
    BodyOf(links[0])->m_mass = 50;
    Pin(links[1], links[0]);
    Pin(links[1], links[2]);
    Pin(links[1], links[3]);
    EXPECT_EQ(std::vector<std::string>{"0 1 2"}, Build(links)) << "whatever the masses";

    // A cable needs two different neighbours. Here both hinges lead to the same body, so there is
    // nothing to run a line to on the other side.
    m_sim.Clear();
    const std::vector<GeomPtr> pair = Row(2, 5);
    Pin(pair[0], pair[1]);
    Pin(pair[0], pair[1]);
    EXPECT_TRUE(Build(pair).empty()) << "two hinges to one body";
}

TEST_F(CableBuildTest, TwoCablesEndingAtABodyJoinThroughIt)
{
    // 0 1 2 end at 3, and 3 4 5 6 7 8 start there.
    const std::vector<GeomPtr> links = Row(9);
    const HingeList hinges = PinRow(links);
    const AbstractBodyList bodies = BodiesOf(links);
    // The ranges overlap in body 3 but not in hinges: bodies 0 to 3 with hinges 0 to 2 here, then
    // bodies 3 to 8 with hinges 3 to 7.
    m_sim.AddCable(CablePtr(new Cable(AbstractBodyList(bodies.begin(), bodies.begin() + 4),
                                      HingeList(hinges.begin(), hinges.begin() + 3))));
    m_sim.AddCable(CablePtr(new Cable(AbstractBodyList(bodies.begin() + 3, bodies.end()),
                                      HingeList(hinges.begin() + 3, hinges.end()))));
    ASSERT_EQ((std::vector<std::string>{"0 1 2 3", "3 4 5 6 7 8"}), CableNames(links));
    m_sim.CollectStepObjects();
    EXPECT_TRUE(m_sim.CalcCables());
    EXPECT_EQ(std::vector<std::string>{"0 1 2 3 4 5 6 7 8"}, CableNames(links));
    // Body 3 was an end of both cables; once they are joined it is an inner body and points to the
    // merged cable.
    EXPECT_EQ(m_sim.GetCables()[0].Get(), BodyOf(links[3])->m_cable);
}

TEST_F(CableBuildTest, AnExtensionPrefersAStaticEnd)
{
    // 0 1 2 is a cable; 2 also holds a free body 3 and a static body 4.
    const std::vector<GeomPtr> links = Row(5);
    const HingeList hinges = {Pin(links[0], links[1]), Pin(links[1], links[2])};
    // The free body is pinned before the static one, so the expected result cannot come from
    // simply taking the first hinge.
    Pin(links[2], links[3]);
    Pin(links[2], links[4]);
    BodyOf(links[4])->m_static = true;
    m_sim.AddCable(CablePtr(new Cable(BodiesOf({links[0], links[1], links[2]}), hinges)));
    EXPECT_EQ(std::vector<std::string>{"0 1 2 4"}, Build(links));
}

// Link 1, inside the cable of links 0 to 6, is pinned to an inner link of a second cable. Its
// longest branches run 5 links to link 6 and into the second cable; the cables are re-routed
// through link 1 only when the two count more links than the larger cable.
TEST_F(CableBuildTest, AnInnerBodyReroutesTwoCablesOnlyIntoALongerChain)
{
    // In the first row link 9 has the branch 9 8 7, so 5 + 3 = 8 beats the larger cable's 7 links,
    // and links 0 and 10 drop out. In the second, link 8 offers a branch of 2, and 5 + 2 = 7 is no
    // gain over 7, so nothing may change.
    const struct
    {
        const char* name;
        std::vector<size_t> second;
        size_t pinned;
        bool changed;
        std::vector<std::string> cables;
    } rows[] = {
        {"5 and 3 links", {7, 8, 9, 10}, 9, true, {"6 5 4 3 2 1 9 8 7"}},
        {"5 and 2 links", {7, 8, 9}, 8, false, {"0 1 2 3 4 5 6", "7 8 9"}},
    };
    for (const auto& row : rows)
    {
        Reset();
        const std::vector<GeomPtr> links = Row(11);
        AddChain(links, {0, 1, 2, 3, 4, 5, 6});
        AddChain(links, row.second);
        PinOnce(links, 1, row.pinned);
        m_sim.CollectStepObjects();
        EXPECT_EQ(row.changed, m_sim.CalcCables()) << row.name;
        EXPECT_EQ(Canonical(row.cables), CableNames(links)) << row.name;
        // Link 1 is an inner body of the first cable in either row, whether that is the old cable
        // or the re-routed one.
        EXPECT_EQ(m_sim.GetCables()[0].Get(), BodyOf(links[1])->m_cable) << row.name;
    }
}

// Link 0 pinned to an inner link of each of two cables: each cable is followed from there along
// its longer side, the left one on a tie; a ring closed at link 0 is followed away from it.
TEST_F(CableBuildTest, MergingFollowsEachCableAlongItsLongerSide)
{
    // From link 2 in 1 2 3 4 5, the right side holds 3 4 5 and the left just 1, so the merge takes
    // 2 3 4 5 and link 1 is left over. From link 3 both sides hold two links and the left side, 2
    // 1, wins. In the ring rows link 0 appears twice in the result, once as the end of the ring
    // and once as the joint.
    const struct
    {
        const char* name;
        std::vector<size_t> first, second;
        // The links pinned to link 0, one in each cable.
        size_t pinned[2];
        // A cable that link 0 is inside of.
        std::vector<size_t> own;
        const char* cable;
    } rows[] = {
        {"right, right", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {2, 7}, {}, "5 4 3 2 0 7 8 9 10"},
        {"left, left", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {4, 9}, {}, "1 2 3 4 0 9 8 7 6"},
        {"a tie, a tie", {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {3, 8}, {}, "1 2 3 0 8 7 6"},
        // Link 0 blocks both sides until the ring's ends are left out.
        {"a ring's first hinge",
         {0, 1, 2, 3, 4, 0},
         {5, 6, 7, 8, 9},
         {1, 6},
         {},
         "0 4 3 2 1 0 6 7 8 9"},
        {"a ring", {0, 1, 2, 3, 4, 0}, {5, 6, 7, 8, 9}, {3, 6}, {}, "0 1 2 3 0 6 7 8 9"},
        {"out of its own cable",
         {1, 2, 3, 4, 5},
         {6, 7, 8, 9, 10},
         {2, 7},
         {11, 0, 12},
         "5 4 3 2 0 7 8 9 10"},
    };
    for (const auto& row : rows)
    {
        Reset();
        const std::vector<GeomPtr> links = Row(13);
        AddChain(links, row.first);
        AddChain(links, row.second);
        // When link 0 is already inside a third cable, that cable has to give way, because the
        // final check expects the merged chain alone.
        if (!row.own.empty())
            AddChain(links, row.own);
        ASSERT_EQ(row.own.empty() ? 2u : 3u, m_sim.GetCables().size()) << row.name;
        Hinge* hinges[2];
        size_t indices[2];
        for (int i = 0; i < 2; ++i)
        {
            // The raw pointer stays valid because m_pins holds the hinge. For the ring pinned at
            // link 1 this returns the hinge the cable already uses; for the ring pinned at link 3
            // it makes a new one.
            hinges[i] = PinOnce(links, 0, row.pinned[i]).Get();
            const std::vector<size_t>& chain = i == 0 ? row.first : row.second;
            // Position of the pinned link within its chain, for example 1 for link 2 in 1 2 3 4 5.
            // The search can skip the first element because the pinned links are inner ones in all
            // rows.
            indices[i] =
                size_t(std::find(chain.begin() + 1, chain.end(), row.pinned[i]) - chain.begin());
        }
        m_sim.CollectStepObjects();
        // The builder is driven directly so that the merge alone runs, without the starting and
        // extending that CalcCables might do first.
        physics::CableBuilder builder(m_sim, m_sim.m_cableMaxMassRation.Get());
        EXPECT_TRUE(builder.MergeBodies(BodyOf(links[0]).Get(), hinges, indices)) << row.name;
        EXPECT_EQ(Canonical({row.cable}), CableNames(links)) << row.name;
        EXPECT_EQ(m_sim.GetCables()[0].Get(), BodyOf(links[0])->m_cable) << row.name;
    }
}

// A stale cable that cannot be merged stays as it was, and so does the other.
TEST_F(CableBuildTest, ACableThatCannotBeBuiltLeavesTheOldOnes)
{
    const std::vector<GeomPtr> links = Row(6);
    const HingeList hinges = PinRow(links);
    const AbstractBodyList bodies = BodiesOf(links);
    // The two cables meet at link 3 and would normally be joined there, so the builder has a
    // reason to try the merge that is made to fail below.
    const CablePtr first(new Cable(AbstractBodyList(bodies.begin(), bodies.begin() + 4),
                                   HingeList(hinges.begin(), hinges.begin() + 3)));
    const CablePtr second(new Cable(AbstractBodyList(bodies.begin() + 3, bodies.end()),
                                    HingeList(hinges.begin() + 3, hinges.end())));
    m_sim.AddCable(first);
    m_sim.AddCable(second);
    // Link 0 moves to a body of its own: the first cable's lists no longer make a chain.
    const physics::BodyPtr old = m_bodies[0];
    // The old body gives up its shape and a new one takes it. The hinge still refers to the shape,
    // which now leads to a body the first cable does not list.
    old->SetGeoms(physics::GeomSet());
    AddBody(links[0]);
    m_log.Clear();
    m_sim.CollectStepObjects();
    EXPECT_FALSE(m_sim.CalcCables());
    // Both the cables and their order must survive the failed attempt, and the inner links of the
    // second must still point to it.
    EXPECT_EQ((std::vector<CablePtr>{first, second}), m_sim.GetCables());
    EXPECT_EQ(1, CountLogged("Failed to build cable: Bad hinge in cable"));
    EXPECT_EQ(second.Get(), BodyOf(links[4])->m_cable);
    // The step goes on: the flush drops the stale cable, and the chain grows again.
    m_sim.Step(true);
    EXPECT_EQ(std::vector<std::string>{"0 1 2 3 4 5"}, CableNames(links));
}

TEST_F(CableBuildTest, WithCablesOffNothingIsBuilt)
{
    const std::vector<GeomPtr> links = Row(4);
    PinRow(links);
    m_sim.m_cablesEnabled = false;
    m_sim.CollectStepObjects();
    EXPECT_FALSE(m_sim.CalcCables());
    EXPECT_TRUE(m_sim.GetCables().empty());
    EXPECT_TRUE(BodyOf(links[1])->m_attachedHinges.empty()) << "the lists are not rebuilt";
}

// The solve of hand-made cables, without the builder.
class CableSolveTest : public CableTest
{
protected:
    // A cable over a whole row at rest, pinned in order. It is added directly, so its extent does
    // not depend on the builder's rules.
    CablePtr AddRowCable(const std::vector<GeomPtr>& links)
    {
        const CablePtr cable(new Cable(BodiesOf(links), PinRow(links)));
        m_sim.AddCable(cable);
        return cable;
    }

    static std::vector<size_t> LinkIndices(const Cable& cable)
    {
        std::vector<size_t> indices;
        for (const Cable::ExternalBodyInfo& point : cable.m_externalBodies)
            indices.push_back(point.linkIndex);
        return indices;
    }

    // CalcImpulse comes first, then ApplyImpulse. The relaxation is written between the two so
    // that ApplyImpulse works with the value the test asked for.
    static void Iterate(Cable& cable, int times, float relaxation = 1)
    {
        for (int i = 0; i < times; ++i)
        {
            cable.CalcImpulse(i, times);
            cable.m_relaxation = relaxation;
            cable.ApplyImpulse();
        }
    }
};

// With 0 just the two end links carry a point. With 2, links 2 and 4 join them, and with 3, link 3
// does.
TEST_F(CableSolveTest, EveryNthFreeLinkCarriesAPoint)
{
    const struct
    {
        int every;
        std::vector<size_t> links;
    } rows[] = {{0, {0, 5}}, {2, {0, 2, 4, 5}}, {3, {0, 3, 5}}};
    const CablePtr cable = AddRowCable(Row(6));
    for (const auto& row : rows)
    {
        m_sim.m_cableSafetyDistance = row.every;
        cable->SolveInit(SolveStep());
        EXPECT_EQ(row.links, LinkIndices(*cable)) << row.every;
    }
    // Midway between the link's hinges, at the middle of their arc lengths.
    EXPECT_TRUE(testsupport::Near(Vec2(3, 0), cable->m_externalBodies[1].position));
    EXPECT_FLOAT_EQ(2.5f, cable->m_externalBodies[1].arcLength);
    EXPECT_FALSE(cable->m_lineActive) << "a straight chain is within its slack";
    EXPECT_FALSE(cable->SolveInit(SolveStep()));
    EXPECT_EQ(0, cable->m_lineAccImpulse);
}

// Links bent into a roof, 0 0 to 1 1 to 2 0, with a body touching link 1 from above or below.
TEST_F(CableSolveTest, ContactPointsTheLinePullsAwayFromAreDropped)
{
    const std::vector<GeomPtr> links = {Link(Vec2(-0.5f, 0)), Link(Vec2(0.5f, 0.5f)),
                                        Link(Vec2(1.5f, 0.5f)), Link(Vec2(2.5f, 0))};
    HingeList hinges;
    const Vec2 points[] = {Vec2(0, 0), Vec2(1, 1), Vec2(2, 0)};
    for (size_t i = 0; i < 3; ++i)
    {
        // Pin is not used because it would place the middle hinge at (1, 0.5), halfway between the
        // centres, and the roof needs its peak at (1, 1).
        hinges.push_back(HingePtr(new Hinge(links[i], links[i + 1], points[i])));
        m_sim.AddConstraint(hinges.back());
    }
    const CablePtr cable(new Cable(BodiesOf(links), hinges));
    m_sim.AddCable(cable);
    const GeomPtr other = Link(Vec2(0.5f, 3));
    AbstractBody* link = links[1]->GetBodyPtr();
    // The line runs from (0, 0) to (2, 0), and the contact at (0.5, 0.5) lies above that chord, so
    // tension pulls it down. A body below holds the line there, giving three points and a first
    // direction toward the contact. A body above does not, so the two ends remain and the line
    // points straight along x.
    const struct
    {
        const char* name;
        Vec2 normal;
        size_t points;
        Vec2 firstDirection;
    } rows[] = {
        {"draped over the body", Vec2(0, -1), 3, Vec2(0.5f, 0.5f) / Vec2(0.5f, 0.5f).Length()},
        {"pulled away from it", Vec2(0, 1), 2, Vec2(1, 0)},
    };
    const physics::StepContext step = SolveStep();
    for (const auto& row : rows)
    {
        const util::SharedPtr<physics::Contact> contact(
            new physics::Contact(link, links[1].Get(), other->GetBodyPtr(), other.Get(), 0,
                                 Vec2(0.5f, 0.5f), row.normal, 0.01f));
        link->m_touchingContacts.clear();
        // The list takes a plain pointer while the contact is owned by this loop pass, so the list
        // is emptied again before the contact is destroyed.
        link->m_touchingContacts.push_back(contact.Get());
        cable->SolveInit(step);
        EXPECT_EQ(row.points, cable->m_externalBodies.size()) << row.name;
        EXPECT_TRUE(testsupport::Near(row.firstDirection, cable->m_externalBodies[0].lineDirection))
            << row.name << ": " << testsupport::Show(cable->m_externalBodies[0].lineDirection);
        link->m_touchingContacts.clear();
    }
}

// Links 0 to 3 with link 3 pinned back onto link 1: the line's end lies on its own inner
// link, so the line closes and its Jacobian is scaled by half.
TEST_F(CableSolveTest, AClosedLineHalvesTheJacobianScale)
{
    const GeomPtr a = Link(Vec2(-0.5f, 0));
    const GeomPtr b = Link(Vec2(0.5f, 0));
    const GeomPtr c = Link(Vec2(1, 0.5f));
    const HingeList hinges = {HingePtr(new Hinge(a, b, Vec2(0, 0))),
                              HingePtr(new Hinge(b, c, Vec2(1, 0))),
                              HingePtr(new Hinge(c, b, Vec2(1, 1)))};
    for (const HingePtr& hinge : hinges)
        m_sim.AddConstraint(hinge);
    const CablePtr cable(new Cable(BodiesOf({a, b, c, b}), hinges));
    m_sim.AddCable(cable);
    m_sim.m_cableSafetyDistance = 1;
    // A negative slack makes the line active although the links were not pulled apart.
    m_sim.m_cableMaxSlack = -0.5f;
    ASSERT_TRUE(cable->SolveInit(SolveStep()));
    ASSERT_TRUE(cable->m_lineActive);
    ASSERT_EQ(3u, cable->m_externalBodies.size()) << "the end on link 1 is gone";
    const Vec2 p0(0, 0);
    const Vec2 pB(0.5f, 0);
    const Vec2 pC(1, 0.5f);
    const auto unit = [](Vec2 d) { return d / d.Length(); };
    for (const Cable::ConstraintBodyInfo& entry : cable->m_constraintBodies)
        if (entry.body == a->GetBodyPtr())
        {
            // The line goes p0, pB, pC and back to p0, so link 0 is pulled by two segments. Their
            // unit vectors are (1, 0) and about (-0.894, -0.447); the difference is (1.894,
            // 0.447), and half of it gives (0.947, 0.224).
            const Vec2 expected = 0.5f * (unit(pB - p0) - unit(p0 - pC));
            EXPECT_TRUE(testsupport::Near(expected, entry.linear))
                << testsupport::Show(entry.linear);
        }
    EXPECT_EQ(3u, cable->m_constraintBodies.size());
}

// A row pulled past its rest length, every link carrying a point: both kinds of constraint
// take part, and the line's total never goes below 0 nor a distance total above 0.
TEST_F(CableSolveTest, ImpulsesKeepTheirSignsAtAnyRelaxation)
{
    const std::vector<GeomPtr> links = Row(6);
    const CablePtr cable = AddRowCable(links);
    m_sim.m_cableSafetyDistance = 1;
    m_sim.m_cableMaxSlack = -0.2f;
    const physics::StepContext step = SolveStep();
    for (float relaxation : {1.0f, 0.5f, 0.1f})
    {
        // Uneven velocities give the constraints something to correct: x cycles through -1, 0, 1
        // and the spin rises by 0.3 per link. The velocity changes are cleared so that impulses
        // applied at one relaxation do not carry into the next.
        for (size_t i = 0; i < links.size(); ++i)
        {
            AbstractBody& body = *links[i]->GetBodyPtr();
            body.m_vel = Vec2(float(i % 3) - 1, 0.5f * float(i % 2));
            body.m_angVel = 0.3f * float(i) - 1;
            body.m_velChange = Vec2(0, 0);
            body.m_angVelChange = 0;
        }
        ASSERT_TRUE(cable->SolveInit(step)) << relaxation;
        ASSERT_TRUE(cable->m_lineActive);
        ASSERT_FALSE(cable->m_distConstraints.empty());
        for (int i = 0; i < 20; ++i)
        {
            // A single iteration per call, so the signs are checked after each step and not just
            // at the end.
            Iterate(*cable, 1, relaxation);
            EXPECT_GE(cable->m_lineAccImpulse, 0) << relaxation;
            for (const Cable::DistConstraint& constraint : cable->m_distConstraints)
                EXPECT_LE(constraint.accImpulse, 0) << relaxation;
        }
        EXPECT_GT(cable->m_lineAccImpulse, 0) << "the row is stretched";
        // SolveExit compares the tension with the hinge limits; the cable staying good shows that
        // no hinge broke.
        cable->SolveExit();
        EXPECT_TRUE(cable->IsGood());
    }
}

TEST_F(CableSolveTest, TheLineWarmStartsAndItsTensionBreaksHinges)
{
    const std::vector<GeomPtr> links = Row(3);
    const CablePtr cable = AddRowCable(links);
    // Pulling the last link 1 further out stretches the row, so the line is active.
    Move(links[2], Vec2(1, 0));
    const physics::StepContext step = SolveStep();
    cable->m_lineAccImpulse = 2;
    ASSERT_TRUE(cable->SolveInit(step));
    // The warm start reuses half of the stored impulse: 2 becomes 1. The last link then gains 1
    // times its inverse mass toward negative x, as checked below.
    EXPECT_EQ(1, cable->m_lineAccImpulse);
    // The end links are pulled toward each other by the warm start.
    const AbstractBody& last = *links[2]->GetBodyPtr();
    EXPECT_NEAR(-last.m_massInv, last.m_velChange.x, 1e-5f);
    EXPECT_EQ(2u, cable->m_constraintBodies.size());

    // The tension of 1.5 exceeds this limit of 1, while the first hinge keeps the limit it was
    // made with and must survive.
    cable->m_hinges[1]->m_impulseLimit = 1;
    cable->m_lineAccImpulse = 1.5f;
    cable->SolveExit();
    EXPECT_TRUE(cable->m_hinges[1]->m_broken);
    EXPECT_FALSE(cable->m_hinges[0]->m_broken);
    EXPECT_FALSE(cable->IsGood());
    // Holds on to the hinge, since the flush removes both the cable and the broken hinge, and the
    // world is still asked about it afterwards.
    const HingePtr broken = cable->m_hinges[1];
    m_sim.FlushBadStuff();
    EXPECT_TRUE(m_sim.GetCables().empty());
    EXPECT_FALSE(m_sim.HasConstraint(broken));
}

// Every link of a stretched row carries a point, so the distance constraints span hinges 0 and
// 1 and hinges 2 and 3; hinge 4 lies outside both. A broken hinge inside a span ends the cable
// before the line's tension is compared with any limit.
TEST_F(CableSolveTest, AHingeBrokenInsideADistanceConstraintEndsTheCable)
{
    const struct
    {
        size_t broken;
        bool firstBreaks;
    } rows[] = {{1, false}, {2, false}, {4, true}};
    for (const auto& row : rows)
    {
        m_sim.Clear();
        const CablePtr cable = AddRowCable(Row(6));
        m_sim.m_cableSafetyDistance = 1;
        m_sim.m_cableMaxSlack = -0.2f;
        ASSERT_TRUE(cable->SolveInit(SolveStep()));
        std::vector<std::pair<size_t, size_t>> spans;
        for (const Cable::DistConstraint& constraint : cable->m_distConstraints)
            spans.emplace_back(constraint.pointA->linkIndex, constraint.pointB->linkIndex);
        // The spans are pairs of link indices. From link 0 to 2 the chain crosses hinges 0 and 1,
        // from 2 to 4 hinges 2 and 3.
        ASSERT_EQ((std::vector<std::pair<size_t, size_t>>{{0, 2}, {2, 4}}), spans);

        const HingePtr first = cable->m_hinges[0];
        const HingePtr broken = cable->m_hinges[row.broken];
        broken->m_broken = true;
        // Hinge 0 shows whether the tension was compared at all: 1.5 against a limit of 1 breaks
        // it, unless SolveExit stopped earlier at the broken hinge.
        first->m_impulseLimit = 1;
        cable->m_lineAccImpulse = 1.5f;
        cable->SolveExit();
        EXPECT_FALSE(cable->IsGood()) << row.broken;
        EXPECT_EQ(row.firstBreaks, first->m_broken) << row.broken;
        m_sim.FlushBadStuff();
        EXPECT_TRUE(m_sim.GetCables().empty()) << row.broken;
        EXPECT_FALSE(m_sim.HasConstraint(broken)) << row.broken;
        // The flush takes out broken hinges only, so hinge 0 leaves the world exactly in the row
        // where the tension broke it.
        EXPECT_EQ(!row.firstBreaks, m_sim.HasConstraint(first)) << row.broken;
    }
}

TEST_F(CableSolveTest, ALineWithoutMovableEndsOrMassIsDropped)
{
    const std::vector<GeomPtr> links = Row(3);
    const CablePtr cable = AddRowCable(links);
    Move(links[2], Vec2(1, 0));
    const physics::StepContext step = SolveStep();
    // The rows depend on their order: the second one makes the ends movable again, so that the
    // tiny inverse mass is what drops the line.
    const struct
    {
        const char* name;
        std::function<void(AbstractBody&)> make;
    } rows[] = {
        {"static ends", [](AbstractBody& body) { body.m_static = true; }},
        {"almost no inverse mass",
         [](AbstractBody& body)
         {
             body.m_static = false;
             body.m_massInv = 1e-13f;
             body.m_inertiaInv = 0;
         }},
    };
    for (const auto& row : rows)
    {
        for (size_t i : {0u, 2u})
            row.make(*links[i]->GetBodyPtr());
        // Set to a nonzero value to show that a dropped line forgets its stored impulse and cannot
        // warm start a later step.
        cable->m_lineAccImpulse = 3;
        EXPECT_FALSE(cable->SolveInit(step)) << row.name;
        EXPECT_FALSE(cable->m_lineActive) << row.name;
        EXPECT_EQ(0, cable->m_lineAccImpulse) << row.name;
    }
}

// A hundred links hanging from the world keep the same shape with cables on and off.
TEST_F(CableTest, AHangingChainSettlesAlikeWithAndWithoutCables)
{
    const int count = 100;
    // Indexed by the cables flag: positions without cables in slot 0, with cables in slot 1.
    std::vector<Vec2> ends[2];
    for (bool cables : {false, true})
    {
        m_sim.Clear();
        m_sim.m_cablesEnabled = cables;
        m_sim.m_gravity = Vec2(0, -9.8f);
        const float slant = 0.2f;
        // Direction of the hanging chain, tilted 0.2 radians from straight down. It matches the
        // long axis of a box turned by the same angle, so the links line up at the start and then
        // swing under gravity.
        const Vec2 along(std::sin(slant), -std::cos(slant));
        GeomPtr previous = m_sim.GetWorldGeom();
        std::vector<GeomPtr> links;
        for (int i = 0; i < count; ++i)
        {
            const GeomPtr link = MakeBox(Vec2(0, 0), Vec2(0.1f, 0.5f));
            testsupport::Place(*link, (float(i) + 0.5f) * 0.5f * along, slant);
            AddBody(link);
            // Hinge i sits where link i begins, at i times 0.5 along the chain, while the centre
            // is half a link further on. The first hinge ties link 0 to the world's shape at the
            // origin.
            m_sim.AddConstraint(HingePtr(new Hinge(previous, link, float(i) * 0.5f * along)));
            links.push_back(link);
            previous = link;
        }
        for (int step = 0; step < 200; ++step)
            m_sim.SingleStep();
        // Guards against a meaningless comparison: one run must really have cables and the other
        // none.
        EXPECT_EQ(cables, !m_sim.GetCables().empty());
        // Samples links 9, 19 and so on to 99, ten positions that include the free end.
        for (int i = 9; i < count; i += 10)
            ends[cables].push_back(BodyOf(links[size_t(i)])->m_pos);
    }
    for (size_t i = 0; i < ends[0].size(); ++i)
        EXPECT_TRUE(testsupport::Near(ends[0][i], ends[1][i], 0.05f))
            << i << ": " << testsupport::Show(ends[0][i]) << " " << testsupport::Show(ends[1][i]);
}

} // namespace

// Without hinges the builder is skipped; the lists it filled before must not keep pointers to
// the hinges that went.
TEST_F(CableBuildTest, TheListsEmptyOnceTheLastHingeLeaves)
{
    const std::vector<GeomPtr> links = Row(4);
    const HingeList hinges = PinRow(links);
    // Building first fills the attached-hinge lists, which the next check confirms; otherwise
    // finding them empty later would prove nothing.
    ASSERT_EQ(std::vector<std::string>{"0 1 2 3"}, Build(links));
    ASSERT_FALSE(BodyOf(links[1])->m_attachedHinges.empty());
    for (const HingePtr& hinge : hinges)
        m_sim.RemoveConstraint(hinge);
    // A full step is run in place of Build, because what matters here is the path a step takes
    // when the world has no hinges.
    m_sim.Step(true);
    EXPECT_TRUE(m_sim.GetCables().empty());
    for (size_t i = 0; i < links.size(); ++i)
    {
        EXPECT_TRUE(BodyOf(links[i])->m_attachedHinges.empty()) << "link " << i;
        EXPECT_TRUE(BodyOf(links[i])->m_touchingContacts.empty()) << "link " << i;
    }
    // A new hinge brings the builder back.
    Pin(links[0], links[1]);
    Pin(links[1], links[2]);
    EXPECT_EQ(std::vector<std::string>{"0 1 2"}, Build(links));
}
