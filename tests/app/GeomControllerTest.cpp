/*
 * Exercises the controller panel that the widget factory builds for a group of shapes, by driving
 * its controls and reading the shapes' script attributes back. The fixture puts shapes into a
 * scene, asks for a body over a group and reaches the controls by their place among the body's
 * children, so the order title, selector, slider, switches is part of what is tested. Data runs
 * both ways: clicks and drags must arrive at the shapes, and attributes changed from outside must
 * show in the controls. The remaining cases cover undo, groups that get no panel, and shapes that
 * join after the panel was built.
 */
#include "UndoControlsFixture.h"

#include "app/base/FileNames.h"
#include "app/entities/CircleEntity.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/widgets/GeomController.h"
#include "app/widgets/InputSelectors.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/components/LabeledSlider.h"
#include "gui/components/MultiAttribCheckbox.h"
#include "gui/components/TextBox.h"
#include "input/DirInput.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "physics/body/Box.h"
#include "physics/body/Circle.h"
#include "physics/body/Plane.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

// Names of their own, apart from the other panel tests'.
namespace geomcontrollertest
{

using math::Vec2;
using util::String;

// Text keys of the three switches, in the order in which Switch counts them.
const char* const kBoxKeys[] = {"GeomControllerReverseXY", "GeomControllerInvertX",
                                "GeomControllerInvertY"};
// Attribute names that go with the same indices: entry 1 here is what Switch(body, 1) must write.
// A reordering has to be made in both arrays.
const char* const kBoxAttribs[] = {"controllerReverseXY", "controllerInvertX", "controllerInvertY"};

// The controller panel over shapes the test puts into the scene.
class GeomControllerTest : public apptest::UndoControlsTest
{
protected:
    // The box goes into the scene as well as being returned, because the undo test reads its
    // values back from the scene's list.
    app::FiniteGeomEntityPtr AddedBox(float x)
    {
        const app::FiniteGeomEntityPtr box(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(x, 0)))));
        m_scene.AddEntity(box);
        return box;
    }
    // Goes through the factory, so the registration under the widget's id is tested along with the
    // panel. The test for groups without a panel calls the maker directly.
    static gui::ComponentPtr Body(const app::GroupPtr& group)
    {
        return app::WidgetFactory::GetInstance()->MakeBody(app::WIDGET_FINITE_GEOM_CONTROLLER,
                                                           group);
    }
    static gui::LabeledSlider& AccSlider(const gui::Component& body)
    {
        // A missing child makes at() throw and a child of another type makes the reference cast
        // throw, so a changed layout fails the test instead of reading the wrong control.
        return dynamic_cast<gui::LabeledSlider&>(*body.GetChildren().at(2));
    }
    // Reverse, invert x, invert y.
    static gui::MultiAttribCheckbox& Switch(const gui::Component& body, size_t index)
    {
        // The switches follow the title, the selector and the slider: index 0 is child 3 and index
        // 2 is child 5.
        return dynamic_cast<gui::MultiAttribCheckbox&>(*body.GetChildren().at(3 + index));
    }
    // Hands out the live attribute, so Set on the result changes the entity itself. The name must
    // belong to a bool attribute, or the cast throws.
    static script::TAttrib<bool>& Flag(const app::Entity& entity, const char* name)
    {
        return dynamic_cast<script::TAttrib<bool>&>(*entity.FindVariable(name));
    }
    static script::TAttrib<float>& Acc(const app::Entity& entity)
    {
        return dynamic_cast<script::TAttrib<float>&>(*entity.FindVariable("controllerAcc"));
    }
};

TEST_F(GeomControllerTest, OneBoxShowsTheTitleTheSelectorTheSliderAndThreeClearedSwitches)
{
    const app::FiniteGeomEntityPtr box = AddedBox(0);
    const gui::ComponentPtr body = Body(GroupOf({box}));
    ASSERT_TRUE(body);
    const gui::ComponentList& children = body->GetChildren();
    ASSERT_EQ(6u, children.size());

    const auto* title = dynamic_cast<const gui::Label*>(children[0].Get());
    ASSERT_TRUE(title);
    EXPECT_EQ(T("GeomControllerMenu"), title->GetText());
    // The equality above would also hold if T gave back the key in brackets, so that text is ruled
    // out separately. The switch labels get the same pair of checks.
    EXPECT_NE("[GeomControllerMenu]", title->GetText());
    EXPECT_EQ(math::Vec4(1, 1, 1, 1), title->GetTextStyle().color);

    EXPECT_TRUE(dynamic_cast<const app::DirSelector*>(children[1].Get()));

    const gui::LabeledSlider& acc = AccSlider(*body);
    // A box fresh from its constructor has the acceleration 11, which later tests use as the
    // untouched value.
    EXPECT_EQ(11, acc.GetValue());
    EXPECT_EQ(std::make_pair(0.0, 20.0), acc.GetRange());
    EXPECT_FALSE(acc.GetSlider()->IsLogarithmic());
    // B2 is the superscript two as a single Latin-1 byte, not its UTF-8 form.
    EXPECT_EQ(" m/s\xB2", acc.GetUnit());
    EXPECT_EQ(T("GeomControllerAcc_Tooltip"), TooltipOf(acc));
    // The unit is shown, not only kept for the next redraw.
    bool unitShown = false;
    // The text boxes lie one level down, in the slider's first child. One of them showing the unit
    // is enough, wherever it stands.
    for (const gui::ComponentPtr& part : acc.GetChildren().at(0)->GetChildren())
        if (const auto* text = dynamic_cast<const gui::TextBox*>(part.Get()))
            unitShown |= text->GetText() == " m/s\xB2";
    EXPECT_TRUE(unitShown);

    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(kBoxKeys[i]);
        const gui::MultiAttribCheckbox& flag = Switch(*body, i);
        EXPECT_EQ(T(kBoxKeys[i]), flag.GetLabel()->GetText());
        EXPECT_NE(String("[") + kBoxKeys[i] + "]", flag.GetLabel()->GetText());
        EXPECT_EQ(gui::AbstractToggleButton::Off, flag.GetState());
        EXPECT_EQ("(none)", TooltipOf(flag));
    }
}

// Every control covers the group's finite shapes alike and follows their attributes.
TEST_F(GeomControllerTest, TwoBoxesThatDifferShowMixedAndOneClickSetsBoth)
{
    const app::FiniteGeomEntityPtr a = AddedBox(0), b = AddedBox(3);
    // The hinge is no finite shape. Standing between the two boxes, it checks that the panel
    // passes over it instead of stopping there or counting it as a differing value.
    const app::EntityPtr hinge(new app::HingeEntity(0.1f));
    Flag(*a, "controllerInvertX").Set(true);
    const input::DirInputPtr wdsa(new input::KeyDirInput('w', 'd', 's', 'a'));
    // Just one box gets the keys, so the two disagree and the selector shows a question mark.
    a->m_forceController = wdsa;
    const app::GroupPtr group = GroupOf({a, hinge, b});
    const gui::ComponentPtr body = Body(group);
    ASSERT_TRUE(body);

    const auto& selector = dynamic_cast<const app::DirSelector&>(*body->GetChildren().at(1));
    EXPECT_EQ("?", selector.GetText());
    gui::MultiAttribCheckbox& invertX = Switch(*body, 1);
    EXPECT_EQ(gui::AbstractToggleButton::Mixed, invertX.GetState());
    EXPECT_EQ(gui::AbstractToggleButton::Off, Switch(*body, 0).GetState());
    // A click on a mixed switch turns both boxes on, including the one that was on already. The
    // next click, from a common state, clears both.
    invertX.Click();
    EXPECT_TRUE(Flag(*a, "controllerInvertX").Get());
    EXPECT_TRUE(Flag(*b, "controllerInvertX").Get());
    EXPECT_EQ(gui::AbstractToggleButton::On, invertX.GetState());
    invertX.Click();
    EXPECT_FALSE(Flag(*a, "controllerInvertX").Get());
    EXPECT_FALSE(Flag(*b, "controllerInvertX").Get());

    // Changes made elsewhere show at once.
    for (size_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(kBoxAttribs[i]);
        // The flags are all clear at this point, as the second click undid invert x. Setting one
        // box therefore gives Mixed, and setting the other as well gives On.
        Flag(*a, kBoxAttribs[i]).Set(true);
        EXPECT_EQ(gui::AbstractToggleButton::Mixed, Switch(*body, i).GetState());
        Flag(*b, kBoxAttribs[i]).Set(true);
        EXPECT_EQ(gui::AbstractToggleButton::On, Switch(*body, i).GetState());
    }
    Acc(*a).Set(5);
    Acc(*b).Set(5);
    EXPECT_EQ(5, AccSlider(*body).GetValue());
    b->m_forceController = wdsa;
    // Read from a newly built body. Both boxes now share one input object, so its keys are named
    // in the order they were given to the constructor.
    EXPECT_EQ("keys w d s a",
              dynamic_cast<const app::DirSelector&>(*Body(group)->GetChildren().at(1)).GetText());
}

// A drag from the knob past the right end writes every shape of the group, circles too, and
// is one step that an undo takes back.
TEST_F(GeomControllerTest, ADragOfTheSliderIsOneStepOverEveryShape)
{
    const app::EntityPtr circle(new app::CircleEntity(
        util::SharedPtr<physics::Circle>(new physics::Circle(0.5f, Vec2(6, 0)))));
    m_scene.AddEntity(circle);
    const app::GroupPtr group = GroupOf({AddedBox(0), AddedBox(3), circle});
    const gui::ComponentPtr body = Body(group);
    ASSERT_TRUE(body);
    // The drag takes its start and end from the slider's knob position and width, which need a
    // finished layout.
    body->DoLayout();
    gui::Slider& slider = *AccSlider(*body).GetSlider();
    // Counted beforehand, so that the check is about the one step the drag adds and not about what
    // the stack held already.
    const size_t before = History().GetUndoStack().size();
    // The end lies 40 beyond the slider's width, so the value has to stop at the range's upper end
    // of 20.
    Drag(slider, slider.ValueToPosition(), slider.GetSize().x + 40);

    std::vector<float> accs;
    for (const app::EntityPtr& entity : group->m_entities)
        accs.push_back(Acc(*entity).Get());
    EXPECT_EQ((std::vector<float>{20, 20, 20}), accs);
    ASSERT_EQ(before + 1, History().GetUndoStack().size());
    EXPECT_EQ("UndoSliderChange", History().GetUndoTop()->GetName());
    History().Undo();
    std::vector<float> undone;
    // Read through the scene's list and not the group's pointers, so the check holds whether or
    // not the undo puts other entity objects in place. The cast skips whatever is no finite shape.
    for (const app::EntityPtr& entity : m_scene.m_entityList)
        if (dynamic_cast<const app::FiniteGeomEntity*>(entity.Get()))
            undone.push_back(Acc(*entity).Get());
    EXPECT_EQ((std::vector<float>{11, 11, 11}), undone);
}

TEST_F(GeomControllerTest, AGroupWithoutFiniteShapesGetsNoBodyAndANullGroupThrows)
{
    const auto plane = []
    {
        return app::EntityPtr(new app::PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, 0)))));
    };
    const struct
    {
        const char* name;
        // A function and not a ready list, so a row's entities are made under its own trace and
        // live no longer than its check.
        std::function<std::vector<app::EntityPtr>()> entities;
    } rows[] = {
        {"nothing", [] { return std::vector<app::EntityPtr>(); }},
        {"joints",
         []
         {
             return std::vector<app::EntityPtr>{app::EntityPtr(new app::HingeEntity(0.1f)),
                                                app::EntityPtr(new app::SpringEntity(0.1f))};
         }},
        {"pens",
         []
         {
             return std::vector<app::EntityPtr>{app::EntityPtr(new app::TracerEntity(0.1f)),
                                                app::EntityPtr(new app::LaserPenEntity(0.1f))};
         }},
        {"a plane", [&] { return std::vector<app::EntityPtr>{plane()}; }},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(app::MakeFiniteGeomController(GroupOf(row.entities())));
    }
    try
    {
        app::MakeFiniteGeomController(app::GroupPtr());
        // Reached when nothing was thrown. The failure is recorded and is not itself caught below.
        ADD_FAILURE() << "no throw";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ("Tried to dereference a NULL SharedPtr", e.what());
    }
}

// The shapes are those of the group when built: a box added later is covered by the next
// body only.
TEST_F(GeomControllerTest, ABoxAddedLaterIsCoveredOnlyByTheNextBody)
{
    const app::FiniteGeomEntityPtr first = AddedBox(0), later = AddedBox(3);
    const app::GroupPtr group = GroupOf({first});
    const gui::ComponentPtr body = Body(group);
    // The group changes after the body was made, and the body must go on with the shapes it took
    // then.
    group->Add(later);
    Switch(*body, 2).Click();
    AccSlider(*body).SetValue(4);
    EXPECT_TRUE(Flag(*first, "controllerInvertY").Get());
    EXPECT_FALSE(Flag(*later, "controllerInvertY").Get());
    EXPECT_EQ(4, Acc(*first).Get());
    EXPECT_EQ(11, Acc(*later).Get());

    const gui::ComponentPtr rebuilt = Body(group);
    // The click on the old body left the first box inverted and the later one not. The new body
    // covers both and so starts out mixed.
    EXPECT_EQ(gui::AbstractToggleButton::Mixed, Switch(*rebuilt, 2).GetState());
    Switch(*rebuilt, 2).Click();
    EXPECT_TRUE(Flag(*later, "controllerInvertY").Get());
}

} // namespace geomcontrollertest
