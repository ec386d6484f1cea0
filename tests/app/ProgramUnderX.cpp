/*
 * Runs a built program as a child process on an X display and lets a test watch it through its
 * files, its exit status and its windows. The constructor starts a private Xvfb server and fills
 * the scratch folder, Start spawns the program, and the other calls poll files, the process or the
 * X server until a result or a deadline comes. Start also fixes m_display, on which the window
 * searches and RunOnDisplay depend, so it has to come first. m_pid is the state shared by the
 * process calls: it is above 0 from a successful Start until Wait has reaped the child. X queries
 * open a short-lived connection each, with an error trap inside it.
 */
#include "ProgramUnderX.h"

#include "support/RunProgram.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace apptest
{

namespace
{

using Clock = std::chrono::steady_clock;

// The steady clock keeps a wait's length right when the system time is changed. Fractions survive:
// 0.25 becomes 250000 microseconds.
Clock::time_point Deadline(double seconds)
{
    return Clock::now() + std::chrono::microseconds(long(seconds * 1e6));
}

void Pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The environment of the test with these entries set ("NAME=value").
std::vector<util::String> Environment(const util::StringList& overrides)
{
    // An inherited entry is dropped when it begins with an override's name including the "=". For
    // "CI=1" the first three characters are compared with "CI=", so "CI=true" goes but "CI_JOB=7"
    // stays.
    std::vector<util::String> entries;
    for (char** entry = environ; *entry; ++entry)
    {
        const util::String text = *entry;
        bool replaced = false;
        for (const util::String& override : overrides)
            replaced = replaced || text.compare(0, override.find('=') + 1,
                                                override.substr(0, override.find('=') + 1)) == 0;
        if (!replaced)
            entries.push_back(text);
    }
    entries.insert(entries.end(), overrides.begin(), overrides.end());
    return entries;
}

// The null-terminated array that the spawn calls expect. It points into the strings themselves, so
// the vector passed in must outlive the result and stay unchanged.
std::vector<char*> Pointers(std::vector<util::String>& texts)
{
    std::vector<char*> pointers;
    for (util::String& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Windows come and go while a test looks at them (the program replaces its drawing window
// when it changes mode): while this lives, the X errors of a window that vanished between
// the listing and the question are counted instead of ending the test program.
class XErrorTrap
{
public:
    // The error handler is global to the process and s_errors is shared, so a second trap made
    // while one lives would reset the first one's count.
    explicit XErrorTrap(Display* x) : m_x(x), m_previous(XSetErrorHandler(&Count)) { s_errors = 0; }
    ~XErrorTrap()
    {
        // Xlib sends requests in batches and errors come back later. The sync brings outstanding
        // ones to Count before the previous handler returns, so the trap must be destroyed before
        // its connection closes.
        XSync(m_x, False);
        XSetErrorHandler(m_previous);
    }
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Every request sent so far answered.
    bool Failed() const
    {
        XSync(m_x, False);
        return s_errors > 0;
    }

private:
    static int Count(Display*, XErrorEvent*)
    {
        // Merely returning is what keeps the program alive: Xlib's default handler exits on a
        // protocol error.
        ++s_errors;
        return 0;
    }

    Display* m_x;
    XErrorHandler m_previous;
    static inline int s_errors = 0;
};

// A connection to the display, closed with this object; null when the server takes none.
class XConnection
{
public:
    explicit XConnection(const util::String& display) : m_x(XOpenDisplay(display.c_str())) {}
    ~XConnection()
    {
        if (m_x)
            XCloseDisplay(m_x);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    Display* Get() const { return m_x; }

private:
    Display* m_x;
};

// The window's title as the window manager reads it: _NET_WM_NAME, else WM_NAME.
util::String WindowName(Display* x, Window window)
{
    util::String name;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom netName = XInternAtom(x, "_NET_WM_NAME", False);
    // The length is in 32-bit units, so 1024 reads up to 4096 bytes. A window without the property
    // still gives Success, but with format 0, and falls through to WM_NAME.
    if (XGetWindowProperty(x, window, netName, 0, 1024, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 8)
        name.assign(reinterpret_cast<const char*>(data), count);
    if (data)
        XFree(data);
    if (!name.empty())
        return name;
    char* wmName = nullptr;
    if (XFetchName(x, window, &wmName) && wmName)
    {
        name = wmName;
        XFree(wmName);
    }
    return name;
}

// The first window below this one, depth first, whose title is the caption; 0 for none. A
// window that vanishes on the way has no children and no title.
Window FindWindow(Display* x, Window window, const util::String& caption, int depth)
{
    // The depth counts the levels below the direct children: 0 looks at the children only, and 4
    // reaches five levels down. A child's own title is tested before its subtree.
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, window, &root, &parent, &children, &count))
        return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && !found; ++i)
    {
        if (WindowName(x, children[i]) == caption)
            found = children[i];
        else if (depth > 0)
            found = FindWindow(x, children[i], caption, depth - 1);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

// The server is started before the folder is filled. A failed copy or link throws, and the members
// already built then clean up after themselves.
ProgramUnderX::ProgramUnderX() : m_server(new OwnXServer(1280, 1024)), m_pid(0)
{
    const util::String program = WorkDir() + "vexo";
    std::filesystem::copy_file(VEXO_PROGRAM, program);
    std::filesystem::create_directory_symlink(VEXO_SOURCE_DIR "/data", WorkDir() + "data");
    std::filesystem::copy_file(VEXO_SOURCE_DIR "/autoexec.cfg", WorkDir() + "autoexec.cfg");
}

ProgramUnderX::~ProgramUnderX()
{
    // This runs before the members are destroyed, so the program is gone and reaped before its X
    // server and its scratch folder are.
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

void ProgramUnderX::WriteFile(const util::String& name, const util::String& text) const
{
    std::ofstream(WorkDir() + name, std::ios::binary) << text;
}

util::String ProgramUnderX::ReadFile(const util::String& name) const
{
    return testsupport::ReadDiskFile(WorkDir() + name);
}

bool ProgramUnderX::HasFile(const util::String& name) const
{
    return std::filesystem::exists(WorkDir() + name);
}

// No terminal and "CI" set: an error box is never shown, so a failed start ends at once.
void ProgramUnderX::Start(const util::String& display)
{
    m_display = display.empty() ? m_server->Display() : display;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const util::String out = WorkDir() + "stdout.txt";
    const util::String err = WorkDir() + "stderr.txt";
    // Truncating on open means that Errors shows the latest run only, not those before it.
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Both vectors are named locals because argv and envp point into their strings until the spawn
    // has returned.
    std::vector<util::String> arguments = {WorkDir() + "vexo"};
    std::vector<util::String> environment = Environment({"DISPLAY=" + m_display, "CI=1"});
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    if (::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
        m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
}

util::String ProgramUnderX::Errors() const
{
    return ReadFile("stderr.txt");
}

bool ProgramUnderX::IsRunning()
{
    if (m_pid <= 0)
        return false;
    // Looks without reaping, so that Wait still sees how it ended.
    siginfo_t info = {};
    // With WNOHANG the call also succeeds when nothing has ended, and then leaves si_pid at 0.
    // That zero means "still running"; an ended child puts its own pid there.
    return ::waitid(P_PID, id_t(m_pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void ProgramUnderX::Signal(int signal) const
{
    // A child that has ended but is not yet reaped keeps its pid, so the signal cannot reach an
    // unrelated process.
    if (m_pid > 0)
        ::kill(m_pid, signal);
}

Ending ProgramUnderX::Wait(double seconds)
{
    Ending ending;
    if (m_pid <= 0)
        return ending;
    const Clock::time_point deadline = Deadline(seconds);
    int status = 0;
    pid_t done = 0;
    // The child is asked before the clock, so even a wait of 0 seconds notices a run that has
    // already ended.
    while ((done = ::waitpid(m_pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        Pause();
    if (done == 0)
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
        // The result keeps its defaults here: a timeout gives exit code -1 and signal 0, while a
        // run that died of SIGKILL by other means gives -1 and 9.
        m_pid = 0;
        return ending;
    }
    // The pid is free for reuse once reaped. Clearing it keeps the destructor and Signal away from
    // it, and makes a second Wait return the defaults at once.
    m_pid = 0;
    if (done < 0)
        return ending;
    if (WIFEXITED(status))
        ending.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        ending.signal = WTERMSIG(status);
    return ending;
}

double ProgramUnderX::CPUSeconds() const
{
    std::ifstream file("/proc/" + std::to_string(m_pid) + "/stat");
    util::String text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // The fields after the command, which is in parentheses and may hold blanks.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    util::String field;
    double ticks = 0;
    // Fields 14 and 15 are the user and system time in clock ticks. At 100 ticks a second, 150 and
    // 50 give 2.0 seconds.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14)
            ticks += std::stod(field);
    return ticks / double(::sysconf(_SC_CLK_TCK));
}

bool ProgramUnderX::WaitForLogLine(const util::String& line, int times, double seconds) const
{
    const Clock::time_point deadline = Deadline(seconds);
    do
    {
        // The whole file is read and counted afresh on each pass, so the number of times covers
        // lines logged before the call as well.
        std::istringstream log(ReadFile("Logfile.txt"));
        util::String text;
        int found = 0;
        // "HH:MM:SS: " comes first.
        while (std::getline(log, text))
            if (text.size() > 10 && text.compare(10, util::String::npos, line) == 0)
                ++found;
        if (found >= times)
            return true;
        Pause();
    } while (Clock::now() < deadline);
    return false;
}

util::String ProgramUnderX::RunOnDisplay(const util::StringList& arguments) const
{
    // Going through "env" sets the display for the tool alone and leaves the test's own
    // environment as it is.
    util::StringList command = {"env", "DISPLAY=" + m_display};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return testsupport::RunProgram(command).output;
}

// A search that meets a window being replaced looks again, until the deadline.
unsigned long ProgramUnderX::WaitForWindow(const util::String& caption, double seconds) const
{
    const Clock::time_point deadline = Deadline(seconds);
    do
    {
        const XConnection x(m_display);
        if (x.Get())
        {
            // Declared after the connection, so it is destroyed first and its final sync still has
            // an open display. The window id returned belongs to the server and outlives this
            // connection.
            const XErrorTrap trap(x.Get());
            if (const Window found = FindWindow(x.Get(), DefaultRootWindow(x.Get()), caption, 4))
                return found;
        }
        Pause();
    } while (Clock::now() < deadline);
    return 0;
}

std::pair<int, int> ProgramUnderX::WindowSize(unsigned long window) const
{
    const XConnection x(m_display);
    if (!x.Get())
        return {-1, -1};
    const XErrorTrap trap(x.Get());
    XWindowAttributes attributes = {};
    if (!XGetWindowAttributes(x.Get(), window, &attributes) || trap.Failed())
        return {-1, -1};
    return {attributes.width, attributes.height};
}

OwnXServer::OwnXServer(int width, int height) : m_pid(0)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    // The child writes its display number to descriptor 3, the one named after "-displayfd" below.
    posix_spawn_file_actions_adddup2(&actions, pipe[1], 3);
    // "-noreset" keeps the server from resetting when its last client leaves, which matters as the
    // helpers here connect and disconnect repeatedly.
    std::vector<util::String> arguments = {
        "Xvfb",      "-displayfd", "3",
        "-screen",   "0",          std::to_string(width) + "x" + std::to_string(height) + "x24",
        "-nolisten", "tcp",        "-noreset"};
    std::vector<char*> argv = Pointers(arguments);
    const int spawned = ::posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // The parent's write end is closed by now; otherwise a server that died early would never show
    // as end of file, and the read below would sit out its timeout.
    if (spawned != 0)
    {
        m_pid = 0;
        ::close(pipe[0]);
        return;
    }
    // The server writes its number once it takes connections.
    util::String number;
    // The 20 seconds apply to each byte, not to the whole number. Reading "99" and a newline gives
    // the display ":99"; a timeout or end of file before any digit leaves it empty.
    pollfd reader = {pipe[0], POLLIN, 0};
    char c = 0;
    while (::poll(&reader, 1, 20000) == 1 && ::read(pipe[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(pipe[0]);
    if (!number.empty())
        m_display = ":" + number;
}

OwnXServer::~OwnXServer()
{
    // SIGTERM rather than SIGKILL lets the server remove its lock file and socket; the wait then
    // reaps it.
    if (m_pid > 0)
    {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
    }
}

bool SendCloseRequest(const util::String& display, unsigned long window)
{
    const XConnection connection(display);
    Display* x = connection.Get();
    if (!x)
        return false;
    const XErrorTrap trap(x);
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // An empty event mask sends the event to the client that created the window. The return value
    // says only that the event could be encoded; a vanished window shows up as an error in the
    // sync made by Failed. True means the request was sent, not that the program has closed.
    const bool sent = XSendEvent(x, window, False, NoEventMask, &event) != 0;
    return sent && !trap.Failed();
}

} // namespace apptest
