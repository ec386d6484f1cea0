/*
 * Stands in for SDL, GLEW and the window system behind core's table of video calls. Constructing a
 * FakeVideo installs the table, whose static functions reach the test's object through s_active.
 * Most of them append a line to calls and then answer from the public fields, which a test may
 * change at any moment to make a later call fail. One object may live at a time, since the pointer
 * and the installed table are shared.
 */
#pragma once

#include "core/VideoCalls.h"
#include "util/String.h"

#include <SDL.h>

#include <map>
#include <stdexcept>
#include <vector>

namespace testsupport
{

using util::String;
using util::StringList;

// Attributes outside the table come out as "?", so a recorded line for one of them does not tell
// which it was.
inline const char* AttributeName(SDL_GLattr attribute)
{
    static const std::map<SDL_GLattr, const char*> names = {
        {SDL_GL_BUFFER_SIZE, "BUFFER_SIZE"},
        {SDL_GL_RED_SIZE, "RED_SIZE"},
        {SDL_GL_GREEN_SIZE, "GREEN_SIZE"},
        {SDL_GL_BLUE_SIZE, "BLUE_SIZE"},
        {SDL_GL_ALPHA_SIZE, "ALPHA_SIZE"},
        {SDL_GL_DEPTH_SIZE, "DEPTH_SIZE"},
        {SDL_GL_STENCIL_SIZE, "STENCIL_SIZE"},
        {SDL_GL_MULTISAMPLEBUFFERS, "MULTISAMPLEBUFFERS"},
        {SDL_GL_MULTISAMPLESAMPLES, "MULTISAMPLESAMPLES"}};
    const auto it = names.find(attribute);
    return it == names.end() ? "?" : it->second;
}

// The video table of a test: every call becomes a line of text, and each failure can be
// asked for.
class FakeVideo
{
public:
    FakeVideo()
    {
        // The pointer is set before the table is installed and cleared after it is taken out,
        // because the table's functions dereference it unchecked.
        s_active = this;
        core::SetVideoCalls(&kCalls);
    }
    ~FakeVideo()
    {
        core::SetVideoCalls(nullptr);
        s_active = nullptr;
    }

    // The calls of one kind ("setAttribute"), without the name.
    StringList Calls(const String& kind) const
    {
        StringList found;
        // The space is part of the match, so "setAttribute" turns "setAttribute RED_SIZE 8" into
        // "RED_SIZE 8". Calls recorded without arguments, such as "quit" or "swapBuffers", have no
        // space and are found only in calls itself.
        for (const String& call : calls)
            if (call.compare(0, kind.size() + 1, kind + " ") == 0)
                found.push_back(call.substr(kind.size() + 1));
        return found;
    }

    StringList calls;
    bool initFails = false;
    // The attribute that refuses every value but SDL's default 0, -1 for none.
    int refusedAttribute = -1;
    // Widths whose video mode fails; 0 lets every one fail.
    std::vector<int> refusedWidths;
    unsigned glewResult = 0;
    bool alphaQueryFails = false;
    int alphaBits = 8;
    bool desktopKnown = true;
    int desktop[2] = {1920, 1080};
    bool swapThrows = false;

private:
    static FakeVideo& Active() { return *s_active; }
    static void Record(const String& call) { Active().calls.push_back(call); }

    static int Init(Uint32 flags)
    {
        Record("init " + std::to_string(flags));
        return Active().initFails ? -1 : 0;
    }
    static void Quit() { Record("quit"); }
    static const char* Error() { return "fake SDL failure"; }
    static int SetAttribute(SDL_GLattr attribute, int value)
    {
        Record("setAttribute " + String(AttributeName(attribute)) + " " + std::to_string(value));
        // The call is recorded before it is refused, so failed attempts show up in calls as well.
        // With -1 no attribute matches.
        return int(attribute) == Active().refusedAttribute && value != 0 ? -1 : 0;
    }
    static int GetAttribute(SDL_GLattr attribute, int* value)
    {
        // The answer is alphaBits whichever attribute is asked for; on failure the value is left
        // untouched.
        Record("getAttribute " + String(AttributeName(attribute)));
        if (Active().alphaQueryFails)
            return -1;
        *value = Active().alphaBits;
        return 0;
    }
    static SDL_Surface* SetVideoMode(int width, int height, int bitsPerPixel, Uint32 flags)
    {
        Record("setVideoMode " + std::to_string(width) + " " + std::to_string(height) + " " +
               std::to_string(bitsPerPixel) + " " + std::to_string(flags));
        // With {800}, a width of 800 fails and 640 succeeds, whatever the height or depth.
        for (int refused : Active().refusedWidths)
            if (refused == 0 || refused == width)
                return nullptr;
        // Each successful call returns this one zeroed surface, which has static storage and must
        // not be freed. It carries neither the requested size nor pixels.
        static SDL_Surface surface;
        return &surface;
    }
    static void SetCaption(const char* title, const char* icon)
    {
        Record("setCaption " + String(title) + (icon ? " icon" : ""));
    }
    static void SetIcon(SDL_Surface* icon, Uint8* mask)
    {
        Record("setIcon " + std::to_string(icon->w) + " " + std::to_string(icon->h) +
               (mask ? " mask" : ""));
    }
    static bool GetDesktopSize(int size[2])
    {
        // This query leaves no line in calls, and an unknown desktop leaves size as it was.
        if (!Active().desktopKnown)
            return false;
        size[0] = Active().desktop[0];
        size[1] = Active().desktop[1];
        return true;
    }
    static unsigned GlewInit()
    {
        Record("glewInit");
        return Active().glewResult;
    }
    static const char* GlewError(unsigned) { return "fake GLEW failure"; }
    static void Viewport(int x, int y, int width, int height)
    {
        Record("viewport " + std::to_string(x) + " " + std::to_string(y) + " " +
               std::to_string(width) + " " + std::to_string(height));
    }
    static bool SetSwapInterval(int interval)
    {
        Record("setSwapInterval " + std::to_string(interval));
        return true;
    }
    static void SwapBuffers()
    {
        // Recorded before the throw, so a failing swap still counts as a call.
        Record("swapBuffers");
        if (Active().swapThrows)
            throw std::runtime_error("fake swap failure");
    }

    static inline FakeVideo* s_active = nullptr;
    // The entries are matched to the members of core::VideoCalls by position, so both must keep
    // the same order.
    static constexpr core::VideoCalls kCalls = {
        &Init,         &Quit,       &Error,           &SetAttribute,   &GetAttribute,
        &SetVideoMode, &SetCaption, &SetIcon,         &GetDesktopSize, &GlewInit,
        &GlewError,    &Viewport,   &SetSwapInterval, &SwapBuffers};
};

} // namespace testsupport
