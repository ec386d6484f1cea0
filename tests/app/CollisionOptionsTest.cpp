/*
 * Builds the bodies of the collision, background and water panels and checks that their controls
 * show and change the right attributes. Most bodies come from the widget factory through Body,
 * which takes a panel id and a group, and tests reach the controls by their index among the
 * children, so the order of controls matters here. Flag and Colour read or set the attributes
 * behind the controls directly, to test both directions. The app, its background and the
 * simulation are shared singletons, so TearDown clears the water and resets the colours and
 * clouds.
 */
#include "UndoControlsFixture.h"

#include "app/base/FileNames.h"
#include "app/entities/HingeEntity.h"
#include "app/entities/LaserPenEntity.h"
#include "app/entities/PlaneEntity.h"
#include "app/entities/SpringEntity.h"
#include "app/entities/TracerEntity.h"
#include "app/scene/Background.h"
#include "app/undo/Undoer.h"
#include "app/widgets/CollideSetMenu.h"
#include "app/widgets/CollisionOptions.h"
#include "app/widgets/ColorChooser.h"
#include "app/widgets/IconButton.h"
#include "app/widgets/WidgetFactory.h"
#include "gui/components/AttribCheckbox.h"
#include "gui/components/MultiAttribCheckbox.h"
#include "gui/components/Slider.h"
#include "gui/components/TextBox.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "math/Matrix3.h"
#include "physics/Simulation.h"
#include "physics/body/Box.h"
#include "physics/body/Plane.h"
#include "script/TypedAttributes.h"
#include "support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

// Names of their own, apart from the other panel tests'.
namespace collisionoptionstest
{

using math::Vec2;
using math::Vec4;
using util::String;

// The collision, background and water panels in the program's English texts, over a scene
// the test fills; the settings they change are given back.
class CollisionOptionsTest : public apptest::UndoControlsTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the lines below use its files and working directory.
        UndoControlsTest::SetUp();
        // The water panel's button shows the committed picture.
        Files()->WriteTextFile(
            WorkDir() + "data/textures/erasewater.png",
            testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR) + "/data/textures/erasewater.png"));
        // With the simulation stopped, shapes and particles stay where a test puts them.
        m_sim.m_running->Set(false);
    }
    void TearDown() override
    {
        m_sim.ClearParticles();
        // These run for every test, whether or not it changed the settings, and before the base
        // fixture's own teardown.
        for (const char* name : {"skyColor", "drawClouds"})
            app::App::GetInstance()->GetBackground().FindVariable(name)->ResetToDefault();
        app::App::GetInstance()->FindVariable("waterColor")->ResetToDefault();
        UndoControlsTest::TearDown();
    }

    // Hands the entity back, so it can be added to the scene and put in a group in one expression.
    app::EntityPtr Added(const app::EntityPtr& entity)
    {
        m_scene.AddEntity(entity);
        return entity;
    }
    // Makes the entity without adding it to the scene; wrap it in Added where the scene has to
    // hold it.
    static app::EntityPtr Box(float x)
    {
        return app::EntityPtr(new app::BoxEntity(
            util::SharedPtr<physics::Box>(new physics::Box(Vec2(1, 1), Vec2(x, 0)))));
    }
    static app::EntityPtr Plane()
    {
        return app::EntityPtr(new app::PlaneEntity(
            util::SharedPtr<physics::Plane>(new physics::Plane(math::Vec3(0, 1, 0)))));
    }
    // May be null: the collision panel has no body for a group it has no controls for.
    static gui::ComponentPtr Body(const String& id, const app::GroupPtr& group)
    {
        return app::WidgetFactory::GetInstance()->MakeBody(id, group);
    }
    // The variable must exist, as the result is dereferenced unchecked. An attribute of another
    // type throws std::bad_cast, which ends the test with a failure.
    static script::TAttrib<bool>& Flag(const script::ClassObject& object, const char* name)
    {
        return dynamic_cast<script::TAttrib<bool>&>(*object.FindVariable(name));
    }
    static script::TAttrib<Vec4>& Colour(const script::ClassObject& object, const char* name)
    {
        return dynamic_cast<script::TAttrib<Vec4>&>(*object.FindVariable(name));
    }
    static app::Background& Sky() { return app::App::GetInstance()->GetBackground(); }
    static script::ClassObject& AppObject() { return *app::App::GetInstance(); }
    // The colour the chooser's sliders show, back in RGBA.
    static Vec4 Shown(const app::ColorChooser& chooser)
    {
        // The sliders hold hue, saturation, lightness and alpha, in the order ToRGBA takes them.
        // The way there and back rounds, so results are compared with ExpectNear and not exactly.
        return app::ColorChooser::ToRGBA(Vec4(float(chooser.GetHueSlider().GetValue()),
                                              float(chooser.GetSaturationSlider().GetValue()),
                                              float(chooser.GetLightnessSlider().GetValue()),
                                              float(chooser.GetAlphaSlider().GetValue())));
    }
    static void ExpectNear(const Vec4& expected, const Vec4& actual)
    {
        EXPECT_NEAR(expected.x, actual.x, 1e-3f);
        EXPECT_NEAR(expected.y, actual.y, 1e-3f);
        EXPECT_NEAR(expected.z, actual.z, 1e-3f);
        EXPECT_NEAR(expected.w, actual.w, 1e-3f);
    }

    // Bound when the fixture is constructed, which is before SetUp runs.
    physics::Simulation& m_sim = *physics::Simulation::GetInstance();
};

// ---- The collision panel ----

TEST_F(CollisionOptionsTest, TheCollisionPanelShowsTheControlsTheGroupsKindsCallFor)
{
    const auto pens = []
    {
        return std::vector<app::EntityPtr>{app::EntityPtr(new app::LaserPenEntity(0.1f)),
                                           app::EntityPtr(new app::LaserPenEntity(0.1f))};
    };
    const struct
    {
        const char* name;
        // A function and not a ready list, so that each row's entities are made when its turn
        // comes.
        std::function<std::vector<app::EntityPtr>()> entities;
        // Whether the panel has a body at all; here it takes a shape or a laser pen in the group.
        bool body;
        // Whether the third control appears. A shape calls for it, even beside a pen, while pens
        // alone do not.
        bool hetero;
    } rows[] = {
        {"laser pens only", pens, true, false},
        {"springs and hinges only",
         []
         {
             return std::vector<app::EntityPtr>{app::EntityPtr(new app::SpringEntity(0.1f)),
                                                app::EntityPtr(new app::HingeEntity(0.1f))};
         },
         false, false},
        {"a tracer",
         [] { return std::vector<app::EntityPtr>{app::EntityPtr(new app::TracerEntity(0.1f))}; },
         false, false},
        {"a box and a plane",
         [] {
             return std::vector<app::EntityPtr>{Box(0), Plane()};
         },
         true, true},
        {"a box and a laser pen",
         [] {
             return std::vector<app::EntityPtr>{Box(0),
                                                app::EntityPtr(new app::LaserPenEntity(0.1f))};
         },
         true, true},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        const gui::ComponentPtr body = Body(app::WIDGET_COLLISION_OPTIONS, GroupOf(row.entities()));
        // For the rows without controls a null body is the expected result, and there is nothing
        // further to look at.
        ASSERT_EQ(row.body, bool(body));
        if (!body)
            continue;
        const gui::ComponentList& controls = body->GetChildren();
        // The order is fixed: the collide-set menu, the water switch, then the hetero switch if
        // there is one. The tests below rely on these indices.
        ASSERT_EQ(row.hetero ? 3u : 2u, controls.size());
        EXPECT_TRUE(dynamic_cast<const app::CollideSetMenu*>(controls[0].Get()));
        const auto* water = dynamic_cast<const gui::MultiAttribCheckbox*>(controls[1].Get());
        ASSERT_TRUE(water);
        EXPECT_EQ(T("WaterCollisionOn"), water->GetLabel()->GetText());
        // A text missing from the language shows as its key in brackets. The comparison with T
        // would pass even then, as both sides would hold the same brackets, so this line rules it
        // out.
        EXPECT_NE("[WaterCollisionOn]", water->GetLabel()->GetText());
        // "(none)" is what TooltipOf gives for a control without a tooltip; the water switch has
        // none, unlike the hetero switch.
        EXPECT_EQ("(none)", TooltipOf(*water));
        // Everything collides with water when new; the shapes pass through nothing.
        EXPECT_EQ(gui::AbstractToggleButton::On, water->GetState());
        // Without a shape there is no third child, so controls[2] must not be read.
        if (!row.hetero)
            continue;
        const auto* hetero = dynamic_cast<const gui::MultiAttribCheckbox*>(controls[2].Get());
        ASSERT_TRUE(hetero);
        EXPECT_EQ(T("HeteroCollisionOn"), hetero->GetLabel()->GetText());
        EXPECT_EQ(T("HeteroCollisionOn_Tooltip"), TooltipOf(*hetero));
        EXPECT_EQ(gui::AbstractToggleButton::Off, hetero->GetState());
    }
}

// One click over a mixed group makes every shape and pen collide with water; the switches
// cover the pens' "collideWater" and the shapes' "heteroCollide" and follow them.
TEST_F(CollisionOptionsTest, AMixedWaterSwitchMakesEveryOneCollideWithWater)
{
    const app::EntityPtr a = Added(Box(0)), b = Added(Box(3));
    const app::EntityPtr pen = Added(app::EntityPtr(new app::LaserPenEntity(0.1f)));
    // Box a keeps its initial true, so the group holds one true and two false values and the
    // switch starts as Mixed.
    Flag(*b, "collideWater").Set(false);
    Flag(*pen, "collideWater").Set(false);
    // The pen stands between the two boxes, so the hetero switch has to pass over a member in the
    // middle of the group.
    const gui::ComponentPtr body = Body(app::WIDGET_COLLISION_OPTIONS, GroupOf({a, pen, b}));
    ASSERT_TRUE(body);
    auto& water = dynamic_cast<gui::MultiAttribCheckbox&>(*body->GetChildren().at(1));
    auto& hetero = dynamic_cast<gui::MultiAttribCheckbox&>(*body->GetChildren().at(2));
    EXPECT_EQ(gui::AbstractToggleButton::Mixed, water.GetState());
    // A click on a Mixed switch turns every member on; it does not flip each one, which would have
    // turned a off.
    water.Click();
    for (const app::EntityPtr& entity : {a, b, pen})
        EXPECT_TRUE(Flag(*entity, "collideWater").Get());
    EXPECT_EQ(gui::AbstractToggleButton::On, water.GetState());

    hetero.Click();
    EXPECT_TRUE(Flag(*a, "heteroCollide").Get());
    EXPECT_TRUE(Flag(*b, "heteroCollide").Get());
    // Set on the attribute and not through the switch. With a off and b on, the switch must read
    // Mixed without being rebuilt.
    Flag(*a, "heteroCollide").Set(false);
    EXPECT_EQ(gui::AbstractToggleButton::Mixed, hetero.GetState());
    Flag(*pen, "collideWater").Set(false);
    EXPECT_EQ(gui::AbstractToggleButton::Mixed, water.GetState());
}

// In a language of its own the switch shows that language's tooltip, or none; the English
// one does not stand in.
TEST_F(CollisionOptionsTest, TheHeteroSwitchHasATooltipOnlyWhereTheLanguageHasOne)
{
    const struct
    {
        const char* name;
        const char* text;
        const char* tooltip;
    } rows[] = {
        {"with", "HeteroCollisionOn = \"Durch\";\nHeteroCollisionOn_Tooltip = \"Hinweis\";\n",
         "Hinweis"},
        {"without", "HeteroCollisionOn = \"Durch\";\n", "(none)"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        // Both rows write the same file and load it again under the same name, so the second also
        // shows that the first row's tooltip does not survive a reload.
        Files()->WriteTextFile(Files()->GetLanguageDir() + "Fixture.cfg", row.text);
        // Loaded before the body is built, so that the new switch takes its label and tooltip from
        // this language.
        app::Language::GetInstance()->Load("Fixture");
        // One shape is enough to get the hetero switch, and it need not be in the scene.
        const gui::ComponentPtr body = Body(app::WIDGET_COLLISION_OPTIONS, GroupOf({Box(0)}));
        ASSERT_TRUE(body);
        const auto& hetero =
            dynamic_cast<const gui::MultiAttribCheckbox&>(*body->GetChildren().at(2));
        EXPECT_EQ("Durch", hetero.GetLabel()->GetText());
        EXPECT_EQ(row.tooltip, TooltipOf(hetero));
    }
}

// ---- The background panel ----

// The chooser reads the sky when built and writes it; the clouds switch follows "drawClouds"
// both ways.
TEST_F(CollisionOptionsTest, TheBackgroundPanelEditsTheSkyAndTheClouds)
{
    // The three channels all differ, so a mix-up between them in the conversion would show.
    const Vec4 sky(0.2f, 0.6f, 0.4f, 1);
    Colour(Sky(), "skyColor").Set(sky);
    // Groupless: the same with a group or none.
    const gui::ComponentPtr body = Body(app::WIDGET_BACKGROUND_OPTIONS, GroupOf({Added(Box(0))}));
    ASSERT_TRUE(body);
    ASSERT_EQ(2u, body->GetChildren().size());
    EXPECT_EQ(2u, Body(app::WIDGET_BACKGROUND_OPTIONS, app::GroupPtr())->GetChildren().size());
    auto& chooser = dynamic_cast<app::AttribColorChooser&>(*body->GetChildren().at(0));
    ExpectNear(sky, Shown(chooser));
    // Moving the alpha slider writes the whole colour. The other channels come back through hue,
    // saturation and lightness and must still match the sky.
    chooser.GetAlphaSlider().SetValue(0.5);
    ExpectNear(Vec4(sky.x, sky.y, sky.z, 0.5f), Colour(Sky(), "skyColor").Get());

    auto& clouds = dynamic_cast<gui::AttribCheckbox&>(*body->GetChildren().at(1));
    EXPECT_EQ(T("Option_DrawClouds"), clouds.GetLabel()->GetText());
    EXPECT_NE("[Option_DrawClouds]", clouds.GetLabel()->GetText());
    EXPECT_EQ(T("Option_DrawClouds_Tooltip"), TooltipOf(clouds));
    // The clouds are on by default, and TearDown restores that, so no earlier test can change this
    // starting point.
    EXPECT_EQ(gui::AbstractToggleButton::On, clouds.GetState());
    clouds.Click();
    EXPECT_FALSE(Sky().GetDrawClouds());
    // The other direction: the attribute is set directly and the switch must follow.
    Flag(Sky(), "drawClouds").Set(true);
    EXPECT_EQ(gui::AbstractToggleButton::On, clouds.GetState());
}

// The chooser does not watch the sky: a change from the console shows in the next body.
TEST_F(CollisionOptionsTest, AConsoleChangeOfTheSkyShowsInTheNextBody)
{
    // Built and thrown away before the change, so the check below shows that the next body reads
    // the sky afresh and keeps nothing from this one.
    Body(app::WIDGET_BACKGROUND_OPTIONS, app::GroupPtr());
    const Vec4 sky(0.9f, 0.3f, 0.1f, 0.8f);
    // Goes in as a script value through SetValue, the way a script assigns it, and not through the
    // typed Set.
    Sky().FindVariable("skyColor")->SetValue(script::ToObject(sky));
    const gui::ComponentPtr rebuilt = Body(app::WIDGET_BACKGROUND_OPTIONS, app::GroupPtr());
    ExpectNear(sky, Shown(dynamic_cast<const app::ColorChooser&>(*rebuilt->GetChildren().at(0))));
}

// ---- The water panel ----

// Opened from the entity menu of a selection with water: a click of the erase button over
// the pop-up removes every particle and nothing else, records no step and closes the menus,
// the pop-up holding the button among them, which the button outlives.
TEST_F(CollisionOptionsTest, TheEraseButtonRemovesAllWaterAndClosesTheMenus)
{
    const app::EntityPtr box = Added(Box(0));
    // Three particles at x = 0, 1 and 2. Only the first gets selected, so the test can tell
    // erasing all water from erasing the selection.
    for (int i = 0; i < 3; ++i)
        m_sim.AddParticle(physics::ParticlePtr(new physics::Particle(Vec2(float(i), 5), Vec2())));
    m_scene.m_selection->Add(box);
    m_scene.m_selection->AddParticle(m_sim.GetParticles().front());
    const size_t entities = m_scene.m_entityList.size();

    // Weak pointers, so they come back empty only if the click really destroyed the components and
    // did not merely hide them.
    util::WeakPtr<gui::Component> popup, button, oldMenu;
    Vec2 at;
    // Held strongly and outside the block, because the options widget must survive the click that
    // closes its menus.
    app::WidgetPtr options;
    {
        const auto opened = OpenEntityOptions();
        options = opened.first;
        ASSERT_TRUE(opened.second);
        oldMenu = util::WeakPtr<gui::Component>(opened.second.Get());
        const auto& menu =
            dynamic_cast<const app::MenuManager&>(*opened.second->GetChildren().at(0));
        app::MenuPtr waterEntry;
        // Found by its text, with the dots that mark an entry opening a pop-up, so the test does
        // not depend on its place in the menu.
        for (const app::MenuPtr& entry : menu.GetMenus())
            if (EntryText(*entry) == T("WaterButton") + "...")
                waterEntry = entry;
        ASSERT_TRUE(waterEntry);
        waterEntry->Open();
        const auto window = util::SharedPtrDynamicCast<app::Widget>(waterEntry->GetPopup());
        ASSERT_TRUE(window);
        ASSERT_TRUE(window->GetBody());
        // The layout has to be done before the button's transform is used to work out where to
        // click.
        window->DoLayout();
        const auto erase =
            util::SharedPtrDynamicCast<app::IconButton>(window->GetBody()->GetChildren().at(0));
        ASSERT_TRUE(erase);
        // The second child of the button carries its text.
        EXPECT_EQ(T("EraseWater"), Text(*erase->GetChildren().at(1)));
        EXPECT_EQ(T("EraseWater_Tooltip"), TooltipOf(*erase));
        popup = util::WeakPtr<gui::Component>(window.Get());
        button = util::WeakPtr<gui::Component>(erase.Get());
        // The inverted transform carries a point of the button, 2 units in from its corner on both
        // axes, to the coordinates that mouse events use.
        at = math::TransformPoint(math::Inverted(erase->GetTransform()), Vec2(2, 2));
    }
    // Counted after the menus were opened, so that the comparison covers the click alone.
    const size_t steps = History().GetUndoStack().size();
    // The mouse is moved and the hover set by hand, since no frame runs in between to do so. The
    // click then goes through the GUI, as a user's would, and has to find the button over the
    // pop-up.
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
    button.Get()->SetHovered(true);
    GUI().OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));

    EXPECT_TRUE(m_sim.GetParticles().empty());
    EXPECT_EQ(entities, m_scene.m_entityList.size());
    EXPECT_TRUE(m_scene.m_entityList.end() !=
                std::find(m_scene.m_entityList.begin(), m_scene.m_entityList.end(), box));
    // Erasing water leaves the undo history as it was, so it cannot be taken back by an undo step.
    EXPECT_EQ(steps, History().GetUndoStack().size());
    EXPECT_FALSE(popup.Get());
    EXPECT_FALSE(button.Get());
    EXPECT_FALSE(oldMenu.Get());
    // The old menu is gone, yet the options widget still has a body.
    EXPECT_TRUE(options->GetBody());
}

// The group plays no part: the body is the same for any group or none, and its chooser
// writes the water's colour.
TEST_F(CollisionOptionsTest, TheWaterPanelIsTheSameForAnyGroupAndWritesTheWaterColour)
{
    const Vec4 water(0.1f, 0.5f, 0.9f, 0.6f);
    // Set before the bodies are built, because each chooser is expected to show this colour from
    // the start.
    Colour(AppObject(), "waterColor").Set(water);
    // Covers the direct call without a group, the factory with shapes, and the factory with a
    // spring, a kind for which the collision panel gives no body.
    const gui::ComponentPtr bodies[] = {
        app::MakeWaterMenu(app::GroupPtr()),
        Body(app::WIDGET_WATER_MENU, GroupOf({Added(Box(0)), Plane()})),
        Body(app::WIDGET_WATER_MENU, GroupOf({app::EntityPtr(new app::SpringEntity(0.1f))})),
    };
    for (const gui::ComponentPtr& body : bodies)
    {
        ASSERT_TRUE(body);
        ASSERT_EQ(2u, body->GetChildren().size());
        const auto* erase = dynamic_cast<const app::IconButton*>(body->GetChildren()[0].Get());
        ASSERT_TRUE(erase);
        EXPECT_EQ(T("EraseWater"), Text(*erase->GetChildren().at(1)));
        const auto& chooser = dynamic_cast<const app::AttribColorChooser&>(*body->GetChildren()[1]);
        ExpectNear(water, Shown(chooser));
    }
    auto& chooser = dynamic_cast<app::AttribColorChooser&>(*bodies[1]->GetChildren()[1]);
    // Changed in the body made for a group of shapes, yet it is the app's one "waterColor" that
    // takes the new alpha.
    chooser.GetAlphaSlider().SetValue(0.25);
    ExpectNear(Vec4(water.x, water.y, water.z, 0.25f), Colour(AppObject(), "waterColor").Get());
}

} // namespace collisionoptionstest
