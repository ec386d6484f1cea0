/*
 * Exchanges clipboard text with another program, xclip, over a real X display, in both directions.
 * The fixture gives each of its tests a lock and an SDL window, since an X selection belongs to a
 * window. Text inside the program is eight-bit with line feeds, while other programs may ask for
 * or offer UTF-8, so the tests check the conversion of characters and line ends. The last test
 * does without a window.
 */
#include "os/OS.h"
#include "support/LogCapture.h"
#include "support/RunProgram.h"
#include "support/SDLVideo.h"
#include "support/X11Clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

// After gtest: the X11 headers define None and Bool as macros.
#include <SDL_syswm.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{

using util::String;

const char* const kUnicodeWarning = "Unicode character, ignored";

// Puts text on the clipboard from another program, which answers one request and ends; waits
// until that program owns the clipboard.
bool OfferFromOtherProgram(const String& text)
{
    // Owned here first, so that the change of owner shows.
    os::SetClipboardText("");
    testsupport::RunProgram({"xclip", "-i", "-selection", "clipboard", "-loops", "1"}, text, false);
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    bool offered = false;
    for (int i = 0; i < 500 && !offered; ++i)
    {
        // Asking for the owner doesn't request the text, so the single answer that xclip gives is
        // still there for the test. The loop waits 500 * 10 ms, about 5 seconds, at most.
        const ::Window owner = XGetSelectionOwner(display, clipboard);
        offered = owner != None && owner != os::GetWindowHandle();
        if (!offered)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    XCloseDisplay(display);
    return offered;
}

// An SDL window on the X display, as the running program has one.
class ClipboardTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X display";
        // The display has one clipboard for all its programs, so the lock is taken before the
        // window opens and released after SDL_Quit.
        m_lock.reset(new testsupport::ClipboardLock());
        ASSERT_TRUE(testsupport::InitSDLVideo()) << SDL_GetError();
        ASSERT_NE(nullptr, SDL_SetVideoMode(64, 64, 0, SDL_SWSURFACE)) << SDL_GetError();
    }
    void TearDown() override
    {
        SDL_Quit();
        m_lock.reset();
    }

    std::unique_ptr<testsupport::ClipboardLock> m_lock;
};

TEST_F(ClipboardTest, OwnTextReadsBackWithLineFeedsOnly)
{
    // The pair \r\n becomes \n, but a lone \r stays.
    os::SetClipboardText("a\r\nb\rc");
    EXPECT_EQ("a\nb\rc", os::GetClipboardText());
}

TEST_F(ClipboardTest, OtherProgramsGetTheTextInBothFormats)
{
    os::SetClipboardText("caf\xE9\r\nline");
    const struct
    {
        const char* target;
        const char* expected;
    } cases[] = {
        {"UTF8_STRING", "caf\xC3\xA9\r\nline"},
        {"STRING", "caf\xE9\r\nline"},
    };
    // Under X the owner of a selection delivers its text itself. This process must handle events
    // while xclip runs, or xclip would get no answer.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, testsupport::RunWhilePumpingEvents(
                                  {"xclip", "-o", "-selection", "clipboard", "-target", c.target}))
            << c.target;
    const String targets = testsupport::RunWhilePumpingEvents(
        {"xclip", "-o", "-selection", "clipboard", "-target", "TARGETS"});
    EXPECT_NE(String::npos, targets.find("UTF8_STRING")) << targets;
    EXPECT_NE(String::npos, targets.find("STRING\n")) << targets;
}

TEST_F(ClipboardTest, TextOfOtherProgramsIsReadAsEightBitText)
{
    // Characters up to U+00FF fit into one byte. In the last row U+20AC and U+1F600 take three and
    // four bytes, but each becomes one question mark and one warning.
    const struct
    {
        const char* offered;
        const char* expected;
        size_t warnings;
    } cases[] = {
        {"a\r\nb\rc", "a\nb\rc", 0},
        {"caf\xC3\xA9 \xC3\xBF", "caf\xE9 \xFF", 0},
        {"x\xE2\x82\xACy\xF0\x9F\x98\x80z", "x?y?z", 2},
    };
    for (const auto& c : cases)
    {
        // Offered anew for each row, because xclip ends after one answer.
        ASSERT_TRUE(OfferFromOtherProgram(c.offered)) << c.offered;
        testsupport::LogCapture log;
        EXPECT_EQ(c.expected, os::GetClipboardText()) << c.offered;
        EXPECT_EQ(c.warnings, log.Entries().size()) << c.offered;
        for (const auto& entry : log.Entries())
            EXPECT_EQ(kUnicodeWarning, entry.text);
    }
}

TEST(Clipboard, WithoutAWindowTheClipboardIsThisProcesssOwn)
{
    // Makes sure that no window is left from an earlier test; line ends are still converted.
    SDL_Quit();
    os::SetClipboardText("x\r\ny");
    EXPECT_EQ("x\ny", os::GetClipboardText());
}

} // namespace
