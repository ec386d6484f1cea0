/*
 * Checks direction inputs made from four keys, a joystick hat or a pair of joystick axes. Create()
 * turns a text into such an input, and GetDirection() then reads the state that the service has
 * gathered from key and joystick events. Fake devices stand in for real joysticks; they are set up
 * first and OpenJoysticks() is called afterwards, so that the service sees them. Other tests cover
 * printing an input back as text, the ways a bad text fails, and how long a joystick stays open.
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

using DirInputTest = fixture::ServiceTest;

// These must be the codes behind the names up, down, right and left, because the test feeds the
// codes while the input is made from the names.
const int kUp = 273, kDown = 274, kRight = 275, kLeft = 276;

TEST_F(DirInputTest, KeysGiveUnitDirections)
{
    const input::DirInputPtr arrows = input::DirInput::Create("keys up right down left");
    ASSERT_TRUE(arrows);
    struct Case
    {
        std::vector<int> held;
        const char* direction;
    };
    // The expected text is built with the same formatter as the result, so its digits agree
    // however many are printed.
    const std::string d = fixture::Format(math::Vec2(std::sqrt(0.5f), std::sqrt(0.5f)));
    const std::string diagonal = d.substr(0, d.find(','));
    const std::string upRight = diagonal + "," + diagonal;
    // The table keeps a pointer into upRight, which must therefore outlive it. Opposite keys
    // cancel: left, right and down together leave 0,-1, and all four leave 0,0 with no length to
    // divide by.
    const Case cases[] = {
        {{}, "0,0"},
        {{kUp}, "0,1"},
        {{kRight}, "1,0"},
        {{kDown}, "0,-1"},
        {{kLeft}, "-1,0"},
        {{kUp, kRight}, upRight.c_str()},
        {{kUp, kDown}, "0,0"},
        {{kLeft, kRight, kDown}, "0,-1"},
        {{kUp, kRight, kDown, kLeft}, "0,0"},
    };
    for (const Case& c : cases)
    {
        for (int key : c.held)
            Service().OnKey(input::KeyEvent(key, 0, true, math::Vec2()));
        EXPECT_EQ(fixture::Format(arrows->GetDirection()), c.direction)
            << ::testing::PrintToString(c.held);
        // Key states stay in the service, so keys left down would add to the next case.
        for (int key : c.held)
            Service().OnKey(input::KeyEvent(key, 0, false, math::Vec2()));
    }
}

TEST_F(DirInputTest, HatReadsLikeItsKeys)
{
    FakeJoysticks devices({{"Pad", {}, 0, 0, 2}});
    Service().OpenJoysticks();
    const input::JoyHatInput hat(Service().GetJoystick(0), 1);
    // Zeroed, so the event's device number is 0, the joystick opened above. Only the hat value
    // changes between the pushes.
    SDL_Event event{};
    event.type = SDL_JOYHATMOTION;
    event.jhat.hat = 1;
    event.jhat.value = SDL_HAT_RIGHTUP;
    Push(event);
    Service().Update();
    // Up is positive y, as with the keys, and a diagonal is scaled to length 1.
    EXPECT_NEAR(hat.GetDirection().x, std::sqrt(0.5f), 1e-6);
    EXPECT_NEAR(hat.GetDirection().y, std::sqrt(0.5f), 1e-6);
    event.jhat.value = SDL_HAT_LEFT;
    Push(event);
    Service().Update();
    EXPECT_EQ(fixture::Format(hat.GetDirection()), "-1,0");
    event.jhat.value = SDL_HAT_CENTERED;
    Push(event);
    Service().Update();
    EXPECT_EQ(fixture::Format(hat.GetDirection()), "0,0");
}

// The texts with the devices open when they are read: what they give back in text form, or
// null and the warning.
TEST_F(DirInputTest, TextsAreReadAndPrintedBack)
{
    const FakeDevice pad{"Pad", {0, 0}, 4, 0, 1};
    FakeDevice missing = pad;
    missing.opens = false;
    struct Case
    {
        std::vector<FakeDevice> devices;
        const char* text;
        const char* printed;
        const char* warning;
    };
    const std::vector<FakeDevice> two = {pad, pad};
    const std::vector<FakeDevice> onlyThird = {missing, missing, missing, pad};
    // A joystick number outside the open ones, 5 or -1 here, falls to the last one. With three
    // devices that don't open, "joy 0" becomes "joy 3", since the device's own number is printed.
    // Words beyond those needed are ignored and too few fail. Key names may be in capitals, but
    // the leading "keys" may not. With no joystick at all the warning says so, even for the
    // unknown kind "ball".
    const Case cases[] = {
        {{}, "keys w d s a", "keys w d s a", nullptr},
        {{}, "keys UP Right down left", "keys up right down left", nullptr},
        {{}, "keys mouse_left joy_1_b3 [5] f1", "keys mouse_left joy_1_b3 [5] f1", nullptr},
        {two, "joy 0 hat 0", "joy 0 hat 0", nullptr},
        {two, "joy 1 axis 1 0", "joy 1 axis 1 0", nullptr},
        {two, "joy 5 axis 0 1", "joy 1 axis 0 1", nullptr},
        {two, "joy -1 hat 2", "joy 1 hat 2", nullptr},
        {two, "joy 0 hat 0 extra", "joy 0 hat 0", nullptr},
        {onlyThird, "joy 0 hat 0", "joy 3 hat 0", nullptr},
        {{},
         "joy 0 axis 0 1",
         nullptr,
         "No joystick connected, cannot find DirInput \"joy 0 axis 0 1\""},
        {{},
         "joy 0 ball 0",
         nullptr,
         "No joystick connected, cannot find DirInput \"joy 0 ball 0\""},
        {two, "joy 0 ball 0", nullptr, "Failed to find DirInput \"joy 0 ball 0\""},
        {two, "mouse 1 2 3", nullptr, "Failed to find DirInput \"mouse 1 2 3\""},
        {two, "Keys w d s a", nullptr, "Failed to find DirInput \"Keys w d s a\""},
        {two, "", nullptr, "Failed to find DirInput \"\""},
        {two, "keys w d s", nullptr, "Failed to find DirInput \"keys w d s\""},
        {two, "joy", nullptr, "Failed to find DirInput \"joy\""},
        {two, "joy 0", nullptr, "Failed to find DirInput \"joy 0\""},
        {two, "joy 0 hat", nullptr, "Failed to find DirInput \"joy 0 hat\""},
        {two, "joy 0 axis 1", nullptr, "Failed to find DirInput \"joy 0 axis 1\""},
    };
    for (const Case& c : cases)
    {
        FakeJoysticks devices(c.devices);
        Service().OpenJoysticks();
        // Started after the devices are opened, so that only messages from Create are counted.
        testsupport::LogCapture log;
        input::DirInputPtr dir = input::DirInput::Create(c.text);
        if (c.printed)
        {
            ASSERT_TRUE(dir) << c.text;
            EXPECT_EQ(dir->ToString(), c.printed) << c.text;
            // The printed text must itself be readable and print the same again, also where the
            // number was changed.
            EXPECT_EQ(input::DirInput::Create(dir->ToString())->ToString(), c.printed);
            EXPECT_TRUE(log.Entries().empty()) << c.text;
        }
        else
        {
            EXPECT_FALSE(dir) << c.text;
            // Stops the test here if there is no entry, since the next lines read the first one.
            ASSERT_EQ(log.Entries().size(), 1u) << c.text;
            EXPECT_EQ(log.Entries()[0].level, logging::LOG_WARNING) << c.text;
            EXPECT_EQ(log.Entries()[0].text, c.warning) << c.text;
        }
    }
}

TEST_F(DirInputTest, BadNumbersAndNamesThrow)
{
    FakeJoysticks devices({{"Pad", {0, 0}}});
    Service().OpenJoysticks();
    testsupport::LogCapture log;
    // A word that should be a number and isn't throws, unlike a text of the wrong shape, which
    // gives null and a warning.
    EXPECT_THROW(input::DirInput::Create("joy x hat 0"), std::runtime_error);
    EXPECT_THROW(input::DirInput::Create("joy 0 axis 0 y"), std::runtime_error);
    // Every blank separates words, so a double blank leaves an empty number.
    EXPECT_THROW(input::DirInput::Create("joy  0 hat 0"), std::runtime_error);
    EXPECT_THROW(input::DirInput::Create("keys w d s nokey"), BadDataException);
    // A missing joystick handle fails at once for a hat, at the first reading for axes.
    EXPECT_THROW(input::JoyHatInput(input::JoystickPtr(), 0), std::runtime_error);
    const input::JoyAxisInput axes(input::JoystickPtr(), 0, 1);
    EXPECT_THROW(axes.GetDirection(), std::runtime_error);
}

// A hat or axis input keeps its joystick open after the service lets it go.
TEST_F(DirInputTest, InputsKeepTheirJoystick)
{
    FakeJoysticks devices({{"Pad", {32767, 0}}});
    Service().OpenJoysticks();
    input::DirInputPtr dir = input::DirInput::Create("joy 0 axis 0 1");
    // From here the device can't be opened again, so the second OpenJoysticks leaves the service
    // with an empty list and the input as the only holder of the handle.
    FakeJoysticks::Device(0).opens = false;
    Service().OpenJoysticks();
    EXPECT_TRUE(Service().GetJoysticks().empty());
    EXPECT_EQ(FakeJoysticks::Closed(), 0);
    // The axis still reads through the kept handle, and its full value 32767 becomes exactly 1.
    EXPECT_EQ(dir->GetDirection().x, 1.0f);
    // Dropping the input releases the last hold on the joystick, and only now is it closed.
    dir = input::DirInputPtr();
    EXPECT_EQ(FakeJoysticks::Closed(), 1);
}

} // namespace
