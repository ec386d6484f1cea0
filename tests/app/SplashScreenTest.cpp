/*
 * Checks the splash panel's contents, fade, closing and placement by driving it with a fake clock
 * instead of waiting. A test sets the time with At and then runs Frame, which updates the parent
 * and makes the deferred calls. Closing needs both steps: the update or a click asks for the
 * removal, and the deferred calls carry it out. The deferred set, the input and the GUI root are
 * shared by the whole process, so the tests empty or reset them. The last test reads pixels back
 * to show that the fade reaches the screen.
 */
#include "MenuFixture.h"

#include "app/base/Meta.h"
#include "app/widgets/SplashScreen.h"
#include "core/Subsystem.h"
#include "gui/GUI.h"
#include "gui/components/Icon.h"
#include "input/Events.h"
#include "input/Input.h"
#include "input/Key.h"
#include "rendering/GL.h"
#include "rendering/Renderer.h"
#include "support/FakeClock.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using math::Vec2;
using util::String;

// The core made here for its deferred set lives to the process's end without being
// destroyed: at exit it would outlast the trackers its services still report to.
util::SharedPtr<core::Subsystem>* volatile s_keptCore = nullptr;

// Splash screens under a clock that stands still, in a parent of their own; a frame is the
// parent's update followed by the runtime core's deferred calls, as the main loop runs them.
class SplashScreenTest : public apptest::MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Taken by the first test to run; later tests find the pointer set and go on with the same
        // core.
        if (!s_keptCore)
            s_keptCore = new util::SharedPtr<core::Subsystem>(core::Subsystem::GetInstance());
        // A call left over from an earlier test would otherwise run in this test's first frame.
        core::Subsystem::GetInstance()->GetDoLater().Clear();
        // The 1000 ms here is second zero for At, so a panel made before the first At is exactly
        // as old as the seconds given.
        m_clock = std::make_unique<testsupport::FakeClock>(1000);
        m_parent->SetSize(Vec2(400, 300));
    }
    void TearDown() override
    {
        m_clock.reset();
        // The deferred set and the pointer position outlive the fixture, so a pending removal or a
        // mouse left over a panel would carry over into the next test.
        core::Subsystem::GetInstance()->GetDoLater().Clear();
        MoveMouse(Vec2(0, 0));
        MenuTest::TearDown();
    }

    util::SharedPtr<app::SplashScreen> Add(bool autoClose)
    {
        // The caller's pointer keeps the panel alive after the parent drops it, so Shown can still
        // ask about it.
        const util::SharedPtr<app::SplashScreen> splash(new app::SplashScreen(autoClose));
        splash->SetPosition(Vec2(10, 10));
        m_parent->AddChild(gui::ComponentPtr(splash.Get()));
        return splash;
    }
    // Seconds count from the start of the test, not from the last call, so time may also go back.
    // Adding 0.5 rounds to the nearest millisecond before the cast cuts the fraction: 5.001 gives
    // 6001.5 and so 6001, where a product a hair under 5001 would otherwise end at 6000.
    void At(double seconds) { m_clock->Set(uint32_t(1000 + seconds * 1000 + 0.5)); }
    void Frame()
    {
        m_parent->Update(0.01f);
        util::CallbackSet& doLater = core::Subsystem::GetInstance()->GetDoLater();
        doLater.CallAll();
        // Clearing after the calls keeps a request from being made again in the next frame.
        doLater.Clear();
    }
    bool Shown(const util::SharedPtr<app::SplashScreen>& splash) const
    {
        return m_parent->HasChild(gui::ComponentPtr(splash.Get()));
    }
    static void MoveMouse(const Vec2& point)
    {
        input::Input::GetInstance()->OnMouseMove(input::MouseMoveEvent(point, Vec2()));
    }
    // A left click at the point, with the pointer there and the panel hovered as the GUI's
    // hover pass leaves it.
    static void ClickAt(app::SplashScreen& splash, const Vec2& point)
    {
        MoveMouse(point);
        // The flag comes from the panel's own bounds, so a point outside leaves it unhovered. It
        // must be set before OnClick, as no hover pass runs here.
        splash.SetHovered(splash.Contains(point));
        splash.OnClick(input::ClickEvent(point, input::Key::MOUSE_LEFT, 1));
    }

    std::unique_ptr<testsupport::FakeClock> m_clock;
    gui::ComponentPtr m_parent{new gui::Component(gui::LayoutPtr())};
};

TEST_F(SplashScreenTest, ThePanelStacksTheLogosAndTheVersion)
{
    const util::SharedPtr<app::SplashScreen> splash = Add(true);
    const gui::ComponentList& children = splash->GetChildren();
    ASSERT_EQ(4u, children.size());
    EXPECT_EQ(Vec2(192, 144), children[0]->GetSize());
    EXPECT_EQ("v5.28", Text(*children[1]));
    EXPECT_EQ(Vec2(124, 32), children[2]->GetSize());
    EXPECT_EQ("", Text(*children[3]));
    EXPECT_TRUE(dynamic_cast<gui::Icon*>(children[0].Get()));
    EXPECT_TRUE(dynamic_cast<gui::Icon*>(children[2].Get()));
    // One column, each entry centred across it.
    for (size_t i = 1; i < children.size(); ++i)
    {
        EXPECT_EQ(children[i - 1]->GetPosition().y + children[i - 1]->GetOuterSize().y,
                  children[i]->GetPosition().y);
        EXPECT_FLOAT_EQ(splash->GetSize().x / 2,
                        children[i]->GetPosition().x + children[i]->GetOuterSize().x / 2);
    }
}

TEST_F(SplashScreenTest, TheFadeFollowsTheClock)
{
    // Both ramps last half a second: 0.25 is halfway up, and 4.75 is halfway down between 4.5 and
    // 5. The panel that does not close itself shares the rise and then stays at 1. Neither panel
    // has a parent or gets an update, so the factor has to come from the clock alone.
    const struct
    {
        double seconds;
        math::real autoClosing;
        math::real about;
    } rows[] = {
        {0, 0, 0},   {0.25, 0.5, 0.5}, {0.5, 1, 1}, {2, 1, 1},
        {4.5, 1, 1}, {4.75, 0.5, 1},   {5, 0, 1},   {60, 0, 1},
    };
    const util::SharedPtr<app::SplashScreen> splash(new app::SplashScreen(true));
    const util::SharedPtr<app::SplashScreen> about(new app::SplashScreen(false));
    for (const auto& row : rows)
    {
        At(row.seconds);
        EXPECT_FLOAT_EQ(row.autoClosing, splash->GetFadeFactor()) << row.seconds;
        EXPECT_FLOAT_EQ(row.about, about->GetFadeFactor()) << row.seconds;
    }
}

TEST_F(SplashScreenTest, TheTimeoutRemovesItInTheFirstFrameAfterFiveSeconds)
{
    const util::SharedPtr<app::SplashScreen> splash = Add(true);
    const util::SharedPtr<app::SplashScreen> about = Add(false);
    // At exactly 5000 ms of age the panel must still be there; one millisecond more passes the
    // limit.
    At(5);
    Frame();
    EXPECT_TRUE(Shown(splash));
    At(5.001);
    m_parent->Update(0.01f);
    EXPECT_TRUE(Shown(splash)) << "removed only by the deferred calls";
    core::Subsystem::GetInstance()->GetDoLater().CallAll();
    core::Subsystem::GetInstance()->GetDoLater().Clear();
    EXPECT_FALSE(Shown(splash));
    At(3600);
    Frame();
    EXPECT_TRUE(Shown(about));
}

TEST_F(SplashScreenTest, AClickOnThePanelRemovesItThatFrame)
{
    const util::SharedPtr<app::SplashScreen> splash = Add(true);
    At(1);
    const Vec2 inside = splash->GetPosition() + Vec2(20, 20);
    // The panel's corner is at (10, 10), so the inside point is (30, 30), while this one lies near
    // the far corner of the 400 by 300 parent.
    ClickAt(*splash, Vec2(390, 290));
    Frame();
    EXPECT_TRUE(Shown(splash)) << "a click outside";

    // Built here and not through ClickAt, whose event is a temporary, because the handled flag has
    // to be read after the click.
    const input::ClickEvent click(inside, input::Key::MOUSE_LEFT, 1);
    MoveMouse(inside);
    splash->SetHovered(true);
    splash->OnClick(click);
    EXPECT_TRUE(click.handled);
    Frame();
    EXPECT_FALSE(Shown(splash));

    // The click and the timeout in one frame ask twice; the second finds it gone.
    const util::SharedPtr<app::SplashScreen> late = Add(true);
    // The clock stood at 1 s when this panel was made, so it is now six seconds old and past its
    // limit.
    At(7);
    ClickAt(*late, inside);
    Frame();
    EXPECT_FALSE(Shown(late));

    const util::SharedPtr<app::SplashScreen> about = Add(false);
    ClickAt(*about, inside);
    Frame();
    EXPECT_TRUE(Shown(about));
}

TEST_F(SplashScreenTest, ShownCentredOnTheRootEvenWhenLarger)
{
    const gui::ComponentPtr root = gui::GUI::GetInstance()->GetRoot();
    const Vec2 rootSize = root->GetSize();
    for (const Vec2 size : {Vec2(800, 600), Vec2(100, 80)})
    {
        // The second root is smaller than the panel, so the centred corner must come out negative
        // there; a position clamped to zero would fail.
        root->SetSize(size);
        app::ShowSplashScreen();
        const gui::ComponentPtr splash = root->GetChildren().back();
        ASSERT_TRUE(dynamic_cast<app::SplashScreen*>(splash.Get()));
        EXPECT_EQ(gui::LookAndFeel::GetInstance()->GetWindowBorder(), splash->GetBorder());
        EXPECT_EQ(size / 2 - splash->GetOuterSize() / 2, splash->GetPosition());
        EXPECT_EQ(size.x < 200, splash->GetPosition().x < 0);
        EXPECT_EQ(size.y < 200, splash->GetPosition().y < 0);
        root->RemoveChild(splash);
    }
    root->SetSize(rootSize);
}

TEST_F(SplashScreenTest, AboutIsTheBodyOfTheAboutWindow)
{
    const app::WidgetPtr about =
        app::Widget::CreateTranslated("AboutTitle", "About", app::GroupPtr());
    auto* body = dynamic_cast<app::SplashScreen*>(about->GetBody().Get());
    ASSERT_TRUE(body);
    // A self-closing panel would have faded to 0 long before this, so a factor of 1 shows that the
    // window's body is the staying kind.
    At(60);
    EXPECT_FLOAT_EQ(1, body->GetFadeFactor());
}

// A white letter of the product's name drawn over black: half as bright a quarter second in,
// the renderer's colour as it was after.
TEST_F(SplashScreenTest, AQuarterSecondInItIsDrawnAtHalfAlpha)
{
    m_window.UseGUIProjection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    // Over black, this blending leaves white times alpha, so the red value read back measures the
    // fade directly.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const util::SharedPtr<app::SplashScreen> splash(new app::SplashScreen(true));
    rendering::Renderer& renderer = *rendering::Renderer::GetInstance();
    // The top-left cell of the big V, 30 pixels right of and 79 below the picture's corner.
    const auto letter = [&](double seconds)
    {
        At(seconds);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        renderer.SetColor(math::Vec4(1, 1, 1, 1));
        {
            const rendering::MatrixScope matrix;
            // The shift moves the row 79 below the corner up to row 29 of the frame. Frame rows
            // count from the bottom, hence the subtraction in the read.
            glTranslatef(0, -50, 0);
            splash->Draw();
        }
        EXPECT_EQ(math::Vec4(1, 1, 1, 1), renderer.GetColor());
        return apptest::Frame::Read().Red(30, apptest::kFrameHeight - 1 - 29);
    };
    const int full = letter(1);
    EXPECT_GT(full, 240);
    // The clock steps back from 1 s to 0.25 s on the same panel. The margin of 8 levels absorbs
    // rounding in the halving and the blend.
    EXPECT_NEAR(full / 2, letter(0.25), 8);
    EXPECT_EQ(0, letter(6));
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
}

} // namespace
