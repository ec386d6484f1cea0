#include "app/tools/ChainTool.h"
#include "HeldKeys.h"
#include "ToolFixture.h"
#include "app/entities/HingeEntity.h"
#include "app/scene/Chain.h"
#include "app/scene/ChainTemplate.h"
#include "input/KeyEvent.h"
#include "physics/body/WorldGeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using math::Vec2;

const int kEscape = 27;
const int kGenericShift = 325;

class ChainToolTest : public apptest::ToolTest
{
protected:
    ~ChainToolTest() override
    {
        app::App::GetInstance()->FindVariable("chainDensityFactor")->ResetToDefault();
    }

    // Through the camera: some tests zoom in.
    static Vec2 GUI(const Vec2& world)
    {
        return math::TransformPointAffine(app::Scene::GetInstance()->GetCamera().GetWorldToGUI(),
                                          world);
    }
    static input::DragEvent Event(const Vec2& start, const Vec2& previous, const Vec2& point)
    {
        return input::DragEvent(GUI(start), GUI(point) - GUI(previous), GUI(point),
                                input::Key::MOUSE_LEFT, apptest::Held());
    }
    // A left drag through the world points: the start, a step to each, the end at the last.
    static void DragAlong(app::Tool& tool, const std::vector<Vec2>& path)
    {
        tool.OnDragStart(Event(path[0], path[0], path[0]));
        for (size_t i = 1; i < path.size(); ++i)
            tool.OnDrag(Event(path[0], path[i - 1], path[i]));
        tool.OnDragEnd(Event(path[0], path.back(), path.back()));
    }
    static void Key(app::Tool& tool, int key, bool pressed)
    {
        tool.OnKey(input::KeyEvent(key, 0, pressed, Vec2()));
    }
    static math::real Spacing()
    {
        return math::real(0.8) * app::App::GetInstance()->GetCentimeter();
    }
    static physics::GeomPtr World()
    {
        return physics::GeomPtr(physics::Simulation::GetInstance()->GetWorldGeom().Get());
    }
    static math::real Radius(const app::CircleEntity& circle)
    {
        return dynamic_cast<const physics::Circle&>(*circle.GetGeom()).GetRadius();
    }
    std::vector<util::SharedPtr<app::HingeEntity>> Hinges() const
    {
        return EntitiesOf<app::HingeEntity>();
    }
    // Every circle link's centre lies on the segment's line, the links one spacing apart.
    static void ExpectStraightRun(const std::vector<util::SharedPtr<app::CircleEntity>>& links,
                                  const Vec2& from, const Vec2& direction, math::real spacing)
    {
        for (size_t i = 0; i < links.size(); ++i)
        {
            const Vec2 expected = from + direction * (spacing * (math::real(i) + 0.5f));
            EXPECT_NEAR(0, (links[i]->GetGeom()->m_pos - expected).Length(), 1e-4f) << "link " << i;
        }
    }
};

// Drags from the world's origin; a link is 0.8 screen centimetres long.
TEST_F(ChainToolTest, TheDragEndSettlesTheChainByWhatLiesUnderIt)
{
    enum class Start
    {
        Background,
        InsideABox,
    };
    enum class End
    {
        Nothing,
        Free,
        Pinned,
        Loop,
        OnTheBox,
    };
    const math::real s = Spacing();
    const struct
    {
        const char* name;
        Start start;
        std::vector<Vec2> path;
        End end;
    } rows[] = {
        {"shorter than a link", Start::Background, {Vec2(0, 0), Vec2(0.7f * s, 0)}, End::Nothing},
        {"background to background",
         Start::Background,
         {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)},
         End::Free},
        {"from inside a box to the background",
         Start::InsideABox,
         {Vec2(0, 0), Vec2(0.3f, 0), Vec2(2, 0)},
         End::Pinned},
        {"back onto the first link",
         Start::Background,
         {Vec2(0, 0), Vec2(2, 0), Vec2(2, 1), Vec2(s / 2, 1), Vec2(s / 2, 0)},
         End::Loop},
        {"onto a box", Start::Background, {Vec2(0, 0), Vec2(2.7f, 0.1f)}, End::OnTheBox},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const auto box = row.start == Start::InsideABox ? AddedBox(Vec2(0, 0))
                         : row.end == End::OnTheBox     ? AddedBox(Vec2(3, 0))
                                                        : util::SharedPtr<app::BoxEntity>();
        MarkSteps();
        app::ChainTool tool;
        DragAlong(tool, row.path);
        EXPECT_FALSE(tool.IsDragging());
        const auto links = EntitiesOf<app::CircleEntity>();
        const auto hinges = Hinges();
        EXPECT_EQ(row.end == End::Nothing ? "" : "UndoChain", NewSteps());
        if (row.end == End::Nothing)
        {
            EXPECT_TRUE(links.empty());
            EXPECT_TRUE(hinges.empty());
            Restart();
            continue;
        }
        ASSERT_GE(links.size(), 2u);
        const math::real radius = s / 2;
        for (const auto& link : links)
            EXPECT_NEAR(radius, Radius(*link), 1e-6f);
        // The first hinge joins the start shape, where the path leaves it, to the first link.
        const Vec2 start = row.start == Start::InsideABox ? Vec2(0.5f, 0) : Vec2(0, 0);
        const physics::GeomPtr startGeom =
            box && row.start == Start::InsideABox ? box->GetGeom() : World();
        const Vec2 out = row.path[row.start == Start::InsideABox ? 2 : 1] - start;
        ExpectStraightRun({links[0]}, start, out / out.Length(), s);
        const auto& first = hinges.front();
        const auto& last = hinges.back();
        if (row.end == End::Loop)
        {
            EXPECT_EQ(links.size(), hinges.size()) << "the first hinge is gone";
            EXPECT_NE(World(), first->m_geoms[0]);
            EXPECT_EQ(links[0]->GetGeom(), last->m_geoms[1]);
            EXPECT_EQ(Vec2(-radius, 0), last->m_localPos[1]);
        }
        else
        {
            EXPECT_EQ(startGeom, first->m_geoms[0]);
            EXPECT_NEAR(0, (first->m_worldPos[0] - start).Length(), 1e-5f);
            EXPECT_EQ(links[0]->GetGeom(), first->m_geoms[1]);
        }
        if (row.end == End::Free)
        {
            EXPECT_EQ(links.size(), hinges.size()) << "the last hinge is gone";
            EXPECT_EQ(links.back()->GetGeom(), last->m_geoms[1]);
        }
        if (row.end == End::Pinned)
        {
            EXPECT_EQ(links.size() + 1, hinges.size()) << "a start on a body keeps the end";
            EXPECT_EQ(World(), last->m_geoms[1]);
            EXPECT_NEAR(0, (last->m_worldPos[1] - row.path.back()).Length(), 1e-5f);
        }
        if (row.end == End::OnTheBox)
        {
            EXPECT_EQ(links.size() + 1, hinges.size());
            EXPECT_EQ(box->GetGeom(), last->m_geoms[1]);
            EXPECT_NEAR(0, (last->m_worldPos[1] - Vec2(2.5f, 0.1f)).Length(), 1e-5f);
        }
        for (const auto& hinge : hinges)
            EXPECT_TRUE(hinge->m_hinge) << "every hinge is connected";
        app::Undoer::GetInstance()->Undo();
        EXPECT_TRUE(EntitiesOf<app::CircleEntity>().empty());
        EXPECT_TRUE(Hinges().empty());
        Restart();
    }
}

TEST_F(ChainToolTest, LinksAndHingesJoinTheChainInOrderWithTheChainDensity)
{
    Set(*app::App::GetInstance(), "chainDensityFactor", "1.5");
    app::ChainTool tool;
    DragAlong(tool, {Vec2(0, 0), Vec2(3 * Spacing() + 0.01f, 0)});
    const auto links = EntitiesOf<app::CircleEntity>();
    ASSERT_EQ(3u, links.size());
    const app::EntityList members = links[0]->m_chain->GetEntities();
    ASSERT_EQ(6u, members.size()) << "hinge, circle, hinge, circle, hinge, circle; the end gone";
    for (size_t i = 0; i < members.size(); ++i)
    {
        const bool isLink = i % 2 == 1;
        EXPECT_EQ(isLink, dynamic_cast<app::CircleEntity*>(members[i].Get()) != nullptr) << i;
        EXPECT_EQ(members[isLink ? 1 : 0]->GetColor(), members[i]->GetColor()) << i;
    }
    EXPECT_NE(members[0]->GetColor(), members[1]->GetColor());
    const math::real density = m_sim.m_defaultBodyDensity.Get() * 1.5f;
    for (const auto& link : links)
    {
        EXPECT_FLOAT_EQ(density, link->GetGeom()->GetDensity());
        EXPECT_FALSE(link->GetDrawCake());
        EXPECT_FALSE(InWorldBody(link->GetGeom()));
    }
    const math::real hinge = 0.3f * app::App::GetInstance()->GetCentimeter();
    for (const auto& joint : Hinges())
        EXPECT_FLOAT_EQ(hinge, joint->m_size);
    // A second chain is a chain of its own.
    app::ChainTool other;
    DragAlong(other, {Vec2(0, 2), Vec2(1, 2)});
    EXPECT_NE(links[0]->m_chain.Get(), EntitiesOf<app::CircleEntity>().back()->m_chain.Get());
}

TEST_F(ChainToolTest, GlueToWorldPutsTheLinksIntoTheWorldBody)
{
    SetGlueToWorld(true);
    app::ChainTool tool;
    DragAlong(tool, {Vec2(0, 0), Vec2(1, 0)});
    const auto links = EntitiesOf<app::CircleEntity>();
    ASSERT_FALSE(links.empty());
    for (const auto& link : links)
        EXPECT_TRUE(InWorldBody(link->GetGeom()));
}

TEST_F(ChainToolTest, EscapeKeepsTheLinksLaidWithTheEndPinnedAsOneStep)
{
    app::ChainTool tool;
    tool.OnDragStart(Event(Vec2(0, 0), Vec2(0, 0), Vec2(0, 0)));
    tool.OnDrag(Event(Vec2(0, 0), Vec2(0, 0), Vec2(1, 0)));
    tool.OnDrag(Event(Vec2(0, 0), Vec2(1, 0), Vec2(1, 1)));
    const size_t laid = EntitiesOf<app::CircleEntity>().size();
    ASSERT_GT(laid, 3u);
    input::KeyEvent escape(kEscape, 0, true, Vec2());
    tool.OnKey(escape);
    EXPECT_TRUE(escape.handled);
    EXPECT_FALSE(tool.IsDragging());
    EXPECT_EQ("UndoChain", NewSteps());
    EXPECT_EQ(laid, EntitiesOf<app::CircleEntity>().size());
    const auto hinges = Hinges();
    EXPECT_EQ(laid + 1, hinges.size());
    EXPECT_EQ(World(), hinges.back()->m_geoms[1]) << "the end stays pinned";
    // The rest of the drag is not the tool's any more.
    tool.OnDragEnd(Event(Vec2(0, 0), Vec2(1, 1), Vec2(1, 1)));
    EXPECT_EQ("UndoChain", NewSteps());
    tool.Cancel();
    EXPECT_EQ("UndoChain", NewSteps());
}

TEST_F(ChainToolTest, ShiftFreezesTheChainAndItsReleaseLaysAStraightRun)
{
    const math::real s = Spacing();
    app::ChainTool tool;
    tool.OnDragStart(Event(Vec2(0, 0), Vec2(0, 0), Vec2(0, 0)));
    {
        const apptest::HeldKeys shift({apptest::kShift});
        const input::DragEvent step = Event(Vec2(0, 0), Vec2(0, 0), Vec2(1, 1));
        tool.OnDrag(step);
        EXPECT_FALSE(step.handled);
        EXPECT_TRUE(EntitiesOf<app::CircleEntity>().empty());
        SetMouse(GUI(Vec2(0, 1)));
    }
    Key(tool, kGenericShift, false);
    const auto links = EntitiesOf<app::CircleEntity>();
    ASSERT_EQ(size_t(std::floor(1 / s)), links.size());
    ExpectStraightRun(links, Vec2(0, 0), Vec2(0, 1), s);
    // A press of Shift or a release while idle lays nothing.
    Key(tool, kGenericShift, true);
    tool.Cancel();
    SetMouse(GUI(Vec2(3, 3)));
    Key(tool, kGenericShift, false);
    EXPECT_EQ(links.size(), EntitiesOf<app::CircleEntity>().size());
    EXPECT_EQ("UndoChain", NewSteps());
}

TEST_F(ChainToolTest, LinksFollowTheScreenCentimetreOfTheirDrag)
{
    app::ChainTool tool;
    DragAlong(tool, {Vec2(0, 0), Vec2(1, 0)});
    const math::real before = Radius(*EntitiesOf<app::CircleEntity>().front());
    testsupport::CameraView::Show(math::Mat3(200, 0, 0, 0, -200, 0, 0, 0, 1));
    DragAlong(tool, {Vec2(0, 1), Vec2(1, 1)});
    const math::real after = Radius(*EntitiesOf<app::CircleEntity>().back());
    EXPECT_NEAR(before / 2, after, 1e-6f);
    EXPECT_EQ("UndoChain UndoChain", NewSteps());
}

class ChainTemplateTest : public ChainToolTest
{
protected:
    // A free chain of circle links along the x axis; its members in chain order.
    app::EntityList DefaultChain(int links)
    {
        app::ChainTool tool;
        DragAlong(tool, {Vec2(0, 0), Vec2((math::real(links) + 0.5f) * Spacing(), 0)});
        return EntitiesOf<app::CircleEntity>().front()->m_chain->GetEntities();
    }
};

TEST_F(ChainTemplateTest, OnlyAGroupWithTwoHingesToTheOutsideServesAsALink)
{
    const app::EntityList m = DefaultChain(4);
    ASSERT_EQ(8u, m.size());
    // A circle of its own with two hinges to the world at one point.
    const auto lone = MakeCircle(Vec2(0, 3), 0.2f);
    m_scene.AddEntity(lone);
    app::EntityList coincident{lone};
    for (int i = 0; i < 2; ++i)
    {
        const util::SharedPtr<app::HingeEntity> hinge(new app::HingeEntity(0.1f));
        hinge->SetEnd(0, lone->GetGeom(), Vec2(0.2f, 3));
        hinge->SetEnd(1, World(), Vec2(0.2f, 3));
        hinge->UpdateWorldPos();
        m_scene.AddEntity(hinge);
        coincident.push_back(hinge);
    }
    const struct
    {
        const char* name;
        app::EntityList members;
        bool serves;
    } rows[] = {
        {"a link alone", {m[3]}, false},
        {"a link and one hinge", {m[2], m[3]}, false},
        {"a link and its two hinges", {m[2], m[3], m[4]}, true},
        {"two links and three hinges", {m[2], m[3], m[4], m[5], m[6]}, true},
        {"the first hinge on the world and the first link", {m[0], m[1], m[2]}, true},
        {"two hinges at one point", coincident, false},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const app::GroupPtr group(new app::Group());
        for (const app::EntityPtr& entity : row.members)
            group->Add(entity);
        const size_t entities = m_scene.m_entityList.size();
        EXPECT_EQ(row.serves, app::ChainTool::CanUseAsChain(group));
        const app::ChainTemplatePtr link = app::ChainTool::UseAsChain(group);
        EXPECT_EQ(row.serves, bool(link));
        EXPECT_EQ(entities, m_scene.m_entityList.size()) << "the copy stays out of the scene";
        if (link)
        {
            EXPECT_EQ(row.members.size() - 2, link->m_group->m_entities.size());
        }
    }
}

TEST_F(ChainTemplateTest, ATemplateChainRepeatsTheLinkAtTheNewScale)
{
    const app::EntityList m = DefaultChain(3);
    const auto source = util::SharedPtrDynamicCast<app::CircleEntity>(m[3]);
    ASSERT_TRUE(source);
    const math::real sourceRadius = Radius(*source);
    const math::real sourceHinge = dynamic_cast<app::HingeEntity&>(*m[2]).m_size;
    const app::GroupPtr picked(new app::Group());
    for (const app::EntityPtr& entity : {m[2], m[3], m[4]})
        picked->Add(entity);
    app::ChainTool tool;
    tool.m_template = app::ChainTool::UseAsChain(picked);
    ASSERT_TRUE(tool.m_template);
    EXPECT_NEAR(2 * sourceRadius,
                (tool.m_template->m_worldAnchors[1] - tool.m_template->m_worldAnchors[0]).Length(),
                1e-5f);
    EXPECT_FLOAT_EQ(sourceHinge, tool.m_template->m_hingeSize);
    Restart();

    // At twice the zoom a link spans half the length: k = 1/2.
    testsupport::CameraView::Show(math::Mat3(200, 0, 0, 0, -200, 0, 0, 0, 1));
    MarkSteps();
    const math::real s = Spacing();
    DragAlong(tool, {Vec2(0, 0), Vec2(0, 4.5f * s)});
    EXPECT_EQ("UndoChain", NewSteps());
    const auto links = EntitiesOf<app::CircleEntity>();
    ASSERT_EQ(4u, links.size());
    ExpectStraightRun(links, Vec2(0, 0), Vec2(0, 1), s);
    for (const auto& link : links)
    {
        EXPECT_NEAR(sourceRadius / 2, Radius(*link), 1e-6f);
        EXPECT_EQ(source->GetColor(), link->GetColor()) << "the template's own properties";
    }
    const auto hinges = Hinges();
    ASSERT_EQ(links.size(), hinges.size()) << "the end hinge removed, the first kept";
    EXPECT_NE(m[2]->GetColor(), hinges.front()->GetColor()) << "a new hinge's look";
    for (const auto& hinge : hinges)
    {
        EXPECT_FLOAT_EQ(sourceHinge / 2, hinge->m_size);
        EXPECT_EQ(hinges.front()->GetColor(), hinge->GetColor()) << "handed on";
        EXPECT_TRUE(hinge->m_hinge);
    }
    EXPECT_EQ(World(), hinges.front()->m_geoms[0]);
    EXPECT_EQ(links.front()->GetGeom(), hinges.front()->m_geoms[1]);
    // The hinges are drawn over the links.
    EXPECT_TRUE(dynamic_cast<app::HingeEntity*>(m_scene.m_entityList.back().Get()));

    tool.ResetTemplate();
    EXPECT_FALSE(tool.m_template);
    Restart();
    DragAlong(tool, {Vec2(0, 0), Vec2(1, 0)});
    EXPECT_TRUE(EntitiesOf<app::CircleEntity>().front()->m_chain) << "circles again";
}

TEST_F(ChainTemplateTest, ADefaultTemplateIsAUnitCircleHingedAtItsSides)
{
    Set(*app::App::GetInstance(), "chainDensityFactor", "3");
    const app::ChainTemplate link;
    ASSERT_EQ(1u, link.m_group->m_entities.size());
    const auto circle =
        util::SharedPtrDynamicCast<app::CircleEntity>(*link.m_group->m_entities.begin());
    ASSERT_TRUE(circle);
    EXPECT_EQ(1, Radius(*circle));
    EXPECT_EQ(Vec2(0, 0), circle->GetGeom()->m_pos);
    EXPECT_FLOAT_EQ(3 * m_sim.m_defaultBodyDensity.Get(), circle->GetGeom()->GetDensity());
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(circle->GetGeom(), link.m_linkGeoms[i]);
        EXPECT_EQ(Vec2(i == 0 ? -1 : 1, 0), link.m_localAnchors[i]);
        EXPECT_EQ(link.m_localAnchors[i], link.m_worldAnchors[i]);
    }
    EXPECT_FLOAT_EQ(0.1f, link.m_hingeSize);
    EXPECT_FALSE(m_scene.HasEntity(circle));
}

} // namespace
