#include "TextFixture.h"
#include "input/Input.h"
#include "os/OS.h"
#include "support/GLWindow.h"
#include "support/RunProgram.h"

#include <gtest/gtest.h>

// Text typed into a window of the X display reaches the text being edited.
namespace
{

class TextBoxTypingTest : public guitest::TextFixture
{
};

// Keys typed while the program reads nothing come in one batch of the window's events; a key
// typed again in it, its release and its press side by side, types every time.
TEST_F(TextBoxTypingTest, AKeyTypedAgainInOneBatchTypesEachTime)
{
    testsupport::GLWindow window;
    ASSERT_TRUE(window.Open(64, 64)) << window.Failure();
    input::Input& service = *input::Input::GetInstance();
    service.Init();
    const gui::TextPtr text = MakeText("");
    const auto keys = KeysOf(text);
    service.Add(keys);

    const util::String id = std::to_string(os::GetWindowHandle());
    EXPECT_EQ(testsupport::RunProgram(
                  {"xdotool", "key", "--window", id, "--delay", "0", "1", "0", "0", "0"})
                  .exitCode,
              0);
    // Until the four keys are in, for two seconds at most.
    for (int frame = 0; frame < 100 && text->GetString().size() < 4; ++frame)
    {
        service.Update();
        SDL_Delay(20);
    }
    EXPECT_EQ(text->GetString(), "1000");
    service.Remove(keys);
}

} // namespace
