/*
 * Checks two kinds of icon button that mirror a value kept elsewhere: radio buttons over a tool's
 * CSG operation, and toggles over the simulation's boolean switches. Both write their value as
 * soon as they are clicked, but they learn of outside changes differently. A radio group catches
 * up when its panel is next updated, so those tests step a frame before looking; a toggle follows
 * its switch at once, with no update between. The drawing tests lay solid pictures under a border
 * of unequal insets and read back single pixels, so a wrong offset, brightness or frame shows as a
 * wrong colour.
 */
#include "IconControlsFixture.h"

#include "app/entities/BoxEntity.h"
#include "app/scene/Camera.h"
#include "app/tools/CSGTool.h"
#include "app/widgets/CSGOpRadioButton.h"
#include "app/widgets/IconAttribToggleButton.h"
#include "gui/components/RadioGroup.h"
#include "input/Events.h"
#include "input/Key.h"
#include "physics/Simulation.h"
#include "script/Objects.h"
#include "script/TypedAttributes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace iconswitchestest
{

using app::CSG;
using math::Vec2;
using util::String;
using Pixel = rendering::ImageRGBA32::Pixel;
using BoolAttrib = util::SharedPtr<script::TAttrib<bool>>;

// The operations in the order the tool's panel shows them.
const struct
{
    // Also the name of a picture that SetUp copies, so a new row needs its picture added there.
    const char* icon;
    CSG::Operation operation;
} kOperations[] = {
    {"csg_cut", CSG::CUT},
    {"csg_intersection", CSG::INTERSECT},
    {"csg_difference", CSG::DIFFERENCE},
    {"csg_union", CSG::UNION},
};

using OperationRow = std::array<app::CSGOpRadioButtonPtr, 4>;

// A tool of the test's own, its operation as after construction, and the operations' pictures.
class CSGOpRadioButtonTest : public apptest::IconControlsTest
{
protected:
    // The base comes first; the pictures must be in the work directory before a test makes its
    // buttons.
    void SetUp() override
    {
        IconControlsTest::SetUp();
        CopyTextures({"csg_cut", "csg_intersection", "csg_difference", "csg_union"});
    }

    // One panel's four buttons in one group, in the panel's order.
    OperationRow AddPanel()
    {
        // A group of its own for each call: two panels share the tool but not the selection, so
        // one can lag behind the other.
        const gui::RadioGroupPtr group(new gui::RadioGroup);
        OperationRow row;
        for (size_t i = 0; i < row.size(); ++i)
        {
            row[i] = app::CSGOpRadioButtonPtr(
                new app::CSGOpRadioButton(group, kOperations[i].icon, kOperations[i].icon,
                                          m_tool.Get(), kOperations[i].operation));
            m_panel->AddChild(row[i]);
            // The size already counts the button just added: the first panel's buttons stand at y
            // = 50, 90, 130 and 170, a second panel's from 210 on, so none share a place.
            row[i]->SetPosition(Vec2(10, 10 + 40 * float(m_panel->GetChildren().size())));
        }
        return row;
    }
    // Asks the group through the first button, so row[0] must not be null.
    static const gui::AbstractRadioButton* Selected(const OperationRow& row)
    {
        return row[0]->GetGroup()->GetSelected();
    }
    // Updates the buttons of every AddPanel call together, since they are all children of the one
    // m_panel.
    void Frame() { m_panel->Update(0.02f); }

    // Made anew for each test, so an operation set by one test does not reach the next.
    const util::SharedPtr<app::CSGTool> m_tool{new app::CSGTool};
};

TEST_F(CSGOpRadioButtonTest, UnionShowsSelectedAtTheToolsStartingOperation)
{
    ASSERT_EQ(CSG::UNION, m_tool->m_operation);
    const OperationRow row = AddPanel();
    EXPECT_EQ(row[3].Get(), Selected(row));
    for (const app::CSGOpRadioButtonPtr& button : row)
    {
        // An assertion that stops the test, because the next line indexes the first child.
        ASSERT_EQ(2u, button->GetChildren().size());
        EXPECT_EQ(Vec2(32, 32), button->GetChildren()[0]->GetSize());
    }
    Frame();
    EXPECT_EQ(row[3].Get(), Selected(row));
}

// The tool takes the operation at once; a second panel follows on its next frame.
TEST_F(CSGOpRadioButtonTest, AClickSetsTheOperationAndEveryPanelFollows)
{
    const OperationRow first = AddPanel();
    const OperationRow second = AddPanel();
    int clicks = 0;
    CountClicks(*first[0], clicks);
    ClickOver(*first[0]);
    EXPECT_EQ(CSG::CUT, m_tool->m_operation);
    EXPECT_EQ(1, clicks);
    EXPECT_EQ(first[0].Get(), Selected(first));
    EXPECT_EQ(second[3].Get(), Selected(second)) << "not before its frame";
    Frame();
    EXPECT_EQ(second[0].Get(), Selected(second));
    EXPECT_EQ(first[0].Get(), Selected(first));

    // Written past the buttons, so neither group hears of it before the update.
    m_tool->m_operation = CSG::DIFFERENCE;
    Frame();
    EXPECT_EQ(first[2].Get(), Selected(first)) << "a change made elsewhere";
    EXPECT_EQ(second[2].Get(), Selected(second));
}

// The tool's next use cuts: one undo step of that name.
TEST_F(CSGOpRadioButtonTest, AfterTheCutButtonTheToolCuts)
{
    const OperationRow row = AddPanel();
    ClickOver(*row[0]);
    const app::EntityPtr box(new app::BoxEntity(
        util::SharedPtr<physics::Box>(new physics::Box(Vec2(2, 2), Vec2(0, 0)))));
    m_scene.AddEntity(box);
    // Mouse events carry GUI positions, so the world point (1, 0) goes through the camera. The
    // move and the click below use the same point.
    const Vec2 at = math::TransformPointAffine(m_scene.GetCamera().GetWorldToGUI(), Vec2(1, 0));
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(at, Vec2()));
    m_tool->Activate();
    m_tool->Update(0.02f);
    m_tool->OnClick(input::ClickEvent(at, input::Key::MOUSE_LEFT, 1));
    m_tool->Deactivate();
    EXPECT_EQ(util::StringList{"UndoCSG_Cut"}, Names(History().GetUndoStack()));
    EXPECT_FALSE(m_scene.HasEntity(box));
}

// The group moves its selection to a remaining button; the tool keeps its operation.
TEST_F(CSGOpRadioButtonTest, DestroyingTheSelectedButtonSelectsARemainingOne)
{
    OperationRow row = AddPanel();
    const gui::RadioGroupPtr group = row[0]->GetGroup();
    // The panel and the row each hold the button; both must let go before it is destroyed.
    m_panel->RemoveChild(row[3]);
    row[3] = app::CSGOpRadioButtonPtr();
    const gui::AbstractRadioButton* selected = group->GetSelected();
    EXPECT_TRUE(selected == row[0].Get() || selected == row[1].Get() || selected == row[2].Get());
    // No remaining button stands for UNION, which the tool still holds, so the update must leave
    // the group's choice alone.
    Frame();
    EXPECT_EQ(selected, group->GetSelected());
    EXPECT_EQ(CSG::UNION, m_tool->m_operation);
}

// Under a border of insets 3, 4, 5 and 6, the icon from (3, 4) and the white label after it:
// the selected operation's row as drawn, the others at half the colour around.
TEST_F(CSGOpRadioButtonTest, TheUnselectedRowsShowAtHalfBrightness)
{
    // Solid pictures replace the copied ones, so the exact pixel read inside the icon does not
    // matter.
    WriteSolidPicture("csg_cut", Pixel(200, 100, 50, 255));
    WriteSolidPicture("csg_union", Pixel(200, 100, 50, 255));
    const OperationRow row = AddPanel();
    GiveInsetBorder(*row[0]);
    GiveInsetBorder(*row[3]);
    const math::Vec4 around(1, 1, 1, 1);
    const apptest::Frame selected = DrawOuter(*row[3], around);
    const apptest::Frame other = DrawOuter(*row[0], around);
    EXPECT_EQ(around, rendering::Renderer::GetInstance()->GetColor());
    // The icon's middle: 3 + 16 and 4 + 16.
    EXPECT_TRUE(Shows(selected, 19, 20, 200, 100, 50));
    EXPECT_TRUE(Shows(other, 19, 20, 100, 50, 25));
    const int labelLeft = 3 + 32;
    // Where the letters fall is not known, so the brightest pixel right of the icon, within its 32
    // rows, stands for the label: near 255 when selected, 255 / 2 otherwise.
    EXPECT_GT(BrightestRed(selected, labelLeft, 4, apptest::kFrameWidth, 36), 240);
    EXPECT_NEAR(128, BrightestRed(other, labelLeft, 4, apptest::kFrameWidth, 36), 3);
}

// The gravity and air switches of the simulation, given back; the switches' pictures.
class IconAttribToggleButtonTest : public apptest::IconControlsTest
{
protected:
    void SetUp() override
    {
        IconControlsTest::SetUp();
        CopyTextures({"gravity", "air"});
        // Read before a test changes them; TearDown writes them back, as the simulation outlives
        // the test.
        m_gravity = Sim().m_gravitySwitch.Get();
        m_air = Sim().m_airSwitch.Get();
    }
    void TearDown() override
    {
        Sim().m_gravitySwitch->Set(m_gravity);
        Sim().m_airSwitch->Set(m_air);
        IconControlsTest::TearDown();
    }

    app::IconAttribToggleButtonPtr MakeToggle(const char* icon, const BoolAttrib& attrib)
    {
        const app::IconAttribToggleButtonPtr toggle(new app::IconAttribToggleButton(icon, attrib));
        m_panel->AddChild(toggle);
        // Every toggle gets this same place, so click one only while it is alone in the panel.
        toggle->SetPosition(Vec2(10, 10));
        return toggle;
    }
    // The state and the texture that shows it.
    static bool ShowsOn(const app::IconAttribToggleButton& toggle)
    {
        EXPECT_EQ(Vec2(32, 32), toggle.GetIcon()->GetSize());
        // Only 1 counts as on; the mixed state 2 would give false and expect the grayed texture.
        const bool on = toggle.GetState() == 1;
        EXPECT_EQ((on ? toggle.GetTexture() : toggle.GetGrayedTexture()).Get(),
                  toggle.GetIcon()->GetTexture().Get());
        return on;
    }
    void MiddleClickOver(const gui::Component& toggle)
    {
        const Vec2 at = MiddleOf(toggle);
        PointAt(at);
        m_panel->OnKey(input::KeyEvent(input::Key::MOUSE_MIDDLE, 0, true, at));
        m_panel->OnKey(input::KeyEvent(input::Key::MOUSE_MIDDLE, 0, false, at));
        m_panel->OnClick(input::ClickEvent(at, input::Key::MOUSE_MIDDLE, 1));
    }

    bool m_gravity = true;
    bool m_air = true;
};

// A click writes the switch; a write elsewhere moves the button; a middle click does nothing.
TEST_F(IconAttribToggleButtonTest, TheToggleAndItsSwitchFollowEachOther)
{
    Sim().m_gravitySwitch->Set(true);
    const app::IconAttribToggleButtonPtr gravity =
        MakeToggle("gravity", Sim().m_gravitySwitch.GetPtr());
    EXPECT_TRUE(ShowsOn(*gravity));
    EXPECT_EQ("(none)", TooltipOf(*gravity));
    ClickOver(*gravity);
    EXPECT_FALSE(Sim().m_gravitySwitch.Get());
    EXPECT_FALSE(ShowsOn(*gravity));
    MiddleClickOver(*gravity);
    EXPECT_FALSE(Sim().m_gravitySwitch.Get());
    EXPECT_FALSE(ShowsOn(*gravity));
    gravity->SetState(2);
    EXPECT_FALSE(Sim().m_gravitySwitch.Get()) << "the mixed state writes nothing";

    Sim().m_airSwitch->Set(false);
    app::IconAttribToggleButtonPtr air = MakeToggle("air", Sim().m_airSwitch.GetPtr());
    EXPECT_FALSE(ShowsOn(*air));
    // Goes in as a script value, where the other writes use the typed Set.
    Sim().m_airSwitch->SetValue(script::ToObject(true));
    EXPECT_TRUE(ShowsOn(*air));
    Sim().m_airSwitch->SetValue(script::ToObject(false));
    EXPECT_FALSE(ShowsOn(*air));
    EXPECT_TRUE(History().GetUndoStack().empty()) << "no undo steps";

    // The switch's callback goes with the button.
    m_panel->RemoveAllChildren();
    air = app::IconAttribToggleButtonPtr();
    // A real change from false to true, so a callback left behind would run on the destroyed
    // button.
    Sim().m_airSwitch->Set(true);
    EXPECT_TRUE(Sim().m_airSwitch.Get());
}

TEST_F(IconAttribToggleButtonTest, TheIconStaysThirtyTwoSquareWithALargerPicture)
{
    WritePicture("data/textures/gravity.png", 64, 64, 3);
    Sim().m_gravitySwitch->Set(false);
    const app::IconAttribToggleButtonPtr gravity =
        MakeToggle("gravity", Sim().m_gravitySwitch.GetPtr());
    EXPECT_FALSE(ShowsOn(*gravity));
    ASSERT_TRUE(gravity->GetGrayedTexture()->Get());
    // The texture keeps the picture's 64 pixels while ShowsOn finds the icon at 32.
    EXPECT_EQ(64u, gravity->GetGrayedTexture()->Get()->GetWidth());
    ClickOver(*gravity);
    EXPECT_TRUE(ShowsOn(*gravity));
}

// Under a border of insets 3, 4, 5 and 6, the icon from (3, 4): off at 0.4 of the grayed
// picture and unframed, on at its colour with a white frame at 0.7 alpha inside the 40 x 42
// outer box.
TEST_F(IconAttribToggleButtonTest, OnIsFullColourAndFramedOffGrayedAndDimmed)
{
    WriteSolidPicture("gravity", Pixel(200, 100, 50, 255));
    Sim().m_gravitySwitch->Set(false);
    const app::IconAttribToggleButtonPtr gravity =
        MakeToggle("gravity", Sim().m_gravitySwitch.GetPtr());
    GiveInsetBorder(*gravity);
    // 3 + 32 + 5 by 4 + 32 + 6.
    ASSERT_EQ(Vec2(40, 42), gravity->GetOuterSize());
    // Neither white nor gray, so a toggle tinted by the colour around it would miss the values
    // below.
    const math::Vec4 around(0.5f, 0.8f, 0.3f, 1);
    const apptest::Frame off = DrawOuter(*gravity, around);
    EXPECT_EQ(around, rendering::Renderer::GetInstance()->GetColor());
    Sim().m_gravitySwitch->Set(true);
    const apptest::Frame on = DrawOuter(*gravity, around);
    EXPECT_EQ(around, rendering::Renderer::GetInstance()->GetColor());

    // White at 0.7 alpha over the black background: 178.5.
    const double frame = 255 * 0.7;
    // The rows refer to the two frames, which must outlive them. The icon covers x 3 to 34 and y 4
    // to 35, so x = 2 and y = 39 lie in the gap between frame and icon and must stay black.
    const apptest::PixelRow rows[] = {
        {"off, inside", off, 19, 20, 143 * 0.4, 118 * 0.4, 106 * 0.4},
        {"off, where a frame would be", off, 0, 20, 0, 0, 0},
        {"on, inside", on, 19, 20, 200, 100, 50},
        {"on, left frame", on, 1, 20, frame, frame, frame},
        {"on, inside the left frame", on, 2, 20, 0, 0, 0},
        {"on, right frame", on, 38, 20, frame, frame, frame},
        {"on, top frame", on, 20, 0, frame, frame, frame},
        {"on, bottom frame", on, 20, 41, frame, frame, frame},
        {"on, inside the bottom frame", on, 20, 39, 0, 0, 0},
    };
    ExpectPixels(rows);
}

} // namespace iconswitchestest
