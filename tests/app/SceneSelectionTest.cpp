/*
 * Checks how clicks, shapes and kinds of entity change the scene's selection, and how groups with
 * reserved names reach their roles. The fixture gives entities and particles short names, so a row
 * can state a group and its expected result as words. A counter hangs on the selection's change
 * callbacks and shows how often listeners are told. Tests set the starting selection directly,
 * which also zeroes the counter, then hold modifier keys for as long as a scoped object lives and
 * call the scene.
 */
#include "HeldKeys.h"
#include "SceneFixture.h"

#include "app/entities/FixJointEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Camera.h"
#include "app/scene/Chain.h"
#include "input/Events.h"
#include "input/Input.h"
#include "support/FailureText.h"

#include <cmath>
#include <map>
#include <sstream>
#include <string>

namespace apptest
{
namespace
{

using app::EntityPtr;
using app::GroupPtr;
using math::Vec2;

using apptest::HeldKeys;
using apptest::kAlt;
using apptest::kCtrl;
using apptest::kShift;

// A kind the scene does not name, derived from one it does.
class WheelEntity : public app::CircleEntity
{
public:
    // A circle of radius 1 at the origin. It exists to show that selection by kind accepts derived
    // types and does not compare exact ones.
    WheelEntity() : CircleEntity(util::SharedPtr<physics::Circle>(new physics::Circle(1, Vec2())))
    {
    }
};

// Entities and particles by one-word names, so that a row names a group as "a b drop".
class SceneSelectionTest : public SceneTest
{
protected:
    // The callback is tied to the selection group the scene holds at this moment. Counting works
    // as long as the scene changes the contents of that object and does not put another group in
    // its place.
    SceneSelectionTest() : m_counter(new Counter)
    {
        m_scene.m_selection->m_changeCallbacks.Add(m_counter->Callback());
    }

    // A unit box at the position, in the scene.
    EntityPtr AddBox(const std::string& name, Vec2 position)
    {
        return Name(name, EntityPtr(MakeBox(position)));
    }
    EntityPtr Name(const std::string& name, EntityPtr entity)
    {
        // An entity gets its name and its place in the scene together. One that should have a name
        // but be absent from the scene has to be put into the map directly.
        m_entities[name] = entity;
        m_scene.AddEntity(entity);
        return entity;
    }
    // A particle at the position, in the simulation.
    physics::ParticlePtr AddDrop(const std::string& name, Vec2 position)
    {
        const physics::ParticlePtr particle = MakeParticle(position);
        // Making a particle does not add it to the simulation, and a search by position needs it
        // there.
        m_sim.AddParticle(particle);
        m_particles[name] = particle;
        return particle;
    }

    // A new group of the named members.
    GroupPtr GroupOf(const std::string& names, const util::String& groupName = "members") const
    {
        const GroupPtr group(new app::Group(groupName));
        std::istringstream words(names);
        std::string word;
        while (words >> word)
        {
            // Entities are looked up before particles, so a name used for both would yield the
            // entity. An unknown word makes at() throw, which stops a test with a misspelt name,
            // and an empty string gives an empty group.
            if (m_entities.count(word))
                group->Add(m_entities.at(word));
            else
                group->AddParticle(m_particles.at(word));
        }
        return group;
    }
    // The names of the group's members, sorted, blank-separated; "?" for an unnamed one.
    std::string NamesOf(const app::Group& group) const
    {
        // The set sorts the names, so expected strings must be in alphabetical order whatever
        // order the members were added in. It also merges equal entries: two unnamed members
        // appear as a single "?".
        std::set<std::string> names;
        for (const EntityPtr& entity : group.m_entities)
            names.insert(NameOf(m_entities, entity));
        for (const physics::ParticlePtr& particle : group.m_particles)
            names.insert(NameOf(m_particles, particle));
        std::string text;
        for (const std::string& name : names)
            text += (text.empty() ? "" : " ") + name;
        return text;
    }
    template <class T>
    static std::string NameOf(const std::map<std::string, T>& names, const T& member)
    {
        // Members are compared by pointer, so two boxes of the same size and place still have
        // separate names.
        for (const auto& named : names)
            if (named.second == member)
                return named.first;
        return "?";
    }
    std::string Selection() const { return NamesOf(*m_scene.m_selection); }
    // The selection holds exactly the named members, without notifying.
    void SetSelection(const std::string& names)
    {
        const GroupPtr group = GroupOf(names);
        // Assigning the sets skips the callbacks. The counter is zeroed as well, so what it shows
        // later belongs to the call under test. The scene's own changed flag is not touched here.
        m_scene.m_selection->m_entities = group->m_entities;
        m_scene.m_selection->m_particles = group->m_particles;
        m_counter->calls = 0;
    }
    static std::vector<int> Keys(bool ctrl, bool shift)
    {
        std::vector<int> keys;
        if (ctrl)
            keys.push_back(kCtrl);
        if (shift)
            keys.push_back(kShift);
        return keys;
    }

    util::SharedPtr<Counter> m_counter;
    std::map<std::string, EntityPtr> m_entities;
    std::map<std::string, physics::ParticlePtr> m_particles;
};

TEST_F(SceneSelectionTest, APickJoinsTheSelectionByReplaceAndTheModifiersHeld)
{
    // UpdateSelection receives a finished group and searches for nothing by position, so plain
    // recording entities are enough.
    for (const char* name : {"a", "b", "c"})
        Name(name, MakeRecording());
    AddDrop("p", Vec2(0, 0));
    AddDrop("q", Vec2(1, 0));
    const struct
    {
        const char* name;
        bool replace;
        const char* before;
        bool ctrl;
        bool shift;
        const char* picked;
        const char* after;
        // Replacing "a b" by "c p" counts three: one for the clear and one for each member added.
        // Starting from an empty selection there is no clear to report, so "a p" counts two. A
        // call that changes nothing must stay silent, as when Ctrl adds what is already selected.
        int notifications;
    } rows[] = {
        {"replace, whatever is held", true, "a b", true, true, "c p", "c p", 3},
        {"replace by nothing", true, "a", false, false, "", "", 1},
        {"empty selection, plain", false, "", false, false, "a p", "a p", 2},
        {"empty selection, Shift", false, "", false, true, "a", "a", 1},
        {"empty selection, Ctrl+Shift", false, "", true, true, "a q", "a q", 2},
        {"empty selection, empty pick", false, "", false, false, "", "", 0},
        {"plain", false, "a b", false, false, "c", "c", 2},
        {"plain, empty pick clears", false, "a b p", false, false, "", "", 1},
        {"Shift takes the pick out", false, "a b c p q", false, true, "a b p", "c q", 3},
        {"Shift on what is not selected", false, "a", false, true, "b q", "a", 0},
        {"Ctrl adds", false, "a", true, false, "b p", "a b p", 2},
        {"Ctrl, empty pick", false, "a", true, false, "", "a", 0},
        {"Ctrl, the selected again", false, "a b", true, false, "a", "a b", 0},
        {"Ctrl+Shift toggles", false, "a b p", true, true, "b c p q", "a c q", 3},
        {"Ctrl+Shift deselects one", false, "a b", true, true, "a", "b", 2},
    };
    for (const auto& row : rows)
    {
        SetSelection(row.before);
        // The flag would otherwise carry over from the row before and make a row without a change
        // look like one with a change.
        m_scene.m_selectionChanged = false;
        {
            // The keys count as held while this object lives. The inner block releases them before
            // the checks.
            const HeldKeys held(Keys(row.ctrl, row.shift));
            m_scene.UpdateSelection(GroupOf(row.picked), row.replace);
        }
        EXPECT_EQ(row.after, Selection()) << row.name;
        EXPECT_EQ(row.notifications, m_counter->calls) << row.name;
        // The flag and the callbacks have to agree: it is set exactly in the rows that notify.
        EXPECT_EQ(row.notifications > 0, m_scene.m_selectionChanged) << row.name;
    }
    SetSelection("a p");
    // Here the pick and the selection are one object. Clearing the selection before reading the
    // pick would leave both empty.
    m_scene.UpdateSelection(m_scene.m_selection, true);
    EXPECT_EQ("a p", Selection()) << "the selection replaced by itself";
    EXPECT_EQ(std::string("Tried to dereference a NULL SharedPtr"),
              testsupport::FailureText<std::runtime_error>(
                  [&] { m_scene.UpdateSelection(GroupPtr(), false); }));
}

// One click after the other, each on what the one before left selected.
TEST_F(SceneSelectionTest, ClicksCombineWithWhatTheyFindAndTheSelection)
{
    AddBox("a", Vec2(0, 0));
    AddBox("b", Vec2(3, 0));
    AddBox("c", Vec2(6, 0));
    const Vec2 background(0, 10);
    const struct
    {
        const char* name;
        Vec2 point;
        std::vector<int> keys;
        bool replace;
        bool result;
        const char* after;
    } clicks[] = {
        {"Shift on an entity with nothing selected", Vec2(0, 0), {kShift}, false, true, "a"},
        {"Ctrl adds", Vec2(3, 0), {kCtrl}, false, true, "a b"},
        {"Ctrl on the background changes nothing", background, {kCtrl}, false, true, "a b"},
        {"Ctrl+Shift adds the unselected", Vec2(6, 0), {kCtrl, kShift}, false, true, "a b c"},
        {"Ctrl+Shift deselects the selected", Vec2(3, 0), {kCtrl, kShift}, false, true, "a c"},
        {"Shift takes one out", Vec2(0, 0), {kShift}, false, true, "c"},
        {"replace takes the one clicked", Vec2(3, 0), {kCtrl}, true, true, "b"},
        {"plain on the background clears", background, {}, false, false, ""},
        {"plain on the background, nothing selected", background, {}, false, false, ""},
    };
    for (const auto& click : clicks)
    {
        const HeldKeys held(click.keys);
        EXPECT_EQ(click.result, m_scene.SelectAt(click.point, click.replace)) << click.name;
        EXPECT_EQ(click.after, Selection()) << click.name;
    }
}

// Along y = 0 a chain of five links, l0 to l4; above them the members of the groups; the
// water far to the right.
TEST_F(SceneSelectionTest, AClickPicksTheEntityWithItsChainAndUserGroupsOrTheWater)
{
    const util::SharedPtr<app::Chain> chain(new app::Chain);
    // The links are unit boxes 3 apart, so a click on the centre of one can't touch the next.
    for (int i = 0; i < 5; ++i)
        chain->AddEntity(size_t(i), AddBox("l" + std::to_string(i), Vec2(3.0f * i, 0)));
    AddBox("near", Vec2(0, 3));
    AddBox("u1", Vec2(0, 6));
    AddBox("u2", Vec2(3, 6));
    AddBox("far", Vec2(6, 6));
    AddBox("w1", Vec2(0, 9));
    AddBox("w2", Vec2(3, 9));
    AddBox("s1", Vec2(0, 12));
    AddBox("s2", Vec2(3, 12));
    AddBox("t1", Vec2(0, 15));
    AddBox("t2", Vec2(3, 15));
    AddBox("lone", Vec2(0, 18));
    const physics::ParticlePtr p0 = AddDrop("p0", Vec2(100, 0));
    const physics::ParticlePtr p1 = AddDrop("p1", Vec2(100.5f, 0));
    // The link makes the two particles one body, so a click on either is expected to return both.
    Link(p0, p1);
    AddDrop("pu", Vec2(200, 0));
    AddDrop("lonely", Vec2(300, 0));

    // A link's neighbour and a member of the user group bring in no groups of their own.
    m_scene.AddGroup(GroupOf("l1 near", "bridge"));
    // This group has the same name as the one before, yet a click on "l1" or "u1" must bring in
    // the members of its own group alone. It also holds a particle, which has to come along with
    // the entities.
    m_scene.AddGroup(GroupOf("u1 u2 pu", "bridge"));
    m_scene.AddGroup(GroupOf("u2 far", "tower"));
    const GroupPtr working = GroupOf("w1 w2", "window");
    // The flag is cleared before the group is added, so the scene never holds it as a user group
    // and a click on "w1" leaves "w2" out.
    working->m_isUserGroup = false;
    m_scene.AddGroup(working);
    // The selection and the tracked group are groups too, but neither may widen a click: "s1" and
    // "t1" have to come back alone.
    SetSelection("s1 s2");
    m_scene.GetCamera().SetTrackedGroup(GroupOf("t1 t2"));
    ASSERT_TRUE(m_scene.GetCamera().GetTrackedGroup());

    const struct
    {
        const char* name;
        Vec2 point;
        bool alt;
        bool includeWater;
        const char* picked;
    } rows[] = {
        {"a link: its neighbours without the ends", Vec2(6, 0), false, true, "l1 l2 l3"},
        {"a link next to an end", Vec2(3, 0), false, true, "l0 l1 near"},
        {"Alt: the link alone", Vec2(6, 0), true, true, "l2"},
        {"a member of user groups", Vec2(0, 6), false, false, "pu u1 u2"},
        {"a member of two groups", Vec2(3, 6), false, true, "far pu u1 u2"},
        {"Alt: the member alone", Vec2(0, 6), true, true, "u1"},
        {"a member of a working group", Vec2(0, 9), false, true, "w1"},
        {"a member of the selection", Vec2(0, 12), false, true, "s1"},
        {"a member of the tracked group", Vec2(0, 15), false, true, "t1"},
        {"an entity of no group", Vec2(0, 18), false, true, "lone"},
        {"water: the whole linked body", Vec2(100, 0), false, true, "p0 p1"},
        {"water with Alt", Vec2(100.5f, 0), true, true, "p0 p1"},
        {"water without water", Vec2(100, 0), false, false, ""},
        {"an unlinked particle", Vec2(300, 0), false, true, "lonely"},
        {"the background", Vec2(50, 50), false, true, ""},
    };
    for (const auto& row : rows)
    {
        const HeldKeys held(row.alt ? std::vector<int>{kAlt} : std::vector<int>{});
        const GroupPtr picked = m_scene.GetClickGroup(row.point, row.includeWater);
        EXPECT_EQ(row.picked, NamesOf(*picked)) << row.name;
        // The result is a fresh group without a name that the scene does not register, so a caller
        // can change or drop it without affecting the scene's groups.
        EXPECT_EQ("", picked->m_name) << row.name;
        EXPECT_FALSE(IsRegistered(picked)) << row.name;
    }
    EXPECT_EQ("s1 s2", Selection()) << "picking selects nothing";
}

TEST_F(SceneSelectionTest, TheSelectionIsAtAnyEntityAndAtSelectedWater)
{
    // Taken from the application and not written as a number, so the rows near the edge stay right
    // if the radius changes.
    const math::real r = app::GetWaterPickRadius();
    AddBox("box", Vec2(0, 0));
    AddDrop("selected", Vec2(10, 0));
    AddDrop("other", Vec2(20, 0));
    SetSelection("selected");
    const struct
    {
        const char* name;
        Vec2 point;
        bool selectionAt;
        bool selectedWaterAt;
    } rows[] = {
        {"an unselected entity", Vec2(0, 0), true, false},
        {"on selected water", Vec2(10, 0), true, true},
        {"just within the radius", Vec2(10 + 0.99f * r, 0), true, true},
        {"exactly at the radius", Vec2(10, r), false, false},
        {"unselected water", Vec2(20, 0), false, false},
        {"the background", Vec2(0, 10), false, false},
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ(row.selectionAt, m_scene.IsSelectionAt(row.point)) << row.name;
        EXPECT_EQ(row.selectedWaterAt, m_scene.IsSelectedWaterAt(row.point)) << row.name;
    }
}

// The groups of a scene file come back into their roles; a name that differs in case is a
// group like any other.
TEST_F(SceneSelectionTest, TheReservedNamesRouteLoadedGroupsToTheirRoles)
{
    AddBox("a", Vec2(0, 0));
    AddBox("b", Vec2(3, 0));
    EntityPtr turned = MakeTurnedBox(0.4f);
    Name("turned", turned);
    // The selection starts with another member, so a merge would show up as "a b" where a
    // replacement gives "a".
    SetSelection("b");
    const GroupPtr selected = GroupOf("a", "selected");
    m_scene.AddGroup(selected);
    EXPECT_EQ("a", Selection()) << "the selection's contents replaced";
    EXPECT_EQ(2, m_counter->calls) << "one for the clear, one for the entities";
    // The loaded group only lends its contents. The scene keeps its own selection object, which
    // callbacks and callers already refer to, and a search for the name finds that one.
    EXPECT_FALSE(IsRegistered(selected));
    EXPECT_EQ(m_scene.m_selection, m_scene.FindGroupByName("selected"));

    const GroupPtr tracked = GroupOf("a", "tracked");
    m_scene.AddGroup(tracked);
    EXPECT_EQ(tracked, m_scene.GetCamera().GetTrackedGroup());
    EXPECT_TRUE(IsRegistered(tracked));
    // Unlike the selection, the tracked role takes over the group object itself. The previous
    // holder must leave the list, or two groups would answer to the reserved name.
    const GroupPtr tracked2 = GroupOf("b", "tracked");
    m_scene.AddGroup(tracked2);
    EXPECT_EQ(tracked2, m_scene.GetCamera().GetTrackedGroup()) << "the second replaces the first";
    EXPECT_TRUE(IsRegistered(tracked2));
    EXPECT_FALSE(IsRegistered(tracked));

    // Gravity is computed once without the group to get a baseline, and again after the group is
    // set, because the comparison needs a value that takes the group into account. The box is
    // already turned by 0.4, so treating that angle as a new turn would swing the gravity and show
    // up here.
    m_scene.UpdateGravity();
    const Vec2 gravityBefore = m_sim.m_gravity;
    const GroupPtr gravity = GroupOf("turned", "gravityGroup");
    m_scene.AddGroup(gravity);
    EXPECT_EQ(gravity, m_scene.GetGravityGroup());
    EXPECT_TRUE(IsRegistered(gravity));
    m_scene.UpdateGravity();
    EXPECT_NEAR(gravityBefore.x, m_sim.m_gravity.x, 1e-6f) << "gravity does not jump";
    EXPECT_NEAR(gravityBefore.y, m_sim.m_gravity.y, 1e-6f) << "gravity does not jump";

    const GroupPtr capital = GroupOf("b", "Selected");
    m_scene.AddGroup(capital);
    EXPECT_TRUE(IsRegistered(capital));
    EXPECT_EQ("a", Selection()) << "not reserved";
    // Four groups remain: the scene's selection, the second tracked group, the gravity group and
    // the capitalised one. The loaded "selected" group and the first tracked group must not be
    // among them.
    EXPECT_EQ((std::set<app::Group*>{m_scene.m_selection.Get(), tracked2.Get(), gravity.Get(),
                                     capital.Get()}),
              SetOf(m_scene.m_groups));
}

// A 10 x 10 box around the origin; the layer filter shows layer 1 only.
TEST_F(SceneSelectionTest, AShapeSelectsTheShownEntitiesWhollyInsideItAndTheWater)
{
    // The shape reaches from -5 to 5 on both axes. The box at x = 5 spans 4.5 to 5.5 and so
    // crosses the edge, which is not enough to be picked.
    const physics::Box shape(Vec2(10, 10), Vec2(0, 0));
    const auto shown = MakeBox(Vec2(-2, 0));
    const auto hidden = MakeBox(Vec2(2, 0));
    const auto across = MakeBox(Vec2(5, 0));
    const auto outside = MakeBox(Vec2(20, 0));
    for (const auto& box : {shown, hidden, across, outside})
        box->GetGeom()->SetCollideSet(1);
    // This has to come after the loop, which gives the same box set 1. Set 2 shares no bit with
    // the mask of 1, so the box is left out although it lies wholly inside.
    hidden->GetGeom()->SetCollideSet(2);
    Name("shown", shown);
    Name("hidden", hidden);
    Name("across", across);
    Name("outside", outside);
    AddDrop("in", Vec2(0, 3));
    AddDrop("out", Vec2(0, 30));
    m_scene.m_filter.mask = 1;
    m_scene.m_filter.rest = false;

    const physics::Box empty(Vec2(1, 1), Vec2(50, 50));
    SetSelection("outside");
    // Finding nothing returns false and keeps the old selection without a notification. A plain
    // empty pick passed to UpdateSelection clears it, so this case must end before that call.
    EXPECT_FALSE(m_scene.GetEntitiesInside(empty));
    EXPECT_EQ("outside", Selection()) << "a shape holding nothing";
    EXPECT_EQ(0, m_counter->calls);

    EXPECT_TRUE(m_scene.GetEntitiesInside(shape));
    EXPECT_EQ("in shown", Selection()) << "a plain pick replaces";
    // One for clearing the old selection, one for the box and one for the particle.
    EXPECT_EQ(3, m_counter->calls);

    SetSelection("outside");
    {
        const HeldKeys ctrl({kCtrl});
        EXPECT_TRUE(m_scene.GetEntitiesInside(shape));
    }
    EXPECT_EQ("in outside shown", Selection()) << "with Ctrl the pick adds";
    m_scene.m_filter = app::LayerFilter();
}

TEST_F(SceneSelectionTest, SelectingByKindKeepsTheEntitiesOfTheKindStillInTheScene)
{
    using Kind = app::SelectableKind;
    // The entities may lie on top of each other at the origin, because selection by kind looks at
    // type, chain and scene but not at position.
    Name("box", MakeBox(Vec2(0, 0)));
    Name("circle", MakeCircle(Vec2(0, 0), 1));
    Name("wheel", EntityPtr(new WheelEntity));
    Name("polygon", EntityPtr(new app::PolyEntity(physics::CreateBoxPolygon(0, 0, 1, 1))));
    Name("plane", MakeGround());
    Name("hinge", EntityPtr(new app::HingeEntity(0.1f)));
    Name("fixjoint", EntityPtr(new app::FixJointEntity(0.1f)));
    Name("spring", EntityPtr(new app::SpringEntity(0.1f)));
    Name("tracer", EntityPtr(new app::TracerEntity(0.1f)));
    Name("laser", EntityPtr(new app::LaserPenEntity(0.1f)));
    Name("other", MakeRecording());
    const util::SharedPtr<app::Chain> chain(new app::Chain);
    // The box and the hinge have nothing in common but the chain, so the last row can pass only by
    // membership and not by a type test.
    chain->AddEntity(0, m_entities["box"]);
    chain->AddEntity(1, m_entities["hinge"]);
    // This circle gets a name but never enters the scene. It is in the set passed in, so the row
    // for circles would list it if presence in the scene were not checked.
    const EntityPtr gone = MakeCircle(Vec2(0, 0), 1);
    m_entities["gone"] = gone;
    const GroupPtr all = GroupOf("box circle wheel polygon plane hinge fixjoint spring tracer "
                                 "laser other gone");
    AddDrop("drop", Vec2(0, 0));

    const struct
    {
        const char* name;
        Kind kind;
        const char* selected;
    } rows[] = {
        {"polygons", Kind::Polygons, "polygon"},
        {"hinges", Kind::Hinges, "hinge"},
        {"planes", Kind::Planes, "plane"},
        {"circles, derived ones too", Kind::Circles, "circle wheel"},
        {"springs", Kind::Springs, "spring"},
        {"tracers", Kind::Tracers, "tracer"},
        {"fixed joints", Kind::FixJoints, "fixjoint"},
        {"laser pens", Kind::LaserPens, "laser"},
        {"boxes", Kind::Boxes, "box"},
        {"chain members", Kind::ChainMembers, "box hinge"},
    };
    for (const auto& row : rows)
    {
        // Neither member fits a kind in the table, so each row shows that the old selection goes
        // completely, its water included.
        SetSelection("other drop");
        m_scene.SelectByKind(all->m_entities, row.kind);
        EXPECT_EQ(row.selected, Selection()) << row.name;
        // For "circle wheel" this is 1 + 2 = 3. The count is worked out from the expected names,
        // so a new row needs no number of its own.
        EXPECT_EQ(1 + int(GroupOf(row.selected)->m_entities.size()), m_counter->calls)
            << row.name << ": one for the clear, one for each entity";
    }

    SetSelection("box drop");
    // The set holds a box and a polygon but no circle. The selection is still cleared, and the
    // clear is the one notification.
    m_scene.SelectByKind(GroupOf("box polygon")->m_entities, Kind::Circles);
    EXPECT_EQ("", Selection()) << "a set without the kind";
    EXPECT_EQ(1, m_counter->calls);

    // A copy, so the null entry does not get into the set the rows above use. Asking for the chain
    // means reading a member of the entity, which fails on null.
    app::EntitySet withNull = all->m_entities;
    withNull.insert(EntityPtr());
    EXPECT_EQ(std::string("Tried to dereference a NULL SharedPtr"),
              testsupport::FailureText<std::runtime_error>(
                  [&] { m_scene.SelectByKind(withNull, Kind::ChainMembers); }));
    // The failed call may have stopped partway through the set, so the selection is put back to a
    // known state before the next check.
    SetSelection("");
    m_scene.SelectByKind(withNull, Kind::Boxes);
    EXPECT_EQ("box", Selection()) << "a type test passes over null";
}

} // namespace
} // namespace apptest
