#include "ServiceFixture.h"

#include "os/OS.h"
#include "support/RunProgram.h"
#include "support/SDLVideo.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

// An X server of the test's own, so that no other test's window takes the pointer or the
// keyboard; DISPLAY names it while it lives.
class PrivateXServer
{
public:
    PrivateXServer()
    {
        const char* old = getenv("DISPLAY");
        m_oldDisplay = old ? old : "";
        int ready[2];
        if (pipe(ready) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const char* argv[] = {"Xvfb",       "-displayfd", "3",   "-screen", "0",
                              "640x480x24", "-nolisten",  "tcp", nullptr};
        const int spawned =
            posix_spawnp(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(ready[1]);
        std::string number;
        char c = 0;
        // The server writes its display number once it takes connections.
        while (spawned == 0 && read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (spawned != 0)
            m_pid = 0;
        if (!number.empty())
        {
            m_display = ":" + number;
            setenv("DISPLAY", m_display.c_str(), 1);
        }
    }
    ~PrivateXServer()
    {
        if (m_oldDisplay.empty())
            unsetenv("DISPLAY");
        else
            setenv("DISPLAY", m_oldDisplay.c_str(), 1);
        if (m_pid > 0)
        {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }

    bool Running() const { return !m_display.empty(); }

private:
    pid_t m_pid = 0;
    std::string m_display;
    std::string m_oldDisplay;
};

class InputX11Test : public ::testing::Test
{
protected:
    static input::Input& Service() { return *input::Input::GetInstance(); }

    void SetUp() override
    {
        ASSERT_TRUE(m_server.Running()) << "Xvfb did not start";
        ASSERT_TRUE(testsupport::InitSDLVideo()) << SDL_GetError();
        ASSERT_TRUE(SDL_SetVideoMode(320, 240, 0, SDL_SWSURFACE)) << SDL_GetError();
        Service().Init();
        m_journal = fixture::JournalPtr(new fixture::Journal());
        m_journal->onKey = [this](const input::KeyEvent& e)
        {
            m_keys += (m_keys.empty() ? "" : " ") + std::to_string(e.key) + (e.pressed ? "+" : "-");
            if (e.character > ' ')
                m_keys += e.character;
            if (e.shift)
                m_keys += "s";
        };
        Service().Add(m_journal);
        m_window = std::to_string(os::GetWindowHandle());
    }
    void TearDown() override
    {
        m_journal = fixture::JournalPtr();
        SDL_Quit();
    }

    void Xdotool(const util::StringList& arguments)
    {
        util::StringList command = {"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        EXPECT_EQ(testsupport::RunProgram(command).exitCode, 0) << command[1];
    }

    // Runs frames until the condition holds, for at most a few seconds.
    template <class Condition> bool UpdateUntil(Condition done)
    {
        const Clock::time_point end = Clock::now() + std::chrono::seconds(5);
        while (Clock::now() < end)
        {
            Service().Update();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    PrivateXServer m_server;
    fixture::JournalPtr m_journal;
    std::string m_keys;
    std::string m_window;
};

TEST_F(InputX11Test, KeysAndClicksFromTheXServer)
{
    Xdotool({"mousemove", "--sync", "--window", m_window, "100", "50"});
    EXPECT_TRUE(UpdateUntil([&] { return fixture::Format(Service().GetMousePos()) == "100,50"; }))
        << fixture::Format(Service().GetMousePos());

    Xdotool({"key", "a", "shift+a", "F1"});
    // xdotool lets go of the keys of a combination in the order it pressed them.
    EXPECT_TRUE(UpdateUntil([&] { return m_keys.find("282-") != std::string::npos; }));
    EXPECT_EQ(m_keys, "97+a 97- 304+ 325+s 97+As 304-s 325- 97- 282+ 282-");

    m_journal->text.clear();
    Xdotool({"click", "--repeat", "2", "--delay", "50", "1"});
    const std::string clicks = "k329+ k329- c1@100,50 k329+ k329- c2@100,50";
    EXPECT_TRUE(UpdateUntil([&] { return m_journal->text.size() >= clicks.size(); }));
    EXPECT_EQ(m_journal->text, clicks);

    // The right button counts once the left button's sequence has timed out.
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    Service().Update();
    m_journal->text.clear();
    Xdotool({"click", "3"});
    EXPECT_TRUE(UpdateUntil([&] { return !m_journal->text.empty(); }));
    Xdotool({"click", "4"});
    EXPECT_TRUE(UpdateUntil([&] { return m_journal->text.size() > 12; }));
    EXPECT_EQ(m_journal->text, "k331+ k331- c1@100,50 k332+ k332-");
}

// SDL takes a release and a press of one key stamped less than 2 ms apart for the server's
// key repeat; keys typed again while the service reads nothing each come out, whether the
// sender stamps no time or the server stamps them alike.
TEST_F(InputX11Test, KeysTypedAgainInOneBatchEachComeOut)
{
    const struct
    {
        const char* sender;
        util::StringList arguments;
    } rows[] = {
        {"sent to the window", {"key", "--window", m_window, "--delay", "0", "a", "a", "a"}},
        {"through the server's test extension", {"key", "--delay", "0", "a", "a", "a"}},
    };
    const std::string typed = "97+a 97- 97+a 97- 97+a 97-";
    // The server's keys go to the window under the pointer.
    Xdotool({"mousemove", "--sync", "--window", m_window, "10", "10"});
    for (const auto& row : rows)
    {
        m_keys.clear();
        Xdotool(row.arguments);
        EXPECT_TRUE(UpdateUntil([&] { return m_keys.size() >= typed.size(); })) << row.sender;
        EXPECT_EQ(m_keys, typed) << row.sender;
    }
}

// Keys typed again that SDL reads from the connection itself, past the mending before its
// read (they arrive while it reads), each come out too.
TEST_F(InputX11Test, KeysTypedAgainWhileSDLReadsEachComeOut)
{
    const std::string typed = "97+a 97- 97+a 97- 97+a 97-";
    m_keys.clear();
    Xdotool({"key", "--window", m_window, "--delay", "0", "a", "a", "a"});
    SDL_PumpEvents();
    EXPECT_TRUE(UpdateUntil([&] { return m_keys.size() >= typed.size(); }));
    EXPECT_EQ(m_keys, typed);
}

// A held key repeats through SDL, from half a second on, whatever the server repeats itself:
// presses only, and one release when it is let go.
TEST_F(InputX11Test, AHeldKeyRepeatsUntilItIsLetGo)
{
    const struct
    {
        const char* sender;
        util::StringList down, up;
    } rows[] = {
        {"sent to the window",
         {"keydown", "--window", m_window, "b"},
         {"keyup", "--window", m_window, "b"}},
        {"through the server's test extension", {"keydown", "b"}, {"keyup", "b"}},
    };
    Xdotool({"mousemove", "--sync", "--window", m_window, "10", "10"});
    for (const auto& row : rows)
    {
        m_keys.clear();
        Xdotool(row.down);
        const Clock::time_point end = Clock::now() + std::chrono::milliseconds(900);
        while (Clock::now() < end)
        {
            Service().Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Xdotool(row.up);
        EXPECT_TRUE(UpdateUntil([&] { return m_keys.find("98-") != std::string::npos; }))
            << row.sender;
        // As many presses as there were, then the one release.
        std::string expected;
        for (size_t at = m_keys.find("98+b"); at != std::string::npos;
             at = m_keys.find("98+b", at + 1))
            expected += "98+b ";
        expected += "98-";
        EXPECT_EQ(m_keys, expected) << row.sender;
        EXPECT_GE(expected.size(), std::string("98+b 98+b 98-").size())
            << row.sender << ": " << m_keys;
    }
}

} // namespace
