#include "DrawFixture.h"
#include "LookFixture.h"
#include "TextFixture.h"
#include "gui/components/TextBox.h"
#include "input/Events.h"
#include "input/Input.h"

#include <gtest/gtest.h>

namespace
{

using math::Vec2;
using util::String;

// Boxes drawn in a window at 16 pixels a glyph, in a GUI font whose "a" and "b" are inked in
// the top half of their cell and "|" (a quarter glyph wide) in the whole cell.
class TextBoxDrawTest : public guitest::WidgetDrawFixture
{
protected:
    void SetUp() override
    {
        WidgetDrawFixture::SetUp();
        UseHalvesGUIFont("ab");
    }

    static gui::TextBoxPtr MakeBox(const String& text)
    {
        gui::TextBoxPtr box(new gui::TextBox(text));
        box->SetBorder(gui::BorderPtr());
        box->OnResize();
        gui::TextStyle style = box->GetTextStyle();
        style.color = math::Vec4(1, 0, 0, 1);
        box->SetTextStyle(style);
        return box;
    }

    static guitest::Frame Draw(gui::TextBox& box)
    {
        Clear(0);
        rendering::Renderer::GetInstance()->SetColor(math::Vec4(1, 1, 1, 1));
        glLoadIdentity();
        box.DrawComp();
        return Read();
    }

    testsupport::FakeClock m_clock;
};

TEST_F(TextBoxDrawTest, DrawsTheTextScaledAndTintedByItsStyle)
{
    gui::TextBoxPtr box = MakeBox("ab");
    const guitest::Frame frame = Draw(*box);
    for (int x : {4, 20})
    {
        EXPECT_EQ(255, frame.At(x, 4, 0)) << x;
        EXPECT_EQ(0, frame.At(x, 4, 1)) << x << ": tinted red";
        EXPECT_EQ(0, frame.At(x, 12, 0)) << x << ": the glyph's lower half stays dark";
    }
    EXPECT_EQ(0, frame.At(40, 4, 0)) << "nothing past the text";
    EXPECT_EQ(1, rendering::Renderer::GetInstance()->GetColor().y) << "the colour is restored";
}

// While editing, a faint bar shows where a click would put the cursor: at the boundary under the
// pointer, centred on it, even while the caret is in its dark half second.
TEST_F(TextBoxDrawTest, EditingShowsWhereAClickWouldPlaceTheCursor)
{
    gui::TextBoxPtr box = MakeBox("ab");
    box->SetHovered(true);
    box->SetEditing(true);
    box->m_text->SetCursorPos(gui::Text::Position{0, 0});
    m_clock.SetSeconds(0.7);
    input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(Vec2(17, 12), Vec2(0, 0)));
    const guitest::Frame frame = Draw(*box);
    EXPECT_NEAR(0.4 * 255, frame.At(16, 12, 0), 2) << "a faint bar on the boundary at x = 16";
    EXPECT_EQ(0, frame.At(10, 12, 0));
    EXPECT_EQ(0, frame.At(22, 12, 0));
    EXPECT_EQ(0, frame.At(1, 12, 0)) << "no caret at the cursor in its dark half second";
    box->SetEditing(false);
    EXPECT_EQ(0, Draw(*box).At(16, 12, 0)) << "no bar when not editing";
}

} // namespace
