#include "SubsystemFixture.h"
#include "support/FakeClock.h"
#include "support/FakeVideo.h"

#include "core/ExitSignals.h"
#include "input/Events.h"
#include "input/KeyEvent.h"
#include "physics/Simulation.h"
#include "rendering/Renderer.h"
#include "support/LogCapture.h"
#include "support/SDLVideo.h"
#include "util/FrameTime.h"
#include "util/Profiler.h"
#include "util/Profiler2.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <ctime>
#include <functional>
#include <future>
#include <limits>
#include <optional>
#include <set>
#include <stdexcept>
#include <thread>

// The frame loop on a clock of the test's own: it stands still unless a frame's work or a
// sleep moves it, so every dt, sleep and budget is an exact figure.
namespace
{

using core::Subsystem;
using coretest::String;
using coretest::StringList;
using testsupport::FakeVideo;

const uint32_t kStart = 1000;

// Frame counts in the scopes the loop opens; the services' own scopes are left out.
const std::set<String> kPhaseScopes = {"EntEvents",
                                       "Events",
                                       "Tidying up",
                                       "Parser::Update",
                                       "Interp::Update",
                                       "Flushing",
                                       "g_polyMngr->Flush()",
                                       "g_texMngr->Flush()",
                                       "Update",
                                       "Sim",
                                       "PhysEvents::Flush",
                                       "GUI",
                                       "DoLater",
                                       "Draw",
                                       "Subsystem::Draw",
                                       "SDL_GL_SwapBuffers",
                                       "Profiler2::Update",
                                       "Sleep"};

String Tree(const util::Profiler::Node& node)
{
    String text;
    for (const util::Profiler::Node* child : node.children)
    {
        if (!kPhaseScopes.count(child->name))
            continue;
        if (!text.empty())
            text += ", ";
        text += String(child->name) + " " + std::to_string(child->calls);
        const String inner = Tree(*child);
        if (!inner.empty())
            text += " (" + inner + ")";
    }
    return text;
}

// One whole frame and the next one's events, after which the loop ended.
const char* const kOneFrameTree =
    "EntEvents 2, Events 2, Tidying up 1 (Parser::Update 1, Interp::Update 1, Flushing 1 "
    "(g_polyMngr->Flush() 1, g_texMngr->Flush() 1)), Update 1 (Sim 1 (PhysEvents::Flush 1), "
    "GUI 1, DoLater 1), Draw 1 (Subsystem::Draw 1 (SDL_GL_SwapBuffers 1)), Profiler2::Update 1, "
    "Sleep 1";

class MainLoopTest : public coretest::SubsystemTest
{
protected:
    void SetUp() override
    {
        SubsystemTest::SetUp();
        // The world geometry is made once per process: the simulation stays, emptied.
        physics::Simulation::GetInstance()->Clear();
        renderingtest::ForgetService<util::Profiler>();
        m_clock.emplace(kStart);
        // A busy wait sees the clock move by a millisecond, as a real timer would.
        m_clock->MoveEvery(100000);
        m_clock->TakeSleeps(
            [this]
            {
                if (m_onSleep)
                    m_onSleep();
            });
        testing::internal::CaptureStderr();
        System().CreateWindow(core::WindowParams());
        m_video.calls.clear();
    }
    void TearDown() override
    {
        testing::internal::GetCapturedStderr();
        m_clock.reset();
        m_onSleep = nullptr;
        SubsystemTest::TearDown();
    }

    // Runs the loop with the hook as the frame's entity events (frame numbers from 1), and
    // asks for the exit after the hook of frame `frames` + 1.
    static void RunFrames(int frames, const std::function<void(int)>& eachFrame = nullptr)
    {
        int frame = 0;
        System().SetEntityEvents(
            [&]
            {
                Bound(++frame);
                if (eachFrame)
                    eachFrame(frame);
                if (frame > frames)
                    System().Exit();
            });
        System().Run();
        System().SetEntityEvents(nullptr);
    }

    static void Push(const SDL_Event& event)
    {
        SDL_Event copy = event;
        ASSERT_EQ(0, SDL_PushEvent(&copy)) << SDL_GetError();
    }
    // SDL's event queue, for events that the loop's input update reads.
    static void StartEventQueue()
    {
        ASSERT_TRUE(testsupport::InitSDLVideo()) << SDL_GetError();
        SDL_Event stale;
        while (SDL_PollEvent(&stale))
        {
        }
    }

    static int Swaps(const FakeVideo& video)
    {
        return int(std::count(video.calls.begin(), video.calls.end(), "swapBuffers"));
    }
    // Ends a loop that a failing test would leave running.
    static void Bound(int frame)
    {
        if (frame > 50)
            throw std::runtime_error("the loop did not end");
    }

    // Stands still unless a frame's work or a sleep moves it.
    std::optional<testsupport::FakeClock> m_clock;
    // Runs at each of the loop's sleeps, before the clock moves by it.
    std::function<void()> m_onSleep;
    FakeVideo m_video;
    // The texture manager's flush makes the default texture; no GL is behind the fake window.
    renderingtest::GLRecorder m_gl;
};

TEST_F(MainLoopTest, OneFrameRunsEveryPhaseOnceInItsScope)
{
    testsupport::LogCapture log;
    std::vector<double> frameTimes;
    RunFrames(1,
              [&](int)
              {
                  frameTimes.push_back(g_frameTime);
                  m_clock->Advance(5);
                  m_onSleep = [&] { frameTimes.push_back(g_frameTime); };
              });
    EXPECT_EQ(kOneFrameTree, Tree(*util::Profiler::GetInstance()->GetRoot()));
    EXPECT_EQ(util::Profiler::GetInstance()->GetRoot(),
              util::Profiler::GetInstance()->GetCurrent());
    EXPECT_EQ(1, Swaps(m_video));

    // The frame time is the frame's start, unchanged until the next frame begins.
    const double start = (kStart + 2) / 1000.0;
    EXPECT_EQ((std::vector<double>{start, start, (kStart + 19) / 1000.0}), frameTimes);

    // The precision measurement before the first frame, and the simulation's first dt of
    // 2 ms, which that measurement took: one step of "timeDelta" leaves 8 ms owed ahead.
    const StringList detail = log.Texts({logging::LOG_DETAIL});
    EXPECT_NE(std::find(detail.begin(), detail.end(),
                        "sleep precision=1.0000ms, timer precision: 1.0000ms"),
              detail.end());
    EXPECT_NE(std::find(detail.begin(), detail.end(), "Entering game loop"), detail.end());
    EXPECT_NEAR(-0.008, physics::Simulation::GetInstance()->GetTimeDebt(), 1e-6);
    // Graphics resources go while the context still exists.
    EXPECT_EQ("Destroying GL resources", detail.back());
}

// Sleeps take the frame to 1 / "maxFPS" to the nearest millisecond; "maxFPS" below 1 or NaN
// becomes 1 as a script assignment would make it.
TEST_F(MainLoopTest, SleepHoldsTheFrameRateCap)
{
    const struct
    {
        const char* maxFPS;
        uint32_t work;
        std::vector<uint32_t> sleeps;
        const char* after;
    } cases[] = {
        {"60", 5, {12}, "60"},   {"60", 20, {}, "60"},    {"60", 16, {1}, "60"},
        {"50", 0, {20}, "50"},   {"0", 0, {1000}, "1"},   {"-3", 10, {990}, "1"},
        {"0.5", 10, {990}, "1"}, {"nan", 0, {1000}, "1"},
    };
    for (const auto& c : cases)
    {
        auto* maxFPS = dynamic_cast<script::TAttrib<float>*>(System().FindVariablePtr("maxFPS"));
        ASSERT_NE(nullptr, maxFPS);
        // Script refuses a NaN; native code can still set one.
        if (String(c.maxFPS) == "nan")
            maxFPS->Set(std::numeric_limits<float>::quiet_NaN());
        else
            Run(String("System.maxFPS = ") + c.maxFPS);
        int changes = 0;
        const util::SharedPtr<util::Pointee> owner(new util::Pointee);
        maxFPS->AddCallback(util::CallbackPtr(new util::Callback([&] { ++changes; }, owner.Get())));
        const uint32_t work = c.work;
        RunFrames(1, [this, work](int) { m_clock->Advance(work); });
        // The first sleep is the precision measurement's.
        std::vector<uint32_t> sleeps = {1};
        sleeps.insert(sleeps.end(), c.sleeps.begin(), c.sleeps.end());
        EXPECT_EQ(sleeps, m_clock->Sleeps()) << c.maxFPS << " with " << c.work << " ms";
        EXPECT_EQ(c.after, Run("System.maxFPS")) << c.maxFPS;
        EXPECT_EQ(String(c.after) != c.maxFPS ? 1 : 0, changes) << c.maxFPS;
        TearDown();
        SetUp();
    }
}

// The simulation may spend 1 / "minFPS" of wall time per frame: 0 is no limit, and values that
// cannot be a rate are refused.
TEST_F(MainLoopTest, MinFPSGivesTheSimulationItsBudget)
{
    const struct
    {
        const char* minFPS;
        const char* after;
        double simulated;
    } cases[] = {
        {"10", "10", 0.02},       {"0", "0", 0.51}, {"-1", "10", 0.02},
        {"sqrt(-1)", "10", 0.02}, {"1", "1", 0.51},
    };
    for (const auto& c : cases)
    {
        testsupport::LogCapture log;
        Run(String("System.minFPS = ") + c.minFPS);
        EXPECT_EQ(c.after, Run("System.minFPS")) << c.minFPS;
        EXPECT_EQ(String(c.minFPS) != c.after, !log.Texts({logging::LOG_WARNING}).empty())
            << c.minFPS;
        // One step for the first frame's 2 ms; then half a second of work, whose steps fit an
        // unlimited or a 1 s budget, while 0.1 s allows one.
        RunFrames(2, [this](int frame) { m_clock->Advance(frame == 1 ? 500 : 0); });
        EXPECT_NEAR(c.simulated, physics::Simulation::GetTime(), 1e-4) << c.minFPS;
        TearDown();
        SetUp();
    }
}

TEST_F(MainLoopTest, FrameTimeSurvivesTheTickCounterWrap)
{
    m_clock->Set(0xFFFFFFF0u);
    Run("System.minFPS = 0");
    RunFrames(2, [this](int frame) { m_clock->Advance(frame == 1 ? 30 : 0); });
    // One step for the 2 ms before the first frame, three more for its 30 ms of work.
    EXPECT_NEAR(0.04, physics::Simulation::GetTime(), 1e-4);
}

// A quit event handled during "Events" ends the loop at the check that follows, before that
// frame's script update, simulation and drawing.
TEST_F(MainLoopTest, ExitRequestedDuringEventsSkipsTheRestOfTheFrame)
{
    StartEventQueue();
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    System().SetEntityEvents(
        [&]
        {
            Bound(Swaps(m_video));
            if (Swaps(m_video) == 1)
                Push(quit);
        });
    System().Run();
    System().SetEntityEvents(nullptr);
    EXPECT_EQ(1, Swaps(m_video));
    EXPECT_EQ(kOneFrameTree, Tree(*util::Profiler::GetInstance()->GetRoot()));
}

// The trap vetoes a new request and an earlier one; lifting it ends the loop at the next check.
TEST_F(MainLoopTest, TheUsersTrapHoldsTheLoopUntilLifted)
{
    bool trapped = false;
    System().SetExitVeto([&] { return trapped; });
    int frame = 0;
    int lastFrame = 0;
    System().SetEntityEvents(
        [&]
        {
            switch (++frame)
            {
            case 1:
                System().Exit();
                trapped = true;
                break;
            case 3:
                // Vetoed; the request of frame 1 still stands.
                System().Exit();
                break;
            case 5:
                trapped = false;
                break;
            default:
                break;
            }
            lastFrame = frame;
            Bound(frame);
        });
    testsupport::LogCapture log;
    System().Run();
    EXPECT_EQ(5, lastFrame);
    EXPECT_EQ(4, Swaps(m_video));
    EXPECT_TRUE(System().IsExitRequested());
    EXPECT_EQ("Destroying GL resources", log.Texts({logging::LOG_DETAIL}).back());
}

// SIGTERM ends the loop at the next check although the user is trapped.
TEST_F(MainLoopTest, AnExitSignalEndsTheLoopDespiteTheTrap)
{
    System().SetExitVeto([] { return true; });
    core::InstallExitSignalHandlers();
    int frames = 0;
    System().SetEntityEvents(
        [&]
        {
            Bound(++frames);
            if (frames == 3)
                std::raise(SIGTERM);
        });
    System().Run();
    // Installing again forgets the signal for the tests that follow.
    core::InstallExitSignalHandlers();
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
    EXPECT_EQ(3, frames);
    EXPECT_EQ(2, Swaps(m_video));
    EXPECT_FALSE(System().IsExitRequested());
}

class Deferred : public util::Pointee
{
public:
    explicit Deferred(StringList& calls, const String& name) : m_calls(calls), m_name(name) {}
    void Call() { m_calls.push_back(m_name); }
    void Throw()
    {
        m_calls.push_back(m_name);
        throw std::runtime_error("deferred failure");
    }

private:
    StringList& m_calls;
    String m_name;
};

// Deferred calls run once, in adding order, after the GUI update; one whose owner died does
// not run, one that throws is logged, and one added by a deferred call runs next frame.
TEST_F(MainLoopTest, DeferredCallsRunOnceAfterTheGUIUpdate)
{
    StringList calls;
    util::SharedPtr<Deferred> first(new Deferred(calls, "first"));
    util::SharedPtr<Deferred> thrower(new Deferred(calls, "throws"));
    util::SharedPtr<Deferred> dead(new Deferred(calls, "dead"));
    util::SharedPtr<Deferred> later(new Deferred(calls, "later"));
    util::CallbackSet& doLater = System().GetDoLater();
    testsupport::LogCapture log;
    RunFrames(3,
              [&](int frame)
              {
                  calls.push_back("frame " + std::to_string(frame));
                  if (frame != 1)
                      return;
                  doLater.Add(util::MakeCallback(&Deferred::Call, first.Get()));
                  doLater.Add(util::MakeCallback(&Deferred::Throw, thrower.Get()));
                  doLater.Add(util::MakeCallback(&Deferred::Call, dead.Get()));
                  doLater.Add(util::CallbackPtr(new util::Callback(
                      [&]
                      {
                          calls.push_back("adds");
                          doLater.Add(util::MakeCallback(&Deferred::Call, later.Get()));
                      },
                      first.Get())));
                  dead = util::SharedPtr<Deferred>();
              });
    EXPECT_EQ((StringList{"frame 1", "first", "throws", "adds", "frame 2", "later", "frame 3",
                          "frame 4"}),
              calls);
    EXPECT_EQ(0u, doLater.GetSize());
    EXPECT_TRUE(log.Contains("Exception caught in CallbackSet::CallAll: deferred failure"));
}

// A phase that throws ends the loop with its exception, noted with the loop's place; the
// profiler's scopes are closed and the drawing lock is free again.
TEST_F(MainLoopTest, AnExceptionLeavingAPhaseEndsTheLoop)
{
    const char* const phases[] = {"EntEvents", "Draw"};
    for (const char* phase : phases)
    {
        const bool inDraw = String(phase) == "Draw";
        m_video.swapThrows = inDraw;
        testsupport::LogCapture log;
        System().SetEntityEvents(
            [inDraw]
            {
                if (!inDraw)
                    throw std::runtime_error("entity failure");
            });
        EXPECT_THROW(System().Run(), std::runtime_error) << phase;
        System().SetEntityEvents(nullptr);
        const StringList detail = log.Texts({logging::LOG_DETAIL});
        ASSERT_FALSE(detail.empty()) << phase;
        EXPECT_EQ(0u, detail.back().find("Exception passed on at ")) << detail.back();
        EXPECT_NE(String::npos, detail.back().find(": void core::Subsystem::Run()"))
            << detail.back();
        EXPECT_EQ(util::Profiler::GetInstance()->GetRoot(),
                  util::Profiler::GetInstance()->GetCurrent())
            << phase;
        m_video.swapThrows = false;
        TearDown();
        SetUp();
    }

    m_video.swapThrows = true;
    EXPECT_THROW(System().Draw(), std::runtime_error);
    // Another thread can take the lock: the failed drawing left it.
    threads::Mutex& lock = rendering::Renderer::GetInstance()->GetDrawingLock();
    std::promise<void> taken;
    std::thread other(
        [&]
        {
            lock.LockMutex();
            lock.UnlockMutex();
            taken.set_value();
        });
    const bool free =
        taken.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    EXPECT_TRUE(free);
    if (free)
        other.join();
    else
        other.detach();
}

class KeyTaker : public input::InputListener
{
public:
    KeyTaker() : InputListener(100) {}
    void OnKey(const input::KeyEvent& event) override { event.SetHandled(true); }
};

// Keypad minus reaches the tree profiler, and keypad multiply the flat one, only when no
// listener above the runtime core took them.
TEST_F(MainLoopTest, UnhandledKeysReachTheProfilers)
{
    StartEventQueue();
    const auto press = [](SDLKey key)
    {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = key;
        return event;
    };
    util::Profiler2& flat = *util::Profiler2::GetInstance();
    for (const bool taken : {false, true})
    {
        util::SharedPtr<KeyTaker> taker(new KeyTaker);
        if (taken)
            input::Input::GetInstance()->Add(input::InputListenerPtr(taker.Get()));
        const bool flatBefore = flat.IsActive();
        RunFrames(1,
                  [&](int frame)
                  {
                      if (frame == 1)
                      {
                          Push(press(SDLK_KP_MINUS));
                          Push(press(SDLK_KP_MULTIPLY));
                      }
                  });
        EXPECT_EQ(!taken, util::Profiler::GetInstance()->IsActive()) << taken;
        EXPECT_EQ(!taken, flat.IsActive() != flatBefore) << taken;
        if (flat.IsActive() != flatBefore)
            flat.OnKey(SDLK_KP_MULTIPLY, true);
        TearDown();
        SetUp();
    }
}

} // namespace
