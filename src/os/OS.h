#pragma once

#include "util/String.h"

#include <functional>

// SDL's record of one system window-manager message.
struct SDL_SysWMmsg;

namespace os
{

// The directory the program's data lives in, ending in a separator, from the program path
// (the first command-line argument); empty when it cannot be found.
util::String GetInstallDir(const util::String& programPath);

// An X11 window id; 0 for none.
using WindowHandle = unsigned long;

// Writes "title: text" to standard error and, where a user can answer it, shows the text in a
// window until it is closed. Never a window when standard input is no terminal, when "CI" is
// set or without a display, so automated runs never wait. True when showing failed.
bool ShowErrorPopup(const util::String& title, const util::String& text);

// The desktop's width and height, read once before the first video mode is set (SDL reports
// the window's size afterwards) and kept. False, and size untouched, when it is not known.
bool GetDesktopSize(int size[2]);
// The SDL window, 0 when there is none.
WindowHandle GetWindowHandle();
util::String GetPlatformName();

// Starts the desktop's opener for the address (an argument vector, no shell); true when it
// could be started.
bool OpenURL(const util::String& address);

// The clipboard holds 8-bit (Latin-1) text. Reading drops every carriage return that directly
// precedes a line feed; a character the 8-bit text cannot hold reads as "?" after a warning.
// With an SDL window this is the X11 CLIPBOARD selection, else a clipboard of this process.
util::String GetClipboardText();
void SetClipboardText(const util::String& text);

// The processor that runs the caller.
unsigned GetCPUIndex();
// Binds the calling thread to the processor it runs on, unless "VRK_PROCESS_AFFINITY" is set
// and reads as the integer 0.
void BindToOneCPU();
// Start-up step, after SDL's video system is up and before the first video mode is set.
void InitPlatform();
// X protocol errors (a request too long, a window gone) are logged and the program goes on;
// Xlib's own handler would end the process before anything is saved. Part of InitPlatform.
void LogXErrors();

// Every SDL system window-manager message comes here: on X11 the clipboard's selection
// requests are answered, and the drop protocol delivers its files through HandleDropFiles.
void HandleWindowMessage(const SDL_SysWMmsg& message);

// Receives the paths of the files dropped on the window, in the drop's order.
using DropFilesTarget = std::function<void(const util::StringList& paths)>;
// The application installs its handler here; without one a drop is ignored.
void SetDropFilesTarget(const DropFilesTarget& target);
// Hands the dropped paths to the target.
void HandleDropFiles(const util::StringList& paths);
// The local paths of a drop's "text/uri-list" ("file:///home/a%20b.vxn" gives
// "/home/a b.vxn"); comments and addresses that are no local files are left out.
util::StringList PathsFromUriList(const util::String& uriList);

} // namespace os
