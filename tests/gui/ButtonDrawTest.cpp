/*
 * Draws single widgets, reads the pixels back and compares them with expected colours. A test
 * builds a button or icon, places it, sets pointer and key state where that matters, and hands it
 * to DrawAt, which clears, draws and returns the frame to probe. The probe points follow from
 * position, border and content size, so changing one of these moves the points too. The radio
 * button test uses drawing only for its effect on which texture each icon holds.
 */
#include "ButtonFixture.h"
#include "DrawFixture.h"
#include "gui/components/Button.h"
#include "gui/components/Icon.h"
#include "gui/components/RadioButton.h"
#include "rendering/Renderer.h"

#include <gtest/gtest.h>

namespace
{

using gui::ButtonPtr;
using gui::Component;
using guitest::Fill;
using math::Vec2;
using math::Vec4;

// Buttons and icons drawn at their place in a window, the GUI's images at hand, drawn in
// white over black.
class ButtonDrawTest : public guitest::WidgetDrawFixture
{
protected:
    void SetUp() override
    {
        // GL calls need a current context, so the base sets up before them and, in TearDown, goes
        // after them.
        WidgetDrawFixture::SetUp();
        UseHalvesGUIFont("");
        Set("opacity", 1.0f);
        glEnable(GL_TEXTURE_2D);
    }
    void TearDown() override
    {
        glDisable(GL_TEXTURE_2D);
        // The icon test turns blending on itself; switching it off here keeps it from outliving
        // that test however it ends.
        glDisable(GL_BLEND);
        WidgetDrawFixture::TearDown();
    }

    static void MoveMouse(const Vec2& position)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(position, Vec2(0, 0)));
    }

    // Translated to the content's corner as a parent would.
    static guitest::Frame DrawAt(Component& component)
    {
        Clear(0);
        rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
        {
            // The inner block limits the translation to this one draw. With position (10, 10) and
            // insets of 3 the origin is (13, 13).
            const rendering::MatrixScope matrix;
            const Vec2 origin = component.GetPosition() + component.GetTopLeftInset();
            glTranslatef(origin.x, origin.y, 0);
            component.Draw();
        }
        return Read();
    }
};

// The button's outer box runs from (10, 10) to (36, 26): a border of 3 around content 20 x 10.
TEST_F(ButtonDrawTest, DisabledButtonsAreDimAndHoveredOnesFramed)
{
    const struct
    {
        const char* name;
        bool enabled;
        bool over;
        bool pressed;
        bool cursor;
        // Grey levels out of 255, as for the frame below: 128 is about half, 102 is 0.4 and 230
        // about 0.9. The checks allow 1 either way for rounding.
        int content;
        // The frame's band; 0 where there is none.
        int frame;
    } rows[] = {
        {"idle", true, false, false, true, 255, 0},
        {"hovered", true, true, false, true, 255, 102},
        {"pressed", true, true, true, true, 255, 230},
        {"hovered, cursor off", true, true, false, false, 255, 0},
        {"disabled, hovered", false, true, false, true, 128, 0},
    };
    for (const auto& row : rows)
    {
        // Set in each row, so that the row with the cursor off does not change the one after it.
        Set("cursor", row.cursor);
        const ButtonPtr button(
            new gui::Button(gui::ComponentPtr(new Fill(Vec2(20, 10))), util::CallbackPtr()));
        button->SetBorder(gui::BorderPtr(new guitest::InsetBorder(3, 3, 3, 3)));
        button->OnResize();
        button->SetPosition(Vec2(10, 10));
        ASSERT_EQ(Vec2(26, 16), button->GetOuterSize());
        button->SetHovered(true);
        // The content spans (13, 13) to (33, 23), so (15, 15) is over it and (80, 40) is outside
        // the whole box. The move comes before the press because a press away from the pointer
        // does nothing.
        MoveMouse(row.over ? Vec2(15, 15) : Vec2(80, 40));
        if (row.pressed)
            button->OnKey(guitest::Key(guitest::kMouseLeft, true));
        button->m_enabled = row.enabled;

        const guitest::Frame frame = DrawAt(*button);
        EXPECT_NEAR(row.content, frame.At(20, 18), 1) << row.name;
        // The frame is the outer two pixels of the border: columns 10 and 11 carry it, 12 is dark
        // and the content starts at 13. The points below lie just outside the box or in that dark
        // gap.
        for (const auto& [x, y] : {std::pair(10, 18), std::pair(11, 18), std::pair(20, 10),
                                   std::pair(35, 18), std::pair(20, 25)})
            EXPECT_NEAR(row.frame, frame.At(x, y), 1) << row.name << " at " << x << ", " << y;
        for (const auto& [x, y] :
             {std::pair(9, 18), std::pair(12, 18), std::pair(20, 12), std::pair(36, 18)})
            EXPECT_EQ(0, frame.At(x, y)) << row.name << " at " << x << ", " << y;
    }
}

// An outline around black: the check box picture shows its white rim, a missing image
// nothing, where the default texture would show grey.
TEST_F(ButtonDrawTest, AnIconWithoutItsImageDrawsOnlyItsBorder)
{
    // The pictures are white even where they are clear, so without blending the inside would come
    // out white as well.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const char* name : {"gui/checkbox-off", "gui/no-such-picture"})
    {
        const gui::IconPtr icon(new gui::Icon(util::String(name)));
        // Green leaves the red channel at 0, so red at a probe can only come from the picture.
        icon->SetBorder(
            gui::BorderPtr(new gui::SimpleBorder(1, Vec4(0, 1, 0, 1), Vec4(0, 0, 0, 1))));
        icon->SetSize(Vec2(16, 16));
        icon->SetPosition(Vec2(4, 4));
        const guitest::Frame frame = DrawAt(*icon);
        const bool shown = std::string(name) == "gui/checkbox-off";
        EXPECT_EQ(255, frame.At(4, 10, 1)) << name << ": the outline";
        EXPECT_EQ(0, frame.At(4, 10, 0)) << name << ": the outline";
        // The content starts at (5, 5), one pixel in from the position, so this is the picture's
        // pixel (2, 7), on its outline; (13, 13) below is its pixel (8, 8), in the clear middle.
        EXPECT_EQ(shown ? 255 : 0, frame.At(7, 12, 0)) << name << ": the picture's rim";
        EXPECT_EQ(0, frame.At(13, 13, 0)) << name << ": the inside";
    }
}

TEST_F(ButtonDrawTest, ARadioButtonShowsASelectionMadeByCodeAtItsNextDraw)
{
    const gui::RadioGroupPtr group(new gui::RadioGroup);
    const util::SharedPtr<gui::RadioButton> a(new gui::RadioButton("", group));
    const util::SharedPtr<gui::RadioButton> b(new gui::RadioButton("", group));
    const gui::Icon::TextureHandle on = gui::LoadStateTexture("gui/radio-on");
    const gui::Icon::TextureHandle off = gui::LoadStateTexture("gui/radio-off");
    EXPECT_EQ(Vec2(16, 16), a->GetIcon()->GetSize());
    DrawAt(*a);
    DrawAt(*b);
    // The group's first button starts out selected, without a click.
    EXPECT_EQ(on.Get(), a->GetIcon()->GetTexture().Get());
    EXPECT_EQ(off.Get(), b->GetIcon()->GetTexture().Get());

    group->Select(b.Get());
    EXPECT_EQ(off.Get(), b->GetIcon()->GetTexture().Get()) << "until drawn";
    DrawAt(*a);
    DrawAt(*b);
    EXPECT_EQ(off.Get(), a->GetIcon()->GetTexture().Get());
    EXPECT_EQ(on.Get(), b->GetIcon()->GetTexture().Get());
}

} // namespace
