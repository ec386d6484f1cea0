/*
 * Draws small component trees with OpenGL and checks both the pixels and the state that drawing
 * leaves behind. The renderer and the look are shared by the whole process, so the tests set the
 * renderer's colour themselves and the fixture resets the look before and after. One test reads a
 * frame back and compares single pixels; the other lets a leaf throw and checks that its parents
 * still restore what they changed.
 */
#include "ComponentFixture.h"
#include "DrawFixture.h"
#include "rendering/Renderer.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace
{

using gui::Component;
using gui::ComponentPtr;
using guitest::Fill;
using math::Vec2;
using math::Vec4;

class Thrower : public Component
{
public:
    Thrower() : Component(gui::LayoutPtr()) {}

    void DrawComp() override
    {
        // Changes the colour before throwing, so the parents have more to undo than their own
        // tints.
        rendering::Renderer::GetInstance()->SetColor(Vec4(0, 1, 0, 1));
        throw std::runtime_error("draw failed");
    }
};

class ComponentDrawTest : public guitest::DrawFixture
{
protected:
    void SetUp() override
    {
        DrawFixture::SetUp();
        gui::LookAndFeel::s_instance = nullptr;
    }
    void TearDown() override
    {
        gui::LookAndFeel::s_instance = nullptr;
        DrawFixture::TearDown();
    }

    // Callers compare two readings, not a fixed depth, so matrices pushed beforehand do not
    // matter.
    static int Depth()
    {
        GLint depth = 0;
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        return depth;
    }
};

TEST_F(ComponentDrawTest, TintsMultiplyThroughTheTreeAndLaterChildrenDrawOnTop)
{
    const ComponentPtr root(new Component(gui::LayoutPtr()));
    root->SetColor(Vec4(0.5f, 1, 1, 1));
    const ComponentPtr tinted(new Fill(Vec2(20, 20)));
    tinted->SetColor(Vec4(1, 0.5f, 1, 1));
    root->AddChild(tinted);
    tinted->SetPosition(Vec2(10, 5));
    const ComponentPtr top(new Fill(Vec2(10, 10)));
    top->SetColor(Vec4(0, 0, 1, 1));
    // The insets move the content from (18, 10) to (20, 13), so it covers (25, 18) but not (19,
    // 11), which lies in the border band.
    top->SetBorder(new guitest::InsetBorder(2, 0, 3, 0));
    root->AddChild(top);
    top->SetPosition(Vec2(18, 10));

    Clear(0);
    rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
    root->Draw();
    const guitest::Frame frame = Read();
    struct Row
    {
        int x, y, r, g, b;
    };
    // Red is 0.5 * 1 and green 1 * 0.5, about 127.5 of 255 each, hence 128 with a tolerance of 1.
    const Row rows[] = {
        {12, 7, 128, 128, 255},  // the tinted fill inside both tints
        {5, 5, 0, 0, 0},         // outside every child
        {25, 18, 0, 0, 255},     // the later child over the earlier one, inside its border
        {19, 11, 128, 128, 255}, // its border band shows the earlier child
    };
    for (const Row& row : rows)
    {
        EXPECT_NEAR(row.r, frame.At(row.x, row.y, 0), 1) << row.x << ", " << row.y;
        EXPECT_NEAR(row.g, frame.At(row.x, row.y, 1), 1) << row.x << ", " << row.y;
        EXPECT_NEAR(row.b, frame.At(row.x, row.y, 2), 1) << row.x << ", " << row.y;
    }
    EXPECT_EQ(Vec4(1, 1, 1, 1), rendering::Renderer::GetInstance()->GetColor());
}

TEST_F(ComponentDrawTest, AThrowingDrawLeavesColourAndMatrixStackAsTheyWere)
{
    const ComponentPtr root(new Component(gui::LayoutPtr()));
    root->SetColor(Vec4(0.5f, 0.5f, 0.5f, 1));
    const ComponentPtr middle(new Component(gui::LayoutPtr()));
    middle->SetColor(Vec4(1, 0.5f, 1, 1));
    root->AddChild(middle);
    middle->AddChild(ComponentPtr(new Thrower));
    rendering::Renderer::GetInstance()->SetColor(Vec4(1, 1, 1, 1));
    const int depth = Depth();
    EXPECT_THROW(root->Draw(), std::runtime_error);
    EXPECT_EQ(depth, Depth());
    EXPECT_EQ(Vec4(1, 1, 1, 1), rendering::Renderer::GetInstance()->GetColor());
    float current[4] = {0, 0, 0, 0};
    // Asks OpenGL itself, apart from the colour the renderer reports. A leftover tint would show
    // as green 0.5 from the root or 0.25 from the middle component.
    glGetFloatv(GL_CURRENT_COLOR, current);
    EXPECT_EQ(1, current[1]);
}

} // namespace
