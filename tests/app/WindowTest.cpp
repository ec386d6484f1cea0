/*
 * Drives windows without the program's main loop and checks fading, removal, resizing, dragging,
 * tearing off, cursors, raising, title editing and drawing. The tests set the time, the screen
 * size and the pointer themselves, through a fake clock, a global screen record that the GUI reads
 * by a function pointer, and mouse events. Removing, raising and tearing off are queued, so a test
 * sees them only after the deferred calls have run. The drawing tests read pixels back from the GL
 * frame. Core, GUI and input are shared by the whole process, and the fixture therefore puts
 * clock, pointer and screen source back after each test.
 */
#include "DrawFrame.h"
#include "MenuFixture.h"

#include "app/widgets/PopupMessage.h"
#include "app/widgets/TitleBar.h"
#include "app/widgets/Widget.h"
#include "app/widgets/WidgetFactory.h"
#include "app/widgets/Window.h"
#include "core/Subsystem.h"
#include "gui/Border.h"
#include "gui/CursorManager.h"
#include "gui/GUI.h"
#include "gui/Runtime.h"
#include "gui/components/AbstractButton.h"
#include "gui/components/Button.h"
#include "gui/components/Icon.h"
#include "gui/components/Label.h"
#include "gui/components/TextField.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "input/KeyEvent.h"
#include "math/Matrix3.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "rendering/RenderingTestHelpers.h"
#include "rendering/TextureManager.h"
#include "support/FakeClock.h"
#include "support/LogCapture.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{

using math::Vec2;
using util::String;

// What At(0) stands for. The windows see only tick counts, so the times in the tests are offsets
// from this one.
const uint32_t kStart = 1000;
// A key in the range of the mouse buttons that must not count as a click for raising a window.
const int kWheelUp = input::Key::MOUSE_BUTTON_BASE + 4;
const math::Vec4 kWhite(1, 1, 1, 1);

// Kept to the process's end, as the splash screen's tests keep theirs.
util::SharedPtr<core::Subsystem>* volatile s_keptCore = nullptr;
// The screen size as the tests want it. It is a global because the GUI's source is a plain
// function without an object to ask.
core::WindowParams s_screen;

core::WindowParams TestScreen()
{
    return s_screen;
}

// The runtime core's own source of the window, as it installs it.
core::WindowParams CoreScreen()
{
    // The instance is tested first, so the GUI gets default parameters when it asks while there is
    // no core.
    return core::Subsystem::s_instance ? core::Subsystem::GetInstance()->GetCurrentParams()
                                       : core::WindowParams();
}

Vec2 ToGUI(const gui::Component& component, const Vec2& local)
{
    // The component's transform leads from GUI to local coordinates, so its inverse is needed for
    // the way back.
    return math::TransformPoint(math::Inverted(component.GetTransform()), local);
}

// The outer top-left corner in GUI coordinates.
Vec2 OuterCorner(const gui::Component& component)
{
    // Local coordinates start at the content, inside the border. With an inset of 4 the outer
    // corner is at (-4, -4).
    return ToGUI(component, -component.GetTopLeftInset());
}

// The middle of the content, which the tests use as a point that surely hits the component.
Vec2 Centre(const gui::Component& component)
{
    return ToGUI(component, component.GetSize() / 2);
}

// Takes every click it hears.
class ClickTaker : public gui::Component
{
public:
    ClickTaker() : gui::Component(gui::LayoutPtr()) { SetMinSize(Vec2(60, 30)); }
    // The event arrives as a const reference and can still be marked as handled; the tests rely on
    // the same when they read the flag back after a call.
    void OnClick(const input::ClickEvent& event) override
    {
        // Clicks beside the component are left alone, so a window can have this child and still
        // get a click of its own.
        if (Contains(event.position))
            event.SetHandled(true);
    }
};

// A window that notes when it hears a key.
class HearingWindow : public app::Window
{
public:
    // The list belongs to the test and must outlive the window, which keeps only a pointer to it.
    HearingWindow(const char* name, std::vector<String>* heard)
        : app::Window(name, 0), m_name(name), m_heard(heard)
    {
    }
    // The key is not marked as handled, so it travels on and the names end up in the order in
    // which the windows heard it.
    void OnKey(const input::KeyEvent&) override { m_heard->push_back(m_name); }

private:
    String m_name;
    std::vector<String>* m_heard;
};

// Windows in a parent of their own under a clock that stands still and an 800 x 600 screen; a
// frame is the parent's update followed by the runtime core's deferred calls, as the main
// loop runs them. Every window gets a plain 4-unit border so that its zones are exact.
class WindowTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The first test takes one extra reference on the heap that is never given back. Later
        // tests find the pointer set and add no more.
        if (!s_keptCore)
            s_keptCore = new util::SharedPtr<core::Subsystem>(core::Subsystem::GetInstance());
        // Calls queued earlier in the process must not run inside this test's first frame.
        DoLater().Clear();
        m_clock = std::make_unique<testsupport::FakeClock>(kStart);
        const String textures = WorkDir() + "data/textures/";
        Files()->CreateDirectories(textures + "gui");
        // "arrow_north-south" stays missing.
        for (const char* picture :
             {"gui/close", "arrow_north-west", "arrow_north-east", "arrow_west-east"})
            Files()->WriteTextFile(
                textures + picture + ".png",
                testsupport::ReadDiskFile(String(VEXO_SOURCE_DIR "/data/textures/") + picture +
                                          ".png"));
        // Set before the source is installed, so the GUI can't be told an older size.
        SetScreen(800, 600);
        gui::SetWindowParamsSource(&TestScreen);
        // Stops at once if the GUI does not see the test's screen, as the limits checked later,
        // such as 768 = 800 - 32, are worked out from it.
        ASSERT_EQ(Vec2(800, 600), gui::GUI::GetInstance()->GetSize());
        m_parent->SetSize(Vec2(800, 600));
    }
    void TearDown() override
    {
        DoLater().Clear();
        // The pointer's place is kept by the input singleton; left over a window's zone it would
        // still be there for the next test.
        MoveMouse(Vec2(0, 0));
        // The core's own source comes back before the base fixture tears down, so that nothing
        // after this test reads the test's screen record.
        gui::SetWindowParamsSource(&CoreScreen);
        m_clock.reset();
        MenuTest::TearDown();
    }

    static util::CallbackSet& DoLater() { return core::Subsystem::GetInstance()->GetDoLater(); }
    // Calls everything that is queued and then empties the queue; without the second step the next
    // frame would run the same calls again.
    static void RunDeferred()
    {
        DoLater().CallAll();
        DoLater().Clear();
    }
    static void SetScreen(int width, int height)
    {
        s_screen.resolution = math::Vec2i(width, height);
    }
    static void MoveMouse(const Vec2& point)
    {
        // Only the position is given; the event's movement is zero.
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(point, Vec2()));
    }
    // Sets the time to an offset in seconds from the start. The 0.5 rounds to the nearest tick: a
    // product such as 1.201 * 1000 may come out just below 1201, and cutting it off would lose a
    // tick that the removal test depends on.
    void At(double seconds) { m_clock->Set(uint32_t(kStart + seconds * 1000 + 0.5)); }
    // The 0.01 passed to Update does not move the clock. Fading and removal follow the clock
    // alone, so a test has to call At to let time pass.
    void Frame()
    {
        m_parent->Update(0.01f);
        RunDeferred();
    }
    bool Shown(const app::WindowPtr& window) const
    {
        return m_parent->HasChild(gui::ComponentPtr(window.Get()));
    }

    // A window of the flags at the place, in the parent, with a plain border.
    app::WindowPtr Add(int flags, const Vec2& position, const String& title = "Title")
    {
        const app::WindowPtr window(new app::Window(title, flags));
        // The border adds 4 units on each side: a content of 100 x 50 has an outer size of 108 x
        // 58. The places and sizes in the tests below are worked out from this.
        window->SetBorder(gui::BorderPtr(new gui::SimpleBorder(4, kWhite, kWhite)));
        window->OnResize();
        m_parent->AddChild(gui::ComponentPtr(window.Get()));
        window->SetPosition(position);
        return window;
    }
    // The window's request to the cursor manager; null for none.
    static rendering::TextureProxy Requested(const void* owner)
    {
        // Owners are compared by address and never dereferenced, so the question may also be asked
        // for a window that is already gone.
        for (const gui::CursorManager::CursorRequest& request :
             gui::CursorManager::GetInstance()->GetRequests())
            if (request.owner == owner)
                return request.texture;
        return rendering::TextureProxy();
    }
    // Loads the picture for a direction so that it can be compared with the one a window
    // requested. The image type is part of the load and has to be the one the windows use.
    static rendering::TextureProxy Cursor(const String& direction)
    {
        return rendering::TextureManager::GetInstance()->Load(
            "arrow_" + direction, rendering::Texture::ImageType{GL_RGBA, true, {1, 1, 1, 1, 1}});
    }

    // Made in SetUp and released in TearDown, so the fake time covers exactly one test.
    std::unique_ptr<testsupport::FakeClock> m_clock;
    gui::ComponentPtr m_parent{new gui::Component(gui::LayoutPtr())};
};

TEST_F(WindowTest, ItFadesInAndOutOverAFifthOfASecond)
{
    // Created while the clock stands at the start, so the seconds below are also the window's age.
    const app::WindowPtr window(new app::Window("fading", 0));
    const struct
    {
        double seconds;
        // The age divided by 0.2 s and held at 1: 0.1 s gives 0.5, and 0.3 s still gives 1.
        double alpha;
    } opening[] = {{0, 0}, {0.1, 0.5}, {0.2, 1}, {0.3, 1}};
    for (const auto& row : opening)
    {
        At(row.seconds);
        EXPECT_DOUBLE_EQ(row.alpha, window->GetFadeAlpha()) << row.seconds;
    }

    // Closed during the fade-in: full at once, then down from there; a second Close keeps the
    // first time.
    const app::WindowPtr closing(new app::Window("closing", 0));
    At(0.1);
    closing->Close();
    EXPECT_TRUE(closing->IsClosing());
    // The fade-in alone would be at 0.5 here; closing jumps to full.
    EXPECT_DOUBLE_EQ(1, closing->GetFadeAlpha());
    At(0.15);
    closing->Close();
    At(0.2);
    // Closed at 0.1 s, so half of the 0.2 s is over. Had the second Close at 0.15 s started the
    // time again, this would be 0.75.
    EXPECT_DOUBLE_EQ(0.5, closing->GetFadeAlpha());
    At(0.31);
    // 0.21 s after closing the formula gives 1 - 1.05, a little below zero.
    EXPECT_LT(closing->GetFadeAlpha(), 0) << "not clamped";
}

TEST_F(WindowTest, TheRemovalIsQueuedOnceTheFadeOutIsOverAndRunsInTheDeferredPhase)
{
    const app::WindowPtr window = Add(0, Vec2(10, 10));
    // The fade-in is long over, so only the time since Close matters below.
    At(1);
    window->Close();
    At(1.2);
    Frame();
    // Exactly 0.2 s have passed. The limit itself is not enough; the tick that follows is.
    EXPECT_TRUE(Shown(window)) << "not yet more than 0.2 s";
    At(1.201);
    m_parent->Update(0.01f);
    EXPECT_TRUE(Shown(window)) << "removed only by the deferred calls";
    // Once its removal is queued the window no longer counts as closing, although it is still in
    // the parent.
    EXPECT_FALSE(window->IsClosing());
    RunDeferred();
    EXPECT_FALSE(Shown(window));
    // Neither the parent nor the emptied queue may keep a reference, or closed windows would stay
    // in memory.
    EXPECT_EQ(1, window->GetRefCount()) << "the test's is the last reference";
}

// The deferred removal of a window that died, or whose parent died, does nothing.
TEST_F(WindowTest, TheQueuedRemovalOfADeadWindowOrParentDoesNothing)
{
    // A bystander: the queued call must not take another window out in place of the dead one.
    const app::WindowPtr other = Add(0, Vec2(300, 10));
    {
        // Held by this variable and by the parent only. RemoveChild and the end of the block drop
        // both, so the window dies while its removal is still in the queue.
        const app::WindowPtr dying = Add(0, Vec2(10, 10));
        dying->Close();
        At(0.25);
        dying->Update(0.01f);
        m_parent->RemoveChild(gui::ComponentPtr(dying.Get()));
    }
    RunDeferred();
    EXPECT_TRUE(Shown(other));

    // The opposite case: the window lives on and its parent dies before the queue runs.
    const app::WindowPtr orphan(new app::Window("orphan", 0));
    {
        const gui::ComponentPtr parent(new gui::Component(gui::LayoutPtr()));
        parent->AddChild(gui::ComponentPtr(orphan.Get()));
        orphan->Close();
        // Closed at 0.25 s, so another 0.25 s is more than the fade-out needs.
        At(0.5);
        orphan->Update(0.01f);
    }
    RunDeferred();
    EXPECT_FALSE(orphan->GetParent().Get());
}

// Tick counts compared by their difference: a window opened or closed just before the
// counter wraps fades and goes as any other.
TEST_F(WindowTest, AWindowAcrossTheTickCountersWrapFadesAndIsRemoved)
{
    // 300 ticks before the counter returns to zero: wrap + 299 is the highest value, and wrap +
    // 300 is 0.
    const uint32_t wrap = 0xFFFFFFFFu - 299;
    m_clock->Set(wrap);
    const app::WindowPtr window = Add(0, Vec2(10, 10));
    m_clock->Set(wrap + 100);
    EXPECT_DOUBLE_EQ(0.5, window->GetFadeAlpha());
    m_clock->Set(wrap + 200);
    // 200 ticks old and fully shown; the fade-out begins 100 ticks before the wrap.
    window->Close();
    m_clock->Set(wrap + 300);
    ASSERT_LT(m_clock->Now(), wrap) << "the counter wrapped";
    // The clock reads 0 and the window was closed at a value near the top. Their unsigned
    // difference is still 100 ticks, half of the fade.
    EXPECT_DOUBLE_EQ(0.5, window->GetFadeAlpha());
    // 201 ticks after closing, one more than the fade-out takes.
    m_clock->Set(wrap + 401);
    Frame();
    EXPECT_FALSE(Shown(window));
}

TEST_F(WindowTest, TheResizeZonesLieAlongTheMiddleOfTheBorderBands)
{
    // Content from (14, 24) to (114, 74); the bands' middle lines at x 12 and 116, y 22 and 76.
    const app::WindowPtr window =
        Add(app::Window::Resizable | app::Window::NoTitleBar, Vec2(10, 20));
    window->SetSize(Vec2(100, 50));
    ASSERT_EQ(Vec2(100, 50), window->GetSize());
    const struct
    {
        Vec2 point;
        // The sum of the edges that are hit. The rows show 1 for the top, 2 for the bottom, 4 for
        // the left and 8 for the right, so the top left corner is 5 and the bottom right one 10. A
        // zone reaches 4.5 units to either side of the middle line, from 12 to 16.5 on the left,
        // but not beyond the window's outer edge: 9.9 gives 0.
        int edges;
    } rows[] = {
        {{10, 50}, 4},    {{16.5f, 50}, 4}, {{16.6f, 50}, 0}, {{111.5f, 50}, 8}, {{111.4f, 50}, 0},
        {{118, 50}, 8},   {{60, 20}, 1},    {{60, 26.5f}, 1}, {{60, 26.6f}, 0},  {{60, 71.5f}, 2},
        {{60, 71.4f}, 0}, {{60, 78}, 2},    {{12, 22}, 5},    {{116, 22}, 9},    {{12, 76}, 6},
        {{116, 76}, 10},  {{9.9f, 50}, 0},  {{60, 78.1f}, 0}, {{60, 50}, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.edges, window->HitResizeEdge(row.point))
            << row.point.x << ", " << row.point.y;

    // Both side zones at once: left wins.
    window->SetSize(Vec2(4, 50));
    // With a content 4 wide the middle lines are at x 12 and 20, and x 16 is 4 units from both.
    EXPECT_EQ(app::Window::LeftEdge, window->HitResizeEdge(Vec2(16, 50)));

    // The same shape without the Resizable flag: even a point in the corner gives no edge.
    const app::WindowPtr fixed = Add(app::Window::NoTitleBar, Vec2(10, 20));
    fixed->SetMinSize(Vec2(100, 50));
    fixed->SetSize(Vec2(100, 50));
    EXPECT_EQ(0, fixed->HitResizeEdge(Vec2(12, 22)));
}

// A drag starting on a window never reaches what lies below; only a left one moves it, and a
// zone resizes with any button.
TEST_F(WindowTest, DragsMoveResizeOrAreOnlyConsumed)
{
    // The values index placeNames below, so both lists must keep the same order.
    enum Place
    {
        kTitle,
        kBody,
        kZone,
        kOutside,
    };
    const char* const placeNames[] = {"title", "body", "zone", "outside"};
    const struct
    {
        int key;
        Place place;
        int flags;
        // Whether the start of the drag was consumed, and whether position and size differ
        // afterwards.
        bool handled, moved, resized;
    } rows[] = {
        {input::Key::MOUSE_LEFT, kTitle, 0, true, true, false},
        {input::Key::MOUSE_LEFT, kBody, 0, true, true, false},
        {input::Key::MOUSE_LEFT, kZone, 0, true, true, false},
        {input::Key::MOUSE_LEFT, kOutside, 0, false, false, false},
        {input::Key::MOUSE_LEFT, kTitle, 4, true, false, false},
        {input::Key::MOUSE_LEFT, kBody, 4, true, false, false},
        {input::Key::MOUSE_LEFT, kOutside, 4, false, false, false},
        {input::Key::MOUSE_LEFT, kTitle, 8, true, true, false},
        {input::Key::MOUSE_LEFT, kZone, 8, true, false, true},
        {input::Key::MOUSE_LEFT, kOutside, 8, false, false, false},
        {input::Key::MOUSE_RIGHT, kTitle, 0, true, false, false},
        {input::Key::MOUSE_RIGHT, kBody, 0, true, false, false},
        {input::Key::MOUSE_RIGHT, kZone, 0, true, false, false},
        {input::Key::MOUSE_RIGHT, kOutside, 0, false, false, false},
        {input::Key::MOUSE_RIGHT, kBody, 4, true, false, false},
        {input::Key::MOUSE_RIGHT, kBody, 8, true, false, false},
        {input::Key::MOUSE_RIGHT, kZone, 8, true, false, true},
    };
    // Each row gets a window of its own and takes it out again at the end, so no move or size
    // carries over.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.key) + " " + placeNames[row.place] + " " +
                     std::to_string(row.flags));
        const app::WindowPtr window = Add(row.flags, Vec2(50, 40));
        const gui::ComponentPtr body(new gui::Component(gui::LayoutPtr()));
        body->SetMinSize(Vec2(120, 60));
        window->AddChild(body);
        // Title bar and body get their places from the layout, so it has to run before points on
        // them are worked out.
        window->ValidateLayout();
        const Vec2 corner = OuterCorner(*window);
        const Vec2 outer = window->GetOuterSize();
        Vec2 start;
        switch (row.place)
        {
        case kTitle:
            start = Centre(*window->GetTitleBar()->GetTitleField());
            break;
        case kBody:
            start = Centre(*body);
            break;
        case kZone:
            // 2 units inside the right edge, the middle of the 4-unit border, and halfway down to
            // keep clear of the corners.
            start = corner + Vec2(outer.x - 2, outer.y / 2);
            break;
        case kOutside:
            // 20 units to the right of the window, so neither the window nor its zones are hit.
            start = corner + Vec2(outer.x + 20, 0);
            break;
        }
        const Vec2 position = window->GetPosition();
        const Vec2 size = window->GetSize();
        const Vec2 delta(10, 5);
        // The events carry the start of the drag, the movement of this step and the pointer's
        // present place; the first one has not moved yet.
        const input::DragEvent begin(start, Vec2(), start, row.key);
        window->OnDragStart(begin);
        const input::DragEvent drag(start, delta, start + delta, row.key);
        // Sent also when the start was refused. A window that did not take the drag must ignore
        // what follows, which the rows for "outside" check.
        window->OnDrag(drag);
        window->OnDragEnd(input::DragEvent(start, Vec2(), start + delta, row.key));
        EXPECT_EQ(row.handled, begin.handled);
        EXPECT_EQ(row.moved, window->GetPosition() != position);
        EXPECT_EQ(row.resized, window->GetSize() != size);
        if (row.moved)
        {
            // A move takes over the whole delta: (50, 40) becomes (60, 45).
            EXPECT_EQ(position + delta, window->GetPosition());
        }
        if (row.resized)
        {
            // The right edge follows only the horizontal part of the delta; the 5 units downwards
            // are dropped.
            EXPECT_EQ(size + Vec2(10, 0), window->GetSize());
        }
        m_parent->RemoveChild(gui::ComponentPtr(window.Get()));
    }
}

// The edge opposite the dragged one stays, by the size the window really gained.
TEST_F(WindowTest, ResizingKeepsTheOppositeEdge)
{
    const struct
    {
        Vec2 start;
        Vec2 delta;
        Vec2 size;
    } rows[] = {
        // Left edge at the minimum width, dragged right: nothing moves.
        {{52, 70}, {10, 0}, {100, 50}},  {{52, 70}, {-10, 0}, {110, 50}},
        {{100, 42}, {0, -6}, {100, 56}}, {{100, 42}, {0, 6}, {100, 50}},
        {{156, 96}, {7, 3}, {107, 53}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.delta.x) + ", " + std::to_string(row.delta.y));
        const app::WindowPtr window =
            Add(app::Window::Resizable | app::Window::NoTitleBar, Vec2(50, 40));
        // The minimum equals the starting size, so an edge can be pulled outwards but not pushed
        // inwards.
        window->SetMinSize(Vec2(100, 50));
        window->SetSize(Vec2(100, 50));
        // (50, 40) plus the outer size of 108 x 58 is (158, 98).
        const Vec2 farCorner = window->GetPosition() + window->GetOuterSize();
        const input::DragEvent begin(row.start, Vec2(), row.start, input::Key::MOUSE_LEFT);
        window->OnDragStart(begin);
        ASSERT_TRUE(begin.handled);
        window->OnDrag(
            input::DragEvent(row.start, row.delta, row.start + row.delta, input::Key::MOUSE_LEFT));
        EXPECT_EQ(row.size, window->GetSize());
        // What the window really gained, which is zero where the minimum stopped the drag.
        const Vec2 grown = window->GetSize() - Vec2(100, 50);
        const Vec2 position = window->GetPosition();
        // Tells the rows by their starting point: x 52 is on the left edge and y 42 on the top
        // one, while (156, 96) is the bottom right corner. For the left edge pulled by -10 the
        // window moves to x 40 and is 118 wide outside, so its right side stays at 158.
        if (row.start.x < 60 || row.start.y < 50)
        {
            // The dragged edge is the left or the top one: the far corner stays.
            EXPECT_EQ(farCorner, position + window->GetOuterSize());
        }
        else
        {
            // Dragged at the bottom right corner, the window stays in place and its far corner
            // moves from (158, 98) to (165, 101).
            EXPECT_EQ(Vec2(50, 40), position);
            EXPECT_EQ(farCorner + grown, position + window->GetOuterSize());
        }
        window->OnDragEnd(
            input::DragEvent(row.start, Vec2(), row.start + row.delta, input::Key::MOUSE_LEFT));
        m_parent->RemoveChild(gui::ComponentPtr(window.Get()));
    }
}

// 32 units stay on the screen across; the top stays between the screen's top and 32 units
// above its bottom, also on a screen lower than that.
TEST_F(WindowTest, EveryUpdateKeepsTheWindowReachable)
{
    const struct
    {
        int screenHeight;
        Vec2 from;
        // The outer width is 200, so x runs from 32 - 200 = -168 to 800 - 32 = 768. On the screen
        // 600 high the top runs from 0 to 568. On the one 20 high, 32 above the bottom is -12, and
        // the range turns into -12 to 0: -50 becomes -12, 10 becomes 0 and -5 stays.
        Vec2 to;
    } rows[] = {
        {600, {-300, 100}, {-168, 100}}, {600, {900, 100}, {768, 100}},
        {600, {100, -50}, {100, 0}},     {600, {100, 700}, {100, 568}},
        {600, {-168, 568}, {-168, 568}}, {20, {100, -50}, {100, -12}},
        {20, {100, 10}, {100, 0}},       {20, {100, -5}, {100, -5}},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(std::to_string(row.from.x) + ", " + std::to_string(row.from.y));
        // The GUI asks the source for the size, so it is enough to change the record before the
        // window updates.
        SetScreen(800, row.screenHeight);
        const app::WindowPtr window = Add(app::Window::NoTitleBar, row.from);
        window->SetMinSize(Vec2(192, 40));
        window->SetSize(Vec2(192, 40));
        // Makes sure of the width the limits in the table are worked out from.
        ASSERT_EQ(200, window->GetOuterSize().x);
        // The correction happens in Update itself and needs no deferred phase.
        window->Update(0.01f);
        EXPECT_EQ(row.to, window->GetPosition());
        m_parent->RemoveChild(gui::ComponentPtr(window.Get()));
    }
}

// The first move takes a window opened in a menu into its drag parent at the same place on
// the screen, on top; later ones only bring it to the top again.
TEST_F(WindowTest, TheFirstMoveTearsTheWindowOffItsMenu)
{
    const gui::ComponentPtr menu(new gui::Component(gui::LayoutPtr()));
    // The border shifts the menu's content by 3 units: 100 + 3 + 7 and 50 + 3 + 9 give the corner
    // (110, 62) checked below.
    menu->SetBorder(gui::BorderPtr(new gui::SimpleBorder(3, kWhite)));
    menu->SetPosition(Vec2(100, 50));
    m_parent->AddChild(menu);
    const gui::ComponentPtr layer(new gui::Component(gui::LayoutPtr()));
    layer->SetPosition(Vec2(20, 30));
    m_parent->AddChild(layer);
    // One child is already in the layer, so being the last one there means something.
    layer->AddChild(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));

    const app::WindowPtr window(new app::Window("torn", 0));
    menu->AddChild(gui::ComponentPtr(window.Get()));
    window->SetPosition(Vec2(7, 9));
    // Only a weak pointer is handed over; the window does not keep its drag parent alive.
    window->SetDragParent(util::WeakPtr<gui::Component>(layer.Get()));
    const Vec2 onScreen = OuterCorner(*window);
    ASSERT_EQ(Vec2(110, 62), onScreen);

    // Begins and ends a drag without any movement in between, so the tearing off is due to the
    // start alone and the place on the screen has to stay the same. The deferred calls run last,
    // as the change of parent is queued.
    const auto moveStart = [&]
    {
        const Vec2 start = Centre(*window->GetTitleBar());
        const input::DragEvent begin(start, Vec2(), start, input::Key::MOUSE_LEFT);
        window->OnDragStart(begin);
        EXPECT_TRUE(begin.handled);
        window->OnDragEnd(input::DragEvent(start, Vec2(), start, input::Key::MOUSE_LEFT));
        RunDeferred();
    };
    moveStart();
    EXPECT_FALSE(menu->HasChild(gui::ComponentPtr(window.Get())));
    EXPECT_EQ(layer.Get(), window->GetParent().Get());
    EXPECT_EQ(onScreen, OuterCorner(*window));
    EXPECT_EQ(window.Get(), layer->GetChildren().back().Get());

    // Covers the torn window with a new child so that the next move has something to bring it
    // above.
    layer->AddChild(gui::ComponentPtr(new gui::Component(gui::LayoutPtr())));
    moveStart();
    // The first child, the window and the new child: the second move reorders them and does not
    // add the window again.
    EXPECT_EQ(3u, layer->GetChildren().size());
    EXPECT_EQ(window.Get(), layer->GetChildren().back().Get());
    EXPECT_EQ(onScreen, OuterCorner(*window));
}

// Over a zone a resizable window asks for the cursor of its direction and clears the badge;
// off the zones, or dying, it withdraws; a cursor without a picture changes nothing.
TEST_F(WindowTest, TheResizeCursorFollowsThePointerOverTheZones)
{
    app::WindowPtr window = Add(app::Window::Resizable | app::Window::NoTitleBar, Vec2(10, 20));
    window->SetSize(Vec2(100, 50));
    const struct
    {
        Vec2 point;
        const char* direction;
    } rows[] = {
        {{12, 22}, "north-west"}, {{116, 76}, "north-west"}, {{116, 22}, "north-east"},
        {{12, 76}, "north-east"}, {{12, 50}, "west-east"},   {{116, 50}, "west-east"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.direction);
        // A badge is set for each row, or its disappearance could be seen only in the first one.
        gui::GUI::GetInstance()->SetCursorIcon(Cursor("north-west"));
        MoveMouse(row.point);
        // The request is made during Update, from the place where the pointer is then; moving the
        // mouse alone changes nothing.
        window->Update(0.01f);
        const rendering::TextureProxy requested = Requested(window.Get());
        ASSERT_TRUE(rendering::UsableTexture(requested));
        EXPECT_EQ(Cursor(row.direction), requested);
        EXPECT_FALSE(gui::GUI::GetInstance()->GetCursorIcon()) << "the badge goes";
    }

    testsupport::LogCapture log;
    // On the middle line of the top band, which asks for the one picture that SetUp did not write.
    MoveMouse(Vec2(60, 22));
    window->Update(0.01f);
    EXPECT_TRUE(log.Contains("Failed to find resize cursor"));
    // The last row of the table was the right edge, so its cursor is the one that stays requested.
    EXPECT_EQ(Cursor("west-east"), Requested(window.Get())) << "the cursor stays";

    MoveMouse(Vec2(60, 50));
    window->Update(0.01f);
    EXPECT_FALSE(Requested(window.Get()));

    MoveMouse(Vec2(12, 50));
    window->Update(0.01f);
    ASSERT_TRUE(Requested(window.Get()));
    // The address is remembered as a mere key. It is not followed after the window is gone, only
    // compared with the owners of the requests.
    const void* gone = window.Get();
    m_parent->RemoveChild(gui::ComponentPtr(window.Get()));
    // Together with RemoveChild this drops the last reference, and the window's end has to
    // withdraw its request.
    window = app::WindowPtr();
    EXPECT_FALSE(Requested(gone));
}

// A click raises a window only when no child took it, with a mouse button, over the window;
// raised, it is its parent's last child after the deferred phase and hears input first.
TEST_F(WindowTest, AClickNoChildTookRaisesTheWindow)
{
    // Declared before the windows, which write to it, so it is destroyed after them.
    std::vector<String> heard;
    const util::SharedPtr<HearingWindow> a(new HearingWindow("a", &heard));
    const util::SharedPtr<HearingWindow> b(new HearingWindow("b", &heard));
    const gui::ComponentPtr taker(new ClickTaker);
    a->AddChild(taker);
    m_parent->AddChild(gui::ComponentPtr(a.Get()));
    m_parent->AddChild(gui::ComponentPtr(b.Get()));
    RunDeferred();
    // Reads the parent's list anew on each call, as raising changes it.
    const auto last = [&] { return m_parent->GetChildren().back().Get(); };
    const Vec2 onBody = OuterCorner(*a) + Vec2(2, 2);

    // The hover state is set by hand because the click goes straight to the window and not through
    // the GUI that would keep it up to date.
    a->SetHovered(true);
    const input::ClickEvent taken(Centre(*taker), input::Key::MOUSE_LEFT, 1);
    a->OnClick(taken);
    RunDeferred();
    EXPECT_EQ(b.Get(), last()) << "a child took the click";

    // The same place as the successful click below, so that only the key makes the difference.
    const input::ClickEvent wheel(onBody, kWheelUp, 1);
    a->OnClick(wheel);
    RunDeferred();
    EXPECT_FALSE(wheel.handled);
    EXPECT_EQ(b.Get(), last()) << "a wheel key";

    a->SetHovered(false);
    a->OnClick(input::ClickEvent(onBody, input::Key::MOUSE_LEFT, 1));
    RunDeferred();
    EXPECT_EQ(b.Get(), last()) << "not hovered";

    a->SetHovered(true);
    // The middle button serves as well as the left one.
    const input::ClickEvent click(onBody, input::Key::MOUSE_MIDDLE, 1);
    a->OnClick(click);
    EXPECT_TRUE(click.handled);
    // The click is handled at once, but the order of the children changes only with the deferred
    // calls.
    EXPECT_EQ(b.Get(), last()) << "queued";
    RunDeferred();
    EXPECT_EQ(a.Get(), last());
    // The parent passes the key to its last child first. Both windows note it, so the order of the
    // names is the order of hearing.
    m_parent->OnKey(input::KeyEvent('k', 'k', true, Vec2()));
    EXPECT_EQ((std::vector<String>{"a", "b"}), heard);
}

TEST_F(WindowTest, ASideTitleBarStandsLeftWithAColumnOfButtonsAndNoTitle)
{
    for (const bool side : {false, true})
    {
        SCOPED_TRACE(side ? "side" : "top");
        const app::WindowPtr window =
            Add(side ? app::Window::SideTitleBar : 0, Vec2(20, 20), "Named");
        window->AddCloseButton();
        // A second button is needed to see in which direction they line up; it has no callback
        // since it is not pressed.
        window->AddTitleBarButton("gui/close", util::CallbackPtr(), "");
        const gui::ComponentPtr body(new gui::Component(gui::LayoutPtr()));
        body->SetMinSize(Vec2(50, 40));
        window->AddChild(body);
        window->ValidateLayout();
        const app::TitleBar& bar = *window->GetTitleBar();
        EXPECT_EQ(side, bar.IsVertical());
        // The title can be asked for even from a side bar, which has no title field among its
        // children.
        EXPECT_EQ("Named", window->GetTitle());
        const gui::ComponentList& buttons = bar.GetButtons()->GetChildren();
        ASSERT_EQ(2u, buttons.size());
        const Vec2 first = OuterCorner(*buttons[0]), second = OuterCorner(*buttons[1]);
        const Vec2 barCorner = OuterCorner(bar), bodyCorner = OuterCorner(*body);
        if (side)
        {
            // Only the buttons are shown here; with a bar on top the title field comes before
            // them.
            EXPECT_EQ(gui::ComponentList{bar.GetButtons()}, bar.GetChildren());
            EXPECT_EQ(first.x, second.x);
            // The second button begins where the first one ends, without a gap. For a bar on top
            // the same holds across.
            EXPECT_EQ(first.y + buttons[0]->GetOuterSize().y, second.y);
            EXPECT_EQ(barCorner.y, bodyCorner.y);
            // The body starts at the right end of the bar and, by the line above, at the same
            // height.
            EXPECT_EQ(barCorner.x + bar.GetOuterSize().x, bodyCorner.x);
        }
        else
        {
            EXPECT_EQ((gui::ComponentList{bar.GetTitleField(), bar.GetButtons()}),
                      bar.GetChildren());
            EXPECT_EQ(first.y, second.y);
            EXPECT_EQ(first.x + buttons[0]->GetOuterSize().x, second.x);
            EXPECT_EQ(barCorner.x, bodyCorner.x);
            EXPECT_EQ(barCorner.y + bar.GetOuterSize().y, bodyCorner.y);
        }
        for (const gui::ComponentPtr& button : buttons)
        {
            const gui::ComponentList& content = button->GetChildren();
            ASSERT_EQ(1u, content.size());
            EXPECT_TRUE(dynamic_cast<gui::Icon*>(content[0].Get()));
            EXPECT_EQ(Vec2(14, 14), content[0]->GetSize());
            EXPECT_FALSE(button->GetTooltip());
        }
    }
}

// The title is edited in place: a click starts, the next one ends; a drag on it moves the
// window unless it is being edited, when it selects.
TEST_F(WindowTest, TheTitleIsEditedByClicksAndDraggedWhenNotEditing)
{
    const app::WindowPtr window = Add(0, Vec2(20, 20), "Old");
    window->ValidateLayout();
    gui::TextField& field = *window->GetTitleBar()->GetTitleField();
    // Worked out once for the window at (20, 20), so it lies on the title only while the window
    // stands there.
    const Vec2 onTitle = Centre(field);
    // The click is given to the window, which passes it on to its children. Pointer and hover
    // state are set first, because no GUI is doing that here.
    const auto click = [&]
    {
        MoveMouse(onTitle);
        field.SetHovered(true);
        window->SetHovered(true);
        window->OnClick(input::ClickEvent(onTitle, input::Key::MOUSE_LEFT, 1));
        RunDeferred();
    };
    // A whole drag of 8 units to the left; the same gesture has to move the window in one state
    // and select text in the other.
    const auto drag = [&]
    {
        const input::DragEvent begin(onTitle, Vec2(), onTitle, input::Key::MOUSE_LEFT);
        window->OnDragStart(begin);
        window->OnDrag(
            input::DragEvent(onTitle, Vec2(-8, 0), onTitle - Vec2(8, 0), input::Key::MOUSE_LEFT));
        window->OnDragEnd(
            input::DragEvent(onTitle, Vec2(), onTitle - Vec2(8, 0), input::Key::MOUSE_LEFT));
        RunDeferred();
    };

    EXPECT_FALSE(field.IsEditing());
    drag();
    // 20 - 8 = 12: the field left the drag to the window.
    EXPECT_EQ(Vec2(12, 20), window->GetPosition()) << "moved";
    EXPECT_FALSE(field.IsEditing());

    // Moves the window back under the point that the clicks and drags use.
    window->SetPosition(Vec2(20, 20));
    click();
    ASSERT_TRUE(field.IsEditing());
    drag();
    EXPECT_EQ(Vec2(20, 20), window->GetPosition()) << "selected";
    EXPECT_TRUE(field.IsEditing());
    // With the old title selected, the first letter replaces it; otherwise the letters would be
    // added to "Old".
    field.m_text->SelectAll();
    for (const char letter : String("New"))
        field.m_keys->OnKey(input::KeyEvent(letter, letter, true, onTitle));
    // The second click ends the editing and keeps what was typed.
    click();
    EXPECT_FALSE(field.IsEditing());
    EXPECT_EQ("New", window->GetTitle());
}

TEST_F(WindowTest, WithoutATitleBarItsButtonsExistButAreNeverShown)
{
    const app::WindowPtr window = Add(app::Window::NoTitleBar, Vec2(20, 20), "Hidden");
    window->AddCloseButton();
    // The bar exists even though it is not a child, so code that adds buttons need not ask for the
    // flag first.
    EXPECT_EQ(1u, window->GetTitleBar()->GetButtons()->GetChildren().size());
    EXPECT_FALSE(window->HasChild(window->GetTitleBar()));
    EXPECT_EQ("Hidden", window->GetTitle());
}

TEST_F(WindowTest, TheCloseButtonClosesTheWindow)
{
    const app::WindowPtr window = Add(0, Vec2(20, 20));
    window->AddCloseButton();
    const gui::ComponentPtr button = window->GetTitleBar()->GetButtons()->GetChildren().at(0);
    // IsClosing holds directly after the press; only the removal has to wait for the fade and the
    // deferred calls.
    dynamic_cast<gui::AbstractButton&>(*button).Click();
    EXPECT_TRUE(window->IsClosing());
}

// A bar stretched by a wide body keeps that width when the body goes, until it is reset.
TEST_F(WindowTest, AResetTitleBarShrinksBackToItsContent)
{
    const app::WindowPtr window = Add(0, Vec2(20, 20), "T");
    window->AddCloseButton();
    window->ValidateLayout();
    app::TitleBar& bar = *window->GetTitleBar();
    // The width that the title and the button need by themselves, measured before anything wider
    // is in the window.
    const math::real natural = bar.GetOuterSize().x;
    const gui::ComponentPtr body(new gui::Component(gui::LayoutPtr()));
    body->SetMinSize(Vec2(300, 40));
    window->AddChild(body);
    window->ValidateLayout();
    // The bar takes the width of the body, 300, as the widest thing in the window.
    EXPECT_EQ(300, bar.GetOuterSize().x);
    window->RemoveChild(body);
    window->ValidateLayout();
    // Must come before the layout below, which would otherwise start from the stretched width.
    bar.ResetSize();
    window->DoLayout();
    EXPECT_EQ(natural, bar.GetOuterSize().x);
    EXPECT_EQ(natural, window->GetSize().x);
    window->AddChild(body);
    window->ValidateLayout();
    // The reset is not permanent: a wide body stretches the bar again.
    EXPECT_EQ(300, bar.GetOuterSize().x);
}

TEST_F(WindowTest, APopupMessageIsAWindowWithACloseButtonAndTheText)
{
    const struct
    {
        const char* text;
    } rows[] = {{""}, {"Scene saved"}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        const app::PopupMessage message(row.text);
        EXPECT_EQ(0, message.GetFlags());
        EXPECT_EQ("", message.GetTitle());
        EXPECT_EQ(1u, message.GetTitleBar()->GetButtons()->GetChildren().size());
        const gui::ComponentList& children = message.GetChildren();
        ASSERT_EQ(2u, children.size());
        // The title bar comes first and the text second; the popup check at the end of this test
        // uses the same position.
        EXPECT_EQ(message.GetTitleBar(), children[0]);
        const auto* label = dynamic_cast<const gui::Label*>(children[1].Get());
        ASSERT_TRUE(label);
        EXPECT_EQ(row.text, label->GetText());
        EXPECT_EQ(kWhite, label->GetTextStyle().color);
    }

    // The GUI puts the message into its popup layer at once, with no frame in between.
    GUI().ShowPopupMessage("Hello");
    const gui::ComponentList& popups = GUI().GetPopupLayer()->GetChildren();
    ASSERT_EQ(1u, popups.size());
    const auto* shown = dynamic_cast<const app::PopupMessage*>(popups[0].Get());
    ASSERT_TRUE(shown);
    EXPECT_EQ("Hello", dynamic_cast<const gui::Label&>(*shown->GetChildren().at(1)).GetText());
}

// Drawn faded: white over black at half alpha is half grey, and the renderer's colour is
// white again afterwards. The close cross shows at 14 x 14: bright on its strokes, dark
// between them.
TEST_F(WindowTest, TheWindowIsDrawnWithItsFadeAndTheCloseCross)
{
    m_window.UseGUIProjection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    const app::WindowPtr window = Add(app::Window::NoTitleBar, Vec2(0, 0));
    window->SetMinSize(Vec2(40, 30));
    window->SetSize(Vec2(40, 30));
    // Draws the window as it looks at the given time and returns the red value of one pixel inside
    // it. The fade depends on the clock alone, so the times may also go backwards, as they do
    // below.
    const auto grey = [&](double seconds)
    {
        At(seconds);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.SetColor(kWhite);
        {
            // Undoes the translation at the end of the block, so the next call starts from the
            // same matrix.
            const rendering::MatrixScope matrix;
            // Draw works in local coordinates, where the border starts at (-4, -4); this moves it
            // into the frame.
            glTranslatef(4, 4, 0);
            window->Draw();
        }
        EXPECT_EQ(kWhite, renderer.GetColor());
        // GL counts the rows of a frame from the bottom and the GUI from the top, hence the
        // reversed row.
        return apptest::Frame::Read().Red(20, apptest::kFrameHeight - 1 - 20);
    };
    EXPECT_EQ(255, grey(1));
    // Half of 255 is 127.5; the tolerance leaves room for rounding.
    EXPECT_NEAR(128, grey(0.1), 2);
    EXPECT_EQ(0, grey(0));

    // Created while the clock stands at the start again, so it is invisible until At(1) below.
    const app::WindowPtr closable = Add(0, Vec2(0, 0), "");
    const math::Vec4 black(0, 0, 0, 1);
    // A black border on black leaves the cross as the bright thing around the button.
    closable->SetBorder(gui::BorderPtr(new gui::SimpleBorder(4, black, black)));
    closable->AddCloseButton();
    closable->ValidateLayout();
    const gui::Component& icon =
        *closable->GetTitleBar()->GetButtons()->GetChildren().at(0)->GetChildren().at(0);
    // Drawn so that the icon's corner comes to (20, 20).
    const Vec2 iconAt = ToGUI(icon, Vec2(0, 0)) - ToGUI(*closable, Vec2(0, 0));
    const Vec2 corner(20, 20);
    At(1);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.SetColor(kWhite);
    {
        const rendering::MatrixScope matrix;
        glTranslatef(corner.x - iconAt.x, corner.y - iconAt.y, 0);
        closable->Draw();
    }
    const apptest::Frame frame = apptest::Frame::Read();
    const auto at = [&](int x, int y)
    { return frame.Red(int(corner.x) + x, apptest::kFrameHeight - 1 - (int(corner.y) + y)); };
    // The middle of the 14 x 14 icon, where the two strokes meet; the other points are compared
    // with this brightness.
    const int centre = at(7, 7);
    EXPECT_GT(centre, 200);
    // Four points on the diagonals, mirrored about the icon's middle: 3 and 10 are equally far
    // from 6.5.
    for (const auto& [x, y] :
         {std::pair(3, 3), std::pair(10, 3), std::pair(3, 10), std::pair(10, 10)})
        EXPECT_NEAR(centre, at(x, y), 24) << x << ", " << y << ": on a stroke";
    // The middle of each side, where a cross has no stroke. Together with the points above this
    // tells a cross from a filled square.
    for (const auto& [x, y] :
         {std::pair(7, 1), std::pair(7, 12), std::pair(1, 7), std::pair(12, 7)})
        EXPECT_GT(centre - at(x, y), 60) << x << ", " << y << ": between the strokes";
    // Both states were switched on by this test and would otherwise stay on for the next one.
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

// The GUI root draws the requested cursor centred on the pointer: over a left edge, the
// committed "arrow_west-east" picture, texel for texel where it is opaque.
TEST_F(WindowTest, TheGUIDrawsTheResizeCursorAtThePointer)
{
    gui::GUI& root = *gui::GUI::GetInstance();
    // The screen gets the size of the frame, so that one GUI unit is one pixel and texels can be
    // compared directly.
    SetScreen(apptest::kFrameWidth, apptest::kFrameHeight);
    root.OnScreenResize(apptest::kFrameWidth, apptest::kFrameHeight);
    const app::WindowPtr window =
        Add(app::Window::Resizable | app::Window::NoTitleBar, Vec2(16, 4));
    window->SetSize(Vec2(40, 30));
    // The window's outer edge is at x 16 and the band's middle line at 18; 24 is well between the
    // corners.
    const Vec2 pointer(18, 24);
    const auto draw = [&]
    {
        // Update has to come before the drawing, as it makes or withdraws the request that the GUI
        // root then draws.
        window->Update(0.01f);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        root.Draw();
        return apptest::Frame::Read();
    };
    MoveMouse(pointer);
    const apptest::Frame frame = draw();
    ASSERT_EQ(Cursor("west-east"), Requested(window.Get()));
    const String image = renderingtest::DecodeWithConvert(String(VEXO_SOURCE_DIR) +
                                                          "/data/textures/arrow_west-east.png");
    // 32 x 32 texels of four bytes each; the lookup below depends on this layout.
    ASSERT_EQ(32u * 32u * 4u, image.size());
    const auto texel = [&](int x, int y, int channel)
    { return int(static_cast<unsigned char>(image[size_t((y * 32 + x) * 4 + channel)])); };
    int opaque = 0, matching = 0;
    // The picture is centred, so half of its 32 texels lie on each side: its corner is at (2, 8).
    const Vec2 corner = pointer - Vec2(16, 16);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const int gx = int(corner.x) + x, gy = int(corner.y) + y;
            // Texels that are not fully opaque are blended with what lies below, and those beyond
            // the frame have no pixel; neither can be compared.
            if (texel(x, y, 3) < 255 || gx < 0 || gy < 0 || gx >= apptest::kFrameWidth ||
                gy >= apptest::kFrameHeight)
                continue;
            ++opaque;
            const int red = frame.Red(gx, apptest::kFrameHeight - 1 - gy);
            // Adds 1 for a pixel whose red is within 40 of the picture's.
            matching += std::abs(red - texel(x, y, 0)) <= 40;
        }
    // Without enough texels to compare, the share checked below would mean nothing.
    ASSERT_GT(opaque, 20);
    // Nine of ten have to match, so a few differing pixels do not fail the test, but a shifted or
    // missing picture does.
    EXPECT_GT(matching, opaque * 9 / 10) << matching << " of " << opaque;

    // Inside the content: x 40 and y 20 are further than 4.5 units from each of the middle lines,
    // so the window withdraws its request.
    MoveMouse(Vec2(40, 20));
    const apptest::Frame away = draw();
    EXPECT_FALSE(Requested(window.Get()));
    EXPECT_NE(frame.pixels, away.pixels) << "no cursor of the window's any more";
    root.OnScreenResize(0, 0);
}

// A body that fills itself with pure red, registered once per process.
const char* const kRedBody = "WindowTestRedBody";

// A body that can be recognised in a frame by its colour, to tell whether it was drawn.
class RedBody : public gui::Component
{
public:
    RedBody() : gui::Component(gui::LayoutPtr())
    {
        SetMinSize(Vec2(24, 12));
        SetSize(Vec2(24, 12));
    }
    // The renderer's colour is shared by everything drawn, so the one found here is put back for
    // whatever comes next.
    void DrawComp() override
    {
        rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
        const math::Vec4 before = renderer.GetColor();
        renderer.SetColor(math::Vec4(1, 0, 0, 1));
        renderer.DrawRect(0, 0, GetSize().x, GetSize().y);
        renderer.SetColor(before);
    }
};

// Counts pixels that are clearly red: the limits leave room for small deviations but exclude grey
// and white, whose green and blue are as high as their red.
int CountRed(const apptest::Frame& frame)
{
    int red = 0;
    for (int y = 0; y < apptest::kFrameHeight; ++y)
        for (int x = 0; x < apptest::kFrameWidth; ++x)
        {
            const unsigned char* p = frame.At(x, y);
            // The condition counts as 1 or 0.
            red += p[0] > 200 && p[1] < 40 && p[2] < 40;
        }
    return red;
}

// Counts pixels that are not entirely black, whatever their colour.
int CountLit(const apptest::Frame& frame)
{
    int lit = 0;
    for (int y = 0; y < apptest::kFrameHeight; ++y)
        for (int x = 0; x < apptest::kFrameWidth; ++x)
        {
            const unsigned char* p = frame.At(x, y);
            // The three channels are summed before the comparison, so one lit channel is enough.
            lit += p[0] + p[1] + p[2] > 0;
        }
    return lit;
}

// Shown, the body's red fills its place; minimised, only the title bar is drawn: not one red
// pixel, yet the bar still is.
TEST_F(WindowTest, AMinimizedWidgetDrawsItsTitleBarOnly)
{
    app::WidgetFactory& factory = *app::WidgetFactory::GetInstance();
    // The factory keeps its makers for the whole process and refuses an ID twice, so running this
    // test again must skip the registration.
    if (!factory.HasMaker(kRedBody))
        factory.RegisterMaker(
            kRedBody, [](const app::GroupPtr&) { return gui::ComponentPtr(new RedBody); }, 0);
    m_window.UseGUIProjection();
    const app::WidgetPtr widget = app::Widget::Create("Red", kRedBody, app::GroupPtr());
    widget->ValidateLayout();
    // The widget was created at the start of the clock and would be invisible then; after one
    // second it is fully faded in.
    At(1);
    const auto draw = [&]
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        {
            const rendering::MatrixScope matrix;
            // The title bar's buttons make the window larger than the frame.
            const Vec2 corner = OuterCorner(*widget) - ToGUI(*widget, Vec2(0, 0));
            // The last call acts first on the window: its outer corner goes to the origin, then it
            // is scaled to 0.4, then moved one unit away from the edge.
            glTranslatef(1, 1, 0);
            glScalef(0.4f, 0.4f, 1);
            glTranslatef(-corner.x, -corner.y, 0);
            widget->Draw();
        }
        return apptest::Frame::Read();
    };
    const apptest::Frame shown = draw();
    EXPECT_GE(CountRed(shown), 100) << "the body is drawn";
    // Kept for comparison: without the body the same drawing must light clearly fewer pixels.
    const int shownLit = CountLit(shown);

    widget->Minimize();
    ASSERT_TRUE(widget->IsMinimized());
    // Minimizing changes the window's children and size, so the layout is brought up to date
    // before the drawing reads them.
    widget->ValidateLayout();
    const apptest::Frame minimized = draw();
    EXPECT_EQ(0, CountRed(minimized)) << "no body";
    const int minimizedLit = CountLit(minimized);
    // Tells a minimized window from one that is not drawn at all, which would have no red pixels
    // either.
    EXPECT_GT(minimizedLit, 0) << "the title bar is still drawn";
    EXPECT_GE(shownLit - minimizedLit, 100);

    widget->Restore();
    widget->ValidateLayout();
    EXPECT_GE(CountRed(draw()), 100) << "restored";
    // This fixture does not remove the GUI's widgets when it ends, so the one that Create made is
    // taken out here.
    GUI().RemoveWindow(widget);
}

} // namespace
