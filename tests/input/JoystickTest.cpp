/*
 * Runs the input service against fake joysticks whose axes, buttons and failures the test sets, so
 * no hardware is needed. Each test builds its FakeJoysticks before the service opens them, because
 * opening is what picks the devices up. Readings are then changed through FakeJoysticks::Device,
 * and the Joystick already held must follow them. Counters on the fake show how often devices were
 * opened, closed and read.
 */
#include "FakeJoysticks.h"
#include "ServiceFixture.h"

#include "input/DirInput.h"
#include "support/LogCapture.h"
#include "util/Exception.h"

#include <cmath>

namespace
{

using fixture::FakeDevice;
using fixture::FakeJoysticks;

using JoystickTest = fixture::ServiceTest;

// Keeps only the status entries, in the order logged, so that messages of other levels cannot
// upset the comparison with the expected lines.
util::StringList StatusLines(const testsupport::LogCapture& log)
{
    util::StringList lines;
    for (const testsupport::LogCapture::Entry& entry : log.Entries())
        if (entry.level == logging::LOG_STATUS)
            lines.push_back(entry.text);
    return lines;
}

TEST_F(JoystickTest, OpeningLogsEveryDevice)
{
    const FakeDevice pad{"Pad", {0, 0}, 12, 0, 1};
    const FakeDevice wheel{"Wheel", {0, 0, 0, 0, 0}, 3, 2, 0};
    const util::StringList padLines = {"Opened joystick 0",
                                       "Name: Pad",
                                       "Number of axes: 2",
                                       "Number of buttons: 12",
                                       "Number of balls: 0",
                                       "Number of hats: 1",
                                       "--"};
    util::StringList two = {"Found 2 joysticks\n---"};
    two.insert(two.end(), padLines.begin(), padLines.end());
    two.insert(two.end(),
               {"Opened joystick 1", "Name: Wheel", "Number of axes: 5", "Number of buttons: 3",
                "Number of balls: 2", "Number of hats: 0", "--"});
    util::StringList one = {"Found 1 joystick\n---"};
    one.insert(one.end(), padLines.begin(), padLines.end());
    struct Case
    {
        std::vector<FakeDevice> devices;
        util::StringList lines;
    };
    // With no devices nothing is logged at status level, not even a count of zero.
    const Case cases[] = {{{pad, wheel}, two}, {{pad}, one}, {{}, {}}};
    for (const Case& c : cases)
    {
        FakeJoysticks devices(c.devices);
        testsupport::LogCapture log;
        Service().OpenJoysticks();
        EXPECT_EQ(StatusLines(log), c.lines) << c.devices.size();
        EXPECT_EQ(Service().GetJoysticks().size(), c.devices.size());
    }
}

// One device that cannot be opened costs neither the others nor the start-up.
TEST_F(JoystickTest, DeviceThatFailsToOpenIsSkipped)
{
    FakeJoysticks devices({{"A", {0}}, {"B", {0}, 0, 0, 0, false}, {"C", {0}, 4}});
    testsupport::LogCapture log;
    Service().Init();
    // Two joysticks are held, yet index 2 finds one: the lookup goes by device index, and the
    // failed device leaves a gap instead of moving C down to 1.
    ASSERT_EQ(Service().GetJoysticks().size(), 2u);
    EXPECT_EQ(Service().GetJoystick(0)->GetIndex(), 0);
    EXPECT_FALSE(Service().GetJoystick(1));
    EXPECT_EQ(Service().GetJoystick(2)->GetIndex(), 2);
    EXPECT_FALSE(Service().GetJoystick(3));
    bool reported = false;
    for (const util::String& text : log.Texts())
        reported =
            reported ||
            text.rfind("Caught exception: Failed to open joystick 1: No such device, ", 0) == 0;
    EXPECT_TRUE(reported);
    EXPECT_TRUE(log.Contains("Opened joystick 2"));
    EXPECT_FALSE(log.Contains("Opened joystick 1"));

    // The survivors work: their buttons are keys.
    SDL_Event event{};
    event.type = SDL_JOYBUTTONDOWN;
    event.jbutton.which = 2;
    event.jbutton.button = 3;
    Push(event);
    Service().Update();
    // Joystick codes start at 584 with 384 for each device, so button 3 of joystick 2 is 584 + 2 *
    // 384 + 3 = 1355.
    EXPECT_EQ(journal->text, "k1355+");
    event.type = SDL_JOYBUTTONUP;
    Push(event);
    Service().Update();

    // Opening again releases the joysticks held first.
    EXPECT_EQ(FakeJoysticks::Opened(), 2);
    // The device that failed counts as neither opened nor closed, so the second round closes two
    // and brings the openings from 2 to 4.
    Service().OpenJoysticks();
    EXPECT_EQ(FakeJoysticks::Closed(), 2);
    EXPECT_EQ(FakeJoysticks::Opened(), 4);
}

TEST_F(JoystickTest, AxesAreNormalisedAndCalibrated)
{
    FakeJoysticks devices({{"Pad", {32767, -32768, 0, 16384}}});
    Service().OpenJoysticks();
    const input::Joystick& pad = *Service().GetJoystick(0);
    // Before calibration the rest is 0: the ends read -1 and 1, the middle just above 0.
    EXPECT_EQ(pad.GetAxis(0), 1.0f);
    EXPECT_EQ(pad.GetAxis(1), -1.0f);
    // The expected values fit (2 * raw + 1) / 65535, which spreads the raw range evenly over -1 to
    // 1: raw 0 gives 1 / 65535, and 16384 gives 32769 / 65535, just over 0.5.
    EXPECT_NEAR(pad.GetAxis(2), 1.0f / 65535, 1e-7);
    EXPECT_NEAR(pad.GetAxis(3), 0.5f, 1e-4);

    // Takes the present readings as the rest position, so all four axes read 0 wherever they
    // stand.
    Service().CalibrateJoysticks();
    for (int axis = 0; axis < 4; ++axis)
        EXPECT_EQ(pad.GetAxis(axis), 0.0f) << axis;
    // An axis that rested off centre saturates early on the far side and falls short on its own.
    FakeJoysticks::Device(0).axes = {32767, 32767, -32768, 32767};
    EXPECT_EQ(pad.GetAxis(0), 0.0f);
    // The rests were about 1, -1, 0 and 0.5. Axis 1 would now give 1 - (-1) = 2 and is cut to 1,
    // while axis 3 gives 1 - 0.5 = 0.5.
    EXPECT_EQ(pad.GetAxis(1), 1.0f);
    EXPECT_NEAR(pad.GetAxis(2), -1.0f, 1e-4);
    EXPECT_NEAR(pad.GetAxis(3), 0.5f, 1e-4);
    FakeJoysticks::Device(0).axes = {-32768, 0, 0, -32768};
    EXPECT_EQ(pad.GetAxis(0), -1.0f);
    EXPECT_EQ(pad.GetAxis(3), -1.0f);

    // Outside the axes: 0, without asking the device.
    const int reads = FakeJoysticks::AxisReads();
    for (int axis : {-1, 4, 1000})
        EXPECT_EQ(pad.GetAxis(axis), 0.0f) << axis;
    EXPECT_EQ(FakeJoysticks::AxisReads(), reads);
}

TEST_F(JoystickTest, AxisDirectionIsAtMostOneLong)
{
    FakeJoysticks devices({{"Pad", {0, 0, 0}}});
    Service().OpenJoysticks();
    const input::JoyAxisInput stick(Service().GetJoystick(0), 0, 2);
    struct Case
    {
        Sint16 x, y;
        float dx, dy;
    };
    // A full diagonal reads (1, 1), about 1.41 long, and is scaled down to length 1, which leaves
    // sqrt(0.5) on each axis.
    const float diagonal = std::sqrt(0.5f);
    const Case cases[] = {
        {32767, 32767, diagonal, diagonal},     {-32768, 32767, -diagonal, diagonal},
        {32767, -32768, diagonal, -diagonal},   {32767, 0, 1, 1.0f / 65535},
        {-32768, -32768, -diagonal, -diagonal},
    };
    for (const Case& c : cases)
    {
        FakeJoysticks::Device(0).axes = {c.x, 0, c.y};
        const math::Vec2 direction = stick.GetDirection();
        EXPECT_NEAR(direction.x, c.dx, 1e-5) << c.x << " " << c.y;
        EXPECT_NEAR(direction.y, c.dy, 1e-5) << c.x << " " << c.y;
        EXPECT_LE(direction.Length(), 1.0f + 1e-6f);
    }
    // Inside the unit circle the reading is unchanged.
    FakeJoysticks::Device(0).axes = {16384, 0, -16384};
    EXPECT_NEAR(stick.GetDirection().x, 0.5f, 1e-4);
    EXPECT_NEAR(stick.GetDirection().y, -0.5f, 1e-4);

    // Neither axis exists, so both read exactly 0 and not the 1 / 65535 of a centred axis; the
    // text still shows the numbers as given.
    const input::JoyAxisInput outside(Service().GetJoystick(0), 5, -1);
    EXPECT_EQ(fixture::Format(outside.GetDirection()), "0,0");
    EXPECT_EQ(outside.ToString(), "joy 0 axis 5 -1");
}

} // namespace
