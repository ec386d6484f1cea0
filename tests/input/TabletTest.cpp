/*
 * Runs the tablet service against a fake Wintab driver and checks what it logs, what scripts read
 * from it and which pointer and button events come out of the input service. A test describes a
 * Device, has MakeTablet put it behind the fake library, queues packets on the driver and calls
 * Update on the tablet, which reads them. Results come back through getters, script expressions or
 * the journal, a text that grows as events arrive and that tests empty between steps. Driver() may
 * be used only after MakeTablet, because no fake driver exists before it.
 */
#include "ServiceFixture.h"

#include "input/Tablet.h"
#include "support/FakeWintab.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using testsupport::FakeWintab;
using testsupport::LogCapture;
using Device = FakeWintab::Device;

// The window the pen maps into, and the GUI's scale.
class Window : public input::InputEnvironment
{
public:
    // Packets count y upwards from the bottom while the pointer counts downwards, so a packet's y
    // becomes 600 - 1 - y. A pen at y 599 is in row 0, which is why many tests queue 599.
    int GetWindowHeight() const override { return 600; }
    bool IsFullScreen() const override { return fullScreen; }
    math::real GetScale() const override { return scale; }

    // Tests change these two through TheWindow() in the middle of a run; the getters read them at
    // each call, so a change holds from the next Update on.
    bool fullScreen = true;
    math::real scale = 1;
};

// Results are compared as the text a script would produce, so a boolean reads "true" or "false"
// and a pressure "0.5".
util::String Script(const util::String& code)
{
    return script::Parser::GetInstance()->ExecuteToString(code);
}

// Puts the level number before each text, one entry a line. A single string comparison then checks
// level, wording, number and order of the entries, and an empty string means nothing was logged.
std::string Describe(const std::vector<LogCapture::Entry>& entries)
{
    std::string text;
    for (const LogCapture::Entry& entry : entries)
        text += std::to_string(entry.level) + " " + entry.text + "\n";
    return text;
}

// Each test makes the tablet service afresh on a fake driver of its own, in a full-screen
// window 600 pixels high.
class TabletTest : public fixture::ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        // A new window for each test brings fullScreen and scale back to their defaults, so a
        // change made by one test does not reach the next.
        m_window = new Window();
        input::InputEnvironment::Install(m_window);
    }
    void TearDown() override
    {
        // The fake goes before the base fixture is torn down, the reverse of the order in which
        // the two were set up.
        m_driver.reset();
        ServiceTest::TearDown();
    }

    input::Tablet& MakeTablet(Device device = Device())
    {
        // Destroys the old fake before the new one is constructed. Assigning the result of
        // make_unique alone would construct the second while the first still exists.
        m_driver.reset();
        m_driver = std::make_unique<FakeWintab>(std::move(device));
        return FakeWintab::MakeTablet();
    }
    FakeWintab& Driver() { return *m_driver; }
    Window& TheWindow() { return *m_window; }

private:
    util::SharedPtr<Window> m_window;
    std::unique_ptr<FakeWintab> m_driver;
};

TEST_F(TabletTest, WithoutTheLibraryThereIsNoTablet)
{
    // Releasing first makes GetInstance construct a tablet again below, at a time when the capture
    // is already listening to what the constructor logs.
    FakeWintab::ReleaseTablet();
    LogCapture log;
    input::Tablet& tablet = *input::Tablet::GetInstance();
    EXPECT_EQ(Describe(log.Entries()), "16 No tablet found (or Wintab32.dll missing)\n");
    EXPECT_EQ(Script("Tablet.hasTablet"), "false");
    EXPECT_EQ(Script("Tablet.hasPressure"), "false");
    EXPECT_EQ(Script("Tablet.hasOrientation"), "false");
    // With no pressure to report, scripts read the middle value 0.5 and not 0, which would mean a
    // pen that does not press.
    EXPECT_EQ(Script("Tablet.pressure"), "0.5");
    EXPECT_EQ(Script("Tablet.improveClickTolerance"), "true");
    EXPECT_EQ(Script("Tablet.rightClickOverride"), "false");
    // Just made, yet no pen drives the pointer without a tablet.
    EXPECT_FALSE(tablet.IsPenActive());

    log.Clear();
    EXPECT_EQ(tablet.MyMessageHandler(1, 2, -3), 0);
    EXPECT_EQ(Describe(log.Entries()), "16 MyMessageHandler: foo=1, wParam=2, lParam=-3\n");
}

// What a device change does to the default fake device.
Device With(void (*change)(Device&))
{
    // Starting from a default device lets a table row name just what differs, in one expression.
    // The parameter is a plain function pointer, so the lambdas passed here cannot capture
    // anything.
    Device device;
    change(device);
    return device;
}

TEST_F(TabletTest, ConstructionFollowsWhatTheDriverOffers)
{
    const std::string loaded = "16 Wintab32.dll loaded\n";
    const std::string pressure = "16 Tablet pen has normal pressure sensitivity\n";
    const std::string orientation = "16 Tablet pen has orientation\n";
    const std::string acquired = "16 Pen tablet acquired successfully\n";
    const std::string opened = loaded + pressure + acquired;
    const std::string size724 = "16 Wintab buffer size set to 724\n";
    // Four entry points are required: without WTInfoA, WTOpenA, WTClose or WTPacketsGet there is
    // no tablet and no log line. WTQueueSizeSet is optional, and its absence costs a warning only.
    // When WTOpenA fails, the pressure and orientation already logged are reported as absent
    // afterwards. A maximum pressure of 0 still counts as having pressure.
    const struct
    {
        const char* name;
        Device device;
        std::string log;
        bool tablet;
        bool pressure;
        bool orientation;
        // Sizes are offered from 724 downwards in steps of one until the driver takes one. A limit
        // of 700 therefore needs 724 - 700 + 1 = 25 tries, and a driver that takes none is asked
        // 724 times.
        int queueSizesTried;
    } cases[] = {
        {"maximum pressure 1023", Device(), opened + size724, true, true, false, 1},
        {"orientation only",
         With([](Device& d) { d.pressureAxis = false, d.orientationAxes = true; }),
         loaded + orientation + acquired + size724, true, false, true, 1},
        {"maximum pressure 0", With([](Device& d) { d.maxPressure = 0; }), opened + size724, true,
         true, false, 1},
        {"WTOpenA fails", With([](Device& d) { d.orientationAxes = true, d.opens = false; }),
         loaded + pressure + orientation + "16 Failed to open device context\n", false, false,
         false, 0},
        {"no library", With([](Device& d) { d.loads = false; }),
         "16 No tablet found (or Wintab32.dll missing)\n", false, false, false, 0},
        {"WTInfoA missing", With([](Device& d) { d.missing = {"WTInfoA"}; }), "", false, false,
         false, 0},
        {"WTOpenA missing", With([](Device& d) { d.missing = {"WTOpenA"}; }), "", false, false,
         false, 0},
        {"WTClose missing", With([](Device& d) { d.missing = {"WTClose"}; }), "", false, false,
         false, 0},
        {"WTPacketsGet missing", With([](Device& d) { d.missing = {"WTPacketsGet"}; }), "", false,
         false, false, 0},
        {"WTQueueSizeSet missing", With([](Device& d) { d.missing = {"WTQueueSizeSet"}; }),
         opened + "1 WTQueueSizeSet unavailable\n", true, true, false, 0},
        {"queue of 700", With([](Device& d) { d.largestQueue = 700; }),
         opened + "16 Wintab buffer size set to 700\n", true, true, false, 25},
        {"no queue size accepted", With([](Device& d) { d.largestQueue = 0; }),
         opened + "1 Wintab accepted no buffer size from 724 down to 1; the driver's own size "
                  "stays\n",
         true, true, false, 724},
    };
    for (const auto& row : cases)
    {
        // The tablet of an earlier row or test has to go before the capture starts, so that the
        // log holds the texts of this row's construction alone.
        FakeWintab::ReleaseTablet();
        LogCapture log;
        input::Tablet& tablet = MakeTablet(row.device);
        EXPECT_EQ(Describe(log.Entries()), row.log) << row.name;
        // Holds for the "no library" row too: the fake notes the requested name even when loading
        // is set to fail.
        EXPECT_EQ(Driver().m_loadedName, "Wintab32.dll") << row.name;
        EXPECT_EQ(tablet.HasTablet(), row.tablet) << row.name;
        EXPECT_EQ(tablet.HasPressure(), row.pressure) << row.name;
        EXPECT_EQ(tablet.HasOrientation(), row.orientation) << row.name;
        EXPECT_EQ(Script("Tablet.pressure"), "0.5") << row.name;
        EXPECT_EQ(Driver().m_queueSizesTried, row.queueSizesTried) << row.name;
        if (Driver().m_opened)
        {
            const input::wintab::LogContext& context = Driver().m_openedWith;
            EXPECT_EQ(context.packetData, 0x15A0u) << row.name;
            EXPECT_EQ(context.packetMode, 0u) << row.name;
            EXPECT_STREQ(context.name, "Fake system context") << row.name;
            EXPECT_EQ(context.outputExtent[0], 1280) << row.name;
            EXPECT_EQ(Driver().m_enable, 1) << row.name;
        }
        // Only an open context is read.
        tablet.Update();
        // The queue is empty here, so an open tablet asks once, gets nothing and stops.
        EXPECT_EQ(Driver().m_asked.size(), row.tablet ? 1u : 0u) << row.name;

        FakeWintab::ReleaseTablet();
        // Closing depends on the context having been opened, releasing the library only on its
        // having been loaded. A row with a missing entry point thus closes nothing and still
        // releases once.
        EXPECT_EQ(Driver().m_closed, Driver().m_opened ? 1 : 0) << row.name;
        EXPECT_EQ(Driver().m_released, row.device.loads ? 1 : 0) << row.name;
    }
}

TEST_F(TabletTest, PressureAndOrientationComeFromThePackets)
{
    input::Tablet& tablet = MakeTablet(Device());
    EXPECT_FLOAT_EQ(tablet.GetPressure(), 0.5f);
    // The order of the rows matters. 512 is divided by the device's maximum of 1023; 2000 exceeds
    // that maximum, reads as 1 and becomes the new maximum, so the following 1000 gives 1000 /
    // 2000 = 0.5 and not 1000 / 1023.
    const struct
    {
        uint32_t pressure;
        float expected;
    } packets[] = {{512, 512 / 1023.0f}, {2000, 1}, {1000, 0.5f}, {0, 0}};
    for (const auto& packet : packets)
    {
        Driver().Queue({2, 0, 599, packet.pressure, {900, -450, 1800}});
        tablet.Update();
        EXPECT_FLOAT_EQ(tablet.GetPressure(), packet.expected) << packet.pressure;
    }
    // The default device announces no orientation, yet the packet's three values are kept as they
    // came, unscaled and with their signs.
    EXPECT_EQ(tablet.GetOrientation().x, 900);
    EXPECT_EQ(tablet.GetOrientation().y, -450);
    EXPECT_EQ(tablet.GetOrientation().z, 1800);
}

TEST_F(TabletTest, PenMovesThePointerInAFullScreenWindow)
{
    input::Tablet& tablet = MakeTablet();
    journal->withMoves = true;
    TheWindow().scale = 2;
    // Positions are divided by the scale of 2: x 10 gives 5 and row 599 gives 299.5. A packet at
    // an unchanged position sends nothing. The third packet sends nothing either, since the window
    // is not full screen, but it is remembered: the last move is (40 - 30) / 2 = 5 and not (40 -
    // 10) / 2 = 15.
    const struct
    {
        bool fullScreen;
        int x;
        int y;
        const char* journal;
    } steps[] = {
        // Screen y 0 is the window's lowest row, 599.
        {true, 10, 0, "m5,299.5@5,299.5"},
        {true, 10, 0, ""},
        {false, 30, 100, ""},
        {true, 40, 100, "m5,0@20,249.5"},
    };
    for (const auto& step : steps)
    {
        TheWindow().fullScreen = step.fullScreen;
        Driver().QueueAt(step.x, step.y);
        tablet.Update();
        EXPECT_EQ(journal->text, step.journal) << step.x << "," << step.y;
        journal->text.clear();
    }
    EXPECT_EQ(fixture::Format(Service().GetMousePos()), "20,249.5");
}

TEST_F(TabletTest, PenMovesDriveADrag)
{
    input::Tablet& tablet = MakeTablet();
    Driver().QueueAt(100, 100);
    tablet.Update();
    // Key 329 is the one that mouse button 1 sends in the button test further down. The event
    // carries the position the pen has just set, 100,499.
    Service().OnKey(input::KeyEvent(329, 0, true, Service().GetMousePos()));
    Driver().QueueAt(120, 100);
    tablet.Update();
    Service().OnKey(input::KeyEvent(329, 0, false, Service().GetMousePos()));
    // The drag starts where the key went down, at 100,499, although it is noticed only when the
    // pen has reached 120,499. The key's release is reported before the end of the drag. Plain
    // moves do not appear because withMoves is left alone here.
    EXPECT_EQ(journal->text, "k329+ ds@100,499 d20,0@120,499 k329- de@120,499");
}

// A listener that asks the tablet while a batch is handled sees the packets in their order.
TEST_F(TabletTest, QueuedPacketsArriveInOrderInBatchesOf16)
{
    input::Tablet& tablet = MakeTablet();
    journal->withMoves = true;
    // Runs inside Update, once for each event sent. If either query took packets from the queue
    // itself, later packets would overtake the one being handled and the journal would be out of
    // order.
    journal->always = [&tablet](const input::GeneralEvent&)
    {
        tablet.IsPenActive();
        tablet.IsPenRecent();
    };
    std::string expected;
    // The pen starts at 0,0 and advances one pixel per packet, so the text begins "m1,0@1,0
    // m1,0@2,0". Two packets merged into one move would show up as m2.
    for (int x = 1; x <= 40; ++x)
    {
        Driver().QueueAt(x, 599);
        expected += (x > 1 ? " m1,0@" : "m1,0@") + std::to_string(x) + ",0";
    }
    tablet.Update();
    EXPECT_EQ(journal->text, expected);
    // Reading ends with a request that returns nothing, not with a short batch: 40 packets come as
    // 16 + 16 + 8, and a fourth request gives 0.
    EXPECT_EQ(Driver().m_asked, std::vector<int>({16, 16, 16, 16}));
    EXPECT_EQ(Driver().m_given, std::vector<int>({16, 16, 8, 0}));
}

TEST_F(TabletTest, SideButtonAndTipActAsTheRightButton)
{
    input::Tablet& tablet = MakeTablet();
    Script("Tablet.rightClickOverride = true");
    // Each step's packets are read in one Update; the pen stays put. The right button's
    // releases are clicks of one sequence.
    const struct
    {
        const char* action;
        // The right button is down while the side button is held and the packet before the newest
        // had pressure. In "touch" the newest packet is 300 but the one before it is 0, so nothing
        // happens until another 300 arrives. Lifting works the same way: the first 0 changes
        // nothing, the second releases.
        std::vector<uint32_t> pressures;
        const char* journal;
    } steps[] = {
        {"hover", {0}, ""},
        {"side down", {}, ""},
        {"touch", {0, 300}, ""},
        {"the packet after the rise", {300}, "k331+"},
        {"held", {300, 300}, ""},
        {"side up", {}, "k331- c1@0,0"},
        {"side up again", {}, ""},
        {"side down", {300}, "k331+"},
        {"lift", {0}, ""},
        {"the packet after the fall", {0}, "k331- c2@0,0"},
        {"override off", {300, 300}, ""},
    };
    for (const auto& step : steps)
    {
        // The name of a step also selects its action. Those starting with "side" set the pen
        // button, "override off" changes the script property, and the rest just queue packets.
        const std::string action = step.action;
        if (action.find("side") == 0)
            tablet.SetPenButton(action == "side down");
        else if (action == "override off")
            Script("Tablet.rightClickOverride = false");
        for (uint32_t pressure : step.pressures)
            Driver().QueueAt(0, 599, pressure);
        // Runs for steps without packets as well; "side up" shows that letting go of the side
        // button releases the right button without waiting for a new packet.
        tablet.Update();
        EXPECT_EQ(journal->text, step.journal) << action;
        journal->text.clear();
    }
}

TEST_F(TabletTest, InputServiceHandsTheMouseButtonsToTheTablet)
{
    input::Tablet& tablet = MakeTablet();
    auto button = [this](bool pressed, int which)
    {
        SDL_Event event{};
        event.type = pressed ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.button = Uint8(which);
        event.button.state = pressed ? SDL_PRESSED : SDL_RELEASED;
        Push(event);
        Service().Update();
    };
    // While the override is on and the pen is recent, button 3 only sets the tablet's pen button,
    // and button 1 is dropped for as long as that is held. Otherwise both buttons arrive as
    // ordinary keys. In the last row the packet is 200 ms old, so the right button is a mouse
    // button again despite the override.
    const struct
    {
        const char* name;
        bool override;
        // Milliseconds since the last packet.
        uint32_t since;
        bool pressed;
        int button;
        bool penButton;
        const char* journal;
    } steps[] = {
        {"right down goes to the tablet", true, 0, true, 3, true, ""},
        {"left down is dropped", true, 0, true, 1, true, ""},
        {"left up is dropped", true, 0, false, 1, true, ""},
        {"right up goes to the tablet", true, 0, false, 3, false, ""},
        {"left down once the side button is up", true, 0, true, 1, false, "k329+"},
        {"left up", true, 0, false, 1, false, "k329- c1@0,0"},
        {"right without the override", false, 0, true, 3, false, "k331+"},
        {"right up without the override", false, 0, false, 3, false, "k331- c1@0,0"},
        {"right with the pen long gone", true, 200, true, 3, false, "k331+"},
    };
    for (const auto& step : steps)
    {
        Script(step.override ? "Tablet.rightClickOverride = true"
                             : "Tablet.rightClickOverride = false");
        // Each step begins with a fresh packet, and the clock then moves on by the row's time;
        // this order makes since the age of the last packet when the button event arrives.
        Driver().QueueAt(0, 599);
        tablet.Update();
        Advance(step.since);
        button(step.pressed, step.button);
        EXPECT_EQ(tablet.IsPenButtonDown(), step.penButton) << step.name;
        EXPECT_EQ(journal->text, step.journal) << step.name;
        journal->text.clear();
        // No click sequence stays open into the next step.
        if (!step.pressed)
        {
            // Lets the click sequence run out, so that each release counts as c1. Without the
            // pause a quick second click would be c2, as in the side button test.
            Advance(1000);
            Service().Update();
        }
    }
}

TEST_F(TabletTest, WindowMotionWaitsWhileThePenDrivesThePointer)
{
    input::Tablet& tablet = MakeTablet();
    journal->withMoves = true;
    // Window motion is held back only when the window is full screen and the pen is recent. The
    // second row fails the second condition with a packet 110 ms old, the third row the first
    // condition.
    const struct
    {
        bool fullScreen;
        uint32_t since;
        const char* journal;
    } steps[] = {{true, 0, ""}, {true, 110, "m7,8@7,8"}, {false, 0, "m7,8@7,8"}};
    for (const auto& step : steps)
    {
        TheWindow().fullScreen = step.fullScreen;
        // This is the corner where the pointer already is, so the pen adds no move of its own to
        // the journal.
        Driver().QueueAt(0, 599);
        tablet.Update();
        Advance(step.since);
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.x = 7;
        event.motion.y = 8;
        event.motion.xrel = 7;
        event.motion.yrel = 8;
        Push(event);
        Service().Update();
        EXPECT_EQ(journal->text, step.journal) << step.fullScreen << " " << step.since;
        // Also empties the journal, without which the third row would find the second row's move
        // in front of its own.
        Reset();
    }
}

TEST_F(TabletTest, PenCountsAsRecentForATenthOfASecond)
{
    input::Tablet& tablet = MakeTablet();
    // Moves well past the recent period first, so that the time at which the tablet was made
    // cannot count as a packet.
    Advance(1000);
    EXPECT_FALSE(tablet.IsPenRecent());
    Driver().QueueAt(0, 599);
    tablet.Update();
    // The two steps lie on either side of the limit of 100 ms: 90 is still recent, 90 + 20 = 110
    // is not.
    Advance(90);
    EXPECT_TRUE(tablet.IsPenRecent());
    EXPECT_TRUE(tablet.IsPenActive());
    Advance(20);
    EXPECT_FALSE(tablet.IsPenRecent());
    EXPECT_FALSE(tablet.IsPenActive());
}

} // namespace
