/*
 * Clicks through the menus and option bodies of the boolean operations and checks the scene, the
 * undo history, the tools and the log. One menu applies its operation and also arms the boolean
 * tool with it; the direct menu changes the scene and nothing else. The group given to a menu is
 * the shape that cuts, so results are read from the shapes outside that group. A click that fails
 * does not throw into the test: its callback's exception is caught and logged, so failures are
 * counted in the captured log. A box that refuses its second outline read provokes such a failure
 * in the middle of an operation.
 */
#include "IconControlsFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/entities/PolyEntity.h"
#include "app/scene/Group.h"
#include "app/tools/CSGBrushTool.h"
#include "app/tools/CSGTool.h"
#include "app/tools/Tools.h"
#include "app/widgets/CSGMenus.h"
#include "app/widgets/CSGOpRadioButton.h"
#include "app/widgets/GroupCheckboxes.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/Widget.h"
#include "gui/LookAndFeel.h"
#include "gui/components/Checkbox.h"
#include "gui/components/Label.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/RadioGroup.h"
#include "physics/body/Box.h"
#include "script/Objects.h"
#include "script/ValueConversions.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

namespace csgmenustest
{

using app::CSG;
using math::Vec2;
using util::String;
using Pixel = rendering::ImageRGBA32::Pixel;

// Reports compares whole log lines, so this has to match the logged wording to the last space.
const char* const kCallbackFailure = "Exception caught in CallbackSet::CallAll: ";

// A box whose outline can be read only once after it is armed: the second read of any such
// box fails, noting whether the scene had changed by then.
class OnceReadableBox : public physics::Box
{
public:
    using physics::Box::Box;

    // The count runs only while armed, so building scenes and menus may read outlines freely. It
    // is shared by all these boxes: with two in a group, the first read passes, the second throws,
    // and any later one would pass again.
    void GetWorldSurfaces(geom::SurfaceList& out) const override
    {
        if (s_armed && ++s_reads == 2)
        {
            // Asked just before the throw, while the changes of the first shape still stand; after
            // the click the scene has been put back and could not tell. Without a question set the
            // answer is false.
            s_sceneChangedBefore = s_changed && s_changed();
            throw std::runtime_error("outline unreadable");
        }
        physics::Box::GetWorldSurfaces(out);
    }

    static bool s_armed;
    static int s_reads;
    // The test's lambda refers to its local variables, so this has to be emptied before they go
    // out of scope.
    static std::function<bool()> s_changed;
    static bool s_sceneChangedBefore;
};
bool OnceReadableBox::s_armed = false;
int OnceReadableBox::s_reads = 0;
std::function<bool()> OnceReadableBox::s_changed;
bool OnceReadableBox::s_sceneChangedBefore = false;

// A tool of no boolean kind, for the switcher's boolean slots.
class OtherTool : public app::Tool
{
public:
    // The class derives from the plain tool alone, so a cast to either boolean tool class fails on
    // it.
    String GetName() const override { return "other"; }
};

// The program's English texts and the operations' pictures; the switcher's boolean tools, the
// selected tool and the tools' settings as they were, given back afterwards.
class CSGMenusTest : public apptest::IconControlsTest
{
protected:
    void SetUp() override
    {
        // The base prepares its services before anything here uses them; TearDown runs its base
        // last for the same reason.
        IconControlsTest::SetUp();
        CopyTextures({"csg_cut", "csg_intersection", "csg_difference", "csg_union"});
        m_csg = m_tools.GetCSGTool();
        m_brush = m_tools.GetCSGBrushTool();
        m_selected = m_tools.GetSelectedTool();
        m_operation = m_csg->m_operation;
        // Starting from a tool that no button selects makes it visible whether a click changed the
        // selection.
        m_tools.SelectTool(m_tools.GetSketchTool());
        OnceReadableBox::s_armed = false;
        OnceReadableBox::s_reads = 0;
    }
    void TearDown() override
    {
        // Disarmed first, so that no outline read while taking things down can throw.
        OnceReadableBox::s_armed = false;
        OnceReadableBox::s_changed = nullptr;
        // A test may have put other tools in the slots. The settings below are reset through the
        // pointers kept in SetUp, so they reach the real boolean tools in any case.
        m_tools.SetCSGToolSlots(m_csg, m_brush);
        m_tools.SelectTool(m_selected);
        m_csg->m_operation = m_operation;
        m_csg->FindVariable("scale")->ResetToDefault();
        for (const char* name : {"radius", "eraser", "overdraw", "calligraphy"})
            m_brush->FindVariable(name)->ResetToDefault();
        IconControlsTest::TearDown();
    }

    util::SharedPtr<app::BoxEntity> AddBox(Vec2 at, Vec2 size)
    {
        // The box takes its size first and its position second, the reverse of this helper's
        // order.
        const util::SharedPtr<app::BoxEntity> box(
            new app::BoxEntity(util::SharedPtr<physics::Box>(new physics::Box(size, at))));
        m_scene.AddEntity(box);
        return box;
    }
    static app::GroupPtr GroupOf(std::initializer_list<app::EntityPtr> entities)
    {
        // The group refers to entities that stay in the scene as well, as a selection would.
        const app::GroupPtr group(new app::Group("tools"));
        for (const app::EntityPtr& entity : entities)
            group->Add(entity);
        return group;
    }
    // A box 2 x 1 from x 0 to 2 in the scene, and a tool box 1 x 1 about the origin over its
    // left half, alone in the returned group.
    app::GroupPtr AddTargetAndTool()
    {
        // The tool box spans x from -0.5 to 0.5, so the overlap runs from x 0 to 0.5 and has an
        // area of 0.5. The expected areas follow: cut 0.5 + 1.5 = 2 in two pieces, intersection
        // 0.5, difference 2 - 0.5 = 1.5, union 2 + 1 - 0.5 = 2.5.
        AddBox(Vec2(1, 0), Vec2(2, 1));
        return GroupOf({AddBox(Vec2(0, 0), Vec2(1, 1))});
    }
    // The bounded shapes of the scene outside the group: how many, and their area.
    std::pair<size_t, float> Others(const app::Group& group) const
    {
        // Entities without a bounded outline fail the cast and are passed over. Leaving out the
        // group's own shapes means that the target, or whatever took its place, is all that is
        // measured.
        size_t count = 0;
        float area = 0;
        for (const app::EntityPtr& entity : m_scene.m_entityList)
            if (const auto* shape = dynamic_cast<const app::FiniteGeomEntity*>(entity.Get()))
                if (group.m_entities.find(entity) == group.m_entities.end())
                {
                    ++count;
                    area += float(shape->GetGeom()->Area());
                }
        return {count, area};
    }
    static app::IconButton& ButtonAt(const gui::Component& body, size_t index)
    {
        // A missing child or one of another class throws here, so a changed layout ends the test
        // with an error and not with a bad pointer.
        return dynamic_cast<app::IconButton&>(*body.GetChildren().at(index));
    }
    static app::CSGOpRadioButton& RadioAt(const gui::Component& body, size_t index)
    {
        return dynamic_cast<app::CSGOpRadioButton&>(*body.GetChildren().at(index));
    }
    static String LabelOf(const gui::Component& row)
    {
        // Child 0 of a button is its picture, child 1 its label.
        return dynamic_cast<const gui::Label&>(*row.GetChildren().at(1)).GetText();
    }
    // An empty component serves as the open menu, since MenusOpen asks only whether the popup
    // layer has children.
    void OpenMenu() { GUI().AddPopup(gui::ComponentPtr(new gui::Component(gui::LayoutPtr()))); }
    bool MenusOpen() const { return !GUI().GetPopupLayer()->GetChildren().empty(); }
    float Scale() const
    {
        return script::ObjectToValue<float>(m_csg->FindVariable("scale")->GetValue());
    }
    void SetScale(float scale) const
    {
        m_csg->FindVariable("scale")->SetValue(script::ToObject(scale));
    }
    static void SetLevel(int level)
    {
        // The level belongs to the shared GUI object and is read when a body is built, so it has
        // to be set before the maker is called.
        GUI().FindVariable("level")->SetValue(script::ToObject(level));
    }
    static int Reports(const testsupport::LogCapture& log, const String& what)
    {
        int reports = 0;
        // Warnings and errors are both searched, and a line counts only if it equals the prefix
        // followed by the given message.
        for (const String& text : log.Texts({logging::LOG_WARNING, logging::LOG_ERROR}))
            reports += text == kCallbackFailure + what ? 1 : 0;
        return reports;
    }

    app::Tools& m_tools = *app::Tools::GetInstance();
    util::SharedPtr<app::CSGTool> m_csg;
    util::SharedPtr<app::CSGBrushTool> m_brush;
    app::ToolPtr m_selected;
    CSG::Operation m_operation = CSG::UNION;
};

// Each button's operation on a box half under the tool, and the step it records: the
// "CSGMenu" ones all "UndoCSGTool", the direct ones "Undo" and their own key.
TEST_F(CSGMenusTest, EveryButtonAppliesItsOperationUnderItsStep)
{
    const struct
    {
        const char* key;
        // The two menus differ in the third row only, where the label is "CSG_Subtract" in one and
        // "CSG_Difference" in the other.
        const char* directKey;
        const char* directStep;
        size_t pieces;
        float area;
    } rows[] = {
        {"CSG_Cut", "CSG_Cut", "UndoCSG_Cut", 2, 2},
        {"CSG_Intersect", "CSG_Intersect", "UndoCSG_Intersect", 1, 0.5f},
        {"CSG_Subtract", "CSG_Difference", "UndoCSG_Difference", 1, 1.5f},
        {"CSG_Union", "CSG_Union", "UndoCSG_Union", 1, 2.5f},
    };
    for (bool direct : {false, true})
        for (size_t i = 0; i < std::size(rows); ++i)
        {
            const auto& row = rows[i];
            const String key = direct ? row.directKey : row.key;
            SCOPED_TRACE(key + (direct ? " direct" : ""));
            m_scene.ClearScene();
            // The undo stack is compared as a whole below, so each round needs a history without
            // the steps of the one before.
            renderingtest::ForgetService<app::Undoer>();
            const app::GroupPtr group = AddTargetAndTool();
            const gui::ComponentPtr body =
                direct ? app::MakeDirectCSGMenu(group) : app::MakeCSGMenu(group);
            ASSERT_EQ(4u, body->GetChildren().size());
            app::IconButton& button = ButtonAt(*body, i);
            EXPECT_EQ(T(key.c_str()), LabelOf(button));
            // A tooltip's key is the label's key with "_Tooltip" added.
            EXPECT_EQ(T((key + "_Tooltip").c_str()), TooltipOf(button));

            button.Click();

            const auto [pieces, area] = Others(*group);
            // The number of pieces tells a cut from an operation that did nothing: both leave an
            // area of 2, but the cut leaves it in two parts.
            EXPECT_EQ(row.pieces, pieces);
            EXPECT_NEAR(row.area, area, 0.01f);
            EXPECT_EQ(util::StringList{direct ? row.directStep : "UndoCSGTool"},
                      Names(History().GetUndoStack()));
            History().Undo();
            // Compared exactly, since undo is to bring back the original box with its area of 2
            // and not a shape calculated anew.
            EXPECT_EQ(std::make_pair(size_t(1), 2.0f), Others(*group)) << "taken back";
        }
}

TEST_F(CSGMenusTest, OnlyTheDirectMenuHasABorder)
{
    const app::GroupPtr group = GroupOf({AddBox(Vec2(0, 0), Vec2(1, 1))});
    const gui::BorderPtr border = gui::LookAndFeel::GetInstance()->GetWindowBorder();
    // Without a window border the checks below would prove nothing, as a null border would equal a
    // null border.
    ASSERT_TRUE(border);
    EXPECT_FALSE(app::MakeCSGMenu(group)->GetBorder());
    EXPECT_EQ(border, app::MakeDirectCSGMenu(group)->GetBorder());
    // Both option bodies carry the window's border as well, so of the four bodies it is the
    // "CSGMenu" one that goes without.
    EXPECT_EQ(border, app::MakeCSGToolOptions()->GetBorder());
    EXPECT_EQ(border, app::MakeCSGBrushToolOptions()->GetBorder());
}

// Over nothing: no step, yet the tool holds the operation and a copy of the group where it
// lies at scale 1, is selected and the menus are closed. The buttons keep the only handle to
// the group, and let it go with the body.
TEST_F(CSGMenusTest, ACSGMenuClickArmsTheToolEvenWhenNothingChanges)
{
    const util::SharedPtr<app::BoxEntity> box = AddBox(Vec2(5, 3), Vec2(2, 1));
    // Watches the group without keeping it alive. The inner scope below ends the test's own
    // handle, which leaves those held by the buttons.
    util::WeakPtr<app::Group> weakGroup;
    gui::ComponentPtr body;
    {
        const app::GroupPtr group = GroupOf({box});
        weakGroup = util::WeakPtr<app::Group>(group.Get());
        body = app::MakeCSGMenu(group);
    }
    const CSG::Operation operations[] = {CSG::CUT, CSG::INTERSECT, CSG::DIFFERENCE, CSG::UNION};
    for (size_t i = 0; i < std::size(operations); ++i)
    {
        SCOPED_TRACE(i);
        // Tool, operation and scale are set to something the click must change, and a menu is
        // opened for it to close, so no check can pass on what the previous round left behind.
        m_tools.SelectTool(m_tools.GetSketchTool());
        m_csg->m_operation = CSG::Operation(0);
        SetScale(3);
        OpenMenu();
        // The group has to outlast each click, as the same body is clicked four times.
        ASSERT_TRUE(weakGroup.Get());

        ButtonAt(*body, i).Click();

        EXPECT_TRUE(History().GetUndoStack().empty());
        EXPECT_EQ(app::ToolPtr(m_csg), m_tools.GetSelectedTool());
        EXPECT_EQ(operations[i], m_csg->m_operation);
        EXPECT_EQ(1.0f, Scale());
        EXPECT_FALSE(MenusOpen());
        const app::GroupPtr& shape = m_csg->GetShapeGroup();
        ASSERT_EQ(1u, shape->m_entities.size());
        const app::EntityPtr copy = *shape->m_entities.begin();
        // The tool must hold a copy; with the scene's own box in its group, moving the tool's
        // shape would move the box.
        EXPECT_NE(app::EntityPtr(box), copy);
        const auto* copied = dynamic_cast<const app::BoxEntity*>(copy.Get());
        ASSERT_TRUE(copied);
        EXPECT_EQ(box->GetGeom()->m_pos, copied->GetGeom()->m_pos);
        // The box measures 2 x 1, so an area of 2 shows that the scale of 3 set before the click
        // did not reach the copy.
        EXPECT_FLOAT_EQ(2.0f, float(copied->GetGeom()->Area()));
        EXPECT_TRUE(m_scene.HasEntity(box));
    }
    // The buttons go with the body. If the tool or a menu had kept the group itself, the weak
    // pointer would still find it.
    body = gui::ComponentPtr();
    EXPECT_FALSE(weakGroup.Get());
}

// The selected tool, the boolean tool's settings and the open menus stay; each click is one
// more union of its own, taken back one at a time.
TEST_F(CSGMenusTest, ADirectClickChangesOnlyTheScene)
{
    const app::GroupPtr group = AddTargetAndTool();
    const gui::ComponentPtr body = app::MakeDirectCSGMenu(group);
    // Neither value is one that a union click in the other menu would leave, as that sets the
    // union and a scale of 1.
    m_csg->m_operation = CSG::CUT;
    SetScale(3);
    OpenMenu();
    // The lists hold handles, so comparing them asks for the same entities in the same order and
    // not for equal shapes. They also keep replaced entities alive, so a new one cannot turn up at
    // an old address.
    const app::EntityList start = m_scene.m_entityList;

    ButtonAt(*body, 3).Click();
    const app::EntityList once = m_scene.m_entityList;
    ButtonAt(*body, 3).Click();

    EXPECT_EQ((util::StringList{"UndoCSG_Union", "UndoCSG_Union"}),
              Names(History().GetUndoStack()));
    // The second union covers the same area as the first, so the area cannot show that it took
    // place; the new entity can.
    EXPECT_NE(once, m_scene.m_entityList) << "the first union was united again";
    EXPECT_EQ(1u, Others(*group).first);
    EXPECT_NEAR(2.5f, Others(*group).second, 0.01f);
    EXPECT_EQ(app::ToolPtr(m_tools.GetSketchTool()), m_tools.GetSelectedTool());
    EXPECT_EQ(CSG::CUT, m_csg->m_operation);
    EXPECT_EQ(3.0f, Scale());
    EXPECT_TRUE(MenusOpen());
    History().Undo();
    EXPECT_EQ(once, m_scene.m_entityList);
    History().Undo();
    EXPECT_EQ(start, m_scene.m_entityList);
}

// "CSGMenu" needs its group as the owner of its callbacks; the direct menu builds, and each
// click fails on the missing group, logged once, with no step.
TEST_F(CSGMenusTest, WithoutAGroupOnlyTheDirectMenuBuildsAndItsClicksFail)
{
    try
    {
        app::MakeCSGMenu(app::GroupPtr());
        // Records the failure without leaving the test, so the direct menu is still examined.
        ADD_FAILURE() << "built";
    }
    catch (const BadCoderException& e)
    {
        EXPECT_NE(String::npos, String(e.what()).find("obj")) << e.what();
    }
    // Gives the clicks something they could change; in an empty scene an unchanged list would say
    // little.
    AddBox(Vec2(0, 0), Vec2(1, 1));
    const gui::ComponentPtr body = app::MakeDirectCSGMenu(app::GroupPtr());
    ASSERT_EQ(4u, body->GetChildren().size());
    const app::EntityList before = m_scene.m_entityList;
    for (size_t i = 0; i < 4; ++i)
    {
        // A new capture for each click, so each has to log its own failure exactly once.
        testsupport::LogCapture log;
        ButtonAt(*body, i).Click();
        EXPECT_EQ(1, Reports(log, "Tried to dereference a NULL SharedPtr")) << i;
    }
    EXPECT_EQ(before, m_scene.m_entityList);
    EXPECT_TRUE(History().GetUndoStack().empty());
}

// An operation that fails at the group's second shape, after the first has replaced its
// target: the scene is as before, no step, the failure logged once. "CSGMenu" leaves the
// tools as they were too.
TEST_F(CSGMenusTest, AnOperationFailingPartWayLeavesTheSceneAsItWas)
{
    for (bool direct : {false, true})
    {
        SCOPED_TRACE(direct ? "DirectCSGMenu" : "CSGMenu");
        m_scene.ClearScene();
        // Each target is 2 x 2, which makes the 8 checked below. The tools stand 1 further right,
        // on the targets' right edges, so every difference would take away a part.
        const app::EntityPtr targets[] = {AddBox(Vec2(0, 0), Vec2(2, 2)),
                                          AddBox(Vec2(10, 0), Vec2(2, 2))};
        const app::GroupPtr group(new app::Group("tools"));
        for (const float x : {0.0f, 10.0f})
        {
            const util::SharedPtr<app::BoxEntity> tool(new app::BoxEntity(
                util::SharedPtr<physics::Box>(new OnceReadableBox(Vec2(1, 1), Vec2(x + 1, 0)))));
            m_scene.AddEntity(tool);
            group->Add(tool);
        }
        // Asks for either target, so it does not matter which shape of the group the operation
        // takes first.
        OnceReadableBox::s_changed = [&]
        { return !m_scene.HasEntity(targets[0]) || !m_scene.HasEntity(targets[1]); };
        const gui::ComponentPtr body =
            direct ? app::MakeDirectCSGMenu(group) : app::MakeCSGMenu(group);
        const app::EntityList before = m_scene.m_entityList;
        OpenMenu();
        OnceReadableBox::s_reads = 0;
        OnceReadableBox::s_sceneChangedBefore = false;
        // Armed last, when scene, menu and popup are ready, so that the reads counted are those of
        // the click.
        OnceReadableBox::s_armed = true;
        testsupport::LogCapture log;

        // Button 2 is the difference.
        ButtonAt(*body, 2).Click();

        // Disarmed before the checks, which may read outlines themselves.
        OnceReadableBox::s_armed = false;
        // Exactly two reads mean that the operation stopped at the failing one and asked no box
        // again.
        EXPECT_EQ(2, OnceReadableBox::s_reads);
        EXPECT_TRUE(OnceReadableBox::s_sceneChangedBefore) << "the first shape had cut";
        EXPECT_EQ(before, m_scene.m_entityList);
        // Together with the equal lists this shows that the targets came back whole: two boxes of
        // area 4.
        EXPECT_EQ(std::make_pair(size_t(2), 8.0f), Others(*group));
        EXPECT_TRUE(History().GetUndoStack().empty());
        EXPECT_EQ(1, Reports(log, "outline unreadable"));
        EXPECT_EQ(app::ToolPtr(m_tools.GetSketchTool()), m_tools.GetSelectedTool());
        EXPECT_TRUE(MenusOpen());
        // Closes the popup this round opened; otherwise the next round would find a menu open
        // whatever its own click did.
        GUI().CloseMenus();
        OnceReadableBox::s_changed = nullptr;
    }
}

// The range is about the scale the tool has when the body is built, and stays.
TEST_F(CSGMenusTest, TheScaleSliderSpansAHundredfoldAboutTheScale)
{
    const float inf = std::numeric_limits<float>::infinity();
    const struct
    {
        const char* name;
        float scale;
        // A tenth and ten times the scale, so 3 gives 0.3 to 30. Zero, negative, infinite and
        // undefined scales have no such range and use that of scale 1, which is 0.1 to 10.
        double min, max;
    } rows[] = {
        {"zero", 0, 0.1, 10},       {"negative", -1, 0.1, 10},
        {"infinite", inf, 0.1, 10}, {"not a number", std::nanf(""), 0.1, 10},
        {"three", 3, 0.3, 30},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        SetScale(row.scale);
        const gui::ComponentPtr body = app::MakeCSGToolOptions();
        // Four operation buttons come first and the slider last, at index 4.
        ASSERT_EQ(5u, body->GetChildren().size());
        const auto* slider = dynamic_cast<gui::LabeledSlider*>(body->GetChildren()[4].Get());
        ASSERT_TRUE(slider);
        EXPECT_TRUE(slider->GetSlider()->IsLogarithmic());
        EXPECT_FALSE(slider->GetSlider()->m_lowEndValue);
        EXPECT_FALSE(slider->GetSlider()->m_highEndValue);
        EXPECT_NEAR(row.min, slider->GetRange().first, 1e-6);
        EXPECT_NEAR(row.max, slider->GetRange().second, 1e-5);
        EXPECT_EQ(T("CSG_Scale_Tooltip"), TooltipOf(*slider));
        // The slider's value follows the tool while its range does not: for the row of scale 3 the
        // upper end stays at 30 and does not become 70. The 7 lies within each row's range, so no
        // limit interferes.
        SetScale(7);
        EXPECT_NEAR(row.max, slider->GetRange().second, 1e-5) << "fixed when built";
        EXPECT_FLOAT_EQ(7.0f, float(slider->GetValue()));
    }
}

// The tool's operation picks the selected button; a "CSGMenu" click moves it at the next
// update; a click on a button sets the operation.
TEST_F(CSGMenusTest, TheOperationButtonsFollowTheTool)
{
    // Neither row starts at the union or the cut, because the clicks below go to these two and
    // each has to move the selection.
    const struct
    {
        CSG::Operation operation;
        size_t selected;
    } rows[] = {{CSG::INTERSECT, 1}, {CSG::DIFFERENCE, 2}};
    const char* const keys[] = {"CSG_Cut", "CSG_Intersect", "CSG_Subtract", "CSG_Union"};
    const app::GroupPtr group = GroupOf({AddBox(Vec2(5, 3), Vec2(1, 1))});
    const gui::ComponentPtr menu = app::MakeCSGMenu(group);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.selected);
        // Set before the body is built, as the maker picks the selected button from it.
        m_csg->m_operation = row.operation;
        const gui::ComponentPtr body = app::MakeCSGToolOptions();
        for (size_t i = 0; i < 4; ++i)
        {
            EXPECT_EQ(T(keys[i]), LabelOf(RadioAt(*body, i)));
            EXPECT_EQ(T((String(keys[i]) + "_Tooltip").c_str()), TooltipOf(RadioAt(*body, i)));
        }
        // All four buttons share one radio group, so asking the first is enough.
        const gui::RadioGroupPtr& radio = RadioAt(*body, 0).GetGroup();
        EXPECT_EQ(&RadioAt(*body, row.selected), radio->GetSelected());

        // The menu changes the tool and knows nothing of this body. The radio group catches up
        // when the body compares itself with the tool in its update.
        ButtonAt(*menu, 3).Click();
        EXPECT_EQ(&RadioAt(*body, row.selected), radio->GetSelected()) << "before the update";
        body->Update(0.02f);
        EXPECT_EQ(&RadioAt(*body, 3), radio->GetSelected());

        // In the other direction no update is needed: the click itself moves the selection and
        // sets the operation.
        RadioAt(*body, 0).Click();
        EXPECT_EQ(CSG::CUT, m_csg->m_operation);
        EXPECT_EQ(&RadioAt(*body, 0), radio->GetSelected());
    }
}

// Which check boxes the brush body has is decided by the level when it is built; each
// control edits its setting.
TEST_F(CSGMenusTest, TheBrushBodyGrowsWithTheLevel)
{
    const struct
    {
        int level;
        // The labels in order of appearance. The same index picks the setting in attribs below, so
        // both lists have to keep the same order.
        std::vector<const char*> boxes;
    } rows[] = {
        {1, {"CSGBrushEraser"}},
        {2, {"CSGBrushEraser", "CSGBrushMultidraw"}},
        {3, {"CSGBrushEraser", "CSGBrushMultidraw", "CSGBrushCalligraphy"}},
    };
    const char* const attribs[] = {"eraser", "overdraw", "calligraphy"};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.level);
        SetLevel(row.level);
        const gui::ComponentPtr body = app::MakeCSGBrushToolOptions();
        ASSERT_TRUE(body);
        // Changed right after building, so the count below shows that the body keeps the boxes of
        // the level it was made at.
        SetLevel(2);
        // The radius slider comes before the check boxes, hence the 1 here and in the index below.
        ASSERT_EQ(1 + row.boxes.size(), body->GetChildren().size());
        auto* radius = dynamic_cast<gui::LabeledSlider*>(body->GetChildren()[0].Get());
        ASSERT_TRUE(radius);
        EXPECT_TRUE(radius->GetSlider()->IsLogarithmic());
        EXPECT_EQ(std::make_pair(0.1, 10.0), radius->GetRange());
        EXPECT_EQ(T("CSGBrushRadius_Tooltip"), TooltipOf(*radius));
        // Moving the slider has to write through to the tool's variable at once, without an update
        // of the body.
        radius->SetValue(2);
        EXPECT_EQ(2.0f, script::ObjectToValue<float>(m_brush->FindVariable("radius")->GetValue()));
        for (size_t i = 0; i < row.boxes.size(); ++i)
        {
            auto* box = dynamic_cast<app::DependantCheckbox*>(body->GetChildren()[1 + i].Get());
            ASSERT_TRUE(box);
            // No box here depends on another one being ticked.
            EXPECT_FALSE(box->GetMaster());
            EXPECT_EQ(T(row.boxes[i]), box->GetLabel()->GetText());
            // All three settings are off by default, so one click has to turn each on; the reset
            // below gives the next level the same start.
            box->Click();
            EXPECT_TRUE(script::ObjectToValue<bool>(m_brush->FindVariable(attribs[i])->GetValue()))
                << attribs[i];
            m_brush->FindVariable(attribs[i])->ResetToDefault();
        }
    }
}

// Slots of another class: no brush body, a failed options body the window logs, and a
// "CSGMenu" click that does nothing at all.
TEST_F(CSGMenusTest, BooleanSlotsOfAnotherClass)
{
    const app::GroupPtr group = AddTargetAndTool();
    const gui::ComponentPtr menu = app::MakeCSGMenu(group);
    // Exchanged after the menu was built, so the click below shows that the tool is looked up when
    // clicked and not remembered from the building.
    m_tools.SetCSGToolSlots(app::ToolPtr(new OtherTool), app::ToolPtr(new OtherTool));
    EXPECT_FALSE(app::MakeCSGBrushToolOptions());
    {
        testsupport::LogCapture log;
        // The widget survives its maker's failure: it is created without a body, and the reason
        // goes to the log.
        const app::WidgetPtr widget =
            app::Widget::Create("Options", "CSGToolOptions", app::GroupPtr());
        EXPECT_FALSE(widget->GetBody());
        const util::StringList errors = log.Texts({logging::LOG_ERROR});
        ASSERT_EQ(1u, errors.size());
        EXPECT_TRUE(util::StartsWith(
            errors[0], "Error creating widget, id = \"CSGToolOptions\", group = \"NULL\"\n - "))
            << errors[0];
        // The detail after the fixed beginning has to name the slot that held the wrong tool.
        EXPECT_NE(String::npos, errors[0].find("csgTool")) << errors[0];
    }
    // An open menu and the sketch tool as the selection let the checks below see whether the click
    // did even a part of its work.
    OpenMenu();
    const app::EntityList before = m_scene.m_entityList;
    ButtonAt(*menu, 2).Click();
    EXPECT_EQ(before, m_scene.m_entityList);
    EXPECT_TRUE(History().GetUndoStack().empty());
    EXPECT_EQ(app::ToolPtr(m_tools.GetSketchTool()), m_tools.GetSelectedTool());
    EXPECT_TRUE(MenusOpen());
}

// Opened by identifier, every body comes from its maker.
TEST_F(CSGMenusTest, TheWidgetsOpenTheirBodies)
{
    const app::GroupPtr group = GroupOf({AddBox(Vec2(0, 0), Vec2(1, 1))});
    const struct
    {
        const char* id;
        bool withGroup;
        // The options have four buttons and a slider. The brush body at level 2 has its slider and
        // two check boxes, which is why the level is set before the loop.
        size_t children;
    } rows[] = {
        {"CSGMenu", true, 4},
        {"DirectCSGMenu", true, 4},
        {"CSGToolOptions", false, 5},
        {"CSGBrushToolOptions", false, 3},
    };
    SetLevel(2);
    for (const auto& row : rows)
    {
        const app::WidgetPtr widget =
            app::Widget::Create("Body", row.id, row.withGroup ? group : app::GroupPtr());
        ASSERT_TRUE(widget->GetBody()) << row.id;
        EXPECT_EQ(row.children, widget->GetBody()->GetChildren().size()) << row.id;
    }
}

// A language with the label but not the tooltip of "CSG_Cut": the cut buttons go without.
TEST_F(CSGMenusTest, ATooltipTheLanguageLacksIsLeftOut)
{
    // The first text does have a tooltip for the cut, so the "(none)" below also shows that a text
    // missing from the loaded language is not borrowed from there.
    UseLanguages("CSG_Cut = \"Cut\";\nCSG_Cut_Tooltip = \"Cut it\";\n"
                 "CSG_Intersect = \"Intersect\";\nCSG_Intersect_Tooltip = \"Keep the inside\";\n",
                 {{"Fixture", "CSG_Cut = \"Schnitt\";\nCSG_Intersect = \"Schnittmenge\";\n"
                              "CSG_Intersect_Tooltip = \"Nur das Innere\";\n"}});
    // Loaded before the bodies are made, because their labels and tooltips are expected in this
    // language.
    app::Language::GetInstance()->Load("Fixture");
    const app::GroupPtr group = GroupOf({AddBox(Vec2(0, 0), Vec2(1, 1))});
    const gui::ComponentPtr bodies[] = {app::MakeCSGMenu(group), app::MakeDirectCSGMenu(group),
                                        app::MakeCSGToolOptions()};
    for (const gui::ComponentPtr& body : bodies)
    {
        const gui::Component& cut = *body->GetChildren().at(0);
        const gui::Component& intersect = *body->GetChildren().at(1);
        EXPECT_EQ("Schnitt", LabelOf(cut));
        EXPECT_EQ("(none)", TooltipOf(cut));
        // The neighbouring button keeps its tooltip, so one missing text does not cost the others
        // theirs.
        EXPECT_EQ("Nur das Innere", TooltipOf(intersect));
    }
}

// Each menu button draws its picture 16 x 16 at its left and a white label beside it; the
// options' radio buttons draw theirs 32 x 32.
TEST_F(CSGMenusTest, TheButtonsDrawTheirPicturesBesideWhiteLabels)
{
    // Each picture is one flat colour unlike the others, so a single pixel tells which picture a
    // button shows. None is white, which keeps them apart from the labels.
    const struct
    {
        const char* icon;
        Pixel colour;
    } pictures[] = {
        {"csg_cut", Pixel(200, 0, 0, 255)},
        {"csg_intersection", Pixel(0, 200, 0, 255)},
        {"csg_difference", Pixel(0, 0, 200, 255)},
        {"csg_union", Pixel(200, 200, 0, 255)},
    };
    for (const auto& picture : pictures)
        WriteSolidPicture(picture.icon, picture.colour);
    const app::GroupPtr group = GroupOf({AddBox(Vec2(0, 0), Vec2(1, 1))});
    const gui::ComponentPtr menu = app::MakeDirectCSGMenu(group);
    m_csg->m_operation = CSG::CUT;
    const gui::ComponentPtr options = app::MakeCSGToolOptions();
    const math::Vec4 white(1, 1, 1, 1);
    for (size_t i = 0; i < std::size(pictures); ++i)
    {
        const Pixel& colour = pictures[i].colour;
        SCOPED_TRACE(pictures[i].icon);
        // The same four positions are checked in both bodies; only the side of the picture
        // differs.
        for (const auto& [body, side] : {std::make_pair(menu, 16), std::make_pair(options, 32)})
        {
            gui::Component& button = *body->GetChildren().at(i);
            const gui::Component& icon = *button.GetChildren().at(0);
            EXPECT_EQ(Vec2(float(side), float(side)), icon.GetSize());
            GiveInsetBorder(button);
            // Operations count from 1 while the buttons count from 0. The radio button about to be
            // drawn gets its own operation set before the update.
            m_csg->m_operation = CSG::Operation(i + 1);
            button.Update(0);
            const apptest::Frame frame = DrawOuter(button, white);
            // The icon's position is relative to its button, so the button's offset in the frame,
            // (3, 4), is added to get frame coordinates.
            const Vec2 corner = Vec2(3, 4) + icon.GetPosition();
            const int x = int(corner.x), y = int(corner.y);
            EXPECT_TRUE(Shows(frame, x + side / 2, y + side / 2, colour.x, colour.y, colour.z));
            // A second sample near the lower left corner, (2, 13) for a side of 16, fails if the
            // picture is drawn too small, where the centre alone could still match.
            EXPECT_TRUE(Shows(frame, x + 2, y + side - 3, colour.x, colour.y, colour.z));
            // The label: white, in every channel.
            int whitest = 0;
            // Searches right of the picture, over the rows it occupies, and rates each pixel by
            // its weakest channel: white gives 255, while a yellow of (200, 200, 0) gives 0.
            for (int ly = y; ly < y + side; ++ly)
                for (int lx = x + side + 1; lx < apptest::kFrameWidth; ++lx)
                {
                    // The frame's rows are counted from the bottom and the GUI's from the top, so
                    // row 0 here is row kFrameHeight - 1 there.
                    const unsigned char* p = frame.At(lx, apptest::kFrameHeight - 1 - ly);
                    whitest = std::max(whitest, int(std::min({p[0], p[1], p[2]})));
                }
            // The limit stays below 255 because smoothed letters need not contain a fully white
            // pixel.
            EXPECT_GT(whitest, 240) << side;
        }
    }
}

} // namespace csgmenustest
