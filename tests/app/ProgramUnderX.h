#pragma once

#include "support/ScratchDir.h"
#include "util/String.h"

#include <memory>
#include <utility>

#include <sys/types.h>

namespace apptest
{

class OwnXServer;

// How a run of the program ended.
struct Ending
{
    // The exit code; -1 when a signal ended it or it did not end in time.
    int exitCode = -1;
    // The signal that ended it, 0 for none.
    int signal = 0;
};

// The built program copied into a scratch folder of its own, whose work directory it then
// is, with the source tree's "autoexec.cfg" (the data folder a link to the tree's), started on an X
// display and driven there. Every wait is bounded; a run still going when this object dies is
// killed.
class ProgramUnderX
{
public:
    ProgramUnderX();
    ~ProgramUnderX();
    ProgramUnderX(const ProgramUnderX&) = delete;
    ProgramUnderX& operator=(const ProgramUnderX&) = delete;

    // Ends with "/".
    util::String WorkDir() const { return m_scratch.Path() + "/"; }
    void WriteFile(const util::String& name, const util::String& text) const;
    util::String ReadFile(const util::String& name) const;
    bool HasFile(const util::String& name) const;

    // On the display given, or its own server's; standard output and standard error go to
    // files.
    void Start(const util::String& display = "");
    // Standard error of the last run.
    util::String Errors() const;
    bool IsRunning();
    void Signal(int signal) const;
    // Waits for the end; a run still going after the time is killed and gives -1.
    Ending Wait(double seconds = 60);
    // The seconds of processor time the running program has used so far.
    double CPUSeconds() const;

    // Waits until "Logfile.txt" holds the line (after the time prefix) that many times.
    bool WaitForLogLine(const util::String& line, int times = 1, double seconds = 60) const;
    // The program's top-level window by its exact caption, once it has it; 0 when it does not
    // come in time. Windows that vanish while it looks do not end the search.
    unsigned long WaitForWindow(const util::String& caption, double seconds = 60) const;
    // The width and height the server gives the window; (-1, -1) when it cannot tell (the
    // window is gone).
    std::pair<int, int> WindowSize(unsigned long window) const;

    const util::String& Display() const { return m_display; }
    // Runs a tool (xdotool, import) on the program's display; its standard output.
    util::String RunOnDisplay(const util::StringList& arguments) const;

private:
    testsupport::ScratchDir m_scratch;
    std::unique_ptr<OwnXServer> m_server;
    util::String m_display;
    pid_t m_pid;
};

// A second X server of its own size, found through -displayfd; gone with this object.
class OwnXServer
{
public:
    OwnXServer(int width, int height);
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N", empty when the server did not start.
    const util::String& Display() const { return m_display; }

private:
    pid_t m_pid;
    util::String m_display;
};

// The close request a window manager sends (WM_DELETE_WINDOW); false when it could not be
// sent (the window is gone).
bool SendCloseRequest(const util::String& display, unsigned long window);

} // namespace apptest
