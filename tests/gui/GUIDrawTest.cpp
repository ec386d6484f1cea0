/*
 * Draws the whole GUI into a small window and reads the pixels back, to check the order of the
 * layers, the profiler overlay, the recovery from a component that throws and the mouse cursor.
 * The fixture supplies the window parameters through s_window, which a test may change between
 * frames, and DrawFrame() clears, draws and reads. The GUI, the cursor manager and the profilers
 * are shared by the tests, so whatever a test adds or switches on has to be taken back, either in
 * TearDown() or by the test itself.
 */
#include "ComponentFixture.h"
#include "DrawFixture.h"
#include "gui/Console.h"
#include "gui/CursorManager.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "input/Events.h"
#include "input/Input.h"
#include "util/LexCast.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace
{

using gui::Component;
using gui::ComponentPtr;
using math::Vec2;
using math::Vec4;

const int kKeypadMinus = SDLK_KP_MINUS;
const int kKeypadMultiply = SDLK_KP_MULTIPLY;

// Static, because the source handed to the GUI is a lambda without captures that returns a copy of
// this. A change made here is seen the next time the source is asked.
core::WindowParams s_window;

// Fills its content box, untextured, in the current colour times its own.
class TintedFill : public guitest::Fill
{
public:
    TintedFill(const Vec2& size, const Vec4& color) : Fill(size) { SetColor(color); }

    void DrawComp() override
    {
        // Without this, a texture bound by earlier drawing could tint the fill and spoil the exact
        // colours the tests expect.
        rendering::GL().BindTexture(GL_TEXTURE_2D, 0);
        Fill::DrawComp();
    }
};

// Fails in the middle of drawing the tree, when the GUI may already have pushed matrices and
// attributes.
class Thrower : public Component
{
public:
    Thrower() : Component(gui::LayoutPtr()) {}
    void DrawComp() override { throw std::runtime_error("draw failed"); }
};

int Depth(GLenum which)
{
    // Stays -1 if the query writes nothing, a value no real stack depth has.
    GLint depth = -1;
    glGetIntegerv(which, &depth);
    return depth;
}

// The GUI root of the process drawing into the 96 x 48 window at opacity 1.
class GUIDrawTest : public guitest::WidgetDrawFixture
{
protected:
    void SetUp() override
    {
        WidgetDrawFixture::SetUp();
        UseHalvesGUIFont("a");
        // Starts from the defaults, as an earlier test may have left the window in full screen.
        s_window = core::WindowParams();
        s_window.resolution = math::Vec2i(guitest::kFrameWidth, guitest::kFrameHeight);
        gui::SetWindowParamsSource([] { return s_window; });
        Gui().OnScreenResize(guitest::kFrameWidth, guitest::kFrameHeight);
        // At full opacity a fill reaches the frame as 255, so the tests can compare exact values.
        Set("opacity", 1.0f);
    }
    void TearDown() override
    {
        Gui().GetMainPanel()->RemoveAllChildren();
        Gui().GetTooltipLayer()->RemoveAllChildren();
        // Toggle() switches either way, so it may be called only while the console is open.
        if (Gui().GetConsole()->IsOpen())
            Gui().GetConsole()->Toggle();
        // The icon and the cursor request would otherwise be drawn into the frames of the next
        // test.
        Gui().SetCursorIcon(rendering::TextureProxy());
        gui::CursorManager::GetInstance()->RemoveCursor(m_owner.Get());
        gui::SetWindowParamsSource(nullptr);
        Gui().OnScreenResize(0, 0);
        WidgetDrawFixture::TearDown();
    }

    static gui::GUI& Gui() { return *gui::GUI::GetInstance(); }

    static guitest::Frame DrawFrame()
    {
        // From a black frame, light in a pixel can only come from this one drawing.
        Clear(0);
        Gui().Draw();
        return Read();
    }

    static void MoveMouse(const Vec2& position)
    {
        // Goes through the input service, the way a real move arrives, rather than setting a
        // position in the GUI.
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(position, Vec2(0, 0)));
    }

    // Opaque white, so that a cursor or icon drawn with it stands out from the black frame.
    static rendering::TextureProxy WhiteTexture()
    {
        const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(4, 4));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                image->GetPixels()(x, y) = rendering::ImageRGBA32::Pixel(255, 255, 255, 255);
        return rendering::TextureManager::FromImage(image, {GL_RGBA, false, {1, 1, 0, 0, 0}});
    }

    // Stands for whoever asks for a cursor: SetCursor() and RemoveCursor() are given the same
    // pointer, so the request can be withdrawn.
    util::SharedPtr<util::Pointee> m_owner{new util::Pointee};
};

// The three layers overlap on purpose. The red panel fill covers x 0 to 40, the green tooltip x 0
// to 20 and the blue console the top. At (16, 5) they all meet and blue has to win; at (10, 30)
// green lies over red; at (30, 30) red is alone.
TEST_F(GUIDrawTest, TheConsoleDrawsOverTheTooltipLayerOverTheMainPanel)
{
    Gui().GetMainPanel()->AddChild(ComponentPtr(new TintedFill(Vec2(40, 40), Vec4(1, 0, 0, 1))));
    const ComponentPtr tooltip(new TintedFill(Vec2(20, 40), Vec4(0, 1, 0, 1)));
    Gui().GetTooltipLayer()->AddChild(tooltip);
    gui::Console& console = *Gui().GetConsole();
    // With both animations off the console has to stand open in the very first frame, since no
    // Update() runs between Toggle() and the drawing.
    for (const char* animation : {"scroll", "fade"})
        SetAttrib(console, animation, false);
    SetAttrib(console, "color", Vec4(0, 0, 1, 1));
    console.Toggle();
    const guitest::Frame frame = DrawFrame();
    // Right of the input line's caret.
    EXPECT_EQ(255, frame.At(16, 5, 2)) << "the console on top";
    EXPECT_EQ(0, frame.At(16, 5, 1));
    EXPECT_EQ(255, frame.At(10, 30, 1)) << "below the console, the tooltip layer";
    EXPECT_EQ(0, frame.At(10, 30, 0));
    EXPECT_EQ(255, frame.At(30, 30, 0)) << "beside the tooltip, the main panel";
    // The console lives on after the test, so its attributes are put back here.
    for (const char* animation : {"scroll", "fade", "color"})
        console.FindVariablePtr(animation)->ResetToDefault();
}

// The sample at (90, 40) lies near the lower right corner of a white fill. Black at half strength
// takes 255 down to about 128, and the tolerance of 2 allows for rounding.
TEST_F(GUIDrawTest, TheProfilerReportDarkensTheScreenOnlyWhileADisplayIsOn)
{
    Gui().GetMainPanel()->AddChild(ComponentPtr(new TintedFill(Vec2(96, 48), Vec4(1, 1, 1, 1))));
    EXPECT_EQ(255, DrawFrame().At(90, 40, 0)) << "both displays off: nothing over the tree";
    util::Profiler2::SetToggleKey(kKeypadMultiply);
    util::Profiler2::GetInstance()->OnKey(kKeypadMultiply, true);
    const guitest::Frame frame = DrawFrame();
    // The same key switches the display off again, before the check, so it does not stay on for
    // later frames.
    util::Profiler2::GetInstance()->OnKey(kKeypadMultiply, true);
    EXPECT_NEAR(128, frame.At(90, 40, 0), 2) << "half black over the whole GUI";
}

// The scope of the report in the tree profiler: null while no frame has entered it.
const util::Profiler::Node* FindScope(const util::Profiler::Node& node, const std::string& name)
{
    if (node.name == name)
        return &node;
    // Depth first, so the first match on the way down is returned, and null only after the whole
    // subtree was searched.
    for (const util::Profiler::Node* child : node.children)
        if (const util::Profiler::Node* found = FindScope(*child, name))
            return found;
    return nullptr;
}

// (tree display, flat display) -> the report's scope entered; the flat one switches on keypad *.
TEST_F(GUIDrawTest, TheProfilerReportsScopeIsEnteredOnlyWhileADisplayIsOn)
{
    util::Profiler& tree = *util::Profiler::GetInstance();
    const struct
    {
        bool tree;
        bool flat;
    } rows[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& row : rows)
    {
        const std::string name = testing::PrintToString(std::vector<bool>{row.tree, row.flat});
        // Starts each row with an empty tree, so that one call in the report's scope means one
        // frame.
        tree.Reset();
        util::Profiler::SetKeys({kKeypadMinus, SDLK_KP_PERIOD, SDLK_KP0, SDLK_KP_ENTER});
        util::Profiler2::SetToggleKey(kKeypadMultiply);
        if (row.tree)
            tree.OnKey(kKeypadMinus, true);
        if (row.flat)
            util::Profiler2::GetInstance()->OnKey(kKeypadMultiply, true);
        DrawFrame();
        if (row.flat)
            util::Profiler2::GetInstance()->OnKey(kKeypadMultiply, true);
        // Shows that the profiler recorded the frame at all. Without this, a missing report scope
        // could simply mean that nothing was measured.
        ASSERT_TRUE(FindScope(*tree.GetRoot(), "GUI")) << name << ": the tree was drawn";
        const util::Profiler::Node* report = FindScope(*tree.GetRoot(), "Profiler output");
        EXPECT_EQ(row.tree || row.flat, report != nullptr) << name;
        if (report)
        {
            EXPECT_EQ(1, report->calls) << name;
        }
        // A scope left open would keep the current node below the root.
        EXPECT_EQ(tree.GetRoot(), tree.GetCurrent()) << name << ": every scope closed";
    }
    tree.Reset();
}

// Repeated failures would fill the stacks; the next frame draws as usual.
TEST_F(GUIDrawTest, ATreeThatThrowsLeavesTheStacksAsTheyWereAndIsLogged)
{
    const ComponentPtr thrower(new Thrower());
    Gui().GetMainPanel()->AddChild(thrower);
    // The depths before the first failure are the measure for the frames that follow. GL promises
    // room for only two projection matrices, so even one lost pop per frame would soon matter.
    const int modelView = Depth(GL_MODELVIEW_STACK_DEPTH);
    const int projection = Depth(GL_PROJECTION_STACK_DEPTH);
    const int attributes = Depth(GL_ATTRIB_STACK_DEPTH);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Cleared for each frame, so that a warning from the first cannot stand in for a missing
        // one in the third.
        m_log.Clear();
        EXPECT_NO_THROW(Gui().Draw());
        EXPECT_EQ(modelView, Depth(GL_MODELVIEW_STACK_DEPTH)) << frame;
        EXPECT_EQ(projection, Depth(GL_PROJECTION_STACK_DEPTH)) << frame;
        EXPECT_EQ(attributes, Depth(GL_ATTRIB_STACK_DEPTH)) << frame;
        bool logged = false;
        for (const util::String& text : m_log.Texts({logging::LOG_WARNING}))
            logged = logged || util::StartsWith(text, "Caught exception: draw failed, ");
        EXPECT_TRUE(logged) << frame;
    }
    Gui().GetMainPanel()->RemoveChild(thrower);
    Gui().GetMainPanel()->AddChild(ComponentPtr(new TintedFill(Vec2(10, 10), Vec4(1, 1, 1, 1))));
    EXPECT_EQ(255, DrawFrame().At(5, 5, 0)) << "the next frame draws";
}

// (full screen, request, icon, "cursor", "forceOSCursor") -> (system cursor shown, quads).
TEST_F(GUIDrawTest, TheSystemCursorServesTheArrowInAWindowAndEverythingElseIsDrawn)
{
    struct Row
    {
        bool fullScreen;
        bool request;
        bool icon;
        bool cursor;
        bool forceOS;
        bool shown;
        int quads;
    };
    const Row rows[] = {
        {false, false, false, true, false, true, 0},   {true, false, false, true, false, false, 1},
        {false, true, false, true, false, false, 1},   {true, true, false, true, false, false, 1},
        {false, false, true, true, false, false, 2},   {false, true, true, true, false, false, 2},
        {false, true, true, true, true, true, 0},      {true, false, false, true, true, true, 0},
        {false, false, false, false, false, false, 0}, {true, true, true, false, true, false, 0},
    };
    // Static, so that the lambda below can count without capturing anything.
    static int quads = 0;
    for (const Row& row : rows)
    {
        const std::string name = testing::PrintToString(
            std::vector<bool>{row.fullScreen, row.request, row.icon, row.cursor, row.forceOS});
        s_window.fullScreen = row.fullScreen;
        if (row.request)
            gui::CursorManager::GetInstance()->SetCursor(m_owner.Get(), WhiteTexture());
        else
            gui::CursorManager::GetInstance()->RemoveCursor(m_owner.Get());
        Gui().SetCursorIcon(row.icon ? WhiteTexture() : rendering::TextureProxy());
        Set("cursor", row.cursor);
        Set("forceOSCursor", row.forceOS);
        quads = 0;
        // Counts the quads and passes the call on, so the frame is still drawn. The main panel is
        // empty and the console closed, which leaves the cursor and its icon as the source of
        // quads.
        rendering::GL().Begin = [](unsigned int mode)
        {
            quads += mode == GL_QUADS;
            glBegin(mode);
        };
        DrawFrame();
        // Put back before the checks, so that later drawing does not go through the counter.
        rendering::GL().Begin = rendering::DefaultGL().Begin;
        EXPECT_EQ(row.shown ? SDL_ENABLE : SDL_DISABLE, SDL_ShowCursor(SDL_QUERY)) << name;
        EXPECT_EQ(row.quads, quads) << name;
    }
}

// The samples fit a cursor of 32 x 32. The arrow at (10, 8) reaches to about (42, 40): (40, 38) is
// lit and (44, 9) dark. A requested cursor at (48, 24) spreads 16 to each side, x 32 to 64 and y 8
// to 40. For the icon, (27, 33) is lit just below the arrow's 32 rows, while (30, 34) beside it is
// dark.
TEST_F(GUIDrawTest, TheArrowHangsFromThePointerOtherCursorsCentreOnItAndTheIconSitsBelow)
{
    // In a window the plain arrow would be left to the system cursor and would not appear in the
    // frame.
    s_window.fullScreen = true;
    struct Row
    {
        const char* name;
        bool request;
        bool icon;
        Vec2 pointer;
        // Inside, and just outside, of what is drawn.
        std::vector<Vec2> lit;
        std::vector<Vec2> dark;
    };
    const Row rows[] = {
        {"the arrow", false, false, Vec2(10, 8), {{11, 9}, {40, 38}}, {{8, 9}, {11, 6}, {44, 9}}},
        {"a requested cursor",
         true,
         false,
         Vec2(48, 24),
         {{33, 9}, {62, 38}},
         {{30, 24}, {48, 6}, {66, 24}, {48, 42}}},
        {"the icon beside the arrow",
         false,
         true,
         Vec2(4, 0),
         {{13, 18}, {27, 33}},
         {{40, 24}, {13, 36}, {30, 34}}},
    };
    for (const Row& row : rows)
    {
        if (row.request)
            gui::CursorManager::GetInstance()->SetCursor(m_owner.Get(), WhiteTexture());
        else
            gui::CursorManager::GetInstance()->RemoveCursor(m_owner.Get());
        Gui().SetCursorIcon(row.icon ? WhiteTexture() : rendering::TextureProxy());
        MoveMouse(row.pointer);
        const guitest::Frame frame = DrawFrame();
        for (const Vec2& at : row.lit)
            EXPECT_LT(100, frame.At(int(at.x), int(at.y), 0)) << row.name << guitest::Text(at);
        for (const Vec2& at : row.dark)
            EXPECT_EQ(0, frame.At(int(at.x), int(at.y), 0)) << row.name << guitest::Text(at);
    }
}

TEST_F(GUIDrawTest, ACursorImageOfAnyWidthMakesASystemCursor)
{
    // 32 is a multiple of eight, 20 and 1 are not. SDL's black and white cursors pack eight pixels
    // into a byte, so such widths need care.
    for (uint32_t width : {32u, 20u, 1u})
    {
        const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(width, 7));
        for (uint32_t y = 0; y < 7; ++y)
            for (uint32_t x = 0; x < width; ++x)
                image->GetPixels()(x, y) = rendering::ImageRGBA32::Pixel(0, 0, 0, 255);
        m_log.Clear();
        gui::SetSDLCursor(rendering::TextureManager::FromImage(image, {GL_RGBA, false, {}}));
        // A refused cursor leaves a warning, as the next test shows, so an empty log stands for
        // success.
        EXPECT_TRUE(m_log.Entries().empty()) << width;
    }
}

// SDL wants the hot spot inside the cursor, which an image without rows cannot give.
TEST_F(GUIDrawTest, ACursorSDLRefusesIsLogged)
{
    const rendering::ImageRGBA32Ptr image(new rendering::ImageRGBA32(8, 0));
    m_log.Clear();
    gui::SetSDLCursor(rendering::TextureManager::FromImage(image, {GL_RGBA, false, {}}));
    EXPECT_EQ(util::StringList{"Failed to create SDL cursor"}, m_log.Texts({logging::LOG_WARNING}));
}

} // namespace
